#pragma once
// The multi-point QC test window: the unit's serial number, the slot (white spec) being
// worked on, a measure button per point, the slot verdicts and the set-up frame.
#include "platform/ModalWindow.h"
#include "qc/QcDataBase.h"

#include <QString>

#include "ui_frmMultiPointMeasure.h"

inline bool gbooFrmMultiPointMeasureOpen = false;
// The statistics window prints one report of the rows just recorded.
inline bool gbooPrintOneReportFromMeasureWindow = false;

#include "qc/QcGridModel.h"

#include <optional>

// Paths of the live QC database and of the spare template the test window parks on.
QString QcLiveDataBasePath();
QString QcTemplateDataBasePath(int copy);   // 1 the template, 2 and 3 its copies
// Later hooks of the recording path.
bool Check_SN_AgainstListAndDisplayMsgIfWrongCalFile(const QString& serialNumber);
// Makes file n the one in use: a head file through "D1" (gintCalFileNo changes once the
// head has sent it), or the factory default (0) at once.
void RecallCalFileNumberFromHead(int n);
bool ArchiveTheMonthsQCDataFile(int year, int month);
// Structure check of Table1 behind the test window's Data1.
bool VerifyMainFormsDataBase();
// The check on any connection: the column count told (in the test window's words when
// mainForm), then the first row read by position and by name; a failure is reported
// under the number and procedure given.
bool VerifyQcDataBaseStructure(const QcDataBase& db, int errorNumber, const QString& procedure, bool mainForm);
void ReportDataBaseStructureError(int errorNumber, const QString& procedure);
inline int gintMultiPtCurrentPoint = 5;          // point (1..9) the next reading belongs to

// QC settings the main window restores at start-up.
inline int gintMultiPoints = 1;
inline double gdouY_UniformitySpec = 20;
inline double gdou_xyuv_UniformitySpec = 20;
inline double gdouTestWarningThreshold = 1000;
inline QString gvarOperator = "Op1";
inline QString gstrShift = "Sh1";
// Database files of the statistics buttons.
inline QString gvarDataBaseSetupPath1, gvarDataBaseSetupPath2, gvarDataBaseSetupPath3,
    gvarDataBaseSetupPath4, gvarDataBaseSetupPath5;

class frmMultiPointMeasure : public UnloadOnCloseDialog, public Ui::frmMultiPointMeasure {
    Q_OBJECT
public:
    explicit frmMultiPointMeasure(QWidget* parent = nullptr);
    ~frmMultiPointMeasure() override;
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmMultiPointMeasure* Instance();

    void Form_Load();
    void Form_Unload();

    // Public procedures other windows call.
    void TurnOff_Data1_DataBaseConnections();
    void TurnOn_Data1_DataBaseConnections();
    // Archives and exports of the QC database.
    void GetFileNameThenArchiveAndClearDatabase(bool clear);
    // A checked copy of the live file at path (which must not exist), then the table
    // emptied when clear; false, with the message shown, when the copy failed.
    bool ArchiveAndClearDataBase(const QString& path, bool clear);
    void ArchiveClearSaveExcelY_DB();
    // kind 1 luminance only, 0 every parameter; ok tells whether a whole file was written.
    void ExportDataChosenToTabDelimitedFile(int kind, bool& ok);
    bool StoreTabDelimitedIntensityOnly(const QString& path);
    bool StoreTabDelimitedDatabase(const QString& path);
    void mnuArchiveCurentDB_Click();
    void mnuArchiveDB_andClear_Click();
    void mnuArchiveClearSaveExcelY_DB_Click();
    // Name of the last export without folders and extension; the archive proposes it.
    QString strLastExportFileName;
    void TestIfAllMultiPointsCollected();
    void TestIfAllMultiSpecCollected();
    void ClearOutTheTestWindows();
    // The line under "Record to DataBase" naming the slots still to be measured while it is disabled.
    void ShowWhatIsStillToBeMeasured();
    // The main window's verdict on a reading: the second after a request is stored.
    static void MaybeStoreMultiSpecAndMarkMultiSpecPass_NoPass();
    // The head's link gave up: a point being measured is not stored.
    static bool RunEndedByTheLink(const QString& why);

    // Handlers.
    void btnMultiPt_Click(int point);
    void btnMultiSpec_Click(int slot);
    void ComboMultiPointNumber_Click(const QString& text);
    void mnuToggleMeasPoints_Click();
    void mnuSetupMultiPoint_Click();
    void btnCloseMultiPointSetup_Click();
    void txtYUniformitySpec_Change();
    void txt_xyuv_UniformitySpec_Change();
    void txtTestWarning_Change();
    void txtSN_Change();
    void txtWorkOrderNo_Change();
    void btnClearData_Click();
    void btnAddTestToRecord_Click();
    void btnYonly_Click();
    void btnYxy_Click();

