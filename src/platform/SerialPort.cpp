/*
 * SerialPort works either on a QSerialPort or on a MemoryDevice of this process, behind one open
 * state. setPortOpen turns the comm number into a path, from a stored "Ports" key or from the
 * device listing. It refuses a device that another of the program's ports already holds, opens it,
 * and then puts the recorded settings, flow control and lines onto it. Setters always update
 * m_record but reach the device only while it is open, so each request stays readable and is
 * applied again at the next open. closeQuietly is the only place that releases a held device,
 * whether the close is asked for, comes from the destructor or follows a lost device.
 */
#include "platform/SerialPort.h"

#include "platform/MemoryDevice.h"
#include "platform/SettingsStore.h"
#include "platform/TimeSeam.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace {
// One set for every SerialPort of the process. It holds the DeviceOf names of open devices, or the
// plain path for memory devices.
QSet<QString>& heldPaths()
{
    static QSet<QString> held;
    return held;
}

struct LineSettings {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// "rate,parity,bits,stop"; false when a field is missing, empty or unknown.
bool ParseLineSettings(const QString& text, LineSettings* out)
{
    // split keeps empty fields, so "9600,,8,1" gives four fields and then fails at the parity
    // check. "9600,n,8" and "9600,n,8,1,x" fail here.
    const QStringList f = text.split(',');
    if (f.size() != 4)
        return false;
    bool ok = false;
    const qint64 baud = f[0].trimmed().toLongLong(&ok);
    // The value is parsed as 64 bits and checked before it is narrowed to qint32, so "5000000" or
    // "-1" fail instead of wrapping.
    if (!ok || baud <= 0 || baud > 4'000'000)
        return false;
    LineSettings s;
    s.baud = qint32(baud);
    const QString parity = f[1].trimmed().toLower();
    if (parity == "n")
        s.parity = QSerialPort::NoParity;
    else if (parity == "e")
        s.parity = QSerialPort::EvenParity;
    else if (parity == "o")
        s.parity = QSerialPort::OddParity;
    else if (parity == "m")
        s.parity = QSerialPort::MarkParity;
    else if (parity == "s")
        s.parity = QSerialPort::SpaceParity;
    else
        return false;
    const QString bits = f[2].trimmed();
    if (bits == "5")
        s.dataBits = QSerialPort::Data5;
    else if (bits == "6")
        s.dataBits = QSerialPort::Data6;
    else if (bits == "7")
        s.dataBits = QSerialPort::Data7;
    else if (bits == "8")
        s.dataBits = QSerialPort::Data8;
    else
        return false;
    const QString stop = f[3].trimmed();
    if (stop == "1")
        s.stopBits = QSerialPort::OneStop;
    else if (stop == "1.5")
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == "2")
        s.stopBits = QSerialPort::TwoStop;
    else
        return false;
    // out is null when the caller only validates, as IsValidSettings and setSettings do.
    if (out)
        *out = s;
    return true;
}

// Starts as an empty std::function, so every caller checks it before calling.
SerialLineWatcher& LineWatcher()
{
    static SerialLineWatcher watcher;
    return watcher;
}

QString OnOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

// One device may be reached by its node and by a persistent link.
QString DeviceOf(const QString& path)
{
    // An in-memory device is no file: its path is its only name.
    if (MemoryDevice::IsMemoryPath(path))
        return path;
    // canonicalFilePath follows a /dev/serial/by-id link to its node, so both names give one key.
    // It is empty for a path that does not exist, and then the path itself is used.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}
} // namespace

void SetSerialLineWatcher(SerialLineWatcher watcher) { LineWatcher() = std::move(watcher); }

SerialPort::SerialPort(const QString& name, QObject* parent) : QObject(parent), m_port(new QSerialPort(this))
{
    setObjectName(name);
    m_port->setReadBufferSize(m_inBufferSize);
    // The setters' refusals can raise other errors. Only a resource or read error counts as a
    // loss, and only while the port is open, so a later error after the close does not emit lost
    // again.
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // An unplugged device (a vanished pseudo-terminal gives read errors instead):
        // close cleanly so the next exchange reports it.
        if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) && m_port->isOpen()) {
            closeQuietly();
            emit lost();
        }
    });
}

