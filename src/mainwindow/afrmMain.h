#pragma once
// The main window: host of the head's port, the link's timers and the activity lamp. Its
// controls, captions and design geometry come from its form, afrmMain.ui.
#include <QMainWindow>
#include <QString>
#include <QFont>
#include <QList>
#include <QRect>
#include <array>
#include <functional>
#include <tuple>

#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "ui_afrmMain.h"

class QAction;
class QMenu;
class QRadioButton;
class QTimer;
class SerialPort;

// Maker and product strings, set once at start-up.
inline QString gstrMakerName = "Olvan";
inline QString gstrMakerNameCaps = "OLVAN";
inline QString gstrProductName = "Q Colorimeter";

// What the start-up string and the stored file told about the attached head.
inline bool gbooStartupStringReceived = false;
inline bool gbooMatrixLoaded = false;
inline QString gstrStartupString;        // the 24-character identification text
inline long geXYZ_AveragingType = 0;     // model family: 0 none, 1 Q-1, 2 Q-10, 3 Q-8
inline long glngWaitThenRunRoutine = 0;  // deferred start-up routine to run, 0 none

// --- start-up string and calibration file ---
inline QString gstrTenUserColorMatrixNames;   // ten names of 20 characters from the start-up string
inline long glngMatrixRequestPurpose = 0;     // pending file request: 0 start-up, 1 multi-spec download
// Checks and takes the "P4" reply; the reply may be changed by the call.
void ParseStartupStringFromColorimeter(QByteArray& reply);
// Requests the file in use (purpose 0) or the next multi-spec file (purpose 1); file 0
// is not requested but loaded as the factory default.
void GetColorMatrixFromHead(long& purpose);
void SendMatrixNumberAfterD1Reply();   // reply step 11
void GotMatrixFromHeadNowRouteIt();    // reply step 10
// --- end of start-up string and calibration file ---

class afrmMain : public QMainWindow, public Ui::afrmMain {
    Q_OBJECT
public:
    explicit afrmMain(QWidget* parent = nullptr);
    ~afrmMain() override;

    SerialPort* MSCommColormtr1;   // the colorimeter head
    SerialPort* MSCommPatGen;      // pattern generator
    SerialPort* MSCommRefClmtr;    // reference instrument

    QTimer* tmrAccumCommMsg;
    QTimer* tmrCommFlash;
    QTimer* timPauseAndReRunQCmd;
    QTimer* tmrWaitForMsgToClear;
    QTimer* tmrCommRefClmtrMsgAccum;
    QTimer* tmrPatGenCommMsgAccum;
    QTimer* TimerRefClmtrStartupDelay;


    int ShowText(const QString& text, int buttons, const QString& title = {});

    // Control arrays of the form, by index.
    std::array<QRadioButton*, 7> btnRangeSelect;    // "A", "1".."6"
    std::array<QRadioButton*, 10> btnMainFFT_speed; // elements 5..9; 0..4 do not exist

    // --- measure cycle ---
    QTimer* tmrWaitThenRunRangeChangeCmd;

    void btnMeasure_Click();
    void RunMeasure();
    void MeasureButtonActivated();
    void ReRunMeasure();
    void ReRunMeasureForWhiteLearn();
    void btnHold_Click();
    void StopAutoMeasure();
    // Nothing is measuring and the head awaits nothing (a range change left measuring off):
    // a run that takes the live readings starts them again.
    bool IsMeasuringStoppedAndHeadFree() const;
    void TurnOnAutoRange();
    void GotFFT_or_ColorMeasurement_MaybePrintToSinglePointDataLoggingForm();
    void btnRangeSelect_Click(int index);
    void tmrWaitThenRunRangeChangeCmd_Timer();
    void SendAutoRangeCmd();
    // Selects a range option from code; runs its click handler when the choice changes.
    void SetRangeOption(int index);
    void mmuDevelopmentListToggle_Click();
    void btnFrameListDevelopmentClose_Click();
    // Places and sizes the programmer's reply list for the window's size factor.
    void LayOutDevelopmentList();

    // Calibrates the raw reading with the matrix and shows it.
    void MatrixMultiplyAndPrintxyYToScreen();
    // The head stopped answering: the last reading and verdicts stay, greyed as below the
    // low-light gate, until the next reading or flicker frame is shown.
    void ShowLastReadingAsStale();
    void ShowReadingAsCurrent();
    bool IsLastReadingStale() const { return !m_staleColours.isEmpty(); }
    void HideFFTDisplay();
    void ShowColorMeasurementDisplay();
    void HideColorMeasurementDisplay();
    void ShowFFTDisplay();
    void SizeAndPositionMainFormPicBoxesForMfgOr3GraphCal();

