// The head command link, end to end against the simulated head on a pseudo-terminal.
#include "calfiles/frmCalFileRecall.h"
#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/Shape.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
const QByteArray J7 = PadRangeCmd("J7");
const QByteArray J3 = PadRangeCmd("J3");

// "J7" with step 53: its handler sends the second range command, which the head then sees.
void SendRangePair()
{
    gstrRangeCmdSecond = J3;
    SendCmdToColorimeterAndSetResponseCascade(J7, 5, 53);
}

} // namespace

class TestCommLink : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }

private slots:
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase() { delete head; }
    void init() { head->reset(); }

    void replyInPiecesIsDispatchedOnceWhenComplete_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::newRow("exact length") << QByteArray();
        QTest::newRow("more bytes than announced") << QByteArray("zz");
    }
    void replyInPiecesIsDispatchedOnceWhenComplete()
    {
        QFETCH(QByteArray, extra);
        ScriptedMessageSink sink;
        sim().splitNextReply(2, 300);  // "J7" now, the rest six ticks later
        sim().appendToNextReply(extra);
        QElapsedTimer clock;
        clock.start();
        qint64 replyDone = -1, secondSent = -1;
        QObject scope;  // the connections end with the test
        connect(&sim(), &SimHead::replyWritten, &scope, [&] { if (replyDone < 0) replyDone = clock.elapsed(); });
        connect(&sim(), &SimHead::messageReceived, &scope, [&](const QByteArray& m) {
            if (m.startsWith("J3")) secondSent = clock.elapsed();
        });
        SendRangePair();
        QTRY_VERIFY(secondSent >= 0);
        QVERIFY(secondSent >= replyDone);
        RunFor(300);
        QCOMPARE(sim().commands(), (QList<QByteArray>{"J7", "J3"}));
        QCOMPARE(gintClmtrResendCount, 0);
        QCOMPARE(sink.count(), 0);
    }

    void aByteBeforeTheFortiethSilentTickRestartsTheCount()
    {
        ScriptedMessageSink sink;
        sim().splitNextReply(1, 1700);  // 34 silent ticks, one byte, 34 more, the rest
        sim().setReplyDelay(1700);
        SendRangePair();
        QTRY_VERIFY_WITH_TIMEOUT(CountOf(sim().commands(), "J3") == 1, 8000);
        QCOMPARE(CountOf(sim().commands(), "J7"), 1);  // never resent
        QCOMPARE(sink.count(), 0);
    }

    void silentHeadGetsFourTransmissionsThenTheReport()
    {
        ScriptedMessageSink sink;
        sink.queue(vbCancel);  // ask for the details
        sim().setSilent(true);
        gvarTimeMeasBtn = QDateTime();
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 41);
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() == 2, 12000);
        QCOMPARE(sim().messages(), QList<QByteArray>(4, "N5\r"));
        QCOMPARE(sink.texts().at(0), QString("This program attempted to auto hookup with the colorimeter.\r"
                                             "The Colorimeter is not responding (on Comm Port 1)."));
        const QString details = sink.texts().at(1);
        QVERIFY(details.startsWith("Comm Port 1 is selected. The PC failed to receive expected bytes.\r\r"
                                   "Message Sent: N5\rMessage Received: \rNumber of Bytes Expected = 15\r"
                                   "Number of Bytes Received0\rReTry Count: 4\rTime Meas Btn  : \rTime of Failure: "));
        QVERIFY(details.endsWith(QStringLiteral("  4. Restart the PC.\r\r ") + gstrProductName + "  v 1.0.0"));
        QVERIFY(!MainForm().tmrAccumCommMsg->isActive());
        QVERIFY(!gbooStartupStringReceived);
        QVERIFY(MainForm().txtCurrentMainFormCalFileName->text().isEmpty());

        // The count starts again: the next exchange that times out once is resent and answered.
        QCOMPARE(gintClmtrResendCount, 0);
        sink.clear();
        sim().clearMessages();
        sim().setSilent(false);
        sim().silenceNextReplies(1);
        // The replies of the four sends given up on may still come: the request waits until
        // the line has been quiet as long as the link waits for one (four sends x 2 s).
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 52);
        QVERIFY(IsClmtrSendDeferred());
        QTRY_VERIFY_WITH_TIMEOUT(sim().messages().size() == 2, 14000);
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply && !sim().isSending(), 3000);
        RunFor(300);
        QCOMPARE(sim().messages(), QList<QByteArray>(2, "N5\r"));
        QCOMPARE(sink.count(), 0);
        QCOMPARE(gintClmtrResendCount, 0);

        // A second silent exchange gets its own four transmissions before the report.
        sim().clearMessages();
        sim().setSilent(true);
        sink.queue(vbCancel);
        // The reply of the first send before the resend is still owed: "P4" waits for the line
        // to be quiet as long as the link waits for one, then gets its four transmissions.
        SendCmdToColorimeterAndSetResponseCascade("P4", 613, 9);
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() == 2, 20000);
        QCOMPARE(sim().messages(), QList<QByteArray>(4, "P4\r"));
        QVERIFY(sink.texts().at(1).contains("ReTry Count: 4\r"));
    }

    // A head that falls silent during the flicker stream is given up on, and the stream is over:
    // nothing asks to turn off a measurement that no longer runs.
    void silentHeadEndsTheFlickerStream()
    {
        ScriptedMessageSink sink;
        head->resetForFlicker();
        sim().setSilent(true);
        MainForm().btnFlicker->click();
        QTRY_VERIFY(sim().commands().contains("T2"));
        QVERIFY(gbooFlickerRunning);
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 1, 12000);
        QCOMPARE(sink.texts().first(), QString("This program attempted to auto hookup with the colorimeter.\r"
                                               "The Colorimeter is not responding (on Comm Port 1)."));
        QVERIFY(!gbooFlickerRunning);
        MainForm().TurnOffMeasurementProcess();
    }

    // The name list takes many ticks; with its window closed the box comes once per
    // exchange, not once per tick, even while it is held open.
    void missingNameListWindowIsReportedOncePerExchange()
    {
        ScriptedMessageSink sink;
        for (int i = 0; i < 20; ++i)
            sink.queue(vbOK, 300);
        sim().setSilent(true);
        gbooFrmCalFileRecallIsOpen = false;
        SendCmdToColorimeterAndSetResponseCascade("D7", 1925, 13);
        RunFor(1000);
        QCOMPARE(sink.texts(), QStringList{"You are accessing a nonexistant form CalFileRecallForm"});
        // The same request while it is on its way is that exchange still: no second warning.
        SendCmdToColorimeterAndSetResponseCascade("D7", 1925, 13);
        RunFor(1000);
        QCOMPARE(sink.count(), 1);
        // Abandoned, a new exchange warns again (once the abandoned reply is past its time).
        MainForm().TurnOffMeasurementProcess();
        SendCmdToColorimeterAndSetResponseCascade("D7", 1925, 13);
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 2, 20000);
        RunFor(1000);
        QCOMPARE(sink.count(), 2);
        MainForm().TurnOffMeasurementProcess();
    }

    // A head that keeps sending while nothing reads holds the program to the port's
    // 30000-byte input buffer; the rest waits in the system.
    void inputIsBoundedByTheInputBuffer()
    {
        SerialPort* port = MainForm().MSCommColormtr1;
        QCOMPARE(port->inBufferSize(), 30000);
        sim().sendReply(QByteArray(1'000'000, 'x'));
        RunFor(1500);
        const int held = port->inBufferCount();
        QVERIFY2(held > 20000 && held <= 30000, qPrintable(QString::number(held)));
        QCOMPARE(int(port->input().size()), held);
        // Drain what is left so the next case starts quiet.
        sim().reset();
        for (int quiet = 0; quiet < 5;) {
            RunFor(20);
            quiet = port->input().isEmpty() ? quiet + 1 : 0;
        }
    }

    // The same request while it is on its way starts no second chain of replies: it is not
    // sent again, nothing is asked, and the one reply answers it.
    void sameRequestWhileItWaitsIsNotSentAgain()
    {
        ScriptedMessageSink sink;
        sim().setSilent(true);
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 52);
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 52);
        RunFor(100);
        QCOMPARE(sim().messages(), QList<QByteArray>(1, "N5\r"));
        QCOMPARE(sink.count(), 0);
        const long asked = glngClmtrExchangeAsked;
        sim().setSilent(false);
        sim().sendReply(QByteArray("N5") + QByteArray(10, '\x01') + "<0>");
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        QCOMPARE(glngClmtrExchangeAnswered, asked);
        QCOMPARE(sim().messages(), QList<QByteArray>(1, "N5\r"));
    }

    // A different request while a reply is awaited is held, never lost: it goes out when that
    // exchange ends, with its own step, and only then.
    void differentCommandWhileWaitingGoesOutWhenTheExchangeEnds()
    {
        ScriptedMessageSink sink;
        sim().setReplyDelay(600);
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 52);
        SendCmdToColorimeterAndSetResponseCascade("P4", 613, 52);
        RunFor(100);
        QCOMPARE(sink.texts(), QStringList{"We are waiting for a response from the previous command"});
        QCOMPARE(sim().commands(), QList<QByteArray>{"N5"});
        QVERIFY(IsClmtrSendHeld());
        QTRY_COMPARE(sim().commands(), (QList<QByteArray>{"N5", "P4"}));
        QCOMPARE(sink.texts(), (QStringList{"We are waiting for a response from the previous command",
                                            "It will be sent now, the comm was received or timed out"}));
        QCOMPARE(gstrClmtrLastCmd, QByteArray("P4"));
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        QVERIFY(!IsClmtrSendHeld());
    }

    void differentCommandIsSentWhenTheReplyCameWhileTheBoxWasUp()
    {
        ScriptedMessageSink sink;
        sim().setReplyDelay(200);
        gbooContinuousMeasure = false;
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 41);
        sink.queue(vbOK, 600);  // the box stays up while the reply arrives
        SendCmdToColorimeterAndSetResponseCascade("P4", 613, 12);
        QCOMPARE(sink.texts(), (QStringList{"We are waiting for a response from the previous command",
                                            "It will be sent now, the comm was received or timed out"}));
        QTRY_COMPARE(sim().commands(), (QList<QByteArray>{"N5", "P4"}));
    }

    void noBusyBoxDuringResends()
    {
        ScriptedMessageSink sink;
        sim().silenceNextReplies(1);
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 52);
        QTRY_VERIFY_WITH_TIMEOUT(sim().messages().size() == 2, 4000);  // resent after the time-out
        SendCmdToColorimeterAndSetResponseCascade("P4", 613, 12);
        QCOMPARE(sink.count(), 0);
        // Both sends of the abandoned request are owed: "P4" goes out once their replies are
        // in or the line has been quiet as long as the link waits for one.
        QTRY_COMPARE_WITH_TIMEOUT(sim().commands().last(), QByteArray("P4"), 10000);
    }

    void binaryBlockIsResentByteForByte()
    {
        ScriptedMessageSink sink;
        const QByteArray block("\x0D\x00\xFF\x41\x0D", 5);
        // The head takes the block by length each time and never answers.
        sim().expectBinary(5, {});
        QMetaObject::Connection rearm = connect(&sim(), &SimHead::messageReceived, this,
                                                [this](const QByteArray&) { sim().expectBinary(5, {}); });
        SendBinaryCmdToColorimeterAndSetResponseCascade(block, 5, 52);
        QCOMPARE(glngClmtrBinarySend, 0L);
        QTRY_VERIFY_WITH_TIMEOUT(sim().messages().size() >= 2, 4000);
        QCOMPARE(sim().messages().at(0), block + '\r');
        QCOMPARE(sim().messages().at(1), block + '\r');
        disconnect(rearm);
    }

    void activityLampFlashesOnACompleteReply()
    {
        Shape* lamp = MainForm().shpCommFlash2;
        QSignalSpy sent(&sim(), &SimHead::replyWritten);
        // The flash lasts 50 ms: each colour is recorded as it is set, not looked for.
        QSignalSpy colours(lamp, &Shape::fillColorChanged);
        // Lit, then back to the window's colour.
        const auto litThenOut = [&colours] {
            bool lit = false;
            for (const QList<QVariant>& args : colours) {
                const long c = args.value(0).value<long>();
                if (c == 0x8080FFL)
                    lit = true;
                else if (lit && c == 0x80000004L)
                    return true;
            }
            return false;
        };
        SendCmdToColorimeterAndSetResponseCascade(J7, 5, 52);
        QTRY_VERIFY_WITH_TIMEOUT(litThenOut(), 30000);  // the reply comes when it comes on a loaded machine
        QCOMPARE(lamp->fillColor(), 0x80000004L);
        QVERIFY(!gbooWaitingForClmtrReply);
        QVERIFY(!MainForm().tmrAccumCommMsg->isActive());
    }

    void closedPortReportsCodeOneAndStartsNoTimer_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("first");
        QTest::newRow("a COM port") << 1 << "Error: 1.  We are trying to automatically connect to a Colorimeter, but\r"
                                            "the Colorimeter is not responding (on Comm Port 1).";
        QTest::newRow("no port") << -1 << "Choose a Comm Port for the Colorimeter.";
        QTest::newRow("USB without a head") << 0 << "USB port Not Connecting.";
    }
    void closedPortReportsCodeOneAndStartsNoTimer()
    {
        QFETCH(int, port);
        QFETCH(QString, first);
        MainForm().If_MSCommColormtr1_IsOpenThenCloseIt();
        gintMScommColormtr1PortNo = port;
        ScriptedMessageSink sink;
        sink.queue(vbCancel);
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 41);
        QCOMPARE(sink.texts().value(0), first);
        QVERIFY(sink.texts().value(1).startsWith("Com failed to receive expected bytes"));
        QVERIFY(sink.texts().value(1).contains("Message Sent: N5\rNumber of Bytes Expected = 15\r"));
        QVERIFY(sink.texts().value(1).endsWith("The port previously used was: " + QString(port == 1 ? "Comm Port 1" : port < 0 ? "Port Closed" : "Comm Port 0")));
        QVERIFY(!MainForm().tmrAccumCommMsg->isActive());
        QVERIFY(sim().messages().isEmpty());
    }

    void stopCommandWithClosedPortSendsAndReportsNothing()
    {
        MainForm().If_MSCommColormtr1_IsOpenThenCloseIt();
        ScriptedMessageSink sink;
        SendStopCmdToColorimeter();
        RunFor(50);
        QCOMPARE(sink.count(), 0);
        QVERIFY(sim().messages().isEmpty());
        MainForm().PurgeMScommColormtr1Input_buffer();
        OpenColorimeterCommPort();
        SendStopCmdToColorimeter();
        QTRY_COMPARE(sim().messages(), QList<QByteArray>{"X\r"});
        QVERIFY(!MainForm().tmrAccumCommMsg->isActive());
    }

    void portOpenFailures_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such device") << 2 << "/nonexistent/tty"
                                        << "Com Error: Error caused by setting MSCommColormtr1.PortOpen where port no =  2";
        QTest::newRow("no such port number") << 17 << ""
                                             << "Com Error: Error caused by setting MSCommColormtr1.CommPort = 17";
    }
    void portOpenFailures()
    {
        QFETCH(int, port);
        QFETCH(QString, path);
        QFETCH(QString, message);
        if (!path.isEmpty())
            SaveSetting("Ports", SerialPort::PortKey(port), path);
        gintMScommColormtr1PortNo = port;
        gbooClmtrHookedUp = false;
        ScriptedMessageSink sink;
        OpenColorimeterCommPort();
        QCOMPARE(sink.texts().value(0), message);
        QVERIFY(sink.texts().value(1).startsWith(QStringLiteral("Error: 3.  We are trying")));
        QVERIFY(!gbooClmtrHookedUp);
    }

    void portHeldByAnotherLinkCannotBeOpened()
    {
        MainForm().If_MSCommColormtr1_IsOpenThenCloseIt();
        SerialPort other("other");
        QVERIFY(other.setCommPort(1));
        QVERIFY(other.setPortOpen(true));
        ScriptedMessageSink sink;
        OpenColorimeterCommPort();
        QCOMPARE(sink.texts().value(0),
                 QString("Com Error: Error caused by setting MSCommColormtr1.PortOpen where port no =  1"));
        other.setPortOpen(false);
    }

    void portNumbersWithoutADeviceAreNeverOpened_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("USB") << 255;
        QTest::newRow("USB without head") << 0;
        QTest::newRow("none") << -1;
    }
    void portNumbersWithoutADeviceAreNeverOpened()
    {
        QFETCH(int, port);
        MainForm().If_MSCommColormtr1_IsOpenThenCloseIt();
        gintMScommColormtr1PortNo = port;
        ScriptedMessageSink sink;
        OpenColorimeterCommPort();
        QCOMPARE(sink.count(), 0);
        QVERIFY(!MainForm().Is_USB_gSN_Valid_or_Comm_Port_Open());
    }

    void resetLeavesTheExchangeBookkeepingAlone()
    {
        gbooWaitingForClmtrReply = true;
        gintClmtrResendCount = 3;
        gstrClmtrLastCmd = "P4";
        gstrClmtrLastMsg = "P4\r";
        gintClmtrExpectedReplyLen = 613;
        InitializePublicCommVariables();
        QVERIFY(gbooWaitingForClmtrReply);
        QCOMPARE(gintClmtrResendCount, 3);
        QCOMPARE(gstrClmtrLastCmd, QByteArray("P4"));
        QVERIFY(gstrClmtrLastMsg.isEmpty());
        QCOMPARE(gintClmtrExpectedReplyLen, 0);
        QCOMPARE(geResponseCascadeStep, 52L);
    }

    // A head unplugged mid-exchange: the port closes and the next exchange reports; nothing hangs.
    void vanishedHeadIsReportedNotCrashing()
    {
        ScriptedMessageSink sink;
        sim().setSilent(true);
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 41);
        sim().vanish();
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 1, 12000);
        QVERIFY(!MainForm().tmrAccumCommMsg->isActive());
        // Bring the head back for the tests that follow.
        QVERIFY(sim().start());
        SaveSetting("Ports", "Comm1", sim().devicePath());
        MainForm().If_MSCommColormtr1_IsOpenThenCloseIt();
    }
};

QTEST_MAIN(TestCommLink)
#include "tst_commlink.moc"
