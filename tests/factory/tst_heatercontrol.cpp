// The heater window against the simulated heater board over a pseudo-terminal, on the
// virtual clock: the port, the hand commands and the link's refusals and time-out, the
// control's smoothing and relay decisions, the sinusoidal cycle's target and graph, the
// model held at a temperature for an hour, and every end of the control switching off.
#include "factory/FormCalHeaterControl.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"
#include "factory/ClockedInstruments.h"
#include "sim/SimHeaterBoard.h"
#include "support/LayoutCheck.h"
#include "support/NumberTables.h"
#include "support/PictureProbe.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
const QString kNotOpen = "Heater Control Q Colorimeter Board Comm Port not open yet.";
const QString kWaiting = "waiting for a reply from prev cmd in heater control.";
const QString kTimeout = "comm timeout while waiting for Heater Comm reply";
const QString kComplete = "Test is complete, turned off heating/cooling.";
const QString kNoOff = "Heater did not confirm OFF. Switch it off by hand.";
const QString kInvalid = "th2 reading not valid, heating/cooling turned off.";
const QString kPortKey = "Settings/MSCommColormtrHeaterControlPortNo";
} // namespace

// Test fixture for the heater window. One ClockedInstruments rig is built for the whole run and
// reset before each test. The sink and the window are rebuilt for every test and every data row,
// because QtTest calls init and cleanup around each row.
class TestHeaterControl : public QObject {
    Q_OBJECT
    ClockedInstruments* rig = nullptr;
    // Points into the rig, so it lives as long as the rig does. It is not owned here and is never
    // deleted.
    MemorySettings* settings = nullptr;
    SimHeaterBoard* board = nullptr;
    // Created before the window in init and destroyed after it in cleanup, so it is still there
    // while the window closes.
    std::unique_ptr<ScriptedMessageSink> sink;
    std::unique_ptr<FormCalHeaterControl> w;

    // The default "6" matches the number Form_Load puts in the port box, as
    // portOpensAndIsKeptOnlyWhenOpen checks.
    void OpenPort(const QString& n = "6") { OpenHeaterPort(*w, n); }
    // One tick is 50 units of virtual time. Ticks(20) is 1000, which is the span the time-out test
    // shows passing without a message.
    void Ticks(int n) { TimeSeam::Advance(50LL * n); }
    // Counts every copy of the command in the board's log, so repeats of "A0" are each counted.
    int Count(const QByteArray& cmd) const { return int(board->commands().count(cmd)); }
    // Runs to the end of the next poll: its reply handled and any relay command answered.
    void NextPoll()
    {
        // Snapshots the poll count first. The wait then ends only on a new "A0" whose reply, and
        // any relay command after it, has cleared the waiting flag. A QVERIFY failure here returns
        // from this helper only.
        const int before = Count("A0");
        QVERIFY(TimeSeam::AdvanceUntil(
            [&] { return Count("A0") > before && !w->booHeaterWaitingForReply; }, 5000));
    }
    // Starts a cycle held at one th2.
    void BeginHeldAt(int th2, const QString& hours = "3")
    {
        // Max and min are set to the same value, so the sinusoid is flat and the target is that
        // value for the whole cycle, as flatLineAndClampedPlots checks with 120.
        w->Text_th2_max->setText(QString::number(th2));
        w->Text_th2_min->setText(QString::number(th2));
        w->TextThermalTestHours->setText(hours);
        w->btnBeginSinusoidalThermalTest->click();
    }
    // Returns an empty array when nothing has been sent, so a comparison fails instead of reading
    // past an empty list.
    QByteArray LastCommand() const { return board->commands().isEmpty() ? QByteArray() : board->commands().last(); }
    PictureImage& Pic() { return w->PictureThermalTest->Pic(); }

private slots:
    void initTestCase()
    {
        // Built once for the whole run and deleted in cleanupTestCase. Tests that alter the board
        // must put it back themselves, as vanishedBoardCountsAsClosed does.
        rig = new ClockedInstruments;
        settings = &rig->settings;
        board = &rig->board;
    }
    void cleanupTestCase() { delete rig; }
    void init()
    {
        rig->reset();
        // Port 7 maps to a path that does not exist. Every test that picks 7 relies on this to get
        // "did not open".
        settings->values["Ports/Comm7"] = "/nonexistent/tty-heater";
        sink = std::make_unique<ScriptedMessageSink>();
        w = std::make_unique<FormCalHeaterControl>();
        // Form_Load fills the boxes with their defaults, such as "6" in the port box and the
        // three-hour cycle used by defaultCycleTargetsAndEnd.
        w->Form_Load();
    }
    void cleanup()
    {
        // The window goes first, so anything it says while closing still reaches a live sink.
        w.reset();
        sink.reset();
        // Lets virtual time run on after the window is gone, before the next init resets the rig.
        TimeSeam::Advance(200);
    }

