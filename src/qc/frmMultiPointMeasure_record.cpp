// The test window's QC database side: Data1 attached to the live file or parked, the
// structure check, recording a finished test as one row per slot, and the record grid.
#include "qc/frmMultiPointMeasure.h"

#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/DataBaseError.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/AppVersion.h"
#include "platform/CaughtReason.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileWrites.h"
#include "qc/QcGridModel.h"
#include "qc/frmStatisticalControl.h"
#include "qc/modMultiPoint.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <stdexcept>

namespace {
// Line break used inside message-box text.
const QString CR = QStringLiteral("\r");

// Int(v + 0.5) of the scaled value, as the table keeps x, y, u', v' and the specs.
double Scaled(double v, double by) { return std::floor(v * by + 0.5); }

QString Trimmed(QString text) { return TrimSpacesOrBlank(text); }

// A unit's test the live file refused, with its path and the database's reason.
QString RecordFailureText(const QString& reason)
{
    return WriteFailureText(QStringLiteral("The test"), QcLiveDataBasePath(), reason);
}

// A Record that failed: what went wrong first, then where, for a report. Without a reason,
// the program's usual database error.
void SayRecordFailure(int number, const QString& module, const QString& reason)
{
    // With an empty reason this falls back to the general database error report. Otherwise the
    // reason leads the message and the error number ends it.
    if (reason.isEmpty()) {
        PrintDataBaseErrorWithReason(number, module, reason);
        return;
    }
    ShowText(reason + CR + CR + " " + gstrProductName + "  v " + AppVersionText() + CR + "There was an error in "
                 + module + " module. Error#" + QString::number(number),
             vbOKOnly);
}

// Width heading c needs, drawn bold as it is while its column holds the selection.
int HeadingWidth(const QHeaderView* h, int c)
{
    // With no model the width is 0, so the set lambda in SetRecordGridColumns keeps the computed
    // width alone.
    if (!h->model())
        return 0;
    QFont bold = h->font();
    bold.setBold(true);
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.section = c;
    opt.text = h->model()->headerData(c, Qt::Horizontal).toString();
    // Measured with the bold font, so a selected column's heading is not clipped.
    opt.fontMetrics = QFontMetrics(bold);
    return h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
}

// Throws when the window is not loaded; the callers here check Instance() first or catch.
frmMultiPointMeasure& TestWindow()
{
    if (!frmMultiPointMeasure::Instance())
        throw std::runtime_error("test window not loaded");
    return *frmMultiPointMeasure::Instance();
}
} // namespace

namespace {
// Before the start-up has found the data root, the root it would find.
QString BasePath() { return gstrBaseFilePath.isEmpty() ? DataRoot() : gstrBaseFilePath; }
} // namespace

// The live file lives under BasePath()/DataBase and is named with the OEM file prefix.
QString QcLiveDataBasePath() { return BasePath() + "/DataBase/" + gstrOEM_FilePrefix + "_QC_DataBase.db"; }

// Copy 1 (or less) has no number in its name; copy 2 gives ..._QC_DataBaseTemplate2.db.
QString QcTemplateDataBasePath(int copy)
{
    return BasePath() + "/DataBase/Template/" + gstrOEM_FilePrefix + "_QC_DataBaseTemplate"
           + (copy > 1 ? QString::number(copy) : QString()) + ".db";
}


void ReportDataBaseStructureError(int errorNumber, const QString& procedure)
{
    ShowText(" " + gstrProductName + "  v " + AppVersionText() + CR
                 + "The database does not conform to the structure required by this program." + CR
                 + "Perhaps it is a database for an older version of the program, or the column titles have been modified."
                 + CR + "Please make sure a valid database is in the gstrBaseFilePath\\DataBase folder. " + CR
                 + "If necessary, delete the " + gstrMakerNameCaps + " folder and  reinstallation of the program. " + CR
                 + "The version number for this program is found in the File\\About menu item. " + CR
                 + "If the problem persists, report Error# " + QString::number(errorNumber) + procedure + " to "
                 + gstrOEM_WebSite,
             vbOKOnly);
}