    // Chart clicks: the a*, b* chart's gamut window, the flicker peak list's averaging.
    void picCIE_Click();
    void picPeakList_Click();

    // --- window size ---
    void RescaleMainFormToSizeFactor();
    void MakeMainFormWindowSmaller();
    void mnuAdjustMainFormToScreenSize_Click();
    void mnuLarge_Click();
    void mnuWindowLarger_Click();
    void mnuDefaultSize_Click();
    void mnuSmall_Click();
    void mnuWindowSmaller_Click();
    void LabelLarger_Click();
    void LabelSmaller_Click();
    void mnuNetbookMode_Click();

    // --- start-up ---
    void RestartProgram();
    void WaitThenRunMainRoutine(long routine);

    void tmrAccumCommMsg_Timer();
    void tmrCommFlash_Timer();
    void timPauseAndReRunQCmd_Timer();
    void tmrWaitForMsgToClear_Timer();
    void tmrCommRefClmtrMsgAccum_Timer();
    void tmrPatGenCommMsgAccum_Timer();
    void TimerRefClmtrStartupDelay_Timer();

    void PurgeMScommColormtr1Input_buffer();
    void If_MSCommColormtr1_IsOpenThenCloseIt();
    bool Is_USB_gSN_Valid_or_Comm_Port_Open();

    // Stops the running measurement cycle.
    void TurnOffMeasurementProcess();
    // Refreshes the comm menu and re-opens the colorimeter port.
    void MainCommMenuScrollDown();

    // --- start-up, settings and comm menu ---
    // Runs once when the window is first shown; Form_Unload when it closes.
    void Form_Load();
    void Form_Unload();

    // The comm menu's indexed items, built into mnuHeadingMainComm at creation.
    std::array<QAction*, 16> mnuMainUSBComm;        // hidden; only their checks are used
    std::array<QAction*, 17> mnuMainComm;           // 0 "Close Colorimeter Port", 1..16 "Comm1".."Comm16"
    QAction* mnuCommHighNumber;

    QTimer* tmrStartupPause;
    QTimer* timWaitThenRun;
    QTimer* TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt;
    QTimer* TimerCheckForValidQ_ClmtrUSB_DevicesUpdateMenus;
    QTimer* tmrWaitThenRunFFTsubroutine;            // 400 ms one-shot before the next flicker step
    void tmrWaitThenRunFFTsubroutine_Timer();

    void TurnOffAllTimers();
    void ResetCalFileBoxesAndStartupFlags();
    void timWaitThenRun_Timer();
    void tmrStartupPause_Timer();
    void TimerCheckForValidQ_ClmtrUSB_DevicesUpdateMenus_Timer();
    void RemoveSystemMenuItems();
    QString FindDataRootFolder();
    void CheckOrArrangeFilesAndFolders();
    void CreateDefaultWhiteSpecFilesIfTheyDoNotExist();
    void SetCIEPictureGeometry();

    // Start-up string request: " seeking colorimeter...", then "P4" one tick later.
    void GetStartupStringAndColorMatrix();
    void TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt_Timer();
    bool IsThisMatrixFileNumberALegalUserFileToGet(int n);
    void LoadDefault_gC_WhiteSpecFromHead_Values();

    // File helpers used all over the program; safe to call after the window closed.
    static bool FileOrDirExists(const QString& path);
    static QString GetTheBaseName(QString& path);
    static QString ExtractTheFileNameWithoutExtensionFromThisPathString(const QString& path);
    static QString VerifyOrCreateThisFilePath(const QString& path);
    static long ShowFileSize(const QString& path);
    static void PrintDataBaseError(int errorNumber, const QString& moduleName);

    // Comm menu.
    void mnuHeadingMainComm_Click();
    void mnuMainComm_Click(int index);
    void mnuCommHighNumber_Click();
    void GreyOutUnavailableCommPortsInMenuList();
    bool IsCommPortAvailable(int port);
    void UpdateMainCommMenuCaptions(int p);
    void ClearCommMenuChecks();
    void TryQColorimeterCommPort(int port);
    // Deferred start-up routine 1: the colorimeter's port, then the generator when set to.
    void HookUpColorimeterThenPatGen();
    void TryToOpen_frmMultiColorimeters();

    // --- calibration-file window openers ---
    // Opens the recall window (or, in factory mode for one display type, the making
    // window) with measuring paused; measuring goes on afterwards when it was on.
    void TryToOpen_frmCalFileRecall();
    void txtCurrentMainFormCalFileNo_Click();
    void txtCurrentMainFormCalFileNo_DblClick();
    void txtCurrentMainFormCalFileName_Click();
    void txtCurrentMainFormCalFileName_DblClick();
    void mnuNewCalFile_Click();

