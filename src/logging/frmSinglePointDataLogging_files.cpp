// The data logging window's files: the user's log file and the daily log beside it, the
// choice of the log file and the list saved as a whole.
#include "logging/frmSinglePointDataLogging.h"

#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {
const QString TAB = QStringLiteral("\t");
// Every line written to a file ends with CR LF, on any platform.
const QByteArray CRLF = "\r\n";
const QString kFilter = QStringLiteral("Excel Text File (*.xls*)");

bool FileOrDirExists(const QString& path) { return afrmMain::FileOrDirExists(path); }

// A dot anywhere in the path counts, including one in a folder's name; "MyData" becomes
// "MyData.xls".
QString WithXlsWhenNoDot(const QString& path) { return path.contains('.') ? path : path + ".xls"; }
} // namespace

QString frmSinglePointDataLogging::MakeDataLogFoldersAndTellMeFolder()
{
    // The folder follows the kind that has been logged, not the kind that is shown now.
    const QString folder = gstrBaseFilePath + (IsFlickerType(geLoggedDataType) ? "/Data Log Flicker" : "/Data Log Color");
    // Each of the three folders is made only when it is missing. Failures are not reported here;
    // they show up when a file is written.
    for (const QString& f : {gstrBaseFilePath, folder, folder + "/DailyLog"}) {
        QString reason;
        if (!FileOrDirExists(f))
            MakeFolder(f, &reason);   // a file that cannot go there says so with its reason
    }
    return folder;
}

// Any absolute path is used; an empty or relative one goes to the data kind's own folder.
QString frmSinglePointDataLogging::UserLogFilePath()
{
    const QString stored = IsFlickerType(geLoggedDataType) ? gUserDefaultFlickerExportFile : gUserDefaultColorExportFile;
    // A blank or relative stored path goes to MyFile.xls in the data kind's folder.
    if (stored.trimmed().isEmpty() || QDir::isRelativePath(stored))
        return QDir::cleanPath(MakeDataLogFoldersAndTellMeFolder() + "/MyFile.xls");
    return QDir::cleanPath(stored);
}

QString frmSinglePointDataLogging::DailyLogFilePath(const QString& userFile, const QDate& day)
{
    // The name is the day as yyyy_MM_dd followed by _DailyLog.xls, in the DailyLog folder beside
    // the user's file.
    return QFileInfo(userFile).absolutePath() + "/DailyLog/" + day.toString(QStringLiteral("yyyy_MM_dd"))
           + "_DailyLog.xls";
}

void frmSinglePointDataLogging::SayLogFailureOnce(const QString& text, QString& failureSaid)
{
    // A run logs on while the disk stays full: one message, not one per line.
    if (text != failureSaid)
        ShowText(text, vbOKOnly);
    // The text is remembered, so the same failure stays silent and only a different reason is
    // shown again.
    failureSaid = text;
}

void frmSinglePointDataLogging::AppendLines(const QString& path, bool& headerDue, const QString& header,
                                            const QString& line, const QString& firstWords, QString& failureSaid)
{
    // The header block goes only into a file that does not exist yet, and it is written in the
    // same single append as the line.
    QByteArray bytes = FileOrDirExists(path) ? QByteArray() : NewFileHeaderBlock();
    if (headerDue)
        bytes += FileBytes(header) + CRLF;
    bytes += FileBytes(line) + CRLF;
    QString reason;
    if (!AppendWhole(path, bytes, &reason)) {
        SayLogFailureOnce(firstWords + FileFailureText(path, reason), failureSaid);
        return;
    }
    // The column header stays due after a failed write, so it goes in with the next line that
    // succeeds.
    headerDue = false;
    failureSaid.clear();
}

void frmSinglePointDataLogging::AppendDataToBothTabDelimitedFiles() { AppendLineToBothTabDelimitedFiles(m_lines->last()); }

