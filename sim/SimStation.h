#pragma once
// Up to nine simulated heads, one pseudo-terminal each, for the multiple-colorimeter
// station. Head k (1..9) has its own serial number, flash, reading, waveform and command
// log, and its own faults; the others go on whatever one of them does.
#include "sim/SimHead.h"
#include "sim/SimPortKeys.h"

#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <vector>

class SimStation {
public:
    static constexpr int kMaxHeads = 9;

    // Starts n heads (1..9); head k's serial number is "A0001234" followed by k.
    explicit SimStation(int heads = kMaxHeads);
    ~SimStation();
    bool isRunning() const;
    QString errorString() const { return m_error; }
    int count() const { return int(m_heads.size()); }
    SimHead& head(int k) { return *m_heads.at(k - 1); }
    static QString SerialOf(int k) { return QStringLiteral("A0001234%1").arg(k); }

    // Maps "Comm<first>".. to the heads' devices in the settings section "Ports", keeping
    // every "Ports" key as it was; restorePorts() puts them back (also done at destruction).
    void mapPorts(int first = 1);
    // Gives station box k the port number "Comm<first + k - 1>" in the section "Settings",
    // keeping the numbers the boxes had; restorePorts() puts those back too.
    void mapBoxPorts(int first = 1);
    // Puts the earlier keys back, all of them: a number the program gave a device while the
    // heads' keys hid it is dropped, so the device has its earlier number again.
    void restorePorts();

    // Traceable readings: from now every head answers its n-th reading request ("N5" or
    // "N7", counted as it arrives, answered or not) with X 50, Y n, Z 50, so that a shown
    // value names the request it answers. Off again, the heads keep their last reading.
    void traceReadings(bool on);
    // Reading requests head k received since tracing began.
    int readingRequests(int k) const { return m_requests.value(k - 1); }

private:
    std::vector<std::unique_ptr<SimHead>> m_heads;
    SimPortKeys m_savedPorts;
    QMap<QString, QString> m_savedBoxPorts;   // key -> earlier box port number ("" none)
    bool m_mapped = false;
    QList<int> m_requests;
    QList<QMetaObject::Connection> m_tracing;
    QString m_error;
};
