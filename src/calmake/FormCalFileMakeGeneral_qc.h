#pragma once
// Helpers of the maker's QC report: its setup files and its record of a calibration.
#include <QByteArray>
#include <QString>
#include <QStringList>

// One character per byte, each the Latin-1 character of the byte's value.
QString ConvertBinaryStringToUnicode(const QByteArray& bytes);
// The text without trailing blanks; blanks only give an empty text.
QString TrimTrailingBlanks(const QString& text);
// The fields of a setup file, one per line: leading blanks skipped, surrounding double
// quotes removed, the rest of the line kept whole (commas included).
QStringList ReadQCSetupFields(const QByteArray& bytes);
// Where setup files are kept, and where the QC records are offered.
QString QCSetupFolder();
QString QCRecordFolder();