    // Calibration file checked against the unit's serial number.
    bool CheckSNAgainstCalibrationSelection();
    bool DoesCurrentCalFileMatchThisEntryLine(const QString& line);
    void ShowCalFileWarning(const QString& message);
    void HideCalFileWarningFrame();
    void btnChangeCalFileToTheSN_IndicatedCalFile_Click();
    void btnContinueToUseCurrentCalFile_Click();
    void btnCloseWarning_Click();
    void btnYesCheckCalFileBasedOnSN_Click();
    void btnNoCheckCalFileBasedOnSN_Click();
    bool CheckCalFileBasedOnSN() const { return booCheckProperCalFile_SerialNumberMultiProbeSyncronization; }
    long lngSN_IndicatedCalFileNo = 0;
    long lngDefaultCalFileNo = 0;

    // Operator and shift lists.
    void FillOprOrShiftComboFromListLine(int kind, const QString& line);
    bool IsOprShiftNameLengthOK(const QString& name);
    void SaveOperatorListFile();
    void SaveShiftListFile();
    void btnAddOpr_Click();
    void btnAddShift_Click();
    void btnDeleteOpr_Click();
    void btnDeleteShift_Click();
    void btnEditOprShiftList_Click();
    void cmbOprName_Click();
    void cmbShiftName_Click();
    void txtOpr_Click();
    void txtShift_Click();
    bool booOprListChanged = false;
    bool booShiftListChanged = false;

    void ShowMultiPtStatusOnButtons();
    void SetRecordGridColumns();
    void LoadOperatorAndShiftLists();
    void ClearDataForNextUnit();
    void RequestMultiPtMeasurement();

    // Recording a test and the rows shown.
    bool CheckSNOprShiftEntered();
    void RecordTestToDataBase();
    bool CheckAllPointsOfCurrentSpec();
    bool CheckPointOfCurrentSpec();
    void ShowAbsurdValueWarning(const QString& slotName, const QString& label, double measured, double spec,
                                double tolerance);
    // False, with the error shown, when the slot's row was not written.
    bool WriteRecordToQC_DataBase();
    void ShowRecordAddedAndClear();
    void ShowRecentDataBaseAdditions();
    void btnViewMainDataBase_Click();
    void ShowAllRowsInGrid();
    void btnShowQA_Click();
    void btnShowReport_Click();
    void btnAdjustColumnWidths_Click();
    void HidePointColumns(int point);
    QcDataBase& Data1() { return m_data1; }
    QcGridModel* GridModel() const { return m_grid; }

    // The measure button of point p (1..9) and the result box and option of slot k (1..3).
    QPushButton* PointButton(int p) const;
    QLineEdit* SlotResultBox(int k) const;
    QRadioButton* SlotOption(int k) const;

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    void StoreReading();
    // A point pressed and not read yet belongs to the unit and count it was pressed for: a
    // clear, another serial number or another count ends it.
    void EndPendingPoint();
    void SetRecordEnabled(bool on);
    void MarkCurrentPointButton();
    void DeselectMultiSpecOptions();
    void ClearSpecResultsAndYReadouts();
    void DeselectMultiSpecAndClearResults();
    void SaveAndApplyMultiPointCount();
    void RefreshAfterMultiSpecSelect();
    void SelectSlot1ByItself();
    void ResetUnitTest();
    void UniformityEntry(QLineEdit* box, double& spec, const char* illegalMessage);
    void AddToList(QComboBox* list, QLineEdit* box, bool& changed, const QString& listName);
    void DeleteFromList(QComboBox* list, QLineEdit* box, bool& changed, const QString& listName);
    void SaveListFile(QComboBox* list, const QString& path, const QString& listName);
    void SetResultBoxBackgrounds(long colour);

    // Shows the rows of a clause (empty, or " WHERE ..." with ? marks) in the grid.
    void ShowRows(const QString& where, const QVariantList& binds);
    void SetUpRecordGrid();

    QcDataBase m_data1{QStringLiteral("frmMultiPointMeasure.Data1")};
    QcGridModel* m_grid = nullptr;
    qint64 m_firstRowWritten = 0, m_lastRowWritten = -1;   // rows of the last recording
    std::optional<QString> m_gridWhere;                     // the grid's view, shown again
    QVariantList m_gridBinds;                               // when Data1 is attached again
    bool booGridShowsYonly = false;
    bool booFormReady = true;
    bool booCheckProperCalFile_SerialNumberMultiProbeSyncronization = false;
};
