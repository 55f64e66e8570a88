#include "platform/FileWrites.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// Writes the bytes whole; a write the disk takes in part returns short, and the next one
// gives the reason.
bool WriteAll(QFileDevice& file, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool Fail(const QString& why, QString* reason)
{
    if (reason)
        *reason = why;
    return false;
}
} // namespace

bool AppendWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
    const bool existed = QFileInfo::exists(path);
    QFile file(path);
    // Unbuffered: bytes a full disk refused are not kept in a buffer that closing would
    // try again, nor in the way of cutting the file back.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return Fail(file.errorString(), reason);
    const qint64 before = file.size();
    const bool written = WriteAll(file, bytes);
    const QString why = written ? QString() : file.errorString();
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return true;
    if (existed)
        QFile::resize(path, before);
    else
        QFile::remove(path);
    return Fail(why.isEmpty() ? file.errorString() : why, reason);
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile file(path);
    // Unbuffered: a refused write is reported by the write, with its reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Fail(file.errorString(), reason);
    if (!WriteAll(file, bytes)) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Fail(why, reason);
    }
    if (!file.commit())
        return Fail(file.errorString(), reason);
    return true;
}
