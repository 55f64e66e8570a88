#pragma once
// The serial devices of this machine and the comm numbers they get. A number without a
// stored "Ports/CommN" key names the Nth device in a stable order: USB adapters first
// (by their persistent name, so a head keeps its number in another socket), then the
// built-in ports that really exist.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

struct SerialDeviceEntry {
    QString node;            // the kernel's device node, e.g. "/dev/ttyUSB0"
    QString persistentPath;  // its name under /dev/serial/by-id; empty when it has none
};

using SerialDeviceListing = std::function<QList<SerialDeviceEntry>()>;

// Replaces the listing of this machine's devices (tests offer their own); an empty
// function restores the system's.
void SetSerialDeviceListing(SerialDeviceListing listing);
QList<SerialDeviceEntry> ListSerialDevices();

// The paths the devices are opened by, in numbering order; devices of other kinds
// (neither USB nor built-in) are left out.
QStringList OrderedSerialDevicePaths(const QList<SerialDeviceEntry>& devices);

// Device path of "Comm1".."Comm16" (index 0 unused; empty: no device). A stored key
// always wins; the numbers without one take the listed devices no key names, in order.
using CommPortMap = std::array<QString, 17>;
CommPortMap MapCommPorts(const CommPortMap& stored, const QList<SerialDeviceEntry>& devices);