void frmSinglePointDataLogging::AppendLineToBothTabDelimitedFiles(const QString& line)
{
    try {
        const QString path = UserLogFilePath();
        const QString folder = QFileInfo(path).absolutePath();
        QString reason;
        // When the user's folder cannot be made, neither file is written, since the daily folder
        // is made beside it.
        if (!MakeFolders(folder, &reason)) {
            SayLogFailureOnce("error in sub AppendDataToBothTabDelimitedFiles\r" + FolderFailureText(folder, reason),
                              m_userFailureSaid);
            return;
        }
        MakeFolders(folder + "/DailyLog");   // when it cannot be made the daily file says so
        const QString daily = DailyLogFilePath(path, CurrentDateTime().date());
        TextSaveDataToFileMsgBox->setText("Data Logged to Daily file, and to file '" + path + "'");
        // The header text is built only when one of the two files still needs it.
        const QString header =
            gbooNewHeaderForDailyFile || gbooNewHeaderForUserFile ? TellMe_xyY_orFlicker_DataHeader() : QString();
        // Each file is tried on its own: one that cannot be written keeps nothing from the other.
        AppendLines(daily, gbooNewHeaderForDailyFile, header, line, "The Daily Log File is not available.\r",
                    m_dailyFailureSaid);
        AppendLines(path, gbooNewHeaderForUserFile, header, line, "The Log File is not available.\r", m_userFailureSaid);
    } catch (...) {
        ShowText(WithCaughtReason("error in sub AppendDataToBothTabDelimitedFiles"), vbOKOnly);
    }
}

QByteArray frmSinglePointDataLogging::NewFileHeaderBlock() const
{
    // The startup string gives the model from its first 7 characters and the SN from the 9 after
    // them.
    QString line1 = "Model: " + TAB + gstrStartupString.mid(0, 7) + TAB + "SN: " + TAB + gstrStartupString.mid(7, 9) + TAB
                    + "CalFile: " + TAB + gstrCalFileName + TAB;
    if (IsFlickerType(geLoggedDataType))
        line1 += "Rolloff: " + TAB + RolloffName() + TAB;
    const QString title = DataTitle();
    // The second line is the data title with a TAB after it, or an empty line when there is no
    // title.
    return FileBytes(line1) + CRLF + (title.isEmpty() ? QByteArray() : FileBytes(title + TAB)) + CRLF;
}

void frmSinglePointDataLogging::btnSetLogFile_Click()
{
    // The proposed file follows the kind shown now; the stored choice is used only when that file
    // exists.
    const bool flicker = IsFlickerType(TellMeLoggingDataType());
    QString p = gstrBaseFilePath + (flicker ? "/Data Log Flicker/MyData.xls" : "/Data Log Color/MyData.xls");
    const QString& stored = flicker ? gUserDefaultFlickerExportFile : gUserDefaultColorExportFile;
    if (FileOrDirExists(stored))
        p = stored;
    p = WithXlsWhenNoDot(QDir::cleanPath(p));
    try {
        const QString chosen = AskSaveFileName(p, kFilter);
        if (chosen.isEmpty())
            return;
        p = WithXlsWhenNoDot(chosen);
        // Before anything is logged the choice is the colour file.
        (IsFlickerType(geLoggedDataType) ? gUserDefaultFlickerExportFile : gUserDefaultColorExportFile) = p;
    } catch (...) {
        ShowText(ReasonFirst(CaughtReason(), "Error creating the file" + p, "  Perhaps closing applications would help."), vbOKOnly);
    }
}

void frmSinglePointDataLogging::ExportDataToTabDelimitedExcel()
{
    try {
        // Both kinds' folders are made when missing before the last line is appended to both
        // files.
        for (const QString& f : {gstrBaseFilePath, gstrBaseFilePath + "/Data Log Flicker", gstrBaseFilePath + "/Data Log Color"}) {
            QString reason;
            if (!FileOrDirExists(f))
                MakeFolder(f, &reason);
        }
        AppendDataToBothTabDelimitedFiles();
    } catch (...) {
        ShowText(WithCaughtReason("error in ExportDataToTabDelimitedExcel"), vbOKOnly);
    }
}

// Every line of the list, column headers included, into one file the user names.
void frmSinglePointDataLogging::mnuExportDataToExcel_Click()
{
    SetFocusOnAndSelectSN_Text();
    QString p = QDir::cleanPath(MakeDataLogFoldersAndTellMeFolder() + "/DataLogList.xls");
    const QString chosen = AskSaveFileName(p, kFilter);
    if (chosen.isEmpty())
        return;
    p = WithXlsWhenNoDot(chosen);
    QByteArray bytes;
    // The whole list, header rows included, is written in one go, each line ending in CR LF.
    for (int i = 0; i < m_lines->count(); ++i)
        bytes += FileBytes(m_lines->line(i)) + CRLF;
    QString reason;
    if (!WriteWholeFile(p, bytes, &reason))
        ShowText("Error creating the file\r" + FileFailureText(p, reason), vbOKOnly);
}
