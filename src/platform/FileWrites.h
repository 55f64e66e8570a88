#pragma once
// Writes that a full disk, a read-only folder or a too long name can refuse, made so that
// a refused write leaves no part of itself behind.
#include <QByteArray>
#include <QString>

// Appends the bytes to the file, making it when missing, whole or not at all: when the
// write fails, the file is cut back to its size before it (a file this call made is
// removed), so a later append never continues half a line. False, with the system's
// reason, when it fails.
bool AppendWhole(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
// Replaces the file's contents with the bytes through a temporary file: a refused write
// leaves the file as it was. False, with the system's reason, when it fails.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
