#pragma once
// A serial port as the program's windows use it: a port number, fixed line settings,
// an open state, binary input of everything held and output of text or bytes.
// Port numbers map to device paths through the settings section "Ports"; a "memory:"
// path is a MemoryDevice of this process.
#include "platform/SerialDevices.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QStringList>

#include <functional>

class MemoryDevice;
class QSerialPort;

// One change of a DTR or RTS line as the program asked for it, stamped on the time seam's
// clock. Tests watch these: a pseudo-terminal carries no lines, a real port does.
struct SerialLineChange {
    QString port;   // the port object's name, e.g. "MSCommRefClmtr"
    QString line;   // "DTR" or "RTS"
    bool on = false;
    qint64 ms = 0;  // TimeSeam::NowMs() at the change
};
using SerialLineWatcher = std::function<void(const SerialLineChange&)>;
// Every later line change of every port goes to the watcher (an empty one stops it).
void SetSerialLineWatcher(SerialLineWatcher watcher);

// The line settings as the program asked for them. A pseudo-terminal keeps the rate and
// the flow control but cannot carry parity, 7 data bits, DTR or RTS, so what was asked
// stays readable here whatever the device made of it.
struct SerialLineRecord {
    QString settings;      // last settings text accepted, e.g. "9600,n,8,1"
    int handshaking = 0;   // 0 none, 1 XOn/XOff, 2 RTS, 3 RTS and XOn/XOff
    bool dtr = false;
    bool rts = false;
    QStringList changes;   // every accepted change in order: "settings 2400,n,8,1", "DTR on", ...
    QStringList refused;   // what the open device did not take: "parity e", "data bits 7", "RTS on", ...
};

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(const QString& name, QObject* parent = nullptr);
    ~SerialPort() override;

    // "9600,n,8,1" style line settings: rate, parity (n, e, o, m, s), data bits (5-8) and
    // stop bits (1, 1.5, 2). Applied at once while open. Refused, keeping the settings
    // as they were, when a field is empty or unknown or the open device refuses the rate.
    bool setSettings(const QString& settings, QString* error = nullptr);
    QString settings() const { return m_settings; }
    static bool IsValidSettings(const QString& settings);
    void setRtsHandshaking(bool on) { setHandshaking(on ? 2 : 0); }
    // 0 none, 1 XOn/XOff, 2 RTS, 3 RTS and XOn/XOff; false for any other value.
    bool setHandshaking(int mode);
    int handshaking() const { return m_record.handshaking; }
    // The DTR and RTS lines; left as the system has them until first set.
    void setDTREnable(bool on);
    void setRTSEnable(bool on);
    bool dtrEnable() const { return m_record.dtr; }
    bool rtsEnable() const { return m_record.rts; }
    const SerialLineRecord& lineRecord() const { return m_record; }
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
    // The same, appended to the caller's buffer, which a poll keeps per port so that
    // reading allocates nothing once the buffer has grown; the count appended.
    qsizetype inputInto(QByteArray& to);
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
    // The port was open and is now closed, for whatever reason.
    void closed();

private:
    void closeQuietly();
    // Puts the settings on the open device; false when it refuses the rate.
    bool applySettings(const QString& settings);
    void applyFlowControl();
    void applyLines();
    void noteRefused(bool applied, const QString& what);
    // The in-memory device the port is open on; closes the port when it is gone.
    MemoryDevice* memoryDevice();
    QSerialPort* m_port;
    bool m_memory = false;  // open on a MemoryDevice (a "memory:" path), not a terminal
    QString m_settings = "9600,n,8,1";
    SerialLineRecord m_record{"9600,n,8,1"};
    bool m_dtrSet = false;
    bool m_rtsSet = false;
    int m_commPort = 1;
    int m_inBufferSize = 1024;
    QString m_path;
    QString m_heldDevice;  // m_path's device, as the registry of held ports knows it
};
