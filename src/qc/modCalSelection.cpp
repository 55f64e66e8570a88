/*
 * Keeps the calibration selection text file. It builds the file's path under the data root, writes
 * an 18-line starter file when none exists, splits the file's bytes into comma- or line-separated
 * fields, and looks a serial number up in those fields. SearchCalibrationSelection drives the
 * reading side: it skips comment and empty fields, takes a file number from each default line it
 * passes, and stops at the first entry whose star pattern fits the serial number.
 * WriteNewCalibrationSelectionFile never replaces a file that already exists.
 */
#include "qc/modCalSelection.h"

#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/DataRoot.h"
#include "platform/FileWrites.h"

#include <QFileInfo>
#include <cmath>

namespace {
// An empty gstrBaseFilePath falls back to DataRoot(), so the folder and the file follow whichever
// base is set at the moment they are asked for.
QString BasePath() { return gstrBaseFilePath.isEmpty() ? DataRoot() : gstrBaseFilePath; }
// Starts with an apostrophe, so the separator lines of the starter file read back as comment
// fields.
const QString kHyphens = "'" + QString(33, '-');
} // namespace

QString CalibrationSelectionFolder() { return BasePath() + "/CalibrationSelectionFile"; }

QString CalibrationSelectionFilePath() { return CalibrationSelectionFolder() + "/CalibrationSelectionFile.txt"; }

QByteArray NewCalibrationSelectionFileBytes()
{
    const QStringList lines{
        "'This is a list of Display Models and Cooresponding proper Cal File Numbers.",
        "'This feature is intended to verify that the proper cal file is used for a display model",
        "'in a situation where different models are being measured at the same station.",
        "'This feature is activated by choosing it in the Setup Menu.",
        "",
        "'Models below are listed as ****ABCD**** where 'ABCD' is a Model value embeded in a SN.",
        "'This is followed by a semicolon and then the proper Cal File for that model.",
        "'****ABC**; file 0    'example display model ABC should use cal file 0",
        "'**DEFG****; file 95  'example display model DEFG should use cal file 95",
        kHyphens,
        "'You may edit the default cal file number for unrecognized model names:",
        "Default; file 0",
        kHyphens,
        "'.. add your serial numbers and proper cal file numbers below",
        kHyphens,
        "****ABC**; file 0",
        "**DEFG****; file 95",
        ""};
    // Each line goes through FileBytes and gets CR LF; the final empty line makes the file end in
    // two CR LF pairs.
    QByteArray out;
    for (const QString& l : lines)
        out += FileBytes(l) + "\r\n";
    return out;
}

bool WriteNewCalibrationSelectionFile(QString* failure)
{
    const QString folder = CalibrationSelectionFolder();
    QString reason;
    if (!MakeFolders(folder, &reason)) {
        if (failure)
            *failure = FolderFailureText(folder, reason);
        return false;
    }
    const QString path = CalibrationSelectionFilePath();
    // An existing file is left as it is; if the path names a directory the result is false and
    // failure is not set.
    if (afrmMain::FileOrDirExists(path))
        return QFileInfo(path).isFile();
    if (WriteWholeFile(path, NewCalibrationSelectionFileBytes(), &reason))
        return true;
    if (failure)
        *failure = WriteFailureText(QStringLiteral("The selection file"), path, reason);
    return false;
}

QStringList CalibrationSelectionFields(const QByteArray& bytes)
{
    const QString text = FileTextOf(bytes);
    QStringList fields;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // A lone CR is not a line end and stays inside the field; CR LF is one end, which the advance
    // at the bottom of the loop steps over with 2.
    auto lineEnd = [&](qsizetype k) { return text[k] == '\n' || (text[k] == '\r' && k + 1 < n && text[k + 1] == '\n'); };
    while (i < n) {
        while (i < n && text[i] == ' ')
            ++i;
        QString field;
        if (i < n && text[i] == '"') {
            const qsizetype close = text.indexOf('"', i + 1);
            // An unclosed quote takes the rest of the text as the field.
            const qsizetype stop = close < 0 ? n : close;
            field = text.mid(i + 1, stop - i - 1);
            i = stop < n ? stop + 1 : n;
            // Whatever follows the closing quote up to the field's end is dropped.
            while (i < n && text[i] != ',' && !lineEnd(i))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != ',' && !lineEnd(i))
                ++i;
            field = text.mid(start, i - start);
        }
        fields << field;
        // A separator at the very end adds no trailing empty field, but a blank line between lines
        // gives one: x CR LF CR LF y yields x, an empty field, y.
        if (i < n) {
            if (text[i] == ',')
                ++i;
            else
                i += text[i] == '\r' ? 2 : 1;
        }
    }
    return fields;
}

