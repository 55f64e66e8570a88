#pragma once
// A nearly full file system (ENOSPC), the other path of a full disk beside FileSizeLimit
// (EFBIG). Where the test may mount one, a small tmpfs on the folder; else the folder stays
// on its own disk and this process's writes into it are refused with ENOSPC once the room
// given is used up (the test library stands in for the C library's write calls). Either
// way, files already in the folder stay readable, and Free() gives room again.
#include <QString>
#include <QtGlobal>

class FullFileSystem {
public:
    // The folder must be empty or missing; it is made, with room for `size` bytes where a
    // file system is mounted on it.
    explicit FullFileSystem(const QString& folder, qint64 size = 256 * 1024);
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;
    // Leaves about `room` bytes free for what follows (files written so far stay).
    void Fill(qint64 room);
    // Room again.
    void Free();
    bool Mounted() const { return m_mounted; }
    // The system's words for a write refused for want of space.
    static QString Reason();

private:
    QString m_folder;
    bool m_mounted = false;
};