// The result depends only on whether the table exists, whether the first row matches the column
// names, and whether anything throws; a column-count mismatch is only shown as a warning. When
// mainForm is set, any mismatch gets the long message. Otherwise only "too many" or "too few" is
// shown.
bool VerifyQcDataBaseStructure(const QcDataBase& db, int errorNumber, const QString& procedure, bool mainForm)
{
    try {
        const int count = db.ColumnCount();
        // A negative count means there is no table; the throw routes it to the structure report,
        // which returns false.
        if (count < 0)
            throw std::runtime_error("no table");
        const int need = QcDataBase::kColumnCount;
        if (count != need && mainForm)
            ShowText("The DataBase has the wrong number of columns." + CR + "This program version requires "
                         + QString(" %1").arg(need) + "columns, and the current database" + CR + "has "
                         + QString(" %1").arg(count) + " columns." + CR
                         + "Perhaps your database is compatable with an older version of the Olvan program, or" + CR
                         + "perhapsit has been modified or corrupted. Please Archive your old database folder," + CR
                         + "then delete the Olvan folder and reinstall the Olvan program.",
                     vbOKOnly);
        else if (count > need)
            ShowText("The DataBase has too many columns in it", vbOKOnly);
        else if (count < need)
            ShowText("The DataBase has too few columns in it", vbOKOnly);
        if (!db.FirstRowMatchesColumnNames()) {
            ReportDataBaseStructureError(errorNumber, procedure);
            return false;
        }
        return true;
    } catch (...) {
        ReportDataBaseStructureError(errorNumber, procedure);
        return false;
    }
}

bool VerifyMainFormsDataBase()
{
    // With no test window there is no Data1 to check, so error 18 is reported at once.
    if (!frmMultiPointMeasure::Instance()) {
        ReportDataBaseStructureError(18, "VerifyMainFormsDataBase");
        return false;
    }
    return VerifyQcDataBaseStructure(TestWindow().Data1(), 18, "VerifyMainFormsDataBase", true);
}

// ---- Data1 ----

void frmMultiPointMeasure::SetUpRecordGrid()
{
    m_grid = new QcGridModel(this);
    MSFlexGrid1->setModel(m_grid);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setWordWrap(false);
    MSFlexGrid1->setColumnWidth(1, 80);
}

void frmMultiPointMeasure::TurnOff_Data1_DataBaseConnections()
{
    try {
        // The grid is detached before Data1 is parked. Any throw from either step is reported as
        // error 02.
        m_grid->Detach();
        m_data1.Park();
    } catch (...) {
        ShowText(" " + gstrProductName + "  v " + AppVersionText() + CR
                     + "There was an error disconnecting from the QC File. Please report this error#02 to "
                     + gstrOEM_WebSite,
                 vbOKOnly);
        afrmMain::PrintDataBaseError(2, "TurnOff_Data1_DataBaseConnections");
    }
}

void frmMultiPointMeasure::TurnOn_Data1_DataBaseConnections()
{
    try {
        const QString live = QcLiveDataBasePath();
        const QString folder = QFileInfo(live).absolutePath();
        QString reason;
        // A missing folder that cannot be created ends the attach here, with the folder and its
        // reason shown as error 3.
        if (!MakeFolders(folder, &reason)) {
            PrintDataBaseErrorWithReason(3, "TurnOn_Data1_DataBaseConnections", FolderFailureText(folder, reason));
            return;
        }
        // A live file without the table gets it; one holding rows is never replaced.
        QcDataBase::EnsureTable(live);
        // The grid lets go of the old attachment's rows before Data1 is re-pointed at the live
        // file.
        m_grid->Detach();
        if (!m_data1.Attach(live, &reason))
            throw std::runtime_error(WriteFailureText(QStringLiteral("The QC database"), live, reason).toStdString());
    } catch (...) {
        // A failed attach skips the structure check and the grid refresh.
        afrmMain::PrintDataBaseError(3, "TurnOn_Data1_DataBaseConnections");
        return;
    }
    // The check's result is not used; a bad structure is only shown to the operator.
    VerifyMainFormsDataBase();
    // The grid shows its rows again.
    if (m_gridWhere && !MSFlexGrid1->isHidden()) {
        try {
            ShowRows(*m_gridWhere, m_gridBinds);
        } catch (...) {
            // A failed refill leaves the grid empty and is not reported.
            m_grid->Detach();
        }
    }
}

// ---- recording ----

void frmMultiPointMeasure::btnAddTestToRecord_Click()
{
    // Measuring is stopped before anything is checked or written.
    MainForm().TurnOffMeasurementProcess();
    gbooPrintOneReportFromMeasureWindow = false;
    if (!CheckSNOprShiftEntered())
        return;
    // The serial number is checked against the calibration list only when that synchronisation is
    // switched on.
    if (booCheckProperCalFile_SerialNumberMultiProbeSyncronization
        && !Check_SN_AgainstListAndDisplayMsgIfWrongCalFile(txtSN->text()))
        return;
    RecordTestToDataBase();
}

