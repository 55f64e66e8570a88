// The test window's archives of the QC database and its tab-delimited exports.
#include "qc/frmMultiPointMeasure.h"

#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "qc/frmStatisticalControl.h"

#include <QFileInfo>
#include <functional>
#include <stdexcept>

namespace {
const QString CR = QStringLiteral("\r");
// Beyond the plain name, the numbered names " 01" to " 20" are tried in turn; once all 21 names
// exist, the month is not archived again.
constexpr int kNumberedArchives = 20;
// The reason of a failure before any copy was tried.
const QString kLiveNotOpened = QStringLiteral("the database could not be opened");

// A clear the database refused: which file, and why.
QString NotEmptiedText(const QString& reason)
{
    return "The table in " + QcLiveDataBasePath() + " was not emptied: " + reason;
}

// The Archive folder is derived on each call from the folder of QcLiveDataBasePath, so archives
// always sit beside the live file.
QString ArchiveFolder() { return QFileInfo(QcLiveDataBasePath()).absolutePath() + "/Archive"; }

// Runs a job on its own connection to the live file while the windows hold none; the
// windows are attached again whatever the job did, so no row goes anywhere else.
bool WithWindowsParked(frmMultiPointMeasure* w, bool data2, const std::function<bool(QcDataBase&)>& job)
{
    // The statistics window's Data2 is parked only when the caller asks for it and that window is
    // open and loaded; otherwise its connection is left alone.
    frmStatisticalControl* stats = data2 && gbooFrmStatisticalControlOpen ? frmStatisticalControl::Instance() : nullptr;
    w->TurnOff_Data1_DataBaseConnections();
    if (stats)
        stats->TurnOff_Data2_DataBaseConnections();
    bool done = false;
    // live exists only inside the try, so its connection is closed before the windows attach
    // again; an exception from Attach or the job becomes false and cannot skip the re-attachment
    // below.
    try {
        QcDataBase live("live-job");
        done = live.Attach(QcLiveDataBasePath()) && job(live);
    } catch (...) {
        done = false;
    }
    w->TurnOn_Data1_DataBaseConnections();
    if (stats)
        stats->TurnOn_Data2_DataBaseConnections();
    return done;
}
} // namespace

bool ArchiveTheMonthsQCDataFile(int year, int month)
{
    // WithWindowsParked needs the test window, so without a loaded one nothing is copied and false
    // is returned.
    frmMultiPointMeasure* w = frmMultiPointMeasure::Instance();
    if (!w)
        return false;
    try {
        ShowText("This is a   *** NEW MONTH ***   from the previous entry. I am copying the old database file to the "
                 "\\DataBase\\Archive.",
                 vbOKOnly);
        QString why;
        if (!MakeFolders(ArchiveFolder(), &why))
            throw std::runtime_error(FolderFailureText(ArchiveFolder(), why).toStdString());
        // The OEM prefix is joined to the year padded to four digits and the month padded to two,
        // so month 3 ends the stem in "03".
        const QString stem = ArchiveFolder() + "/" + gstrOEM_FilePrefix + "_QC_DataBase"
                             + QString("%1%2").arg(year, 4, 10, QChar('0')).arg(month, 2, 10, QChar('0'));
        QString name = stem + ".db";
        // Trace: when stem.db exists, n=1 tries "stem 01.db"; if that exists too, n=2 tries " 02",
        // and so on; once " 20" exists, n reaches 21 and the archive is refused.
        for (int n = 1; QFileInfo::exists(name); ++n) {
            if (n > kNumberedArchives) {
                ShowText("There are 20 instances of the previous month archived.. I will not do another until they are "
                         "moved out of the archive folder.",
                         vbOKOnly);
                return false;
            }
            name = stem + QString(" %1.db").arg(n, 2, 10, QChar('0'));
        }
        // The reason starts as the not-opened text so a failed attach, where the job never runs,
        // still has something to report; the job may replace it.
        QString reason = kLiveNotOpened;
        if (!WithWindowsParked(w, false, [&](QcDataBase& live) { return live.CopyCheckedTo(name, &reason); }))
            throw std::runtime_error(reason.toStdString());
        // Reset so a clear that cannot attach is not reported with text left over from the copy.
        reason = kLiveNotOpened;
        // The table is emptied only after the copy succeeded and only on Yes; a No still returns
        // true.
        if (ShowText("I suggest that you clear out the data from the previous month." + CR
                         + "Would you like to begin with a fresh database table for the month?",
                     vbYesNo)
                == vbYes
            && !WithWindowsParked(w, false, [&](QcDataBase& live) { return live.ClearTable(&reason); }))
            throw std::runtime_error(NotEmptiedText(reason).toStdString());
        return true;
    } catch (...) {
        // Every failure, whether of the folder, the copy or the clear, ends here under number 1
        // and returns false.
        afrmMain::PrintDataBaseError(1, "ArchiveTheMonthsQCDataFile");
        return false;
    }
}

