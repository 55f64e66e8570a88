#pragma once
// The statistics window "QA - Statistical Control": the rows of the live QC database, of a
// stored database or of any database file, narrowed by seven filter lists and counted;
// its File menu hands archives and exports to the test window.
#include "platform/ModalWindow.h"
#include "qc/QcDataBase.h"
#include "qc/QcReport.h"

#include <QString>
#include <QVariantList>
#include <functional>

#include "ui_frmStatisticalControl.h"

inline bool gbooFrmStatisticalControlOpen = false;
// Set by the Cancel button of the "Writing File" frame; the exports poll it.
inline bool gbooCancelFileWrite = false;

class PictureSurface;
class QcGridModel;
class QResizeEvent;
class QSqlQuery;
class QTimer;

class frmStatisticalControl : public UnloadOnCloseDialog, public Ui::frmStatisticalControl {
    Q_OBJECT
public:
    explicit frmStatisticalControl(QWidget* parent = nullptr);
    ~frmStatisticalControl() override;
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    // The open window, or nullptr.
    static frmStatisticalControl* Instance();

    void Form_Load();
    void Form_Unload();

    // Public procedures of the archive and export code.
    void TurnOff_Data2_DataBaseConnections();
    void TurnOn_Data2_DataBaseConnections();
    void ShowAllData2();
    // The rows Data2 shows, in their order, for a reader going through them once.
    QSqlQuery RecordSourceQuery() const;
    qint64 RecordCount() const { return m_count; }

    // Filter lists and the filtered query.
    void LoadQCFilterLists();
    void ApplyQCFilters();
    // The structure check of Table1 behind Data2.
    bool VerifyQCFormsDataBase();

    // Report: one page per group of the rows shown.
    void ShowQCGraphs();
    void LoadComboBoxesWithModelOprGroup();
    void DrawCurrentQCGraphPage();
    void DrawQCReport(const QcGroup& group, int index, int count, PictureSurface& target, bool toPrinter);
    void PrintCurrentQCGraphPage();
    void tmrPrintOneReportFromMeasureWindow_Timer();
    void btnNextGraph_Click();
    void btnPrevGraph_Click();
    void btnPrintGraph_Click();
    void btnCloseGraph_Click();
    const QList<QcGroup>& Groups() const { return m_groups; }
    // The numbers of the page drawn last.
    const QcReportPage& ShownPage() const { return m_shownPage; }

    // Handlers.
    void btnConnectDB_Click(int n);
    void btnDBsetup_Click(int n);
    void mnuConnectDBSetup_Click();
    void Command1_Click();
    void btnOpenAlternateDataBase_Click();
    void btnShowAll_Click();
    void btnShowDeletions_Click();
    void btnGraph_Click();
    void btnCancelFileWrite_Click();
    void btnExit_Click();
    void mnuArchiveCurentDB_Click();
    void mnuArchiveDB_andClear_Click();
    void mnuArchiveClearSaveExcelY_DB_Click();
    void mnuExportSortedToExcelDoNotClear_Click();
    void mnuPrint_Click();
    void mnuCpk_Click();
    void cmbDayBegin_Click();

    QcDataBase& Data2() { return m_data2; }
    QcGridModel* GridModel() const { return m_grid; }
    QPushButton* ConnectButton(int n) const;
    QPushButton* SetupButton(int n) const;
    QLineEdit* PathBox(int n) const;

    QTimer* tmrPrintOneReportFromMeasureWindow = nullptr;
    bool booGraphsShowing = false;
    int intGridTop = 0;   // the grid's designed top, pixels
    int intGraphIndex = 1;
    int intGroupCount = 0;

protected:
    void UnloadOnClose() override { Form_Unload(); }
    void resizeEvent(QResizeEvent* e) override;

private:
    void ConnectDataBaseButton(const QString& path);
    void SetupDBConnectButton(int n);
    bool ConnectData2AndVerify(const QString& path);
    void AttachLiveWithoutCheck();
    void ClearQCFilterTexts();
    void UnloadStatisticalControl();
    // A database file from the open dialog; empty when cancelled.
    QString PickDataBaseFile();
    // Makes the rows of the clause Data2's record source and counts them into Text2.
    void SetRecordSource(const QString& where, const QVariantList& binds);
    // The view's groups and the page at index (1-based), read in one state of the file; a
    // view read before the file changed is read again first, and the user told so.
    void BuildReport(int index);
    // Runs draw in one read of the file, when that is still the view's state; false (nothing
    // drawn) once the file has changed since.
    bool DrawInViewState(const std::function<void()>& draw);
    void ArrangeForSize();

    QcDataBase m_data2{QStringLiteral("frmStatisticalControl.Data2")};
    QcGridModel* m_grid = nullptr;
    QList<QcGroup> m_groups;
    QcReportPage m_shownPage;
    QString m_where;
    QVariantList m_binds;
    qint64 m_count = 0;
    qint64 m_viewVersion = -1;   // the file's DataVersion when the view was read
    bool m_loaded = false;
    QList<QComboBox*> m_filterLists;   // the lists whose pick narrows the rows
    // The day boxes' texts as last applied: a typed text that is no date gives them back.
    QString m_lastGoodDayBegin, m_lastGoodDayEnd;
};
