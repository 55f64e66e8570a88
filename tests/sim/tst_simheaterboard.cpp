// The simulated heater board on its own: what it answers over its pseudo-terminal, its
// relays, the first-order temperature model on the virtual clock, and its log.
#include "factory/ClockedInstruments.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"
#include "sim/SimHeaterBoard.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <cmath>

// Drives the board inside a ClockedInstruments rig, whose time moves only through
// TimeSeam::Advance here, so each reply and temperature is checked at an exact virtual moment.
class TestSimHeaterBoard : public QObject {
    Q_OBJECT
    ClockedInstruments* rig = nullptr;
    SimHeaterBoard* board = nullptr;
    SerialPort* port = nullptr;

    // Sends the command with a carriage return, moves the clock 50 ms, then takes what the port
    // holds; a reply due later than 50 ms, from a delay or a split, is left for a later
    // port->input().
    QByteArray Exchange(const QByteArray& cmd)
    {
        port->output(cmd + '\r');
        TimeSeam::Advance(50);
        return port->input();
    }

private slots:
    // The rig and port are made once for every test; setting comm port 6 or opening it failing
    // stops the whole run here.
    void initTestCase()
    {
        rig = new ClockedInstruments;
        rig->reset();
        board = &rig->board;
        port = new SerialPort("heater");
        QVERIFY(port->setCommPort(6));
        QVERIFY(port->setPortOpen(true));
    }
    void cleanupTestCase()
    {
        delete port;
        delete rig;
    }
    // Resetting before each test leaves the log holding only that test's commands, which replies
    // relies on when it expects exactly one entry.
    void init() { board->reset(); }

    // Each row starts from a reset board; the unknown command gets no reply at all, yet it is
    // still logged.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("powerOn");
        QTest::addColumn<bool>("hot");
        QTest::newRow("readings") << QByteArray("A0") << QByteArray("A0||<0>") << false << true;
        QTest::newRow("power off") << QByteArray("A1") << QByteArray("A1<0>") << false << true;
        QTest::newRow("hot") << QByteArray("A2") << QByteArray("A2<0>") << false << true;
        QTest::newRow("power on") << QByteArray("A5") << QByteArray("A5<0>") << true << true;
        QTest::newRow("cold") << QByteArray("A6") << QByteArray("A6<0>") << false << false;
        QTest::newRow("draw off") << QByteArray("A:") << QByteArray("A:<0>") << false << true;
        QTest::newRow("unknown") << QByteArray("Z9") << QByteArray() << false << true;
    }
    void replies()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        QFETCH(bool, powerOn);
        QFETCH(bool, hot);
        QCOMPARE(Exchange(command), reply);  // 77 F: th1 and th2 are 124, "|"
        QCOMPARE(board->powerOn(), powerOn);
        QCOMPARE(board->hot(), hot);
        QCOMPARE(board->log().size(), 1);
        QCOMPARE(board->log().first().command, command);
    }

    // Hot then power on drives the board from 77 toward 117 with a 300 s time constant, so one
    // constant later it is at 77 + 40 × 0.632, about 102.28.
    void modelIsFirstOrder()
    {
        Exchange("A2");
        Exchange("A5");
        const qint64 on = board->log().last().atMs;
        // The clock has already moved past the logged time of "A5", so only the remainder is
        // added, making the gap exactly 300 000 ms.
        TimeSeam::Advance(300'000 - (TimeSeam::NowMs() - on));
        // One time constant: 1 - 1/e of the way to ambient + D.
        QVERIFY(std::abs(board->temperatureDegF() - (77 + 40 * (1 - std::exp(-1.0)))) < 0.01);
        Exchange("A6");
        // Ten time constants leave e^-10 of the 65-degree gap to 37, about 0.003, inside the 0.01
        // tolerance.
        TimeSeam::Advance(3'000'000);
        QVERIFY(std::abs(board->temperatureDegF() - 37) < 0.01);
        const QByteArray r = Exchange("A0");
        // Byte 3 of the "A0" reply is th2; checking it both through Th2OfDegF and against 189 pins
        // the conversion to a fixed value.
        QCOMPARE(quint8(r.at(3)), quint8(SimHeaterBoard::Th2OfDegF(37)));
        QCOMPARE(quint8(r.at(3)), quint8(189));
        Exchange("A1");
        TimeSeam::Advance(3'000'000);
        QVERIFY(std::abs(board->temperatureDegF() - 77) < 0.01);
    }

    void scriptStuckAndFaults()
    {
        // Scripted values are used one per reading and then the model's value (124 at 77 °F)
        // returns.
        board->setTh2Script({10, 20});
        QCOMPARE(quint8(Exchange("A0").at(3)), quint8(10));
        QCOMPARE(quint8(Exchange("A0").at(3)), quint8(20));
        QCOMPARE(quint8(Exchange("A0").at(3)), quint8(124));
        board->setStuckTh2(255);
        QCOMPARE(quint8(Exchange("A0").at(3)), quint8(255));
        board->setStuckTh2(std::nullopt);
        // Only the echoed command of the next reply is replaced; the "<0>" ending stays.
        board->setNextEcho("XY");
        QCOMPARE(Exchange("A1"), QByteArray("XY<0>"));
        board->setSilent(true);
        QCOMPARE(Exchange("A1"), QByteArray());
        board->setSilent(false);
        board->setReplyDelayMs(200);
        // Exchange's 50 ms is short of the 200 ms delay, so nothing has come yet; 150 ms more
        // reaches it.
        QCOMPARE(Exchange("A1"), QByteArray());
        TimeSeam::Advance(150);
        QCOMPARE(port->input(), QByteArray("A1<0>"));
        board->setReplyDelayMs(0);
        // The first 2 bytes come at once and the rest 100 ms later.
        board->splitNextReply(2, 100);
        QCOMPARE(Exchange("A5"), QByteArray("A5"));
        TimeSeam::Advance(100);
        QCOMPARE(port->input(), QByteArray("<0>"));
        // Each command's time and the relays after it.
        QCOMPARE(board->log().last().command, QByteArray("A5"));
        QVERIFY(board->log().last().powerOn);
        QVERIFY(board->log().last().atMs > board->log().first().atMs);
    }
};

QTEST_MAIN(TestSimHeaterBoard)
#include "tst_simheaterboard.moc"
