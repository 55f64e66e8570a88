#pragma once
// The Calibration Selection File: which calibration file belongs to the model letters in
// a unit's serial number. A text file the user edits; read field by field, within bounds.
#include <QString>
#include <QStringList>

// "<data root>/CalibrationSelectionFile" and the file in it.
QString CalibrationSelectionFolder();
QString CalibrationSelectionFilePath();
// The 18 lines written when the file is missing (each ends CR LF).
QByteArray NewCalibrationSelectionFileBytes();
// Makes the folder and the file when missing; false on any file error, with what could
// not be written and why in failure.
bool WriteNewCalibrationSelectionFile(QString* failure = nullptr);

// The fields of the file's bytes, in order: a field ends at a comma or a line end (CR LF
// or LF alone), leading blanks skipped, a field opened by a double quote runs to the
// closing one. Empty fields are kept (the search skips them).
QStringList CalibrationSelectionFields(const QByteArray& bytes);

// The file number a line lists after its first ";" (0 when none is read); ok is false when
// the line has no ";".
long ExtractCalibrationSelectionFileNumber(const QString& line, bool* ok = nullptr);
bool IsCommentOrEmptyField(const QString& field);
bool IsDefaultLine(const QString& field);
// The entry's pattern ("*" any one character, letters without regard to case) against the
// serial number as typed.
bool DoesSN_ModelMatchModelInThisEntryLine(const QString& line, const QString& serialNumber);
inline bool IsThisCalFileNumberLegal(long number) { return number < 97; }

// What the search of the fields found for a serial number.
struct CalSelectionSearch {
    bool matched = false;
    QString entry;              // the matching entry line
    long defaultNumber = 0;     // of the last default line read before the end of the search
    int defaultsWithoutNumber = 0;   // default lines without ";" (read as 0)
};
CalSelectionSearch SearchCalibrationSelection(const QStringList& fields, const QString& serialNumber);
