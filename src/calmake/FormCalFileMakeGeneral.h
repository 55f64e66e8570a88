#pragma once
// The calibration-file maker "Make Calibration File": the unit under test and a reference
// read white, red, green and blue; the matrix made from them is stored in the head.
#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QString>
#include <array>

#include "link/modPublicVariables.h"
#include "ui_FormCalFileMakeGeneral.h"

class QTimer;

inline bool gbooFormCalFileMakeGeneralIsOpen = false;
inline long geColorOrMonoDisplayTypeForCal = 1;  // 1 full-colour display, 2 monochrome
inline bool gbooMakeNewMatrixFromMeas = false;
// The window lays itself out for factory colour calibration when it loads with this on.
inline bool gbooFactoryColorCal = false;
// Display type for new calibration files; 12 = all types.
inline long geOlvanAutoSelectCalDisplayType = 12;

// The run: which instrument is read and whether it steps through the targets by itself.
inline bool gbooCalAutoSequenceOn = false;
inline bool gbooCalRunMeasuresUUT = false;
inline bool gbooCalRunMeasuresRefHead = false;
inline bool gbooCalRunMeasuresPR650 = false;
inline bool gbooCalRunMeasuresCS2000 = false;
inline bool gbooPR650MeasPending = false;
inline bool gbooCS2000MeasPending = false;
// A user file was stored since the window opened.
inline bool gbooCalFileWasStoredToFlash = false;
// A matrix was stored: the next unit run ends in the QC comparison.
inline bool gbooCalFileStoredSoNextRunIsQC = false;
// Target on view: 0 before the first of a full-colour run, 1 white, 2 red, 3 green, 4 blue.
inline long geCalTargetColor = 0;
// The wait after a target colour change ticks at this interval (tests shorten it).
inline int gintCalCountdownTickMs = 1000;
// What the QC frame's OK does: 0 on request, 1 after a user store, 2 the factory path.
inline long geQCReportMode = 0;

class FormCalFileMakeGeneral : public QDialog, public Ui::FormCalFileMakeGeneral {
    Q_OBJECT
public:
    // Opens the window modally (loading it first); returns when it has closed.
    static void ShowModal();

    std::array<QLineEdit*, 39> TextStashRef{};
    std::array<QAction*, 13> mnuOlvanAutoCalType{};
    QTimer* tmrTimeAfterColorChange;
    QTimer* timerRecordPR650dataForLog;
    QTimer* tmrUsingCalPortProtectTimeout;

    bool booVideoTargetIsThisDisplay = true;
    long lngStabilizeCountdown = 0;
    long lngDisplayKindAtLoad = 1;
    CalTargetXYZSet douMeas_xyY{}, douStashMeas_xyY{}, douStashRefXYZ{};
    QString strUnitModelSNReply;

    void Form_Load();
    // Runs the closing steps; false when the close was cancelled.
    bool Form_Unload();
    void Form_Resize();
    bool IsLoaded() const { return m_loaded; }

    // Frame (opening, layout, video target, menus).
    void FillInMeasQ_Clmtr_SN_etc_Texts();
    // The video source: its status line, whether this screen shows the target, the target's colour.
    void SetVidGenSetupCaption(const QString& status);
    void SetVideoTargetToThisDisplay(bool thisDisplay);
    void ColourPicture60percentOfScreenForCal(const QColor& colour);
    void SizeVideoTargetPicture();
    QColor PictureBackColor() const;
    void ClearMeasuredTargets();
    void EnableRefMeasureButton(bool enable);
    void EnableCalFileMakerMenus(bool enable);

    // Reference, display kind and data-entry units.
    void SetUpFormCalFileMakeGeneralForMakeNewCalFile();
    void TryToConnectRefClmtr();
    void ClearRefClmtrDataBecauseOfCommFailure();
    void PrintSeekingRefClmtrToScreen();
    void AdjustFormForFactoryColorCal();
    static QString TellMeDisplayNameOfThisEnum(long value);

    // Boxes, targets and buttons of the run.
    void EraseRefTextFields();
    void EraseMeasTextFields();
    void EraseRefAndMeasTextFields();
    void ClearCalRunTextsAndValues();
    void ZeroCalRunValues();
    void UpdateTargetColor(long colour);
    void EnableCalBtns(bool enable);
    void EnableMeasureTargetButtons(bool enable);
    bool AreMeasuredValuesLargeEnough() const;

