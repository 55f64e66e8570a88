// The data logging window's files: the user's log file and the daily log beside it, the
// choice of the log file and the list saved as a whole.
#include "logging/frmSinglePointDataLogging.h"

#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace {
const QString TAB = QStringLiteral("\t");
const QByteArray CRLF = "\r\n";
const QString kFilter = QStringLiteral("Excel Text File (*.xls*)");

bool FileOrDirExists(const QString& path) { return afrmMain::FileOrDirExists(path); }

QString WithXlsWhenNoDot(const QString& path) { return path.contains('.') ? path : path + ".xls"; }
} // namespace

QString frmSinglePointDataLogging::MakeDataLogFoldersAndTellMeFolder()
{
    const QString folder = gstrBaseFilePath + (IsFlickerType(geLoggedDataType) ? "/Data Log Flicker" : "/Data Log Color");
    for (const QString& f : {gstrBaseFilePath, folder, folder + "/DailyLog"})
        if (!FileOrDirExists(f))
            QDir().mkdir(f);
    return folder;
}

// Any absolute path is used; an empty or relative one goes to the data kind's own folder.
QString frmSinglePointDataLogging::UserLogFilePath()
{
    const QString stored = IsFlickerType(geLoggedDataType) ? gUserDefaultFlickerExportFile : gUserDefaultColorExportFile;
    if (stored.trimmed().isEmpty() || QDir::isRelativePath(stored))
        return QDir::cleanPath(MakeDataLogFoldersAndTellMeFolder() + "/MyFile.xls");
    return QDir::cleanPath(stored);
}

QString frmSinglePointDataLogging::DailyLogFilePath(const QString& userFile, const QDate& day)
{
    return QFileInfo(userFile).absolutePath() + "/DailyLog/" + day.toString(QStringLiteral("yyyy_MM_dd"))
           + "_DailyLog.xls";
}

bool frmSinglePointDataLogging::AppendLines(const QString& path, const QString& header, const QString& line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray bytes;
    if (!header.isEmpty())
        bytes += header.toUtf8() + CRLF;
    bytes += line.toUtf8() + CRLF;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

void frmSinglePointDataLogging::AppendDataToBothTabDelimitedFiles() { AppendLineToBothTabDelimitedFiles(m_lines->last()); }

void frmSinglePointDataLogging::AppendLineToBothTabDelimitedFiles(const QString& line)
{
    try {
        const QString path = UserLogFilePath();
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            throw std::runtime_error("folder");
        if (!FileOrDirExists(folder + "/DailyLog"))
            QDir().mkdir(folder + "/DailyLog");   // when it cannot be made the daily file says so
        const QString daily = DailyLogFilePath(path, CurrentDateTime().date());
        TextSaveDataToFileMsgBox->setText("Data Logged to Daily file, and to file '" + path + "'");
        const QString header =
            gbooNewHeaderForDailyFile || gbooNewHeaderForUserFile ? TellMe_xyY_orFlicker_DataHeader() : QString();

        // Each file is tried on its own: one that cannot be written keeps nothing from the other.
        auto append = [&](const QString& file, bool& headerDue, const QString& failure) {
            if (!FileOrDirExists(file))
                CreateNewFileAndHeaderOfThis_xyY_or_flickerTextExcelFile(file);
            if (AppendLines(file, headerDue ? header : QString(), line))
                headerDue = false;
            else
                ShowText(failure, vbOKOnly);
        };
        const QString closeIt = "It may already be open.\rPlease select the program that has it open, close it, and try "
                                "saving the file again.";
        append(daily, gbooNewHeaderForDailyFile, "The Daily Log File is not available.\r" + closeIt);
        append(path, gbooNewHeaderForUserFile,
               "The Log File is not available.\r" + closeIt
                   + "\rOr, if the filename is corrupted, it may be necessary to 'Set Log Filename' in engineering setup.");
    } catch (...) {
        ShowText("error in sub AppendDataToBothTabDelimitedFiles", vbOKOnly);
    }
}

void frmSinglePointDataLogging::CreateNewFileAndHeaderOfThis_xyY_or_flickerTextExcelFile(const QString& path)
{
    try {
        if (FileOrDirExists(path)) {
            ShowText("File already exists and we are asked to make another. Error.", vbOKOnly);
            return;
        }
        QString line1 = "Model: " + TAB + gstrStartupString.mid(0, 7) + TAB + "SN: " + TAB + gstrStartupString.mid(7, 9)
                        + TAB + "CalFile: " + TAB + gstrCalFileName + TAB;
        if (IsFlickerType(geLoggedDataType))
            line1 += "Rolloff: " + TAB + RolloffName() + TAB;
        const QString title = DataTitle();
        const QByteArray bytes = line1.toUtf8() + CRLF + (title.isEmpty() ? QByteArray() : (title + TAB).toUtf8()) + CRLF;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush())
            throw std::runtime_error("header");
    } catch (...) {
        ShowText("error in subroutine CreateNewFileAndHeaderOfThis_xyY_or_flickerTextExcelFile", vbOKOnly);
    }
}

void frmSinglePointDataLogging::btnSetLogFile_Click()
{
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
        ShowText("Error creating the file" + p + "  Perhaps closing applications would help.", vbOKOnly);
    }
}

void frmSinglePointDataLogging::ExportDataToTabDelimitedExcel()
{
    try {
        for (const QString& f : {gstrBaseFilePath, gstrBaseFilePath + "/Data Log Flicker", gstrBaseFilePath + "/Data Log Color"})
            if (!FileOrDirExists(f))
                QDir().mkdir(f);
        AppendDataToBothTabDelimitedFiles();
    } catch (...) {
        ShowText("error in ExportDataToTabDelimitedExcel", vbOKOnly);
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
    QSaveFile file(p);
    bool ok = file.open(QIODevice::WriteOnly);
    for (int i = 0; ok && i < m_lines->count(); ++i) {
        const QByteArray bytes = m_lines->line(i).toUtf8() + CRLF;
        ok = file.write(bytes) == bytes.size();
    }
    if (!ok || !file.commit())
        ShowText("Error creating the file" + p + "  Perhaps closing applications would help.", vbOKOnly);
}
