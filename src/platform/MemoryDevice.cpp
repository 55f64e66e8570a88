/*
 * Registers each device in a process-wide table under its path, so Find reaches a live device by
 * path; the two directions are plain byte arrays, appended to and read from the front.
 */
#include "platform/MemoryDevice.h"

#include <QHash>

namespace {
const QString kPrefix = QStringLiteral("memory:");

QHash<QString, MemoryDevice*>& Devices()
{
    static QHash<QString, MemoryDevice*> devices;
    return devices;
}
} // namespace

MemoryDevice::MemoryDevice(const QString& name) : m_path(kPrefix + name) { Devices().insert(m_path, this); }

MemoryDevice::~MemoryDevice()
{
    // Removes only its own entry, since a later device of the same name replaces it in the table.
    if (Devices().value(m_path) == this)
        Devices().remove(m_path);
}

QByteArray MemoryDevice::takeWritten()
{
    QByteArray out;
    out.swap(m_fromProgram);
    return out;
}

void MemoryDevice::clear()
{
    m_toProgram.clear();
    m_fromProgram.clear();
}

MemoryDevice* MemoryDevice::Find(const QString& path) { return Devices().value(path, nullptr); }

bool MemoryDevice::IsMemoryPath(const QString& path) { return path.startsWith(kPrefix); }

QByteArray MemoryDevice::read(qsizetype most)
{
    QByteArray out = m_toProgram.left(most);
    m_toProgram.remove(0, out.size());
    return out;
}