    // Handlers.
    void mnuClose_Click();
    void mnuCalInstructions_Click();
    void mnuTestPanel_Click();
    void mnuTurnOnAimingLights_Click();
    void mnuViewRefReadings_Click();
    void mnuVidGenSetup_Click();
    void mnuRefCormtrSetup_Click();
    void mnuFullColorRGB_Click();
    void mnuMonochrome_Click();
    void mnuOlvanAutoCalType_Click(int n);
    void optCalView_xy_Click();
    void optCalView_uv_Click();
    void btnOKWelcomToCal_Click();
    void btnHideStashRef_Click();
    void btnReactivateButtons_Click();
    void btnWriteUnityCalMatrixToHead_Click();
    void btnFreshQClmtrHookup_Click();
    void timerRecordPR650dataForLog_Timer();

    // The run.
    void BeginQ_ClmtrMeasAutoSequence();
    void BeginQ_Clmtr_Meas_or_Ref_or_Both_AutoMeasSequence();
    void TriggerTargetColorChangeAndMaybeAnotherRoundOfMeasurements();
    void CheckTargetColorThenRequestReadings();
    void ResetAfterFinishWithAutoMeasColors();
    void StartTargetCountdown();
    void tmrTimeAfterColorChange_Timer();
    void btnMeasureWhite_Click();
    void btnMeasureRed_Click();
    void btnMeasureGreen_Click();
    void btnMeasureBlue_Click();
    void StoredToFlashSo_StashOldRefAndMeasValues();
    void EraseMeasFieldsAndMaybeRefFields();

    // A run that stops short leaves the window usable: data and menus shown, buttons enabled,
    // no run flag, no countdown; a target read only in part is cleared.
    void StopCalRun();
    // The same, and the reading in flight is dropped when it comes.
    void StopCalRunDroppingTheReadingInFlight();
    // A device the run reads failed and its link said so: a run under way ends as Stop ends
    // it, without a message of its own (true then); nothing happens while no run is under way.
    static bool RunEndedByTheLink(const QString& why);
    bool CalRunIsUnderWay() const;
    // The reference instrument's reading under way is no reading of a stopped run.
    void DropRefReadingInFlight();
    // A reading the head flagged (error byte not "0") stops the run with a message; true then.
    bool RefuseFlaggedReading();
    void ForgetTargetReading(long colour);
    void ForgetTargetReference(long colour);
    void ClearTargetBoxes(const char* kind, long colour);
    bool booTooSmallShownForTarget = false;   // one such message per target

    // Readings of a target (reply step 45).
    void GotQ_MeasNowAddToAverageAndPrint();
    void PrintAndPutToGlobalAveragedRawUserMeasXYZ(double X, double Y, double Z);
    void CheckTargetDoneAndReportInstability();
    // A reference reading of the target on view (PR-650, CS-2000, or the reference head's averages).
    void ProcessTheReferenceCalColorMeasurement(double& X, double& Y, double& Z);
    void PutRefXYZIntoGlobals(double X, double Y, double Z, int slot);
    void PrintRefTargetValuesToScreen(double slot);
    QDateTime datWhiteRefTime;   // when the white reference was last shown
    std::array<int, 3> giCalReadingCount{};   // 1 the unit, 2 the reference head
    std::array<double, 3> gdouCalAvgX{}, gdouCalAvgY{}, gdouCalAvgZ{};
    bool booReadingUnstable = false;
    std::array<double, 7> douUnstableValues{};   // 1..6

    // Checks before storing.
    void btnStoreMatrix_Click();
    void ProgramFactoryMatrix();
    bool Verify_xyY_CalTextDataIfManualAndMoveInto_XYZ_Globals();
    bool VerifyGlobalXYZ_RefValues();
    bool Check_Ref_xyY_text_AndMoveItTo_gFreshRefXYZ(bool copy);

    // Black panel of the unit under test: reply steps 5-8 and 79.
    void btnCheckBlack_Click();
    void btnBlackLevelCalibrate_Click();
    void AverageCalibrationBlackValues();
    void GotUUTColorMatrix_LoadToGlobalsIn_FormCalFileMakeGeneral();
    void NewBlackMatrixObtainedInCalFileMakeNowProcessIt();
    void GotBlackFlashStoreCmdResponseInCalFileMakeNowSendCode();
    void BlackFlashStoredResponseInCalFileMake();
    // Raw sums of the check, then its scaled means.
    double douCheckBlackSumX = 0, douCheckBlackSumY = 0, douCheckBlackSumZ = 0;

    // A fresh hook-up: reply steps 84-86, then the program's start-up with the new unit.
    void GotRangeMatrixNowParseFor_FormCalFileMakeGeneral();
    void GotBlackMatrixNowParseFor_FormCalFileMakeGeneral();
    void GotBlackThermCoeffMatrixNowParseFor_FormCalFileMakeGeneral();

