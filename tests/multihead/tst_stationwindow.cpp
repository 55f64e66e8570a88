// The station window: opened from the main window, its stored settings, layouts and
// geometry, box captions, Y-only panel, indicator, closing and print, against simulated heads.
#include "support/LayoutCheck.h"
#include "support/StationFixture.h"

#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "multihead/frmMultiColorimeters.h"
#include "platform/AppVersion.h"
#include "platform/DropDownComboBox.h"
#include "platform/MessageSink.h"
#include "platform/Printer.h"
#include "platform/SerialPort.h"
#include "platform/TextGrid.h"
#include "platform/Twips.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Returns the keys written since index from, without their group, so
// "Settings/textMultClmtrUUT_SN" becomes "textMultClmtrUUT_SN". Order and repeats are kept, so a
// test can compare the exact sequence of writes.
QStringList Keys(const MemorySettings& s, qsizetype from)
{
    QStringList keys;
    for (qsizetype i = from; i < s.writes.size(); ++i)
        keys << s.writes[i].first.section('/', 1);
    return keys;
}

// Frames shown on the window; controls shown in their frame.
QList<int> ShownBoxes(const BoxArray<QWidget*>& controls)
{
    QList<int> out;
    for (int k = 1; k <= 9; ++k)
        if (qobject_cast<QGroupBox*>(controls[k]) ? controls[k]->isVisibleTo(controls[k]->window()) : !controls[k]->isHidden())
            out << k;
    return out;
}

template <class W>
BoxArray<QWidget*> AsWidgets(const BoxArray<W*>& a)
{
    // Copies all ten slots, slot 0 included, so ShownBoxes can take any control array. The braces
    // start every slot at null.
    BoxArray<QWidget*> out{};
    for (int k = 0; k <= 9; ++k)
        out[k] = a[k];
    return out;
}
} // namespace

// Each test function opens its own window on the station built once for the class.
class TestStationWindow : public QObject, StationCase {
    Q_OBJECT


private slots:
    void initTestCase() { MakeStation(); }
    void cleanupTestCase() { EndStation(); }
    void init()
    {
        fx->settings().values.clear();   // an empty store, but for the heads' ports
        StartStationCase();
        // Writes made while the case starts are dropped, so Keys counts only what the test itself
        // causes.
        fx->settings().writes.clear();
        // Display mode 0 is the main window's unit these tests start from. Opening the station can
        // change it.
        geFFT_DisplayMode = 0;
    }
    void cleanup()
    {
        EndStationCase();
        // Every test must leave the station closed, as the flag is a global the next case would
        // see.
        QVERIFY(!gbooFrmMultiColorimetersIsOpen);
    }

