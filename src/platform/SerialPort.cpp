#include "platform/SerialPort.h"
#include "platform/MemoryDevice.h"
#include "platform/SettingsStore.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSet>
#include <QStringList>

namespace {
QSet<QString>& heldPaths()
{
    static QSet<QString> held;
    return held;
}

// One device may be reached by its node and by a persistent link.
QString DeviceOf(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}
} // namespace

SerialPort::SerialPort(const QString& name, QObject* parent) : QObject(parent), m_port(new QSerialPort(this))
{
    setObjectName(name);
    m_port->setReadBufferSize(m_inBufferSize);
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
    m_inBufferSize = qMax(1, bytes);
    m_port->setReadBufferSize(m_inBufferSize);
}

QString SerialPort::PortKey(int n)
{
    return n == 255 ? QStringLiteral("USB") : QStringLiteral("Comm%1").arg(n);
}

CommPortMap SerialPort::CommPortPaths()
{
    CommPortMap stored;
    for (int n = 1; n <= 16; ++n)
        stored[n] = GetSetting("Ports", PortKey(n));
    return MapCommPorts(stored, ListSerialDevices());
}

CommPortMap SerialPort::KeepCommPortPaths()
{
    const CommPortMap paths = CommPortPaths();
    for (int n = 1; n <= 16; ++n) {
        if (!paths[n].isEmpty() && GetSetting("Ports", PortKey(n)).isEmpty())
            SaveSetting("Ports", PortKey(n), paths[n]);
    }
    return paths;
}

QString SerialPort::DevicePathForPort(int n)
{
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
    if (portOpen() || (n != 255 && (n < 1 || n > 16))) {
        if (error)
            *error = portOpen() ? "Port already open" : "Invalid port number";
        return false;
    }
    m_commPort = n;
    return true;
}

bool SerialPort::portOpen() const { return m_port->isOpen() || m_memory; }

MemoryDevice* SerialPort::memoryDevice()
{
    if (!m_memory)
        return nullptr;
    if (MemoryDevice* d = MemoryDevice::Find(m_path))
        return d;
    // The device is gone, as an unplugged one would be.
    closeQuietly();
    emit lost();
    return nullptr;
}

void SerialPort::closeQuietly()
{
    if (m_port->isOpen())
        m_port->close();
    m_memory = false;
    heldPaths().remove(m_heldDevice);
    m_heldDevice.clear();
    m_path.clear();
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
    if (path.isEmpty() || IsHeldByProgram(path)) {
        if (error)
            *error = path.isEmpty() ? "No device for this port number" : "Port already in use";
        return false;
    }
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
    if (!m_port->open(QIODevice::ReadWrite)) {
        if (error)
            *error = m_port->errorString();
        m_port->clearError();
        return false;
    }
    const QStringList parts = m_settings.split(',');
    // Line settings may be refused by a pseudo-terminal; that is not a port failure.
    m_port->setBaudRate(parts.value(0, "9600").toInt());
    const QString parity = parts.value(1, "n").toLower();
    m_port->setParity(parity == "e" ? QSerialPort::EvenParity
                      : parity == "o" ? QSerialPort::OddParity : QSerialPort::NoParity);
    m_port->setDataBits(parts.value(2, "8") == "7" ? QSerialPort::Data7 : QSerialPort::Data8);
    m_port->setStopBits(parts.value(3, "1") == "2" ? QSerialPort::TwoStop : QSerialPort::OneStop);
    m_port->setFlowControl(m_rts ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    m_port->clearError();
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
        return d ? d->read(m_inBufferSize) : QByteArray();
    }
    m_port->waitForReadyRead(0);  // take what the device holds now, without blocking
    return m_port->readAll();
}

int SerialPort::inBufferCount()
{
    if (!portOpen())
        return 0;
    if (m_memory) {
        MemoryDevice* d = memoryDevice();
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
    const bool ok = m_port->write(bytes) == bytes.size();
    m_port->flush();
    return ok;
}
