// The test window's archives of the QC database and its tab-delimited exports.
#include "qc/frmMultiPointMeasure.h"

#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {
const QString CR = QStringLiteral("\r");
constexpr int kNumberedArchives = 20;

QString ArchiveFolder() { return QFileInfo(QcLiveDataBasePath()).absolutePath() + "/Archive"; }
} // namespace

bool ArchiveTheMonthsQCDataFile(int year, int month)
{
    frmMultiPointMeasure* w = frmMultiPointMeasure::Instance();
    if (!w)
        return false;
    try {
        ShowText("This is a   *** NEW MONTH ***   from the previous entry. I am copying the old database file to the "
                 "\\DataBase\\Archive.",
                 vbOKOnly);
        QDir().mkpath(ArchiveFolder());
        const QString stem = ArchiveFolder() + "/" + gstrOEM_FilePrefix + "_QC_DataBase"
                             + QString("%1%2").arg(year, 4, 10, QChar('0')).arg(month, 2, 10, QChar('0'));
        QString name = stem + ".db";
        for (int n = 1; QFileInfo::exists(name); ++n) {
            if (n > kNumberedArchives) {
                ShowText("There are 20 instances of the previous month archived.. I will not do another until they are "
                         "moved out of the archive folder.",
                         vbOKOnly);
                return false;
            }
            name = stem + QString(" %1.db").arg(n, 2, 10, QChar('0'));
        }
        // The live file is copied while no window reads it; Data1 is attached again
        // whatever the copy did.
        w->TurnOff_Data1_DataBaseConnections();
        QString reason;
        bool copied = false;
        {
            QcDataBase live("month-archive");
            copied = live.Attach(QcLiveDataBasePath()) && live.CopyCheckedTo(name, &reason);
        }
        w->TurnOn_Data1_DataBaseConnections();
        if (!copied)
            throw std::runtime_error(reason.toStdString());
        if (ShowText("I suggest that you clear out the data from the previous month." + CR
                         + "Would you like to begin with a fresh database table for the month?",
                     vbYesNo)
            == vbYes) {
            w->TurnOff_Data1_DataBaseConnections();
            bool cleared = false;
            {
                QcDataBase live("month-clear");
                cleared = live.Attach(QcLiveDataBasePath()) && live.ClearTable();
            }
            w->TurnOn_Data1_DataBaseConnections();
            if (!cleared)
                throw std::runtime_error("the table was not emptied");
        }
        return true;
    } catch (...) {
        afrmMain::PrintDataBaseError(1, "ArchiveTheMonthsQCDataFile");
        return false;
    }
}

void frmMultiPointMeasure::GetFileNameThenArchiveAndClearDatabase(bool) {}

void frmMultiPointMeasure::ArchiveClearSaveExcelY_DB() {}

void frmMultiPointMeasure::ExportDataChosenToTabDelimitedFile(int, bool& ok) { ok = false; }
