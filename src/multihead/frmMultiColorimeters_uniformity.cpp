// The unit under test: its identity, the "+incr SN" button, the batch's group record file
// and the recording of a unit as a group line, a row of the data list and a result file
// of its own in All_Sets.
#include "multihead/frmMultiColorimeters.h"

#include "link/FormMyMessageBox.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <climits>
#include <stdexcept>

namespace {
// Records a tested unit's brightness uniformity. It checks the report mode, the freshness of the
// result, the SN and the group file, then appends a dated line to the group file, adds the record
// to the data list and writes a per-unit file under All_Sets named by the SN.
// gintMultiColorimeterListCount numbers the records: it is reset to 1 when a header is written,
// rebuilt from the last line when another group file is chosen, and raised after each record. Each
// change to it is saved with the group file path at once. The group header and the record line
// share one column order, so once date and time are prefixed the record number sits in the third
// field.
const QString kSection = QStringLiteral("Settings");
const QString kTab = QStringLiteral("\t");
const QString kCR = QStringLiteral("\r");
const QString kLineEnd = QStringLiteral("\r\n");
const char* const kBU = "/BrightnessUniformity";
const char* const kAllSets = "/BrightnessUniformity/All_Sets";
const char* const kGroup = "/BrightnessUniformity/Group";
const QString kNoGroupFile = QStringLiteral(
    "No group record file is chosen.\rUse 'Change Br Uniformity Group Record File' to choose one before recording.");

// The uniformity as the files show it: no decimals, the locale's digit grouping, "%".
QString UniformityText(double u) { return QLocale().toString(u, 'f', 0) + "%"; }

// Every field, the last one included, is followed by a tab, so {"1","A7"} gives "1\tA7\t". Empty
// fields still take their column.
QString Fields(const QStringList& fields)
{
    QString line;
    for (const QString& f : fields)
        line += f + kTab;
    return line;
}

// A group or unit file that could not be written: the path and the reason, as shown.
struct WriteFailure : std::runtime_error {
    explicit WriteFailure(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Appends the text whole to the file, creating it when missing; throws when it cannot.
void AppendToFile(const QString& path, const QByteArray& text)
{
    // An unset path is refused before any write. This error is not a WriteFailure, so its text
    // carries no path.
    if (path.isEmpty())
        throw std::runtime_error("no file");
    QString reason;
    if (!AppendWhole(path, text, &reason))
        throw WriteFailure(FileFailureText(path, reason));
}
} // namespace

void frmMultiColorimeters::SaveGroupFileSettings()
{
    // The path and the count are saved together and flushed at once, so a restart numbers on from
    // the same file.
    SaveSetting(kSection, "gstrCurrentBrightnessUniformityFileNamePath", gstrCurrentBrightnessUniformityFileNamePath);
    SaveSetting(kSection, "gintMultiColorimeterListCount", QString::number(gintMultiColorimeterListCount));
    FlushSettings();
}

void frmMultiColorimeters::textSN_KeyPress(int keyAscii)
{
    // 13 is the carriage return, so Enter in the SN field records the unit.
    if (keyAscii == 13)
        PrintBrightnessUniformityValuesTo_FlexGrid_and_to_Files();
}

QString frmMultiColorimeters::IncrementedSN(const QString& sn)
{
    // p walks back over the trailing digits. If there are none the result is empty, which the
    // caller reports.
    qsizetype p = sn.size();
    while (p > 0 && sn[p - 1] >= QLatin1Char('0') && sn[p - 1] <= QLatin1Char('9'))
        --p;
    if (p == sn.size())
        return {};
    const QString digits = sn.mid(p);
    // The new number is the digits' value plus one, so "A009" gives 10.
    const double next = Safe_CDbl(digits) + 1;
    if (next > double(INT_MAX))
        return sn;
    // Thirteen zeros go in front, then only the right-hand part as long as the old digits is kept,
    // which keeps the width. "A009" becomes "A010", and "A999" becomes "A000".
    const QString padded = QStringLiteral("0000000000000") + QString::number(long(next));
    // A digit run longer than the padded text cannot keep its width, so the SN is returned as it
    // was.
    if (digits.size() > padded.size())
        return sn;
    return sn.left(p) + padded.right(digits.size());
}

void frmMultiColorimeters::btnIncrementSN_Click()
{
    const QString sn = textSN->text();
    // An empty SN does nothing, not even the message.
    if (sn.isEmpty())
        return;
    const QString next = IncrementedSN(sn);
    if (next.isEmpty()) {
        ShowText("The SN must end in a number for the +inc function to work.", vbOKOnly);
        return;
    }
    textSN->setText(next);
}

QString frmMultiColorimeters::SN_Fault(const QString& sn)
{
    // An empty SN passes here. Whether an SN is required is asked later, when
    // gbooRequireSN_EntryBeforeSave is on.
    for (QChar c : sn) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QStringLiteral("The SN# may not hold \"/\" or \"\\\": it names the unit's file in All_Sets.");
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("The SN# may not hold a tab, a line break or another control character: "
                                  "it is one field of the group file.");
    }
    return {};
}

void frmMultiColorimeters::ShowCurrentBU_FileName()
{
    try {
        btnTestBrightnessUniformity->setText(
            "Record and Save in '" +
            afrmMain::ExtractTheFileNameWithoutExtensionFromThisPathString(gstrCurrentBrightnessUniformityFileNamePath) +
            "'");
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine ShowCurrentBU_FileName"), vbOKOnly);
    }
}

QString frmMultiColorimeters::BU_GroupHeaderLine() const
{
    const int n = HowManyBoxesAreThere();
    // The blank third heading sits over the record number. That makes a record's third field,
    // after date and time, its number, which btnSelectNewSaveFile_Click reads back.
    QStringList fields{"Date", "Time", " ", "S/N", "Br.Unif.", "Pass?"};
    // Only boxes in the current layout of n boxes get columns, in box order: first one Y per box,
    // then an empty separator field, then x, y and Y per box.
    for (int k = 1; k <= kStationBoxes; ++k)
        if (IsThisBoxInThisLayout(k, n))
            fields << "Y" + QString::number(k);
    fields << QString();
    for (int k = 1; k <= kStationBoxes; ++k)
        if (IsThisBoxInThisLayout(k, n))
            fields << "x" + QString::number(k) << "y" + QString::number(k) << "Y" + QString::number(k);
    return Fields(fields);
}

void frmMultiColorimeters::CreateFileAndWriteDataHeaderInto_gstrCurrentBrightnessUniformityFileNamePath()
{
    if (gstrCurrentBrightnessUniformityFileNamePath.isEmpty()) {
        // Said once: every layout or mode change comes here.
        if (!m_saidNoGroupFile)
            ShowText(kNoGroupFile, vbOKOnly);
        m_saidNoGroupFile = true;
        return;
    }
    try {
        // The header is appended, not written over, so an existing file keeps its lines and gets
        // the new header below them. Numbering restarts at 1 after it.
        AppendToFile(gstrCurrentBrightnessUniformityFileNamePath, FileBytes(BU_GroupHeaderLine() + kLineEnd));
        gintMultiColorimeterListCount = 1;
        SaveGroupFileSettings();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine CreateFileAndWriteDataHeaderInto_gstrCurrentBrightnessUniformityFileNamePath"),
                 vbOKOnly);
    }
}

