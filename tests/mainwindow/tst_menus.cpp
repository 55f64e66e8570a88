// The main window's menu tree and its command map, headless against the simulated head:
// every item's name, caption, place and state; what each command opens, how, with which
// globals set first and whether measuring was stopped first; factory mode, the start-up
// pause and the views; and the calibration-file window openers.
#include "calfiles/frmCalFileRecall.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/frmKelvinCalculator.h"
#include "colour/modKelvin_calcs.h"
#include "flicker/modFFT_run.h"
#include "gamma/frmMeasGamma.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/frmSetStartupDefaults.h"
#include "multihead/frmMultiColorimeters.h"
#include "patterns/frmMeasPanel.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/ModalWindow.h"
#include "platform/SerialPort.h"
#include "qc/frmMultiPointMeasure.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <optional>

namespace {

QString NotAvailable(const QString& window) { return "The window \"" + window + "\" is not available in this version."; }

// One item of the tree as the window is created.
struct Item {
    const char* name;
    const char* caption;
    const char* parent;  // the menu it sits in
    // FactoryHidden: created hidden, then shown and hidden with the factory items.
    enum State { Shown, Hidden, Factory, FactoryHidden } state = Shown;
};

const Item kTree[] = {
    {"mnuFile", "File", "menubar"},
    {"mnuOnScreenKeyboard", "On Screen Tablet PC Keyboard", "mnuFile"},
    {"mnuAbout", "About", "mnuFile"},
    {"mnuProductDemo", "Product Demo", "mnuFile", Item::Hidden},
    {"mnuSaveMainFormData", "Save Data As", "mnuFile"},
    {"mnuAppendMainFormData", "Append Data To", "mnuFile"},
    {"mnuSaveEntireFlickerFile", "Save ENTIRE Flicker File", "mnuFile"},
    {"mnuPrint", "Print", "mnuFile"},
    {"mnuUninstall", "Uninstall Q Colorimeter Program", "mnuFile"},
    {"mnuClose", "Exit", "mnuFile"},
    {"mnuHeadingMainComm", "Colorimeter Comm", "menubar"},
    {"mnuSetUpMain", "SetUp", "menubar"},
    {"mnuSize", "Window Size", "mnuSetUpMain"},
    {"mnuAdjustMainFormToScreenSize", "Fill To Screen Width", "mnuSize"},
    {"mnuLarge", "Large", "mnuSize"},
    {"mnuWindowLarger", "Larger", "mnuSize"},
    {"mnuDefaultSize", "Normal Size", "mnuSize"},
    {"mnuSmall", "Small", "mnuSize"},
    {"mnuWindowSmaller", "Smaller", "mnuSize"},
    {"mnuFillUpEntireScreen", "Fill Screen", "mnuSize"},
    {"mnuSetUpQColorimeter", "Colorimeter Setup", "mnuSetUpMain"},
    {"mnuSetupFlickerMeter", "Flicker Meter Setup", "mnuSetUpMain"},
    {"mnuSetupVideoPatGen", "Video Patten Generator Setup", "mnuSetUpMain"},
    {"mnuCalibrate", "Calibration", "menubar"},
    {"mnuBlackCalibration", "Black Calibration Verification", "mnuCalibrate"},
    {"mnuNewCalFile", "Select or Make New Cal File", "mnuCalibrate"},
    {"mnuFactorySNprogramming", "Factory SN programming", "mnuCalibrate", Item::Factory},
    {"mnuCalFFT", "Factory FFT Calibration", "mnuCalibrate", Item::Factory},
    {"mnuFactoryBlackThermalCal", "Factory Black Thermal Calibration", "mnuCalibrate", Item::Factory},
    {"mnuFactoryRangeCal", "Factory Range Calibration", "mnuCalibrate", Item::Factory},
    {"mnuFlickerSigmaTest", "FlicikerSigmaTest", "mnuCalibrate", Item::Factory},
    {"mnuSaveCIEbmp", "Save CIE bmp", "mnuCalibrate", Item::Factory},
    {"mnuMonochromatorScan", "Monochromator Scan", "mnuCalibrate", Item::Factory},
    {"mnuViewFilterCIE", "View Filters Compared to CIE", "mnuCalibrate", Item::Factory},
    {"mnuShowCalibrationHeaterControl", "Show Calibration Heater Control", "mnuCalibrate", Item::Factory},
    {"mnuFeatures", "Features", "menubar"},
    {"mnuKelvinCalculator", "KelvinCalculator", "mnuFeatures"},
    {"mnuSimpleTestPanel", "Test Panel", "mnuFeatures"},
    {"mnuPatternWindow", "PC Video2 Pattern Generator", "mnuFeatures"},
    {"mnuSinglePointDataLogging", "Data Logging to a List", "mnuFeatures"},
    {"mnuMultipleColorimeters", "Multiple Point Color Measurement", "mnuFeatures"},
    {"mnuFFT_RippleAdjust", "Multiple Point Flicker Measurement", "mnuFeatures"},
    {"mnuGamma", "Gamma", "mnuFeatures"},
    {"mnuContrastRatio", "Contrast Ratio", "mnuFeatures"},
    {"mnuSpecialTest", "Other Tests", "mnuFeatures"},
    {"mnuMultiPoint", "QC Data Logging and Graphing", "mnuSpecialTest"},
    {"mnuLongTimeStability", "Harnwick Arc Lamp Stability Test", "mnuSpecialTest", Item::Hidden},
    {"mnuTimedStabilityTest", "Timed Stability Test", "mnuSpecialTest", Item::Factory},
    {"mnuTimedIntensityTest", "Timed Intensity Test", "mnuSpecialTest", Item::FactoryHidden},
    {"mnuVozEzizo_DeltaE_LCD_Test", "VozEzizo Delta E LCD Test", "mnuSpecialTest"},
    {"mmuDevelopmentListToggle", "Programmer's XYZ Parse Example", "mnuSpecialTest"},
    {"mnuHelp", "Help", "menubar"},
    {"munAbout2", "About", "mnuHelp"},
    {"mnuManual", "Olvan Colorimeter Manual", "mnuHelp"},
    {"mnuQuickStart", "Olvan Colorimeter Quick Start Guide", "mnuHelp", Item::Hidden},
    {"mnuStartOnStartup", "Add or remove Olvan to Win Startup", "mnuHelp"},
    {"mnuNetbookControls", "Netbook Controls", "mnuHelp", Item::Factory},
    {"mnuNetbookMode", "Set Netbook Mode", "mnuNetbookControls"},
    {"mnuRunNetbookUpdater", "Run Updater", "mnuNetbookControls"},
    {"mnuShutDownPC", "Shut Down PC", "mnuNetbookControls"},
    {"mnuCloseRestartQClmtr", "Close and Restart Q Clmtr Program", "mnuNetbookControls"},
    {"mnuCloseQClmtr", "Close Q Clmtr Program", "mnuNetbookControls"},
    {"mnuRunExplorer", "Run Windows Explorer", "mnuNetbookControls"},
};

// The items of a menu, or of the menu bar, in their order; the comm menu's items are
// built in code and checked with the comm menu.
QStringList ItemsOf(afrmMain& w, const QString& parent)
{
    const QList<QAction*> actions = parent == "menubar" ? w.menuBar()->actions()
                                                         : w.findChild<QMenu*>(parent)->actions();
    QStringList names;
    for (QAction* a : actions)
        names << a->objectName();
    return names;
}

QAction* ItemNamed(afrmMain& w, const char* name)
{
    if (auto* menu = w.findChild<QMenu*>(name))
        return menu->menuAction();
    return w.findChild<QAction*>(name);
}

QList<QAction*> HiddenItems(afrmMain& w)
{
    QList<QAction*> items;
    for (const Item& item : kTree)
        if (item.state == Item::Hidden)
            items << ItemNamed(w, item.name);
    for (QAction* a : w.mnuMainUSBComm)
        items << a;
    return items;
}

// A window of this version is named by its class (no blank); a missing one by its caption.
bool IsWindowClass(const QString& window) { return !window.contains(' '); }

// What a command was seen doing when its window opened.
struct Opening {
    QString window;
    bool modal = false;
    bool measuringFlag = false;  // gbooContinuousMeasure at that moment
    bool stopSent = false;       // "X" had reached the head before
    long gammaMode = -1, panelMode = -1, multiChoice = -1;
    bool factoryColorCal = true;
    bool panelOpen = true;
    bool portOpen = false;
};

// A small window that counts its loads, for the modeless showing.
class CountingWindow : public QWidget {
public:
    static inline int loads = 0;
    void Form_Load() { ++loads; }
};
CountingWindow* g_counting = nullptr;

} // namespace

