// Start-up and restart against the simulated head: the pause, the deferred hook-up, "P4"
// and the exit.
#include "colour/frmKelvinCalculator.h"
#include "flicker/modFFT_run.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "patterns/frmMeasPanel.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/AppVersion.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "qc/frmMultiPointMeasure.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT
    SimHead* head = nullptr;       // on Comm1
    SimHead* generator = nullptr;  // a second device, on Comm3
    afrmMain& f() { return MainForm(); }

    // Comm1 is the head, Comm3 the second device; every other port has no device.
    // The first-run window of the head's factory file is not wanted here.
    void MapPorts(MemorySettings& store)
    {
        for (int i = 1; i <= 16; ++i)
            store.values[QStringLiteral("Ports/Comm%1").arg(i)] = QStringLiteral("/nonexistent/olvan-tty%1").arg(i);
        store.values["Ports/Comm1"] = head->devicePath();
        store.values["Ports/Comm3"] = generator->devicePath();
        store.values["Settings/booShowFirstRunInitialize"] = "False";  // no first-run window
    }

    // Starts with the head stored as the colorimeter port and waits until it has been asked
    // for its start-up string; the head's log is then empty.
    void StartConnectedToTheHead(MemorySettings& store)
    {
        MapPorts(store);
        store.values["Settings/MScommColormtr1PortNo"] = "1";
        f().Form_Load();
        QTRY_VERIFY_WITH_TIMEOUT(head->commands().contains("P4"), 6000);
        RunFor(300);
        head->clearMessages();
    }

    QList<QWidget*> PausedWidgets()
    {
        return {f().btnMeasure, f().btnFlicker, f().opt_xyY, f().opt_uvY, f().opt_RGB, f().opt_KduvY, f().opt_nm,
                f().opt_Lab, f().Btn_LHc, f().btn_CIE_BigChart, f().btn_CIE_MagnifiedChart, f().btn_CIE_BarChart,
                f().btnCIE_ThreeChart, f().txtCurrentMainFormCalFileNo, f().txtCurrentMainFormCalFileName};
    }
    QList<QMenu*> PausedMenus() { return {f().mnuFile, f().mnuHeadingMainComm, f().mnuCalibrate, f().mnuSetUpMain, f().mnuSpecialTest}; }

