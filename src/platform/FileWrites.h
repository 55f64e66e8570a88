#pragma once
// Writes that a full disk, a read-only folder or a too long name can refuse, made so that
// a refused write leaves no part of itself behind.
#include <QByteArray>
#include <QString>

class QImage;

// Appends the bytes to the file, making it when missing, whole or not at all: when the
// write fails, the file is cut back to its size before it (a file this call made is
// removed), so a later append never continues half a line. False, with the system's
// reason, when it fails.
bool AppendWhole(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
// Replaces the file's contents with the bytes through a temporary file: a refused write
// leaves the file as it was. False, with the system's reason, when it fails.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
// Makes the folder and any missing folders above it. False, with the system's reason
// (read-only file system, a file in the way, ...), when one cannot be made.
bool MakeFolders(const QString& path, QString* reason = nullptr);
// Encodes the picture in the format ("PNG", "BMP", ...) and replaces the file with it
// through a temporary file, as WriteWholeFile does.
bool SaveImageWhole(const QString& path, const QImage& image, const char* format, QString* reason = nullptr);
// Copies the file's bytes to the new file as WriteWholeFile writes them. False, with the
// reason (the source's when it cannot be read), when it fails.
bool CopyFileWhole(const QString& from, const QString& to, QString* reason = nullptr);
// The one encoding of the program's own text files: UTF-8, so no character the user typed
// or the program showed becomes "?".
QByteArray FileBytes(const QString& text);
// Text read back from one of the program's own files: UTF-8 first, Latin-1 when the bytes
// are not UTF-8 (files written before UTF-8 was the rule).
QString FileTextOf(const QByteArray& bytes);
// AppendWhole and WriteWholeFile for text, encoded as FileBytes encodes it.
bool AppendText(const QString& path, const QString& text, QString* reason = nullptr);
bool WriteWholeText(const QString& path, const QString& text, QString* reason = nullptr);
// The one message for a write that failed: "<what> could not be written to <path>: <reason>".
QString WriteFailureText(const QString& what, const QString& path, const QString& reason);

class QSaveFile;

// A new or replaced file too big to be built in memory, written block by block through a
// temporary file that takes the name only at Commit: a refused block, or a writer dropped
// before Commit, leaves the file as it was. Each call is false, with the system's reason,
// when it fails; after a failure the writer is spent.
class WholeFileWriter {
public:
    explicit WholeFileWriter(const QString& path);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;
    bool Open(QString* reason = nullptr);
    bool Write(const char* data, qint64 size, QString* reason = nullptr);
    bool Write(const QByteArray& bytes, QString* reason = nullptr) { return Write(bytes.constData(), bytes.size(), reason); }
    bool Commit(QString* reason = nullptr);

private:
    QString m_path;
    QSaveFile* m_file = nullptr;
};