    void portOpensAndIsKeptOnlyWhenOpen()
    {
        QCOMPARE(w->TextCommQHeatControllerNo->text(), QString("6"));  // the default
        QVERIFY(!w->MSCommColormtrHeaterControl->portOpen());
        OpenPort("6");
        QVERIFY(w->MSCommColormtrHeaterControl->portOpen());
        // A successful open adds " open" to the box. A failed one leaves the box text alone.
        QCOMPARE(w->TextCommQHeatControllerNo->text(), QString("6 open"));
        // "6 open" reads back as 6.
        w->btnTryHeaterComm->click();
        // Pressing again with "6 open" in the box raises no error and keeps the port open.
        QCOMPARE(w->TextCommQHeatControllerNo->text(), QString("6 open"));
        QCOMPARE(sink->count(), 0);
        w->close();
        // Closing the window stores the open port's number under kPortKey. portFailures shows that
        // a failed open leaves the old value.
        QCOMPARE(settings->values.value(kPortKey), QString("6"));
        QVERIFY(board->commands().contains("A1"));  // switched off before the port closed
    }

    // The cycle's boxes typed in each desktop's way: the cycle takes the number, or the box's
    // refusal is said and no cycle begins.
    void typedCycleBoxes_data()
    {
        // Each row crosses one of the five boxes with one typed-text case from the shared table. A
        // refused case carries NaN instead of a value.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");   // NaN: refused
        const std::pair<const char*, const char*> boxes[] = {
            {"Text_th2_max", "th2 max"}, {"Text_th2_min", "th2 min"}, {"TextThermalTestHours", "the test hours"},
            {"TextSinusoidalTestLog_th2IntervalSeconds", "the log interval"}, {"TextNumberOfCycles", "the cycles"}};
        // Row names are the box name and the case name, for example "Text_th2_max" followed by the
        // case's name.
        for (const auto& [box, name] : boxes)
            for (const TypedTextCase& c : TypedTextCases())
                QTest::addRow("%s %s", box, qPrintable(c.name))
                    << c.locale << QString(box) << QString(name) << c.typed << (c.refused ? std::nan("") : c.value);
    }
    void typedCycleBoxes()
    {
        QFETCH(QString, locale);
        QFETCH(QString, box);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(double, value);
        // These are valid baseline values, so only the box under test can make the click fail.
        w->Text_th2_max->setText("100");
        w->Text_th2_min->setText("100");
        w->TextThermalTestHours->setText("3");
        w->TextSinusoidalTestLog_th2IntervalSeconds->setText("10");
        w->TextNumberOfCycles->setText("2");
        w->findChild<QLineEdit*>(box)->setText(typed);
        // The locale is set only around the click so that the typed text is parsed under it. It is
        // put back to US English at once so the following checks and rows are not affected.
        QLocale::setDefault(QLocale(locale));
        w->btnBeginSinusoidalThermalTest->click();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The th2 boxes are rounded to whole counts, which is why the checks below use nearbyint.
        const bool th2 = box.startsWith("Text_th2");
        if (std::isnan(value)) {
            QCOMPARE(sink->texts(), QStringList{RefusedTypedText(typed, name)});
            QVERIFY(!w->booTh2ControlRunning);
        } else if (th2 && std::nearbyint(value) < 1) {
            QCOMPARE(sink->texts(), QStringList{"th2 max and min must be 1 to 254."});
            QVERIFY(!w->booTh2ControlRunning);
        } else if (box == "TextSinusoidalTestLog_th2IntervalSeconds" && 3 * 3600 / value > 100000) {
            // Read, but too short an interval for the goal curve: said as that, not as a typing fault.
            QCOMPARE(sink->count(), 1);
            QVERIFY2(!sink->texts()[0].contains("is not a number"), qPrintable(sink->texts()[0]));
        } else {
            QCOMPARE(sink->count(), 0);
            QVERIFY(w->booTh2ControlRunning);
            // Only the edited th2 box may differ from the baseline of 100. The other th2 field
            // must stay 100.
            QCOMPARE(double(box == "Text_th2_max" ? w->lngTh2Max : box == "Text_th2_min" ? w->lngTh2Min : 100),
                     th2 ? std::nearbyint(value) : 100.0);
            QCOMPARE(w->douTestLengthSec, (box == "TextThermalTestHours" ? value : 3.0) * 3600);
            QCOMPARE(w->douLogIntervalSec, box == "TextSinusoidalTestLog_th2IntervalSeconds" ? value : 10.0);
            QCOMPARE(w->douNumberOfCycles, box == "TextNumberOfCycles" ? value : 2.0);
        }
        // Switches the control off before cleanup so no cycle is left running into the next row.
        w->StopTh2ControlAndHeaterRelays();
        sink->clear();
    }

