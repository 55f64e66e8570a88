// Comm numbers of this machine's serial devices: the stable order, stored keys, and
// keeping a number on the device it was shown for.
#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"
#include "support/TestSupport.h"

#include <QtTest>

namespace {
// Prefix that turns a persistent name from a spec into the full path a device entry carries.
const QString kById = QStringLiteral("/dev/serial/by-id/");

// "node" or "node|persistent name" (the name below /dev/serial/by-id).
QList<SerialDeviceEntry> Devices(const QStringList& spec)
{
    // Each spec entry splits at '|': "/dev/ttyUSB0|usb-X" gives node /dev/ttyUSB0 and path kById +
    // "usb-X", while a bare "/dev/ttyS0" gives an empty persistent name.
    QList<SerialDeviceEntry> devices;
    for (const QString& s : spec) {
        const QStringList parts = s.split('|');
        devices.append({parts[0], parts.size() > 1 ? kById + parts[1] : QString()});
    }
    return devices;
}

// Replaces the device listing with one that returns this fixed list; the lambda captures the list
// by value, so it outlives the spec passed in.
void Offer(const QStringList& spec)
{
    const QList<SerialDeviceEntry> devices = Devices(spec);
    SetSerialDeviceListing([devices] { return devices; });
}

// Collects the path for each number 1 to 16, then drops empty paths from the end only, so the list
// stops at the last number with a device while empty gaps before it stay in place.
QStringList Paths(const CommPortMap& map)
{
    QStringList paths;
    for (int n = 1; n <= 16; ++n)
        paths.append(map[n]);
    while (!paths.isEmpty() && paths.last().isEmpty())
        paths.removeLast();
    return paths;
}
} // namespace

// Each test starts with a new MemorySettings, whose stored values and writes the tests read back.
class TestSerialDevices : public QObject {
    Q_OBJECT
    MemorySettings* store = nullptr;

private slots:
    void initTestCase() { UseTemporaryEnvironment(); }
    void init() { store = new MemorySettings; }
    void cleanup()
    {
        delete store;
        // Leaves the listing empty, so a test that offers no devices sees none from an earlier
        // test.
        SetSerialDeviceListing([] { return QList<SerialDeviceEntry>{}; });
    }