    // --- menu and button commands that open windows ---
    void btnSetStandard_Click();
    void LabelBigColorMenu_Click();
    void btnSetCalFileZeroWhiteSpec_Click();
    void mnuSetUpQColorimeter_Click();
    void mnuSetupFlickerMeter_Click();
    void mnuSetupVideoPatGen_Click();
    void mnuBlackCalibration_Click();
    void mnuFactorySNprogramming_Click();
    void mnuFactoryBlackThermalCal_Click();
    void mnuFactoryRangeCal_Click();
    void mnuFlickerSigmaTest_Click();
    void mnuCalFFT_Click();
    void mnuMonochromatorScan_Click();
    void mnuViewFilterCIE_Click();
    void mnuShowCalibrationHeaterControl_Click();
    void mnuKelvinCalculator_Click();
    void mnuSimpleTestPanel_Click();
    void mnuPatternWindow_Click();
    void mnuSinglePointDataLogging_Click();
    void mnuMultipleColorimeters_Click();
    void mnuFFT_RippleAdjust_Click();
    void mnuGamma_Click();
    void btnMeasGamma_Click();
    void btnColorGamut_Click();
    void mnuTimedIntensityTest_Click();
    void mnuContrastRatio_Click();
    void btnContrastRatio_Click();
    void mnuMultiPoint_Click();
    void mnuLongTimeStability_Click();
    void mnuTimedStabilityTest_Click();
    void mnuVozEzizo_DeltaE_LCD_Test_Click();
    void btnPelkQuick1_Click();
    void btnPelkQuick2_Click();
    void btnPelkQuick3_Click();

    // --- data folders and data files (afrmMain_datafile.cpp, afrmMain_flickerfile.cpp) ---
    void mnuSaveMainFormData_Click();       // "Save Data As"
    void mnuAppendMainFormData_Click();     // "Append Data To"
    void mnuSaveEntireFlickerFile_Click();
    void btnExit2_Click();                  // "Save File" on the flicker panel
    // Called by the gamma test and the workbook report before they save.
    void CreateGammaGamutFolderIfItIsMissing();

    // Printing the window and the CIE chart picture files (afrmMain_print.cpp).
    void mnuPrint_Click();
    void mnuSaveCIEbmp_Click();
    // Manual, netbook and system commands (afrmMain_system.cpp).
    void mnuManual_Click();
    void mnuOnScreenKeyboard_Click();
    void mnuRunExplorer_Click();
    void mnuRunNetbookUpdater_Click();
    void mnuCloseRestartQClmtr_Click();
    void mnuCloseQClmtr_Click();
    void mnuClose_Click();
    void mnuShutDownPC_Click();
    void mnuStartOnStartup_Click();
    void mnuUninstall_Click();

    // About box ("About" in the File and in the Help menu).
    void mnuAbout_Click();
    void munAbout2_Click();

    // --- reading display (afrmMain_reading.cpp) ---
    // The loaded matrix times the raw reading, into the calibrated reading globals.
    void MatrixMultiply_gsin_cor_x_y_L();
    // Chromaticity of the white spec in use; run whenever that spec changes.
    void Calculate_xy_uv_global_spec_values_after_gC_loaded();
    // True for fL; redisplays the last reading when not measuring.
    void SetNits_fL_to_fL(bool fL);
    // L*a*b* against the white spec in use; the L*Hc form besides.
    void ConvertXYZ_to_Lab(double& X, double& Y, double& Z);
    void ConvertXYZ_to_Lab_and_LHc(double& X, double& Y, double& Z);
    void CubeRootForLab(double& t, double& result);

    // --- display modes and colour view (afrmMain_displaymode.cpp) ---
    void opt_xyY_Click();
    void opt_uvY_Click();
    void opt_RGB_Click();
    void opt_KduvY_Click();
    void opt_nm_Click();
    void opt_Lab_Click();
    void Btn_LHc_Click();
    // Captions of the RGB mode for the RGB style in use.
    void MakeLablesRGB();
    void showTduv2(bool show);

    // --- verdict and white-spec panel (afrmMain_whitespecpanel.cpp) ---
    void MarkPass();
    void MarkNoPass();
    // False when the spec cannot be judged against; may stop measuring and say why.
    bool AreSpecValuesValid();
    void TextWhiteSpec1_Change();
    void TextWhiteSpec2_Change();
    void TextWhiteSpec3_Change();
    void TextWhiteSpecTolerance1_Change();
    void TextWhiteSpecTolerance2_Change();
    void TextWhiteSpecFileName_Change();
    void TextWhiteSpecFileName_Click();
    void txtPassNoPass_DblClick();

