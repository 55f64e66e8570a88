#pragma once
// The single-point data logging window: logs the main window's reading (colour in its
// current view, or flicker in percent or dB) for a chosen time at a chosen pause, or one
// reading at a time tagged with the unit's serial number, into its list, the user's log
// file and the daily log. Modeless; one instance while it is open.
#include "logging/DataLogList.h"
#include "platform/ModalWindow.h"
#include "ui_frmSinglePointDataLogging.h"

#include <QDateTime>
#include <QTime>
#include <array>

class QTimer;

inline bool gbooFrmSinglePointDataLoggingIsOpen = false;

// The kind of data the window logs: 0 flicker dB, 1 flicker percent, 2 none yet,
// 3 xyY, 4 u'v'Y, 5 Tc duv Y, 6 nm du'v' Y, 7 RGB, 8 L*a*b*, 9 L*Hc.
using LoggingDataType = long;
inline constexpr LoggingDataType kLoggedNone = 2;
inline bool IsFlickerType(LoggingDataType t) { return t == 0 || t == 1; }

class frmSinglePointDataLogging : public UnloadOnCloseDialog, public Ui::frmSinglePointDataLogging {
    Q_OBJECT
public:
    // Sample counts at or above this are refused before a run.
    static constexpr long kSampleLimit = 32767;
    // The list takes no more lines than this.
    static constexpr int kListCapacity = 32760;
    static constexpr long kIndicatorRunning = 50 + 240 * 256 + 50 * 65536;   // RGB(50, 240, 50)
    static constexpr long kIndicatorStopped = 255 + 30 * 256 + 30 * 65536;   // RGB(255, 30, 30)

    explicit frmSinglePointDataLogging(QWidget* parent = nullptr);   // shown through Show
    ~frmSinglePointDataLogging() override;

    // Shows the window modeless; when it is open already it only comes to the front.
    static void Show();
    // The open window, or nullptr.
    static frmSinglePointDataLogging* Instance();
    // The main window hands over each finished colour reading, and each flicker result once
    // its peaks are worked out (a frame's colour values come earlier, while it is parsed).
    static void CheckIfPrintToSinglePointDataLoggingFormFromMain();

    // Log time and pause lists: captions and seconds.
    static const std::array<std::pair<const char*, long>, 15> kLogTimes;
    static const std::array<std::pair<const char*, long>, 12> kPauses;

    void Form_Load();
    void Form_Unload();
    void Form_Resize();

    QTimer* tmrSinglePointDataLoggingTimer;
    void tmrSinglePointDataLoggingTimer_Timer();

    // Run commands.
    void btnBeginRecordingSamples_Click();
    void btnContinueRecordingSamples_Click();
    void btnLogSingle_xyY_or_Flicker_Measurement_Click();
    void btnStopRecordingSamples_Click();
    void btnClearData_Click();
    void BeginLogging();
    void LogSingleMeasurement();
    void StopLogging();
    // The head link gave up: a run or a single reading awaited ends, the indicator red; true
    // when one was under way.
    static bool RunEndedByTheLink(const QString& why);
    void ClearLoggedData();
    void StartLoggingTimerAndMeasure();
    void RequestMainFormMeasurement();
    LoggingDataType TellMeLoggingDataType() const;
    long TellMeExpectedSampleCount() const;
    void UpdateTestTimeRemaining();
    // The limit message when the expected count is too high; true when it was shown.
    bool RefuseTooManySamples();

    // The logging step and its parts.
    void PrintMeasurementMaybeResetTimer();
    void PrintHeaderIfModeHasChanged();
    void ReprintDataHeaders();
    void PrintDataHeaderToScreen();
    void ResetMinMaxAveAndSampleCount();
    QString TellMe_xyY_orFlicker_DataHeader();

    // Serial number, range and display controls.
    void SetFocusOnAndSelectSN_Text();
    void btnIncrementSN_Click();
    static QString IncrementedSN(const QString& sn);
    void SendRangeCommandAndResetPeakSaturation(const QByteArray& cmd);
    void btnYesShowPass_Click();
    void btnNoDoNotShowPass_Click();
    void btnSelectNewWhitePoint_Click();
    void btnShowY_only_Click();
    void btnShow_xy_and_Y_Click();
    void btnShow_xy_only_Click();
    void SetUpColorLoggingView();

    // Set-up frame and layouts.
    void ShowDataLoggingSetupFrame();
    void btnDataLoggingSetupClose_Click();
    void ComboDataLoggingTime_Click();
    void ComboDataLoggingFrequency_Click();
    void btnSetupForEngineering_Click();
    void btnSetupForProduction_Click();
    void SetUpForEngineeringOrProduction(bool engineering);
    void SetLoggingTimeFromIndex();
    void SetSamplePauseFromIndex();
    void ShowLoggingTimeText();
    void ShowSamplePauseText();
    void InitializeLoggingState();