    void menusOpenItModally_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<long>("choice");
        QTest::newRow("colour") << "mnuMultipleColorimeters" << 0L;
        QTest::newRow("flicker") << "mnuFFT_RippleAdjust" << 1L;
    }
    void menusOpenItModally()
    {
        QFETCH(QString, menu);
        QFETCH(long, choice);
        afrmMain& f = MainForm();
        gintMScommColormtr1PortNo = 9;   // the main head's port, on head 9
        OpenColorimeterCommPort();
        QVERIFY(f.MSCommColormtr1->portOpen());
        // Continuous measuring is turned on so the test can see the station switch it off while
        // open.
        gbooContinuousMeasure = true;
        // seen.station stays false if the station never opened modally, and the first check
        // catches that. The other fields start, where possible, at values the checks reject.
        struct Seen {
            bool station = false;
            QString title;
            int height = 0;
            bool mainPortOpen = true, measuring = true, open = false, flickerShown = false;
            long choice = -1;
        } seen;
        // Runs on the next modal window. Any other window is closed. The station's state is taken
        // while it is open, then the station is shut through its own menu so the trigger below
        // returns.
        OnNextModal([&](QWidget* w) {
            auto* station = qobject_cast<frmMultiColorimeters*>(w);
            if (!station) {
                w->close();
                return;
            }
            seen = {true, station->windowTitle(), qRound(HeightOf(station)), f.MSCommColormtr1->portOpen(),
                    gbooContinuousMeasure, gbooFrmMultiColorimetersIsOpen, station->frameMultiRipple[5]->isVisibleTo(station),
                    geMultiColorimeterColorChoice};
            station->mnuClose->trigger();
        });
        // Returns only once the callback has closed the modal station.
        f.findChild<QAction*>(menu)->trigger();
        QVERIFY(seen.station);
        QCOMPARE(seen.title, "Multiple Colorimeter and Flickermeter  v " + AppVersionText());
        QCOMPARE(seen.height, 13500);
        // While open, the station holds the main head's port closed and continuous measuring off.
        // The port is open again after the station closes.
        QVERIFY(!seen.mainPortOpen);
        QVERIFY(!seen.measuring);
        QVERIFY(seen.open);
        QCOMPARE(seen.choice, choice);
        QCOMPARE(seen.flickerShown, choice == 1);
        QVERIFY(f.MSCommColormtr1->portOpen());
        // Closes the port and clears its number so the next case starts without it.
        f.If_MSCommColormtr1_IsOpenThenCloseIt();
        gintMScommColormtr1PortNo = 0;
    }

    void firstStartDefaults()
    {
        frmMultiColorimeters w;
        // With an empty store, Form_Load falls back to the defaults checked below.
        w.Form_Load();
        QCOMPARE(geMultiColorimeterTestQty, 0L);
        for (int i = 0; i <= 9; ++i)
            QCOMPARE(glngMultiColorPortNo[i], 0L);
        for (int k = 1; k <= 9; ++k) {
            QCOMPARE(gdouPassYMin[k], 0.0);
            QCOMPARE(gdouPassYmax[k], 200.0);
            QCOMPARE(gdou_x_pass[k], 0.333);
            QCOMPARE(gdou_y_pass[k], 0.333);
            QCOMPARE(gdou_xy_passTolerance[k], 0.01);
            QCOMPARE(gdouFlickerPassMax[k], -26.02);   // 10 %: 20 log10(10 / 200) dB
            // A box's name defaults to its number, so the caption repeats it, as in "Box 3: 3".
            QCOMPARE(gstrBoxName[k], QString::number(k));
            QCOMPARE(w.frameMultiClmtr[k]->title(), QString("Box %1: %1").arg(k));
        }
        QCOMPARE(gdouBrightnessUniformitySpec, 50.0);
        QVERIFY(!gbooMultiColorimterBU_DataAnd_NG_OK_Visible && !gbooMultipleColorimetersShowsYonly &&
                !gbooShow_xyY_MultiPassNoPass && !gbooRequireSN_EntryBeforeSave);
        // Display mode is 1 while the station is open. Closing puts back the main window's 0.
        QCOMPARE(geFFT_DisplayMode, 1L);
        QCOMPARE(w.textModel->text(), QStringLiteral("abc"));
        QCOMPARE(w.textSN->text(), QStringLiteral("A001"));
        QCOMPARE(gstrCurrentBrightnessUniformityFileNamePath, QString());
        QCOMPARE(gintMultiColorimeterListCount, 1L);
        // Layout 0 uses box 5, which has no stored port, so loading reports that one box as not
        // hooked up.
        QCOMPARE(sink->texts(), QStringList{"The Probe Hookup is not complete on Box(s):\rBox 5    \r\r"
                                            "Choose each box's port in the list in its area: open Setup, press \"Show Comm Ports "
                                            "on Multi Form and attempt connections\", then pick the port in the box's list."});
        w.close();
        QCOMPARE(geFFT_DisplayMode, 0L);   // the main window's unit again
    }

    void storedNineHeadsAreHookedUp()
    {
        StoreStationPorts(6, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        frmMultiColorimeters w;
        w.Form_Load();
        // Lets each box open its port and load its calibration before the checks.
        QVERIFY(RunUntilIdle(w));
        for (int k = 1; k <= 9; ++k)
            QVERIFY2(gbooBoxCalFileLoaded[k], qPrintable(QString::number(k)));
        TextGrid* list = w.MSFlexGridMultiColormeterData;
        // The data list has 44 columns and 3 rows. Its first and last columns share a width
        // narrower than column 1.
        QCOMPARE(list->Cols(), 44);
        QCOMPARE(list->Rows(), 3);
        QVERIFY(list->ColWidth(1) > list->ColWidth(0));
        QCOMPARE(list->ColWidth(0), list->ColWidth(43));
        // A complete hookup raises no message.
        QCOMPARE(sink->count(), 0);
        w.close();
    }

    void storedValuesThatDoNotConvert()
    {
        SaveSetting("Settings", "MultiColorimeterTestProbeQty", "9");
        SaveSetting("Settings", "gintMultiColorPortNoPanel5", "40");
        SaveSetting("Settings", "gintMultiColorPortNoPanel3", "3");
        SaveSetting("Settings", "gdouPassYmax4", "abc");
        SaveSetting("Settings", "gdouPassYmax5", "150");
        SaveSetting("Settings", "gbooShow_xyY_MultiPassNoPass", "maybe");
        SaveSetting("Settings", "gstrBoxName9", "Last");
        frmMultiColorimeters w;
        w.Form_Load();
        // 9 is not one of the layouts, so the quantity falls back to 0.
        QCOMPARE(geMultiColorimeterTestQty, 0L);
        QCOMPARE(glngMultiColorPortNo[3], 3L);
        // "abc" does not convert, so box 4's Ymax keeps its 200 default, while box 5's "150" is
        // taken.
        QCOMPARE(gdouPassYmax[4], 200.0);
        QCOMPARE(gdouPassYmax[5], 150.0);
        // "maybe" reads as false.
        QVERIFY(!gbooShow_xyY_MultiPassNoPass);
        QCOMPARE(gstrBoxName[9], QStringLiteral("Last"));
        // Port 40 is not taken for box 5, while box 3's 3 is.
        QCOMPARE(glngMultiColorPortNo[5], 0L);
        w.close();
    }

    void placesFollowTheDesignAtAnySize()
    {
        frmMultiColorimeters w;
        w.show();
        // A normal size, one far smaller and one far larger than the design.
        const QList<QSize> sizes{{1012, 900}, {300, 200}, {2000, 1400}};
        for (const QSize& size : sizes) {
            w.resize(size);
            QCoreApplication::processEvents();
            w.Form_Resize();
            // Design positions in the units LeftOf and TopOf return: columns 2535 apart from 120,
            // rows 3235 apart from 2035. They stay the same at every size tried.
            const int lefts[] = {120, 2655, 5190}, tops[] = {2035, 5270, 8505};
            for (int k = 1; k <= 9; ++k) {
                // (k - 1) % 3 picks the column and (k - 1) / 3 the row, so box 6 is column 2, row
                // 1, at 5190, 5270.
                QCOMPARE(qRound(LeftOf(w.frameMultiClmtr[k])), lefts[(k - 1) % 3]);
                QCOMPARE(qRound(TopOf(w.frameMultiClmtr[k])), tops[(k - 1) / 3]);
            }
            // The save-file button, the uniformity button and the data list stack in one column at
            // 7725, each 100 below the one above.
            QCOMPARE(qRound(LeftOf(w.btnSelectNewSaveFile)), 7725);
            QCOMPARE(qRound(TopOf(w.btnSelectNewSaveFile)), 2035);
            QCOMPARE(qRound(LeftOf(w.btnTestBrightnessUniformity)), 7725);
            QCOMPARE(qRound(TopOf(w.btnTestBrightnessUniformity)),
                     qRound(TopOf(w.btnSelectNewSaveFile) + HeightOf(w.btnSelectNewSaveFile)) + 100);
            QCOMPARE(qRound(LeftOf(w.MSFlexGridMultiColormeterData)), 7725);
            QCOMPARE(qRound(TopOf(w.MSFlexGridMultiColormeterData)),
                     qRound(TopOf(w.btnTestBrightnessUniformity) + HeightOf(w.btnTestBrightnessUniformity)) + 100);
        }
    }

    void layoutsShowTheirBoxesAndControls_data()
    {
        QTest::addColumn<long>("layout");
        QTest::addColumn<bool>("setupOpen");
        QTest::addColumn<QList<int>>("frames");
        QTest::addColumn<QList<int>>("runButtons");
        QTest::addColumn<QList<int>>("holdButtons");
        QTest::addColumn<QList<int>>("heads");     // probe and calibration labels
        using L = QList<int>;
        // cross is the five-box pattern of layouts 1, 3 and 4.
        const L cross{1, 3, 5, 7, 9}, all{1, 2, 3, 4, 5, 6, 7, 8, 9};
        for (bool setup : {false, true}) {
            const char* s = setup ? "setup open" : "setup closed";
            // Layout 0 shows only box 5's frame, yet every Run button counts by its own flag. Only
            // box 5 has Hold and head labels.
            QTest::addRow("0, %s", s) << 0L << setup << L{5} << all << L{5} << L{5};
            QTest::addRow("1, %s", s) << 1L << setup << cross << all << L{5} << L{5};
            // Layout 2 adds box 2 for a second head: boxes 2 and 5 both get Hold and head labels,
            // and box 2 gets no Run button.
            QTest::addRow("2, %s", s) << 2L << setup << (L{1, 2, 3, 5, 7, 9}) << (L{1, 3, 4, 5, 6, 7, 8, 9}) << L{2, 5}
                                      << L{2, 5};
            // Layout 3 puts a head on each box of the cross, with Run buttons in boxes 2, 4, 5, 6
            // and 8.
            QTest::addRow("3, %s", s) << 3L << setup << cross << (L{2, 4, 5, 6, 8}) << L{5} << cross;
            QTest::addRow("4, %s", s) << 4L << setup << cross << all << L{5} << L{5};
            QTest::addRow("5, %s", s) << 5L << setup << all << all << L{5} << L{5};
            // Layout 6 has nine heads and a single Run button, in box 5.
            QTest::addRow("6, %s", s) << 6L << setup << all << L{5} << L{5} << all;
        }
    }
    void layoutsShowTheirBoxesAndControls()
    {
        QFETCH(long, layout);
        QFETCH(bool, setupOpen);
        QFETCH(QList<int>, frames);
        QFETCH(QList<int>, runButtons);
        QFETCH(QList<int>, holdButtons);
        QFETCH(QList<int>, heads);
        frmMultiColorimeters w;
        w.show();
        // Setup being open is a global the adjust calls read, so it is reset at the end.
        gbooFrmMultiColorimetersSetupIsOpen = setupOpen;
        geMultiColorimeterTestQty = layout;
        // Frames first, then choosers and ports, each read from the global layout.
        w.AdjustFrames_BasedOn_geMultiColorimeterTestQty();
        w.Adjust_ComboBoxes_OpenCommPorts_BasedOn_geMultiColorimeterTestQty();
        // The adjust calls may report an incomplete hookup. Only visibility matters here.
        sink->clear();
        QCOMPARE(ShownBoxes(AsWidgets(w.frameMultiClmtr)), frames);
        QCOMPARE(ShownBoxes(AsWidgets(w.btnRunMeas)), runButtons);
        QCOMPARE(ShownBoxes(AsWidgets(w.btnHold)), holdButtons);
        QCOMPARE(ShownBoxes(AsWidgets(w.labelProbeCommMsg)), heads);
        QCOMPARE(ShownBoxes(AsWidgets(w.labelCalFileMsg)), heads);
        // Choosers are shown only while setup is open, and then on the same boxes as the head
        // labels.
        QCOMPARE(ShownBoxes(AsWidgets(w.cmboCommList)), setupOpen ? heads : QList<int>{});
        for (int k = 1; k <= 9; ++k)
            QCOMPARE(w.btnRunMeas[k]->text(), QString(k == 5 ? "Run" : "Meas."));
        // Layout 2: box 2 holds only the corner head's labels, chooser and Hold.
        QCOMPARE(!w.frameMulti_xyY[2]->isHidden(), layout != 2);
        QCOMPARE(w.mnuMultiColorimeterSetup->text(), "Setup: " + frmMultiColorimeters::LayoutName(layout));
        // From nine heads back to one: only box 5's probe label (and chooser) stay.
        if (layout == 6) {
            geMultiColorimeterTestQty = 1;
            w.AdjustFrames_BasedOn_geMultiColorimeterTestQty();
            w.Adjust_ComboBoxes_OpenCommPorts_BasedOn_geMultiColorimeterTestQty();
            QCOMPARE(ShownBoxes(AsWidgets(w.labelProbeCommMsg)), QList<int>{5});
            QCOMPARE(ShownBoxes(AsWidgets(w.cmboCommList)), setupOpen ? QList<int>{5} : QList<int>{});
            // Box 1's button still reads Meas., since box 5 alone says Run.
            QCOMPARE(w.btnRunMeas[1]->text(), QStringLiteral("Meas."));
        }
        gbooFrmMultiColorimetersSetupIsOpen = false;
    }

    void yOnlyAndBackToXyY()
    {
        frmMultiColorimeters w;
        // The x label's font is taken before switching, to check that the way back restores it.
        const QFont xFont = w.labelMultiClmtr_x[3]->font();
        // Y-only hides x and y and enlarges Y's label and value box to 16-point fonts at fixed
        // design places.
        w.MakeMultiClmtrsYonlyOr_xy(true);
        QVERIFY(gbooMultipleColorimetersShowsYonly);
        for (int k = 1; k <= 9; ++k) {
            QVERIFY(w.textMultiClmtr_x[k]->isHidden() && w.labelMultiClmtr_y[k]->isHidden());
            QLabel* c = w.labelMultiClmtr_L[k];
            QCOMPARE((QList<int>{qRound(LeftOf(c)), qRound(TopOf(c)), qRound(WidthOf(c)), qRound(HeightOf(c))}),
                     (QList<int>{720, 240, 1095, 615}));
            QLineEdit* v = w.textMultiClmtr_L[k];
            QCOMPARE((QList<int>{qRound(LeftOf(v)), qRound(TopOf(v)), qRound(WidthOf(v)), qRound(HeightOf(v))}),
                     (QList<int>{310, 885, 1935, 600}));
            QCOMPARE(qRound(FontSizeOf(c)), 16);
            QCOMPARE(qRound(FontSizeOf(v)), 16);
        }
        // Back to xyY: Y returns to its row at 1200 with the same height and fonts as the x
        // controls.
        w.MakeMultiClmtrsYonlyOr_xy(false);
        for (int k = 1; k <= 9; ++k) {
            QVERIFY(!w.textMultiClmtr_x[k]->isHidden());
            QCOMPARE(qRound(TopOf(w.labelMultiClmtr_L[k])), 1200);
            QCOMPARE(qRound(TopOf(w.textMultiClmtr_L[k])), 1200);
            QCOMPARE(qRound(HeightOf(w.textMultiClmtr_L[k])), 288);
            QCOMPARE(w.labelMultiClmtr_L[k]->font(), xFont);
            QCOMPARE(w.textMultiClmtr_L[k]->font(), w.textMultiClmtr_x[k]->font());
        }
    }

    void boxCaptions()
    {
        frmMultiColorimeters w;
        gstrBoxName[5] = "Center";
        gstrBoxName[4] = "";
        // SetBoxLabels reads gstrBoxName anew, and each caption is "Box k: " followed by the name.
        w.SetBoxLabels();
        QCOMPARE(w.frameMultiClmtr[5]->title(), QStringLiteral("Box 5: Center"));
        // An empty name still keeps the "Box 4: " prefix with its trailing space.
        QCOMPARE(w.frameMultiClmtr[4]->title(), QStringLiteral("Box 4: "));
    }

    void indicatorLightsOncePerPeriod()
    {
        frmMultiColorimeters w;
        w.FlashCommIndicator();
        QVERIFY(w.IsCommIndicatorLit());
        QCOMPARE(w.shpCommFlash->fillColor(), 0x0000FFL);
        QCOMPARE(w.timerFlashIndicator->interval(), 50);
        const int left = w.timerFlashIndicator->remainingTime();
        QTest::qWait(10);
        w.FlashCommIndicator();   // not lit again, the period not extended
        // remainingTime only drops; a restart would have put it back near 50.
        QVERIFY(w.timerFlashIndicator->remainingTime() <= left);
        // Once the period ends, the indicator goes out by itself, the timer stops and the shape
        // takes its unlit colour.
        QTRY_VERIFY_WITH_TIMEOUT(!w.IsCommIndicatorLit(), 2000);
        QVERIFY(!w.timerFlashIndicator->isActive());
        QCOMPARE(w.shpCommFlash->fillColor(), 0x8000000FL);
    }

    void closingStoresStopsAndCloses()
    {
        StoreStationPorts(6, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        for (int k = 1; k <= 9; ++k)
            SaveSetting("Settings", QString("gstrBoxName%1").arg(k), QString("Name %1").arg(k));
        // The stored unit is not dB, so loading sets display mode 0 although the main window was
        // on 1.
        SaveSetting("Settings", "gbooFFT_MultiDisplayMode_dB", "False");
        geFFT_DisplayMode = 1;   // the main window's unit
        geMultiColorimeterColorChoice = 1;
        // Made with new so the closed window can still be inspected before it is deleted.
        auto* w = new frmMultiColorimeters;
        w->Form_Load();
        QCOMPARE(geFFT_DisplayMode, 0L);
        QVERIFY(RunUntilIdle(*w));
        // Flicker is the choice, so Run sets every head streaming before the close.
        w->btnRunMeas_Click(5);
        for (int k = 1; k <= 9; ++k)
            QTRY_VERIFY(fx->head(k).isStreamingFlicker());
        // The volt-control port in slot 0 is the only port changed after loading.
        glngMultiColorPortNo[0] = 12;
        const qsizetype from = fx->settings().writes.size();
        w->close();
        // Only the port changed since the window loaded is written back: the box ports it
        // only read stay as another program (the simulated station) may have put them back.
        QStringList expected{"FFT Ripple Adjust Probes", "MultiColorimeterColorChoice", "gintMultiColorPortNoVoltContol"};
        expected << "textMultClmtrUUTModel" << "textMultClmtrUUT_SN" << "gstrCurrentBrightnessUniformityFileNamePath"
                 << "gintMultiColorimeterListCount" << "gbooMultiColorimterBU_DataAnd_NG_OK_Visible";
        QCOMPARE(Keys(fx->settings(), from), expected);
        // "FFT Ripple Adjust Probes" carries the layout, 6 here.
        QCOMPARE(GetSetting("Settings", "FFT Ripple Adjust Probes"), QStringLiteral("6"));
        QCOMPARE(GetSetting("Settings", "MultiColorimeterColorChoice"), QStringLiteral("1"));
        QCOMPARE(GetSetting("Settings", "gintMultiColorPortNoVoltContol"), QStringLiteral("12"));
        for (int k = 1; k <= 9; ++k) {
            // Box ports read back as stored, though none was written on close.
            QCOMPARE(GetSetting("Settings", QString("gintMultiColorPortNoPanel%1").arg(k)), QString::number(k));
            QTRY_VERIFY(!fx->head(k).isStreamingFlicker());
            // Closing stops every head's stream, and the last command each head received is X.
            QCOMPARE(fx->head(k).commands().last(), QByteArray("X"));
            QVERIFY(!w->MSCommMultipleColorimeters[k]->portOpen());
            QCOMPARE(w->labelProbeCommMsg[k]->text(), QStringLiteral("Comm Port Closed"));
        }
        // The main window's unit comes back after the close.
        QCOMPARE(geFFT_DisplayMode, 1L);
        QVERIFY(!gbooFrmMultiColorimetersIsOpen);
        delete w;
        // The names come back, each on its own box.
        geMultiColorimeterColorChoice = 0;
        frmMultiColorimeters again;
        again.Form_Load();
        for (int k = 1; k <= 9; ++k)
            QCOMPARE(again.frameMultiClmtr[k]->title(), QString("Box %1: Name %1").arg(k));
        again.close();
    }

    void mainWindowExitClosesTheStation()
    {
        // Layout 0 with box 5 on its port, stored before the station opens.
        StoreStationPorts(0, {5});
        bool closed = false;
        OnNextModal([&](QWidget* w) {
            if (!qobject_cast<frmMultiColorimeters*>(w)) {
                w->close();
                return;
            }
            const qsizetype from = fx->settings().writes.size();
            // Unloading the main window while the station is modal must close the station, store
            // the serial number and leave box 5's port key unwritten.
            MainForm().Form_Unload();   // the main window's exit
            closed = !gbooFrmMultiColorimetersIsOpen && Keys(fx->settings(), from).contains("textMultClmtrUUT_SN")
                     && !Keys(fx->settings(), from).contains("gintMultiColorPortNoPanel5");
        });
        frmMultiColorimeters::ShowModal();
        QVERIFY(closed);
        // Box 5's stored port survives the main window's exit.
        QCOMPARE(GetSetting("Settings", "gintMultiColorPortNoPanel5"), QStringLiteral("5"));
    }

    void printSetupAndLabelClicks()
    {
        StoreStationPorts(0, {5});
        frmMultiColorimeters w;
        w.Form_Load();
        w.show();
        QVERIFY(RunUntilIdle(w));
        sink->clear();
        // With no printer, the page goes to a PDF file at this path. The file is removed first so
        // its size proves a new write.
        const QString pdf = PicturePrinter::PdfFallbackPath();
        QFile::remove(pdf);
        w.mnuPrintMultiClmtrPage->trigger();
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(sink->texts(), QStringList{"No printer is set up: the page was saved as the file\r" + pdf});
        // Setup returns when the setup window has closed.
        sink->clear();
        // Queues No as the answer to the save question on setup close.
        sink->queue(vbNo);
        // The setup window is closed as soon as it opens modally.
        OnNextModal([](QWidget* setup) { setup->close(); });
        w.mnuMultiColorimeterSetup->trigger();
        QCOMPARE(sink->texts(), QStringList{"Do you wish to save any changes made?"});
        // A click on a box's labels shows its chooser.
        QVERIFY(w.cmboCommList[5]->isHidden());
        // A click on either label of box 5 shows its chooser even with setup closed.
        QTest::mouseClick(w.labelCalFileMsg[5], Qt::LeftButton);
        QVERIFY(!w.cmboCommList[5]->isHidden());
        w.cmboCommList[5]->hide();
        QTest::mouseClick(w.labelProbeCommMsg[5], Qt::LeftButton);
        QVERIFY(!w.cmboCommList[5]->isHidden());
        w.close();
    }

    void flickerShowsNoRecordButtonOrDataList_data()
    {
        QTest::addColumn<long>("choice");
        QTest::newRow("colour") << 0L;
        QTest::newRow("flicker") << 1L;
    }
    void flickerShowsNoRecordButtonOrDataList()
    {
        QFETCH(long, choice);
        StoreStationPorts(3, {1, 3, 5, 7, 9});
        // Report mode and the set label are on, so only the choice decides what is shown.
        SaveSetting("Settings", "gbooMultiColorimterBU_DataAnd_NG_OK_Visible", "True");
        SaveSetting("Settings", "gbooShow_xyY_MultiPassNoPass", "True");
        geMultiColorimeterColorChoice = choice;
        frmMultiColorimeters w;
        w.Form_Load();
        w.show();
        QVERIFY(RunUntilIdle(w));
        // Flicker readings are never recorded: nothing offers it.
        QCOMPARE(w.btnTestBrightnessUniformity->isVisible(), choice == 0);
        QCOMPARE(w.MSFlexGridMultiColormeterData->isVisible(), choice == 0);
        // The save-to-Excel button is shown in both choices.
        QVERIFY(w.btnSave_xyY_ColorToExcel->isVisible());
        w.close();
    }

    void nothingOverlapsNoCaptionIsCut_data()
    {
        QTest::addColumn<long>("layout");
        QTest::addColumn<long>("choice");
        QTest::addColumn<bool>("yOnly");
        // One-, five- and nine-box layouts, each in colour and flicker, plus nine boxes in Y-only
        // mode.
        for (long layout : {0L, 3L, 6L}) {
            QTest::addRow("layout %ld colour", layout) << layout << 0L << false;
            QTest::addRow("layout %ld flicker", layout) << layout << 1L << false;
        }
        QTest::addRow("layout 6 Y only") << 6L << 0L << true;
    }
    void nothingOverlapsNoCaptionIsCut()
    {
        QFETCH(long, layout);
        QFETCH(long, choice);
        QFETCH(bool, yOnly);
        // All nine heads are stored whatever the layout, so every box in use has its head.
        StoreStationPorts(int(layout), {1, 2, 3, 4, 5, 6, 7, 8, 9});
        SaveSetting("Settings", "gbooMultiColorimterBU_DataAnd_NG_OK_Visible", "True");
        SaveSetting("Settings", "gbooShow_xyY_MultiPassNoPass", "True");
        SaveSetting("Settings", "gbooMultipleColorimetersShowsYonly", yOnly ? "True" : "False");
        geMultiColorimeterColorChoice = choice;
        frmMultiColorimeters w;
        w.Form_Load();
        w.show();
        QVERIFY(RunUntilIdle(w));
        // Gathers every overlap and cut caption as text while the window is still shown.
        QStringList faults = OverlapsAndCutCaptions(&w, {"FrameMultiMeasure_WO_Model_SN"});
        w.close();
        // A calibration file's name may be longer than its box is wide; the Y-only value box
        // is as wide as its design, past its panel, which clips it.
        faults.removeIf([yOnly](const QString& f) {
            return f.startsWith("caption cut: labelCalFileMsg") || (yOnly && f.startsWith("overlap: textMultiClmtr_L_"));
        });
        // Any fault left is printed, one per line.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

// Creates the application and runs each private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(TestStationWindow)
#include "tst_stationwindow.moc"
