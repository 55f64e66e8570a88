// The statistics window: loading and closing, Data2 and its grid, the stored-database
// buttons and their set-up frame, another database from a dialog, the File menu's
// delegations, printing the window and the resize rule.
#include "qc/frmStatisticalControl.h"

#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/AppVersion.h"
#include "platform/CaughtReason.h"
#include "platform/FileDialog.h"
#include "platform/Printer.h"
#include "platform/ScrolledContent.h"
#include "platform/Twips.h"
#include "qc/QcGridModel.h"
#include "qc/frmMultiPointMeasure.h"

#include <QFileInfo>
#include <QResizeEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <cmath>
#include <stdexcept>

namespace {
frmStatisticalControl* g_instance = nullptr;
const QString CR = QStringLiteral("\r");

QString& PathGlobal(int n)
{
    QString* const g[] = {&gvarDataBaseSetupPath1, &gvarDataBaseSetupPath2, &gvarDataBaseSetupPath3,
                          &gvarDataBaseSetupPath4, &gvarDataBaseSetupPath5};
    return *g[n - 1];
}

// One file, however its path is spelled; a path that does not exist is only itself.
bool SameFile(const QString& a, const QString& b)
{
    // canonicalFilePath() is empty for a path that does not exist, so two such paths match only
    // when their absolute spellings are equal. When both files exist, "db/../db/x.db" and
    // "db/x.db" give one canonical path and so count as one file.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return ca.isEmpty() || cb.isEmpty() ? QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath() : ca == cb;
}

// btnOpenAlternateDataBase_Click returns without doing anything when the picked file is this file,
// which sits beside the live database.
QString ReservedTempFilePath() { return QFileInfo(QcLiveDataBasePath()).absolutePath() + "/tempfile.db"; }

// Twips to pixels, for the resize rule written in the form's units.
int Px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }
} // namespace

// Holds the pointer Form_Load stored; the destructor clears it only when it still points to the
// window being destroyed.
frmStatisticalControl* frmStatisticalControl::Instance() { return g_instance; }

void frmStatisticalControl::ShowModal() { ShowNewModal(g_instance); }

