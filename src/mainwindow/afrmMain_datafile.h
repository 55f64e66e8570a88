#pragma once
// Shared pieces of the main window's two data files (colour data and entire flicker file).
#include <QDateTime>
#include <QFile>
#include <QString>

// The main window's two folders under the data root.
inline const QString kMainFormColorDataFolder = QStringLiteral("/Main Form Color Data");
inline const QString kMainFormFlickerFilesFolder = QStringLiteral("/Main Form Flicker Files");

// Asks for a file, proposing the current base name with ".xls" in the folder under the
// data root; a file name without any "." gets ".xls". Empty on Cancel.
QString AskDataFilePath(const QString& folder);
// The path with the extension added when its file name (not its folders) has no ".".
QString WithExtensionWhenNameHasNoDot(const QString& path, const QString& extension);
// Opens an existing data file to append to it, saying so first unless quiet, or else
// makes it; true when it was made. Throws when it cannot be opened.
bool OpenDataFile(QFile& file, bool quiet);
// Writes one line: CR LF at its end, in the system's 8-bit encoding. Throws when it
// cannot be written.
void WriteDataFileLine(QFile& file, const QString& line);

// The colour data file's lines.
QString MainFormDataHeaderLine(const QString& name1, const QString& name2, const QString& name3);
QString MainFormDataLine(const QDateTime& now, bool flickerView, const QString& v1, const QString& v2,
                         const QString& v3);

// The entire flicker file's pieces: a number as written (single precision, fixed
// decimals, half away from zero, regional marks), the date line and row i of 1..N.
QString FlickerFileNumber(float value, int decimals, bool leadingZero);
QString EntireFlickerFileDateLine(const QDateTime& now);
QString EntireFlickerFileRow(int i, int n);