bool frmMultiPointMeasure::CheckSNOprShiftEntered()
{
    if (txtSN->text().isEmpty()) {
        ShowText("Please Enter a Serial Number", vbOKOnly);
        return false;
    }
    if (txtOpr->text().isEmpty() || txtShift->text().isEmpty()) {
        ShowText("Please Enter an Opr and Shift Value", vbOKOnly);
        return false;
    }
    return true;
}

// Order: check every slot; attach the live file; refuse a narrow table; archive when the month has
// changed; then write slots inside one transaction and commit. Every configured slot is checked,
// but at most 3 are written. For example, gintMultiSpecQty 0 checks and writes slot 1, and 5
// checks five slots but writes slots 1 to 3.
void frmMultiPointMeasure::RecordTestToDataBase()
{
    try {
        // A file without multi-spec still has its own spec in slot 1: it is checked too.
        const int slotCount = std::max(1, gintMultiSpecQty);
        for (int s = 1; s <= slotCount; ++s) {
            // The current slot and point are globals that CheckAllPointsOfCurrentSpec,
            // CheckPointOfCurrentSpec and WriteRecordToQC_DataBase read.
            gintMultiSpecCurrentSlot = s;
            if (!CheckAllPointsOfCurrentSpec())
                return;
        }
        // Rows go to the live file only, whatever a monthly archive did with Data1.
        if (!m_data1.IsAttached() || m_data1.Path() != QcLiveDataBasePath())
            TurnOn_Data1_DataBaseConnections();
        if (!m_data1.IsAttached())
            return;   // said with its reason; the unit stays for another press
        // A table of an older, narrower layout takes no row: nothing to archive for it either.
        if (const int columns = m_data1.ColumnCount(); columns < QcDataBase::kColumnCount) {
            SayRecordFailure(5, "WriteRecordToQC_DataBase",
                                         QString("Table1 has %1 columns, %2 are needed").arg(columns).arg(
                                             QcDataBase::kColumnCount));
            return;
        }
        // A nonzero last line number means the file holds rows. A last row dated in month 3 with
        // today in month 4, or in another year, archives that year and month first. The live file
        // is then reattached if the archive moved Data1 away.
        if (m_data1.LastLineNo()) {
            const QDate last = m_data1.LastRowDate();
            const QDate today = CurrentDateTime().date();
            if (last.isValid() && (last.month() != today.month() || last.year() != today.year())) {
                ArchiveTheMonthsQCDataFile(last.year(), last.month());
                if (!m_data1.IsAttached() || m_data1.Path() != QcLiveDataBasePath())
                    TurnOn_Data1_DataBaseConnections();
            }
        }
        if (!m_data1.IsAttached())
            throw std::runtime_error("live file not attached");
        // Last below first marks "nothing written yet"; WriteRecordToQC_DataBase uses that to take
        // the first inserted id.
        m_firstRowWritten = 0;
        m_lastRowWritten = -1;
        QString reason;
        if (!m_data1.Begin(&reason))
            throw std::runtime_error(RecordFailureText(reason).toStdString());
        for (int s = 1; s <= std::min(3, slotCount); ++s) {
            gintMultiSpecCurrentSlot = s;
            // A unit is recorded whole or not at all: its readings stay for another press.
            if (!WriteRecordToQC_DataBase()) {
                m_data1.Rollback();
                m_firstRowWritten = 0;
                m_lastRowWritten = -1;
                return;
            }
        }
        // A failed commit is rolled back and then reported as error 4 with its reason.
        if (!m_data1.Commit(&reason)) {
            m_data1.Rollback();
            throw std::runtime_error(RecordFailureText(reason).toStdString());
        }
        ShowRecordAddedAndClear();
    } catch (...) {
        SayRecordFailure(4, "btnAddTestToRecord_Click", CaughtReason());
    }
}

