// Test Q2 with the simulated head and, for the meter, Test Q1 on a simulated CA-100, each on
// a pseudo-terminal: the levels, the eleven cycles of 21 chained readings on their own head
// step, the tick count on the fixed steady clock, bad and late replies, the measuring handed
// back, no test without the meter, and the file.
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "logging/frmTestQ1.h"
#include "logging/frmTestQ2.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/AppVersion.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "sim/SimCA100.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
// Shorthand for the main form, which owns continuous measuring and the reading dispatcher these
// tests drive.
afrmMain& f() { return MainForm(); }
// The fixed monotonic time at which each test switches to its measurement level; the form's tick
// count is taken from the difference between two such fixed times.
constexpr qint64 kSwitchMs = 50000;
// 125 sixtieths of a second after the switch.
constexpr qint64 kReplyMs = kSwitchMs + 2084;
// The exact text the sink must show once the last cycle of a full test has finished.
const QString kAllTaken = "The 10 sets have been taken.. now store them please.";

// Readings of a white whose luminance climbs by one a reading.
QList<SimReading> ClimbingWhite(int count)
{
    // Builds a script for the simulated head in which reading i has Y = 100 + i, X = 0.95·Y and Z
    // = 1.09·Y. Since X, Y and Z keep the same ratio, x stays 0.95/3.04 and y stays 1/3.04 while
    // only Y climbs. For example, cycle 3, reading 7 of 21 per cycle is index 3·21 + 7 = 70, so Y
    // = 170.
    QList<SimReading> out;
    for (int i = 0; i < count; ++i) {
        const double Y = 100 + i;
        out.append(SimReading{0.95 * Y, Y, 1.09 * Y});
    }
    return out;
}
} // namespace

