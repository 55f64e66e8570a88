// Stepped thermal programs run by the heater window against the simulated light source
// and heater board over pseudo-terminals, on the virtual clock: the checks and totals at
// "Run", the status query between lines and the two end lines, each line kind, the waits,
// "Set deg F" and the th2 control, hand commands during a wait, "End" and closing.
#include "factory/FormCalHeaterControl.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"
#include "factory/ClockedInstruments.h"
#include "sim/SimHeaterBoard.h"
#include "sim/SimLightSource.h"
#include "support/TestSupport.h"

#include <QListWidget>
#include <QRadioButton>
#include <QtTest>
#include <memory>

namespace {
// Returns the elements equal to item, in their order; the tests take its size to count how often
// one command went to the board, such as the three "A1" tries.
QList<QByteArray> Only(const QList<QByteArray>& list, const QByteArray& item)
{
    QList<QByteArray> out;
    for (const QByteArray& e : list)
        if (e == item)
            out << e;
    return out;
}
} // namespace

// Each test slot gets a fresh window and message sink from init, over one instrument rig that is
// kept for the whole run and reset before every test; the tests press the window's buttons and
// read its widgets and flags directly.
class TestSteppedProgram : public QObject {
    Q_OBJECT
    ClockedInstruments* rig = nullptr;
    // board and source point into rig's members, so they are valid only from initTestCase until
    // cleanupTestCase deletes the rig.
    SimHeaterBoard* board = nullptr;
    SimLightSource* source = nullptr;
    // The sink is made before the window in init and destroyed after it in cleanup, so anything
    // the window says while closing or being destroyed still lands in a live sink.
    std::unique_ptr<ScriptedMessageSink> sink;
    std::unique_ptr<FormCalHeaterControl> w;