bool frmMultiPointMeasure::CheckAllPointsOfCurrentSpec()
{
    // Point numbers checked for each test size. Any other gintMultiPoints fails the check without
    // a message, so nothing is recorded.
    static const QList<int> k1{1}, k4{1, 3, 7, 9}, k5{1, 3, 5, 7, 9}, k9{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const QList<int>* points = gintMultiPoints == 1   ? &k1
                               : gintMultiPoints == 4 ? &k4
                               : gintMultiPoints == 5 ? &k5
                               : gintMultiPoints == 9 ? &k9
                                                      : nullptr;
    if (!points)
        return false;
    for (int p : *points) {
        gintMultiPtCurrentPoint = p;
        if (!CheckPointOfCurrentSpec())
            return false;
    }
    return true;
}

bool frmMultiPointMeasure::CheckPointOfCurrentSpec()
{
    // The spec's values 1 to 3 are summed to give the target chromaticity. For example, 95, 100
    // and 108 give a sum of 303, so xs ≈ 0.3135 and ys ≈ 0.3300. Value 2 is also the luminance
    // target.
    const int s = gintMultiSpecCurrentSlot, p = gintMultiPtCurrentPoint;
    const auto& spec = gdouMultiSpec[s];
    const double T = gdouTestWarningThreshold;
    const double sum = spec[1] + spec[2] + spec[3];
    if (sum == 0) {
        ShowText("One of the White Spec Values is not yet loaded", vbOKOnly);
        return false;
    }
    // The stored name is the file's (blank when it has none); messages use the row's caption.
    const QString name = SlotSpecName(s);
    const double xs = spec[1] / sum, ys = spec[2] / sum;
    const double tol = spec[4], Yspec = spec[2], Ytol = spec[5];
    // A zero tolerance or target leaves nothing to judge against: the check cannot run.
    if (tol == 0 || Yspec == 0 || Ytol == 0)
        throw std::runtime_error("division by zero");
    auto askForReading = [s] {
        ShowText("Please get a display color test reading for MultiSpec Value # " + QString::number(s), vbOKOnly);
        return false;
    };
    // An unmeasured point holds zeros, which are no reading to judge as far off.
    if (gintMultiPtStatus[s][p] == 0)
        return askForReading();
    const double xp = gdouMultiPt_xu[s][p], yp = gdouMultiPt_yv[s][p], Yp = gdouMultiPt_L[s][p];
    // Mode 1 judges the u'v' distance from the target against tol. Otherwise x is judged first and
    // y only when x passes. Example: tol 0.01 and threshold 3 with x off by 0.04 gives 4 > 3,
    // which is a warning, and nothing is written.
    if (SlotToleranceMode(s) == 1) {
        const double us = Convert_xy_to_u(xs, ys), vs = Convert_xy_to_v(xs, ys);
        const double d = std::sqrt((xp - us) * (xp - us) + (yp - vs) * (yp - vs));
        if (d / tol > T) {
            ShowAbsurdValueWarning(SlotDisplayName(s), "'duv'", d, 0, tol);
            return false;
        }
    } else if (std::fabs(xp - xs) / tol > T) {
        ShowAbsurdValueWarning(SlotDisplayName(s), "'x'", xp, xs, tol);
        return false;
    } else if (std::fabs(yp - ys) / tol > T) {
        ShowAbsurdValueWarning(SlotDisplayName(s), "'y'", yp, ys, tol);
        return false;
    }
    // The luminance error is in percent of the target. Example: target 100 and reading 90 give
    // 10%; with a 5% tolerance the ratio is 2, which passes a threshold of 3.
    const double e = std::fabs(Yp - Yspec) * 100 / Yspec;
    if (e / Ytol > T) {
        ShowAbsurdValueWarning(SlotDisplayName(s), "'Y'", Yp, Yspec, Ytol);
        return false;
    }
    // Even a reading within range needs a result shown in the slot's box before it can be
    // recorded.
    if (SlotResultBox(s)->text().isEmpty())
        return askForReading();
    // These limits match what one row takes: Opr and Shift at most 3, the name at most 4, the
    // model at most 16 and the SN at most 20.
    if (gvarOperator.size() > 3 || gstrShift.size() > 3) {
        ShowText("Opr and Shift each must be 3 letters or less", vbOKOnly);
        return false;
    }
    if (name.size() > 4) {
        ShowText("The Ext '" + name + "' must be 4 letters or less", vbOKOnly);
        return false;
    }
    const QString model = Trimmed(txtMultiSpecModel->text());
    if (model.size() > 16) {
        ShowText("The Model '" + model + "' must be 16 letters or less", vbOKOnly);
        return false;
    }
    const QString sn = Trimmed(txtSN->text());
    if (sn.size() > 20) {
        ShowText("The SN '" + sn + "' must be 20 characters or less", vbOKOnly);
        return false;
    }
    return true;
}

void frmMultiPointMeasure::ShowAbsurdValueWarning(const QString& slotName, const QString& label, double measured,
                                                  double spec, double tolerance)
{
    // Only the luminance warning uses one decimal and a percent sign; the others use three
    // decimals.
    const bool luminance = label == QLatin1String("'Y'");
    const int decimals = luminance ? 1 : 3;
    const QLocale l;
    ShowText("At least one reading is WAY off." + CR
                 + "It is assumed something is wrong and we are not recording to the Database." + CR + CR + "The '"
                 + slotName + "' " + label + " error of measured (" + l.toString(measured, 'f', decimals)
                 + ") minus spec (" + l.toString(spec, 'f', decimals) + ")" + CR + "is more than "
                 + l.toString(gdouTestWarningThreshold, 'f', QLocale::FloatingPointShortest)
                 + " times away from tolerance of " + l.toString(tolerance, 'f', decimals) + (luminance ? "%" : "")
                 + CR + CR + "(The Sensitivity for this Test Warning is set in 'Set Standard').",
             vbOKOnly);
}

// Builds one row for the current slot in table column order and inserts it in the open
// transaction. All 9 points are written whatever the test size. Point x/u' and y/v' are scaled by
// 10000 and Y is kept unscaled.
bool frmMultiPointMeasure::WriteRecordToQC_DataBase()
{
    try {
        const int s = gintMultiSpecCurrentSlot;
        // Only slots 1 to 3 have a row layout; any other slot is reported as error 5 and returns
        // false.
        if (s < 1 || s > 3)
            throw std::runtime_error("no slot");
        const auto& spec = gdouMultiSpec[s];
        const bool uv = SlotToleranceMode(s) == 1;
        const double sum = spec[1] + spec[2] + spec[3];
        const double x = sum != 0 ? spec[1] / sum : 0, y = sum != 0 ? spec[2] / sum : 0;
        QVariantList v;
        // The result column holds "+" only when the slot's result box reads exactly "OK", and "-"
        // otherwise. In u'v' mode the spec's x and y are stored converted to u' and v'.
        v << CurrentDateTime().date().toString(Qt::ISODate) << Trimmed(txtMultiSpecModel->text())
          << Trimmed(txtSN->text()) << Trimmed(SlotSpecName(s))
          << QString(SlotResultBox(s)->text() == QLatin1String("OK") ? "+" : "-") << QString(uv ? "u" : "x")
          << (uv ? Convert_xy_to_u(x, y) : x) << (uv ? Convert_xy_to_v(x, y) : y) << spec[4] << spec[2] << spec[5]
          << gvarOperator << gstrShift << Trimmed(gstrStartupString.mid(9, 5)) << QString("ok") << gintMultiPoints;
        for (int p = 1; p <= 9; ++p)
            v << Scaled(gdouMultiPt_xu[s][p], 10000) << Scaled(gdouMultiPt_yv[s][p], 10000) << gdouMultiPt_L[s][p];
        // Uniformity specs are stored ×10 and rounded; an empty work order is stored as "0".
        v << Scaled(gdouY_UniformitySpec, 10) << Scaled(gdou_xyuv_UniformitySpec, 10)
          << (txtWorkOrderNo->text().isEmpty() ? QString("0") : txtWorkOrderNo->text());
        QString error;
        const std::optional<qint64> id = m_data1.InsertRow(v, &error);
        if (!id)
            throw std::runtime_error(RecordFailureText(error).toStdString());
        // The first insert after the reset in RecordTestToDataBase sets the first id; every insert
        // moves the last id.
        if (m_lastRowWritten < m_firstRowWritten)
            m_firstRowWritten = *id;
        m_lastRowWritten = *id;
        return true;
    } catch (...) {
        SayRecordFailure(5, "WriteRecordToQC_DataBase", CaughtReason());
        return false;
    }
}

void frmMultiPointMeasure::ShowRecordAddedAndClear()
{
    const QString sn = txtSN->text();
    ClearDataForNextUnit();
    // Written after the clear, which empties this box, so the note stays readable.
    txtPriorSNWritten->setText("Data for SN# '" + sn + "' added to DB");
    txtSN->clear();
    // Shows only the rows between the first and last ids just written.
    ShowRecentDataBaseAdditions();
}

// ---- the record grid ----

void frmMultiPointMeasure::ShowRows(const QString& where, const QVariantList& binds)
{
    // The query is kept even when Data1 is detached, so TurnOn_Data1_DataBaseConnections can show
    // it again later.
    m_gridWhere = where;
    m_gridBinds = binds;
    MSFlexGrid1->show();
    if (!m_data1.IsAttached()) {
        m_grid->Detach();
        return;
    }
    // The grid fetches further rows as it is scrolled to them.
    m_grid->Show(m_data1, where, binds);
    SetRecordGridColumns();
}

void frmMultiPointMeasure::ShowRecentDataBaseAdditions()
{
    try {
        // RowsBetweenWhere is bound with the first and last ids of the latest recording.
        ShowRows(QcDataBase::RowsBetweenWhere(), {m_firstRowWritten, m_lastRowWritten});
    } catch (...) {
        afrmMain::PrintDataBaseError(25, "ShowRecentDataBaseAdditions");
    }
}

void frmMultiPointMeasure::btnViewMainDataBase_Click() { ShowAllRowsInGrid(); }

void frmMultiPointMeasure::ShowAllRowsInGrid()
{
    try {
        // An empty where clause shows every row.
        ShowRows({}, {});
        if (m_grid->rowCount() == 0)
            ShowText("Empty DataBase", vbOKOnly);
        else
            MSFlexGrid1->selectRow(0);
    } catch (...) {
        afrmMain::PrintDataBaseError(25, "ShowAllRowsInGrid");
    }
}

void frmMultiPointMeasure::btnShowQA_Click()
{
    gbooPrintOneReportFromMeasureWindow = false;
    frmStatisticalControl::ShowModal();
}

// Lays the grid out in the mode opposite to the one it shows, then restores the setting. The click
// flips the view but not the saved preference, while booGridShowsYonly takes the flipped mode.
void frmMultiPointMeasure::btnAdjustColumnWidths_Click()
{
    const bool kept = gbooMultiPtMeasShowYonly;
    gbooMultiPtMeasShowYonly = !booGridShowsYonly;
    SetRecordGridColumns();
    gbooMultiPtMeasShowYonly = kept;
}

// Point p occupies columns 3p+14 to 3p+16: point 1 uses 17 to 19, and point 9 uses 41 to 43, with
// its Y in the last column.
void frmMultiPointMeasure::HidePointColumns(int point)
{
    for (int c = 3 * point + 14; c <= 3 * point + 16; ++c)
        MSFlexGrid1->setColumnWidth(c, 0);
}

void frmMultiPointMeasure::SetRecordGridColumns()
{
    QTableView* g = MSFlexGrid1;
    // Every width is a share of column 1's width, set to 80 at set-up. With w = 80: column 0 gets
    // 48, columns 4, 5, 6, 12 and 13 get about 27, columns 7 to 11 get 40, and columns 15 and 16
    // get 20.
    const double w = g->columnWidth(1);
    // A shown column is never narrower than its heading.
    auto set = [g](int c, double width) {
        // A zero width stays zero so the column stays hidden; any other width is raised to fit the
        // bold heading.
        const int fit = width > 0 ? HeadingWidth(g->horizontalHeader(), c) : 0;
        g->setColumnWidth(c, std::max(int(std::lround(width)), fit));
    };
    set(0, 3 * w / 5);
    for (int c : {2, 3})
        set(c, w);
    for (int c : {4, 5, 6, 12, 13})
        set(c, w / 3);
    for (int c = 7; c <= 11; ++c)
        set(c, w / 2);
    set(14, 3 * w / 5);
    for (int c : {15, 16})
        set(c, w / 4);
    booGridShowsYonly = gbooMultiPtMeasShowYonly;
    // Y-only mode hides columns 6 to 18, the x and y columns of points 2 to 9, and columns 44 and
    // 45. It then gives each point's Y column, 3p+16, the full width.
    if (gbooMultiPtMeasShowYonly) {
        btnAdjustColumnWidths->setText("Show xyY");
        for (int c = 6; c <= 18; ++c)
            set(c, 0);
        for (int p = 2; p <= 9; ++p) {
            set(3 * p + 14, 0);
            set(3 * p + 15, 0);
        }
        set(44, 0);
        set(45, 0);
        for (int p = 1; p <= 9; ++p)
            set(3 * p + 16, w);
    } else {
        btnAdjustColumnWidths->setText("Show Y");
        for (int c = 17; c <= 45; ++c)
            set(c, w);
    }
    set(46, w);
    // Runs after the widths above so its hiding wins. Other test sizes show all nine points.
    if (gintMultiPoints == 5) {
        for (int p : {2, 4, 6, 8})
            HidePointColumns(p);
    } else if (gintMultiPoints == 1) {
        // A one-point test holds its reading at point 1.
        for (int p = 2; p <= 9; ++p)
            HidePointColumns(p);
    }
}