// Drives frmTestQ2 against the simulated head on Comm 1 and a simulated CA-100 read through
// frmTestQ1. The head, sink and meter live for the whole run, while both windows are rebuilt in
// each test and torn down in cleanup.
class TestQ2 : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Created in initTestCase and deleted in cleanupTestCase; each test clears it in init.
    ScriptedMessageSink* sink = nullptr;
    // Started once; init resets it and points Ports/Comm5 at its device path.
    std::unique_ptr<SimCA100> ca;
    std::unique_ptr<frmTestQ1> q1;
    std::unique_ptr<frmTestQ2> win;
    // Becomes gstrBaseFilePath, and every stored file in these tests is written inside it.
    QTemporaryDir data;
    frmTestQ2& w() { return *win; }
    SimHead& sim() { return head->sim(); }
    // The number of N5 commands the head has received, which is one per reading the form requests.
    int N5Sent() { return CountOf(sim().commands(), "N5"); }

    void Open()
    {
        // A fresh form each time, so no state carries over from an earlier window; Form_Load runs
        // before show.
        win = std::make_unique<frmTestQ2>();
        w().Form_Load();
        w().show();
    }
    // Test Q1's port opened on the meter, which streams the reading; Test Q1 hands it over.
    void ConnectMeter(double x, double y, double L)
    {
        // The script is set before Test Q1 opens its port, so the first reading it streams is this
        // one.
        ca->setScript({{x, y, L}});
        q1 = std::make_unique<frmTestQ1>();
        q1->Form_Load();
        q1->btnCommSetup->click();
        // An empty minimum-L box means no meter reading has reached Test Q1 yet, so the wait ends
        // on the first one.
        QTRY_VERIFY_WITH_TIMEOUT(!q1->txtMinL->text().isEmpty(), 10000);
    }
    void CloseWindows()
    {
        // Windows are closed before being reset so their close handlers run;
        // closingGivesMeasuringBack shows closing hands continuous measuring back.
        if (win && win->isVisible())
            win->close();
        win.reset();
        if (q1 && q1->isVisible())
            q1->close();
        q1.reset();
    }
    QColor Background()
    {
        // The grey is read three pixels in from the bottom-right corner of the grabbed window, the
        // spot these tests use for the painted background.
        const QImage image = w().grab().toImage();
        return image.pixelColor(image.width() - 3, image.height() - 3);
    }
    // The five seconds are up (the meter has read the set-up grey): the measurement level, the
    // clock and the first reading.
    void SwitchToMeasurement()
    {
        // The switch is only driven once the form holds a meter reading for the current cycle.
        QTRY_VERIFY_WITH_TIMEOUT(w().HasMeterReadingOfThisCycle(), 10000);
        // The clock is fixed at kSwitchMs while the timer slot starts the count, then moved to
        // kReplyMs. Every reply in the cycle is therefore stamped 2084 ms after the start: 125
        // ticks, stored as 125·1000/60 ≈ 2083.33 ms and written as "2083".
        SetFixedMonotonicMs(kSwitchMs);
        w().tmrWaitBeforeRun_Timer();
        SetFixedMonotonicMs(kReplyMs);
    }
    // Runs cycles until the given one waits in its set-up phase.
    void RunCyclesUpTo(int cycle)
    {
        // Each pass checks that the set-up wait is armed, switches, then waits until the cycle
        // number has risen and the wait is armed again. The 20 s limit covers a cycle's 21
        // readings.
        while (w().intCycleNo < cycle) {
            QVERIFY(w().tmrWaitBeforeRun->isActive());
            const int now = w().intCycleNo;
            SwitchToMeasurement();
            QTRY_VERIFY_WITH_TIMEOUT(w().intCycleNo > now && w().tmrWaitBeforeRun->isActive(), 20000);
        }
    }
    QStringList StoredLines(const QString& path)
    {
        // The scripted dialog answers the save dialog that btnWriteArray opens with this path.
        ScriptedFileDialog dialog;
        dialog.queuePath(path);
        w().btnWriteArray->click();
        QStringList lines = QString::fromUtf8(ReadFileBytes(path)).split("\r\n");
        // The file ends with CRLF, so splitting leaves one empty last piece, which is dropped.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

private slots:
    void initTestCase()
    {
        // Number formatting and parsing are fixed to US English, so text such as "0.3120" is
        // predictable; typedLevels changes the locale only around one click.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        ca = std::make_unique<SimCA100>();
        // Nothing else can run if the simulated CA-100 did not start.
        QVERIFY(ca->start());
        gstrBaseFilePath = data.path();
    }
    void cleanupTestCase()
    {
        CloseWindows();
        SetFixedMonotonicMs(-1);
        ca.reset();
        // The sink and head are deleted after the windows and the meter that may still use them.
        delete sink;
        delete head;
    }
    void init()
    {
        head->reset();
        ca->reset();
        sink->clear();
        ReadyForColourReadings();
        // Test Q1's comm port 5 opens on the simulated CA-100.
        head->settings().values["Ports/Comm5"] = ca->devicePath();
        // Each test starts with the clock fixed at the switch time.
        SetFixedMonotonicMs(kSwitchMs);
    }
    void cleanup()
    {
        CloseWindows();
        // Continuous measuring is stopped, whatever the test left running.
        f().TurnOffMeasurementProcess();
        // Removes the reply-corrupting lambda that badReplies connects, so later tests get sound
        // replies.
        disconnect(&sim(), &SimHead::messageReceived, this, nullptr);
        // Lets queued events and late replies drain before the next test.
        RunFor(20);
    }

    void loadingAndLayout()
    {
        Open();
        // Form_Load sets the open flag and close clears it again.
        QVERIFY(gbooFrmTestQ2IsOpen);
        QCOMPARE(w().objectName(), QString("frmTestQ2"));
        QCOMPARE(w().windowTitle(), "Test Q2  v " + AppVersionText());
        QCOMPARE(w().txtSUintensityPercent->text(), QString("20"));
        QCOMPARE(w().txtMEASintensityPercent->text(), QString("80"));
        QVERIFY(w().txtMinx->text().isEmpty() && w().txtCnt->text().isEmpty());
        // Expects no overlapping controls or cut captions, with frameMin excluded from the check.
        QCOMPARE(OverlapsAndCutCaptions(&w(), {"frameMin"}), QStringList());
        w().close();
        QVERIFY(!gbooFrmTestQ2IsOpen);
    }

    void ticks_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("ticks");
        // Ticks are elapsed ms × 60 / 1000, truncated: 2083 gives 124.98 → 124, 2084 gives 125.04
        // → 125, 1000 gives 60.
        QTest::newRow("none") << qint64(0) << 0;
        QTest::newRow("just short of 125") << qint64(2083) << 124;
        QTest::newRow("125") << qint64(2084) << 125;
        QTest::newRow("one second") << qint64(1000) << 60;
        // 10^9 ms would be 60,000,000 ticks, which is held at 32767.
        QTest::newRow("held at the 16-bit limit") << qint64(1000000000) << 32767;
    }
    void ticks()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(int, ticks);
        // The static conversion is checked first, then the same count through the form's clock
        // slot.
        QCOMPARE(int(frmTestQ2::TicksBetween(kSwitchMs, kSwitchMs + elapsedMs)), ticks);
        Open();
        w().ShowMeasLevelAndStartClock();
        QVERIFY(w().tmrMSecCntClock->isActive());
        QCOMPARE(w().txtCnt->text(), QString("0"));
        SetFixedMonotonicMs(kSwitchMs + elapsedMs);
        // The timer slot is called directly, so the count depends only on the fixed clock.
        w().tmrMSecCntClock_Timer();
        QCOMPARE(w().txtCnt->text(), QString::number(ticks));
    }

    void levels_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("meas");
        QTest::addColumn<int>("setupPainted");
        QTest::addColumn<QString>("setupShown");
        QTest::addColumn<int>("measLevel");
        // Levels are percent × 255 / 100: 20 gives 51 and 80 gives 204. For 50 the result is
        // 127.5, painted as 128 but shown as "127.5".
        QTest::newRow("design 20 and 80") << "20" << "80" << 51 << "51" << 204;
        QTest::newRow("50 and 50") << "50" << "50" << 128 << "127.5" << 128;
        QTest::newRow("100 accepted") << "100" << "0" << 255 << "255" << 0;
        // A painted level of -1 marks a row that must be refused; values outside 0 to 100 are
        // refused.
        QTest::newRow("set-up 101 refused") << "101" << "80" << -1 << "" << 0;
        QTest::newRow("set-up -1 refused") << "-1" << "80" << -1 << "" << 0;
        QTest::newRow("measurement 101 refused") << "20" << "101" << -1 << "" << 0;
    }
    void levels()
    {
        QFETCH(QString, setup);
        QFETCH(QString, meas);
        QFETCH(int, setupPainted);
        QFETCH(QString, setupShown);
        QFETCH(int, measLevel);
        Open();
        // The meter must be hooked up, since noTestWithoutTheMeter shows a start without it is
        // refused.
        ConnectMeter(0.31, 0.32, 100);
        w().txtSUintensityPercent->setText(setup);
        w().txtMEASintensityPercent->setText(meas);
        w().btnBeginTest->click();
        if (setupPainted < 0) {
            QCOMPARE(sink->texts(), QStringList{"Need valid setup and meas values."});
            QVERIFY(!w().tmrWaitBeforeRun->isActive());
            QVERIFY(!w().booTestRunning);
            return;
        }
        QCOMPARE(sink->count(), 0);
        QCOMPARE(Background(), QColor(setupPainted, setupPainted, setupPainted));
        QCOMPARE(w().txtRGBvalue->text(), setupShown);
        QCOMPARE(w().txtTestCount->text(), QString("0"));
        QVERIFY(w().tmrWaitBeforeRun->isActive());
        // The set-up grey is held for 5000 ms before switching.
        QCOMPARE(w().tmrWaitBeforeRun->interval(), 5000);
        QCOMPARE(int(w().intMeasLevel), measLevel);
        w().ShowMeasLevelAndStartClock();
        QCOMPARE(Background(), QColor(measLevel, measLevel, measLevel));
        QCOMPARE(w().txtRGBvalue->text(), QString::number(measLevel));
        // Neither beginning a test nor switching its level asks the head for a reading.
        QCOMPARE(N5Sent(), 0);
    }

    // The two levels typed in each desktop's way: taken, or refused with the box's message and
    // its last good level shown again, no test begun.
    void typedLevels_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("setupBox");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");   // NaN: refused
        // Every typed-text case runs once for each box; a refused case carries NaN instead of a
        // value.
        for (bool setupBox : {true, false})
            for (const TypedTextCase& c : TypedTextCases())
                QTest::addRow("%s %s", setupBox ? "setup" : "test", qPrintable(c.name))
                    << c.locale << setupBox << c.typed << (c.refused ? std::nan("") : c.value);
    }
    void typedLevels()
    {
        QFETCH(QString, locale);
        QFETCH(bool, setupBox);
        QFETCH(QString, typed);
        QFETCH(double, value);
        Open();
        ConnectMeter(0.31, 0.32, 100);
        QLineEdit* box = setupBox ? w().txtSUintensityPercent : w().txtMEASintensityPercent;
        box->setText(typed);
        // The locale is changed only after the text is set and only for the click. It is restored
        // before any comparison can return early, so later rows start in US English.
        QLocale::setDefault(QLocale(locale));
        w().btnBeginTest->click();
        const QString shown = box->text();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (std::isnan(value)) {
            const QString name = setupBox ? "the setup level" : "the test level";
            QCOMPARE(sink->texts(), QStringList{RefusedTypedText(typed, name)});
            // A refused box shows its default level again.
            QCOMPARE(shown, QString(setupBox ? "20" : "80"));
            QVERIFY(!w().tmrWaitBeforeRun->isActive());
            return;
        }
        QCOMPARE(sink->count(), 0);
        QVERIFY(w().tmrWaitBeforeRun->isActive());
        // The set-up level is kept unrounded (20 gives 51.0), while the measurement level is
        // rounded to nearest: 50 gives 127.5, which becomes 128.
        QCOMPARE(w().douSetupLevel, (setupBox ? value : 20.0) * 255 / 100);
        QCOMPARE(int(w().intMeasLevel), setupBox ? 204 : int(std::nearbyint(value * 255 / 100)));
    }

    void elevenCyclesBesideTheCA100()
    {
        // The head measures continuously when the test begins.
        f().ReRunMeasure();
        // Waits for a continuous reading, so the test begins with measuring on and can check that
        // beginning turns it off.
        QTRY_VERIFY_WITH_TIMEOUT(gbooNewReadingShown, 5000);
        ca->setScript({{0.312, 0.329, 123}});
        q1 = std::make_unique<frmTestQ1>();
        q1->Form_Load();
        q1->btnCommSetup->click();
        Open();
        // The script's reading, not the meter's default one (its y is the same).
        QTRY_VERIFY_WITH_TIMEOUT(w().txtMinx->text() == "0.312" && w().txtMiny->text() == "0.329", 5000);
        w().btnBeginTest->click();
        QVERIFY(!gbooContinuousMeasure);
        // Waits until the head has been sent at least one X command.
        QTRY_VERIFY(CountOf(sim().commands(), "X") >= 1);
        RunFor(100);   // a live reading still on its way is not taken
        sim().clearMessages();
        // 231 readings make eleven cycles of 21.
        sim().setReadingScript(ClimbingWhite(231));
        int n5AtMessage = -1;
        bool measuringAtMessage = true;
        // The callback runs when the message is shown and records the N5 count and the measuring
        // flag at that moment.
        sink->queue({0, 0, [&] {
                         n5AtMessage = N5Sent();
                         measuringAtMessage = gbooContinuousMeasure;
                     }});
        // Cycles 0 to 10 each begin at grey 51 and switch to 204. After the last one there is no
        // next set-up phase to wait for.
        for (int cycle = 0; cycle <= 10; ++cycle) {
            QVERIFY(w().tmrWaitBeforeRun->isActive());
            QCOMPARE(w().txtTestCount->text(), QString::number(cycle));
            QCOMPARE(Background(), QColor(51, 51, 51));
            SwitchToMeasurement();
            QCOMPARE(Background(), QColor(204, 204, 204));
            QCOMPARE(w().txtRGBvalue->text(), QString("204"));
            QVERIFY(w().tmrMSecCntClock->isActive());
            if (cycle < 10)
                QTRY_VERIFY_WITH_TIMEOUT(w().intCycleNo == cycle + 1 && w().tmrWaitBeforeRun->isActive(), 20000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(sink->count(), 1, 20000);
        QCOMPARE(sink->texts(), QStringList{kAllTaken});
        // Exactly one request was made per scripted reading, with none after the last.
        QCOMPARE(n5AtMessage, 231);
        QVERIFY(!measuringAtMessage);
        // Afterwards: the set-up grey, the clock stopped, measuring given back.
        QCOMPARE(Background(), QColor(51, 51, 51));
        QVERIFY(!w().tmrMSecCntClock->isActive());
        QVERIFY(!w().tmrWaitBeforeRun->isActive());
        QCOMPARE(w().txtTestCount->text(), QString("10"));
        QCOMPARE(w().txtTimeCount->text(), QString("21"));
        QVERIFY(gbooContinuousMeasure);
        // Cycle 3, reading 7: r[0] is 125 ticks in ms, r[1] and r[2] the cycle and reading
        // numbers, r[3] and r[5] the head's x and y, and r[4] and r[6] the meter's. r[7] is the
        // head's Y = 100 + 3·21 + 7 = 170 and r[8] the meter's 123.
        const frmTestQ2::Reading& r = w().douCycleArray[3][7];
        QCOMPARE(r[0], 125 * 1000.0 / 60);
        QCOMPARE(r[1], 3.0);
        QCOMPARE(r[2], 7.0);
        QVERIFY(qAbs(r[3] - 0.95 / 3.04) < 0.001);
        QCOMPARE(r[4], 0.312);
        QVERIFY(qAbs(r[5] - 1 / 3.04) < 0.001);
        QCOMPARE(r[6], 0.329);
        QVERIFY(qAbs(r[7] - (100 + 3 * 21 + 7)) < 0.1);
        QCOMPARE(r[8], 123.0);
        QCOMPARE(r[9], 48.0);

        const QStringList lines = StoredLines(data.path() + "/MinTest2.xls");
        // Four header lines, then one line per reading: 231.
        QCOMPARE(lines.size(), 4 + 231);
        QCOMPARE(lines[0], QString("Setup 20 %. Test80%"));
        QCOMPARE(lines[1], QString("\t\t\tqx0\tmx0\tqy0\tmy0\tqY0\tmY0"));
        const QStringList base = lines[2].split('\t');
        QCOMPARE(base.size(), 10);
        QCOMPARE(base.mid(0, 3), (QStringList{"", "", ""}));
        QCOMPARE(base[4], QString("0.3120"));
        QCOMPARE(base[7], QString("105.0000"));
        QCOMPARE(base[8], QString("123.0000"));
        QCOMPARE(lines[3], QString("Cycle#\tMeas#\tsec\tdqx\tdmx\tdqy\tdmy\tdqY\tdmY\terrNo\td%X\td%Y\td%Z\t"));
        const QStringList first = lines[4].split('\t');
        QCOMPARE(first.size(), 14);
        QCOMPARE(first.mid(0, 3), (QStringList{"0", "0", "2083"}));
        QCOMPARE(first[4], QString("0.0000"));
        // The first reading's Y is 100, which is 105 below... so its difference from the base
        // row's 105 is -5.
        QCOMPARE(first[7], QString("-5.00"));
        QCOMPARE(first[9], QString("48"));
        QCOMPARE(first.mid(10, 3), (QStringList{"1.00", "1.00", "1.00"}));
        // Each data line ends in a tab, like the header, so a 14th, empty field follows.
        QCOMPARE(first[13], QString());
        const QStringList baseLine = lines[4 + 5].split('\t');
        QCOMPARE(baseLine.mid(0, 2), (QStringList{"0", "5"}));
        QCOMPARE(baseLine.mid(3, 6), (QStringList{"0.0000", "0.0000", "0.0000", "0.0000", "0.00", "0.00"}));
        QCOMPARE(baseLine[11], QString("0.01"));   // (105 - 104) / 105
        const QStringList last = lines.last().split('\t');
        // The last line is cycle 10, reading 20, at the same 2083 ms.
        QCOMPARE(last.mid(0, 3), (QStringList{"10", "20", "2083"}));
    }

    void fileStopsAtTheFirstReadingWithoutMeterY()
    {
        // 60 readings cover more than the two cycles this test runs.
        sim().setReadingScript(ClimbingWhite(60));
        Open();
        ConnectMeter(0.31, 0.32, 100);
        w().btnBeginTest->click();
        RunCyclesUpTo(1);
        // The meter reads y 0 before cycle 1 switches; all its readings pair with that.
        ca->setScript({{0.31, 0, 100}});
        QTRY_COMPARE_WITH_TIMEOUT(w().txtMiny->text(), QString("0"), 10000);
        RunCyclesUpTo(2);
        const QStringList lines = StoredLines(data.path() + "/stopped.xls");
        QCOMPARE(lines.size(), 4 + 21);
        // The stored file stops at the end of cycle 0: cycle 1's 21 readings, all paired with
        // meter y 0, are not written, and no message is shown.
        QVERIFY(lines.last().startsWith("0\t20\t2083\t"));
        QCOMPARE(sink->count(), 0);
    }

    // The meter falls silent in the middle of a cycle: the head's readings after it would pair
    // with a record up to the meter link's give-up old. That cycle is not kept; the one before is.
    void aCycleTheMeterFellSilentInIsNotKept()
    {
        sim().setReadingScript(ClimbingWhite(60));
        Open();
        ConnectMeter(0.31, 0.32, 100);
        w().btnBeginTest->click();
        RunCyclesUpTo(1);
        SwitchToMeasurement();
        // At least three readings of cycle 1 are taken before the meter is silenced.
        QTRY_VERIFY_WITH_TIMEOUT(w().intMeasNo >= 3, 10000);
        ca->setSilent(true);
        QTRY_COMPARE_WITH_TIMEOUT(sink->count(), 1, 10000);
        QCOMPARE(sink->texts(), QStringList{frmTestQ1::MeterStoppedText("no reading in 3 seconds")});
        QVERIFY(!w().booTestRunning);
        // Every reading of the abandoned cycle 1 is cleared, while cycle 0 keeps its last reading,
        // number 20.
        for (const frmTestQ2::Reading& r : w().douCycleArray[1])
            QCOMPARE(r, frmTestQ2::Reading{});
        QCOMPARE(w().douCycleArray[0][20][2], 20.0);
        const QStringList lines = StoredLines(data.path() + "/silent.xls");
        QCOMPARE(lines.size(), 4 + 21);
        QVERIFY(lines.last().startsWith("0\t20\t"));
        ca->setSilent(false);
    }

    // Without Test Q1's meter (its window closed, its port not open, its reception halted) a
    // test does not start: one message naming the meter and why, nothing asked of the head;
    // with the meter hooked up it starts.
    void noTestWithoutTheMeter_data()
    {
        // Case 1 loads Test Q1 without opening its port; case 2 opens the port and then halts
        // reception.
        QTest::addColumn<int>("meter");   // 0 no Test Q1, 1 its port not open, 2 reception halted
        QTest::addColumn<QString>("why");
        QTest::newRow("no Test Q1") << 0 << "port not open";
        QTest::newRow("port not open") << 1 << "port not open";
        QTest::newRow("reception halted") << 2 << "reception halted";
    }
    void noTestWithoutTheMeter()
    {
        QFETCH(int, meter);
        QFETCH(QString, why);
        Open();
        if (meter > 0) {
            q1 = std::make_unique<frmTestQ1>();
            q1->Form_Load();
        }
        if (meter == 2) {
            q1->btnCommSetup->click();
            q1->btnHalt->click();
        }
        // Before any test, storing reports that there is nothing to store.
        w().btnWriteArray->click();
        QCOMPARE(sink->texts(), QStringList{"No data to store."});
        sink->clear();
        w().btnBeginTest->click();
        QCOMPARE(sink->texts(), QStringList{"CA-100 on comm port 5: " + why
                                            + ".\rThe test was not started. Hook the meter up with \"Min Com 1 Setup\" "
                                              "in Test Q1, then start it again."});
        QVERIFY(!w().booTestRunning);
        QVERIFY(!w().tmrMSecCntClock->isActive());
        QVERIFY(!w().tmrWaitBeforeRun->isActive());
        // Even after 300 ms, the refused start has sent no request to the head.
        RunFor(300);
        QCOMPARE(N5Sent(), 0);
        sink->clear();
        w().btnWriteArray->click();
        QCOMPARE(sink->texts(), QStringList{"No data to store."});
        // Hooked up, the next start is taken.
        sink->clear();
        // In the no-Test-Q1 case the window is created now, and opening its port is enough for the
        // next start.
        if (!q1) {
            q1 = std::make_unique<frmTestQ1>();
            q1->Form_Load();
        }
        q1->btnCommSetup->click();
        w().btnBeginTest->click();
        QVERIFY(w().booTestRunning);
        QCOMPARE(sink->count(), 0);
    }

    void badReplies_data()
    {
        QTest::addColumn<int>("position");
        // The byte at this position of each N5 reply is replaced with '#'.
        QTest::newRow("closing byte") << 15;
        QTest::newRow("opening marker") << 13;
        QTest::newRow("echo") << 2;
    }
    void badReplies()
    {
        QFETCH(int, position);
        Open();
        ConnectMeter(0.31, 0.32, 100);
        // Corrupts the reply to every N5 request, so no attempt succeeds; cleanup disconnects it.
        connect(&sim(), &SimHead::messageReceived, this, [this, position](const QByteArray& m) {
            if (m.startsWith("N5"))
                sim().corruptNextReply(position, '#');
        });
        w().btnBeginTest->click();
        SwitchToMeasurement();
        QTRY_COMPARE_WITH_TIMEOUT(sink->count(), 1, 10000);
        QCOMPARE(sink->texts(), QStringList{QString("We got several bad responses\rThe colorimeter answered the reading with garbage (on Comm Port 1).")});
        // The test gives up after three N5 requests, with two C commands sent.
        QCOMPARE(N5Sent(), 3);
        QCOMPARE(CountOf(sim().commands(), "C"), 2);
        QVERIFY(!w().booTestRunning);
        QVERIFY(!w().tmrMSecCntClock->isActive());
        // No reading was stored: the first reading's x is still 0.
        QCOMPARE(w().douCycleArray[0][0][5], 0.0);
    }

    void oneBadReplyIsAskedAgain()
    {
        sim().setReadingScript(ClimbingWhite(30));
        Open();
        ConnectMeter(0.31, 0.32, 100);
        w().btnBeginTest->click();
        // Only the next reply is corrupted, so one extra request is made: 21 readings + 1 repeat =
        // 22 N5, with one C.
        sim().corruptNextReply(13, '#');
        SwitchToMeasurement();
        QTRY_VERIFY_WITH_TIMEOUT(w().intCycleNo == 1, 20000);
        QCOMPARE(N5Sent(), 22);
        QCOMPARE(CountOf(sim().commands(), "C"), 1);
        QCOMPARE(sink->count(), 0);
    }

    void replyAfterClosingIsDropped()
    {
        Open();
        ConnectMeter(0.31, 0.32, 100);
        // The 200 ms delay keeps the first reply outstanding when the window closes.
        sim().setReplyDelay(200);
        w().btnBeginTest->click();
        SwitchToMeasurement();
        w().close();
        QVERIFY(!gbooFrmTestQ2IsOpen);
        // Lets the delayed reply arrive after the window has closed.
        RunFor(500);
        // And straight through the dispatcher, as a late reply would come.
        gstrAccumCommMsg[0] = "N5" + QByteArray(9, '\1') + "\3<0>";
        geResponseCascadeStep = 54;
        RunAfterGotResponseCascade();
        QCOMPARE(sink->count(), 0);
    }

    void closingGivesMeasuringBack()
    {
        f().ReRunMeasure();
        QTRY_VERIFY_WITH_TIMEOUT(gbooNewReadingShown, 5000);
        Open();
        ConnectMeter(0.31, 0.32, 100);
        w().btnBeginTest->click();
        QVERIFY(!gbooContinuousMeasure);
        SwitchToMeasurement();
        w().close();
        // Closing during measurement turns continuous measuring back on at once.
        QVERIFY(gbooContinuousMeasure);
        gbooNewReadingShown = false;
        // A fresh reading after the flag is cleared shows that measuring really resumed.
        QTRY_VERIFY_WITH_TIMEOUT(gbooNewReadingShown, 5000);
        QCOMPARE(sink->count(), 0);
    }

    void secondStartBeginsAgain()
    {
        sim().setReadingScript(ClimbingWhite(30));
        Open();
        ConnectMeter(0.31, 0.32, 100);
        sim().setReplyDelay(200);
        w().btnBeginTest->click();
        SwitchToMeasurement();
        QVERIFY(w().booReplyAwaited);
        // Beginning again while a reply is awaited drops that wait, stops the clock, re-arms the
        // set-up wait and returns to cycle 0.
        w().btnBeginTest->click();
        QVERIFY(!w().booReplyAwaited);
        QVERIFY(!w().tmrMSecCntClock->isActive());
        QVERIFY(w().tmrWaitBeforeRun->isActive());
        QCOMPARE(w().intCycleNo, 0);
        // The first test's delayed reply arrives within 600 ms and leaves both the reading store
        // and the reading count untouched.
        RunFor(600);   // the first test's reply comes and is not taken
        QCOMPARE(w().douCycleArray[0][0][5], 0.0);
        QCOMPARE(w().intMeasNo, qint16(0));
        sim().setReplyDelay(0);
        SwitchToMeasurement();
        QTRY_VERIFY_WITH_TIMEOUT(w().intCycleNo == 1, 20000);
        QCOMPARE(sink->count(), 0);
    }
};

// Builds main for this executable, running each private slot of TestQ2 with its data rows.
QTEST_MAIN(TestQ2)
#include "tst_testq2.moc"