    // Chart panels.
    void RedrawCIE_big_or_magnified_graph();
    void btn_CIE_BarChart_Click();
    void btn_CIE_BigChart_Click();
    void btn_CIE_MagnifiedChart_Click();
    void btnCIE_ThreeChart_Click();

    // --- temporary white spec (afrmMain_tempwhite.cpp, afrmMain_tempwhitefile.cpp) ---
    void AverageReadingIntoTemporaryWhiteSpec();    // reply step 43
    void AllowLearnWhiteSpecToHappen();
    void ProcessTempWhitePointValues();
    void CloseWhitePointLearnButtonFrame();
    void ActivateTempWhiteSpecFeature();
    void DeactivateTempWhiteSpecFeature();
    void btnTemporaryWhite_Click();
    void BtnLearnWhiteSpec_Click();
    void btnUseWhiteSpecFromHead_Click();
    void btnWhitePointLearnDone_Click();
    void btnSaveTempWhiteToFile_Click();
    void btnGetTempWhiteFromFile_Click();
    void btnLearnWhite_Click();
    void btnUnlockWhiteForEdit_Click();
    void btnPrintCurrentlyUsedWhiteValues_Click();
    void GetTempWhiteFromFile();

    // --- start-up string and calibration file ---
    void GotStartupStringNowUseIt();                 // reply step 9
    bool CheckForQVandDisableFlicker();
    void GotMatrixForMainStartupNowUseIt();
    void GotFactoryValueMatrixForMainStartupNowUseIt();
    void UseLoadedMatrix();
    QString ConvertFileNameBasedOnOEM(const QString& name);
    void PrintFileNamesToMainFormTextFields();
    QString AdjustStringBasedOnMagnitude(double& value);
    void CalcAndRePrint_gD_xy_uv_Specs_FromCurrentAfterAnySpecChangeIncludingMultiSpecChange();
    void PrintToleranceMode();
    void WriteThisStringInto_txtCurrentMainFormCalFileName(const QString& name);
    void SetWhitePoint_or_ColorSpec_Captions();
    void ChangeTextWhiteSpecFileName(const QString& name);
    // --- end of start-up string and calibration file ---

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildStartupControls();
    void SetOEMStrings();
    void DisableMainFormForStartupPause();
    void EndStartupPause();
    void RunDeferredMainRoutine();
    void ClearContinuousMeasureFlag();
    void InitSpecialAddedCode();
    void LayOutMainFormAtLoad();
    void ReadMainFormSettingsRows1To60();
    void ReadMainFormSettingsRows61To64();
    void ReadMainFormSettingsRows65And66();
    void SaveMainFormSettings();
    void UnloadOpenSecondaryWindows();
    // The form's design geometry and fonts, so that every load starts from the design.
    void RememberDesignLayout();
    void RestoreDesignLayout();
    QList<std::tuple<QWidget*, QRect, QFont>> m_designLayout;
    bool m_booFormLoaded = false;
    QList<QPair<QWidget*, long>> m_staleColours;   // the text colours a stale reading hid
    bool booStartupPauseDone = false;
    int m_intColormtrPortChoice = 0;   // the port the user last chose, kept for the next start

private:
    void BuildReadingControls();
    void ShowReadingTextsInNormalColor();
    void ShowReadingTextsInGreyColor();
    void HideValue1And2SliderMarkers();
    void SetViewMode_xyY();
    void ClearReadingTexts();
    void AfterDisplayModeChange(bool redraw);
    void ShowAllChartButtons();
    void ForceBigChartAndHideOtherChartButtons();
    void ForwardVerdictToMultiPoint();
    QTimer* makeTimer(const char* name, int intervalMs, void (afrmMain::*handler)());
    void BuildMeasureControls();
    void BuildSizeControls();
    void BuildMenuCommands();
    void SetGammaTestModeAndShow_frmMeasGamma(const long& mode);
    void BuildChartControls();
    void BuildFlickerControls();
    void BuildTempWhiteControls();
    // Takes the typed boxes into the spec in use when they pass the checks; ok says whether.
    void CheckValidityOfTempWhitePointValuesAndMoveToCurrentlyUsedifOK(bool& ok);
    void SaveTempWhiteToFile();
    void RestoreCalFileWhiteSpec();
    void LockWhiteSpecBoxes();
    void AccumTick();
    // Data folders and data files.
    void CreateMainFormDataFoldersIfMissing();
    void AskFileThenStoreMainFormData();
    void StoringTabDelimitedData(const QString& path, bool quiet);
    void SaveEntireFlickerFileIfNoRangeChange();
    void AskFileThenStoreEntireFlickerFile();
    void StoreEntireFlickerFile(const QString& path);
};

// The one main window, created on first use.
afrmMain& MainForm();