QString frmMultiColorimeters::TellMeLastLineOfThisFile(QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Whole lines: a Y written with a thousands separator holds a comma.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // Splitting on CR, LF or CRLF makes files with any of these endings read alike.
    const QStringList lines = FileTextOf(file.readAll()).split(lineEnd);
    file.close();
    QString last;
    // For example, "H\r\n1\r\n2\r\n" splits into H, 1, 2 and an empty piece, and gives "2".
    // "H\r\n\r\n2\r\n" meets the blank line first and gives an empty string.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (i == lines.size() - 1 && line.isEmpty())
            break;   // the end of the last line
        if (line.isEmpty())
            return {};   // a blank line ends the reading
        last = line;
    }
    return last;
}

void frmMultiColorimeters::btnSelectNewSaveFile_Click()
{
    try {
        const QString chosen = AskSaveFileName(gstrCurrentBrightnessUniformityFileNamePath,
                                               "Tab Delimited Excel Text Files (*.xls*);;Text Files (*.txt*);;"
                                               "All Files (*.*)");
        if (chosen.isEmpty())
            return;
        // The folder is checked or made first. An empty result means it could not be.
        const QString folder = afrmMain::VerifyOrCreateThisFilePath(chosen);
        if (folder.isEmpty()) {
            ShowText("Cannot store in that location.", vbOKOnly);
            return;
        }
        gstrCurrentBrightnessUniformityFileNamePath =
            folder + "/" + afrmMain::ExtractTheFileNameWithoutExtensionFromThisPathString(chosen) + ".xls";
        // The path and the caption are saved before the file is inspected, so they stay on the new
        // file even if reading its last line fails below.
        SaveGroupFileSettings();
        ShowCurrentBU_FileName();
        if (afrmMain::ShowFileSize(gstrCurrentBrightnessUniformityFileNamePath) > 0) {
            const QStringList fields = TellMeLastLineOfThisFile(gstrCurrentBrightnessUniformityFileNamePath).split(kTab);
            long last = 0;
            // The record number is the leading digits of the third field, which the header leaves
            // blank. A header alone gives 0 and so record 1, while a last line
            // "date\ttime\t17\t..." gives 18.
            if (fields.size() >= 3) {
                const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\s*(\\d+)")).match(fields[2]);
                if (m.hasMatch()) {
                    bool fits = false;
                    last = m.captured(1).toLong(&fits);
                    // A number that does not fit a long, or that has reached INT_MAX, is thrown.
                    // The catch below shows it, and the count keeps its old value.
                    if (!fits || last >= INT_MAX)
                        throw std::overflow_error("The last record number in the group file is too large.");
                }
            }
            gintMultiColorimeterListCount = last + 1;
            SaveGroupFileSettings();
        } else {
            // An empty or absent file gets a header. The count is set to 1 here as well, because
            // that call leaves it alone when it fails.
            CreateFileAndWriteDataHeaderInto_gstrCurrentBrightnessUniformityFileNamePath();
            gintMultiColorimeterListCount = 1;
        }
        ClearDataListAndReprintHeader();
    } catch (...) {
        ShowText(ReasonFirst(CaughtReason(), "error in subroutine btnSelectNewSaveFile_Click",
                             kCR + "Perhaps the chosen file is open." + kCR + "Cannot store to a file that is open."),
                 vbOKOnly);
    }
}