SerialPort::~SerialPort() { closeQuietly(); }

void SerialPort::setInBufferSize(int bytes)
{
    // Qt takes a read buffer size of 0 as no limit. The floor of 1 keeps a zero or negative value
    // from removing the cap.
    m_inBufferSize = qMax(1, bytes);
    m_port->setReadBufferSize(m_inBufferSize);
}

QString SerialPort::PortKey(int n)
{
    // Any number other than 255 gets a "CommN" name, even one outside 1..16.
    return n == 255 ? QStringLiteral("USB") : QStringLiteral("Comm%1").arg(n);
}

CommPortMap SerialPort::CommPortPaths()
{
    CommPortMap stored;
    // Index 0 stays empty.
    for (int n = 1; n <= 16; ++n)
        stored[n] = GetSetting("Ports", PortKey(n));
    return MapCommPorts(stored, ListSerialDevices());
}

CommPortMap SerialPort::KeepCommPortPaths()
{
    const CommPortMap paths = CommPortPaths();
    for (int n = 1; n <= 16; ++n) {
        // Only empty keys are filled, so a key the user stored is never replaced, and a number
        // with no device writes nothing.
        if (!paths[n].isEmpty() && GetSetting("Ports", PortKey(n)).isEmpty())
            SaveSetting("Ports", PortKey(n), paths[n]);
    }
    return paths;
}

QString SerialPort::DevicePathForPort(int n)
{
    // 255 takes no part in the numbering of devices; without a key it falls back to
    // "/dev/ttyUSB0".
    if (n == 255)
        return GetSetting("Ports", PortKey(n), "/dev/ttyUSB0");
    if (n < 1 || n > 16)
        return {};
    // A stored key names its device whatever else there is; only a number without one
    // needs the machine's devices listed.
    const QString stored = GetSetting("Ports", PortKey(n));
    return stored.isEmpty() ? CommPortPaths()[n] : stored;
}

bool SerialPort::IsHeldByProgram(const QString& path) { return heldPaths().contains(DeviceOf(path)); }

bool SerialPort::setCommPort(int n, QString* error)
{
    // 255 is accepted besides 1..16. When the port is open, the error names that first, even for a
    // bad number.
    if (portOpen() || (n != 255 && (n < 1 || n > 16))) {
        if (error)
            *error = portOpen() ? "Port already open" : "Invalid port number";
        return false;
    }
    m_commPort = n;
    return true;
}

// A memory device leaves the QSerialPort closed, so m_memory also counts as open.
bool SerialPort::portOpen() const { return m_port->isOpen() || m_memory; }

MemoryDevice* SerialPort::memoryDevice()
{
    if (!m_memory)
        return nullptr;
    // The device is looked up by path on every call, because it may be destroyed between calls.
    if (MemoryDevice* d = MemoryDevice::Find(m_path))
        return d;
    // The device is gone, as an unplugged one would be.
    closeQuietly();
    emit lost();
    return nullptr;
}

bool SerialPort::IsValidSettings(const QString& settings) { return ParseLineSettings(settings, nullptr); }

bool SerialPort::setSettings(const QString& settings, QString* error)
{
    // The text is validated first, so a malformed one never reaches the device.
    if (!ParseLineSettings(settings, nullptr)) {
        if (error)
            *error = "Invalid settings";
        return false;
    }
    // If the device refuses the rate, the previous m_settings is put back so the device is not
    // left half changed, and the record stays as it was. While closed, the text is only stored,
    // for the next open.
    if (portOpen() && !applySettings(settings)) {
        applySettings(m_settings);
        if (error)
            *error = "The device does not take that rate";
        return false;
    }
    m_settings = settings;
    m_record.settings = settings;
    m_record.changes.append("settings " + settings);
    return true;
}

