#pragma once
// A full disk without privileges: while the object lives, every write of this process
// past the given file size fails (the kernel's file-size limit, EFBIG), the part of a
// write below the size reaching the file as it would on a full file system. It sets no
// signal disposition: the process has the program's own (SetProgramSignalDispositions,
// called as each test program starts), which lets the write fail instead of ending it.
#include <QString>
#include <QtGlobal>

class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // The system's words for a write refused by the limit.
    static QString Reason();

private:
    quint64 m_oldSoft = 0;
};