void frmMultiColorimeters::CreateBrightnessUniformityFolders()
{
    // Parents come before children in this list, so each folder's parent is in place when it is
    // made. The first failure throws with that folder and its reason.
    for (const char* sub : {kBU, kAllSets, kGroup}) {
        const QString folder = gstrBaseFilePath + QLatin1String(sub);
        QString reason;
        if (!MakeFolders(folder, &reason))
            throw WriteFailure(FolderFailureText(folder, reason));
    }
}

frmMultiColorimeters::BU_Set frmMultiColorimeters::TakeBU_Set() const
{
    BU_Set set;
    set.sn = textSN->text();
    set.uniformity = gdouBrightnessUniformity;
    // The spec is a lower bound: with a spec of 50, a result of 50 passes and 49.9 fails.
    set.uniformityOk = gdouBrightnessUniformity >= gdouBrightnessUniformitySpec;
    for (int k = 1; k <= kStationBoxes; ++k) {
        if (IsBoxStale(k))
            continue;   // a lost head's values are not this unit's
        set.x[k] = m_shown[k].x;
        set.y[k] = m_shown[k].y;
        set.Y[k] = m_shown[k].Y;
    }
    return set;
}

QString frmMultiColorimeters::BU_RecordLine(const BU_Set& set) const
{
    const int n = HowManyBoxesAreThere();
    // A test quantity of 0 leaves the uniformity and verdict fields blank but keeps them, so the
    // columns still line up with the header.
    const bool oneBox = geMultiColorimeterTestQty == 0;
    // The first field is the number this record takes. Date and time are added only when the line
    // is appended to the group file.
    QStringList fields{QString::number(gintMultiColorimeterListCount), set.sn,
                       oneBox ? QString() : UniformityText(set.uniformity),
                       oneBox ? QString() : QString(set.uniformityOk ? "OK" : "NG")};
    for (int k = 1; k <= kStationBoxes; ++k)
        if (IsThisBoxInThisLayout(k, n))
            fields << StationFileNumber(set.Y[k], 2);
    fields << QString();
    for (int k = 1; k <= kStationBoxes; ++k)
        if (IsThisBoxInThisLayout(k, n))
            fields << StationFileNumber(set.x[k], 3) << StationFileNumber(set.y[k], 3) << StationFileNumber(set.Y[k], 2);
    return Fields(fields);
}