    // Log files.
    void btnSetLogFile_Click();
    void mnuExportDataToExcel_Click();
    void ExportDataToTabDelimitedExcel();
    // The last line of the list into the daily file and the user's file.
    void AppendDataToBothTabDelimitedFiles();
    // A line into both files; each file is tried on its own and each failure reported.
    void AppendLineToBothTabDelimitedFiles(const QString& line);
    // The header block a new log file starts with, for the current data type; it goes in
    // with the file's first line, so a refused write never leaves a file without its title.
    QByteArray NewFileHeaderBlock() const;
    QString MakeDataLogFoldersAndTellMeFolder();
    // The user's log file for the data in the list, as the next line goes to it.
    QString UserLogFilePath();
    // Today's daily log beside the user's file.
    static QString DailyLogFilePath(const QString& userFile, const QDate& day);

    // Texts of the log: the date as the locale writes it short, the title of the data.
    static QString DateText(const QDateTime& t);
    QString DataTitle() const;
    static QString RolloffName();

    // The lines of the log list.
    DataLogList* LogLines() const { return m_lines; }

    // Window settings (registry keys of the same names).
    int gintLoggingFrequencyIndex = 2;
    int gintLoggingTimeIndex = 3;
    long geLoggingSetupAccess = 0;
    bool gbooShowPassNoPassInLogging = true;
    long geShow_xyY_xy_or_Y_only = 1;
    bool gbooShowY = true;
    bool gbooShow_xy = true;
    QString gUserDefaultColorExportFile;
    QString gUserDefaultFlickerExportFile;

    // Run state.
    long glngSamplePauseSec = 2;
    long glngLoggingTimeSec = 120;
    long glngPauseTickCount = 0;
    long gintSampleCount = 0;   // wider than the original's 16 bits: a long run overflowed it
    bool gbooLoggingRunning = false;
    bool gbooLogSinglePending = false;
    LoggingDataType geLoggedDataType = kLoggedNone;

    // Statistics of the logging step.
    std::array<double, 3> gdouLogMin{}, gdouLogMax{}, gdouLogAve{};
    std::array<QDateTime, 3> gdatLogMinTime{}, gdatLogMaxTime{};
    int gintStatsFirstRow = 3;
    long geHeaderShowChoice = -1;
    // The column header is due in the daily file and in the user's file; each keeps its own.
    bool gbooNewHeaderForDailyFile = false;
    bool gbooNewHeaderForUserFile = false;
    int gintPeakRangeSaturation = 0;
    long glngPassCount = 0;
    long glngNoPassCount = 0;

protected:
    void UnloadOnClose() override { Form_Unload(); }
    void resizeEvent(QResizeEvent* e) override;

private:
    void ReadSettings();
    void SelectLoggingTimeEntry(int index);
    void SelectSamplePauseEntry(int index);
    void ShowVerdict(bool pass);
    // The verdict of the reading shown, for the chosen columns.
    bool ReadingPasses() const;
    // Advances with each reading or flicker result of the kind logged that is handed over.
    long ResultsHandedOver() const;
    // During a run a line takes a result that came after the line before it.
    bool RunHasNoNewResult() const;
    // Measuring stopped under a run (a range button, Hold) is taken up again once the head is
    // free; flicker shown as the signal, which gives no peaks to log, is measured in dB again.
    void TakeUpMeasuringForTheRun();
    static bool InSignalView();
    void SetHeaderRow(int row, const QString& text);
    bool IsLogListFull() const;
    // The verdict column of a line ("Pass" or "No P" and a TAB), counted; empty without it.
    QString VerdictColumn(bool pass);
    void LogTheLine(const QString& line, bool intoList);
    // The colour and flicker steps; false when the step ends without its closing steps.
    bool ColourStep();
    bool FlickerStep();
    QString ColourStatsRow(const QString& name, const std::array<double, 3>& value,
                           const std::array<QDateTime, 3>& when) const;
    // Appends the line whole to the file: a new file's header block and the column header
    // first when due. A failure is said once while it lasts, with the file and the reason.
    void AppendLines(const QString& path, bool& headerDue, const QString& header, const QString& line,
                     const QString& firstWords, QString& failureSaid);
    void SayLogFailureOnce(const QString& text, QString& failureSaid);
    // The failure last said for the daily file and for the user's file; empty once a line
    // went in again.
    QString m_dailyFailureSaid, m_userFailureSaid;
    static constexpr long kNoLineYet = -1;   // the next line may take the result shown
    long m_readingsHandedOver = 0;
    long m_integratedFlickerHandedOver = 0;
    long m_resultsAtLastLine = kNoLineYet;
    DataLogList* m_lines = nullptr;
    bool m_loaded = false;
};