class TestMenus : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    int modalWatchGeneration = 0;
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }
    QList<Opening> openings;

    // Notes the moment of an opening: the head has had time to take a stop command.
    void NoteOpening(const QString& window, bool modal)
    {
        RunFor(120);
        Opening o;
        o.window = window;
        o.modal = modal;
        o.measuringFlag = gbooContinuousMeasure;
        o.stopSent = sim().commands().contains("X");
        o.gammaMode = geGammaTestMode;
        o.panelMode = geMeasPanelTestMode;
        o.multiChoice = geMultiColorimeterColorChoice;
        o.factoryColorCal = gbooFactoryColorCal;
        o.panelOpen = gbooFrmMeasPanelIsOpen;
        o.portOpen = f().MSCommColormtr1->portOpen();
        openings << o;
        sim().clearMessages();
    }
    void WatchOpenings()
    {
        openings.clear();
        SetWindowRequestWatcher([this](const QString& caption, WindowStyle style) {
            NoteOpening(caption, style == WindowStyle::Modal);
        });
    }
    // The next modal window is noted and closed at once.
    void NoteAndCloseNextModal()
    {
        // A watcher left waiting by a modeless row must not note a later row's window.
        const int generation = ++modalWatchGeneration;
        OnNextModal([this, generation](QWidget* w) {
            if (generation != modalWatchGeneration)
                return;
            NoteOpening(w->metaObject()->className(), w->isModal());
            w->close();
        });
    }
    void StartMeasuring()
    {
        f().ReRunMeasure();
        QTRY_VERIFY(sim().commands().count("N5") >= 2);
        sim().clearMessages();
    }
    static void SentinelGlobals()
    {
        geGammaTestMode = -1;
        geMeasPanelTestMode = 2;
        geMultiColorimeterColorChoice = -1;
        gbooFactoryColorCal = true;
        gintMultiPoints = 5;   // a 1-point test window asks for the SN as it opens
    }