    // Both default to true; missingPorts passes false to leave a port closed, so the check at
    // "Run" has something to report.
    void OpenPorts(bool heater = true, bool lightSource = true)
    {
        if (heater)
            OpenHeaterPort(*w);
        if (lightSource)
            OpenLightSourcePort(*w, *source);
    }
    // Only appends lines and clicks nothing, so unlike Run it can also add lines to a program that
    // is already running.
    void Program(const QStringList& lines)
    {
        for (const QString& l : lines)
            w->AddItemToListThermalTestControl(l);
    }
    void Run(const QStringList& lines)
    {
        Program(lines);
        w->btnRunSteppedThermalTest->click();
    }
    // Advances the virtual clock until the running flag clears; it returns false if limitMs (60 s
    // of virtual time by default) runs out first, which the callers' QVERIFY turns into a failure
    // instead of a hang.
    bool RunsToTheEnd(qint64 limitMs = 60'000)
    {
        return TimeSeam::AdvanceUntil([this] { return !w->booSteppedThermalTestRunning; }, limitMs);
    }
    // The source's lamp and shutter switched with the window's buttons, before a program.
    void SwitchAtTheSource(bool lampOn, bool shutterOpen)
    {
        // A button is clicked only when its state is wanted, so the requested state is reached
        // only from lamp off and shutter closed; the 300 ms lets the source answer each toggle.
        if (lampOn) {
            w->btnToggleLamp->click();
            TimeSeam::Advance(300);
        }
        if (shutterOpen) {
            w->btnToggleShutter->click();
            TimeSeam::Advance(300);
        }
        // A QCOMPARE inside a helper returns only from the helper on failure, though the failure
        // is still recorded.
        QCOMPARE(source->lampOn(), lampOn);
        QCOMPARE(source->shutterOpen(), shutterOpen);
        // Clearing the log here means that Sent() in the tests holds only what the program sends,
        // not these starting toggles.
        source->clearLog();
    }
    // False on an empty status list; only the last entry counts.
    bool Done() const { return w->ListStatus->count() > 0 && w->ListStatus->item(w->ListStatus->count() - 1)->text() == "Test is Done"; }
    QList<QByteArray> Sent() const { return source->commands(); }
    bool ManualControlsEnabled() const
    {
        // The heater command buttons checked are indices 9, 1, 2, 5 and 6 of btnHeaterCmdA.
        return w->btnSetDegK->isEnabled() && w->btn_Set_fL_target->isEnabled() && w->btnToggleShutter->isEnabled()
            && w->btnToggleLamp->isEnabled() && w->btnHeaterCmdA.at(9)->isEnabled() && w->btnHeaterCmdA.at(1)->isEnabled()
            && w->btnHeaterCmdA.at(2)->isEnabled() && w->btnHeaterCmdA.at(5)->isEnabled()
            && w->btnHeaterCmdA.at(6)->isEnabled() && w->btnTryHeaterComm->isEnabled() && w->btnSelectOL462Comm->isEnabled();
    }
    bool ManualControlsDisabled() const
    {
        // This is not the negation of ManualControlsEnabled: both return false when only some of
        // these controls are enabled, so each is asserted on its own.
        return !w->btnSetDegK->isEnabled() && !w->btn_Set_fL_target->isEnabled() && !w->btnToggleShutter->isEnabled()
            && !w->btnToggleLamp->isEnabled() && !w->btnHeaterCmdA.at(9)->isEnabled() && !w->btnHeaterCmdA.at(1)->isEnabled()
            && !w->btnHeaterCmdA.at(2)->isEnabled() && !w->btnHeaterCmdA.at(5)->isEnabled()
            && !w->btnHeaterCmdA.at(6)->isEnabled() && !w->btnTryHeaterComm->isEnabled() && !w->btnSelectOL462Comm->isEnabled();
    }

private slots:
    void initTestCase()
    {
        // One rig serves the whole run: it is allocated here and deleted in cleanupTestCase, and
        // init only resets it.
        rig = new ClockedInstruments;
        board = &rig->board;
        source = &rig->source;
    }
    void cleanupTestCase() { delete rig; }
    void init()
    {
        rig->reset();
        source->setFL(50);
        sink = std::make_unique<ScriptedMessageSink>();
        w = std::make_unique<FormCalHeaterControl>();
        w->Form_Load();
    }
    void cleanup()
    {
        // The window goes first and the sink second.
        w.reset();
        sink.reset();
        // The clock then runs 500 ms with no window, before the next init resets the rig.
        TimeSeam::Advance(500);
    }

    void emptyListDoesNothing()
    {
        // Both ports are open, so the empty list is the only reason nothing runs: there is no
        // message, and no traffic reaches the source even after a second.
        OpenPorts();
        w->btnRunSteppedThermalTest->click();
        QVERIFY(!w->booSteppedThermalTestRunning);
        QCOMPARE(sink->count(), 0);
        TimeSeam::Advance(1000);
        QVERIFY(source->log().isEmpty());
    }

    void totalsAndTh2Boxes()
    {
        // "Wait: 1 hour" gives 3600 s, shown with its hours to two places (3600/3600 = 1.00); the
        // run stops at the first status query, but the totals are already filled by then.
        Program({"Wait: 1 hour"});
        w->btnRunSteppedThermalTest->click();
        QCOMPARE(w->TextTotalTestSec->text(), QString("3600   (1.00 hrs)"));
        QCOMPARE(w->Text_th2_max->text(), QString("0"));
        // The test-hours box reads "0" for this program, while the program below, which has a Set
        // deg F line, gets 0.0361 hrs.
        QCOMPARE(w->TextThermalTestHours->text(), QString("0"));
        // No light-source line: no port is checked at the start, but the status query finds it
        // closed, and the program cannot go on.
        QCOMPARE(sink->texts(), QStringList{"OL462 comm port must be opened first. The thermal test program was stopped."});
        QVERIFY(!w->booSteppedThermalTestRunning);
        sink->clear();
        w->btnEraseAll->click();
        // Worked totals: the wait is 120 s of the 130 s total, so the other two lines count for 10
        // s together; 130/3600 is 0.0361 hrs to four places and 0.04 to two. The th2 value 135.3
        // is both the max and the min because it is the only one given.
        Program({"Set deg F: 70    (th2 = 135.3)", "Wait: 2 min", "Log Olvan Routine A"});
        w->btnRunSteppedThermalTest->click();
        QCOMPARE(w->Text_th2_max->text(), QString("135.3"));
        QCOMPARE(w->Text_th2_min->text(), QString("135.3"));
        QCOMPARE(w->TextThermalTestHours->text(), QString("0.0361 hrs"));
        QCOMPARE(w->TextTotalTestSec->text(), QString("130   (0.04 hrs)"));
        // Both ports are closed, yet only the heater is named: this program has no light-source
        // line, unlike the both-closed row of missingPorts.
        QCOMPARE(sink->texts(), QStringList{"Need to open comm port for Heater."});
    }

    void missingPorts_data()
    {
        QTest::addColumn<bool>("heater");
        QTest::addColumn<bool>("lightSource");
        QTest::addColumn<QString>("message");
        // Each row leaves at least one port closed; the program has a light-source line and a Set
        // deg F line, and the message names exactly the ports that are closed.
        QTest::newRow("both closed") << false << false << "Need to open comm ports for both Heater and OL462";
        QTest::newRow("light source closed") << true << false << "Need to open comm port for OL462";
        QTest::newRow("heater closed") << false << true << "Need to open comm port for Heater.";
    }
    void missingPorts()
    {
        QFETCH(bool, heater);
        QFETCH(bool, lightSource);
        QFETCH(QString, message);
        OpenPorts(heater, lightSource);
        Run({"OL462 Lamp On", "Set deg F: 70    (th2 = 135.3)"});
        QCOMPARE(sink->texts(), QStringList{message});
        QVERIFY(!w->booSteppedThermalTestRunning);
        // The refusal comes before anything goes to the source.
        QVERIFY(source->log().isEmpty());
    }

    void setDegFAddedDuringARunIsRefusedAndEndsIt()
    {
        OpenPorts();
        // "Set deg F: 80" carries no th2 value in parentheses, yet the th2 control is running
        // within 5 s.
        Run({"Set deg F: 80", "Wait: 20 sec"});
        TimeSeam::Advance(5000);
        QVERIFY(w->booTh2ControlRunning);
        // These lines are appended while the first program runs; "Set deg F: 300" was never
        // checked at "Run", so the refusal comes only when the program reaches it, after the 20 s
        // wait.
        Program({"Set deg F: 300", "Wait: 2 hrs"});
        QVERIFY(TimeSeam::AdvanceUntil([this] { return !w->booSteppedThermalTestRunning; }, 30'000));
        QVERIFY(!w->booTh2ControlRunning);
        QVERIFY(!w->TimerThermalTestSecondClick->isActive());
        // 3 s are allowed for the heater to be switched off: the last board command is "A1" and
        // the board's power is off.
        TimeSeam::Advance(3000);
        QCOMPARE(board->commands().last(), QByteArray("A1"));
        QVERIFY(!board->powerOn());
        // Said once the element is switched off.
        QCOMPARE(sink->texts(), QStringList{"Set deg F out of range: Set deg F: 300 The thermal test program was stopped."
                                            " The heater is off."});
        QVERIFY(ManualControlsEnabled());
    }

    void setDegFOutOfRangeStopsRun()
    {
        OpenPorts();
        // Refused at "Run": the message has no "stopped" or "heater" tail, unlike the mid-run
        // refusal above, and nothing reaches the source.
        Run({"Set deg F: 200"});
        QCOMPARE(sink->texts(), QStringList{"Set deg F out of range: Set deg F: 200"});
        QVERIFY(!w->booSteppedThermalTestRunning);
        QVERIFY(source->log().isEmpty());
    }

    void twoSecondWaitAlone_data()
    {
        QTest::addColumn<bool>("lampOn");
        QTest::newRow("lamp off") << false;
        QTest::newRow("lamp on") << true;
    }
    void twoSecondWaitAlone()
    {
        QFETCH(bool, lampOn);
        OpenPorts();
        SwitchAtTheSource(lampOn, false);
        // Run disables the manual controls at once; within 100 ms the first status query "l" has
        // gone out.
        Run({"Wait: 2 sec"});
        QVERIFY(ManualControlsDisabled());
        TimeSeam::Advance(100);
        QCOMPARE(Sent(), QList<QByteArray>{"l"});
        TimeSeam::Advance(1000);
        // Worked countdown: 1.1 s in, 1 s is left and 1/3600 = 0.0003 hrs; at 2.1 s it reads 0. No
        // second query goes out during the wait.
        QCOMPARE(w->TextNowTestSec->text(), QString("1   (0.0003 hrs)"));
        QCOMPARE(Sent(), QList<QByteArray>{"l"});
        TimeSeam::Advance(1000);
        QCOMPARE(w->TextNowTestSec->text(), QString("0   (0.0000 hrs)"));
        QVERIFY(RunsToTheEnd());
        // Four status queries go out with the lamp off; with it lit, the closing lamp-off adds one
        // "B" among them.
        const QList<QByteArray> expected = lampOn ? QList<QByteArray>{"l", "l", "B", "l", "l"}
                                                  : QList<QByteArray>{"l", "l", "l", "l"};
        QCOMPARE(Sent(), expected);
        QVERIFY(!source->lampOn());  // every program ends with the lamp off
        QVERIFY(Done());
        QVERIFY(ManualControlsEnabled());
        TimeSeam::Advance(200);
        // The window's end sends the board only "A1", though the program had no Set deg F line,
        // and it says nothing.
        QCOMPARE(board->commands(), QList<QByteArray>{"A1"});
        QCOMPARE(sink->count(), 0);
    }

    void linesOfNoKindCostOneStatusQuery_data()
    {
        QTest::addColumn<QString>("line");
        // Each row's line is of no kind the program acts on: a comment, dashes, a bare letter and
        // routine B.
        QTest::newRow("comment") << "_**_ a comment";
        QTest::newRow("dashes") << "   --------------";
        QTest::newRow("x") << "x";
        QTest::newRow("Log B") << "Log Olvan Routine B";
    }
    void linesOfNoKindCostOneStatusQuery()
    {
        QFETCH(QString, line);
        OpenPorts();
        Run({line});
        QVERIFY(RunsToTheEnd());
        // One such line gives four queries and a second adds exactly one, so each of these lines
        // costs one status query and nothing else.
        QCOMPARE(Sent(), (QList<QByteArray>{"l", "l", "l", "l"}));
        w->btnEraseAll->click();
        // The log is cleared so that the second count starts from zero.
        source->clearLog();
        Run({line, line});
        QVERIFY(RunsToTheEnd());
        QCOMPARE(Sent(), (QList<QByteArray>{"l", "l", "l", "l", "l"}));
    }

    void zeroSecondWaitEndsAfterOneTick()
    {
        OpenPorts();
        Run({"Wait: 0 sec"});
        TimeSeam::Advance(1100);
        // A 0 s wait still takes one tick: after 1.1 s the countdown shows -1 (-1/3600 = -0.0003
        // hrs), and the program ends with the same four queries as a lone 2 s wait with the lamp
        // off.
        QCOMPARE(w->TextNowTestSec->text(), QString("-1   (-0.0003 hrs)"));
        QVERIFY(RunsToTheEnd());
        QCOMPARE(Sent().size(), 4);
    }

    void lightSourceLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("lampOn");
        QTest::addColumn<bool>("shutterOpen");
        QTest::addColumn<QByteArray>("sent");
        // fL values go out as "L" followed by the value in two-decimal scientific form, so 10
        // gives "L 1.00E+01" and 0.05 gives "L 5.00E-02". An empty sent value means the source
        // already is as the line names, so no toggle is needed.
        QTest::newRow("fL 10") << "OL462 Set fL:  10" << false << false << QByteArray("L 1.00E+01");
        QTest::newRow("fL 0.05") << "OL462 Set fL:  0.05" << false << false << QByteArray("L 5.00E-02");
        QTest::newRow("lamp on, off") << "OL462 Lamp On" << false << false << QByteArray("B");
        QTest::newRow("lamp on, on") << "OL462 Lamp On" << true << false << QByteArray();
        QTest::newRow("shutter open, closed") << "OL462 Shutter Open" << false << false << QByteArray("S");
        QTest::newRow("shutter open, open") << "OL462 Shutter Open" << false << true << QByteArray();
        QTest::newRow("shutter close, open") << "OL462 Shutter Close" << false << true << QByteArray("S");
        QTest::newRow("shutter close, closed") << "OL462 Shutter Close" << false << false << QByteArray();
        QTest::newRow("freeze") << "OL462 Freeze Aperture" << false << false << QByteArray("A");
        QTest::newRow("status") << "OL462 Status?" << false << false << QByteArray("l");
    }
    void lightSourceLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, lampOn);
        QFETCH(bool, shutterOpen);
        QFETCH(QByteArray, sent);
        OpenPorts();
        SwitchAtTheSource(lampOn, shutterOpen);
        Run({line});
        TimeSeam::Advance(150);  // the first status query, then the line
        // When the line sends nothing, the next command is the status query of the following step,
        // so the second entry is "l".
        const QList<QByteArray> expected{"l", sent.isEmpty() ? QByteArray("l") : sent};
        QCOMPARE(Sent(), expected);
        // A lamp or shutter line leaves the source as it names.
        if (line.contains("Lamp"))
            QCOMPARE(source->lampOn(), line.endsWith("On"));
        if (line.contains("Shutter"))
            QCOMPARE(source->shutterOpen(), line.endsWith("Open"));
        if (line.contains("Set fL"))
            QCOMPARE(w->douOL462fLTarget, line.endsWith("10") ? 10.0 : 0.05);
        // The program is ended here rather than run out; only its first two commands are checked.
        w->btnEndSteppedThermalTest->click();
    }

