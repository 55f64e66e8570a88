/*
 * Writes files so that a refused write leaves nothing half done. Appends are cut back on failure,
 * and whole-file writes go through one WholeFileWriter, driven as Open, Write, then Commit, so the
 * old file stays until commit. Every function reports failure as false, with the error text passed
 * out through Fail when a reason pointer is given.
 */
#include "platform/FileWrites.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
// Writes the bytes whole; a write the disk takes in part returns short, and the next one
// gives the reason.
bool WriteAll(QFileDevice& file, const QByteArray& bytes)
{
    // A write may take only part of the bytes, so the loop goes on from where it stopped: 10 bytes
    // taken as 6 and then 4 end with done at 10.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The words QFile gives for the same error, so every reason reads alike.
QString SystemReason(int err) { return qt_error_string(err); }

bool Fail(const QString& why, QString* reason)
{
    if (reason)
        *reason = why;
    return false;
}
} // namespace

bool AppendWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
    // Checked before opening, because opening makes a missing file; this decides between cutting
    // the file back and removing it.
    const bool existed = QFileInfo::exists(path);
    QFile file(path);
    // Unbuffered: bytes a full disk refused are not kept in a buffer that closing would
    // try again, nor in the way of cutting the file back.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return Fail(file.errorString(), reason);
    const qint64 before = file.size();
    const bool written = WriteAll(file, bytes);
    // The reason is kept before close, so the write's own error is the one reported; a failure
    // found only at close is read afterwards.
    const QString why = written ? QString() : file.errorString();
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return true;
    // For example, a 100-byte file whose append fails is resized back to 100 bytes.
    if (existed)
        QFile::resize(path, before);
    else
        QFile::remove(path);
    return Fail(why.isEmpty() ? file.errorString() : why, reason);
}

QByteArray FileBytes(const QString& text) { return text.toUtf8(); }

QString FileTextOf(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Any invalid sequence turns the whole buffer into Latin-1, which never fails: a lone byte
    // 0xE9 reads as é.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

bool AppendText(const QString& path, const QString& text, QString* reason)
{
    return AppendWhole(path, FileBytes(text), reason);
}

bool WriteWholeText(const QString& path, const QString& text, QString* reason)
{
    return WriteWholeFile(path, FileBytes(text), reason);
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    if (QFileInfo(path).isDir())
        return Fail(SystemReason(EISDIR), reason);   // in the system's words, not the save file's
    WholeFileWriter file(path);
    // Each step runs only when the one before succeeded; a failed step has already dropped the
    // temporary file, and the destructor cancels any file left open.
    return file.Open(reason) && file.Write(bytes.constData(), bytes.size(), reason) && file.Commit(reason);
}

bool MakeFolders(const QString& path, QString* reason)
{
    if (path.isEmpty())
        return Fail(QStringLiteral("no folder was given"), reason);
    // Made absolute and cleaned so the walk up through parents ends: at the root the parent equals
    // the path itself.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo info(clean);
    if (info.isDir())
        return true;
    if (info.exists())
        return Fail(SystemReason(ENOTDIR), reason);
    const QString parent = info.absolutePath();
    if (parent != clean && !MakeFolders(parent, reason))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0777) == 0)
        return true;
    const int err = errno;
    // The folder may appear between the check and mkdir; that counts as success only when it is a
    // folder.
    if (err == EEXIST && QFileInfo(clean).isDir())
        return true;  // made meanwhile
    return Fail(SystemReason(err), reason);
}

bool SaveImageWhole(const QString& path, const QImage& image, const char* format, QString* reason)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding into memory first means a picture that cannot be encoded touches no file.
    if (image.isNull() || !image.save(&buffer, format))
        return Fail(QStringLiteral("the picture could not be encoded"), reason);
    return WriteWholeFile(path, bytes, reason);
}

bool CopyFileWhole(const QString& from, const QString& to, QString* reason)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return Fail(source.errorString(), reason);
    // The whole source is held in memory, and a read error stops before the target is touched.
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return Fail(source.errorString(), reason);
    return WriteWholeFile(to, bytes, reason);
}

QString WriteFailureText(const QString& what, const QString& path, const QString& reason)
{
    return what + QStringLiteral(" could not be written to ") + path + QStringLiteral(": ") + reason;
}

WholeFileWriter::WholeFileWriter(const QString& path) : m_path(path) {}

WholeFileWriter::~WholeFileWriter()
{
    // A writer dropped before Commit still holds its file; cancelling makes QSaveFile discard the
    // temporary file and leave the target alone.
    if (m_file)
        m_file->cancelWriting();
    delete m_file;
}

bool WholeFileWriter::Open(QString* reason)
{
    // Opening again drops any earlier, uncommitted file first.
    delete m_file;
    m_file = new QSaveFile(m_path);
    // Unbuffered: a refused block is reported by its own write, with its reason.
    if (m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    const QString why = m_file->errorString();
    delete m_file;
    m_file = nullptr;
    return Fail(why, reason);
}

bool WholeFileWriter::Write(const char* data, qint64 size, QString* reason)
{
    if (!m_file)
        return Fail(QStringLiteral("the file is not open"), reason);
    // fromRawData wraps the caller's bytes without copying them, so they need to live only for
    // this call.
    if (WriteAll(*m_file, QByteArray::fromRawData(data, size)))
        return true;
    const QString why = m_file->errorString();
    // A refused block cancels the whole file, so a later Write or Commit fails with "not open".
    m_file->cancelWriting();
    delete m_file;
    m_file = nullptr;
    return Fail(why, reason);
}

bool WholeFileWriter::Commit(QString* reason)
{
    if (!m_file)
        return Fail(QStringLiteral("the file is not open"), reason);
    const bool done = m_file->commit();
    // The reason is read before the file is deleted and is used only when commit failed; the
    // writer is spent either way.
    const QString why = m_file->errorString();
    delete m_file;
    m_file = nullptr;
    return done || Fail(why, reason);
}
