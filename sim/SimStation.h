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

    // Slow heads: from now each reading request ("N5", "N7") takes the head this long to
    // measure (0: at once), as a real head in low light; requests are taken in turn, so a
    // request that comes while a reading is under way is measured after it, and so is any
    // other command's answer. Set for every head, or for head k.
    void setReadingTime(int ms);
    void setReadingTime(int k, int ms);
    // Requests that await the head's answer ("N5", "N7", "P4", "D1") held by head k now, and
    // the most it held at once since tracing began or the count was cleared.
    int requestsHeld(int k) const { return m_held.value(k - 1); }
    int mostRequestsHeld(int k) const { return m_mostHeld.value(k - 1); }
    void clearRequestsHeld();

private:
    std::vector<std::unique_ptr<SimHead>> m_heads;
    SimPortKeys m_savedPorts;
    QMap<QString, QString> m_savedBoxPorts;   // key -> earlier box port number ("" none)
    bool m_mapped = false;
    void watchRequests(int k);
    QList<int> m_requests;
    QList<int> m_readingMs;
    QList<int> m_held;
    QList<int> m_mostHeld;
    QList<QMetaObject::Connection> m_tracing;
    QList<QMetaObject::Connection> m_watching;
    QString m_error;
};
