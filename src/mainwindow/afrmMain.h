#pragma once
// The main window: host of the head's port, the link's timers and the activity lamp.
#include <QMainWindow>
#include <QString>
#include <array>

#include "mainwindow/afrmMain_settings.h"

class QAction;
class QMenu;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class SerialPort;
class Shape;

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

// The calibrated reading (cd/m2): the loaded matrix times the raw reading.
inline double gdou_cor_X = 0, gdou_cor_Y = 0, gdou_cor_Z = 0;
inline double gsin_cor_L = 0;
inline bool gbooShowBlackYnegative = false;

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

class afrmMain : public QMainWindow {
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

    Shape* shpCommFlash2;          // comm activity lamp
    QLineEdit* FactoryCommReply;
    QLineEdit* TextErrByte;
    QLineEdit* txtCurrentMainFormCalFileName;

    int ShowText(const QString& text, int buttons);

    // --- measure cycle ---
    QPushButton* btnMeasure;
    QPushButton* btnHold;
    QGroupBox* FrameRangeSelect;
    std::array<QRadioButton*, 7> btnRangeSelect;   // "A", "1".."6"
    QTimer* tmrWaitThenRunRangeChangeCmd;
    QWidget* picFFT;                                // flicker graph; visible with the flicker view
    QLineEdit* txbVal1;                             // first reading box
    QLineEdit* txtAverageCnt;                       // low-light averaging time
    QGroupBox* frmQ10LightsErr;
    QLabel* labelAimingLightMsg1;
    QGroupBox* FrameListDevelopment;
    QListWidget* ListDevelopment;
    QPushButton* btnFrameListDevelopmentClose;
    QAction* mmuDevelopmentListToggle;

    void btnMeasure_Click();
    void RunMeasure();
    void MeasureButtonActivated();
    void ReRunMeasure();
    void ReRunMeasureForWhiteLearn();
    void btnHold_Click();
    void StopAutoMeasure();
    void TurnOnAutoRange();
    void GotFFT_or_ColorMeasurement_MaybePrintToSinglePointDataLoggingForm();
    void btnRangeSelect_Click(int index);
    void tmrWaitThenRunRangeChangeCmd_Timer();
    void SendAutoRangeCmd();
    // Selects a range option from code; runs its click handler when the choice changes.
    void SetRangeOption(int index);
    void mmuDevelopmentListToggle_Click();
    void btnFrameListDevelopmentClose_Click();

    // Calibrates the raw reading with the matrix and shows it.
    void MatrixMultiplyAndPrintxyYToScreen();
    void AverageReadingIntoTemporaryWhiteSpec();
    void HideFFTDisplay();
    void ShowColorMeasurementDisplay();
    void HideColorMeasurementDisplay();
    void ShowFFTDisplay();
    void SizeAndPositionMainFormPicBoxesForMfgOr3GraphCal();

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

    QMenu* mnuFile;
    QAction* mnuAppendMainFormData;
    QAction* mnuUninstall;
    QMenu* mnuHeadingMainComm;                      // "Colorimeter Comm"
    std::array<QAction*, 16> mnuMainUSBComm;        // hidden; only their checks are used
    std::array<QAction*, 17> mnuMainComm;           // 0 "Close Colorimeter Port", 1..16 "Comm1".."Comm16"
    QAction* mnuCommHighNumber;
    QMenu* mnuSetUpMain;
    QMenu* mnuCalibrate;
    QAction* mnuBlackCalibration;
    QMenu* mnuFeatures;
    QAction* mnuKelvinCalculator;
    QMenu* mnuSpecialTest;
    QMenu* mnuHelp;
    QAction* mnuManual;
    QAction* mnuQuickStart;