frmStatisticalControl::frmStatisticalControl(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax | Qt::WindowMaximizeButtonHint);
    // Too large for a small screen: what does not fit scrolls below the menu bar.
    HoldContentInScrollArea(*this);
    // The model is a child of the window, so it is destroyed with it. Every attach or
    // record-source change detaches it first, so the grid never reads from a database that is
    // being swapped.
    m_grid = new QcGridModel(this);
    MSFlexGrid2->setModel(m_grid);
    MSFlexGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid2->setWordWrap(false);
    // The timer is started only by Form_Load when gbooPrintOneReportFromMeasureWindow is set.
    // Being single-shot with a 100 ms delay, its report runs after Form_Load has returned to the
    // event loop, and it fires once per load.
    tmrPrintOneReportFromMeasureWindow = new QTimer(this);
    tmrPrintOneReportFromMeasureWindow->setObjectName("tmrPrintOneReportFromMeasureWindow");
    tmrPrintOneReportFromMeasureWindow->setInterval(100);
    tmrPrintOneReportFromMeasureWindow->setSingleShot(true);
    connect(tmrPrintOneReportFromMeasureWindow, &QTimer::timeout, this,
            Trapped("tmrPrintOneReportFromMeasureWindow_Timer", [this] { tmrPrintOneReportFromMeasureWindow_Timer(); }));

    using F = frmStatisticalControl;
    // Takes a member-function pointer, so one helper binds any parameterless handler to a button's
    // clicked signal under the name given.
    auto onClick = [this](QAbstractButton* b, const QString& name, void (F::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, Trapped(name, [this, handler] { (this->*handler)(); }));
    };
    auto onMenu = [this](QAction* a, const QString& name, void (F::*handler)()) {
        connect(a, &QAction::triggered, this, Trapped(name, [this, handler] { (this->*handler)(); }));
    };
    // The five connect buttons share btnConnectDB_Click, and the five setup buttons share
    // btnDBsetup_Click. Each lambda captures n by value, so button k always passes k, from 1 to 5.
    for (int n = 1; n <= 5; ++n) {
        connect(ConnectButton(n), &QPushButton::clicked, this,
                Trapped(QString("btnConnectDB%1_Click").arg(n), [this, n] { btnConnectDB_Click(n); }));
        connect(SetupButton(n), &QPushButton::clicked, this,
                Trapped(QString("btnDBsetup%1_Click").arg(n), [this, n] { btnDBsetup_Click(n); }));
    }
    onClick(Command1, "Command1_Click", &F::Command1_Click);
    onClick(btnOpenAlternateDataBase, "btnOpenAlternateDataBase_Click", &F::btnOpenAlternateDataBase_Click);
    onClick(btnShowAll, "btnShowAll_Click", &F::btnShowAll_Click);
    onClick(btnShowDeletions, "btnShowDeletions_Click", &F::btnShowDeletions_Click);
    onClick(btnGraph, "btnGraph_Click", &F::btnGraph_Click);
    onClick(btnNextGraph, "btnNextGraph_Click", &F::btnNextGraph_Click);
    onClick(btnPrevGraph, "btnPrevGraph_Click", &F::btnPrevGraph_Click);
    onClick(btnPrintGraph, "btnPrintGraph_Click", &F::btnPrintGraph_Click);
    onClick(btnCloseGraph, "btnCloseGraph_Click", &F::btnCloseGraph_Click);
    onClick(btnCancelFileWrite, "btnCancelFileWrite_Click", &F::btnCancelFileWrite_Click);
    onClick(btnExit, "btnExit_Click", &F::btnExit_Click);
    // Sort runs the same filter as a list pick, which is how typed text in a list gets applied.
    onClick(btnSortNow, "btnSortNow_Click", &F::ApplyQCFilters);
    onMenu(mnuArchiveCurentDB, "mnuArchiveCurentDB_Click", &F::mnuArchiveCurentDB_Click);
    onMenu(mnuArchiveDB_andClear, "mnuArchiveDB_andClear_Click", &F::mnuArchiveDB_andClear_Click);
    onMenu(mnuArchiveClearSaveExcelY_DB, "mnuArchiveClearSaveExcelY_DB_Click", &F::mnuArchiveClearSaveExcelY_DB_Click);
    onMenu(mnuExportSortedToExcelDoNotClear, "mnuExportSortedToExcelDoNotClear_Click",
           &F::mnuExportSortedToExcelDoNotClear_Click);
    onMenu(mnuPrint, "mnuPrint_Click", &F::mnuPrint_Click);
    onMenu(mnuCpk, "mnuCpk_Click", &F::mnuCpk_Click);
    onMenu(mnuConnectDBSetup, "mnuConnectDBSetup_Click", &F::mnuConnectDBSetup_Click);
    // Adding the action to the window itself lets its shortcut work while the window has focus.
    addAction(mnuPrint);
    // A pick from a list narrows at once; typed text waits for "Sort".
    const struct {
        QComboBox* list;
        const char* name;
    } lists[] = {{lstMatrixCal, "lstMatrixCal_Click"},   {ComboOprName, "ComboOprName_Click"},
                 {comboShiftName, "comboShiftName_Click"}, {comboQ_SN, "comboQ_SN_Click"},
                 {cmbDayEnd, "cmbDayEnd_Click"},          {cmbWorkOrderNo, "cmbWorkOrderNo_Click"}};
    // cmbDayBegin is not in this table because its handler at the constructor's end also clears
    // the end day when "All Days" is picked.
    for (const auto& l : lists)
        connect(l.list, &QComboBox::activated, this, Trapped(l.name, [this] { ApplyQCFilters(); }));
    // Holds all seven lists, including cmbDayBegin, so that Form_Unload can cut every activated
    // connection before the window goes.
    m_filterLists = {lstMatrixCal, ComboOprName, comboShiftName, comboQ_SN, cmbDayBegin, cmbDayEnd, cmbWorkOrderNo};
    connect(cmbDayBegin, &QComboBox::activated, this, Trapped("cmbDayBegin_Click", [this] { cmbDayBegin_Click(); }));
}

