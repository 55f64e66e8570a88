#pragma once
// The head's list of its 96 user calibration file names ("D7", 1925 bytes): the check
// and repair of a reply, shared by the recall and the save window, and the text of one
// list row.
#include <QByteArray>
#include <QString>
#include <QStringList>

inline constexpr int kNameListReplyLen = 1925;   // echo, 96 fields of 20, "<", error byte, ">"
inline constexpr int kNameFieldLen = 20;         // 16 of name, 4 of MultiSpec name

// The last list in text form, echo first: file n's field starts at (n - 1) x 20 + 3.
inline QString gstr96UserNames;

enum class NameListCheck {
    Accepted,   // gstr96UserNames holds the list, repaired where needed
    Garbled,    // too short after the echo: the caller says so and keeps its list
    NoEcho,     // no "D7" anywhere
};

// Takes a reply into gstr96UserNames: found echo, junk before it cut off, missing
// fields filled; gstr96UserNames is left as it was unless the result is Accepted.
NameListCheck CheckAndRepairUserCalFileNames(const QByteArray& reply);

// The 20-character field of file n (1..96) of gstr96UserNames; missing characters are blanks.
QString NameFieldOfFile(int fileNo);

// A name field as a list shows it: the name, "-" and the MultiSpec name when there is
// one, "Blank" for an erased slot.
QString NameFieldText(const QString& field);
// A list row: the number, `gap` blanks and the text, with one blank more below row 10 so
// that the texts of one- and two-digit rows line up.
QString ListRowText(int row, const QString& text, int gap);

// The list built from the start-up string before the head's list comes: file 0, files 1 to
// 10, then "11" and "12"; nothing before a start-up string was read.
QStringList PreliminaryNameListRows();

// The message of a reply that is too short to list.
inline const char* const kNamesGarbledMessage = "The names from the head are garbled. Please get the names again";
