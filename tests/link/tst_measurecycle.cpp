// The measure cycle and the reply dispatcher, end to end against the simulated head.
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "flicker/modFFT_run.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "patterns/frmMeasPanel.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

QByteArray GoodReply() { return QByteArray::fromHex("4E3552340A40000A38000A033C303E"); }
}

class TestMeasureCycle : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Every test talks to the one simulated head behind head, which initTestCase creates, init
    // resets and cleanupTestCase deletes.
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }

    // The head answers the next "N5" with the good reply spoilt at one byte.
    void SpoilNextReply(int index, char value)
    {
        // The flag is held in a shared pointer so that it outlives this call and every copy of the
        // handler sees the same value: only the first "N5" is spoilt, and each later one is
        // declined by returning false.
        auto spoil = std::make_shared<bool>(true);
        sim().setCommandHandler([this, spoil, index, value](const QByteArray& cmd) {
            // Commands arrive without their trailing carriage return, so a bare "N5" is what
            // matches here.
            if (cmd != "N5" || !*spoil)
                return false;
            *spoil = false;
            QByteArray bad = GoodReply();
            bad[index] = value;
            sim().sendReply(bad);
            return true;
        });
    }

private slots:
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase() { delete head; }
    // Marks the start-up string as received and the matrix as loaded, because measuring with
    // either flag unset restarts the link instead (see measureBeforeTheStartupRestartsInstead).
    // The identity matrix makes the corrected reading equal the head's reading.
    void init()
    {
        head->reset();
        gbooStartupStringReceived = true;
        gbooMatrixLoaded = true;
        gstrStartupString = "Q-10    1234567 v01.09fB";
        gA = kIdentityMatrix;
        // Button 0 is the "A" range, which the auto-range tests expect to be checked after a
        // return to measuring.
        f().btnRangeSelect[0]->setChecked(true);
    }

    void measureRunsContinuouslyAndHoldStopsIt()
    {
        ScriptedMessageSink sink;
        f().btnMeasure->click();
        QTRY_VERIFY2(CountOf(sim().commands(), "N5") >= 5, qPrintable(QString::fromLatin1(sim().commands().join(" "))));
        QVERIFY(gbooContinuousMeasure);
        QCOMPARE(gdou_cor_Y, 100.0);  // the head's reading through the identity matrix

        // The 300 ms delay keeps a request outstanding, so the Hold below lands while the form is
        // still waiting for a reply.
        sim().setReplyDelay(300);     // the next reply is late
        QTRY_VERIFY(gbooWaitingForClmtrReply);
        f().btnHold->click();
        QVERIFY(!gbooContinuousMeasure);
        QTRY_COMPARE(sim().commands().last(), QByteArray("X"));
        const int sent = int(sim().commands().size());
        // 800 ms is longer than the delay, so the late reply does arrive; it must neither trigger
        // a new command nor raise a message.
        RunFor(800);                  // the late reply comes and is ignored
        QCOMPARE(int(sim().commands().size()), sent);
        QCOMPARE(sink.count(), 0);
    }

    void measureWithoutAPortOnlyAsks_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("USB without a head") << 0;
        QTest::newRow("none") << -1;
    }
    // Port 0 and port -1 must both lead only to the prompt, with nothing written to the head.
    void measureWithoutAPortOnlyAsks()
    {
        QFETCH(int, port);
        gintMScommColormtr1PortNo = port;
        ScriptedMessageSink sink;
        f().btnMeasure_Click();
        QCOMPARE(sink.texts(), QStringList{"You will need to choose a color device or port in the menu 'Colorimeter Comm'"});
        // That menu is on the menu bar itself, and it lists the ports.
        QMenu* named = nullptr;
        // Searches the top-level menu bar actions by title; if several match, the last one found
        // is kept.
        for (QAction* a : f().menuBar()->actions())
            if (a->menu() && a->text() == "Colorimeter Comm")
                named = a->menu();
        QVERIFY(named);
        // At least 16 entries are required, one per selectable port.
        QVERIFY(named->actions().size() >= 16);
        RunFor(100);
        QVERIFY(sim().messages().isEmpty());
    }

    // Three bad replies are each answered by "C" and the request again; the fourth ends it.
    void badRepliesAreRecoveredThenReported()
    {
        ScriptedMessageSink sink;
        QList<int> counts;
        // Records the bad-reply count each time "N5" arrives and answers every one with the last
        // byte replaced, so every reading is rejected.
        sim().setCommandHandler([this, &counts](const QByteArray& cmd) {
            if (cmd != "N5")
                return false;
            counts << gintBadMeasReplyCount;
            QByteArray bad = GoodReply();
            bad[14] = '?';
            sim().sendReply(bad);
            return true;
        });
        f().ReRunMeasure();
        // The long timeout allows for three pauses of timPauseAndReRunQCmd, each of which comes
        // before a resend.
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() == 1, 8000);
        QCOMPARE(sink.texts().at(0), QString("We got several bad responses\rThe colorimeter answered the reading with garbage (on Comm Port 1)."));
        // Trace: bad reply 1 gives count 1, then "C" and "N5"; the same happens for counts 2 and
        // 3; the fourth bad reply gets no "C" and ends in the one message.
        QCOMPARE(sim().commands(), (QList<QByteArray>{"N5", "C", "N5", "C", "N5", "C", "N5"}));
        QCOMPARE(counts, (QList<int>{0, 1, 2, 3}));
        // Waits past any pause to show that no timer was left armed to send again.
        RunFor(1500);  // nothing armed any more
        QCOMPARE(int(sim().commands().size()), 7);
        QCOMPARE(sink.count(), 1);
        QVERIFY(!f().timPauseAndReRunQCmd->isActive());
        // The handler captures the local counts list by reference, so it is removed before that
        // list goes out of scope.
        sim().setCommandHandler({});
    }

    // Hold within the pause after a bad reply: nothing goes out after the "X".
    void holdAfterABadReplyDisarmsTheResend()
    {
        ScriptedMessageSink sink;
        SpoilNextReply(14, '?');
        f().ReRunMeasure();
        // Waiting for "C" puts the Hold inside the pause that comes before the resent "N5".
        QTRY_VERIFY(sim().commands().contains("C"));
        f().btnHold->click();
        RunFor(1500);
        QCOMPARE(sim().commands(), (QList<QByteArray>{"N5", "C", "X"}));
        QVERIFY(!f().timPauseAndReRunQCmd->isActive());
        // Both the resend pause and the message-clearing timer must be stopped for the "X" to be
        // the last command.
        QVERIFY(!f().tmrWaitForMsgToClear->isActive());
        QCOMPARE(sink.count(), 0);
        sim().setCommandHandler({});
    }

    void newRequestClearsTheBadReplyCount()
    {
        ScriptedMessageSink sink;
        // A wrong second echo byte makes the first reply bad; the recovery "C" and a good "N5"
        // follow, and the good reading must bring the count back to zero.
        SpoilNextReply(1, '6');
        f().ReRunMeasure();
        QTRY_VERIFY_WITH_TIMEOUT(CountOf(sim().commands(), "N5") >= 4, 5000);
        QCOMPARE(sim().commands().mid(0, 2), (QList<QByteArray>{"N5", "C"}));
        QTRY_COMPARE(gintBadMeasReplyCount, 0);
        f().TurnOffMeasurementProcess();
        QCOMPARE(sink.count(), 0);
        sim().setCommandHandler({});
    }

    void validityOfAMeasurementReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<bool>("valid");
        const QByteArray good = GoodReply();
        QByteArray badEnd = good; badEnd[14] = '0';
        QByteArray six = good; six[1] = '6';
        QByteArray otherFirst = good; otherFirst[0] = 'M';
        QTest::newRow("good") << good << "Q-10" << true;
        QTest::newRow("wrong last byte") << badEnd << "Q-10" << false;
        QTest::newRow("6 for 5") << six << "Q-10" << false;
        // A head whose identity contains "QV" or "Qv" accepts any second echo byte, but the first
        // echo byte is still checked.
        QTest::newRow("QV head: any second echo") << six << "QV-10" << true;
        QTest::newRow("lower-case v too") << six << "Qv" << true;
        QTest::newRow("QV head: first echo still counts") << otherFirst << "QV-10" << false;
        // Validity looks at the byte at the announced length, so extra bytes after it do not
        // matter.
        QTest::newRow("extra bytes: '>' at the announced length") << good + "xyz" << "Q-10" << true;
        QTest::newRow("short") << good.left(10) << "Q-10" << false;
        QTest::newRow("empty") << QByteArray() << "Q-10" << false;
    }
    // IsColorimeterResponseValid takes no arguments: it reads the start-up identity, the last
    // message, the expected length and the buffer, so all four are set first.
    void validityOfAMeasurementReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, identity);
        QFETCH(bool, valid);
        gstrStartupString = identity;
        gstrClmtrLastMsg = "N5\r";
        gintClmtrExpectedReplyLen = 15;
        gstrAccumCommMsg[0] = reply;
        QCOMPARE(IsColorimeterResponseValid(), valid);
    }

    // Replies of odd lengths to each kind of step: "N5" and then ">" bytes, so the end
    // marker sits at the announced 15th byte only when at least 15 came.
    void oddRepliesToEachStep_data()
    {
        QTest::addColumn<long>("step");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::addColumn<QStringList>("messages");
        const QList<QByteArray> none;
        const QList<QByteArray> recovery{"C"};
        const QStringList quiet;
        // Step 41 answers a short reply with the recovery "C" and reads a reply of 15 bytes or
        // more.
        QTest::newRow("41 empty") << 41L << 0 << false << recovery << quiet;
        QTest::newRow("41 one byte") << 41L << 1 << false << recovery << quiet;
        QTest::newRow("41 one short") << 41L << 14 << false << recovery << quiet;
        QTest::newRow("41 exact") << 41L << 15 << true << none << quiet;
        QTest::newRow("41 long") << 41L << 300 << true << none << quiet;
        // Step 43 reports a short reply to the user instead of recovering.
        QTest::newRow("43 short") << 43L << 2 << false << none << QStringList{"Invalid measurement. No action taken."};
        // A learning reading taken: the next one is asked for.
        QTest::newRow("43 one more") << 43L << 16 << true << QList<QByteArray>{"N5"} << quiet;
        // Frames nobody reads: the stream is stopped.
        QTest::newRow("44 not streaming") << 44L << 300 << false << QList<QByteArray>{"X"} << quiet;
        // Step 53 sends the second range command whatever the reply holds, even a single byte.
        QTest::newRow("53 sends the second range") << 53L << 1 << false << QList<QByteArray>{"J3"} << quiet;
        QTest::newRow("91 window closed") << 91L << 15 << false << none << quiet;
        // Steps 12, 200 and -1 have no handler: nothing is parsed, sent or shown.
        QTest::newRow("12 no handler") << 12L << 15 << false << none << quiet;
        QTest::newRow("200 beyond the table") << 200L << 15 << false << none << quiet;
        QTest::newRow("-1") << -1L << 15 << false << none << quiet;
    }
    void oddRepliesToEachStep()
    {
        QFETCH(long, step);
        QFETCH(int, length);
        QFETCH(bool, parsed);
        QFETCH(QList<QByteArray>, sent);
        QFETCH(QStringList, messages);
        ScriptedMessageSink sink;
        gstrClmtrLastMsg = "N5\r";
        gintClmtrExpectedReplyLen = 15;
        // These flags are cleared so that steps 44 and 91 take their not-streaming and
        // editor-closed branches.
        gbooContinuousMeasure = false;
        gbooFlickerRunning = false;
        gbooFrmCalFileEditMakeWhiteSpecIsOpen = false;
        gstrRangeCmdSecond = PadRangeCmd("J3");
        // -1 is the marker that shows whether a reply was parsed.
        gdouRawX = -1;
        gintLearnWhiteCount = -3;   // a white learning just begun
        // Commands are only recorded, so a reply can never feed the cascade again during the
        // check.
        sim().setSilent(true);      // what is sent is asked for, not answered
        geResponseCascadeStep = step;
        // Example for length 15: "N5", then '>' up to index 12, '0' at 13 and '>' at 14, the end
        // marker at the announced 15th byte. With length 14 that last byte is missing, so the
        // reply fails.
        gstrAccumCommMsg[0] = QByteArray(length, '>');
        if (length >= 2)
            gstrAccumCommMsg[0].replace(0, 2, "N5");
        if (length >= 14)
            gstrAccumCommMsg[0][13] = '0';   // no error: a flagged reading is no reading
        RunAfterGotResponseCascade();
        RunFor(150);
        QCOMPARE(gdouRawX != -1, parsed);
        QCOMPARE(sim().commands(), sent);
        QCOMPARE(sink.texts(), messages);
        // The bad-reply count is 1 exactly when the recovery "C" went out, and only then is the
        // resend pause armed.
        QCOMPARE(gintBadMeasReplyCount, sent == QList<QByteArray>{"C"} ? 1 : 0);
        QCOMPARE(f().timPauseAndReRunQCmd->isActive(), gintBadMeasReplyCount == 1);
        f().TurnOffMeasurementProcess();
    }

    // The flicker stream step: an unparsed frame stays at the head of the buffer; a
    // buffer that runs far behind stops the stream.
    void flickerStreamStep()
    {
        ScriptedMessageSink sink;
        gbooFlickerRunning = true;
        gstrAccumFlickerMsg[0].clear();
        geResponseCascadeStep = 44;
        // A 96-byte frame of filler with no markers.
        gstrAccumCommMsg[0] = QByteArray(96, 'f');
        RunAfterGotResponseCascade();
        // The whole frame moves into the flicker buffer, and the comm buffer and its accumulation
        // timer are cleared.
        QCOMPARE(gstrAccumFlickerMsg[0].size(), 96);
        QVERIFY(gstrAccumCommMsg[0].isEmpty());
        QVERIFY(!f().tmrAccumCommMsg->isActive());
        // A frame without its markers schedules a fresh run.
        QVERIFY(!gbooFlickerRunning);
        QVERIFY(f().tmrWaitThenRunFFTsubroutine->isActive());
        // Stopped so that the scheduled run cannot fire during a later test.
        f().tmrWaitThenRunFFTsubroutine->stop();

        gbooFlickerRunning = true;
        // A 10000-byte backlog counts as running far behind: the user is told and the stream
        // stops.
        gstrAccumCommMsg[0] = QByteArray(10000, 'f');
        RunAfterGotResponseCascade();
        QCOMPARE(sink.texts(), QStringList{"Long pause in processing flicker data. Please restart Flicker if needed."});
        QVERIFY(!gbooFlickerRunning);
        QVERIFY(!f().tmrAccumCommMsg->isActive());

        // Not streaming: nobody reads the frames, so the stream is stopped, not collected.
        gstrAccumFlickerMsg[0].clear();
        // The flicker flag is now false from the step above. Waiting lets the earlier stop
        // commands reach the head before its log is cleared, so only the new "X" is compared.
        RunFor(100);   // the stops sent above reach the head first
        sim().clearMessages();
        gstrAccumCommMsg[0] = QByteArray(96, 'f');
        RunAfterGotResponseCascade();
        QVERIFY(gstrAccumFlickerMsg[0].isEmpty());
        QVERIFY(gstrAccumCommMsg[0].isEmpty());
        QVERIFY(!f().tmrAccumCommMsg->isActive());
        QTRY_COMPARE(sim().commands(), QList<QByteArray>{"X"});
    }

    void codesWithoutAHandlerLeaveTheLinkIdle_data()
    {
        QTest::addColumn<long>("step");
        for (long s : {12L, 31L, 52L, 90L})
            QTest::newRow(qPrintable(QString::number(s))) << s;
    }
    void codesWithoutAHandlerLeaveTheLinkIdle()
    {
        QFETCH(long, step);
        ScriptedMessageSink sink;
        // Sends a padded "J7" that expects a 5-byte reply, and sets the given step to handle it.
        SendCmdToColorimeterAndSetResponseCascade(PadRangeCmd("J7"), 5, step);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        RunFor(200);
        // After a step with no handler, the reply must neither keep the accumulation timer running
        // nor cause another command.
        QVERIFY(!f().tmrAccumCommMsg->isActive());
        QCOMPARE(sim().commands(), QList<QByteArray>{"J7"});
        QCOMPARE(sink.count(), 0);
    }

    void rangeButtonStopsThenSendsTheTwoCommands()
    {
        ScriptedMessageSink sink;
        f().ReRunMeasure();
        QTRY_VERIFY(CountOf(sim().commands(), "N5") >= 2);
        QElapsedTimer clock;
        clock.start();
        qint64 j7At = -1;
        QObject scope;
        // scope is the connection's context, so the connection ends when this function returns;
        // the lambda captures locals by reference.
        connect(&sim(), &SimHead::messageReceived, &scope, [&](const QByteArray& m) {
            if (m.startsWith("J7") && j7At < 0) j7At = clock.elapsed();
        });
        // Button 3 stops measuring, then sends "J7" and "J3".
        f().btnRangeSelect[3]->click();
        QVERIFY(!gbooContinuousMeasure);
        QTRY_VERIFY(CountOf(sim().commands(), "J3") == 1);
        // "J7" must go out at least 190 ms after the click, which gives the head time after the
        // stop.
        QVERIFY(j7At >= 190);
        const QList<QByteArray> raw = sim().messages();
        // Each range command goes out padded to 20 bytes plus a carriage return, 21 in all.
        const QByteArray j7 = QByteArray("J7") + QByteArray(18, ' ') + '\r';
        const QByteArray j3 = QByteArray("J3") + QByteArray(18, ' ') + '\r';
        QCOMPARE(raw.mid(raw.size() - 3), (QList<QByteArray>{"X\r", j7, j3}));
        QCOMPARE(j3.size(), 21);
        RunFor(300);
        QCOMPARE(sim().commands().last(), QByteArray("J3"));  // measuring stays off
        // The head's status byte must show range 3, so the second command took effect.
        QCOMPARE(sim().statusByte(), SimHead::statusByteForRange(3));
        QCOMPARE(sink.count(), 0);
    }

    // "A" writes "J8" without awaiting its answer; that answer must not spoil the next reading.
    void autoRangeAnswerDoesNotSpoilTheNextReading()
    {
        ScriptedMessageSink sink;
        f().btnRangeSelect[3]->click();
        QTRY_VERIFY(CountOf(sim().commands(), "J3") == 1);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        sim().clearMessages();
        // Returning to "A" writes "J8" and, without waiting for its answer, asks for "N5".
        f().btnMeasure->click();  // back to "A": "J8", then "N5" at once
        QVERIFY(f().btnRangeSelect[0]->isChecked());
        QTRY_VERIFY(CountOf(sim().commands(), "N5") >= 3);
        QCOMPARE(sim().commands().first(), QByteArray("J8"));
        // No "C" means the late answer to "J8" was never taken as a bad reading.
        QCOMPARE(CountOf(sim().commands(), "C"), 0);
        QVERIFY(sim().autoRange());
        f().TurnOffMeasurementProcess();
        QCOMPARE(sink.count(), 0);
    }

    // "A" while measuring: the head drops the request it was answering, so the next one
    // goes out at once instead of after the link's time-out.
    void autoRangeWhileMeasuringGoesOnMeasuring()
    {
        ScriptedMessageSink sink;
        f().ReRunMeasure();
        QTRY_VERIFY(CountOf(sim().commands(), "N5") >= 2);
        sim().clearMessages();
        // Clicking "A" while measuring must not stall until the link's time-out: within 300 ms
        // "J8" and at least two "N5" go out.
        f().btnRangeSelect[0]->click();
        RunFor(300);
        const QList<QByteArray> sent = sim().commands();
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.first(), QByteArray("J8"));
        QVERIFY(CountOf(sent, "N5") >= 2);
        QCOMPARE(CountOf(sent, "C"), 0);
        QVERIFY(gbooContinuousMeasure);
        f().TurnOffMeasurementProcess();
        QCOMPARE(sink.count(), 0);
    }

    void autoRangeWhileIdleKeepsTheOldHandling()
    {
        ScriptedMessageSink sink;
        f().btnRangeSelect[3]->click();
        QTRY_VERIFY(CountOf(sim().commands(), "J3") == 1);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        f().btnRangeSelect[0]->click();
        QTRY_COMPARE(sim().commands().last(), QByteArray("J8"));
        RunFor(300);
        // When idle, "A" only writes "J8"; nothing follows it.
        QCOMPARE(sim().commands().last(), QByteArray("J8"));  // nothing resent
        QCOMPARE(sink.count(), 0);
    }

    void measureFromTheFlickerViewComesBackToColourInAutoRange()
    {
        ScriptedMessageSink sink;
        f().picFFT->show();
        f().btnRangeSelect[2]->setChecked(true);
        gbooFlickerRunning = true;
        gbooFFT_WindowShowing = true;
        // Measuring from the flicker view selects "A", clears both flicker flags and sends "J8"
        // before the first "N5".
        f().btnMeasure->click();
        QVERIFY(f().btnRangeSelect[0]->isChecked());
        QVERIFY(!gbooFlickerRunning);
        QVERIFY(!gbooFFT_WindowShowing);
        QTRY_VERIFY(CountOf(sim().commands(), "N5") >= 1);
        QCOMPARE(sim().commands().first(), QByteArray("J8"));
        f().TurnOffMeasurementProcess();
        f().picFFT->hide();
        QCOMPARE(sink.count(), 0);
    }

    void resumingWithoutAnOpenedPortOnlyOpensIt()
    {
        // With the port closed and the head marked unhooked, a resume opens the port and marks it
        // hooked up without writing anything.
        f().If_MSCommColormtr1_IsOpenThenCloseIt();
        gbooClmtrHookedUp = false;
        f().ReRunMeasure();
        QVERIFY(gbooClmtrHookedUp);
        QVERIFY(f().MSCommColormtr1->portOpen());
        RunFor(200);
        QVERIFY(sim().messages().isEmpty());
    }

    void whiteLearnAndWhiteSpecEditReadings()
    {
        ScriptedMessageSink sink;
        gstrClmtrLastMsg = "N5\r";
        gintClmtrExpectedReplyLen = 15;
        QByteArray bad = GoodReply();
        bad[14] = '?';
        gdouRawX = -1;
        geResponseCascadeStep = 43;
        gstrAccumCommMsg[0] = bad;
        RunAfterGotResponseCascade();
        QCOMPARE(sink.texts(), QStringList{"Invalid measurement. No action taken."});
        QCOMPARE(gdouRawX, -1.0);  // nothing parsed
        // A learning in progress: the reading is taken and the next one asked for.
        gintLearnWhiteCount = -3;
        // The head stays silent, so the "N5" asked for by the learning step is recorded and never
        // answered.
        sim().setSilent(true);
        gstrAccumCommMsg[0] = GoodReply();
        RunAfterGotResponseCascade();
        // The learning count moves up by one, from -3 to -2, when the reading is taken.
        QCOMPARE(gdouRawX, 328.8125);
        QCOMPARE(gintLearnWhiteCount, -2);
        QTRY_COMPARE(CountOf(sim().commands(), "N5"), 1);
        // Cleared by hand because the silent head never answers that "N5".
        gbooWaitingForClmtrReply = false;

        // Step 91 belongs to the white-spec editor: dropped while it is closed.
        gstrClmtrLastMsg = "N7\r";
        QByteArray n7 = GoodReply();
        // The second echo byte is set to '7' to match the last message "N7".
        n7[1] = '7';
        gdouRawX = -1;
        geResponseCascadeStep = 91;
        gstrAccumCommMsg[0] = n7;
        gbooFrmCalFileEditMakeWhiteSpecIsOpen = false;
        RunAfterGotResponseCascade();
        QCOMPARE(gdouRawX, -1.0);
        gbooFrmCalFileEditMakeWhiteSpecIsOpen = true;
        RunAfterGotResponseCascade();
        QCOMPARE(gdouRawX, 328.8125);
        gbooFrmCalFileEditMakeWhiteSpecIsOpen = false;
        // Only the invalid step-43 reading produced a message.
        QCOMPARE(sink.count(), 1);
    }

    void measureBeforeTheStartupRestartsInstead_data()
    {
        QTest::addColumn<bool>("stringReceived");
        QTest::addColumn<bool>("matrixLoaded");
        QTest::newRow("no start-up string") << false << true;
        QTest::newRow("no matrix") << true << false;
    }
    void measureBeforeTheStartupRestartsInstead()
    {
        QFETCH(bool, stringReceived);
        QFETCH(bool, matrixLoaded);
        ScriptedMessageSink sink;
        gbooStartupStringReceived = stringReceived;
        gbooMatrixLoaded = matrixLoaded;
        gbooContinuousMeasure = true;
        glngWaitThenRunRoutine = 0;
        f().btnMeasure_Click();
        // The restart: flags cleared, the link reset and the reconnection asked for.
        QVERIFY(!gbooStartupStringReceived);
        QVERIFY(!gbooMatrixLoaded);
        QVERIFY(!gbooContinuousMeasure);
        // The restart sets the wait-then-run routine to 1 and arms timWaitThenRun to reconnect.
        QCOMPARE(glngWaitThenRunRoutine, 1L);
        QVERIFY(f().timWaitThenRun->isActive());
        RunFor(100);
        QCOMPARE(CountOf(sim().commands(), "N5"), 0);
        QCOMPARE(sink.count(), 0);
        // Stopped so that the reconnection cannot run during the next test.
        f().timWaitThenRun->stop();
    }

    void calibrationWindowOwnsTheHead()
    {
        // While the calibration window is open, a resume sends nothing unless the measurement
        // panel is open as well.
        gbooFormCalFileMakeGeneralIsOpen = true;
        f().ReRunMeasure();
        RunFor(100);
        QVERIFY(sim().messages().isEmpty());
        gbooFrmMeasPanelIsOpen = true;  // with the test panel open the main window measures
        f().ReRunMeasure();
        QTRY_VERIFY(CountOf(sim().commands(), "N5") >= 1);
        f().TurnOffMeasurementProcess();
        gbooFrmMeasPanelIsOpen = false;
        gbooFormCalFileMakeGeneralIsOpen = false;
    }
};

QTEST_MAIN(TestMeasureCycle)
#include "tst_measurecycle.moc"