private slots:
    void initTestCase()
    {
        head = new HeadOnComm1;
        InitColorimetryTables();
    }
    void cleanupTestCase()
    {
        SetWindowRequestWatcher({});
        delete head;
    }
    void init()
    {
        head->reset();
        gbooMatrixLoaded = true;
        gbooContinuousMeasure = false;
        gA = kIdentityMatrix;
        gC = {0, 95, 100, 109, 0.005, 5};
        gintCalFileNo = 0;
        SetFactoryMenusVisible(false);
        gbooFrmMeasPanelIsOpen = false;
        gbooFrmVidPatGenCommSetupIsOpen = false;
        geOlvanAutoSelectCalDisplayType = 12;
        WatchOpenings();
    }
    void cleanup()
    {
        f().TurnOffMeasurementProcess();
        SetWindowRequestWatcher({});
    }

    // The tree as the window is created: names, captions, order, visibility, and
    // nothing enabled-off, checked, keyed or marked but what the design says.
    void treeAsCreated()
    {
        afrmMain w;
        QMap<QString, QStringList> expectedOrder;
        for (const Item& item : kTree) {
            QAction* a = ItemNamed(w, item.name);
            QVERIFY2(a, item.name);
            QCOMPARE(a->text(), QString(item.caption));
            const bool createdHidden = item.state == Item::Hidden || item.state == Item::FactoryHidden;
            QCOMPARE(a->isVisible(), !createdHidden);
            QVERIFY2(a->isEnabled() || createdHidden, item.name);  // Qt disables what it hides
            QVERIFY2(!a->isChecked(), item.name);
            QVERIFY2(!a->isSeparator(), item.name);
            QVERIFY2(!a->text().contains('&'), item.name);
            QCOMPARE(a->shortcut(), QString(item.name) == "mnuPrint" ? QKeySequence("Ctrl+P") : QKeySequence());
            QCOMPARE(a->property("HelpContextID").toInt(), QString(item.name) == "mnuManual" ? 1 : 0);
            expectedOrder[item.parent] << item.name;
        }
        for (auto it = expectedOrder.cbegin(); it != expectedOrder.cend(); ++it) {
            QStringList items = ItemsOf(w, it.key());
            QCOMPARE(items, it.value());
        }
        // The comm menu: sixteen hidden USB items, the port items and the advice item.
        QStringList comm = ItemsOf(w, "mnuHeadingMainComm");
        QCOMPARE(comm.size(), 16 + 17 + 1);
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(w.mnuMainUSBComm[i]->text(), QStringLiteral("USB %1").arg(i));
            QVERIFY(!w.mnuMainUSBComm[i]->isVisible());
        }
        QCOMPARE(w.mnuMainComm[0]->text(), QString("Close Colorimeter Port"));
        QCOMPARE(w.mnuMainComm[16]->text(), QString("Comm16"));
        QCOMPARE(w.mnuCommHighNumber->text(), QString("CommHigh#"));

        // The buttons of the command map.
        const struct {
            QPushButton* button;
            const char* caption;
            QWidget* frame;
            bool enabled;
        } buttons[] = {
            {w.btnSetStandard, "Setup", w.frameColorTestButtons, false},
            {w.btnMeasGamma, "Gamma", w.frameColorTestButtons, false},
            {w.btnColorGamut, "Gamut", w.frameColorTestButtons, false},
            {w.btnContrastRatio, "Contrast", w.frameColorTestButtons, false},
            {w.btnPelkQuick1, "1", w.frmQuickSpec, true},
            {w.btnPelkQuick2, "2", w.frmQuickSpec, true},
            {w.btnPelkQuick3, "3", w.frmQuickSpec, true},
        };
        for (const auto& b : buttons) {
            QCOMPARE(b.button->text(), QString(b.caption));
            QCOMPARE(b.button->parentWidget(), b.frame);
            QCOMPARE(b.button->isEnabled(), b.enabled);
        }
        QVERIFY(w.btnPelkQuick1->x() < w.btnPelkQuick2->x() && w.btnPelkQuick2->x() < w.btnPelkQuick3->x());
        QCOMPARE(w.txtCurrentMainFormCalFileNo->text(), QString(" --"));
        QCOMPARE(w.txtCurrentMainFormCalFileName->text(), QString("attempting comm contact"));
    }

    // Every command of the map: the window it opens, modal or not, what it sets first,
    // and whether measuring was stopped (and "X" sent) before the window opened.
    void commandMap_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("stops");       // measuring stopped before the opening
        QTest::addColumn<bool>("stopSent");    // ... and the head was told so
        QTest::addColumn<QString>("global");   // the global set first, if any
        QTest::addColumn<long>("value");
        const bool M = true, L = false;  // modal, modeless
        auto row = [&](const char* trigger, const QString& window, bool modal, bool stops, const char* global = "",
                       long value = 0, std::optional<bool> stopSent = {}) {
            QTest::newRow(trigger) << QString(trigger) << window << modal << stops << stopSent.value_or(stops)
                                   << QString(global) << value;
        };
        row("btnSetStandard", "frmSetupQColorimeter", M, false);
        row("LabelBigColorMenu", "frmSetupQColorimeter", M, false);
        row("mnuSetUpQColorimeter", "frmSetupQColorimeter", M, false);
        row("mnuSetupFlickerMeter", "frmSetupFlickermeter", M, false);
        row("mnuSetupVideoPatGen", "frmVidPatGenCommSetup", M, false);
        row("mnuBlackCalibration", "formQ_ColorimeterBlackCalibration", M, false);
        row("mnuFactorySNprogramming", "frmCalFileMakeFactory", M, false);
        row("mnuFactoryBlackThermalCal", "frmFactoryBlackAndRangeCal", M, true);
        row("mnuFactoryRangeCal", "frmFactoryBlackAndRangeCal", M, true);
        row("mnuFlickerSigmaTest", "frmFlickerSigmaTest", M, false);
        row("mnuMonochromatorScan", "frmMonochromatorScan", M, true);
        // "mnuViewFilterCIE" asks the head for its filter records first: tested with the records.
        row("mnuShowCalibrationHeaterControl", "FormCalHeaterControl", M, false);
        row("mnuKelvinCalculator", "frmKelvinCalculator", M, false);
        row("mnuSimpleTestPanel", "frmMeasPanel", L, false, "geMeasPanelTestMode", 2);
        row("mnuPatternWindow", "FormPatGenControl", L, false);
        row("mnuSinglePointDataLogging", "frmSinglePointDataLogging", L, false);
        // The multi-head window borrows the port: measuring stops with it closed.
        row("mnuMultipleColorimeters", "frmMultiColorimeters", M, true, "geMultiColorimeterColorChoice", 0, false);
        row("mnuFFT_RippleAdjust", "frmMultiColorimeters", M, true, "geMultiColorimeterColorChoice", 1, false);
        row("mnuGamma", "frmMeasGamma", M, false, "geGammaTestMode", 0);
        row("btnMeasGamma", "frmMeasGamma", M, false, "geGammaTestMode", 0);
        row("btnColorGamut", "frmMeasGamma", M, false, "geGammaTestMode", 2);
        row("mnuTimedIntensityTest", "frmMeasGamma", M, false, "geGammaTestMode", 1);
        row("mnuContrastRatio", "frmContrastRatio", M, true);
        row("btnContrastRatio", "frmContrastRatio", M, true);
        row("mnuMultiPoint", "frmMultiPointMeasure", M, false);
        row("mnuLongTimeStability", "frmz_LongStability", L, false);
        row("mnuTimedStabilityTest", "frmTestQ1", M, false);
        row("mnuVozEzizo_DeltaE_LCD_Test", "frmMeasPanel", L, false, "geMeasPanelTestMode", 1);
        row("btnSetCalFileZeroWhiteSpec", "frmSetStartupDefaults", M, false);
    }
    void commandMap()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, window);
        QFETCH(bool, modal);
        QFETCH(bool, stops);
        QFETCH(bool, stopSent);
        QFETCH(QString, global);
        QFETCH(long, value);
        ScriptedMessageSink sink;
        StartMeasuring();
        SentinelGlobals();
        const QByteArray name = trigger.toLatin1();
        // Windows of this version open for real; the watcher notes the others. Only a modal
        // one is waited for: a hook left armed would take a later row's window.
        if (IsWindowClass(window) && modal)
            NoteAndCloseNextModal();
        if (auto* button = f().findChild<QPushButton*>(trigger)) {
            button->setEnabled(true);  // as after the start-up pause
            button->click();
        } else if (auto* label = f().findChild<QLabel*>(trigger)) {
            QTest::mouseClick(label, Qt::LeftButton);
        } else {
            QAction* item = f().findChild<QAction*>(trigger);
            QVERIFY(item);
            item->trigger();
        }
        // A modeless window of this version stays open: noted, and closed at the end.
        QPointer<QWidget> modeless;
        if (openings.isEmpty() && IsWindowClass(window)) {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && top->objectName() == window) {
                    modeless = top;
                    NoteOpening(window, top->isModal());
                }
            }
        }
        QCOMPARE(openings.size(), 1);
        const Opening& o = openings.first();
        QCOMPARE(o.window, window);
        QCOMPARE(o.modal, modal);
        QCOMPARE(o.measuringFlag, !stops);
        QCOMPARE(o.stopSent, stopSent);
        if (global == "geGammaTestMode")
            QCOMPARE(o.gammaMode, value);
        else
            QCOMPARE(o.gammaMode, -1L);
        if (global == "geMultiColorimeterColorChoice")
            QCOMPARE(o.multiChoice, value);
        else
            QCOMPARE(o.multiChoice, -1L);
        QCOMPARE(o.panelMode, global == "geMeasPanelTestMode" ? value : 2L);
        // A window that is not part of this version says so, and nothing else is said.
        // The station, with no ports stored, says which box has none.
        QStringList expected = IsWindowClass(window) ? QStringList{} : QStringList{NotAvailable(window)};
        if (window == "frmMultiColorimeters")
            expected = {"The Probe Hookup is not complete on Box(s):\rBox 5    \r\r"
                        "Choose each box's port in the list in its area: open Setup, press \"Show Comm Ports "
                        "on Multi Form and attempt connections\", then pick the port in the box's list."};
        QCOMPARE(sink.texts(), expected);
        // Measuring is left stopped by the commands that stop it, and runs on otherwise.
        QCOMPARE(gbooContinuousMeasure, !stops);
        RunFor(200);
        QCOMPARE(sim().commands().contains("N5"), !stops);
        if (name.startsWith("mnuMultiple") || name.startsWith("mnuFFT_Ripple"))
            QVERIFY(!o.portOpen && f().MSCommColormtr1->portOpen());  // lent and given back
        if (modeless)
            modeless->close();
    }

    void aboutItemsShowTheAboutText()
    {
        for (QAction* item : {f().mnuAbout, f().munAbout2}) {
            ScriptedMessageSink sink;
            item->trigger();
            QCOMPARE(sink.count(), 1);
            QVERIFY(sink.texts().first().startsWith("__________  PC Program Information"));
        }
        QVERIFY(openings.isEmpty());
    }

    void patternGeneratorSetupIsNotShownTwice()
    {
        ScriptedMessageSink sink;
        gbooFrmVidPatGenCommSetupIsOpen = true;
        f().mnuSetupVideoPatGen->trigger();
        QVERIFY(openings.isEmpty());
        QCOMPARE(sink.count(), 0);
    }

    // The quick buttons select their white-spec slot: the chosen one in bold.
    void quickButtonsSelectTheirSlot()
    {
        QPushButton* buttons[] = {f().btnPelkQuick1, f().btnPelkQuick2, f().btnPelkQuick3};
        for (int chosen = 0; chosen < 3; ++chosen) {
            buttons[chosen]->click();
            for (int i = 0; i < 3; ++i)
                QCOMPARE(buttons[i]->font().bold(), i == chosen);
        }
        QVERIFY(openings.isEmpty());
    }

    // Items without a command of their own do nothing.
    void itemsWithoutCommandDoNothing()
    {
        ScriptedMessageSink sink;
        const double factor = gsinSizeFactor;
        for (QAction* item : {f().mnuFillUpEntireScreen, f().mnuProductDemo, f().mnuQuickStart})
            item->trigger();
        QCOMPARE(gsinSizeFactor, factor);
        QCOMPARE(sink.count(), 0);
        QVERIFY(openings.isEmpty());
    }

    void factoryModeShowsAndHidesTheFactoryItems()
    {
        // The flicker file's item follows the flicker view, which earlier cases may have left.
        const bool flickerFile = f().mnuSaveEntireFlickerFile->isVisible();
        for (bool on : {true, false, true, false}) {
            SetFactoryMenusVisible(on);
            QCOMPARE(gbooFactoryMenusVisible, on);
            for (const Item& item : kTree) {
                const bool factory = item.state == Item::Factory || item.state == Item::FactoryHidden;
                bool visible = factory ? on : item.state == Item::Shown;
                if (item.name == QLatin1String("mnuSaveEntireFlickerFile"))
                    visible = flickerFile;
                QVERIFY2(ItemNamed(f(), item.name)->isVisible() == visible, item.name);
            }
            for (QAction* a : HiddenItems(f()))
                QVERIFY(!a->isVisible());
        }
        // Factory mode off: what the user sees of Calibration, Other Tests and Help.
        auto visibleIn = [this](const char* menu) {
            QStringList names;
            for (QAction* a : f().findChild<QMenu*>(menu)->actions())
                if (a->isVisible())
                    names << a->objectName();
            return names;
        };
        QCOMPARE(visibleIn("mnuCalibrate"), (QStringList{"mnuBlackCalibration", "mnuNewCalFile"}));
        QCOMPARE(visibleIn("mnuSpecialTest"),
                 (QStringList{"mnuMultiPoint", "mnuVozEzizo_DeltaE_LCD_Test", "mmuDevelopmentListToggle"}));
        QCOMPARE(visibleIn("mnuHelp"), (QStringList{"munAbout2", "mnuManual", "mnuStartOnStartup"}));
    }

    void flickerViewSwapsCalibrationForTheFlickerFile()
    {
        for (int round = 0; round < 2; ++round) {
            StopFFTandShowFFTWindow();
            QVERIFY(!f().mnuCalibrate->menuAction()->isVisible());
            QVERIFY(f().mnuSaveEntireFlickerFile->isVisible());
            f().MeasureButtonActivated();
            QVERIFY(f().mnuCalibrate->menuAction()->isVisible());
            QVERIFY(!f().mnuSaveEntireFlickerFile->isVisible());
            f().TurnOffMeasurementProcess();
            for (QAction* a : HiddenItems(f()))
                QVERIFY(!a->isVisible());
        }
    }

    // Showing a modeless window again brings it to the front without loading it again.
    void modelessWindowIsLoadedOnce()
    {
        CountingWindow::loads = 0;
        CountingWindow& first = ShowModeless(g_counting);
        QVERIFY(first.isVisible());
        QCOMPARE(CountingWindow::loads, 1);
        CountingWindow& again = ShowModeless(g_counting);
        QCOMPARE(&again, &first);
        QCOMPARE(CountingWindow::loads, 1);
        QVERIFY(again.isVisible());
        first.close();
        QTRY_VERIFY(!g_counting);  // closed means gone
        CountingWindow& fresh = ShowModeless(g_counting);
        QCOMPARE(CountingWindow::loads, 2);
        fresh.close();
        QTRY_VERIFY(!g_counting);
    }

    // The openers' cases: which window opens, measuring paused around it and put back
    // as it was, whatever the window did to it; the test panel closed first.
    void calFileOpeners_data()
    {
        QTest::addColumn<bool>("measuring");
        QTest::addColumn<bool>("factory");
        QTest::addColumn<long>("displayType");
        QTest::addColumn<bool>("panelOpen");
        for (bool measuring : {false, true})
            for (bool factory : {false, true})
                for (long type : {12L, 5L})
                    for (bool panel : {false, true})
                        QTest::addRow("measuring %d factory %d type %ld panel %d", measuring, factory, type, panel)
                            << measuring << factory << type << panel;
    }
    void calFileOpeners()
    {
        QFETCH(bool, measuring);
        QFETCH(bool, factory);
        QFETCH(long, displayType);
        QFETCH(bool, panelOpen);
        ScriptedMessageSink sink;
        SetFactoryMenusVisible(factory);
        geOlvanAutoSelectCalDisplayType = displayType;
        gbooFrmMeasPanelIsOpen = panelOpen;
        geMeasPanelTestMode = panelOpen ? 1 : 2;
        if (measuring)
            StartMeasuring();
        // Meanwhile the window turns measuring the other way; the flag is put back.
        const auto flipInside = [measuring] { gbooContinuousMeasure = !measuring; };
        const bool makeWindow = factory && displayType != 12;
        SetWindowRequestWatcher([&](const QString& caption, WindowStyle style) {
            NoteOpening(caption, style == WindowStyle::Modal);
            flipInside();
        });
        if (makeWindow)
            sink.queue(vbYes);   // factory mode asks before the maker closes
        OnNextModal([&](QWidget* w) {
            NoteOpening(w->metaObject()->className(), w->isModal());
            flipInside();
            w->close();
        });
        f().mnuNewCalFile->trigger();
        QCOMPARE(openings.size(), 1);
        const Opening& o = openings.first();
        QCOMPARE(o.window, makeWindow ? QString("FormCalFileMakeGeneral") : QString("frmCalFileRecall"));
        QVERIFY(o.modal);
        QVERIFY(!o.measuringFlag);
        QCOMPARE(o.stopSent, true);
        QVERIFY(!o.factoryColorCal);
        QVERIFY(!o.panelOpen);
        QCOMPARE(o.panelMode, 2L);
        QCOMPARE(gbooContinuousMeasure, measuring);
        QVERIFY(!gbooFrmMeasPanelIsOpen);
        RunFor(250);
        QCOMPARE(sim().commands().contains("N5"), measuring);
        QCOMPARE(sink.texts().size(), makeWindow ? 1 : 0);
        if (makeWindow)
            QVERIFY(sink.texts().first().startsWith("Are you sure you want to quit?"));
    }

    // The two boxes, clicked or double-clicked, open the window as the menu does, but
    // leave the factory colour flag alone.
    void calFileBoxesOpenTheWindow()
    {
        ScriptedMessageSink sink;
        for (QLineEdit* box : {f().txtCurrentMainFormCalFileNo, f().txtCurrentMainFormCalFileName}) {
            box->setEnabled(true);
            for (bool dbl : {false, true}) {
                openings.clear();
                StartMeasuring();
                gbooFactoryColorCal = true;
                NoteAndCloseNextModal();
                if (dbl) {
                    const QPointF at(box->rect().center());
                    QMouseEvent e(QEvent::MouseButtonDblClick, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
                    QApplication::sendEvent(box, &e);
                } else {
                    QTest::mouseClick(box, Qt::LeftButton);
                }
                QCOMPARE(openings.size(), 1);
                QCOMPARE(openings.first().window, QString("frmCalFileRecall"));
                QVERIFY(openings.first().stopSent);
                QVERIFY(openings.first().factoryColorCal);
                QVERIFY(gbooContinuousMeasure);
                RunFor(200);
                QVERIFY(sim().commands().contains("N5"));
                f().TurnOffMeasurementProcess();
            }
        }
        QCOMPARE(sink.texts(), QStringList{});
    }

    // The start-up pause disables the menus and the test buttons; its end enables them
    // again and shows Calibration. Runs last: it loads the window.
    void startupPauseDisablesMenusAndTestButtons()
    {
        ScriptedMessageSink sink;
        QPushButton* testButtons[] = {f().btnSetStandard, f().btnMeasGamma, f().btnColorGamut, f().btnContrastRatio};
        for (QPushButton* b : testButtons)
            b->setEnabled(false);  // as created
        f().Form_Load();
        const QList<QAction*> paused = {f().mnuFile->menuAction(), f().mnuHeadingMainComm->menuAction(),
                                        f().mnuSetUpMain->menuAction(), f().mnuCalibrate->menuAction(),
                                        f().mnuKelvinCalculator, f().mnuSpecialTest->menuAction()};
        for (QAction* a : paused)
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(f().mnuFeatures->menuAction()->isEnabled());
        QVERIFY(f().mnuHelp->menuAction()->isEnabled());
        for (QPushButton* b : testButtons)
            QVERIFY(!b->isEnabled());
        f().btnMeasGamma->click();
        QTest::mouseClick(f().txtCurrentMainFormCalFileName, Qt::LeftButton);
        QVERIFY(openings.isEmpty());  // cannot be pressed during the pause
        f().mnuCalibrate->menuAction()->setVisible(false);
        f().tmrStartupPause_Timer();
        for (QAction* a : paused)
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        for (QPushButton* b : testButtons)
            QVERIFY(b->isEnabled());
        QVERIFY(f().mnuCalibrate->menuAction()->isVisible());
        ResetLinkState();
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