frmStatisticalControl::~frmStatisticalControl()
{
    // Form_Unload sets gbooFrmStatisticalControlOpen to false. A window already unloaded through
    // UnloadOnClose therefore does not unload a second time here.
    if (gbooFrmStatisticalControlOpen && g_instance == this)
        Form_Unload();
    if (g_instance == this)
        g_instance = nullptr;
}

QPushButton* frmStatisticalControl::ConnectButton(int n) const
{
    QPushButton* const b[] = {btnConnectDB1, btnConnectDB2, btnConnectDB3, btnConnectDB4, btnConnectDB5};
    // Any n outside 1 to 5 gives nullptr. PathGlobal, by contrast, does no range check.
    return n >= 1 && n <= 5 ? b[n - 1] : nullptr;
}

QPushButton* frmStatisticalControl::SetupButton(int n) const
{
    QPushButton* const b[] = {btnDBsetup1, btnDBsetup2, btnDBsetup3, btnDBsetup4, btnDBsetup5};
    return n >= 1 && n <= 5 ? b[n - 1] : nullptr;
}

QLineEdit* frmStatisticalControl::PathBox(int n) const
{
    QLineEdit* const b[] = {txtDBConnectStr1, txtDBConnectStr2, txtDBConnectStr3, txtDBConnectStr4, txtDBConnectStr5};
    return n >= 1 && n <= 5 ? b[n - 1] : nullptr;
}

// ---- loading and closing ----

void frmStatisticalControl::Form_Load()
{
    // The instance and the open flag are set before anything that can fail, so Form_Unload still
    // runs later even when the database cannot be attached.
    g_instance = this;
    gbooFrmStatisticalControlOpen = true;
    MarkLoaded();
    setWindowTitle(CaptionWithVersion("QA - Statistical Control"));
    setWindowIcon(MainForm().windowIcon());
    // Measurement is turned off before Data2 attaches the live database. Form_Unload re-attaches
    // the test window's Data1 only after Data2 has been released.
    MainForm().TurnOffMeasurementProcess();
    // Data2 starts on the live database under the data root.
    Text1->setText(QcLiveDataBasePath());
    try {
        // AttachLiveWithoutCheck throws when the file cannot be opened. The error is reported with
        // code 3 and loading continues.
        AttachLiveWithoutCheck();
    } catch (...) {
        afrmMain::PrintDataBaseError(3, "TurnOn_Data2_DataBaseConnections");
    }
    try {
        // LoadQCFilterLists throws through SetRecordSource when nothing is attached. The lists are
        // cleared before that throw, so they stay empty.
        LoadQCFilterLists();
    } catch (...) {
        // A table that cannot be read leaves the lists empty.
    }
    booGraphsShowing = false;
    // The grid's top is taken before the first ArrangeForSize, which measures the grid's height
    // from it.
    intGridTop = MSFlexGrid2->y();
    // Each path box shows the stored path of the same-numbered connect button.
    for (int n = 1; n <= 5; ++n)
        PathBox(n)->setText(PathGlobal(n));
    if (gbooPrintOneReportFromMeasureWindow)
        tmrPrintOneReportFromMeasureWindow->start();
    ArrangeForSize();
}

void frmStatisticalControl::Form_Unload()
{
    // A list holding typed text reports it as picked when it loses the focus as the window
    // goes: closing runs no filter.
    for (QComboBox* c : m_filterLists)
        disconnect(c, &QComboBox::activated, this, nullptr);
    try {
        tmrPrintOneReportFromMeasureWindow->stop();
        TurnOff_Data2_DataBaseConnections();
        if (frmMultiPointMeasure* w = frmMultiPointMeasure::Instance())
            w->TurnOn_Data1_DataBaseConnections();
        // The flag is cleared on both the normal path and the error path, so a failed unload never
        // leaves the window counted as open.
        gbooFrmStatisticalControlOpen = false;
    } catch (...) {
        gbooFrmStatisticalControlOpen = false;
        ShowText(WithCaughtReason("error in fromStatisticalControl.Form_Unload"), vbOKOnly);
    }
}

