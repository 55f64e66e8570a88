#pragma once
// What the benchmarks share: a headless data root, resident memory, settings in memory.
#include "platform/SettingsStore.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <QFile>
#include <QHash>
#include <ctime>

// Made before the application: the run is headless, on a data root of its own that goes
// with it, and keeps away from the user's settings folders.
class HeadlessBenchRoot {
public:
    HeadlessBenchRoot()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        qputenv("OLVAN_DATA_ROOT", m_dir.path().toUtf8());
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// The process's resident memory in kB, -1 when unknown.
inline long ResidentKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// CPU time of the whole process (every thread) in ms: beside a wall time it tells the work
// done from the waiting on a busy machine.
inline double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Settings kept in memory: a benchmark leaves nothing behind.
class InMemorySettings : public SettingsBackend {
public:
    bool contains(const QString& section, const QString& key) override { return values.contains(section + "/" + key); }
    QString get(const QString& section, const QString& key) override { return values.value(section + "/" + key); }
    void save(const QString& section, const QString& key, const QString& value) override
    {
        values[section + "/" + key] = value;
    }
    QHash<QString, QString> values;
};