    void lampAndShutterProgramsLeaveTheSourceAsTheyName_data()
    {
        QTest::addColumn<bool>("lampBefore");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<QByteArray>>("toggles");  // "B" and "S" as they went out
        QTest::addColumn<bool>("shutterAfter");
        // Worked rows: in "lamp on, then the end" the line's "B" lights the lamp and the closing
        // lamp-off sends the second. In "lamp on twice" the second line finds the lamp lit and
        // sends nothing. "lamp on before run" sends only the closing "B", and "lamp off, lit
        // before run" sends only the line's "B". The last column is the shutter afterwards: the
        // close switches only the lamp, so an open shutter stays open.
        QTest::newRow("lamp on, then the end") << false << QStringList{"OL462 Lamp On", "Wait: 2 sec"}
                                               << QList<QByteArray>{"B", "B"} << false;
        QTest::newRow("lamp on twice") << false
                                       << QStringList{"OL462 Lamp On", "Wait: 1 sec", "OL462 Lamp On", "Wait: 1 sec"}
                                       << QList<QByteArray>{"B", "B"} << false;
        QTest::newRow("lamp on before run") << true << QStringList{"OL462 Lamp On", "Wait: 1 sec"}
                                            << QList<QByteArray>{"B"} << false;
        QTest::newRow("lamp off, lit before run") << true << QStringList{"OL462 Lamp Off", "Wait: 1 sec"}
                                                  << QList<QByteArray>{"B"} << false;
        QTest::newRow("shutter open, close")
            << false << QStringList{"OL462 Shutter Open", "Wait: 1 sec", "OL462 Shutter Close"}
            << QList<QByteArray>{"S", "S"} << false;
        QTest::newRow("shutter left open") << false << QStringList{"OL462 Shutter Open", "Wait: 1 sec"}
                                           << QList<QByteArray>{"S"} << true;
    }
    void lampAndShutterProgramsLeaveTheSourceAsTheyName()
    {
        QFETCH(bool, lampBefore);
        QFETCH(QStringList, lines);
        QFETCH(QList<QByteArray>, toggles);
        QFETCH(bool, shutterAfter);
        OpenPorts();
        SwitchAtTheSource(lampBefore, false);
        Run(lines);
        QVERIFY(RunsToTheEnd());
        QVERIFY(Done());
        // Only the toggles are kept, since the number of status queries changes with the number of
        // lines.
        QList<QByteArray> sentToggles;
        for (const QByteArray& c : Sent())
            if (c == "B" || c == "S")
                sentToggles << c;
        QCOMPARE(sentToggles, toggles);
        QVERIFY(!source->lampOn());
        QCOMPARE(source->shutterOpen(), shutterAfter);
        QCOMPARE(sink->count(), 0);
    }

