// The main window's data folders and its colour data file: one tab-delimited line per
// "Save Data As" or "Append Data To", with the readings or the three flicker peaks.
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_datafile.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <algorithm>
#include <initializer_list>
#include <stdexcept>

namespace {
const QString kDefaultName = QStringLiteral("Olvan");
const QString kDataFileAlreadyExists = QStringLiteral("That file already exists. We will Append to it.");
// The save dialog's filter: Excel-style tab-delimited text, text, all files.
const QString kDataFileFilter =
    QStringLiteral("Tab Delimited Excel Text Files (*.xls*);;Text Files (*.txt*);;All Files (*.*)");

// Makes each missing folder under the data root, one level each, in order. A failure
// carries its message: the folder and the system's reason.
void CreateFoldersIfMissing(std::initializer_list<const QString*> folders)
{
    for (const QString* folder : folders) {
        const QString path = gstrBaseFilePath + *folder;
        QString reason;
        if (!afrmMain::FileOrDirExists(path) && !MakeFolder(gstrBaseFilePath.isEmpty() ? QString() : path, &reason))
            throw std::runtime_error(FolderFailureText(path, reason).toStdString());
    }
}

QString FailureText(const std::exception& e) { return QString::fromStdString(e.what()); }

// VB's Str of a whole number: a blank stands where a minus sign would.
QString StrOfWhole(int n) { return n < 0 ? QString::number(n) : " " + QString::number(n); }

// Date, time and ":" with the seconds (none at 0) of a colour data line.
QString DataFileStampFields(const QDateTime& now)
{
    const int sec = now.time().second();
    return MediumDate(now) + '\t' + MediumTime(now) + '\t' + ':' + (sec == 0 ? QString() : QString::number(sec));
}
} // namespace

QString ValidMainDataFileName(const QString& name)
{
    if (name.isEmpty() || name.contains('/') || name.contains('\\') || name.contains(QStringLiteral("..")))
        return kDefaultName;
    return name;
}

QString MainDataFileBaseNameOfPath(const QString& path)
{
    QString name = path;
    const qsizetype cut = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    name = name.mid(cut + 1);
    const qsizetype dot = name.indexOf('.');
    if (dot >= 0)
        name = name.left(dot);
    return ValidMainDataFileName(name);
}

QString AskDataFilePath(const QString& folder)
{
    const QString chosen = AskSaveFileName(gstrBaseFilePath + folder + "/" + gStrMainDataExcelFileName + ".xls",
                                           kDataFileFilter);
    if (chosen.isEmpty())
        return {};
    return WithExtensionWhenNameHasNoDot(chosen, ".xls");
}

QString WithExtensionWhenNameHasNoDot(const QString& path, const QString& extension)
{
    // A dot in a folder's name (~/.local/...) says nothing about the file's own name.
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(cut + 1).contains('.') ? path : path + extension;
}

bool AnnounceDataFile(const QString& path, bool quiet)
{
    if (!afrmMain::FileOrDirExists(path))
        return true;
    if (!quiet)
        ShowText(kDataFileAlreadyExists, vbOKOnly);
    return false;
}

QByteArray DataFileLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += FileBytes(line + "\r\n");
    return bytes;
}

QString MainFormDataHeaderLine(const QString& name1, const QString& name2, const QString& name3)
{
    return QStringLiteral("Date\tTime\tSec\t") + name1 + '\t' + name2 + '\t' + name3
           + QStringLiteral("\tFreq\tFlicker\tFreq\tFlicker\tFreq\tFlicker");
}

QString MainFormDataLine(const QDateTime& now, bool flickerView, const QString& v1, const QString& v2,
                         const QString& v3)
{
    QString line = DataFileStampFields(now) + '\t';
    if (!flickerView)
        return line + v1 + '\t' + v2 + '\t' + v3;
    line += "\t\t";  // fields 4 to 6 stay empty
    for (int k = 1; k <= 3; ++k) {
        if (gintTopFlickerPeakHz[k] != 0)
            line += '\t' + StrOfWhole(gintTopFlickerPeakHz[k]) + " Hz" + '\t' + gstrTopFlickerPeakText[k];
    }
    return line;
}

void afrmMain::mnuSaveMainFormData_Click() { AskFileThenStoreMainFormData(); }

void afrmMain::mnuAppendMainFormData_Click()
{
    try {
        CreateMainFormDataFoldersIfMissing();
    } catch (const std::exception& e) {
        ShowText(FailureText(e), vbOKOnly);  // no folder, nothing to write
        return;
    }
    StoringTabDelimitedData(gstrBaseFilePath + kMainFormColorDataFolder + "/" + gStrMainDataExcelFileName + ".xls", true);
}

void afrmMain::CreateMainFormDataFoldersIfMissing()
{
    CreateFoldersIfMissing({&kMainFormColorDataFolder, &kMainFormFlickerFilesFolder});
}

void afrmMain::CreateGammaGamutFolderIfItIsMissing()
{
    static const QString gammaFolder = "/GammaData", gamutFolder = "/GamutData", intensityFolder = "/IntensityData";
    try {
        CreateFoldersIfMissing({&gammaFolder, &gamutFolder, &intensityFolder});
    } catch (const std::exception& e) {
        ShowText("error in subroutine CreateGammaGamutFolderIfItIsMissing\r" + FailureText(e), vbOKOnly);
    }
}

void afrmMain::AskFileThenStoreMainFormData()
{
    QString path;
    try {
        CreateMainFormDataFoldersIfMissing();
        path = AskDataFilePath(gbooFFT_WindowShowing ? kMainFormFlickerFilesFolder : kMainFormColorDataFolder);
    } catch (const std::exception& e) {
        ShowText(FailureText(e), vbOKOnly);
        return;
    }
    if (!path.isEmpty())
        StoringTabDelimitedData(path, false);
}

void afrmMain::StoringTabDelimitedData(const QString& path, bool quiet)
{
    QStringList lines;
    if (AnnounceDataFile(path, quiet))
        lines << MainFormDataHeaderLine(lblVal1->text(), lblVal2->text(), lblVal3->text());
    // The values the boxes show, as files hold them: a box's text groups a large Y on some desktops.
    lines << MainFormDataLine(CurrentDateTime(), gbooFFT_WindowShowing, gstrShownFileTexts[0], gstrShownFileTexts[1],
                              gstrShownFileTexts[2]);
    // Header and line go in whole or not at all, so a later append never continues a cut line.
    QString reason;
    if (!AppendWhole(path, DataFileLines(lines), &reason)) {
        ShowText("error in StoringTabDelimitedData\r" + FileFailureText(path, reason), vbOKOnly);
        return;
    }
    // The name, its setting and the menu caption move together, only after a written line.
    gStrMainDataExcelFileName = MainDataFileBaseNameOfPath(path);
    SaveSetting("Settings", "gStrMainDataExcelFileName", gStrMainDataExcelFileName);
    mnuAppendMainFormData->setText("Append Data To Current File (" + gStrMainDataExcelFileName + ")");
}