long ExtractCalibrationSelectionFileNumber(const QString& line, bool* ok)
{
    const qsizetype semi = line.indexOf(';');
    if (ok)
        *ok = semi >= 0;
    if (semi < 0)
        return 0;
    // The window starts at the semicolon and holds at most 100 characters. Example: "**DEFG****;
    // file 95  'example" gives "; file 95  'example", the skip stops at 9, the digits read are 95
    // and the apostrophe ends the number.
    QString t = line.mid(semi, 100);
    qsizetype i = 0;
    while (i < t.size() && !t[i].isDigit())
        ++i;
    // Digits with blanks between them, and a fraction, as the system's number reading did.
    QString digits;
    for (; i < t.size() && (t[i].isDigit() || t[i] == ' '); ++i)
        if (t[i] != ' ')
            digits += t[i];
    if (i < t.size() && t[i] == '.') {
        digits += '.';
        for (++i; i < t.size() && (t[i].isDigit() || t[i] == ' '); ++i)
            if (t[i] != ' ')
                digits += t[i];
    }
    // In the default rounding mode "; 3.5" gives 4 and "; 2.5" gives 2.
    const double v = digits.toDouble();
    if (!std::isfinite(v))
        return 100000;
    // Halves to even; anything this large is simply not a valid file number.
    return v > 1e6 ? 100000 : long(std::nearbyint(v));
}

bool IsCommentOrEmptyField(const QString& field) { return field.isEmpty() || field.startsWith('\''); }

bool IsDefaultLine(const QString& f)
{
    // "Default", "default" and "xefault" all match through mid(1, 6), since the first character is
    // not compared; "DEFAULT" may start at position 0 or 1.
    return f.mid(0, 6) == QLatin1String("efault") || f.mid(1, 6) == QLatin1String("efault")
           || f.mid(0, 7) == QLatin1String("DEFAULT") || f.mid(1, 7) == QLatin1String("DEFAULT");
}

bool DoesSN_ModelMatchModelInThisEntryLine(const QString& lineIn, const QString& serialNumber)
{
    QString line = lineIn;
    // Blanks go first, so "**DE FG**" is the pattern **DEFG**.
    line.remove(' ');
    if (line.size() < 3)
        return false;
    // With no semicolon the whole line is the pattern; an entry with nothing before its semicolon
    // has an empty pattern and fits every serial number.
    const QString pattern = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).toUpper();
    // Example: pattern ****ABC** against serial 1234ABC99 compares only positions 4 to 6. A
    // pattern letter past the serial number's end meets a padding star and fails.
    const QString sn = serialNumber.toUpper() + QString(22, '*');
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '*')
            continue;
        if (i >= sn.size() || pattern[i] != sn[i])
            return false;
    }
    return true;
}

CalSelectionSearch SearchCalibrationSelection(const QStringList& fields, const QString& serialNumber)
{
    CalSelectionSearch r;
    // Fields are read in file order and the search stops at the first match. The last default line
    // above the match wins; with no match, the last default line in the file wins, or 0 when there
    // is none.
    for (const QString& f : fields) {
        if (IsCommentOrEmptyField(f))
            continue;
        if (IsDefaultLine(f)) {
            bool ok = true;
            // A default line without a semicolon still sets defaultNumber to 0 and is counted.
            r.defaultNumber = ExtractCalibrationSelectionFileNumber(f, &ok);
            if (!ok)
                ++r.defaultsWithoutNumber;
            continue;
        }
        if (DoesSN_ModelMatchModelInThisEntryLine(f, serialNumber)) {
            r.matched = true;
            r.entry = f;
            return r;
        }
    }
    return r;
}
