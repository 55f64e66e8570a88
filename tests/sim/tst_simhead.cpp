// The simulated head, driven through its slave device with plain POSIX I/O.
#include "link/modQfloat.h"
#include "sim/SimHead.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The program's end of the line.
class Port {
public:
    // A failed open leaves fd at -1, which init checks.
    explicit Port(const QString& path) { open(path); }
    ~Port() { close(); }
    bool open(const QString& path)
    {
        // O_NOCTTY keeps the device from becoming the test's controlling terminal. O_NONBLOCK
        // makes read return at once when nothing waits, which read's loop relies on.
        fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return false;
        termios tio{};
        tcgetattr(fd, &tio);
        // Raw mode turns off echo, line editing and CR translation, so the CR bytes and binary
        // blocks pass unchanged.
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
        return true;
    }
    void close()
    {
        // Closing twice does nothing the second time, as fd is reset to -1.
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // A short write fails the test and returns from send.
    void send(const QByteArray& bytes) { QCOMPARE(::write(fd, bytes.constData(), bytes.size()), bytes.size()); }
    // Runs the event loop (the head lives in this thread) until n bytes came or the wait ends.
    QByteArray read(int n, int waitMs = 5000)
    {
        QByteArray got;
        QDeadlineTimer deadline(waitMs);
        // Stops at n bytes or at the deadline. One read of up to 1024 bytes can bring more than n.
        while (got.size() < n && !deadline.hasExpired()) {
            // Events first, so the head in this thread gets to answer.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            char buf[1024];
            const ssize_t k = ::read(fd, buf, sizeof buf);
            if (k > 0)
                got.append(buf, int(k));
            else
                QThread::usleep(500);
        }
        return got;
    }
    // Whatever arrives within a while: to show nothing more comes.
    QByteArray drain(int ms = 150) { return read(1 << 20, ms); }
    // Exactly the announced reply, and nothing after it.
    QByteArray exchange(const QByteArray& message, int replyLength)
    {
        // drain(0) takes leftovers from earlier without waiting. A reply length of 0 skips the
        // read, so only the final drain waits.
        drain(0);
        send(message);
        QByteArray reply = read(replyLength);
        // Anything after the announced length shows up in the size checks.
        return reply + drain();
    }
    int fd = -1;
};

// The three bytes every reply ends with, the error byte between the brackets; '0' by default.
QByteArray closing(char error = '0') { return QByteArray("<") + error + '>'; }

}  // namespace

