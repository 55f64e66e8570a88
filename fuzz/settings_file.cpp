// The settings file: its text read line by line as the store salvages a damaged file,
// then every value through the readers the start-up uses (numbers, whole numbers in
// range, booleans) and the port keys through the comm-number map.
#include "support/FuzzHead.h"

#include "mainwindow/afrmMain_settings.h"
#include "platform/IniText.h"
#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"

#include <QStringList>

namespace {
const QList<SerialDeviceEntry> kDevices = {{"/dev/ttyUSB0", "/dev/serial/by-id/usb-Olvan_Q-if00"},
                                           {"/dev/ttyACM0", {}},
                                           {"/dev/ttyS0", {}}};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const IniReading reading = ReadIniText(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    CommPortMap stored;
    for (const IniEntry& e : reading.entries) {
        double d = 0;
        long whole = 0;
        bool flag = false;
        SettingTextToDouble(e.value, &d);
        SettingTextToWhole(e.value, -32768, 32767, &whole);
        SettingTextToBool(e.value, &flag);
        if (e.section == QLatin1String("Ports")) {
            for (int n = 1; n <= 16; ++n)
                if (e.key == SerialPort::PortKey(n))
                    stored[n] = e.value;
        }
    }
    const CommPortMap paths = MapCommPorts(stored, kDevices);
    for (int n = 1; n <= 16; ++n)
        if (!stored[n].isEmpty() && paths[n] != stored[n])
            __builtin_trap();  // a stored key names its device, whatever else is there
    return 0;
}