void frmStatisticalControl::UnloadStatisticalControl() { close(); }

void frmStatisticalControl::btnExit_Click() { UnloadStatisticalControl(); }

// ---- Data2 ----

void frmStatisticalControl::TurnOff_Data2_DataBaseConnections()
{
    try {
        // Detaching the grid before Park means the model holds no rows from the parked file.
        m_grid->Detach();
        m_data2.Park();
    } catch (...) {
        ShowText(" " + gstrProductName + "  v " + AppVersionText() + CR
                     + "There was an error disconnecting from the QC File. Please report this error#02 to "
                     + gstrOEM_WebSite,
                 vbOKOnly);
        afrmMain::PrintDataBaseError(2, "TurnOff_Data2_DataBaseConnections");
    }
}

void frmStatisticalControl::AttachLiveWithoutCheck()
{
    m_grid->Detach();
    // The grid is detached even when the attach fails. The caller then has to set a record source
    // again before rows show.
    if (!m_data2.AttachView(QcLiveDataBasePath()))
        throw std::runtime_error("cannot open the live database");
}

void frmStatisticalControl::TurnOn_Data2_DataBaseConnections()
{
    try {
        AttachLiveWithoutCheck();
        // Text1 changes only after the attach succeeded, so a failed attach leaves the old path
        // shown.
        Text1->setText(QcLiveDataBasePath());
        // The last applied clause and binds are reused, so reconnecting keeps the user's filter.
        SetRecordSource(m_where, m_binds);
    } catch (...) {
        afrmMain::PrintDataBaseError(3, "TurnOn_Data2_DataBaseConnections");
        return;
    }
    // The test window's check on the same file.
    VerifyMainFormsDataBase();
}

bool frmStatisticalControl::VerifyQCFormsDataBase()
{
    return VerifyQcDataBaseStructure(m_data2, 22, "VerifyQCFormsDataBase", false);
}

void frmStatisticalControl::SetRecordSource(const QString& where, const QVariantList& binds)
{
    // The clause is stored before the attach check, so a later TurnOn_Data2_DataBaseConnections or
    // BuildReport applies it even if this call throws.
    m_where = where;
    m_binds = binds;
    m_grid->Detach();
    // The count is reset to 0 and the version to -1 before any read. A throw below therefore
    // leaves the view marked as unread rather than showing stale numbers.
    m_count = 0;
    m_viewVersion = -1;
    Text2->setText("0");
    if (!m_data2.IsAttached())
        throw std::runtime_error("no database attached");
    // The count and the grid's first rows are of one state of the file, which the report
    // compares with the file's when it reads.
    QcDataBase::Reading reading(m_data2);
    qint64 lastLine = 0;
    m_count = m_data2.Count(where, binds, &lastLine);
    Text2->setText(QString::number(m_count));
    // The grid fetches further rows as it scrolls, up to the view's last row.
    m_grid->Show(m_data2, where, binds, lastLine);
    // The version is taken while the Reading is still held. BuildReport and DrawInViewState
    // compare it with the file's DataVersion to see whether the file changed after the view was
    // read.
    m_viewVersion = m_data2.DataVersion();
}

QSqlQuery frmStatisticalControl::RecordSourceQuery() const
{
    // The query is forward-only, and the binds are added in stored order to match the positional
    // placeholders in m_where.
    QSqlQuery q(m_data2.Db());
    q.setForwardOnly(true);
    q.prepare(QcDataBase::SelectSql(m_where));
    for (const QVariant& b : m_binds)
        q.addBindValue(b);
    return q;
}

void frmStatisticalControl::ShowAllData2()
{
    try {
        // An empty clause with no binds selects every row.
        SetRecordSource({}, {});
    } catch (...) {
        afrmMain::PrintDataBaseError(11, "ShowAllData2");
    }
}

void frmStatisticalControl::btnShowAll_Click() { ShowAllData2(); }

void frmStatisticalControl::btnShowDeletions_Click()
{
    try {
        SetRecordSource(" WHERE \"Deletion_Note\" = ''", {});
    } catch (...) {
        afrmMain::PrintDataBaseError(12, "btnShowDeletions_Click");
    }
}