// Each test starts from a reset head, started if it is not running, and a new Port on its device
// path.
class TestSimHead : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        head.reset();
        if (!head.isRunning())
            QVERIFY2(head.start(), qPrintable(head.errorString()));
        port = std::make_unique<Port>(head.devicePath());
        QVERIFY(port->fd >= 0);
    }
    // A new Port per test, so a test that closes or loses its port leaves no stale fd behind.
    void cleanup() { port.reset(); }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("start-up string") << QByteArray("P4\r") << 613 << QByteArray("P4Q-10") << closing();
        QTest::newRow("measure N5") << QByteArray("N5\r") << 15 << QByteArray("N5") << closing();
        QTest::newRow("measure N7") << QByteArray("N7\r") << 15 << QByteArray("N7") << closing();
        // J commands are padded with spaces to 20 bytes before the CR.
        QTest::newRow("range padded to 20") << QByteArray("J3" + QByteArray(18, ' ') + "\r") << 5 << QByteArray("J3<0>") << closing();
        QTest::newRow("auto range") << QByteArray("J8\r") << 5 << QByteArray("J8<0>") << closing();
        // D1 answers only its echo, without the closing.
        QTest::newRow("file request echo") << QByteArray("D1\r") << 2 << QByteArray("D1") << QByteArray("D1");
        QTest::newRow("clear") << QByteArray("C\r") << 0 << QByteArray() << QByteArray();
        QTest::newRow("stop") << QByteArray("X\r") << 0 << QByteArray() << QByteArray();
        QTest::newRow("aiming lights") << QByteArray("L1\r") << 0 << QByteArray() << QByteArray();
        QTest::newRow("unknown") << QByteArray("ZZ\r") << 0 << QByteArray() << QByteArray();
    }
    void replies()
    {
        QFETCH(QByteArray, message);
        QFETCH(int, length);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, end);
        QSignalSpy received(&head, &SimHead::messageReceived);
        const QByteArray reply = port->exchange(message, length);
        QCOMPARE(reply.size(), length);
        QVERIFY(reply.startsWith(start));
        QVERIFY(reply.endsWith(end));
        // messages keeps the raw message with its CR and commands the trimmed one, with one
        // messageReceived per message.
        QCOMPARE(head.messages(), QList<QByteArray>{message});
        QCOMPARE(head.commands(), QList<QByteArray>{message.trimmed()});
        QCOMPARE(received.size(), 1);
    }

    void startupStringLayout()
    {
        head.setModel("QV-8");
        head.setSerial("B00001338");
        SimCalFile file;
        file.name = "First file";
        file.multiSpecName = "D65";
        head.setUserFile(1, file);
        file.name = "Tenth";
        file.multiSpecName.clear();
        head.setUserFile(10, file);
        QByteArray r = port->exchange("P4\r", 613);
        QCOMPARE(r.size(), 613);
        // 2 bytes of echo, 24 of model, serial and version, and the 384-byte flicker block. Then
        // come ten 20-byte user file slots from 410 and the closing: 2+24+384+200+3 = 613.
        QCOMPARE(r.mid(2, 24), QByteArray("QV-8   B00001338v01.12aA"));
        QCOMPARE(r.mid(26, 384), SimHead::defaultFlickerCalBlock());
        // Name padded to 16, then the multi-spec name to 4.
        QCOMPARE(r.mid(410, 20), QByteArray("First file      D65 "));
        QCOMPARE(r.mid(430, 20), QByteArray(20, char(0xFF)));  // erased slot
        // Slot 10 starts at 410 + 9 * 20 = 590.
        QCOMPARE(r.mid(590, 20), QByteArray("Tenth" + QByteArray(15, ' ')));
        QCOMPARE(r.right(3), closing());

        // setUserFileNames fills slots 1 and 2 with the names padded by spaces. Slot 3 becomes 20
        // spaces, not 0xFF.
        head.setUserFileNames({"A", "B"});
        r = port->exchange("P4\r", 613);
        QCOMPARE(r.mid(410, 40), QByteArray("A" + QByteArray(19, ' ') + "B" + QByteArray(19, ' ')));
        QCOMPARE(r.mid(450, 20), QByteArray(20, ' '));
    }

    void fileRequest_data()
    {
        QTest::addColumn<int>("fileNo");
        QTest::addColumn<bool>("stored");
        // 13 is the value of CR, so the file byte itself is a CR before the terminating CR.
        QTest::newRow("file 13 is a CR byte") << 13 << true;
        QTest::newRow("built-in gamut number") << 100 << true;
        QTest::newRow("erased slot") << 5 << false;
    }
    void fileRequest()
    {
        QFETCH(int, fileNo);
        QFETCH(bool, stored);
        SimCalFile file;
        file.name = "Panel 7";
        file.multiSpecName = "S2";
        file.multiSpecCount = 2;
        file.uvTolerance = true;
        file.measured[11] = 108.5;
        file.whiteSpec = {94.8, 100, 108.9, 0.004, 3};
        file.correctionMatrix = {1.02, 0.01, -0.03, 0, 0.98, 0, 0.5, 0, 1.1};
        if (stored)
            head.setUserFile(fileNo, file);

        QCOMPARE(port->exchange("D1\r", 2), QByteArray("D1"));
        const QByteArray fileByte(1, char(fileNo));
        // The file byte and a CR follow the D1 echo. The reply is 128 bytes of file and the 3-byte
        // closing.
        const QByteArray reply = port->exchange(fileByte + '\r', 131);
        QCOMPARE(reply.size(), 131);
        QCOMPARE(reply.right(3), closing());
        if (stored) {
            QCOMPARE(reply.left(23), QByteArray("Panel 7         S2  //\x05"));
            QCOMPARE(UnpackQ_float(reply.mid(23 + 3 * 11)), 108.5);           // white Z measured
            QCOMPARE(reply.mid(59, 3), PackQ_float(94.8));                  // white spec X
            // 3 * 4 is the fifth 3-byte entry: row 2, column 2 of a 3 by 3 matrix read row by row.
            QCOMPARE(UnpackQ_float(reply.mid(74 + 3 * 4)), 1.0);              // RGB matrix (2,2)
            // 3 * 6 is the seventh entry, row 3 column 1: the 0.5 in correctionMatrix[6].
            QCOMPARE(UnpackQ_float(reply.mid(101 + 3 * 6)), 0.5);             // correction (3,1)
        } else {
            // An erased slot answers 128 bytes of 0xFF.
            QCOMPARE(reply.left(128), QByteArray(128, char(0xFF)));
        }
        // The CR after the file byte was consumed: the next command stands alone.
        QCOMPARE(port->exchange("N5\r", 15).size(), 15);
        QCOMPARE(head.messages(), (QList<QByteArray>{"D1\r", fileByte + '\r', "N5\r"}));
        QCOMPARE(head.commands(), (QList<QByteArray>{"D1", fileByte, "N5"}));
    }

    void measurement()
    {
        // The worked example of the reply layout; its Z bytes (38 00 0A) are not
        // normalised, so Z is compared by value.
        head.setXYZ(328.8125, 256.0, 224.0);
        QByteArray r = port->exchange("N5\r", 15);
        QCOMPARE(r.left(8), QByteArray::fromHex("4E35 52340A 40000A"));
        QCOMPARE(UnpackQ_floatMeasurement(r.mid(8)), 224.0);
        QCOMPARE(r.mid(11), QByteArray::fromHex("03 3C303E"));

        head.setXYZ(0.0123, 1234.5, 87.625);
        head.setErrorByte('L');
        // J5 sets range 5 and turns auto range off.
        port->exchange("J5" + QByteArray(18, ' ') + '\r', 5);
        QVERIFY(!head.autoRange());
        r = port->exchange("N5\r", 15);
        QCOMPARE(r.size(), 15);
        // 0.0123 is not held exactly; it is compared within one part in 16384.
        QVERIFY(qAbs(UnpackQ_floatMeasurement(r.mid(2)) / 0.0123 - 1) < 1.0 / 16384);
        QCOMPARE(UnpackQ_floatMeasurement(r.mid(5)), 1234.5);
        QCOMPARE(UnpackQ_floatMeasurement(r.mid(8)), 87.625);
        QCOMPARE(quint8(r[11]), SimHead::statusByteForRange(5));
        QCOMPARE(r.right(3), closing('L'));
    }

    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("expected");  // what the first N5 brings
        const QByteArray normal = QByteArray::fromHex("4E35 5F0008 640008 6D0008 03 3C303E");
        QByteArray corrupt = normal;
        // corruptNextReply(14, 'E') replaces the 14th byte, at index 13.
        corrupt[13] = 'E';
        QTest::newRow("silent once") << "silent once" << QByteArray();
        QTest::newRow("silent") << "silent" << QByteArray();
        QTest::newRow("late") << "late" << normal;
        QTest::newRow("split") << "split" << normal;
        QTest::newRow("corrupt") << "corrupt" << corrupt;
        // corruptNextReply(15) with no byte inverts the 15th, the last '>', at index 14.
        QTest::newRow("corrupt inverted") << "invert" << QByteArray(normal).replace(14, 1, QByteArray(1, char(~'>')));
        QTest::newRow("extra bytes") << "extra" << normal + "xyz";
    }
    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(QByteArray, expected);
        if (fault == "silent once")
            head.silenceNextReplies(1);
        else if (fault == "silent")
            head.setSilent(true);
        else if (fault == "late")
            head.setReplyDelay(300);
        else if (fault == "split")
            head.splitNextReply(4, 800);
        else if (fault == "corrupt")
            head.corruptNextReply(14, 'E');
        else if (fault == "invert")
            head.corruptNextReply(15);
        else if (fault == "extra")
            head.appendToNextReply("xyz");

        port->send("N5\r");
        if (fault == "split") {
            // Split after 4 bytes with an 800 ms gap.
            QCOMPARE(port->read(4), expected.left(4));  // the rest follows after the gap
        }
        // For split, only the rest is still to come.
        QByteArray got = port->read(expected.size() - (fault == "split" ? 4 : 0));
        // The drain shows any bytes beyond those expected, such as the appended xyz.
        got += port->drain(300);
        QCOMPARE(got, fault == "split" ? expected.mid(4) : expected);

        // Faults of the next reply are used up; a silent head stays silent.
        const int length = fault == "silent" ? 0 : 15;
        QCOMPARE(port->exchange("N5\r", length).size(), length);
        QCOMPARE(head.messages().size(), 2);  // silenced commands are still logged
    }

    void overridesAndHandler()
    {
        // setReply replaces a command's reply; an empty one leaves N5 unanswered.
        head.setReply("C", "C<0>");
        head.setReply("N5", QByteArray());
        // The handler takes S9 and returns false for any other command.
        head.setCommandHandler([this](const QByteArray& command) {
            if (command != "S9")
                return false;
            head.sendReply("S9");
            // After S9 the next 3 bytes are taken as a binary block rather than a command, and
            // answered with the block and the closing.
            head.expectBinary(3, [this](const QByteArray& block) { head.sendReply(block + closing()); });
            return true;
        });
        QCOMPARE(port->exchange("C\r", 4), QByteArray("C<0>"));
        QCOMPARE(port->exchange("N5\r", 0), QByteArray());
        QCOMPARE(port->exchange("S9\r", 2), QByteArray("S9"));
        // The block's first byte is a CR that would end a command. Taken as data, it stays in the
        // 3-byte block, and the final CR ends the message.
        QCOMPARE(port->exchange("\r\x01\x02\r", 6), QByteArray("\r\x01\x02<0>"));
        QCOMPARE(head.commands().last(), QByteArray("\r\x01\x02"));
    }

    void portClosedAndReopened()
    {
        // Pacing on for the long start-up reply, before and after the reopen.
        head.setPacing(true);
        QCOMPARE(port->exchange("P4\r", 613).size(), 613);
        port->close();
        QVERIFY(port->open(head.devicePath()));
        QCOMPARE(port->exchange("P4\r", 613).size(), 613);
        QCOMPARE(port->exchange("N5\r", 15).size(), 15);
    }

    void vanishAndReturn()
    {
        head.vanish();
        QVERIFY(!head.isRunning());
        // With the head's end gone, poll reports a hang-up or an error within a second, and read
        // gives 0 or -1.
        pollfd p{port->fd, POLLIN, 0};
        QCOMPARE(::poll(&p, 1, 1000), 1);
        QVERIFY(p.revents & (POLLHUP | POLLERR));
        char c;
        QVERIFY(::read(port->fd, &c, 1) <= 0);

        QVERIFY(head.start());
        // The device path is asked again after the restart.
        port = std::make_unique<Port>(head.devicePath());
        QCOMPARE(port->exchange("N5\r", 15).size(), 15);
    }

    // "T2": frames at 8 a second until the next command, each with its markers, the
    // damped waveform's counts and the reading.
    void flickerStreamUntilTheNextCommand()
    {
        head.setStatusByte(SimHead::statusByteForRange(5));
        // A 30000-count base with one 16 Hz part of 40 %.
        head.setFlickerWaveform(30000, {{16, 0.4}});
        port->drain(0);
        QElapsedTimer clock;
        clock.start();
        port->send("T2\r");
        // Eight 96-byte frames; at 8 a second they take about one second, checked between 800 and
        // 2000 ms.
        const QByteArray bytes = port->read(8 * 96, 3000);
        const qint64 took = clock.elapsed();
        QCOMPARE(bytes.size(), 8 * 96);
        QVERIFY2(took >= 800 && took <= 2000, qPrintable(QString::number(took)));
        // Each frame holds 32 triples. The first bytes of the first 15 triples spell the reading,
        // and bytes 3j+1 and 3j+2 are sample 32k+j, high byte first.
        for (int k = 0; k < 8; ++k) {
            const QByteArray frame = bytes.mid(96 * k, 96);
            QByteArray reading;
            for (int j = 0; j < 15; ++j)
                reading += frame.at(3 * j);
            QCOMPARE(reading, QByteArray("T2") + PackQ_float(190) + PackQ_float(200) + PackQ_float(218)
                                  + char(SimHead::statusByteForRange(5)) + closing());
            for (int j = 0; j < 32; ++j)
                QCOMPARE(256 * quint8(frame.at(3 * j + 1)) + quint8(frame.at(3 * j + 2)),
                         int(head.flickerSample(32 * k + j)));
        }
        // 16 Hz of 40 % at range 5: 6000 counts of amplitude, damped by the group's factor.
        const double factor = head.flickerCorrectionFactor(5, 16);
        QVERIFY(factor > 1.5);
        // 32 samples a frame at 8 frames a second is 256 samples a second. A 16 Hz period is then
        // 16 samples, and sample 4 is a quarter of it.
        QCOMPARE(int(head.flickerSample(4)), int(std::lround(30000 + 6000 / factor)));   // a crest of 16 Hz
        // X stops the stream. The first drain takes what was in flight, and the second shows
        // nothing more comes.
        port->send("X\r");
        port->drain(300);
        QVERIFY(!head.isStreamingFlicker());
        QVERIFY(port->drain(300).isEmpty());
    }

    void flickerCorrectionGroups()
    {
        QByteArray block = SimHead::defaultFlickerCalBlock();
        block[128] = char(0x40);   // group 1 starts at a factor of 2
        block[129] = 0;
        head.setFlickerCalBlock(block);
        for (int g = 0; g < 3; ++g) {
            const QByteArray cmd = "T" + QByteArray::number(4 + g);
            // T4, T5 and T6 each return their group's 128-byte slice: 2 + 128 + 3 = 133 bytes.
            QCOMPARE(port->exchange(cmd + "\r", 133), cmd + block.mid(128 * g, 128) + closing());
        }
        // Range 3 reads the factor 2 set at byte 128; range 1 still reads 1.
        QCOMPARE(head.flickerCorrectionFactor(3, 0), 2.0);
        QCOMPARE(head.flickerCorrectionFactor(1, 0), 1.0);
        const double f2 = head.flickerCorrectionFactor(6, 2), f4 = head.flickerCorrectionFactor(6, 4);
        // At 3 the factor is the mean of those at 2 and 4.
        QCOMPARE(head.flickerCorrectionFactor(6, 3), (f2 + f4) / 2);
        // C0 answers the single byte 0.
        QCOMPARE(port->exchange("C0\r", 1), QByteArray("0"));
    }

private:
    // One head for all tests; init resets it rather than making a new one.
    SimHead head;
    std::unique_ptr<Port> port;
};

QTEST_MAIN(TestSimHead)
#include "tst_simhead.moc"