QByteArray frmMultiColorimeters::BU_UnitFileText(const BU_Set& set) const
{
    // The unit file's layout is fixed. Every box, in the layout or not, gets a [Yk] label, a
    // blank, its Y and three blanks, and the lines are joined by CRLF with a CRLF after the last.
    QStringList lines{"[Result]-" + set.sn, "", "", "", "", "", "===[ Brightness Uniformity Result ]===", "", "", ""};
    for (int k = 1; k <= kStationBoxes; ++k)
        lines << QStringLiteral("[Y%1]").arg(k) << "" << StationFileNumber(set.Y[k], 2) << "" << "" << "";
    // With a test quantity of 0 the BU and Result labels are written with no value.
    if (geMultiColorimeterTestQty != 0)
        lines << "BU=" + UniformityText(set.uniformity) << "" << QString("Result=") + (set.uniformityOk ? "OK" : "NG");
    else
        lines << "BU=" << "Result=";
    lines << "" << "" << "" << "" << "";
    return FileBytes(lines.join(kLineEnd) + kLineEnd);
}

bool frmMultiColorimeters::StoreTabDelimitedFile(QString& path, const BU_Set& set, const QString& writtenNote)
{
    // This default reason stands when a thrown failure carries no text.
    QString why = QStringLiteral("Cannot store to a file that is open.");
    try {
        // The folders are made on each store, so a removed All_Sets is made again.
        CreateBrightnessUniformityFolders();
        QString reason;
        if (WriteWholeFile(path, BU_UnitFileText(set), &reason))
            return true;
        // The real reason (no space left, a name too long), not a guess.
        why = FileFailureText(path, reason);
    } catch (...) {
        // A folder that cannot be made, with its reason.
        if (const QString reason = CaughtReason(); !reason.isEmpty())
            why = reason;
    }
    // The note, when given, tells the operator what was already recorded, so they know only the
    // unit file is missing.
    ShowText("error in subroutine StoreTabDelimitedFile" + kCR + why +
                 (writtenNote.isEmpty() ? QString() : kCR + kCR + writtenNote),
             vbOKOnly);
    return false;
}