    // From every state a user leaves the source in, each lamp and shutter line leaves the
    // source as it names (or, refused, stops the program and says so), and every program
    // ends with the lamp off, whatever happens to the list during its last line.
    void everyLampAndShutterLineHoldsAndEveryProgramEndsDark_data()
    {
        // Every start is crossed with every program: 6 × 12 = 72 rows.
        QTest::addColumn<bool>("lampAtStart");
        QTest::addColumn<bool>("shutterAtStart");
        QTest::addColumn<bool>("beforeTheWindow");  // set at the source before the window opened
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("edit");          // done while the last line runs
        QTest::addColumn<QByteArray>("refused");    // the source refuses this toggle...
        QTest::addColumn<int>("refusedNth");        // ...the nth time it comes
        // The "before" starts set the source directly with no window, so the new window opens its
        // port without having toggled anything itself.
        struct Start {
            const char* name;
            bool lamp, shutter, before;
        };
        const Start starts[] = {{"dark", false, false, false},
                                {"lit", true, false, false},
                                {"dark, open", false, true, false},
                                {"lit, open", true, true, false},
                                {"lit before the window", true, false, true},
                                {"lit and open before the window", true, true, true}};
        struct Program {
            const char* name;
            QStringList lines;
            QString edit;
            QByteArray refused;
            // Counts only toggles of the refused letter; an empty refused value with 0 means
            // nothing is refused.
            int nth;
        };
        // Lights the lamp, opens and closes the shutter, then switches the lamp off and on again
        // before a final wait.
        const QStringList lampAndShutter{"OL462 Lamp On",       "OL462 Shutter Open", "Wait: 1 sec", "OL462 Shutter Close",
                                         "OL462 Lamp Off",      "OL462 Lamp On",      "Wait: 2 sec"};
        // Ends in a 3 s wait, during which the row's edit is made.
        const QStringList endsInAWait{"OL462 Lamp On", "Wait: 1 sec", "OL462 Shutter Open", "Wait: 3 sec"};
        const Program programs[] = {
            {"lamp on", {"OL462 Lamp On", "Wait: 1 sec"}, "", "", 0},
            {"lamp off", {"OL462 Lamp Off", "Wait: 1 sec"}, "", "", 0},
            {"lamp on off on", {"OL462 Lamp On", "Wait: 1 sec", "OL462 Lamp Off", "OL462 Lamp On", "Wait: 1 sec"}, "", "", 0},
            {"shutter open", {"OL462 Shutter Open", "Wait: 1 sec"}, "", "", 0},
            {"shutter close", {"OL462 Shutter Close", "Wait: 1 sec"}, "", "", 0},
            {"lamp and shutter", lampAndShutter, "", "", 0},
            {"last erased", endsInAWait, "erase last", "", 0},
            {"cleared", endsInAWait, "clear all", "", 0},
            {"first deleted", endsInAWait, "delete first", "", 0},
            {"first lamp toggle refused", lampAndShutter, "", "B", 1},
            {"second lamp toggle refused", {"OL462 Lamp On", "Wait: 1 sec"}, "", "B", 2},
            {"shutter toggle refused", lampAndShutter, "", "S", 1},
        };
        for (const Start& st : starts)
            for (const Program& p : programs)
                QTest::addRow("%s, %s", st.name, p.name)
                    << st.lamp << st.shutter << st.before << p.lines << p.edit << p.refused << p.nth;
    }
    void everyLampAndShutterLineHoldsAndEveryProgramEndsDark()
    {
        QFETCH(bool, lampAtStart);
        QFETCH(bool, shutterAtStart);
        QFETCH(bool, beforeTheWindow);
        QFETCH(QStringList, lines);
        QFETCH(QString, edit);
        QFETCH(QByteArray, refused);
        QFETCH(int, refusedNth);
        if (beforeTheWindow) {
            // The window closed and opened again while the source burns.
            w.reset();
            // The source is set only after the old window is destroyed, and the new window is
            // loaded afterwards.
            source->setLamp(lampAtStart);
            source->setShutterOpen(shutterAtStart);
            w = std::make_unique<FormCalHeaterControl>();
            w->Form_Load();
        }
        OpenPorts();
        if (!beforeTheWindow)
            SwitchAtTheSource(lampAtStart, shutterAtStart);
        source->clearLog();
        // The refusal is armed after the starting toggles and after the log is cleared, so the
        // toggles made by SwitchAtTheSource are never refused.
        if (!refused.isEmpty())
            source->refuseCommand(refused, refusedNth);

        // What the lines name, worked out here: a toggle goes out where the state differs;
        // the refused one stops the program with the source as it was.
        bool lamp = lampAtStart, shutter = shutterAtStart, stopped = false;
        // toggles counts only the refused letter, because the && stops before ++ for any other
        // letter. Worked: for "second lamp toggle refused" from dark, the Lamp On line is the
        // first "B" and the added closing Lamp Off is the second, so the program stops at "OL462
        // Lamp Off". From a lit start the Lamp On line needs no toggle, so only one "B" comes and
        // nothing is refused.
        int toggles = 0;
        QString stoppedAt;
        // The closing lamp-off is modelled as a last line, so a refusal may land on it.
        for (const QString& line : lines + QStringList{"OL462 Lamp Off"}) {
            // Wait lines contain neither word and are skipped.
            bool* state = line.contains("Lamp") ? &lamp : line.contains("Shutter") ? &shutter : nullptr;
            if (!state)
                continue;
            const bool wanted = line.endsWith("On") || line.endsWith("Open");
            if (*state == wanted)
                continue;
            const QByteArray letter = line.contains("Lamp") ? "B" : "S";
            if (letter == refused && ++toggles == refusedNth) {
                stopped = true;
                stoppedAt = line;
                break;
            }
            *state = wanted;
        }

        Run(lines);
        QStringList wrong;
        QString last;
        bool edited = false;
        // Called by AdvanceUntil as the clock runs. It checks each lamp or shutter line once the
        // next status query shows that line is over, makes the row's edit once, and ends the wait
        // when the run flag clears.
        const auto watch = [&] {
            const QString now = w->strThermalTestCurrentLine;
            if (now != last) {
                // A line is over when the status query after it goes out.
                if (now == "OL462 Status?" && (last.contains("Lamp") || last.contains("Shutter"))) {
                    const bool wanted = last.endsWith("On") || last.endsWith("Open");
                    // Mismatches are collected and reported together after the run, since
                    // QVERIFY's bare return cannot sit in a lambda that returns bool.
                    if ((last.contains("Lamp") ? source->lampOn() : source->shutterOpen()) != wanted)
                        wrong << last;
                }
                last = now;
            }
            const int n = w->ListThermalTestControl->count();
            // Fires once, during the last line while the list is still whole; the second-tick
            // timer being active there means the final wait is counting down.
            if (!edit.isEmpty() && !edited && n == lines.size() && w->lngThermalTestLineIndex == n - 1
                && w->TimerThermalTestSecondClick->isActive()) {
                edited = true;
                if (edit == "erase last") {
                    w->btnEraseLast->click();
                } else if (edit == "clear all") {
                    w->btnEraseAll->click();
                } else {
                    // "delete first" selects row 0, then erases the selection.
                    w->ListThermalTestControl->setCurrentRow(0);
                    w->btnEraseSelected->click();
                }
            }
            return !w->booSteppedThermalTestRunning;
        };
        QVERIFY(TimeSeam::AdvanceUntil(watch, 60'000));
        TimeSeam::Advance(1000);  // a stopped program's lamp switch-off
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(" | ")));
        QCOMPARE(edited, !edit.isEmpty());
        QVERIFY(!source->lampOn());
        // The shutter is compared with the model's state because nothing closes it at the end.
        QCOMPARE(source->shutterOpen(), shutter);
        QVERIFY(ManualControlsEnabled());
        // A stopped program is not Done and gives exactly one message, which names the refused
        // line in quotes.
        if (stopped) {
            QVERIFY(!Done());
            QCOMPARE(sink->count(), 1);
            QVERIFY2(sink->texts().first().contains("did not confirm \"" + stoppedAt + "\""), qPrintable(sink->texts().first()));
        } else {
            QVERIFY(Done());
            QCOMPARE(sink->count(), 0);
        }
    }