// ---- other databases ----

bool frmStatisticalControl::ConnectData2AndVerify(const QString& path)
{
    // The current path is captured before AttachView replaces it, so a failed switch can go back
    // to it.
    const QString previous = m_data2.Path();
    m_grid->Detach();
    if (!m_data2.AttachView(path)) {
        // Not a database, locked, or gone: the view stays where it was.
        afrmMain::PrintDataBaseError(14, "SetNewDatabase");
        try {
            // The previous file is re-attached and the last filter re-applied. Any error there is
            // swallowed, and the method still returns false.
            if (!previous.isEmpty() && m_data2.AttachView(previous))
                SetRecordSource(m_where, m_binds);
        } catch (...) {
        }
        return false;
    }
    // The check's result is not used; true means only that the new file is attached.
    VerifyQCFormsDataBase();
    return true;
}

void frmStatisticalControl::ClearQCFilterTexts()
{
    for (QComboBox* c : {lstMatrixCal, ComboOprName, comboShiftName, comboQ_SN})
        c->setEditText(QString());
}

QString frmStatisticalControl::PickDataBaseFile()
{
    return AskOpenFileName(QcLiveDataBasePath(), "DataBase Files (*.db*)");
}

void frmStatisticalControl::ConnectDataBaseButton(const QString& path)
{
    // All checks happen before Data2 is touched, so a missing or non-file stored path leaves the
    // current view as it was.
    if (path.isEmpty() || !afrmMain::FileOrDirExists(path) || !QFileInfo(path).isFile()) {
        ShowText("That path or database does not exist." + CR
                     + "Please re-select file in the menu 'Setup DB Connect Btns'.",
                 vbOKOnly);
        return;
    }
    try {
        // False has already been reported by ConnectData2AndVerify, so nothing more is shown here.
        if (!ConnectData2AndVerify(path))
            return;
        ClearQCFilterTexts();
        Text1->setText(path);
        LoadQCFilterLists();
        ShowAllData2();
    } catch (...) {
    }
}

void frmStatisticalControl::btnConnectDB_Click(int n) { ConnectDataBaseButton(PathGlobal(n)); }

void frmStatisticalControl::SetupDBConnectButton(int n)
{
    const QString file = PickDataBaseFile();
    if (file.isEmpty())
        return;
    try {
        MSFlexGrid2->hide();
        bool attached = true;
        // Picking the live file attaches it without the structure check. Any other file goes
        // through ConnectData2AndVerify.
        if (SameFile(file, QcLiveDataBasePath()))
            AttachLiveWithoutCheck();
        else
            attached = ConnectData2AndVerify(file);
        if (attached) {
            ClearQCFilterTexts();
            Text1->setText(file);
            LoadQCFilterLists();
            ShowAllData2();
            // The button's stored path changes only after the file was attached. A failed or
            // cancelled pick keeps the old one.
            if (n >= 1 && n <= 5) {
                PathGlobal(n) = file;
                PathBox(n)->setText(file);
            }
        }
    } catch (...) {
    }
    // The grid hidden above is shown again on every path, including after an exception.
    MSFlexGrid2->show();
}

void frmStatisticalControl::btnDBsetup_Click(int n) { SetupDBConnectButton(n); }

void frmStatisticalControl::btnOpenAlternateDataBase_Click()
{
    const QString file = PickDataBaseFile();
    if (file.isEmpty())
        return;
    try {
        // The live file is attached without the check. The reserved temp file is refused silently
        // before the grid is hidden, so returning there needs no show.
        if (SameFile(file, QcLiveDataBasePath())) {
            AttachLiveWithoutCheck();
        } else if (SameFile(file, ReservedTempFilePath())) {
            return;
        } else {
            MSFlexGrid2->hide();
            if (!ConnectData2AndVerify(file)) {
                MSFlexGrid2->show();
                return;
            }
        }
        ClearQCFilterTexts();
        Text1->setText(file);
        LoadQCFilterLists();
        ShowAllData2();
    } catch (...) {
    }
    MSFlexGrid2->show();
}