bool SerialPort::setHandshaking(int mode)
{
    if (mode < 0 || mode > 3)
        return false;
    m_record.handshaking = mode;
    m_record.changes.append(QStringLiteral("handshaking %1").arg(mode));
    if (portOpen())
        applyFlowControl();
    return true;
}

void SerialPort::setDTREnable(bool on)
{
    m_record.dtr = on;
    m_dtrSet = true;
    m_record.changes.append("DTR " + OnOff(on));
    // The watcher hears every request, open or closed, stamped by TimeSeam.
    if (LineWatcher())
        LineWatcher()({objectName(), QStringLiteral("DTR"), on, TimeSeam::NowMs()});
    if (portOpen())
        noteRefused(m_port->setDataTerminalReady(on), "DTR " + OnOff(on));
    // A refused change leaves no pending error on the QSerialPort.
    m_port->clearError();
}

void SerialPort::setRTSEnable(bool on)
{
    m_record.rts = on;
    m_rtsSet = true;
    m_record.changes.append("RTS " + OnOff(on));
    if (LineWatcher())
        LineWatcher()({objectName(), QStringLiteral("RTS"), on, TimeSeam::NowMs()});
    if (portOpen())
        noteRefused(m_port->setRequestToSend(on), "RTS " + OnOff(on));
    m_port->clearError();
}

void SerialPort::noteRefused(bool applied, const QString& what)
{
    // Never an error: a pseudo-terminal cannot carry these, a real port can.
    if (!applied)
        m_record.refused.append(what);
}

bool SerialPort::applySettings(const QString& settings)
{
    LineSettings s;
    if (!ParseLineSettings(settings, &s))
        return false;
    // The rate goes first. When it is refused, the other fields are not tried. f has four fields
    // here because ParseLineSettings passed.
    const bool rateTaken = m_port->setBaudRate(s.baud);
    if (rateTaken) {
        const QStringList f = settings.split(',');
        noteRefused(m_port->setParity(s.parity), "parity " + f[1].trimmed());
        noteRefused(m_port->setDataBits(s.dataBits), "data bits " + f[2].trimmed());
        noteRefused(m_port->setStopBits(s.stopBits), "stop bits " + f[3].trimmed());
    }
    m_port->clearError();
    return rateTaken;
}

void SerialPort::applyFlowControl()
{
    // The port has one flow control; RTS with XOn/XOff keeps the RTS part.
    const int mode = m_record.handshaking;
    // Example: mode 3 (RTS and XOn/XOff) becomes HardwareControl, as mode 2 does, and the XOn/XOff
    // part is dropped.
    const QSerialPort::FlowControl flow = mode == 1 ? QSerialPort::SoftwareControl
                                          : mode >= 2 ? QSerialPort::HardwareControl
                                                      : QSerialPort::NoFlowControl;
    noteRefused(m_port->setFlowControl(flow), QStringLiteral("handshaking %1").arg(mode));
    m_port->clearError();
}

void SerialPort::applyLines()
{
    // A line never set stays as the system has it; only setDTREnable and setRTSEnable raise these
    // flags.
    if (m_dtrSet)
        noteRefused(m_port->setDataTerminalReady(m_record.dtr), "DTR " + OnOff(m_record.dtr));
    if (m_rtsSet)
        noteRefused(m_port->setRequestToSend(m_record.rts), "RTS " + OnOff(m_record.rts));
    m_port->clearError();
}

void SerialPort::closeQuietly()
{
    // wasOpen is taken before the close, so closed is emitted only when the QSerialPort itself was
    // open.
    const bool wasOpen = m_port->isOpen();
    if (wasOpen)
        m_port->close();
    m_memory = false;
    // When nothing is held, m_heldDevice is empty and the remove changes nothing.
    heldPaths().remove(m_heldDevice);
    m_heldDevice.clear();
    m_path.clear();
    if (wasOpen)
        emit closed();
}

