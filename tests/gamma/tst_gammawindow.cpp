// The gamma window: captions by test mode, size and views, the video scroll bar and the
// target on this screen, on a simulated generator over a pseudo-terminal or prompted by
// hand, the setup frame's checks and keys, and the menus.
#include "colour/modGammaCode.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/frmExplaination.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/AppVersion.h"
#include "platform/MessageSink.h"
#include "platform/Twips.h"
#include "sim/SimHead.h"
#include "sim/SimQuantumData.h"
#include "support/LayoutCheck.h"
#include "support/PatGenSupport.h"
#include "support/OffscreenScreens.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// Carriage return used between lines of the expected message texts, which are compared with what
// the window shows word for word.
const QString CR = QStringLiteral("\r");

// A click on an option button's own caption, as a person clicks it.
void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

// Tolerance for comparing two centres: halving an odd width or height can put them a pixel apart
// on each axis, so an offset of (1, 1) passes while (2, 1) fails.
bool Near(const QPoint& a, const QPoint& b) { return (a - b).manhattanLength() <= 2; }
} // namespace

// Qt Test runs each private slot below as one test, with init before it and cleanup after it. The
// fixture objects live for the whole run, while the window under test is built fresh by each test.
class TestGammaWindow : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Records every message the window shows and answers each one with the next result queued by
    // queue(), so tests can both read the texts and choose the button pressed.
    ScriptedMessageSink* sink = nullptr;
    // Simulated pattern generator: it exposes a device path the link can open and collects the
    // bytes written to it, which the generator test compares exactly.
    std::unique_ptr<SimQuantumData> generator;
    // Owned here so that reset() destroys the window; a test either opens a new one with Open or
    // drops it with CloseWindow.
    std::unique_ptr<frmMeasGamma> win;
    SimHead& sim() { return head->sim(); }
    frmMeasGamma& w() { return *win; }
    // The settings map the window reads at load and writes on closing; its writes list keeps every
    // write in order for WritesSince.
    QMap<QString, QString>& store() { return head->settings().values; }

    // Builds, loads and shows a window in the given test mode (0 gamma, 1 intensity, 2 gamut),
    // then waits until it is exposed so that geometry and grabs reflect a real paint.
    void Open(long mode = 0)
    {
        // Set before the window is built, because the captions, hidden frames and the step counts
        // the tests check all depend on the mode at load.
        geGammaTestMode = mode;
        win = std::make_unique<frmMeasGamma>();
        // Load is called by hand before show, so the stored settings are read before the first
        // paint.
        w().Form_Load();
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    }
    // Closes the window through a close event, so that its closing work (settings writes, restored
    // step counts) runs and can be checked, then destroys it; with no window it does nothing.
    void CloseWindow()
    {
        if (win && win->isVisible())
            win->close();
        win.reset();
    }
    // Renders the target picture to an image and samples its centre pixel, so the colour reflects
    // what the widget actually paints rather than a property value.
    QColor TargetPixel()
    {
        // grab() paints the widget off screen, so this works even when another window covers the
        // target.
        const QImage image = w().picGammaTarget->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // Routes video to the simulated generator; it must run before Open so that load finds the
    // generator selected and hides the on-screen target.
    void UseGenerator()
    {
        // Points the generator's port setting at the simulator's device, so opening the link talks
        // to the simulator.
        store()[QStringLiteral("Ports/Comm%1").arg(patgen::kPort)] = generator->devicePath();
        // Video source 4 selects the generator; source 1 (manual prompts) and 0 (this screen) are
        // used by other tests.
        geVideoSource = 4;
        QVERIFY(patgen::OpenOnGenerator());
        // Drops whatever opening the link sent, so later checks see only the commands the window
        // sends.
        generator->clearReceived();
    }
    // Writes of the store since the mark, as "key=value" in the order made.
    QStringList WritesSince(qsizetype mark)
    {
        QStringList out;
        const auto& writes = head->settings().writes;
        // Starts at the mark taken earlier from writes.size(), so only writes made after that
        // point are listed; a mark equal to the size gives an empty list.
        for (qsizetype i = mark; i < writes.size(); ++i)
            out << writes[i].first + "=" + writes[i].second;
        return out;
    }

private slots:
    // Runs once before all tests, creating the objects every test shares.
    void initTestCase()
    {
        // Fixes number formatting to US English, so texts such as "2.2" and "0.3127" read and
        // print with a full stop in any host locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        generator = std::make_unique<SimQuantumData>();
        // The generator must be running before any test points the port at its device path.
        QVERIFY(generator->start());
    }
    // Tears down in reverse dependency order: the window first (its close may still send to the
    // link), then the port, then the generator behind it, then the sink and head.
    void cleanupTestCase()
    {
        CloseWindow();
        DisconnectPatternGeneratorCommPort();
        generator.reset();
        delete sink;
        delete head;
    }
    // Puts every piece of global state the window reads back to known values, because globals
    // written by one test would otherwise leak into the next.
    void init()
    {
        head->reset();
        store().clear();
        // Clearing the write log keeps marks and WritesSince counts relative to this test only.
        head->settings().writes.clear();
        sink->clear();
        ReadyForColourReadings();
        // A previous generator test may have left the link open; it is disconnected before the
        // flags are cleared.
        if (gbooVPGCommPortOpen)
            DisconnectPatternGeneratorCommPort();
        gbooVPGCommPortOpen = false;
        giVPGCommPortNo = 0;
        geVideoSource = 0;
        // 256 levels with standard 1 give a 0..255 scroll range, as the scroll-range rows expect
        // for EBU.
        giMaxVideoLevel = 256;
        geNTSC_EBU_GamutCompare = 1;
        // Eight steps matches the "8" item the setup combo shows by default in numberOfSteps.
        glngNumberOfGammaSteps = 8;
        glngGammaStepsInData = 8;
        glngTimeBetweenGammaSteps = 0;
        // These three are the values that a rejected entry must leave in place, as the setup-check
        // rows expect (2.3, 1.5 and 4).
        gdouGammaSpec = 2.3;
        gdouGammaMinSpec = 1.5;
        gdouGammaMaxSpec = 4;
        gstrVideoControlStatus = "Video Control: PC Monitor Video";
    }
    // After the window is gone, measuring is stopped and queued events get 20 ms to run, so
    // nothing fires into the next test.
    void cleanup()
    {
        CloseWindow();
        f().TurnOffMeasurementProcess();
        RunFor(20);
    }

    // --- captions, size, views ---

    void captionsByMode_data()
    {
        // Each row gives a mode and the captions expected for it. The intensity row changes only
        // the title, target and setup menu; the setup frame, run, stop and help texts stay those
        // of the gamma test.
        QTest::addColumn<long>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("setupMenu");
        QTest::addColumn<QString>("setupFrame");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("help2");
        QTest::newRow("gamma") << 0L << "  Gamma Measurement" << "Gamma Target" << "Gamma Test Setup"
                               << "Gamma Test Setup" << "Run Gamma Test" << "Stop Running Gamma Test" << "Gamma Help"
                               << "Gamma Information";
        QTest::newRow("intensity") << 1L << "  Intensity Test" << "Intensity Target" << "Intensity Test Setup"
                                   << "Gamma Test Setup" << "Run Gamma Test" << "Stop Running Gamma Test"
                                   << "Gamma Help" << "Gamma Information";
        QTest::newRow("gamut") << 2L << "  Gamut Measurement" << "Gamut Target" << "Gamut Test Setup"
                               << "Gamut Test Setup" << "Run Gamut Test" << "Stop Running Gamut Test" << "Gamut Help"
                               << "Gamut Information";
    }
    // Checks titles, menu texts, shortcuts and frame visibility per mode, then checks that closing
    // gives the step counts and stored test type back.
    void captionsByMode()
    {
        QFETCH(long, mode);
        QFETCH(QString, title);
        QFETCH(QString, target);
        QFETCH(QString, setupMenu);
        QFETCH(QString, setupFrame);
        QFETCH(QString, run);
        QFETCH(QString, stop);
        QFETCH(QString, help);
        QFETCH(QString, help2);
        // Sixteen steps differ from both init's 8 and the gamut mode's 1, so both the switch on
        // opening and the restore on closing are visible.
        glngNumberOfGammaSteps = 16;
        // A stored choice of 0 lets the test tell the gamut mode's forced 1 apart from what the
        // store holds, and shows the store is left with "0" after closing.
        store()["Settings/geGammaRunAndGraph4ColorsOrWhiteAndRGBpct"] = "0";
        Open(mode);
        QCOMPARE(w().objectName(), QString("frmMeasGamma"));
        // The title is the product caption, the mode's title with its two leading spaces, then two
        // spaces, "v " and the version text.
        QCOMPARE(w().windowTitle(), " Q Colorimeter" + title + "  v " + AppVersionText());
        QCOMPARE(w().frameGammaTarget->title(), target);
        QCOMPARE(w().mnuGammaSetup->text(), setupMenu);
        QCOMPARE(w().frameGammaSetup->title(), setupFrame);
        QCOMPARE(w().btnRunGammaRGBW->text(), run);
        QCOMPARE(w().mnuRunGammaTest->text(), run);
        QCOMPARE(w().mnuStopGammaTest->text(), stop);
        QCOMPARE(w().mnuStopGammaTest2->text(), stop);
        QCOMPARE(w().mnuGammaHelp->title(), help);
        QCOMPARE(w().mnuGammaHelp2->text(), help2);
        QCOMPARE(w().mnuPrintGammaData->shortcut(), QKeySequence("Ctrl+D"));
        QCOMPARE(w().mnuPrintGammaGraph->shortcut(), QKeySequence("Ctrl+G"));
        QCOMPARE(w().mnuRunGammaTest->shortcut(), QKeySequence("Ctrl+R"));
        QVERIFY(!w().mnuCloseGraph->isVisible());
        // In gamut mode the threshold, step count, colour choice, spec and quick-view frames are
        // all hidden; the standard choice frame stays in every mode.
        const bool gamut = mode == 2;
        QCOMPARE(w().FrameThreshold->isHidden(), gamut);
        QCOMPARE(w().FrameNumberOfGammaTestSteps->isHidden(), gamut);
        QCOMPARE(w().FrameTestAllColors->isHidden(), gamut);
        QCOMPARE(w().FrameGammaSpec->isHidden(), gamut);
        QCOMPARE(w().FrameQuickGammaSee->isHidden(), gamut);
        QVERIFY(!w().FrameEBU_NTSC_GammaCompare->isHidden());
        // The gamut test runs one step of four colours while open; closing gives all back.
        QCOMPARE(glngNumberOfGammaSteps, gamut ? 1L : 16L);
        QCOMPARE(glngGammaStepsInData, gamut ? 1L : 16L);
        QCOMPARE(w().geGammaRunAndGraph4ColorsOrWhiteAndRGBpct, gamut ? 1L : 0L);
        // Closing must give back the user's 16 steps and leave the stored choice untouched.
        CloseWindow();
        QCOMPARE(glngNumberOfGammaSteps, 16L);
        QCOMPARE(glngGammaStepsInData, 16L);
        QCOMPARE(store().value("Settings/geGammaRunAndGraph4ColorsOrWhiteAndRGBpct"), QString("0"));
        QVERIFY(!gbooFrmMeasGammaOpen);
    }

    // Widths here are in twips. The normal view is 9615 wide, and the data log view widens the
    // window by the log's text width up to the screen's room.
    void sizeAndDataLogViews()
    {
        Open();
        QCOMPARE(w().WindowWidth(), 9615.0);
        QCOMPARE(w().WindowHeight(), 8635.0);
        QCOMPARE(w().eGammaView(), 1L);
        // The list font's point size drives the expected widths below, so the check holds for
        // whatever font the platform gives.
        const double font = FontSizeOf(w().lstGammaData);
        QVERIFY(font > 0);
        // Fewer than three log lines: 752 twips a point.
        w().btnShowData->click();
        QCOMPARE(w().eGammaView(), 0L);
        QCOMPARE(w().btnShowData->text(), QString("Hide Data Log"));
        QVERIFY(w().btnPrintData->isVisible() && w().btnSaveToText->isVisible());
        // The widest inside the screen's available area leaves room for the window's frame.
        const double screenWidth = (w().screen()->availableGeometry().width() - (w().frameGeometry().width() - w().width())) * 15.0;
        // A tolerance of 15 twips allows one pixel of rounding.
        QVERIFY(qAbs(w().WindowWidth() - std::min(9615 + 752 * font, screenWidth)) <= 15);
        w().btnShowData->click();
        QCOMPARE(w().eGammaView(), 1L);
        QCOMPARE(w().WindowWidth(), 9615.0);
        QCOMPARE(w().btnShowData->text(), QString("View Data Log"));
        QVERIFY(w().btnPrintData->isHidden());
        // With lines, the fourth line's length sets it.
        w().lstGammaData->addItems({"a", "b", "c", QString(40, 'x')});
        w().btnShowData->click();
        QVERIFY(qAbs(w().WindowWidth() - std::min(9615 + 18 * font * 40, screenWidth)) <= 15);
        // The target frame is passed as a backdrop that others may lie over; any other overlap or
        // cut caption fails.
        QVERIFY(OverlapsAndCutCaptions(win.get(), {"frameGammaTarget"}).isEmpty());
        w().btnShowData->click();
        // A later line the longest (a run's summary at the end): the window fits it, up to
        // the width the screen has.
        const QString summary = "Threshold Video Value for inclusion in the Gamma Calcs: 1";
        w().lstGammaData->clear();
        w().lstGammaData->addItems({"Gamma Test", "Date:", "", "White Field", "255  0.3127", summary,
                                    "Y Gamma of White Field: 2.04"});
        w().btnShowData->click();
        const double available = screenWidth;
        QVERIFY(w().WindowWidth() <= available);
        const double wanted = 9615 + 18 * font * summary.size();
        QVERIFY2(qAbs(w().WindowWidth() - std::min(wanted, available)) <= 15, qPrintable(QString::number(w().WindowWidth())));
        // Only when the wanted width fits does the list's viewport need to show the whole summary;
        // when capped, the line may be cut.
        if (wanted <= available) {
            const int room = w().lstGammaData->viewport()->width();
            QVERIFY2(w().lstGammaData->fontMetrics().horizontalAdvance(summary) < room, qPrintable(QString::number(room)));
        }
        w().btnShowData->click();
        // A line longer than the screen is wide: the window stops at the screen's edge.
        w().lstGammaData->addItem(QString(400, 'x'));
        w().btnShowData->click();
        QVERIFY2(qAbs(w().WindowWidth() - available) <= 15, qPrintable(QString::number(w().WindowWidth())));
        // View 1 keeps its normal size.
        w().btnShowData->click();
        // A drag in view 1 is undone: the window returns to 9615 twips after events run.
        SetTwips(win.get(), TwipsProp::Width, 12000);   // as a person drags it
        RunFor(20);
        QCOMPARE(w().WindowWidth(), 9615.0);
    }

    // Each way of leaving a view (closing a graph, closing the gamut chart, stopping a test) must
    // restore exactly the size shown after load.
    void closedViewsGiveBackTheFirstLayout()
    {
        // The size recorded at load, before the window had its frame, and the size set when a
        // view closes mean the same: the layout first shown comes back, every control in it.
        Open();
        RunFor(20);
        // Measured after 20 ms of events, once the window has its frame and final layout.
        const QSize first = w().size();
        // Graph and chart views need data, which the algorithm test fills in.
        w().btnTestGamma_Click();   // the algorithm test's fixed data
        w().ShowYandxyGraphs();
        w().btnCloseGraph->click();
        RunFor(20);
        QCOMPARE(w().size(), first);
        w().ShowGamutChartView();
        w().btnCloseGraph->click();
        RunFor(20);
        QCOMPARE(w().size(), first);
        w().StopGammaTest();
        RunFor(20);
        QCOMPARE(w().size(), first);
        // The bottom buttons must lie inside the restored height; a layout cut short at the bottom
        // would hide them.
        for (QWidget* b : {static_cast<QWidget*>(w().btnClose), static_cast<QWidget*>(w().btnShowData)})
            QVERIFY2(b->geometry().bottom() < w().height(), qPrintable(b->objectName()));
        // A drag to another size snaps back to it.
        w().resize(first + QSize(0, 100));
        RunFor(20);
        QCOMPARE(w().size(), first);
    }

    // View 2 is the large target: the window takes the whole available area and the target fills
    // it from the left edge to the right and bottom edges.
    void largeTargetFillsTheScreen()
    {
        Open();
        w().btnMakeLarge->click();
        RunFor(20);
        QCOMPARE(w().eGammaView(), 2L);
        const QRect area = w().screen()->availableGeometry();
        // frameGeometry includes the window frame, so the frame itself must match the available
        // area.
        QCOMPARE(w().frameGeometry(), area);
        const QRect target = w().frameGammaTarget->geometry();
        QCOMPARE(target.left(), 0);
        QCOMPARE(target.right(), w().width() - 1);
        QCOMPARE(target.bottom(), w().height() - 1);
        QCOMPARE(w().picGammaTarget->size(), target.size());
        // Closing a graph view brings the window and target back.
        w().mnuCloseGraph->trigger();
        QCOMPARE(w().eGammaView(), 1L);
        QCOMPARE(w().WindowWidth(), 9615.0);
        QCOMPARE(LeftOf(w().frameGammaTarget), 3000.f);
        QCOMPARE(TopOf(w().frameGammaTarget), 1320.f);
        QCOMPARE(WidthOf(w().picGammaTarget), 5535.f);
    }

    // Each way back (a click on the target or Escape) is tried from both the normal view and the
    // data log view.
    void largeTargetGoesBackOnClickOrEscape_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("fromLog");
        QTest::newRow("click") << false << false;
        QTest::newRow("Escape") << true << false;
        QTest::newRow("click, data log open") << false << true;
        QTest::newRow("Escape, data log open") << true << true;
    }
    // The window, frame and picture geometry before the large view must all come back exactly, and
    // the view must be the one it came from.
    void largeTargetGoesBackOnClickOrEscape()
    {
        QFETCH(bool, escape);
        QFETCH(bool, fromLog);
        Open();
        // Escape needs an active window so that the key reaches a focused widget.
        QVERIFY(QTest::qWaitForWindowActive(win.get()));
        if (fromLog) {
            w().lstGammaData->addItems({"Gamma Test", "Date:", "", "White Field"});
            w().btnShowData->click();
        }
        // Moving away from the opening position shows the window returns to where it was, not to a
        // default place.
        w().move(w().pos() + QPoint(30, 20));
        RunFor(20);
        const QRect window = w().geometry();
        const QRect frame = w().frameGammaTarget->geometry(), picture = w().picGammaTarget->geometry();
        const long view = w().eGammaView();
        w().btnMakeLarge->click();
        RunFor(20);
        QCOMPARE(w().eGammaView(), 2L);
        // While a run measures the large target, a stray click leaves it where the head is.
        w().booGammaTestRunning = true;
        QTest::mouseClick(w().picGammaTarget, Qt::LeftButton, {}, w().picGammaTarget->rect().center());
        QCOMPARE(w().eGammaView(), 2L);
        w().booGammaTestRunning = false;
        if (escape) {
            // The key goes to the focused widget when there is one, as a real key press would.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : win.get(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(w().picGammaTarget, Qt::LeftButton, {}, w().picGammaTarget->rect().center());
        }
        RunFor(20);
        QVERIFY(w().isVisible());
        QCOMPARE(w().eGammaView(), view);
        QCOMPARE(w().geometry(), window);
        QCOMPARE(w().frameGammaTarget->geometry(), frame);
        QCOMPARE(w().picGammaTarget->geometry(), picture);
        // Away from the large target, Escape closes the window as before.
        QTest::keyClick(win.get(), Qt::Key_Escape);
        QVERIFY(!w().isVisible());
    }

    // Run on the 800 x 600 screen set up in main, for each of the four graph buttons.
    void graphViewsFitASmallScreen()
    {
        // The graph views ask for 1.2 times the normal height (691 px), then to be
        // maximised. Where maximising is not honoured the size asked for stays: on the
        // 800 x 600 screen it must lie on that screen.
        QScreen* small = nullptr;
        // The second screen made in main is the only one of that size.
        for (QScreen* s : QGuiApplication::screens())
            if (s->geometry().size() == QSize(800, 600))
                small = s;
        QVERIFY(small);
        const QRect area = small->availableGeometry();
        Open();
        w().btnTestGamma_Click();   // the algorithm test's fixed data
        // Each pass starts from the normal view, so one graph's maximised state does not carry
        // into the next.
        for (QPushButton* b : {w().btnShowGammaAnd_xyGraph, w().btnShowLogYandGamma, w().btnShowGammaAndDeltaY,
                               w().btnShowGammaAndDeltaYpercent}) {
            w().showNormal();
            // Placed 40 px below the top of the small screen, so the window lies on it when the
            // button is pressed.
            w().move(area.topLeft() + QPoint(0, 40));
            RunFor(20);
            QCOMPARE(w().screen(), small);
            b->click();
            RunFor(20);
            // Views 3 and above are the graph views; 5 and 7 are checked by name in other tests.
            QVERIFY(w().eGammaView() >= 3);
            // The size asked for before the window was maximised, with its frame.
            const QMargins frame(w().geometry().left() - w().frameGeometry().left(),
                                 w().geometry().top() - w().frameGeometry().top(),
                                 w().frameGeometry().right() - w().geometry().right(),
                                 w().frameGeometry().bottom() - w().geometry().bottom());
            // normalGeometry is the client rectangle asked for before maximising; with the frame
            // added it must lie inside the small screen's available area.
            const QRect asked = w().normalGeometry().marginsAdded(frame);
            QVERIFY2(area.contains(asked), qPrintable(QString("%1,%2 %3x%4").arg(asked.x()).arg(asked.y())
                                                          .arg(asked.width()).arg(asked.height())));
            w().btnCloseGraph->click();
            RunFor(20);
        }
    }

    // --- scroll bar and target ---

    void scrollRangeByStandard_data()
    {
        // Standard 3 narrows the bar to 16..235 and changes its caption; standards 1 and 4 keep
        // the full 0..255 range.
        QTest::addColumn<long>("standard");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("caption");
        QTest::newRow("EBU") << 1L << 0 << 255 << "Video Intensity";
        QTest::newRow("Rec 709 16-235") << 3L << 16 << 235 << "Video Intensity for REC 709: 16-234";
        QTest::newRow("Rec 709 0-255") << 4L << 0 << 255 << "Video Intensity";
    }
    // Opening in each standard must set the bar's range, its end labels, the stored minimum, and
    // white at the top level.
    void scrollRangeByStandard()
    {
        QFETCH(long, standard);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, caption);
        geNTSC_EBU_GamutCompare = standard;
        Open();
        QCOMPARE(w().scrollWhite->minimum(), minimum);
        QCOMPARE(w().scrollWhite->maximum(), maximum);
        QCOMPARE(w().LabelVideoIntensityScroll->text(), caption);
        QCOMPARE(w().LabelScrollMin->text(), QString::number(minimum));
        QCOMPARE(w().LabelMaxVidCnt->text(), QString::number(maximum));
        QCOMPARE(w().iMinVideoLevel, minimum);
        QCOMPARE(w().btnSetColor[0]->isChecked(), true);
        QCOMPARE(w().scrollWhite->value(), maximum);   // white at the top level
    }

    // Each row pairs an option button index with the target colour expected at level 128.
    void pcTargetShowsEachColour_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("White") << 0 << QColor(128, 128, 128);
        QTest::newRow("Red") << 1 << QColor(128, 0, 0);
        QTest::newRow("Green") << 2 << QColor(0, 128, 0);
        QTest::newRow("Blue") << 3 << QColor(0, 0, 128);
    }
    // The button sets the test colour and moves the bar to the top; the bar's level then drives
    // the target.
    void pcTargetShowsEachColour()
    {
        QFETCH(int, button);
        QFETCH(QColor, colour);
        Open();
        QVERIFY(w().frameGammaTarget->isVisible());
        QVERIFY(w().frameExternalVidSelected->isHidden());
        // Clicked on its caption, as a person would, rather than through click(), so the real
        // mouse path is tested.
        Click(w().btnSetColor[button]);
        QCOMPARE(w().iGammaTestColor, button);
        // The button puts the bar at the top level.
        const QColor top(colour.red() ? 255 : 0, colour.green() ? 255 : 0, colour.blue() ? 255 : 0);
        QCOMPARE(TargetPixel(), top);
        // The chosen button is marked by an italic 12-point font.
        QVERIFY(w().btnSetColor[button]->font().italic());
        QCOMPARE(w().btnSetColor[button]->font().pointSize(), 12);
        // Setting the value drives both the level text box and the painted target.
        w().scrollWhite->setValue(128);
        QCOMPARE(w().txt_greyVal->text(), QString("128"));
        QCOMPARE(TargetPixel(), colour);
    }

    // Under standard 3 the black button (index 4) moves the bar to the minimum of 16, keeps white
    // as the test colour, and so paints grey 16.
    void blackSetsTheMinimum()
    {
        geNTSC_EBU_GamutCompare = 3;
        Open();
        Click(w().btnSetColor[4]);
        QCOMPARE(w().scrollWhite->value(), 16);
        QCOMPARE(w().iGammaTestColor, 0);
        QCOMPARE(TargetPixel(), QColor(16, 16, 16));
    }

    // While locked, a colour click changes nothing yet the buttons still look enabled; once
    // unlocked, the graph buttons and the colour buttons work again.
    void lockedColourButtonsTakeNoClick()
    {
        Open();
        // Loading clears the data: the graph buttons wait for a run.
        QVERIFY(!w().btnShowGammaAnd_xyGraph->isEnabled());
        w().LockGraphAndColorButtons();
        Click(w().btnSetColor[2]);
        QCOMPARE(w().iGammaTestColor, 0);
        QVERIFY(w().btnSetColor[0]->isChecked());
        QVERIFY(w().btnSetColor[2]->isEnabled());   // its look is kept
        w().UnlockGraphAndColorButtons();
        QVERIFY(w().btnShowGammaAnd_xyGraph->isEnabled());
        // The gamut chart button is enabled too, because the default test type is all four
        // colours.
        QVERIFY(w().btnShowNTSC_RGB_graph->isEnabled());   // four colours by default
        Click(w().btnSetColor[2]);
        QCOMPARE(w().iGammaTestColor, 2);
    }

    // With the generator selected, the target is replaced by a centred notice, and each level
    // change is sent as one FRGB command.
    void generatorGetsTheLevel()
    {
        UseGenerator();
        Open();
        QVERIFY(w().frameGammaTarget->isHidden());
        QVERIFY(w().frameExternalVidSelected->isVisible());
        QCOMPARE(w().labelExternalVidSelected->text(),
                 QString("Video Commands for the Test are being sent to the Quantum Data VG881/882 Pattern Generator."));
        // The notice must sit where the hidden target would be, within the Near tolerance.
        QVERIFY(Near(w().frameExternalVidSelected->geometry().center(), w().frameGammaTarget->geometry().center()));
        // QTRY_VERIFY polls while events run, since the command reaches the simulator
        // asynchronously.
        QTRY_VERIFY(generator->received().endsWith("FRGB  255 255 255\r"));   // white at load
        Click(w().btnSetColor[1]);
        QTRY_VERIFY(generator->received().endsWith("FRGB  255 0 0\r"));
        generator->clearReceived();
        w().scrollWhite->setValue(128);
        // "FRGB  128 0 0\r" is 14 bytes: 4 + 2 spaces + 3 + 1 + 1 + 1 + 1 + 1 for the carriage
        // return.
        QVERIFY(patgen::WaitForReceived(*generator, 14));
        // A further 50 ms lets any extra bytes arrive, so the exact comparison proves that only
        // one command was sent.
        RunFor(50);
        QCOMPARE(generator->received(), QByteArray("FRGB  128 0 0\r"));
        // The test panel closing puts the bar's level back on the generator.
        generator->clearReceived();
        // Called on the class with no window argument, and expected to resend the current bar
        // level and colour.
        frmMeasGamma::ResetVideoLevelsAfterClosingMeasPanel();
        QVERIFY(patgen::WaitForReceived(*generator, 14));
        RunFor(50);
        QCOMPARE(generator->received(), QByteArray("FRGB  128 0 0\r"));
        // A run owns the video: the bar sends nothing.
        generator->clearReceived();
        w().booGammaTestRunning = true;
        w().scrollWhite->setValue(100);
        // 200 ms with no bytes shows the bar sent nothing during a run.
        RunFor(200);
        QCOMPARE(generator->received(), QByteArray());
        w().booGammaTestRunning = false;
        // Back to this screen: the target shows again.
        geVideoSource = 0;
        TellOpenFormsIfInternalVideo();
        QVERIFY(w().frameGammaTarget->isVisible());
        QVERIFY(w().frameExternalVidSelected->isHidden());
    }

    // Video source 1 means a hand-set generator: each level change shows a prompt with the RGB
    // values and OK and Cancel.
    void manualGeneratorIsPrompted()
    {
        geVideoSource = 1;
        Open();
        Click(w().btnSetColor[1]);
        // Drops the prompt caused by the colour click, so the count covers only the level change.
        sink->clear();
        // The prompt is modal; the queued OK answers it so setValue returns.
        sink->queue(vbOK);
        w().scrollWhite->setValue(128);
        QCOMPARE(sink->count(), 1);
        const ShownMessage& m = sink->shown().first();
        QCOMPARE(m.text, "Set the Manually Controlled Pattern Generator to " + CR + "R,G,B = ( 128, 0, 0 )");
        QCOMPARE(m.title, QString("Manually Controlled Pattern Generator"));
        QCOMPARE(m.buttons, int(vbOKCancel));
        // Cancel stops a run.
        sink->queue(vbCancel);
        w().booGammaTestRunning = true;
        w().SetTestVideoLevel(64);
        QVERIFY(!w().booGammaTestRunning);
    }

    // --- the setup frame ---

    void gammaValuesAreChecked_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("message");
        const QString spec = "Spec value should be '1 < value < 5'";
        const QString min = "Min value should be '0.5 < value < 5'";
        const QString max = "Max value should be '0.6 < value < 10'";
        QTest::newRow("spec 1") << "textGammaSpec" << "1" << 1.0 << "";
        QTest::newRow("spec 5") << "textGammaSpec" << "5" << 5.0 << "";
        QTest::newRow("spec 0.99") << "textGammaSpec" << "0.99" << 2.3 << spec;
        QTest::newRow("spec emptied") << "textGammaSpec" << "" << 2.3 << spec;
        QTest::newRow("min 0.5") << "txtGammaOK_min" << "0.5" << 0.5 << "";
        QTest::newRow("min 5.01") << "txtGammaOK_min" << "5.01" << 1.5 << min;
        QTest::newRow("min emptied") << "txtGammaOK_min" << "" << 1.5 << min;
        QTest::newRow("max 10") << "txtGammaOK_max" << "10" << 10.0 << "";
        QTest::newRow("max 0.59") << "txtGammaOK_max" << "0.59" << 4.0 << max;
    }
    // Opens the setup frame, types into one box, and checks the message, the stored global and the
    // box text.
    void gammaValuesAreChecked()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, message);
        Open();
        w().mnuGammaSetup->trigger();
        QVERIFY(w().frameGammaSetup->isVisible());
        // Opening the frame with init's values must show no message.
        QCOMPARE(sink->texts(), QStringList{});
        auto* edit = w().findChild<QLineEdit*>(box);
        QVERIFY(edit);
        const QString before = edit->text();
        // setText fires the box's change handling at once, so the message and value are checked
        // right after.
        edit->setText(typed);
        QCOMPARE(sink->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // Picks the global that belongs to the box under test.
        const double value = box == "textGammaSpec" ? gdouGammaSpec
                             : box == "txtGammaOK_min" ? gdouGammaMinSpec : gdouGammaMaxSpec;
        QCOMPARE(value, stored);
        // A rejected entry is not reverted in the box; only the global keeps its old value.
        QCOMPARE(edit->text(), typed);   // the text stays as typed
        Q_UNUSED(before);
    }

    // Rows: 200.7 is stored as 200 with the text left as typed; -0.5 and 201 are clamped to 0 and
    // 200, with the text replaced and a message shown; 12 is taken as is.
    void thresholdIsChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<long>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("200.7") << "200.7" << 200L << "200.7" << "";
        QTest::newRow("-0.5") << "-0.5" << 0L << "0" << "The minimum number for Video threshold is 0";
        QTest::newRow("201") << "201" << 200L << "200" << "The maximum number for Video threshold is 200";
        QTest::newRow("12") << "12" << 12L << "12" << "";
    }
    // The stored threshold also appears in the main window's threshold box.
    void thresholdIsChecked()
    {
        QFETCH(QString, typed);
        QFETCH(long, stored);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Open();
        w().mnuGammaSetup->trigger();
        w().textGammaThresholdVidCntSetup->setText(typed);
        QCOMPARE(glngGammaThresholdVidCnt, stored);
        QCOMPARE(w().textGammaThresholdVidCntSetup->text(), text);
        // The main window's box shows the stored whole number, not the typed text.
        QCOMPARE(w().textGammaVidCntThreshold->text(), QString::number(stored));
        QCOMPARE(sink->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    }

    // Globals outside range at opening: the frame corrects max 12 to 4 and min 0.2 to 1, while the
    // spec 0.8 stays but its box shows the range message.
    void storedSpecsOutOfRangeAreCorrected()
    {
        gdouGammaMaxSpec = 12;
        gdouGammaMinSpec = 0.2;
        gdouGammaSpec = 0.8;   // in the frame's own range, outside the box's: the box complains
        Open();
        w().mnuGammaSetup->trigger();
        QCOMPARE(gdouGammaMaxSpec, 4.0);
        QCOMPARE(w().txtGammaOK_max->text(), QString("4"));
        QCOMPARE(gdouGammaMinSpec, 1.0);
        QCOMPARE(w().txtGammaOK_min->text(), QString("1"));
        QCOMPARE(gdouGammaSpec, 0.8);
        QCOMPARE(sink->texts(), QStringList{"Spec value should be '1 < value < 5'"});
        // The frame is placed 20 px from the left and centred vertically within one pixel.
        QCOMPARE(w().frameGammaSetup->geometry().left(), 20);
        QVERIFY(qAbs(w().frameGammaSetup->geometry().center().y() - w().height() / 2) <= 1);
    }

    // Steps come only from picking a list item; picking a new count clears the data and sets both
    // the bar's page and single steps.
    void numberOfSteps()
    {
        Open();
        w().mnuGammaSetup->trigger();
        QCOMPARE(w().CmbNoGammaSteps->currentText(), QString("8"));
        // A marker in the data, so the test can see whether picking a count cleared it.
        gYGammaVal[0][3] = 5;
        // Typed text is not taken.
        w().CmbNoGammaSteps->setEditText("20");
        QCOMPARE(glngNumberOfGammaSteps, 8L);
        // The present number changes nothing.
        const int pageStep = w().scrollWhite->pageStep();
        // setCurrentIndex does not emit activated, so the signal is sent by hand as a user pick
        // would send it.
        w().CmbNoGammaSteps->setCurrentIndex(1);   // "8"
        emit w().CmbNoGammaSteps->activated(1);
        QCOMPARE(gYGammaVal[0][3], 5.0);
        QCOMPARE(w().scrollWhite->pageStep(), pageStep);
        // "20": both scroll changes 13, the data cleared.
        w().CmbNoGammaSteps->setCurrentIndex(4);
        emit w().CmbNoGammaSteps->activated(4);
        QCOMPARE(glngNumberOfGammaSteps, 20L);
        QCOMPARE(w().scrollWhite->pageStep(), 13);
        QCOMPARE(w().scrollWhite->singleStep(), 13);
        QCOMPARE(gYGammaVal[0][3], -99.0);
        QCOMPARE(w().CmbNoGammaSteps->count(), 11);
        // The speed list.
        w().cmbTimeBetweenGammaSteps->setCurrentIndex(2);
        emit w().cmbTimeBetweenGammaSteps->activated(2);
        QCOMPARE(glngTimeBetweenGammaSteps, 2L);
    }

    // Each row gives an option button, the standard number it sets, the gamut button caption, and
    // the red x of the reference triangle.
    void standardsCaptionTheGamutButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<long>("standard");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("redX");
        QTest::newRow("NTSC") << "btnNTSC_GammaCompare" << 0L << "%NTSC Color Gamut" << 0.67;
        QTest::newRow("EBU") << "btnEBU_GammaCompare" << 1L << "%EBU Color Gamut" << 0.64;
        QTest::newRow("xvYCC") << "btn_xvYCC_GammaCompare" << 2L << "xvYCC Color Gamut" << 0.67;
        QTest::newRow("Rec 709 235") << "btn_Rec709_235_GammaCompare" << 3L << "Rec 709 235 Gamut" << 0.64;
        QTest::newRow("Rec 709 256") << "btn_Rec709_256_GammaCompare" << 4L << "Rec 709 256 Gamut" << 0.64;
    }
    // Clicking a standard must set the global, caption the gamut button and load the triangle, and
    // closing the frame must apply the level range.
    void standardsCaptionTheGamutButton()
    {
        QFETCH(QString, button);
        QFETCH(long, standard);
        QFETCH(QString, caption);
        QFETCH(double, redX);
        // Starting from a different standard makes each click a real change: EBU starts from 0,
        // the others from 1.
        geNTSC_EBU_GamutCompare = standard == 1 ? 0 : 1;
        Open();
        w().mnuGammaSetup->trigger();
        auto* option = w().findChild<QRadioButton*>(button);
        QVERIFY(option);
        Click(option);
        QCOMPARE(geNTSC_EBU_GamutCompare, standard);
        QCOMPARE(w().btnShowNTSC_RGB_graph->text(), caption);
        QCOMPARE(gdouGamutCompareTriangle[1], redX);
        // Closing the frame applies the standard's level range.
        w().btnCloseGammaSetUp->click();
        QVERIFY(w().frameGammaSetup->isHidden());
        QCOMPARE(w().scrollWhite->minimum(), standard == 3 ? 16 : 0);
    }

    // The reference button shows one message with every standard's xy values, compared word for
    // word.
    void gamutReferencesMessage()
    {
        Open();
        w().mnuGammaSetup->trigger();
        w().btnShowGamutRefValues->click();
        const QString expected =
            "Gamut Percent comparisons are made in CIE u'v' space." + CR + CR
            + "The xy Reference values for the gamut measurements are:" + CR
            + "NTSC:    red x: 0.67 red y: 0.33  green x: 0.21 green y: 0.71  blue x: 0.14  blue y: 0.08" + CR
            + "EBU:     red x: 0.64 red y: 0.33  green x: 0.29 green y: 0.60  blue x: 0.15  blue y: 0.06" + CR
            + "Rec 709 235: red x: 0.64 red y: 0.33  green x: 0.30 green y: 0.60  blue x: 0.15  blue y: 0.06" + CR
            + "             Rec 709 235 allows intensity to range from 16 to 235 instead of 0 to 255" + CR
            + "Rec 709 255: red x: 0.64 red y: 0.33  green x: 0.30 green y: 0.60  blue x: 0.15  blue y: 0.06" + CR
            + "             Rec 709 255: allows intensity to range from 0 to 255 for comparison to EUB or NIST" + CR
            + "xvYCC:   the entire CIE u'v' area" + CR + CR
            + "The Gamut is reported in 'Overlap Gamut' which can be a maximum of 100%, and" + CR
            + "                'Total Gamut' which onlycompares the area to the reference area and can be over 100%.";
        QCOMPARE(sink->texts(), QStringList{expected});
    }

    // Each option button, clicked on its caption in the setup frame, must set its global or field.
    void optionButtonsSetTheirChoice()
    {
        Open();
        w().mnuGammaSetup->trigger();
        // The panel keeps the frame under it disabled: the button as it is once the panel closes.
        auto gamutButtonOn = [this] { return w().btnShowNTSC_RGB_graph->isEnabledTo(w().frameShowGraph); };
        // Each row pairs a button's object name with a check of what that button must set.
        const struct {
            const char* button;
            std::function<bool()> check;
        } rows[] = {
            {"btnGreyOnly", [&] { return w().geGammaRunAndGraph4ColorsOrWhiteAndRGBpct == 0 && !gamutButtonOn(); }},
            {"btnBlueOnly", [this] { return w().geGammaRunAndGraph4ColorsOrWhiteAndRGBpct == 4; }},
            {"btnAllColor", [&] { return w().geGammaRunAndGraph4ColorsOrWhiteAndRGBpct == 1 && gamutButtonOn(); }},
            {"btnAddedPause_5", [this] { return w().iAddedGammaTestStabilityPause == 16; }},
            {"btnAddedPause_3", [this] { return w().iAddedGammaTestStabilityPause == 4; }},
            {"btnGammaTestStepsOdd", [] { return !gbooGammaTestStepsEven; }},
            {"btnShowPct", [] { return gbooShowRGBpercentInGammaList; }},
            {"btnPrintTc_duv", [] { return gbooPrintTc_duvInGammaData; }},
            {"btnMakeTargetLarge", [this] { return w().gbooMakeGammaTargetLarge; }},
            {"btnQuickGammaViewYes", [] { return gbooQuickGammaView; }},
        };
        // Buttons are found by name so that a misspelt row fails with that name.
        for (const auto& row : rows) {
            auto* b = w().findChild<QRadioButton*>(row.button);
            QVERIFY2(b, row.button);
            Click(b);
            QVERIFY2(row.check(), row.button);
        }
    }

    // --- keys ---

    void keysDefaultsAndRoundTrip()
    {
        Open();
        // Defaults from an empty store.
        QCOMPARE(glngGammaThresholdVidCnt, 1L);
        QCOMPARE(w().iAddedGammaTestStabilityPause, 0);
        QCOMPARE(gbooShowRGBpercentInGammaList, false);
        QVERIFY(w().btnHidePct->isChecked());
        QCOMPARE(w().gbooMakeGammaTargetLarge, false);
        QVERIFY(w().btnMakeTargetNormal->isChecked());
        QCOMPARE(w().geGammaRunAndGraph4ColorsOrWhiteAndRGBpct, 1L);
        QVERIFY(w().btnAllColor->isChecked());
        QCOMPARE(gbooGammaTestStepsEven, true);
        QVERIFY(w().btnGammaTestStepsEven->isChecked());
        QCOMPARE(gbooQuickGammaView, false);
        QCOMPARE(gbooPrintTc_duvInGammaData, false);
        QVERIFY(w().btnNoPrintTc_duv->isChecked());
        // The algorithm test button stays hidden unless the factory flag is set in the store.
        QVERIFY(w().btnTestGamma->isHidden());
        QCOMPARE(w().textGammaVidCntThreshold->text(), QString("1"));
        // Change everything, close the frame, then the window.
        w().mnuGammaSetup->trigger();
        // The test expects this button to store a pause of 8.
        Click(w().btnAddedPause[4]);
        Click(w().btnShowPct);
        Click(w().btnMakeTargetLarge);
        Click(w().btnRedOnly);
        Click(w().btnGammaTestStepsOdd);
        Click(w().btnPrintTc_duv);
        Click(w().btnQuickGammaViewYes);
        Click(w().btn_xvYCC_GammaCompare);
        w().textGammaSpec->setText("2.2");
        w().txtGammaOK_min->setText("1.8");
        w().txtGammaOK_max->setText("2.6");
        w().textGammaThresholdVidCntSetup->setText("20");
        // Index 6 is expected to store 64 steps.
        w().CmbNoGammaSteps->setCurrentIndex(6);
        emit w().CmbNoGammaSteps->activated(6);
        w().cmbTimeBetweenGammaSteps->setCurrentIndex(1);
        emit w().cmbTimeBetweenGammaSteps->activated(1);
        // Writes made after this mark come from closing the setup frame only.
        qsizetype mark = head->settings().writes.size();
        w().btnCloseSetup2->click();
        // Closing the frame writes seven keys in this order; choices not listed are written when
        // the window closes.
        QCOMPARE(WritesSince(mark),
                 (QStringList{"Settings/NumberOfGammaSteps=64", "Settings/TimeBetweenGammaSteps=1",
                              "Settings/GammaSpec=2.2", "Settings/GammaMinSpec=1.8", "Settings/GammaMaxSpec=2.6",
                              "Settings/GammaThresholdVidCnt=20", "Settings/gbooQuickGammaView=True"}));
        mark = head->settings().writes.size();
        // Closing the window writes the remaining seven keys.
        CloseWindow();
        QCOMPARE(WritesSince(mark),
                 (QStringList{"Settings/AddedGammaTestStabilityPause=8", "Settings/gbooShowRGBpercentInGammaList=True",
                              "Settings/gbooMakeGammaTargetLarge=True",
                              "Settings/geGammaRunAndGraph4ColorsOrWhiteAndRGBpct=2",
                              "Settings/gbooGammaTestStepsEven=False", "Settings/gbooPrintTc_duvInGammaData=True",
                              "Settings/geNTSC_EBU_GamutCompare=2"}));
        // Read back equal.
        gbooShowRGBpercentInGammaList = gbooPrintTc_duvInGammaData = gbooQuickGammaView = false;
        gbooGammaTestStepsEven = true;
        glngGammaThresholdVidCnt = 1;
        // Shows the algorithm test button, so its visibility and caption can be checked as well.
        store()["Settings/menuItemSpecialTestFactoryCal_visible"] = "True";
        Open();
        QCOMPARE(glngGammaThresholdVidCnt, 20L);
        QCOMPARE(w().iAddedGammaTestStabilityPause, 8);
        QVERIFY(gbooShowRGBpercentInGammaList && w().btnShowPct->isChecked());
        QVERIFY(w().gbooMakeGammaTargetLarge && w().btnMakeTargetLarge->isChecked());
        QCOMPARE(w().geGammaRunAndGraph4ColorsOrWhiteAndRGBpct, 2L);
        QVERIFY(w().btnRedOnly->isChecked());
        QVERIFY(!gbooGammaTestStepsEven && w().btnGammaTestStepsOdd->isChecked());
        QVERIFY(gbooPrintTc_duvInGammaData && w().btnPrintTc_duv->isChecked());
        QVERIFY(gbooQuickGammaView);
        QVERIFY(w().btnTestGamma->isVisible());
        QCOMPARE(w().btnTestGamma->text(), QString("Test Gamma Algorthm"));
        QCOMPARE(w().btnShowNTSC_RGB_graph->text(), QString("xvYCC Color Gamut"));
    }

    // Stored text that is not a number or a boolean must fall back to the default silently, and
    // load must still finish.
    void storedTextThatIsNoNumberReadsAsItsDefault()
    {
        store()["Settings/GammaThresholdVidCnt"] = "many";
        store()["Settings/geGammaRunAndGraph4ColorsOrWhiteAndRGBpct"] = "x";
        store()["Settings/gbooQuickGammaView"] = "perhaps";
        Open();
        QCOMPARE(sink->texts(), QStringList{});
        QCOMPARE(glngGammaThresholdVidCnt, 1L);
        QCOMPARE(w().geGammaRunAndGraph4ColorsOrWhiteAndRGBpct, 1L);
        QVERIFY(!gbooQuickGammaView);
        // The normal width is set late in load, so seeing it shows load was not cut short.
        QCOMPARE(w().WindowWidth(), 9615.0);   // loading went on to the end
    }

    // A stored test type of 7 matches no option, so none of the five is checked.
    void testTypeOutsideTheListSelectsNone()
    {
        store()["Settings/geGammaRunAndGraph4ColorsOrWhiteAndRGBpct"] = "7";
        Open();
        for (QRadioButton* b : {w().btnGreyOnly, w().btnAllColor, w().btnRedOnly, w().btnGreenOnly, w().btnBlueOnly})
            QVERIFY(!b->isChecked());
    }

    // In gamut mode the steps frame is hidden, and closing the setup frame still stores the user's
    // 32, not the forced 1.
    void gamutSetupKeepsTheUsersStepCount()
    {
        glngNumberOfGammaSteps = 32;
        Open(2);
        w().mnuGammaSetup->trigger();
        QVERIFY(w().FrameNumberOfGammaTestSteps->isHidden());
        w().btnCloseGammaSetUp->click();
        QCOMPARE(store().value("Settings/NumberOfGammaSteps"), QString("32"));
        QCOMPARE(glngNumberOfGammaSteps, 1L);
        CloseWindow();
        QCOMPARE(glngNumberOfGammaSteps, 32L);
    }

    // --- graphs without data, menus ---

    void graphButtonWithoutData()
    {
        Open();
        // The buttons must be enabled, or their clicks would be ignored before any data check.
        w().UnlockGraphAndColorButtons();
        for (QPushButton* b : {w().btnShowGammaAnd_xyGraph, w().btnShowLogYandGamma, w().btnShowGammaAndDeltaY,
                               w().btnShowGammaAndDeltaYpercent, w().btnShowNTSC_RGB_graph}) {
            sink->clear();
            b->click();
            QCOMPARE(sink->texts(), QStringList{"First, acquire the data."});
            QCOMPARE(w().eGammaView(), 1L);
            QVERIFY(!b->isChecked());
        }
        // With data of the last colour, the view opens.
        gYGammaVal[3][glngGammaStepsInData - 1] = 1;
        sink->clear();
        w().btnShowGammaAndDeltaY->click();
        // The page draws; the fit behind it reports the series with no usable point.
        for (const QString& text : sink->texts())
            QVERIFY2(text.startsWith("There were no Valid Intensity Readings."), qPrintable(text));
        // View 5 is the gamma and delta Y graph; the close-graph menu returns to view 1.
        QCOMPARE(w().eGammaView(), 5L);
        w().mnuCloseGraph->trigger();
        QCOMPARE(w().eGammaView(), 1L);
    }

    // The intensity mode refuses graphs even when data exists.
    void intensityModeHasNoGraphs()
    {
        Open(1);
        gYGammaVal[3][glngGammaStepsInData - 1] = 1;
        QVERIFY(!w().CheckGammaDataAcquired());
        QCOMPARE(sink->texts(), QStringList{"First, acquire the data."});
    }

    // The help menu opens the gamut topic only in gamut mode; the gamma and intensity modes share
    // the gamma topic.
    void helpTopicByMode_data()
    {
        QTest::addColumn<long>("mode");
        QTest::addColumn<long>("topic");
        QTest::newRow("gamma") << 0L << long(ExplainGamma);
        QTest::newRow("intensity") << 1L << long(ExplainGamma);
        QTest::newRow("gamut") << 2L << long(ExplainGamut);
    }
    // Starts from an unrelated topic, so the recorded topic can only come from the menu.
    void helpTopicByMode()
    {
        QFETCH(long, mode);
        QFETCH(long, topic);
        Open(mode);
        geExplainationText = ExplainFlickerList;
        QString opened;
        long shown = -1;
        // Records the dialog's name and the topic at the moment it is shown, then closes it so the
        // modal call returns.
        OnNextModal([&](QWidget* dialog) {
            opened = dialog->objectName();
            shown = geExplainationText;
            dialog->close();
        });
        w().mnuGammaHelp2->trigger();
        QCOMPARE(opened, QString("frmExplaination"));
        QCOMPARE(shown, topic);
    }

    // The test panel menu must start continuous measuring before the panel dialog appears.
    void testPanelMenuMeasuresFirst()
    {
        Open();
        // Measuring is turned off first, so seeing it on inside the dialog proves the menu started
        // it.
        f().TurnOffMeasurementProcess();
        QString opened;
        bool measuring = false;
        OnNextModal([&](QWidget* dialog) {
            opened = dialog->objectName();
            measuring = gbooContinuousMeasure;
            dialog->close();
        });
        w().mnuTestPanel->trigger();
        QCOMPARE(opened, QString("frmMeasPanel"));
        QVERIFY(measuring);
    }

    // Opening setup during a run must end the run.
    void setupMenuStopsTakingReadings()
    {
        Open();
        w().booGammaTestRunning = true;
        w().mnuGammaSetup->trigger();
        QVERIFY(!w().booGammaTestRunning);
    }

    // Each mode's setup panel must leave no active control under it while it is open.
    void setupPanelsLeaveNothingActiveUnderThem_data()
    {
        QTest::addColumn<long>("mode");
        QTest::newRow("gamma") << 0L;
        QTest::newRow("intensity") << 1L;
        QTest::newRow("gamut") << 2L;
    }
    void setupPanelsLeaveNothingActiveUnderThem()
    {
        QFETCH(long, mode);
        Open(mode);
        w().UnlockGraphAndColorButtons();
        w().mnuGammaSetup->trigger();
        // The intensity mode uses its own setup panel and close button; the other modes share the
        // gamma setup frame.
        QWidget* panel = mode == 1 ? static_cast<QWidget*>(w().frameIntensitySetup)
                                   : static_cast<QWidget*>(w().frameGammaSetup);
        QVERIFY(panel->isVisible());
        QCOMPARE(ActiveControlsUnder(panel), QStringList{});
        (mode == 1 ? w().btnCloseIntensitySetUp : w().btnCloseGammaSetUp)->click();
        QVERIFY(panel->isHidden());
        // After closing, controls under the panel's area are active again, so an empty list above
        // was not trivially empty.
        QVERIFY(!ActiveControlsUnder(panel).isEmpty());   // the window's controls are back
    }

    // A test type chosen while the panel is open must still rule the gamut chart button after the
    // panel closes: off for grey only, on for all colours.
    void testTypeChosenUnderThePanelHoldsAfterIt()
    {
        Open();
        w().UnlockGraphAndColorButtons();
        for (QRadioButton* type : {w().btnGreyOnly, w().btnAllColor}) {
            w().mnuGammaSetup->trigger();
            type->click();
            w().btnCloseGammaSetUp->click();
            // The gamut chart needs all four colours.
            QCOMPARE(w().btnShowNTSC_RGB_graph->isEnabled(), type == w().btnAllColor);
        }
    }

    // The video control menu shows the status line, and ShowVideoControlStatus copies a new status
    // into it.
    void videoControlMenuTakesTheStatusLine()
    {
        Open();
        QCOMPARE(w().mnuVidGenSetup->text(), QString("Video Control: PC Monitor Video"));
        gstrVideoControlStatus.clear();
        ShowVideoControlStatus();
        QCOMPARE(w().mnuVidGenSetup->text(), gstrVideoControlStatus);
    }

    // --- looked at ---

    void nothingOverlapsNoCaptionIsCut_data()
    {
        QTest::addColumn<long>("mode");
        QTest::addColumn<QString>("view");
        for (long mode : {0L, 1L, 2L})
            for (const char* view : {"normal", "log", "large", "setup", "chart"})
                if (mode != 1 || QString(view) != "chart")   // the intensity test has no chart
                    QTest::newRow(qPrintable(QStringLiteral("mode %1 %2").arg(mode).arg(view))) << mode << view;
    }
    // In each mode and view, no controls may overlap and no caption may be cut, except over
    // widgets listed as backdrops.
    void nothingOverlapsNoCaptionIsCut()
    {
        QFETCH(long, mode);
        QFETCH(QString, view);
        // Shows the factory test button, so its place in the layout is checked too.
        store()["Settings/menuItemSpecialTestFactoryCal_visible"] = "True";
        Open(mode);
        w().UnlockGraphAndColorButtons();
        // Widgets that others may lie over by design; the list grows for the large and chart
        // views.
        QStringList backdrops = {"frameGammaTarget"};
        QWidget* root = win.get();
        if (view == "log") {
            w().lstGammaData->addItems({"Gamma Test", "Date:", "", "Video  x    y      Y       "});
            w().btnShowData->click();
        } else if (view == "large") {
            // The target covers the window by design.
            w().btnMakeLarge->click();
            backdrops << "picGammaTarget";
        } else if (view == "setup") {
            // The frame lies over the window: its own controls are looked at.
            w().mnuGammaSetup->trigger();
            // The setup frame covers the window, so only the frame's own controls are checked.
            root = mode == 1 ? w().frameIntensitySetup : w().frameGammaSetup;
        } else if (view == "chart") {
            // The chart covers the controls below the scroll bar by design.
            w().btnTestGamma_Click();   // the algorithm test's fixed data
            w().ShowGamutChartView();
            QCOMPARE(w().eGammaView(), 7L);
            backdrops << "picCIE2";
            // The close button must stay clear of the chart it closes.
            QVERIFY(!w().btnCloseGraph->geometry().intersects(w().picCIE2->geometry()));
        }
        RunFor(20);
        // Setting this variable to a folder saves one picture per mode and view, for looking at by
        // eye.
        if (qEnvironmentVariableIsSet("GAMMA_WINDOW_GRABS"))
            w().grab().save(QStringLiteral("%1/gamma_mode%2_%3.png").arg(qEnvironmentVariable("GAMMA_WINDOW_GRABS")).arg(mode).arg(view));
        const QStringList faults = OverlapsAndCutCaptions(root, backdrops);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

private:
    // The main form the window belongs to; the tests use it to stop and start measuring.
    static afrmMain& f() { return MainForm(); }
};

// The screens are set up before the QApplication is built; if that fails the run ends with exit
// code 2 before any test.
int main(int argc, char** argv)
{
    // A screen wider than the data log view needs, so that the log's longest line can fit;
    // beside it an 800 x 600 screen, lower than the graph views ask for.
    QTemporaryDir dir;
    // The folder lives until main returns, and so lasts the whole run.
    if (!UseOffscreenScreens(dir, {QRect(0, 0, 1600, 1000), QRect(1600, 0, 800, 600)}))
        return 2;
    QApplication app(argc, argv);
    TestGammaWindow t;
    // Records this file's folder for Qt Test's test-data lookup, as QTEST_MAIN would.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_gammawindow.moc"
