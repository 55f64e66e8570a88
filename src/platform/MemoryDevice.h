#pragma once
// A serial device held in memory: a port whose number maps to its path ("memory:<name>")
// opens it like any device; what the program writes is kept for the other side, and what
// the other side feeds is there for the program's next read at once. No terminal, no
// event loop: for the fuzz targets, which feed replies thousands of times a second.
#include <QByteArray>
#include <QString>

class MemoryDevice {
public:
    explicit MemoryDevice(const QString& name);
    ~MemoryDevice();
    MemoryDevice(const MemoryDevice&) = delete;
    MemoryDevice& operator=(const MemoryDevice&) = delete;

    QString devicePath() const { return m_path; }
    // Bytes the device sends: the program reads them next.
    void feed(const QByteArray& bytes) { m_toProgram += bytes; }
    // Everything the program wrote since the last call.
    QByteArray takeWritten();
    // Both directions emptied.
    void clear();

    // The device of a path, or nullptr when no such device lives (it "vanished").
    static MemoryDevice* Find(const QString& path);
    static bool IsMemoryPath(const QString& path);

    // The port's side.
    QByteArray read(qsizetype most);
    qsizetype available() const { return m_toProgram.size(); }
    void write(const QByteArray& bytes) { m_fromProgram += bytes; }

private:
    QString m_path;
    QByteArray m_toProgram;
    QByteArray m_fromProgram;
};