    // The head's comm-port menu "Select Q Comm Port": entries 0..16.
    std::array<QAction*, 17> mnuQComm{};
    void mnuQClmtrCommPortSelect_Click();
    void MainCommMenuScrollDown();
    void mnuQComm_Click(int index);

    // The QC report frame and its setup files.
    void QCreportSetupForm(long mode);
    void btnStoreQCreport_Click();
    void btnOK_QCstuff_Click();
    void btnCancelQCstuff_Click();
    void btnOK2_Click();
    void btnFillWithBlanks_Click();
    void btnRecallSetupData_Click();
    void btnRememberSetupData_Click();
    void FillSetupFieldsWithPlaceholders();
    void RecallQCSetupFile();
    void SaveQCSetupFileAs();
    void GetSetupDataFromFile(const QString& path);
    void StoreSetupFile(const QString& path);
    void GoToFactoryColorCalIfFileZero();
    QList<QLineEdit*> SetupBoxes() const;   // the twelve boxes in the order of a setup file

    // The QC record: reply steps 0 ("P0") and 1 ("M5"), the file, the record.
    void GotSN_NowGetThermThenStoreXYZ_Cal_data();
    void GotThermParseThenStoreXYZ_Cal_data();
    void ChooseQCRecordFileAndStore();
    void StoringTabDelimitedData(const QString& path);
    // One colour's three lines appended to the record; false (nothing appended) when refused.
    bool WriteQCColorBlock(int firstSlot, bool includePrior, QString& record);
    QString MaybeInclude_xyY_PriorReading(int firstSlot, int kind, bool includePrior) const;

    // The reference run and the three replies of a CS-2000 reading (reference steps 19-21).
    void BeginRefClmtrMeasOfTargets();
    void StashRefTextsForNewRefRun();
    void GetCS2000RefMeasurement();
    void CS2000HasBegunMeasGetMessage();
    void CS2000MeasurementIsReady();
    void CS2000MeasurementParse();
    // A reading of the reference head (reference step 18), six per target through its matrix.
    void GotQ_RefNowAddToAverageAndPrint();
    void PrintAndPutToGlobalAveragedQ_RefXYZ(double X, double Y, double Z);
    // The one later look at a reading that came without its CR (100 ms after it).
    void CS2000MeasurementParseLookAgain();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void resizeEvent(QResizeEvent* e) override;
    // The target preview acts when the mouse enters a frame or button, not on every move.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend FormCalFileMakeGeneral& FormCalFileMakeGeneralInstance();

    explicit FormCalFileMakeGeneral(QWidget* parent = nullptr);
    void ConnectControls();
    void ConnectQCControls();
    void ShowRefUnitControls(bool show);
    void LockRefEntryBoxes(bool manual);
    void ShowRefUnitSetupDialog();
    void PreviewTargetColorOnRefFrame(long colour);
    void SetCalDataUnits(long mode);
    void ShowCalDataUnits();
    void ShowUnitsNote();
    void SetDisplayKindLabels();
    void CheckSelectedAutoCalType();
    QList<QLineEdit*> RefBoxes() const;
    QList<QLineEdit*> MeasBoxes() const;
    void SetFlagsForUUTAutoRun();
    void MeasureOneTarget(long colour);
    void BeginSingleTargetUUTMeas();
    QLineEdit* Box(const char* kind, long colour, const char* ending) const;
    void ConnectUnitControls();
    void ClearCheckBlackTexts();
    void SendB9_UUTBlackCal();
    void SendB7_StoreBlackToFlash();
    void GreyOutUnavailableCommPortsInMenuList();
    bool TestOpenCommPort(int port);
    void BuildCommPortMenu(int port);
    void UncheckAllPortEntries();
    void CS2000MeasurementParseReply();
    void BeginSingleTargetRefHeadMeas();
    QTimer* tmrCS2000ParseLookAgain = nullptr;
    long lngCS2000ParseSend = 0;                 // the send that look belongs to

    bool m_loaded = false;
    int m_designedHeight = 0;   // what its controls need, one below the other
};

FormCalFileMakeGeneral& FormCalFileMakeGeneralInstance();

// Reply step 45: a reading of the unit under test for the maker's run.
void CalMakeUnitReadingStep();
// "The <instrument> flagged a <target> reading ...": a reading whose error byte is not "0".
QString FlaggedReadingText(const QString& instrument);
// The head link gave up or its port is closed: a run of the open maker stops.
void StopCalMakeRunAfterLinkFailure();