    // A hand toggle the source refuses is said, and the window keeps what the source holds.
    void refusedHandToggleIsSaid_data()
    {
        QTest::addColumn<QByteArray>("letter");
        QTest::addColumn<QString>("what");
        QTest::newRow("lamp") << QByteArray("B") << "lamp toggle";
        QTest::newRow("shutter") << QByteArray("S") << "shutter toggle";
    }
    void refusedHandToggleIsSaid()
    {
        QFETCH(QByteArray, letter);
        QFETCH(QString, what);
        OpenPorts();
        source->refuseCommand(letter);
        (letter == "B" ? w->btnToggleLamp : w->btnToggleShutter)->click();
        // A second lets the refusal come back before it is checked.
        TimeSeam::Advance(1000);
        QCOMPARE(sink->texts(), QStringList{"The light source did not confirm the " + what + ": it was not done."});
        QVERIFY(!source->lampOn() && !source->shutterOpen());
        // The window's own flags stay false, matching the source rather than the click.
        QVERIFY(!w->booOL462LampOn && !w->booOL462ShutterOpen);
    }

    // The source tells neither lamp nor shutter: the hook-up asks, and the answer is listed.
    void hookUpAsksForLampAndShutter()
    {
        // The lamp is lit before the port opens; the shutter is left closed.
        source->setLamp(true);
        QCOMPARE(OpenLightSourcePort(*w, *source), 2);
        // Item 0 reports the lamp and item 2 the shutter; item 1 is not checked.
        QCOMPARE(w->ListStatus->item(0)->text(), QString("Lamp ON -  steady"));
        QCOMPARE(w->ListStatus->item(2)->text(), QString("Shutter closed"));
        QCOMPARE(sink->count(), 0);
    }