void frmMultiColorimeters::PrintBrightnessUniformityValuesTo_FlexGrid_and_to_Files()
{
    bool groupLineWritten = false;
    try {
        // Each check before the set is taken stops without writing anything or changing the count.
        if (!gbooMultiColorimterBU_DataAnd_NG_OK_Visible) {
            ShowText("BU report mode is off, so the values are not recorded.\rSwitch it on in the Setup menu: "
                     "Brightness, \"Show BU Data\".",
                     vbOKOnly, "B.U. Error");
            return;
        }
        if (!booFreshUniformityResult) {
            ShowText("The Brightness Uniformity Test does not have complete or fresh data.   No Data Recorded.", vbOKOnly,
                     "B.U. Error");
            return;
        }
        const QString fault = SN_Fault(textSN->text());
        if (!fault.isEmpty()) {
            ShowText(fault + kCR + "No Data Recorded.", vbOKOnly, "B.U. Error");
            return;
        }
        if (gstrCurrentBrightnessUniformityFileNamePath.isEmpty()) {
            ShowText(kNoGroupFile, vbOKOnly, "B.U. Error");
            return;
        }
        // The set the operator confirms: the heads go on measuring under the question.
        const BU_Set set = TakeBU_Set();
        const bool failed = !set.uniformityOk;
        // A missing SN is questioned only when the setting demands one. Either doubt lets the
        // operator cancel; otherwise the set is recorded as taken.
        const bool noSN = set.sn.isEmpty() && gbooRequireSN_EntryBeforeSave;
        if (failed || noSN) {
            const QString question = QString(failed ? "BU Test Failed." + kCR : QString()) +
                                     (noSN ? "No SN# Entered." + kCR : QString()) + kCR + "Record the Data?";
            if (ShowText(question, vbOKCancel, "B.U. Test Error") == vbCancel)
                return;
        }
        if (!afrmMain::FileOrDirExists(gstrCurrentBrightnessUniformityFileNamePath)) {
            // A missing group file is made with its header first, which also sets the count to 1.
            CreateFileAndWriteDataHeaderInto_gstrCurrentBrightnessUniformityFileNamePath();
            if (!afrmMain::FileOrDirExists(gstrCurrentBrightnessUniformityFileNamePath))
                return;   // said why; a record without its header is no use
        }
        const QString record = BU_RecordLine(set);
        // The verdict is shown and the erase timer restarted only when the test quantity is not 0.
        if (geMultiColorimeterTestQty != 0) {
            RestartEraseTimer();
            ShowUniformityVerdict(set.uniformityOk);
        }
        const QDateTime now = CurrentDateTime();
        AppendToFile(gstrCurrentBrightnessUniformityFileNamePath,
                     FileBytes(LocaleDateText(now) + kTab + LocaleTimeText(now) + kTab + record + kLineEnd));
        // The flag is set right after the append, so a failure later in this path still counts the
        // written line and moves the number on.
        groupLineWritten = true;
        Pring_strMultiColorimeterTabDelimitedData_to_FlexGrid(record);
        QString unitFile = gstrBaseFilePath + kAllSets + "/" + set.sn + ".txt";
        // A failed unit file is reported inside StoreTabDelimitedFile, which returns false without
        // throwing. The SN is therefore still cleared and the count still raised.
        StoreTabDelimitedFile(unitFile, set,
                              "Record" + QStringLiteral(" %1").arg(gintMultiColorimeterListCount) + " is in the group file " +
                                  gstrCurrentBrightnessUniformityFileNamePath + " and the data list; " + unitFile +
                                  " was not written.");
        textSN->clear();
        textSN->setFocus();
        // The count rises only after the line is in place, so the next unit gets the next number.
        gintMultiColorimeterListCount += 1;
        SaveGroupFileSettings();
        ClearAllData();
    } catch (...) {
        ReportRecordFailure(groupLineWritten, CaughtReason());
    }
}

void frmMultiColorimeters::ReportRecordFailure(bool groupLineWritten, const QString& reason)
{
    QString text = ReasonFirst(reason, "error in subroutine PrintBrightnessUniformityValuesTo_FlexGrid_and_to_Files",
                               kCR + kCR + "In Order for Data to be Written," + kCR +
                                   "The Data File Must be Closed and must have a valid SN for the All_Sets filename.");
    if (groupLineWritten) {
        // The line is in the group file: its number is used.
        text += kCR + kCR + "Record" + QStringLiteral(" %1").arg(gintMultiColorimeterListCount) + " was written to " +
                gstrCurrentBrightnessUniformityFileNamePath + ".";
        // Raising the count here keeps two lines in the group file from sharing a number.
        gintMultiColorimeterListCount += 1;
        SaveGroupFileSettings();
    }
    ShowText(text, vbOKOnly);
}
