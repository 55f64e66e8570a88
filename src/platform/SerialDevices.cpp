/*
 * Lists serial devices, from an injected listing or from the system's ports plus the
 * /dev/serial/by-id links, and orders their paths into numbering groups. MapCommPorts then fills
 * the empty slots 1 to 16 of a stored map, in that order, with devices that no stored entry names,
 * and leaves the stored entries as they are.
 */
#include "platform/SerialDevices.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSerialPortInfo>
#include <algorithm>

namespace {
SerialDeviceListing& injectedListing()
{
    // An empty function until SetSerialDeviceListing sets one; ListSerialDevices tests it on each
    // call.
    static SerialDeviceListing listing;
    return listing;
}

// The system's own listing leaves out built-in ports without hardware behind them.
QList<SerialDeviceEntry> SystemSerialDevices()
{
    QList<SerialDeviceEntry> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices.append({info.systemLocation(), {}});
    const QDir byId("/dev/serial/by-id");
    for (const QFileInfo& link : byId.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        // Resolving the link gives its device node, so it can be matched to a port that the system
        // listing already gave.
        const QString node = link.canonicalFilePath();
        if (node.isEmpty())
            continue;  // a dangling link: the adapter is going away
        auto it = std::find_if(devices.begin(), devices.end(), [&](const SerialDeviceEntry& d) { return d.node == node; });
        if (it == devices.end())
            devices.append({node, link.absoluteFilePath()});
        else
            it->persistentPath = link.absoluteFilePath();
    }
    return devices;
}

// Numbering groups: persistent USB names, ttyUSB, ttyACM, ttyS; -1 for other kinds.
int GroupOf(const SerialDeviceEntry& d, int* number)
{
    static const QRegularExpression node(QStringLiteral("^tty(USB|ACM|S)(\\d+)$"));
    const QRegularExpressionMatch m = node.match(QFileInfo(d.node).fileName());
    *number = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (!d.persistentPath.isEmpty())
        return 0;
    if (!m.hasMatch())
        return -1;
    return m.captured(1) == QLatin1String("USB") ? 1 : m.captured(1) == QLatin1String("ACM") ? 2 : 3;
}
} // namespace

void SetSerialDeviceListing(SerialDeviceListing listing) { injectedListing() = std::move(listing); }

QList<SerialDeviceEntry> ListSerialDevices()
{
    return injectedListing() ? injectedListing()() : SystemSerialDevices();
}

QStringList OrderedSerialDevicePaths(const QList<SerialDeviceEntry>& devices)
{
    struct Keyed {
        int group;
        int number;
        QString path;
    };
    QList<Keyed> keyed;
    for (const SerialDeviceEntry& d : devices) {
        int number = 0;
        const int group = GroupOf(d, &number);
        // Entries of group -1 are dropped: nodes other than ttyUSB, ttyACM or ttyS that have no
        // persistent path.
        if (group >= 0)
            keyed.append({group, number, d.persistentPath.isEmpty() ? d.node : d.persistentPath});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.group != b.group)
            return a.group < b.group;
        // Persistent names sort by name, nodes by their number.
        return a.group == 0 ? a.path < b.path : a.number < b.number;
    });
    QStringList paths;
    for (const Keyed& k : keyed) {
        // After the sort, the first entry with a given path wins and later duplicates are skipped.
        if (!paths.contains(k.path))
            paths.append(k.path);
    }
    return paths;
}

CommPortMap MapCommPorts(const CommPortMap& stored, const QList<SerialDeviceEntry>& devices)
{
    // A device a stored key names, by either of its names, is not numbered again.
    const QSet<QString> storedPaths(stored.begin() + 1, stored.end());
    QList<SerialDeviceEntry> unclaimed;
    for (const SerialDeviceEntry& d : devices) {
        if (!storedPaths.contains(d.node) && !(!d.persistentPath.isEmpty() && storedPaths.contains(d.persistentPath)))
            unclaimed.append(d);
    }
    QStringList free = OrderedSerialDevicePaths(unclaimed);
    CommPortMap map = stored;
    // For example, with 1 holding ttyS0, 2 empty, and ttyS0 and ttyUSB0 present: ttyS0 is claimed,
    // so ttyUSB0 goes into 2.
    for (int n = 1; n <= 16 && !free.isEmpty(); ++n) {
        if (map[n].isEmpty())
            map[n] = free.takeFirst();
    }
    return map;
}