    void unrecognizedLightSourceLineEndsTheProgram()
    {
        OpenPorts();
        // With no colon after "Wait", the first line is not a wait: it is taken as a light-source
        // line that no command fits. The program stops after only the first status query, and no
        // closing lines run, so nothing more goes to the source.
        Run({"Wait OL462 5 sec", "Wait: 1 sec"});
        TimeSeam::Advance(3000);
        QCOMPARE(sink->texts(), QStringList{"unrecognized OL462 command The thermal test program was stopped."
                                            " The heater is off."});
        QVERIFY(!w->booSteppedThermalTestRunning);
        QCOMPARE(Sent(), QList<QByteArray>{"l"});
        QVERIFY(ManualControlsEnabled());
    }

    void setDegFStartsTheControlNotEndedByTheLength()
    {
        OpenPorts();
        // The th2 target comes from the parenthesised value, and the control is running within 300
        // ms.
        Run({"Set deg F: 70    (th2 = 135.3)", "Wait: 30 sec"});
        TimeSeam::Advance(300);
        QVERIFY(w->booTh2ControlRunning);
        QCOMPARE(w->douStepTh2Target, 135.3);
        TimeSeam::Advance(20'000);
        QVERIFY(w->booTh2ControlRunning);
        // Over 20 s the board gets at least 15 "A0" commands.
        QVERIFY(Only(board->commands(), "A0").size() >= 15);
        QCOMPARE(w->TextCurrentTarget_th2->text(), QString("135.30 cnt"));
        QCOMPARE(sink->count(), 0);   // the test length (0.0083 h) has passed without ending it
        // The control ends with the program; 3 s later the board's last command is "A1" and
        // TimerCalHeater is stopped.
        QVERIFY(RunsToTheEnd());
        QVERIFY(Done());
        QVERIFY(!w->booTh2ControlRunning);
        TimeSeam::Advance(3000);
        QCOMPARE(board->commands().last(), QByteArray("A1"));
        QVERIFY(!w->TimerCalHeater->isActive());
        QCOMPARE(sink->count(), 0);
    }

    void handStatusDuringAWait()
    {
        OpenPorts();
        Run({"Wait: 20 sec"});
        // 100 ms covers the first query, and 10 s more passes into the 20 s wait.
        TimeSeam::Advance(100 + 10'000);   // 10 s left
        source->clearLog();
        w->btn_l->click();
        TimeSeam::Advance(300);
        QCOMPARE(Sent(), QList<QByteArray>{"l"});
        // The hand query's reply is not taken as the program's own.
        QVERIFY(!w->booSkipNextProgramStep);
        QCOMPARE(w->lngThermalTestLineIndex, 0L);   // the reply did not advance the program
        TimeSeam::Advance(7'500);                  // 2 s left
        source->clearLog();
        w->btn_l->click();
        TimeSeam::Advance(300);
        // With 2 s left the click sends nothing, and the program still runs to Done.
        QVERIFY(Sent().isEmpty());
        QVERIFY(RunsToTheEnd());
        QVERIFY(Done());
    }

    void endStopsCountdownAndControl()
    {
        OpenPorts();
        SwitchAtTheSource(true, false);
        Run({"Set deg F: 70    (th2 = 135.3)", "Wait: 1 hour"});
        TimeSeam::Advance(5000);
        QVERIFY(w->TimerThermalTestSecondClick->isActive());
        board->clearLog();
        source->clearLog();
        // End acts at once: the timer and the th2 control are both stopped before any clock
        // advance.
        w->btnEndSteppedThermalTest->click();
        QVERIFY(!w->TimerThermalTestSecondClick->isActive());
        QVERIFY(!w->booTh2ControlRunning);
        TimeSeam::Advance(3000);
        QCOMPARE(board->commands(), QList<QByteArray>{"A1"});
        // Unlike the program's own end, End sends nothing to the source.
        QVERIFY(Sent().isEmpty());
        QVERIFY(source->lampOn());   // the lamp keeps its state
        QVERIFY(ManualControlsEnabled());
    }

    // The board falls silent while the element heats during a program: the program stops
    // and says so, and the window keeps saying the element may be on until an "A1" is confirmed.
    void boardLostWhileHeatingStopsTheProgram()
    {
        OpenPorts();
        Run({"Set deg F: 100    (th2 = 86.9)", "Wait: 1 hour"});
        // Waits up to 30 s for the board's power to come on before the board goes silent.
        QVERIFY(TimeSeam::AdvanceUntil([this] { return board->powerOn(); }, 30'000));
        board->setSilent(true);
        board->clearLog();
        // 6 s of silence is enough for the stop and for three unanswered "A1" commands.
        TimeSeam::Advance(6000);
        QVERIFY(!w->booSteppedThermalTestRunning);
        QVERIFY(!w->TimerThermalTestSecondClick->isActive());
        QVERIFY(ManualControlsEnabled());
        // One message, once the three tries of "A1" have gone unanswered.
        QCOMPARE(sink->texts(), (QStringList{"comm timeout while waiting for Heater Comm reply. The thermal test program was stopped."
                                             " Heat may be ON: Heater did not confirm OFF. Switch it off by hand."}));
        QCOMPARE(Only(board->commands(), "A1").size(), 3);
        QCOMPARE(board->commands().last(), QByteArray("A1"));
        // Ten more seconds change nothing: the warning stays, and the program is not Done.
        TimeSeam::Advance(10'000);
        QCOMPARE(w->TextCoolHeatIndicator->text(), QString("Heat may be ON"));
        QVERIFY(!Done());
        // The board back: the "A1" sent by hand is confirmed, and the warning goes.
        board->setSilent(false);
        w->btnHeaterCmdA[1]->click();
        TimeSeam::Advance(300);
        QCOMPARE(w->TextCoolHeatIndicator->text(), QString("Heat Off"));
        QVERIFY(!w->booHeaterMayBeOn);
        // No second message comes when the "A1" is confirmed.
        QCOMPARE(sink->count(), 1);
    }

    // Closing the window (its close box, as a logout's signal does) mid-program ends it as
    // "End" does, the heater off; a lit lamp is switched off as the program's last line would,
    // and a message says so (and whether the source confirmed it).
    void closingMidProgramEndsIt_data()
    {
        QTest::addColumn<bool>("lampLit");
        QTest::addColumn<bool>("sourceAnswers");
        QTest::addColumn<QString>("message");   // empty: none
        // The base message; a silent source adds a second sentence to it.
        const QString closed = "The heater window was closed during the thermal test program: its lamp-off line was "
                               "sent. The thermal test program was stopped. The heater is off.";
        QTest::newRow("lamp off") << false << true << QString();
        QTest::newRow("lamp lit") << true << true << closed;
        QTest::newRow("lamp lit, the source silent")
            << true << false
            << closed + " The light source did not confirm its lamp off: the lamp may still be on.";
    }
    void closingMidProgramEndsIt()
    {
        QFETCH(bool, lampLit);
        QFETCH(bool, sourceAnswers);
        QFETCH(QString, message);
        OpenPorts();
        SwitchAtTheSource(lampLit, false);
        Run({"Set deg F: 70    (th2 = 135.3)", "Wait: 1 hour"});
        TimeSeam::Advance(5000);
        QVERIFY(w->booSteppedThermalTestRunning);
        board->clearLog();
        source->clearLog();
        // Silence is set only after the run has started, so the program's start still gets its
        // answers.
        source->setSilent(!sourceAnswers);
        // What the board and the source had been sent by the time the message stood open.
        QList<QByteArray> boardWhenSaid, sourceWhenSaid;
        // The queued entry's callback records both logs while the message is shown. Because close
        // runs synchronously, every check follows w->close() with no clock advance.
        sink->queue({0, 200, [&] {
                         boardWhenSaid = board->commands();
                         sourceWhenSaid = Sent();
                     }});
        w->close();
        if (!message.isEmpty()) {
            QCOMPARE(boardWhenSaid, QList<QByteArray>{"A1"});
            // The lamp-off "B" went out before the message was shown.
            QCOMPARE(int(sourceWhenSaid.count("B")), 1);
        }
        QVERIFY(!w->booSteppedThermalTestRunning);
        QVERIFY(!w->TimerThermalTestSecondClick->isActive());
        QCOMPARE(board->commands(), QList<QByteArray>{"A1"});
        QCOMPARE(int(Sent().count("B")), lampLit ? 1 : 0);
        if (sourceAnswers)
            QVERIFY(!source->lampOn());   // a silent source may have carried it out unconfirmed
        QCOMPARE(sink->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // 3 s later the board has still had only one "A1", and no further message has come.
        TimeSeam::Advance(3000);
        QCOMPARE(board->commands(), QList<QByteArray>{"A1"});
        QCOMPARE(sink->count(), message.isEmpty() ? 0 : 1);
        source->setSilent(false);
        sink->clear();   // the held answer, unused when nothing was said
    }

    void closedLightSourceStopsTheFirstQuery()
    {
        // No port is opened, and the message comes at once from Run.
        Run({"Wait: 1 sec"});
        QCOMPARE(sink->texts(), QStringList{"OL462 comm port must be opened first. The thermal test program was stopped."});
        TimeSeam::Advance(3000);
        QVERIFY(!w->booSteppedThermalTestRunning);
        // An index of -1 means that no program line was reached.
        QCOMPARE(w->lngThermalTestLineIndex, -1L);
        QVERIFY(ManualControlsEnabled());
    }
};

// QTEST_MAIN supplies main; the .moc include is needed because this Q_OBJECT class is declared in
// a .cpp file.
QTEST_MAIN(TestSteppedProgram)
#include "tst_steppedprogram.moc"
