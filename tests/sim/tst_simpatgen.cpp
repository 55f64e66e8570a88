// The simulated pattern generator's base: rules, faults and the line it reads back.
#include "platform/SerialPort.h"
#include "sim/SimPatGen.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QtTest>

// Unlike the heater board, the simulator here runs in real time, so replies are awaited by polling
// against a wall clock.
class TestSimPatGen : public QObject {
    Q_OBJECT
    MemorySettings* store = nullptr;
    SimPatGen* sim = nullptr;
    SerialPort* port = nullptr;
    // Shared by readUntil calls and cleared in init; each call adds to it and returns all of it.
    QByteArray got;

    // Collects what reaches the port until n bytes have come or the time is up.
    QByteArray readUntil(int n, int ms = 2000)
    {
        QElapsedTimer clock;
        clock.start();
        while (got.size() < n && clock.elapsed() < ms) {
            // Events are handled between reads so the simulator's queued work, such as a late or
            // split reply, can run.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            got += port->input();
        }
        return got;
    }

private slots:
    void initTestCase()
    {
        UseTemporaryEnvironment();
        store = new MemorySettings;
        sim = new SimPatGen;
        QVERIFY(sim->start());
        port = new SerialPort("test");
    }
    void cleanupTestCase()
    {
        delete port;
        delete sim;
        delete store;
    }
    // Comm3 is pointed at the simulator's device before each test, with one rule answering "Q\r"
    // with "answer"; the port is reopened only if a test left it closed, and leftover input is
    // discarded.
    void init()
    {
        store->values["Ports/Comm3"] = sim->devicePath();
        sim->resetFaults();
        sim->clearRules();
        sim->addReply("Q\r", "answer");
        got.clear();
        if (!port->portOpen()) {
            QVERIFY(port->setCommPort(3));
            QVERIFY(port->setPortOpen(true));
        }
        port->input();
    }

    void rulesAnswerInOneWriteAndLogEveryByte()
    {
        QSignalSpy written(sim, &SimPatGen::replyWritten);
        // Bytes before the match do not stop the rule; the trailing "Q" stays pending as an
        // incomplete command, and the reply goes out in a single write.
        port->output("xxQ\rQ");
        QCOMPARE(readUntil(6), QByteArray("answer"));
        QCOMPARE(sim->received(), QByteArray("xxQ\rQ"));
        QCOMPARE(sim->pending(), QByteArray("Q"));
        QCOMPARE(written.count(), 1);
    }

    void faultsShapeTheNextReply_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QByteArray>("expected");
        // Corrupt puts 'Z' at index 3, cut keeps 3 bytes, split sends 2 bytes then the rest 400 ms
        // later, late waits 150 ms.
        QTest::newRow("corrupt") << 0 << QByteArray("anZwer");
        QTest::newRow("cut") << 1 << QByteArray("ans");
        QTest::newRow("extra bytes") << 2 << QByteArray("answer!!");
        QTest::newRow("split") << 3 << QByteArray("answer");
        QTest::newRow("late") << 4 << QByteArray("answer");
    }
    void faultsShapeTheNextReply()
    {
        QFETCH(int, fault);
        QFETCH(QByteArray, expected);
        switch (fault) {
        case 0: sim->corruptNextReply(3, 'Z'); break;
        case 1: sim->cutNextReply(3); break;
        case 2: sim->appendToNextReply("!!"); break;
        case 3: sim->splitNextReply(2, 400); break;
        case 4: sim->setReplyDelay(150); break;
        }
        QElapsedTimer clock;
        clock.start();
        port->output("Q\r");
        if (fault == 3)
            QCOMPARE(readUntil(2), QByteArray("an"));  // the rest comes 400 ms later
        QCOMPARE(readUntil(int(expected.size())), expected);
        // Both split (400 ms) and late (150 ms) take at least 150 ms in full.
        if (fault >= 3)
            QVERIFY(clock.elapsed() >= 150);
        // Waiting 30 ms more shows nothing follows the expected bytes.
        RunFor(30);
        got += port->input();
        QCOMPARE(got, expected);
        // Only the next reply.
        got.clear();
        // The delay is set back by hand; the other faults are expected to have lapsed after one
        // reply.
        sim->setReplyDelay(0);
        port->output("Q\r");
        QCOMPARE(readUntil(6), QByteArray("answer"));
    }

    void silentAndHeld()
    {
        sim->setSilent(true);
        port->output("Q\r");
        RunFor(60);
        QVERIFY(port->input().isEmpty());
        sim->setSilent(false);
        sim->setHolding(true);
        port->output("Q\r");
        RunFor(60);
        QVERIFY(port->input().isEmpty());
        // The held reply is counted but not sent until release.
        QCOMPARE(sim->heldCount(), 1);
        sim->release();
        QCOMPARE(readUntil(6), QByteArray("answer"));
    }

    void sevenBitsFlagsHighBytes()
    {
        sim->setSevenBits(true);
        port->output(QByteArray("\x7F\x80\xFF", 3));
        QTRY_COMPARE(sim->received().size(), 3);
        // 0x80 and 0xFF are above 0x7F, 0x7F itself is not, giving 2; QTRY waits because the bytes
        // arrive asynchronously.
        QCOMPARE(sim->bytesAbove7F(), 2);
    }

    void readsTheRateAndFlowControlTheTerminalHolds()
    {
        // Handshaking 2 reads back as hardware flow control and 1 as software; the port stays open
        // across tests, so the last lines restore no handshaking at 9600,n,8,1.
        QVERIFY(port->setSettings("19200,n,8,1"));
        QVERIFY(port->setHandshaking(2));
        QCOMPARE(sim->baudRate(), 19200);
        QVERIFY(sim->hardwareFlowControl());
        QVERIFY(port->setHandshaking(1));
        QVERIFY(sim->softwareFlowControl());
        QVERIFY(!sim->hardwareFlowControl());
        QVERIFY(port->setHandshaking(0));
        QVERIFY(port->setSettings("9600,n,8,1"));
    }

    void lineChangesThePtyCannotCarryAreRecordedNotErrors()
    {
        // Parity, 7 data bits, DTR and RTS do not reach the pseudo-terminal, yet each call
        // succeeds and is kept in lineRecord, the last three changes in call order.
        QVERIFY(port->setSettings("9600,e,7,1"));
        port->setDTREnable(true);
        port->setRTSEnable(false);
        QVERIFY(port->portOpen());
        const SerialLineRecord& r = port->lineRecord();
        QCOMPARE(r.settings, QString("9600,e,7,1"));
        QVERIFY(r.dtr);
        QVERIFY(!r.rts);
        QCOMPARE(r.changes.mid(r.changes.size() - 3), QStringList({"settings 9600,e,7,1", "DTR on", "RTS off"}));
        QVERIFY(port->setSettings("9600,n,8,1"));
    }

    void vanishClosesTheProgramsPort()
    {
        QSignalSpy lost(port, &SerialPort::lost);
        QSignalSpy closed(port, &SerialPort::closed);
        sim->vanish();
        // Vanishing signals lost and closed once each on the program's port; the simulator is
        // started again so init can reopen the port.
        QTRY_VERIFY(!port->portOpen());
        QCOMPARE(lost.count(), 1);
        QCOMPARE(closed.count(), 1);
        QVERIFY(sim->start());
    }
};

QTEST_MAIN(TestSimPatGen)
#include "tst_simpatgen.moc"