void frmStatisticalControl::mnuConnectDBSetup_Click()
{
    // Over the grid, clear of the filter row: its caption would cover "Sort Criteria:".
    frameDB_setup->move(Px(500), MSFlexGrid2->y() + Px(600));
    frameDB_setup->show();
    frameDB_setup->raise();
}

void frmStatisticalControl::Command1_Click() { frameDB_setup->hide(); }

// ---- File menu ----

void frmStatisticalControl::mnuArchiveCurentDB_Click()
{
    // Each File menu item does nothing when no test window instance exists.
    if (frmMultiPointMeasure* w = frmMultiPointMeasure::Instance())
        w->GetFileNameThenArchiveAndClearDatabase(false);
}

void frmStatisticalControl::mnuArchiveDB_andClear_Click()
{
    if (frmMultiPointMeasure* w = frmMultiPointMeasure::Instance())
        w->GetFileNameThenArchiveAndClearDatabase(true);
}

void frmStatisticalControl::mnuArchiveClearSaveExcelY_DB_Click()
{
    if (frmMultiPointMeasure* w = frmMultiPointMeasure::Instance())
        w->ArchiveClearSaveExcelY_DB();
}

void frmStatisticalControl::mnuExportSortedToExcelDoNotClear_Click()
{
    if (frmMultiPointMeasure* w = frmMultiPointMeasure::Instance()) {
        bool ok = false;
        w->ExportDataChosenToTabDelimitedFile(0, ok);
    }
}

// Only sets the flag; the export code polls it.
void frmStatisticalControl::btnCancelFileWrite_Click() { gbooCancelFileWrite = true; }

void frmStatisticalControl::mnuPrint_Click()
{
    // While graphs are showing, Print prints the current graph page instead of a picture of the
    // window.
    if (booGraphsShowing) {
        PrintCurrentQCGraphPage();
        return;
    }
    const QString note = PrintWidgetPicture(*this, "The window");
    if (!note.isEmpty())
        ShowText(note, vbOKOnly);
}

// ---- layout ----

void frmStatisticalControl::resizeEvent(QResizeEvent* e)
{
    UnloadOnCloseDialog::resizeEvent(e);
    ArrangeForSize();
}

void frmStatisticalControl::ArrangeForSize()
{
    // The inside of the window is its content, below the menu bar; the rule is in twips.
    const QWidget& area = ContentOf(*this);
    // Sizes are turned into twips so the rule below can keep its form-unit margins.
    const double innerW = area.width() * double(kTwipsPerPixel), innerH = area.height() * double(kTwipsPerPixel);
    pic_xu->setGeometry(area.rect());
    const double closeW = btnCloseGraph->width() * double(kTwipsPerPixel);
    const double closeH = btnCloseGraph->height() * double(kTwipsPerPixel);
    // Exit and Close Graph share one spot. With an inner width of 12000 twips and a 1200-twip
    // Close button, left is Px(10500); y sits 800 twips above the bottom, less the button height.
    const int left = Px(innerW - closeW - 300), y = Px(innerH - closeH - 800);
    btnExit->move(left, y);
    btnCloseGraph->move(left, y);
    int right = left;
    // Going leftward, each button's right edge is placed 300 twips left of the previous button's
    // left edge. This gives Print, Prev, Next, Close from left to right.
    for (QPushButton* b : {btnNextGraph, btnPrevGraph, btnPrintGraph}) {
        right -= Px(300);
        b->move(right - b->width(), y);
        right = b->x();
    }
    // The width is applied only when more than 100 twips remain after the 400-twip margin, so a
    // tiny window never shrinks the grid to nothing.
    if (innerW - 400 > 100)
        MSFlexGrid2->resize(Px(innerW - 400), MSFlexGrid2->height());
    // The height runs from the grid top recorded in Form_Load to 1200 twips above the bottom.
    const double gridH = innerH - intGridTop * double(kTwipsPerPixel) - 1200;
    if (gridH > 100)
        MSFlexGrid2->resize(MSFlexGrid2->width(), Px(gridH));
    // An open graph page is redrawn so it fits the new picture-box size.
    if (booGraphsShowing)
        DrawCurrentQCGraphPage();
}