    // Controls the start-up disables, enables or selects; their own behaviour lives with
    // the display-mode, chart and test Parts.
    QPushButton* btnFlicker;
    QLineEdit* txtCurrentMainFormCalFileNo;
    QGroupBox* frmDispMode;
    QRadioButton* opt_xyY;
    QRadioButton* opt_uvY;
    QRadioButton* opt_RGB;
    QRadioButton* opt_KduvY;
    QRadioButton* opt_nm;
    QRadioButton* opt_Lab;
    QRadioButton* Btn_LHc;
    QGroupBox* frmCIE_opts;
    QRadioButton* btn_CIE_BarChart;
    QRadioButton* btn_CIE_BigChart;
    QRadioButton* btn_CIE_MagnifiedChart;
    QRadioButton* btnCIE_ThreeChart;
    QGroupBox* frameColorTestButtons;
    QPushButton* btnSetStandard;
    QPushButton* btnMeasGamma;
    QPushButton* btnColorGamut;
    QPushButton* btnContrastRatio;
    QLineEdit* txtPassNoPass;
    QLabel* LabelWhiteBalance;
    QGroupBox* frmQuickSpec;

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
    void TryToOpen_frmMultiColorimeters();
    // Opens the recall window with measuring paused.
    void txtCurrentMainFormCalFileName_Click();

    // About box ("About" in the File and in the Help menu).
    void mnuAbout_Click();
    void munAbout2_Click();

    // Least bodies of procedures whose Parts come later.
    void SetNits_fL_to_fL(bool fL);
    void showTduv2(bool show);
    void RescaleMainFormToSizeFactor();
    void opt_xyY_Click();
    void opt_uvY_Click();
    void opt_RGB_Click();
    void opt_KduvY_Click();
    void opt_nm_Click();
    void opt_Lab_Click();
    void Btn_LHc_Click();
    void btn_CIE_BarChart_Click();
    void btn_CIE_BigChart_Click();
    void btn_CIE_MagnifiedChart_Click();
    void btnCIE_ThreeChart_Click();

    // --- start-up string and calibration file ---
    void GotStartupStringNowUseIt();                 // reply step 9
    bool CheckForQVandDisableFlicker();
    void GotMatrixForMainStartupNowUseIt();
    void GotFactoryValueMatrixForMainStartupNowUseIt();
    void UseLoadedMatrix();
    QString ConvertFileNameBasedOnOEM(const QString& name);
    void PrintFileNamesToMainFormTextFields();
    QString AdjustStringBasedOnMagnitude(double& value);
    // The white-spec panel; built on first use.
    QGroupBox* FrameWhiteSpec = nullptr;
    QLineEdit* TextWhiteSpecFileName = nullptr;
    QLineEdit* TextWhiteSpec1 = nullptr;
    QLineEdit* TextWhiteSpec2 = nullptr;
    QLineEdit* TextWhiteSpec3 = nullptr;
    QLineEdit* TextWhiteSpecTolerance1 = nullptr;
    QLineEdit* TextWhiteSpecTolerance2 = nullptr;
    QPushButton* btnTemporaryWhite = nullptr;
    void BuildWhiteSpecPanel();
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
    void BuildStartupControls(QWidget* central);
    void SetOEMStrings();
    void DisableMainFormForStartupPause();
    void EndStartupPause();
    void RunDeferredMainRoutine();
    void HookUpColorimeterThenPatGen();
    void ClearContinuousMeasureFlag();
    void InitSpecialAddedCode();
    void LayOutMainFormAtLoad();
    void ReadMainFormSettingsRows1To60();
    void ReadMainFormSettingsRows61To64();
    void ReadMainFormSettingsRows65And66();
    void SaveMainFormSettings();
    void UnloadOpenSecondaryWindows();
    bool m_booFormLoaded = false;
    bool booStartupPauseDone = false;
    int m_intColormtrPortChoice = 0;   // the port the user last chose, kept for the next start

public:

private:
    QTimer* makeTimer(const char* name, int intervalMs, void (afrmMain::*handler)());
    void BuildMeasureControls(QWidget* central);
    void AccumTick();
};

// The one main window, created on first use.
afrmMain& MainForm();
