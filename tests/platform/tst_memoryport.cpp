// The serial port on an in-memory device: what is written is kept, what is fed is read at
// once, and a device that goes away closes the port as an unplugged one does.
#include "platform/MemoryDevice.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

class TestMemoryPort : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseTemporaryEnvironment(); }

    void writesReadsAndVanishes()
    {
        MemorySettings store;
        auto device = std::make_unique<MemoryDevice>("head");
        SaveSetting("Ports", "Comm2", device->devicePath());
        SerialPort port("port");
        QVERIFY(port.setCommPort(2));
        QString error;
        QVERIFY2(port.setPortOpen(true, &error), qPrintable(error));
        QVERIFY(port.portOpen());
        // A second port object cannot take the device the program already holds.
        SerialPort other("other");
        QVERIFY(other.setCommPort(2));
        QVERIFY(!other.setPortOpen(true, &error));

        QVERIFY(port.output("N5\r"));
        QCOMPARE(device->takeWritten(), QByteArray("N5\r"));
        QCOMPARE(device->takeWritten(), QByteArray());
        device->feed("N5");
        device->feed(QByteArray(3, '\0'));
        QCOMPARE(port.inBufferCount(), 5);
        QCOMPARE(port.input(), QByteArray("N5") + QByteArray(3, '\0'));
        QCOMPARE(port.input(), QByteArray());
        // No more than the input buffer holds comes in at once.
        port.setPortOpen(false);
        port.setInBufferSize(4);
        QVERIFY(port.setPortOpen(true));
        device->feed("abcdef");
        QCOMPARE(port.input(), QByteArray("abcd"));
        QCOMPARE(port.input(), QByteArray("ef"));

        QSignalSpy lost(&port, &SerialPort::lost);
        device.reset();
        QCOMPARE(port.input(), QByteArray());
        QVERIFY(!port.portOpen());
        QCOMPARE(lost.count(), 1);
        QVERIFY(!port.output("N5\r"));
        QVERIFY(!port.setPortOpen(true, &error));  // no such device any more
    }
};

QTEST_MAIN(TestMemoryPort)
#include "tst_memoryport.moc"