namespace {
const QString kNotSaved = "The Cancel Button was pressed, (or Error in File Save), so not Saving or Erasing DataBase";
}

void frmMultiPointMeasure::GetFileNameThenArchiveAndClearDatabase(bool clear)
{
    try {
        MakeFolders(ArchiveFolder());   // only proposed: a folder that cannot be made is said by the copy
        for (;;) {
            // The last export's name, without folders and extension, is proposed; when there is
            // none, a fixed default name is used.
            const QString name = strLastExportFileName.isEmpty() ? QString("Olvan_DataBase_File") : strLastExportFileName;
            QString path = AskSaveFileName(ArchiveFolder() + "/" + name + ".db", "DataBase Files (*.db*)");
            // An empty path is the dialog's Cancel, so nothing is archived or cleared.
            if (path.isEmpty()) {
                ShowText(kNotSaved, vbOKOnly);
                return;
            }
            if (!path.contains('.'))
                path += ".db";
            // An existing file is never overwritten, because ArchiveAndClearDataBase needs a path
            // that does not exist yet; the dialog is simply asked again.
            if (QFileInfo::exists(path)) {
                ShowText("That file already exists.  Please choose another name.", vbOKOnly);
                continue;
            }
            // The result is not needed here: any failure has already been shown inside.
            ArchiveAndClearDataBase(path, clear);
            return;
        }
    } catch (...) {
        ShowText(WithCaughtReason(kNotSaved), vbOKOnly);
    }
}

bool frmMultiPointMeasure::ArchiveAndClearDataBase(const QString& path, bool clear)
{
    // The table is emptied only after its copy has been checked.
    QString reason = kLiveNotOpened;
    // Unlike the monthly archive, this also parks the statistics window's Data2 when that window
    // is open.
    const bool done = WithWindowsParked(this, true, [&](QcDataBase& live) {
        if (!live.CopyCheckedTo(path, &reason))
            return false;
        // Without clear, the copy alone counts as done; with clear, a refused clear fails the job
        // even though the copy now exists.
        if (!clear || live.ClearTable(&reason))
            return true;
        reason = NotEmptiedText(reason);
        return false;
    });
    if (!done) {
        ShowText("error in ArchiveAndClearDataBase" + (reason.isEmpty() ? QString() : CR + reason), vbOKOnly);
        return false;
    }
    // Cleared only on success, so the next archive proposes the default name; after a failure, the
    // export's name is offered again.
    strLastExportFileName.clear();
    return true;
}

void frmMultiPointMeasure::ArchiveClearSaveExcelY_DB()
{
    try {
        // With the statistics window open, the export reads that window's view, so showing all its
        // rows first makes the export cover the whole table.
        if (gbooFrmStatisticalControlOpen)
            if (frmStatisticalControl* stats = frmStatisticalControl::Instance())
                stats->ShowAllData2();
        bool ok = false;
        // Kind 1 is the luminance-only export; the archive and clear follow only when that file
        // was written whole, so a cancelled or failed export leaves the table untouched.
        ExportDataChosenToTabDelimitedFile(1, ok);
        if (ok)
            GetFileNameThenArchiveAndClearDatabase(true);
        else
            ShowText(kNotSaved, vbOKOnly);
    } catch (...) {
        ShowText(WithCaughtReason("error in mnuArchiveClearSaveExcelY_DB_Click"), vbOKOnly);
    }
}

void frmMultiPointMeasure::mnuArchiveCurentDB_Click() { GetFileNameThenArchiveAndClearDatabase(false); }
void frmMultiPointMeasure::mnuArchiveDB_andClear_Click() { GetFileNameThenArchiveAndClearDatabase(true); }
void frmMultiPointMeasure::mnuArchiveClearSaveExcelY_DB_Click() { ArchiveClearSaveExcelY_DB(); }

void frmMultiPointMeasure::btnShowReport_Click()
{
    gbooPrintOneReportFromMeasureWindow = true;
    frmStatisticalControl::ShowModal();
}