    // The rows fix the order: adapters with persistent names first, sorted by that name (FTDI
    // before Prolific), then USB, ACM and S nodes, each in numeric order (ttyUSB2 before
    // ttyUSB10); stored keys take their numbers first.
    void commNumbers_data()
    {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("stored");    // "n=path"
        QTest::addColumn<QStringList>("expected");  // Comm1, Comm2, ... up to the last with a device
        const QString a = kById + "usb-FTDI_FT232R_USB_UART_A10K3JQ2-if00-port0";
        const QString b = kById + "usb-Prolific_USB-Serial_B7731-if00-port0";
        QTest::newRow("no device") << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("one adapter without persistent name")
            << QStringList{"/dev/ttyUSB0"} << QStringList{} << QStringList{"/dev/ttyUSB0"};
        QTest::newRow("one adapter") << QStringList{"/dev/ttyUSB0|usb-FTDI_FT232R_USB_UART_A10K3JQ2-if00-port0"}
                                     << QStringList{} << QStringList{a};
        QTest::newRow("two adapters plus built-in ports")
            << QStringList{"/dev/ttyS1", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB1"} << QStringList{}
            << QStringList{"/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS1"};
        QTest::newRow("nodes in numeric order") << QStringList{"/dev/ttyUSB10", "/dev/ttyS10", "/dev/ttyUSB2", "/dev/ttyS9"}
                                                << QStringList{}
                                                << QStringList{"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyS9", "/dev/ttyS10"};
        QTest::newRow("adapters by persistent name, not by node")
            << QStringList{"/dev/ttyS0", "/dev/ttyUSB0|usb-Prolific_USB-Serial_B7731-if00-port0",
                           "/dev/ttyUSB1|usb-FTDI_FT232R_USB_UART_A10K3JQ2-if00-port0"}
            << QStringList{} << QStringList{a, b, "/dev/ttyS0"};
        QTest::newRow("adapter replugged under another node")
            << QStringList{"/dev/ttyS0", "/dev/ttyUSB1|usb-Prolific_USB-Serial_B7731-if00-port0",
                           "/dev/ttyUSB3|usb-FTDI_FT232R_USB_UART_A10K3JQ2-if00-port0"}
            << QStringList{} << QStringList{a, b, "/dev/ttyS0"};
        QTest::newRow("other kinds left out") << QStringList{"/dev/ttyAMA0", "/dev/pts/3", "/dev/ttyS0"} << QStringList{}
                                              << QStringList{"/dev/ttyS0"};
        // A stored key holds its number even for a kind otherwise left out: /dev/pts/7 takes
        // Comm1, so /dev/ttyUSB0 moves to Comm2.
        QTest::newRow("stored key") << QStringList{"/dev/ttyUSB0"} << QStringList{"1=/dev/pts/7"}
                                    << QStringList{"/dev/pts/7", "/dev/ttyUSB0"};
        QTest::newRow("stored key names a listed adapter")
            << QStringList{"/dev/ttyS0", "/dev/ttyUSB1", "/dev/ttyUSB0|usb-FTDI_FT232R_USB_UART_A10K3JQ2-if00-port0"}
            << QStringList{"3=" + a} << QStringList{"/dev/ttyUSB1", "/dev/ttyS0", a};
        // Stored by its node, the adapter shows at Comm2 under that node, and its persistent name
        // is not listed a second time.
        QTest::newRow("stored key names an adapter by its node")
            << QStringList{"/dev/ttyS0", "/dev/ttyUSB0|usb-FTDI_FT232R_USB_UART_A10K3JQ2-if00-port0"}
            << QStringList{"2=/dev/ttyUSB0"} << QStringList{"/dev/ttyS0", "/dev/ttyUSB0"};
        QTest::newRow("stored key of an absent device keeps its number")
            << QStringList{"/dev/ttyS0"} << QStringList{"1=" + b} << QStringList{b, "/dev/ttyS0"};
        QStringList many, first16;
        for (int i = 0; i < 20; ++i)
            many.append(QStringLiteral("/dev/ttyS%1").arg(i));
        first16 = many.mid(0, 16);
        // Twenty built-in ports give ttyS0 to ttyS15; the last four get no number.
        QTest::newRow("sixteen numbers at most") << many << QStringList{} << first16;
    }
    void commNumbers()
    {
        QFETCH(QStringList, devices);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        Offer(devices);
        for (const QString& s : stored)
            SaveSetting("Ports", "Comm" + s.section('=', 0, 0), s.section('=', 1));
        QCOMPARE(Paths(SerialPort::CommPortPaths()), expected);
        // For numbers past the end of the expected list, value(n - 1) gives an empty string, which
        // is what a number without a device must return.
        for (int n = 1; n <= 16; ++n)
            QCOMPARE(SerialPort::DevicePathForPort(n), expected.value(n - 1));
        QCOMPARE(SerialPort::DevicePathForPort(0), QString());
        QCOMPARE(SerialPort::DevicePathForPort(17), QString());
    }

    // Once shown, a number keeps its device, also when an adapter that sorts first is
    // plugged in later.
    void aShownNumberKeepsItsDevice()
    {
        Offer({"/dev/ttyS0", "/dev/ttyUSB0|usb-Prolific_B-if00-port0"});
        const CommPortMap shown = SerialPort::KeepCommPortPaths();
        QCOMPARE(Paths(shown), QStringList({kById + "usb-Prolific_B-if00-port0", "/dev/ttyS0"}));
        QCOMPARE(store->values.value("Ports/Comm1"), kById + "usb-Prolific_B-if00-port0");
        QCOMPARE(store->values.value("Ports/Comm2"), QString("/dev/ttyS0"));
        QCOMPARE(store->writes.size(), 2);  // numbers without a device store nothing
        // An FTDI adapter now sorts ahead of the Prolific one, yet the stored Comm1 and Comm2 keep
        // their devices, and the newcomer takes Comm3.
        Offer({"/dev/ttyS0", "/dev/ttyUSB0|usb-FTDI_A-if00-port0", "/dev/ttyUSB1|usb-Prolific_B-if00-port0"});
        QCOMPARE(Paths(SerialPort::CommPortPaths()),
                 QStringList({kById + "usb-Prolific_B-if00-port0", "/dev/ttyS0", kById + "usb-FTDI_A-if00-port0"}));
        // The first call stores Comm3; the second finds nothing new, so only one write is added.
        SerialPort::KeepCommPortPaths();
        SerialPort::KeepCommPortPaths();
        QCOMPARE(store->writes.size(), 3);  // stored once
    }

    void aNumberWithoutDeviceCannotOpen()
    {
        SerialPort port("MSCommTest");
        QString error;
        // A number from 1 to 16 is accepted even with no device listed; the failure only comes
        // when the port is opened, and 17 is refused outright.
        QVERIFY(port.setCommPort(5));
        QVERIFY(!port.setPortOpen(true, &error));
        QCOMPARE(error, QString("No device for this port number"));
        QVERIFY(!port.setCommPort(17));
        QVERIFY(store->writes.isEmpty());
    }
};

QTEST_MAIN(TestSerialDevices)
#include "tst_serialdevices.moc"
