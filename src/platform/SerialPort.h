#pragma once
// A serial port as the program's windows use it: a port number, fixed line settings,
// an open state, binary input of everything held and output of text or bytes.
// Port numbers map to device paths through the settings section "Ports"; a "memory:"
// path is a MemoryDevice of this process.
#include "platform/SerialDevices.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class MemoryDevice;
class QSerialPort;

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(const QString& name, QObject* parent = nullptr);
    ~SerialPort() override;

    // "9600,n,8,1" style line settings.
    void setSettings(const QString& settings) { m_settings = settings; }
    QString settings() const { return m_settings; }
    void setRtsHandshaking(bool on) { m_rts = on; }
    // Most bytes held for input; a device that keeps sending waits in the system
    // beyond that, instead of growing the program's memory.
    void setInBufferSize(int bytes);
    int inBufferSize() const { return m_inBufferSize; }

    int commPort() const { return m_commPort; }
    // Fails for an open port or a number outside 1..16 and 255.
    bool setCommPort(int n, QString* error = nullptr);

    bool portOpen() const;
    // Opens or closes; an open fails when the number has no device, the device cannot be
    // opened or the program already holds it on another port object.
    bool setPortOpen(bool open, QString* error = nullptr);

    // Everything received so far, removed from the port.
    QByteArray input();
    int inBufferCount();
    // Writes the bytes; false when the port is closed or the write failed.
    bool output(const QByteArray& bytes);

    QString devicePath() const { return m_path; }

    // "Comm1".."Comm16" and "USB" (255) in the section "Ports"; a number without a key
    // stands for a device of this machine (SerialDevices.h). Empty: no device.
    static QString DevicePathForPort(int n);
    static CommPortMap CommPortPaths();
    // Stores the keys of the numbers that stand for a device without one, so that each
    // number names the same device at the next start; returns the paths.
    static CommPortMap KeepCommPortPaths();
    static QString PortKey(int n);
    // True when the device path is held open by one of the program's ports.
    static bool IsHeldByProgram(const QString& path);

signals:
    // The device disappeared and the port was closed.
    void lost();

private:
    void closeQuietly();
    // The in-memory device the port is open on; closes the port when it is gone.
    MemoryDevice* memoryDevice();
    QSerialPort* m_port;
    bool m_memory = false;  // open on a MemoryDevice (a "memory:" path), not a terminal
    QString m_settings = "9600,n,8,1";
    bool m_rts = false;
    int m_commPort = 1;
    int m_inBufferSize = 1024;
    QString m_path;
    QString m_heldDevice;  // m_path's device, as the registry of held ports knows it
};
