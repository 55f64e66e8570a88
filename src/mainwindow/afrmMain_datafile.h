#pragma once
// Shared pieces of the main window's two data files (colour data and entire flicker file).
#include <QDateTime>
#include <QStringList>
#include <QString>

// The main window's two folders under the data root.
inline const QString kMainFormColorDataFolder = QStringLiteral("/Main Form Color Data");
inline const QString kMainFormFlickerFilesFolder = QStringLiteral("/Main Form Flicker Files");

// Asks for a file, proposing the current base name with ".xls" in the folder under the
// data root; a file name without any "." gets ".xls". Empty on Cancel.
QString AskDataFilePath(const QString& folder);
// The path with the extension added when its file name (not its folders) has no ".".
QString WithExtensionWhenNameHasNoDot(const QString& path, const QString& extension);
// Announces, unless quiet, that an existing data file is appended to; true when the file
// is new (its header goes first).
bool AnnounceDataFile(const QString& path, bool quiet);
// The lines as a data file holds them: CR LF after each, in the system's 8-bit encoding.
QByteArray DataFileLines(const QStringList& lines);

// The colour data file's lines.
QString MainFormDataHeaderLine(const QString& name1, const QString& name2, const QString& name3);
QString MainFormDataLine(const QDateTime& now, bool flickerView, const QString& v1, const QString& v2,
                         const QString& v3);

// The entire flicker file's pieces: a number as written (single precision, fixed
// decimals, half away from zero, regional marks), the date line and row i of 1..N.
QString FlickerFileNumber(float value, int decimals, bool leadingZero);
QString EntireFlickerFileDateLine(const QDateTime& now);
QString EntireFlickerFileRow(int i, int n);