bool SerialPort::setPortOpen(bool open, QString* error)
{
    if (!open) {
        closeQuietly();
        return true;
    }
    if (portOpen()) {
        if (error)
            *error = "Port already open";
        return false;
    }
    const QString path = DevicePathForPort(m_commPort);
    // The comparison uses canonical names, so opening a by-id link to a node that another port
    // holds fails as "in use".
    if (path.isEmpty() || IsHeldByProgram(path)) {
        if (error)
            *error = path.isEmpty() ? "No device for this port number" : "Port already in use";
        return false;
    }
    // A memory device gets no line settings and is held under its path as given.
    if (MemoryDevice::IsMemoryPath(path)) {
        if (!MemoryDevice::Find(path)) {
            if (error)
                *error = "No such device";
            return false;
        }
        m_memory = true;
        m_path = path;
        m_heldDevice = path;
        heldPaths().insert(m_heldDevice);
        return true;
    }
    m_port->setPortName(path);
    // Nothing is held on failure. The error text is taken before clearError, which would reset it.
    if (!m_port->open(QIODevice::ReadWrite)) {
        if (error)
            *error = m_port->errorString();
        m_port->clearError();
        return false;
    }
    // Line settings may be refused by a pseudo-terminal; that is not a port failure.
    applySettings(m_settings);
    applyFlowControl();
    applyLines();
    m_path = path;
    // Resolved now: a vanished device's link no longer leads to it at the close.
    m_heldDevice = DeviceOf(path);
    heldPaths().insert(m_heldDevice);
    // The number now names this device, also at the next start.
    if (m_commPort != 255 && GetSetting("Ports", PortKey(m_commPort)).isEmpty())
        SaveSetting("Ports", PortKey(m_commPort), path);
    return true;
}

QByteArray SerialPort::input()
{
    if (!portOpen())
        return {};
    if (m_memory) {
        MemoryDevice* d = memoryDevice();
        // memoryDevice may already have closed the port and emitted lost, and then returns null.
        return d ? d->read(m_inBufferSize) : QByteArray();
    }
    QByteArray bytes;
    inputInto(bytes);
    return bytes;
}

qsizetype SerialPort::inputInto(QByteArray& to)
{
    if (!portOpen())
        return 0;
    if (m_memory) {
        MemoryDevice* d = memoryDevice();
        if (!d)
            return 0;
        const QByteArray bytes = d->read(m_inBufferSize);
        to += bytes;
        return bytes.size();
    }
    // A zero timeout lets Qt move the bytes that the system holds into its buffer, without waiting
    // for more.
    m_port->waitForReadyRead(0);  // take what the device holds now, without blocking
    // Read straight into the caller's buffer: readAll() reserves a fresh chunk on every call.
    const qint64 held = m_port->bytesAvailable();
    if (held <= 0)
        return 0;
    const qsizetype had = to.size();
    // The buffer grows first and is filled in place. A short read or -1 trims it back, so no
    // unfilled bytes remain. The return is the count appended.
    to.resize(had + held);
    const qint64 got = m_port->read(to.data() + had, held);
    to.resize(had + std::max<qint64>(got, 0));
    return to.size() - had;
}

int SerialPort::inBufferCount()
{
    if (!portOpen())
        return 0;
    if (m_memory) {
        MemoryDevice* d = memoryDevice();
        // Capped at m_inBufferSize, the most one memory read returns. For a serial device,
        // setReadBufferSize already bounds Qt's buffer.
        return d ? int(qMin<qsizetype>(d->available(), m_inBufferSize)) : 0;
    }
    m_port->waitForReadyRead(0);
    return int(m_port->bytesAvailable());
}

bool SerialPort::output(const QByteArray& bytes)
{
    if (!portOpen())
        return false;
    if (m_memory) {
        MemoryDevice* d = memoryDevice();
        if (d)
            d->write(bytes);
        return d != nullptr;
    }
    // A partial write or -1 gives false. flush pushes the written bytes out without waiting for
    // them to leave.
    const bool ok = m_port->write(bytes) == bytes.size();
    m_port->flush();
    return ok;
}