private slots:
    void initTestCase()
    {
        UseTemporaryEnvironment();
        head = new SimHead;
        generator = new SimHead;
        QVERIFY(head->start());
        QVERIFY(generator->start());
        MemorySettings store;
        ScriptedMessageSink sink;
        f().Form_Load();  // the first load makes the data folders
        f().Form_Unload();
    }
    void cleanupTestCase()
    {
        delete head;
        delete generator;
    }
    void cleanup()
    {
        ScriptedMessageSink sink;
        MemorySettings store;
        f().Form_Unload();
        ResetLinkState();
        gbooVPGCommPortOpen = false;
        head->reset();
        generator->reset();
    }

    void loadNamesTheProgramAndArmsTheTimers()
    {
        MemorySettings store;
        MapPorts(store);
        ScriptedMessageSink sink;
        f().Form_Load();
        const QString version = QStringLiteral("%1.%2.%3").arg(App_Major).arg(App_Minor).arg(App_Revision);
        QCOMPARE(f().windowTitle(),
                 "Olvan  Q Colorimeter       v " + version + "          Colorimeter Not Attached Yet. ");
        QCOMPARE(gstrProductName, QString("Q Colorimeter"));
        QCOMPARE(f().mnuManual->text(), QString("Olvan Q Colorimeter Manual"));
        QCOMPARE(f().mnuQuickStart->text(), QString("Olvan Q Colorimeter Quick Start Guide"));
        QCOMPARE(f().mnuUninstall->text(), QString("Uninstall the Q Colorimeter Program"));
        QCOMPARE(f().mnuBlackCalibration->text(), QString("Q Colorimeter Black Calibration"));
        QCOMPARE(gstrBaseFilePath, qEnvironmentVariable("OLVAN_DATA_ROOT"));
        QCOMPARE(geMeasPanelTestMode, 2L);
        QCOMPARE(gintMultiPtCurrentPoint, 5);
        QVERIFY(gbooMainFormLoaded);
        QVERIFY(gbooFirstStartupMatrixPending);
        QVERIFY(gbooHeadHasFlicker);
        QVERIFY(!gbooStartupPauseOver);
        QVERIFY(f().isVisible());
        QVERIFY(!f().opt_nm->isHidden());
        QCOMPARE(f().tmrStartupPause->interval(), 2500);
        QVERIFY(f().tmrStartupPause->isActive());
        QCOMPARE(f().timWaitThenRun->interval(), 1000);
        QVERIFY(f().timWaitThenRun->isActive());
        QCOMPARE(glngWaitThenRunRoutine, 1L);
        QCOMPARE(f().txtAverageCnt->text(), QString("0"));
        QCOMPARE(sink.count(), 0);
    }

    // The deferred routine runs on the 1 s tick of its timer after the 2.5 s pause, not
    // when the pause ends: at 3000 ms, or 3200 ms when the last restart re-armed it at 1200.
    void p4FollowsThePauseHoweverManyRestarts_data()
    {
        QTest::addColumn<QList<int>>("restartsAtMs");
        QTest::addColumn<int>("afterPauseMs");  // from the end of the pause to the routine
        QTest::newRow("start alone") << QList<int>{} << 500;
        QTest::newRow("five restarts at once") << QList<int>{0, 0, 0, 0, 0} << 500;
        QTest::newRow("restarts through the first second") << QList<int>{0, 300, 600, 900, 1200} << 700;
    }
    void p4FollowsThePauseHoweverManyRestarts()
    {
        QFETCH(QList<int>, restartsAtMs);
        QFETCH(int, afterPauseMs);
        MemorySettings store;
        MapPorts(store);
        store.values["Settings/MScommColormtr1PortNo"] = "1";
        ScriptedMessageSink sink;
        QElapsedTimer clock;
        clock.start();
        f().Form_Load();
        qint64 pauseEndedAt = -1;
        // Ticks of the wait that came after the pause's end, and the one that ran the routine
        // (the wait stops then instead of starting again). Counted, not timed, so a loaded
        // machine's late timers cannot fail the case.
        int ticksAfterPause = 0;
        int routineTick = 0;
        qint64 routineAt = -1;
        QObject scope;  // the connections end with the test
        connect(f().tmrStartupPause, &QTimer::timeout, &scope, [&] { pauseEndedAt = clock.elapsed(); });
        connect(f().timWaitThenRun, &QTimer::timeout, &scope, [&] {
            if (pauseEndedAt < 0 || routineTick)
                return;
            ++ticksAfterPause;
            if (!f().timWaitThenRun->isActive()) {
                routineTick = ticksAfterPause;
                routineAt = clock.elapsed();
            }
        });
        for (QWidget* w : PausedWidgets())
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        for (QMenu* m : PausedMenus())
            QVERIFY2(!m->menuAction()->isEnabled(), qPrintable(m->objectName()));
        QVERIFY(!f().mnuKelvinCalculator->isEnabled());
        for (int at : restartsAtMs) {
            RunFor(int(std::max<qint64>(0, at - clock.elapsed())));
            f().RestartProgram();
        }

        QTRY_VERIFY_WITH_TIMEOUT(head->commands().contains("P4"), 6000);
        const QString times = QStringLiteral("pause ended %1 ms, routine %2 ms at tick %3 after it")
                                  .arg(pauseEndedAt).arg(routineAt).arg(routineTick);
        QVERIFY2(pauseEndedAt >= 2350, qPrintable(times));
        // The routine runs at the wait's first tick after the pause, never with the pause's
        // end; timers may fire a little early, so the wait's lower bound has some slack.
        QVERIFY2(routineTick == 1, qPrintable(times));
        QVERIFY2(routineAt - pauseEndedAt >= afterPauseMs - 200, qPrintable(times));
        QVERIFY(gbooStartupPauseOver);
        for (QWidget* w : PausedWidgets())
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        for (QMenu* m : PausedMenus())
            QVERIFY2(m->menuAction()->isEnabled(), qPrintable(m->objectName()));
        for (QPushButton* b : {f().btnHold, f().btnSetStandard, f().btnMeasGamma, f().btnColorGamut, f().btnContrastRatio})
            QVERIFY(b->isEnabled());
        QCOMPARE(gintMScommColormtr1PortNo, 1);
        QVERIFY(gbooClmtrHookedUp);
        RunFor(1500);
        QCOMPARE(CountOf(head->commands(), "P4"), 1);
    }

    void laterRestartReconnectsOneSecondOn()
    {
        MemorySettings store;
        ScriptedMessageSink sink;
        StartConnectedToTheHead(store);
        gstrStartupString = "Q-10    123456789v01.09fB";
        QElapsedTimer clock;
        clock.start();
        // Judged by the wait's ticks, not by the clock, which a busy machine stretches.
        QSignalSpy ticks(f().timWaitThenRun, &QTimer::timeout);
        f().RestartProgram();
        QVERIFY(!gbooStartupStringReceived);
        QVERIFY(!gbooMatrixLoaded);
        QVERIFY(f().txtCurrentMainFormCalFileName->text().isEmpty());
        QCOMPARE(f().timWaitThenRun->interval(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(head->commands().contains("P4"), 10000);
        QVERIFY(clock.elapsed() >= 800);
        QCOMPARE(ticks.size(), 1);   // the first tick of the one-second wait reconnects
        QVERIFY(gbooStartupPauseOver);
    }

    void deferredRoutinesOtherThanOneDoNothing()
    {
        MemorySettings store;
        ScriptedMessageSink sink;
        StartConnectedToTheHead(store);
        f().TurnOnAutoRange();
        RunFor(1600);
        QVERIFY(!head->commands().contains("P4"));
        QCOMPARE(glngWaitThenRunRoutine, 4L);
        QVERIFY(!gbooContinuousMeasure);
    }

    void absentHeadKeepsThePortChoice_data()
    {
        QTest::addColumn<int>("chosen");  // menu index the user picks afterwards, -2 none
        QTest::addColumn<QString>("stored");
        QTest::newRow("no choice") << -2 << "2";
        QTest::newRow("head on Comm1 chosen") << 1 << "1";
        QTest::newRow("port closed by choice") << 0 << "-1";
        QTest::newRow("port without device chosen") << 5 << "5";
    }
    void absentHeadKeepsThePortChoice()
    {
        QFETCH(int, chosen);
        QFETCH(QString, stored);
        MemorySettings store;
        MapPorts(store);
        store.values["Settings/MScommColormtr1PortNo"] = "2";  // nothing there today
        ScriptedMessageSink sink;
        f().Form_Load();
        QCOMPARE(gintMScommColormtr1PortNo, 2);
        QTRY_COMPARE_WITH_TIMEOUT(gintMScommColormtr1PortNo, -1, 6000);
        QVERIFY(!gbooClmtrHookedUp);
        QCOMPARE(sink.count(), 0);  // silently
        if (chosen >= 0)
            f().mnuMainComm_Click(chosen);
        store.writes.clear();
        f().Form_Unload();
        QCOMPARE(store.values.value("Settings/MScommColormtr1PortNo"), stored);
    }

    void exitStopsTheHeadAndClosesThePorts_data()
    {
        QTest::addColumn<bool>("headConnected");
        QTest::newRow("head connected") << true;
        QTest::newRow("no head") << false;
    }
    void exitStopsTheHeadAndClosesThePorts()
    {
        QFETCH(bool, headConnected);
        MemorySettings store;
        MapPorts(store);
        store.values["Settings/MScommColormtr1PortNo"] = headConnected ? "1" : "0";
        ScriptedMessageSink sink;
        f().Form_Load();
        QTRY_VERIFY_WITH_TIMEOUT(gbooStartupPauseOver && !f().timWaitThenRun->isActive(), 6000);
        RunFor(500);
        QCOMPARE(f().MSCommColormtr1->portOpen(), headConnected);
        QVERIFY(f().MSCommPatGen->setCommPort(3));
        QVERIFY(f().MSCommPatGen->setPortOpen(true));
        gbooVPGCommPortOpen = true;
        head->clearMessages();

        f().Form_Unload();
        QVERIFY(!f().MSCommColormtr1->portOpen());
        QVERIFY(!f().MSCommPatGen->portOpen());
        for (QTimer* t : f().findChildren<QTimer*>())
            QVERIFY2(!t->isActive(), qPrintable(t->objectName()));
        RunFor(300);
        QCOMPARE(head->messages().contains("J8\r"), headConnected);
        QVERIFY(generator->messages().isEmpty());  // only an Astro generator gets its end byte
        QCOMPARE(sink.count(), 0);
    }

    // Windows still open at exit are closed; the numbered ones are listed for information.
    void exitClosesTheWindowsLeftOpen()
    {
        MemorySettings store;
        MapPorts(store);
        ScriptedMessageSink sink;
        f().Form_Load();
        QWidget kelvin;  // stands for the window itself: exit closes it by name
        kelvin.setObjectName("frmKelvinCalculator");
        kelvin.show();
        gbooFrmKelvinCalculatorOpen = true;
        gbooCalSignalInput = true;
        gbooFrmMeasPanelIsOpen = true;  // unlisted
        f().Form_Unload();
        QVERIFY(!kelvin.isVisible());
        QVERIFY(!gbooFrmKelvinCalculatorOpen && !gbooCalSignalInput && !gbooFrmMeasPanelIsOpen);
        QCOMPARE(sink.texts().value(sink.count() - 1),
                 QString("NOT A PROBLEM! (Just for information only): Form #11 12  was open when the application closed.\r"
                         "Perhaps a subroutine on that form was used without the form being explicitly opened?"));
    }

    void turnOffAllTimersStopsItsFiveOnly()
    {
        afrmMain& w = f();
        const QList<QTimer*> stopped = {w.tmrAccumCommMsg, w.timPauseAndReRunQCmd, w.tmrWaitForMsgToClear,
                                        w.timWaitThenRun, w.tmrWaitThenRunFFTsubroutine};
        const QList<QTimer*> untouched = {w.tmrStartupPause, w.TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt,
                                          w.tmrPatGenCommMsgAccum, w.tmrCommRefClmtrMsgAccum};
        for (QTimer* t : stopped + untouched)
            t->start();  // no event is processed before the check, so none fires
        w.TurnOffAllTimers();
        for (QTimer* t : stopped)
            QVERIFY2(!t->isActive(), qPrintable(t->objectName()));
        for (QTimer* t : untouched)
            QVERIFY2(t->isActive(), qPrintable(t->objectName()));
        for (QTimer* t : untouched)
            t->stop();
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
