#pragma once
// Up to nine simulated heads, one pseudo-terminal each, for the multiple-colorimeter
// station. Head k (1..9) has its own serial number, flash, reading, waveform and command
// log, and its own faults; the others go on whatever one of them does.
#include "sim/SimHead.h"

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
    // the keys they had; restorePorts() puts those back (also done at destruction).
    void mapPorts(int first = 1);
    void restorePorts();

private:
    std::vector<std::unique_ptr<SimHead>> m_heads;
    QMap<QString, QString> m_savedPorts;   // key -> earlier value ("" none)
    bool m_mapped = false;
    QString m_error;
};