    void portFailures_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        // Ports 9 and 17 have no device behind them, so they are refused with "no such port". Port
        // 7 has a mapped but missing path, so it is reported as not opening.
        QTest::newRow("no device") << "9" << "error in sub btnTryHeaterComm_Click\rno such port";
        QTest::newRow("not a port") << "17" << "error in sub btnTryHeaterComm_Click\rno such port";
        QTest::newRow("will not open") << "7" << "Comm port 7 did not open.";
    }
    void portFailures()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        // Preset so the test can show a failed open does not overwrite the stored number.
        settings->values[kPortKey] = "3";
        OpenPort(number);
        QCOMPARE(sink->texts(), QStringList{message});
        QVERIFY(!w->MSCommColormtrHeaterControl->portOpen());
        w->close();
        QCOMPARE(settings->values.value(kPortKey), QString("3"));  // a closed port keeps the stored number
    }

    void handCommands_data()
    {
        // The index is the digit after "A" in the command sent. Index 10 sends "A:" because ':'
        // follows '9' in ASCII.
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("reply");
        QTest::newRow("power off") << 1 << QByteArray("A1") << "A1<0>";
        QTest::newRow("hot") << 2 << QByteArray("A2") << "A2<0>";
        QTest::newRow("power on") << 5 << QByteArray("A5") << "A5<0>";
        QTest::newRow("cold") << 6 << QByteArray("A6") << "A6<0>";
        QTest::newRow("readings") << 9 << QByteArray("A0") << "A0  124  124<0>";
        QTest::newRow("draw off") << 10 << QByteArray("A:") << "A:<0>";
    }
    void handCommands()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, sent);
        QFETCH(QString, reply);
        OpenPort();
        w->btnHeaterCmdA[index]->click();
        // The expected reply length is set when the button is pressed, before anything is read. It
        // is 7 for the readings command and 5 for the others.
        QCOMPARE(w->lngHeaterExpectedLen, index == 9 ? 7L : 5L);
        // One tick, 50 units, is enough for the simulated board to echo and for the reply to be
        // handled.
        Ticks(1);
        QCOMPARE(board->commands(), QList<QByteArray>{sent});
        QCOMPARE(w->TextHeatControlReply->text(), reply);
        // Only power off writes "Heat Off". The other hand commands leave the indicator empty.
        QCOMPARE(w->TextCoolHeatIndicator->text(), index == 1 ? QString("Heat Off") : QString());
        if (index == 9) {
            // The readings button is left unchecked once its reply has been handled.
            QVERIFY(!w->btnHeaterCmdA[9]->isChecked());
            QCOMPARE(w->Text_th1->text(), QString("124"));
            QCOMPARE(w->Text_th2->text(), QString("124"));
        }
        QCOMPARE(sink->count(), 0);
    }

    void sendRefusedWhileWaitingAndWhenClosed()
    {
        // Before the port is open a command is refused with kNotOpen and nothing reaches the
        // board.
        w->btnHeaterCmdA[5]->click();
        QCOMPARE(sink->texts(), QStringList{kNotOpen});
        OpenPort();
        sink->clear();
        board->setSilent(true);
        // With the board silent, "A5" goes out and sets the waiting flag. The "A6" press that
        // follows is refused with kWaiting and never sent.
        w->btnHeaterCmdA[5]->click();
        w->btnHeaterCmdA[6]->click();
        QCOMPARE(sink->texts(), QStringList{kWaiting});
        // Two ticks later the log still holds only "A5", which confirms the refused command was
        // not queued.
        Ticks(2);
        QCOMPARE(board->commands(), QList<QByteArray>{"A5"});
        // The refusal cleared the link: the next one goes out.
        board->setSilent(false);
        w->btnHeaterCmdA[2]->click();
        Ticks(1);
        QCOMPARE(board->commands(), (QList<QByteArray>{"A5", "A2"}));
        QCOMPARE(w->TextHeatControlReply->text(), QString("A2<0>"));
    }

    void silenceTimesOutOnTheTwentyFirstTick()
    {
        OpenPort();
        board->setSilent(true);
        w->btnHeaterCmdA[9]->click();
        // Twenty ticks, 1000 units, pass with no message.
        Ticks(20);
        QCOMPARE(sink->count(), 0);
        // The twenty-first tick, at 1050, gives the time-out.
        Ticks(1);
        QCOMPARE(sink->texts(), QStringList{kTimeout});
        // The waiting flag stays set after the time-out. The forty further ticks show the message
        // is not repeated.
        QVERIFY(w->booHeaterWaitingForReply);
        Ticks(40);
        QCOMPARE(sink->count(), 1);
    }

    void splitAndLateRepliesAreCollected()
    {
        OpenPort();
        // The next reply arrives in two parts. After one tick the window is still waiting, because
        // it waits for the whole reply instead of handling the first part.
        board->splitNextReply(3, 120);
        w->btnHeaterCmdA[9]->click();
        Ticks(1);
        QVERIFY(w->booHeaterWaitingForReply);
        // Four ticks in all, 200 units, and the whole reading is shown.
        Ticks(3);
        QCOMPARE(w->TextHeatControlReply->text(), QString("A0  124  124<0>"));
        // A 700 delay is still inside the 1050 time-out. At fourteen ticks, 700, the reply is not
        // yet handled.
        board->setReplyDelayMs(700);
        w->btnHeaterCmdA[1]->click();
        Ticks(14);
        QVERIFY(w->booHeaterWaitingForReply);
        // The fifteenth tick, at 750, collects it and no time-out is said.
        Ticks(1);
        QCOMPARE(w->TextHeatControlReply->text(), QString("A1<0>"));
        QCOMPARE(sink->count(), 0);
    }

    void firstReadingSetsTheAverage()
    {
        OpenPort();
        // The script holds one reading. The first poll of a cycle takes it as the whole average,
        // so the average is 200.00 exactly.
        board->setTh2Script({200});
        BeginHeldAt(200);
        NextPoll();
        QCOMPARE(w->TextCurrentAve_th2->text(), QString("200.00 cnt"));
        // A larger count is colder: 200 counts is 29.88 F, while 124 counts is 77.00 F.
        QCOMPARE(w->TextCurrentDegF->text(), QString("29.88"));
        QCOMPARE(w->Text_th2->text(), QString("200"));
        // The control's poll fills th2 only. Th1 stays empty until the readings button is used.
        QCOMPARE(w->Text_th1->text(), QString());
        QCOMPARE(w->TextCurrentTarget_th2->text(), QString("200.00 cnt"));
        // The elapsed seconds count 1 after the first poll.
        QCOMPARE(w->TextCurrentTestSec->text(), QString("1"));
    }

    void smoothing()
    {
        OpenPort();
        // The first reading sets the average to 120. The second moves it a tenth of the way toward
        // 110: 0.9 × 120 + 0.1 × 110 = 119.
        board->setTh2Script({120, 110});
        BeginHeldAt(120);
        NextPoll();
        NextPoll();
        QCOMPARE(w->TextCurrentAve_th2->text(), QString("119.00 cnt"));
    }

    // Held at 120: the first reading sets the average, so d is the reading's distance.
    void bandAndCoasting_data()
    {
        QTest::addColumn<int>("reading");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<long>("count");
        // Readings within 2 of the target send nothing after the poll and leave the count at 0.
        QTest::newRow("d = +2") << 122 << QByteArray() << QString() << 0L;
        QTest::newRow("d = -2") << 118 << QByteArray() << QString() << 0L;
        QTest::newRow("d = +1") << 121 << QByteArray() << QString() << 0L;
        QTest::newRow("d = -1") << 119 << QByteArray() << QString() << 0L;
        // Only an average exactly on the target sends "A1" and shows "coasting".
        QTest::newRow("d = 0") << 120 << QByteArray("A1") << QString("coasting") << 0L;
        // A distance of 3 is outside the band. The poll counts it but sends no relay command yet.
        QTest::newRow("d = +3") << 123 << QByteArray() << QString() << 1L;
        QTest::newRow("d = -3") << 117 << QByteArray() << QString() << 1L;
    }
    void bandAndCoasting()
    {
        QFETCH(int, reading);
        QFETCH(QByteArray, sent);
        QFETCH(QString, shown);
        QFETCH(long, count);
        OpenPort();
        board->setTh2Script({reading});
        BeginHeldAt(120);
        // The relay count is zeroed after the cycle starts, so this one poll alone decides the
        // count checked below.
        w->lngRelayCycleCount = 0;
        NextPoll();
        QCOMPARE(LastCommand(), sent.isEmpty() ? QByteArray("A0") : sent);
        QCOMPARE(w->TextCoolHeatIndicator->text(), shown);
        QCOMPARE(w->lngRelayCycleCount, count);
    }

    void outsideTheBandDirectionThenPower_data()
    {
        QTest::addColumn<int>("reading");
        QTest::addColumn<QByteArray>("direction");
        QTest::addColumn<QString>("shown");
        // A count above the target is colder than wanted, so the direction chosen is "A2",
        // heating.
        QTest::newRow("th2 high: heating") << 130 << QByteArray("A2") << QString("heating");
        QTest::newRow("th2 low: cooling") << 110 << QByteArray("A6") << QString("cooling");
    }
    void outsideTheBandDirectionThenPower()
    {
        QFETCH(int, reading);
        QFETCH(QByteArray, direction);
        QFETCH(QString, shown);
        OpenPort();
        board->setTh2Script(QList<int>(30, reading));
        BeginHeldAt(120);
        for (int poll = 1; poll <= 22; ++poll) {
            board->clearLog();
            NextPoll();
            // The pattern repeats every 11 polls. The direction goes out with the tenth poll's
            // "A0" and power "A5" with the eleventh, so direction comes on polls 10 and 21 and
            // power on 11 and 22.
            const QList<QByteArray> expected = poll % 11 == 10 ? QList<QByteArray>{"A0", direction}
                                             : poll % 11 == 0  ? QList<QByteArray>{"A0", "A5"}
                                                               : QList<QByteArray>{"A0"};
            QVERIFY2(board->commands() == expected, qPrintable(QString("poll %1").arg(poll)));
            // The indicator stays empty until power has gone out on poll 11.
            QCOMPARE(w->TextCoolHeatIndicator->text(), poll >= 11 ? shown : QString());
        }
    }

    void countCarriesOverToTheOtherSide()
    {
        OpenPort();
        // Five polls high, then a jump that puts the average below the band.
        board->setTh2Script({130, 130, 130, 130, 130, 1, 110, 110, 110, 110, 110, 110});
        BeginHeldAt(120);
        for (int poll = 1; poll <= 9; ++poll)
            NextPoll();
        // The count reached 9 across the change of side instead of starting again from 0.
        QCOMPARE(w->lngRelayCycleCount, 9L);
        QVERIFY(w->douAve_th2 < 118);
        // No direction has been sent in the first nine polls.
        QVERIFY(!board->commands().contains("A2") && !board->commands().contains("A6"));
        NextPoll();
        // The tenth poll picks cooling for the side the average is on now.
        QCOMPARE(LastCommand(), QByteArray("A6"));
        NextPoll();
        QCOMPARE(LastCommand(), QByteArray("A5"));
        QCOMPARE(w->TextCoolHeatIndicator->text(), QString("cooling"));
    }

    void defaultCycleTargetsAndEnd()
    {
        OpenPort();
        // The default boxes give three hours, 10800 s, with a log interval of 100.
        w->btnBeginSinusoidalThermalTest->click();
        QCOMPARE(w->TextTestLengthInSec->text(), QString("10800"));
        QCOMPARE(w->douTestLengthSec, 10800.0);
        QCOMPARE(w->douLogIntervalSec / 1.0, 100.0);
        const struct { long at; double target; } table[] = {
            {0, 125}, {2700, 50}, {5400, 125}, {8100, 200}};
        for (const auto& row : table) {
            w->lngElapsedSec = row.at;
            QVERIFY2(std::abs(w->TellMeCurrent_th2_TargetValue() - row.target) < 0.01, qPrintable(QString::number(row.at)));
        }
        w->lngElapsedSec = 10800;
        QVERIFY(std::abs(w->TellMeCurrent_th2_TargetValue() - 125) < 0.1);
        // Two polls before the end: the second ends the test.
        w->lngElapsedSec = 10798;
        NextPoll();
        QCOMPARE(sink->count(), 0);
        NextPoll();
        QCOMPARE(sink->texts(), QStringList{kComplete});
        QVERIFY(!w->booTh2ControlRunning);
        // Ending switches the element off with "A1". The later checks show no poll follows it and
        // the timer is stopped.
        QCOMPARE(LastCommand(), QByteArray("A1"));
        TimeSeam::Advance(5000);
        QCOMPARE(LastCommand(), QByteArray("A1"));
        QVERIFY(!w->TimerCalHeater->isActive());
        QCOMPARE(w->TextCoolHeatIndicator->text(), QString("Heat Off"));
    }

    void goalCurve()
    {
        // The goal curve is drawn even with the port closed. Clearing the sink makes the checks
        // independent of whatever the click said.
        w->btnBeginSinusoidalThermalTest->click();  // the port is closed: the graph is drawn all the same
        sink->clear();
        PictureImage& pic = Pic();
        const double x0 = w->lngGraphX0, xl = w->lngGraphXLen, y0 = w->lngGraphY0, yl = w->lngGraphYLen;
        // The origin sits a tenth of the width in from the left and seven eighths of the height
        // down.
        QCOMPARE(double(w->lngGraphX0), std::nearbyint(pic.ScaleWidth() / 10));
        QCOMPARE(double(w->lngGraphY0), std::nearbyint(pic.ScaleHeight() * 7 / 8));
        const QColor black(Qt::black), white(Qt::white);
        // Axes.
        QVERIFY(NearPixel(pic, x0, y0 - yl / 2, black));
        QVERIFY(NearPixel(pic, x0 + xl / 2, y0, black));
        // 108 segments: their ends lie on the sine, mid-height at the start, middle and end,
        // the bottom a quarter in (toward th2 min) and the top at three quarters.
        const double n = 108;
        // Segment 27 is a quarter of the 108 segments, where sin is 1 and y is y0, the bottom.
        // Screen y grows downward, which is why the bottom is toward th2 min. Segments 13 and 95
        // test points between the quarters.
        for (int i : {0, 13, 27, 54, 81, 95, 108}) {
            const double y = y0 - yl / 2 + yl / 2 * std::sin(i * 6.28318 / n);
            QVERIFY2(NearPixel(pic, x0 + xl * i / n, y, black), qPrintable(QString::number(i)));
        }
        // At a quarter across, mid-height is blank, so the curve is not drawn flat.
        QVERIFY(!NearPixel(pic, x0 + xl / 4, y0 - yl / 2, black));
    }

    void flatLineAndClampedPlots_data()
    {
        QTest::addColumn<double>("average");
        QTest::addColumn<QString>("where");
        // The plot scale differs from the goal curve's. The set value plots on the axis at y0, and
        // values outside the range are clamped to 5% or 95% of the height. Both 0.12 above and 250
        // above land at the top.
        QTest::newRow("on the set value") << 120.0 << "axis";
        QTest::newRow("0.12 above") << 120.12 << "top";
        QTest::newRow("0.02 below") << 119.98 << "bottom";
        QTest::newRow("far above") << 250.0 << "top";
    }
    void flatLineAndClampedPlots()
    {
        QFETCH(double, average);
        QFETCH(QString, where);
        BeginHeldAt(120);
        sink->clear();
        PictureImage& pic = Pic();
        const double H = pic.ScaleHeight();
        const double x0 = w->lngGraphX0, xl = w->lngGraphXLen, y0 = w->lngGraphY0, yl = w->lngGraphYLen;
        QVERIFY(NearPixel(pic, x0 + xl / 3, y0 - yl / 2, QColor(Qt::black)));  // the flat goal
        QCOMPARE(w->TellMeCurrent_th2_TargetValue(), 120.0);
        // The mark is placed halfway through the test, so its x is x0 + xl / 2.
        w->lngElapsedSec = long(w->douTestLengthSec / 2);
        w->douAve_th2 = average;
        w->MarkTimeElapsedOnGraphPlotCurrent_th2();
        const double x = x0 + xl / 2;
        const double y = where == "axis" ? y0 : where == "top" ? std::nearbyint(0.05 * H) : std::nearbyint(0.95 * H);
        // Ink 50 pixels to each side at the expected height shows the mark's horizontal stroke.
        QVERIFY(NearPixel(pic, x + 50, y, QColor(Qt::black)));
        QVERIFY(NearPixel(pic, x - 50, y, QColor(Qt::black)));
        QCOMPARE(sink->count(), 0);
    }

    void modelHeldAtATemperatureForAnHour()
    {
        OpenPort();
        // The ambient is 77 F, about 124 counts. A hold at 135 counts, about 70 F by the
        // conversion test, is colder than the ambient, so cooling "A6" is chosen on the tenth
        // poll.
        board->setAmbientDegF(77);
        board->setSwingDegF(40);
        board->setTimeConstantSec(300);
        BeginHeldAt(135);
        for (int poll = 1; poll <= 11; ++poll) {
            board->clearLog();
            NextPoll();
            if (poll == 10)
                QCOMPARE(board->commands(), (QList<QByteArray>{"A0", "A6"}));
            else if (poll == 11)
                QCOMPARE(board->commands(), (QList<QByteArray>{"A0", "A5"}));
            else
                QCOMPARE(board->commands(), QList<QByteArray>{"A0"});
        }
        // Polls 12 to 1800 are left to settle unchecked. The stretch that follows is measured.
        for (int poll = 12; poll <= 1800; ++poll)
            NextPoll();
        double worst = 0;
        // Over 3600 further polls the average stays within 4 counts of 135. Power "A5" is sent
        // only while the average is at least 1 count away.
        for (int poll = 0; poll < 3600; ++poll) {
            board->clearLog();
            NextPoll();
            worst = qMax(worst, std::abs(w->douAve_th2 - 135));
            if (board->commands().contains("A5"))
                QVERIFY(std::abs(w->douAve_th2 - 135) >= 1);
        }
        QVERIFY2(worst <= 4, qPrintable(QString::number(worst)));
        QCOMPARE(sink->count(), 0);
    }

    void stopSwitchesOffAndWaitsForTheConfirmation()
    {
        OpenPort();
        BeginHeldAt(120);
        NextPoll();
        board->clearLog();
        // Stop queues the switch-off at once. One try is counted before any tick.
        w->btnStopSinusoidalThermalTest->click();
        QCOMPARE(w->intHeaterOffTries, 1);
        Ticks(1);
        QCOMPARE(board->commands(), QList<QByteArray>{"A1"});
        // The echoed "A1" confirms the switch-off and resets the try count to 0.
        QCOMPARE(w->intHeaterOffTries, 0);
        QCOMPARE(w->TextCoolHeatIndicator->text(), QString("Heat Off"));
        TimeSeam::Advance(3000);
        // Nothing but the "A1" reaches the board after that, since polling has ended.
        QCOMPARE(board->commands(), QList<QByteArray>{"A1"});  // polling has ended
        QCOMPARE(sink->count(), 0);
    }

    void offNotConfirmedAfterThreeTries_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("wrong echo") << false;
        QTest::newRow("silent") << true;
    }
    void offNotConfirmedAfterThreeTries()
    {
        QFETCH(bool, silent);
        OpenPort();
        BeginHeldAt(120);
        NextPoll();
        board->clearLog();
        // A silent board and one that echoes "A0" both fail to confirm. Either way, "A1" is tried
        // three times before kNoOff.
        if (silent)
            board->setSilent(true);
        else
            board->setWrongEcho("A0");
        w->btnStopSinusoidalThermalTest->click();
        TimeSeam::Advance(5000);
        QCOMPARE(board->commands(), (QList<QByteArray>{"A1", "A1", "A1"}));
        QCOMPARE(sink->texts(), QStringList{kNoOff});
        // The waiting flag is cleared after the last try, so later commands are not refused.
        QVERIFY(!w->booHeaterWaitingForReply);
    }

    void pollTimeOutEndsTheControlWithOff()
    {
        OpenPort();
        BeginHeldAt(120);
        NextPoll();
        board->clearLog();
        board->setSilent(true);
        // The poll goes out at 1000, and 21 ticks later it times out.
        TimeSeam::Advance(1000 + 21 * 50);
        // Said once the switch-off has settled, not before.
        QCOMPARE(sink->count(), 0);
        QVERIFY(!w->booTh2ControlRunning);
        // The first "A1" went to the silent board; the second try is confirmed.
        QCOMPARE(board->commands(), (QList<QByteArray>{"A0", "A1"}));
        board->setSilent(false);
        // Within 1200 the second "A1" goes out and is confirmed. The message then joins the
        // time-out to " The heater is off.".
        TimeSeam::Advance(1200);
        QCOMPARE(board->commands(), (QList<QByteArray>{"A0", "A1", "A1"}));
        QCOMPARE(w->intHeaterOffTries, 0);
        QCOMPARE(sink->texts(), QStringList{kTimeout + ". The heater is off."});
        TimeSeam::Advance(3000);
        QCOMPARE(board->commands(), (QList<QByteArray>{"A0", "A1", "A1"}));
        QCOMPARE(sink->count(), 1);
    }

    void invalidReadingsEndTheControl_data()
    {
        QTest::addColumn<int>("stuck");
        QTest::addColumn<QByteArray>("echo");
        // A th2 of 0 or 255 lies outside the valid 1 to 254 counts. A reply echoing "A5" to an
        // "A0" is also rejected.
        QTest::newRow("open sensor") << 0 << QByteArray();
        QTest::newRow("shorted sensor") << 255 << QByteArray();
        QTest::newRow("wrong echo") << -1 << QByteArray("A5");
    }
    void invalidReadingsEndTheControl()
    {
        QFETCH(int, stuck);
        QFETCH(QByteArray, echo);
        OpenPort();
        BeginHeldAt(120);
        NextPoll();
        board->clearLog();
        if (stuck >= 0)
            board->setStuckTh2(stuck);
        else
            board->setNextEcho(echo);
        NextPoll();
        TimeSeam::Advance(100);
        // The invalid reading stops the control, sends a single "A1", and adds " The heater is
        // off." to the message once the switch-off has settled.
        QCOMPARE(sink->texts(), QStringList{kInvalid + " The heater is off."});
        QCOMPARE(board->commands(), (QList<QByteArray>{"A0", "A1"}));
        QVERIFY(!w->booTh2ControlRunning);
        TimeSeam::Advance(3000);
        QCOMPARE(board->commands(), (QList<QByteArray>{"A0", "A1"}));
    }

    void refusedSendDuringTheControlSwitchesOff()
    {
        OpenPort();
        BeginHeldAt(120);
        NextPoll();
        board->clearLog();
        // With a 400 delay the poll sent at 1000 is still unanswered when the hand command is
        // pressed.
        board->setReplyDelayMs(400);
        TimeSeam::Advance(1000);  // the poll is out, its reply not yet in
        QVERIFY(w->booHeaterWaitingForReply);
        // A hand command during the control is refused. Before that refusal is said, the control
        // is switched off.
        w->btnHeaterCmdA[5]->click();
        QCOMPARE(sink->count(), 0);  // the switch-off first
        QVERIFY(!w->booTh2ControlRunning);
        board->setReplyDelayMs(0);
        TimeSeam::Advance(3000);
        // The abandoned poll's late reply is dropped, no confirmation: the "A1"'s own reply confirms it.
        QCOMPARE(board->commands(), (QList<QByteArray>{"A0", "A1"}));
        QCOMPARE(w->intHeaterOffTries, 0);
        QCOMPARE(sink->texts(), QStringList{kWaiting + " The heater is off."});
    }

    void unreachableTargetsAreRefused_data()
    {
        QTest::addColumn<QString>("th2max");
        QTest::addColumn<QString>("th2min");
        QTest::newRow("max 255") << "255" << "50";
        QTest::newRow("min 0") << "200" << "0";
        QTest::newRow("not a number") << "x" << "50";
        // 1e300 reads as a number but overflows the count. That is reported by the begin routine,
        // not as a typing fault.
        QTest::newRow("beyond any count") << "1e300" << "50";
    }
    void unreachableTargetsAreRefused()
    {
        QFETCH(QString, th2max);
        QFETCH(QString, th2min);
        OpenPort();
        w->Text_th2_max->setText(th2max);
        w->Text_th2_min->setText(th2min);
        w->btnBeginSinusoidalThermalTest->click();
        // A text that is no number is said as such, naming its box, and nothing starts.
        const QString said = th2max == "1e300" ? QStringLiteral("error in sub BeginTh2ControlledCycle\roverflow")
                             : th2max == "x"   ? QStringLiteral("\"x\" in th2 max is not a number (type it without group "
                                                                "separators). Th2 max keeps its last value.")
                                               : QStringLiteral("th2 max and min must be 1 to 254.");
        QCOMPARE(sink->texts(), QStringList{said});
        QVERIFY(!w->booTh2ControlRunning);
        TimeSeam::Advance(3000);
        // Nothing reaches the board, not even a poll, although the port is open.
        QVERIFY(board->commands().isEmpty());
    }

    void logIntervalZeroStillStarts()
    {
        OpenPort();
        w->TextSinusoidalTestLog_th2IntervalSeconds->setText("0");
        w->btnBeginSinusoidalThermalTest->click();
        // An interval of 0 fails the goal curve, but the cycle still starts and polls.
        QCOMPARE(sink->texts(), QStringList{"error in sub DrawTestGoalGraph\rgoal curve"});
        QVERIFY(w->booTh2ControlRunning);
        // The axes are drawn even though the curve failed.
        QVERIFY(NearPixel(Pic(), w->lngGraphX0, w->lngGraphY0 - w->lngGraphYLen / 2, QColor(Qt::black)));
        NextPoll();
        QCOMPARE(w->TextCurrentTestSec->text(), QString("1"));
    }

    void steppedProgramWithoutLengthPlotsAtTheStart()
    {
        OpenPort();
        // A stepped program running takes its target from the step, 130, in place of the held 120.
        // A length of "0" hours gives no goal curve.
        w->booSteppedThermalTestRunning = true;
        w->douStepTh2Target = 130;
        BeginHeldAt(120, "0");
        for (int poll = 0; poll < 5; ++poll)
            NextPoll();
        QCOMPARE(sink->count(), 0);
        QVERIFY(w->booTh2ControlRunning);
        QCOMPARE(w->TextCurrentTarget_th2->text(), QString("130.00 cnt"));
        // Only the axes: no goal curve, the plot at the axis start.
        QVERIFY(!NearPixel(Pic(), w->lngGraphX0 + w->lngGraphXLen / 2, w->lngGraphY0 - w->lngGraphYLen / 2,
                           QColor(Qt::black)));
        // The plot mark sits at the start of the axis.
        QVERIFY(NearPixel(Pic(), w->lngGraphX0, w->lngGraphY0 + w->lngGraphYLen / 40.0, QColor(Qt::black)));
        w->booSteppedThermalTestRunning = false;
    }

    void closingMidCycleSwitchesOffFirst()
    {
        OpenPort();
        BeginHeldAt(120);
        NextPoll();
        board->clearLog();
        w->close();
        // Closing mid-cycle sends only "A1" before the port closes, and says nothing.
        QCOMPARE(board->commands(), QList<QByteArray>{"A1"});
        QCOMPARE(settings->values.value(kPortKey), QString("6"));
        QVERIFY(!w->MSCommColormtrHeaterControl->portOpen());
        QCOMPARE(sink->count(), 0);
    }

    // Heats from 77 F toward th2 100: direction on the tenth poll, power on the eleventh.
    void HeatingTowardTh2_100()
    {
        OpenPort();
        BeginHeldAt(100);
        for (int poll = 1; poll <= 11; ++poll)
            NextPoll();
        QVERIFY(board->powerOn() && board->hot());
        board->clearLog();
    }

    void vanishedBoardCountsAsClosed()
    {
        HeatingTowardTh2_100();
        board->vanish();
        TimeSeam::Advance(1200);
        // Shortly after the board is gone, the window has either seen the port close or is still
        // waiting for a reply.
        QVERIFY(!w->MSCommColormtrHeaterControl->portOpen() || w->booHeaterWaitingForReply);
        TimeSeam::Advance(3000);
        QVERIFY(!w->booTh2ControlRunning);
        QVERIFY(!w->TimerCalHeater->isActive());
        // The element was powered and no "A1" could go out: the operator is told.
        QVERIFY2(!sink->texts().filter(kNoOff).isEmpty(), qPrintable(sink->texts().join(" | ")));
        QCOMPARE(w->TextCoolHeatIndicator->text(), QString("Heat may be ON"));
        // The board is restarted and port 6 is mapped to its path again, so the shared rig serves
        // the tests that follow.
        QVERIFY(board->start());
        settings->values["Ports/Comm6"] = board->devicePath();
    }

    void commPressedMidCycle()
    {
        HeatingTowardTh2_100();
        // A number with no device: refused before the board's port is touched; the control goes on.
        w->TextCommQHeatControllerNo->setText("9");
        w->btnTryHeaterComm->click();
        QCOMPARE(sink->texts(), QStringList{"error in sub btnTryHeaterComm_Click\rno such port"});
        QVERIFY(w->MSCommColormtrHeaterControl->portOpen());
        QVERIFY(w->booTh2ControlRunning);
        NextPoll();
        sink->clear();
        board->clearLog();
        // A number with a device: the element is switched off, confirmed, before the port closes.
        w->TextCommQHeatControllerNo->setText("7");
        w->btnTryHeaterComm->click();
        QCOMPARE(board->commands().last(), QByteArray("A1"));
        QVERIFY(!board->powerOn());
        QVERIFY(!w->booTh2ControlRunning);
        // The cycle the press ended is said.
        QCOMPARE(sink->texts(), (QStringList{"The thermal cycle was stopped: the heater board's port is opened again.",
                                             "Comm port 7 did not open."}));
        TimeSeam::Advance(3000);
        QVERIFY(!board->powerOn());
    }

    void conversions()
    {
        // 124 counts is 77 F. The simulator clamps very hot temperatures to 0 counts and very cold
        // ones to 255.
        QCOMPARE(FormCalHeaterControl::TellMeDegF_String_From_th2(124), QString("77.00"));
        QCOMPARE(FormCalHeaterControl::TellMeDegF_String_From_th2(200), QString("29.88"));
        QVERIFY(std::abs(FormCalHeaterControl::TellMe_th2_FromDegF(70) - 135.290322) < 1e-5);
        QCOMPARE(SimHeaterBoard::Th2OfDegF(77), 124);
        QCOMPARE(SimHeaterBoard::Th2OfDegF(500), 0);
        QCOMPARE(SimHeaterBoard::Th2OfDegF(-200), 255);
    }

    void formLooksRight()
    {
        QCOMPARE(w->windowTitle(), QString("Form Cal Heater and OL462 Control"));
        QCOMPARE(w->FrameHeaterControl->title(), QString("Cali Heater Control is a Q10 PCB .      Ports -> 12v Relays"));
        QCOMPARE(w->btnHeaterCmdA[5]->parentWidget(), w->btnHeaterCmdA[1]->parentWidget());
        QCOMPARE(w->btnHeaterCmdA[6]->parentWidget(), w->btnHeaterCmdA[2]->parentWidget());
        QCOMPARE(w->btnHeaterCmdA[9]->parentWidget(), w->FrameHeaterControl);
        QCOMPARE(w->btnHeaterCmdA[10]->parentWidget(), w->FrameHeaterControl);
        // The window is shown and given time to lay out before its geometry is measured.
        w->show();
        QTest::qWait(50);
        BeginHeldAt(120);
        sink->clear();
        // A picture of the form is saved only when that environment variable is set.
        if (!qEnvironmentVariableIsEmpty("HEATER_FORM_PNG"))
            w->grab().save(qEnvironmentVariable("HEATER_FORM_PNG"));
        const QStringList problems = OverlapsAndCutCaptions(w.get(), {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        // The longest word the indicator shows fits it (frame and margins, 4 px a side).
        for (const QString& shown : {QStringLiteral("Heat may be ON"), QStringLiteral("coasting"), QStringLiteral("heating")})
            QVERIFY2(w->TextCoolHeatIndicator->fontMetrics().horizontalAdvance(shown) + 8 <= w->TextCoolHeatIndicator->width(),
                     qPrintable(shown));
    }
};

// QTEST_MAIN runs every private slot in the order declared, with init and cleanup around each.
QTEST_MAIN(TestHeaterControl)
#include "tst_heatercontrol.moc"
