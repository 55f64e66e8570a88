#pragma once
// The multiple-colorimeter station: up to nine heads, each on a serial port of its own,
// shown in a 3 x 3 grid of boxes (1 upper left, 5 centre, 9 lower right). Index 0 of the
// per-box arrays is a volt-control port: it keeps a port number and a port object, and is
// never opened, sent to or read.
#include "link/ReplyLedger.h"
#include "link/modPublicVariables.h"
#include "platform/ModalWindow.h"
#include "ui_frmMultiColorimeters.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <stdexcept>

class DropDownComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTimer;
class SerialPort;

// A box value's verdict colours.
inline const QColor kBoxPassColour(0, 128, 0);
inline const QColor kBoxFailColour(255, 0, 0);
// A lost head's last values: the grey of the main window's stale reading.
inline const QColor kBoxStaleColour(200, 200, 200);

inline constexpr int kStationBoxes = 9;   // boxes 1..9; index 0 the volt-control port
inline constexpr int kStationPortList = 32;   // ports listed in a chooser; 1..16 can be chosen
template <class T>
using BoxArray = std::array<T, kStationBoxes + 1>;

inline bool gbooFrmMultiColorimetersIsOpen = false;
inline bool gbooFrmMultiColorimetersSetupIsOpen = false;  // the setup window is open
// What the window measures: 0 colour, 1 flicker. Set by the menu that opens it.
inline long geMultiColorimeterColorChoice = 0;
// Layout 0..6: which boxes take part and how many heads serve them.
inline long geMultiColorimeterTestQty = 0;

// Station switches (kept by the setup window).
inline bool gbooMultiColorimterBU_DataAnd_NG_OK_Visible = false;  // BU report mode: data list shown
inline bool gbooShow_xyY_MultiPassNoPass = false;                 // verdict area and flicker test
inline bool gbooMultipleColorimetersShowsYonly = false;

// Link state of each box.
inline BoxArray<long> glngMultiColorPortNo{};          // 1..16, 0 none
inline BoxArray<bool> gbooMultiColorPortOpen{};        // the station opened the box's port
inline BoxArray<bool> gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox{};
inline BoxArray<int> gintMultiColorExpectedLenB{};
inline BoxArray<int> gintMultiColorTimeoutSec{};
inline BoxArray<int> gintMultiColorTicks{};            // poll ticks since the send
inline BoxArray<long> glngMultiColorNextStep{};
inline BoxArray<bool> gbooMeasBtnHasBeenPressed{};
inline BoxArray<bool> gbooFFT_is_Active{};             // the head streams flicker frames
inline BoxArray<bool> gbooBoxInitialized{};            // start-up string used
inline BoxArray<bool> gbooBoxCalFileLoaded{};          // matrix loaded, box ready
// The head's flicker correction came with its start-up string; without it the box
// measures colour only.
inline BoxArray<bool> gbooBoxFlickerCalLoaded{};

// What each box's link still owes: replies to exchanges given up (Hold, a time-out, a port
// reset) that may still come, and the device they come from; a send waits behind them.
inline BoxArray<ReplyLedger> gBoxReplyLedger{};

// Identity of each box's head.
inline BoxArray<QString> gstrBoxSN;
inline BoxArray<int> gintBoxCalFileNo{};
inline BoxArray<QString> gstrBoxCalFileName;
inline BoxArray<CalMatrix> gdouBoxColorMatrix{};       // elements 1..9, row by row

// Per-box limits (kept by the setup window; 1..9 used).
inline BoxArray<double> gdouPassYMin{};
inline BoxArray<double> gdouPassYmax{};
inline BoxArray<double> gdou_x_pass{};
inline BoxArray<double> gdou_y_pass{};
inline BoxArray<double> gdou_xy_passTolerance{};
inline BoxArray<double> gdouFlickerPassMax{};   // percent, or dB while geFFT_DisplayMode is 1
inline BoxArray<QString> gstrBoxName;
inline double gdouBrightnessUniformitySpec = 50;
inline bool gbooRequireSN_EntryBeforeSave = false;

// Readings and records.
inline BoxArray<double> gdouMultiClmtr_L{};     // the last Y shown in each box
inline int gintRovingProbeBox = 5;              // where the moved head's results go
inline long gintMultiColorimeterListCount = 1;  // running number of the next record
inline QString gstrCurrentBrightnessUniformityFileNamePath;  // the group record file
inline double gdouBrightnessUniformity = 0;     // percent, of the last complete set

// Next-step codes of the station's replies.
enum MultiColorNextStep : long {
    kStepBoxStartup = 0,    // "P4", 613 bytes
    kStepBoxD1Echo = 1,     // "D1", 2 bytes
    kStepBoxIdle = 2,       // hooked up; a reply is dropped
    kStepBoxColour = 3,     // "N7"/"N5", 15 bytes
    kStepBoxFlicker = 4,    // "T2" frames, 96 bytes
    kStepBoxMatrix = 12,    // the file number byte, 131 bytes
};

inline constexpr int kBoxStartupReplyLen = 613;
inline constexpr int kBoxD1EchoLen = 2;
inline constexpr int kBoxFileReplyLen = 131;
inline constexpr int kBoxColourReplyLen = 15;
inline constexpr int kBoxTimeoutSec = 2;
inline constexpr int kBoxTicksPerSecond = 15;
// Readings in a row a head may answer with an error code or garbage before its box is ended,
// as the main head's link gives up on the fourth.
inline constexpr int kBoxBadReadingsBeforeGivingUp = 4;

// A control array from the form: elements 1..9 are the controls "stem_1".."stem_9".
template <class W>
void GatherBoxControls(QWidget* root, BoxArray<W*>& array, const char* stem)
{
    for (int k = 1; k <= kStationBoxes; ++k) {
        array[k] = root->findChild<W*>(QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(k));
        if (!array[k])
            throw std::logic_error(stem);
    }
}

// A flicker maximum in the other unit, to two decimals: p % is 20 log10(p / 200) dB. A
// percentage of 0 or less (or none) is the bottom of the dB scale, which reads back as 0 %.
double FlickerMaxPercentToDb(double percent);
double FlickerMaxDbToPercent(double dB);
// The maximum of every box at first start, in the unit in force.
inline constexpr double kFirstStartFlickerMaxPercent = 10;
double FirstStartFlickerMax(bool dB);

// Back to a closed station: every box's link state and identity cleared, the limits at
// their first-start values.
void InitializeMultiColorimeterGlobals();
void ResetMultiColorimeterLimits();
// The remembered result file of the kind (0 colour, 1 flicker), or the kind's first file.
QString PreviousResultFile(long choice);
// Text kept on one line of a result file's columns: TAB, CR and LF as blanks.
QString OneFieldText(QString text);
// The " x" beside a saved value (a trailing mark in the box, not part of its text); a new
// text takes it away.
void MarkSaved(QLineEdit* box);
// A new reading or a clear takes the mark away, whatever the text.
void UnmarkSaved(QLineEdit* box);
bool IsMarkedSaved(const QLineEdit* box);
// A shown value as the station's files hold it: fixed decimals with the desktop's decimal
// mark and no grouping; empty when the box shows none.
QString StationFileNumber(const std::optional<double>& v, int decimals);
// A text box's text colour (verdict colours).
void SetTextColour(QLineEdit* box, const QColor& colour);

class frmMultiColorimeters : public UnloadOnCloseDialog, public Ui::frmMultiColorimeters {
    Q_OBJECT
public:
    explicit frmMultiColorimeters(QWidget* parent = nullptr);
    ~frmMultiColorimeters() override;
    // Shows the window modally; returns when it is closed.
    static void ShowModal();
    // The window while it exists, or nullptr.
    static frmMultiColorimeters* Instance();

    // Control arrays by box number (element 0 empty).
    BoxArray<QGroupBox*> frameMultiClmtr{}, frameMulti_xyY{}, frameMultiRipple{};
    BoxArray<QLabel*> labelProbeCommMsg{}, labelCalFileMsg{};
    BoxArray<QLabel*> labelMultiClmtr_x{}, labelMultiClmtr_y{}, labelMultiClmtr_L{}, labelFFTval{}, labelFreq{};
    BoxArray<DropDownComboBox*> cmboCommList{};
    BoxArray<QLineEdit*> textMultiClmtr_x{}, textMultiClmtr_y{}, textMultiClmtr_L{}, TextFFTval{}, textFreq{};
    BoxArray<QPushButton*> btnRunMeas{}, btnHold{};
    // Every index has a port object, the volt-control port (0) included.
    BoxArray<SerialPort*> MSCommMultipleColorimeters{};
    QMenuBar* menuBar = nullptr;
    QTimer* tmrAccumCommMsg = nullptr;      // 50 ms poll of every waiting box
    QTimer* timerFlashIndicator = nullptr;  // puts the indicator out 50 ms after it lit

    // Opening and closing.
    void Form_Load();
    void Form_Unload();
    long geSavedFFT_DisplayMode = 1;   // the main window's flicker unit, put back at closing
    void mnuPrintMultiClmtrPage_Click();
    void mnuMultiColorimeterSetup_Click();
    void labelCalFileMsg_Click(int box) { ShowBoxChooser(box); }
    void labelProbeCommMsg_Click(int box) { ShowBoxChooser(box); }

    // Link.
    void SendMultiColorMsg(int box, const QByteArray& msg, int expectedLen, int timeoutSec, long nextStep);
    void tmrAccumCommMsg_Timer();
    // Once the box's awaited reply is complete (surplus included) it is dispatched and
    // true returned.
    bool TakeBoxReplyBytes(int box);
    void DispatchMultiColorReply(int box);
    void StopMeasuringThisOneBoxsPort(int box);
    // A box still owes a reply of an exchange given up, or holds a send back behind one.
    bool IsAnyExchangeAbandoned() const;
    bool CheckIfAnyOtherBoxIsRunning(int box) const;
    void StopMeasuringBoxesFrom(int firstBox);
    void CloseCommPortOfBox(int box);
    void CloseAndHideCommPortOfBox(int box);
    bool IsThisCommPortAvailable(int box, int portNo);
    void Adjust_ComboBoxes_OpenCommPorts_BasedOn_geMultiColorimeterTestQty();
    void AdjustFrames_BasedOn_geMultiColorimeterTestQty();
    void cmboCommList_DropDown(int box);
    void cmboCommList_Click(int box, int entry);
    void mnuClose_Click();

    // Hook-up of the heads.
    // Opens the box's port on the number and asks its head for the start-up string;
    // false when the port did not open.
    bool SeekHeadOnPort(int box, long portNo);
    void HookUpAllCommPorts();
    void InitialCommFailedSoClearAllGlobalArrays(int box);
    void GotBoxStartupStringNowUseIt(int box);
    void GotBoxD1EchoNowAskForMatrix(int box);
    void GotBoxMatrixNowUseIt(int box);
    void UseFactoryMatrixForBox(int box);
    void ShowBoxCalFileAndMarkReady(int box);
    // The text of the port report (mnuTestCommPorts_Click shows it).
    QString CommPortReport() const;
    void mnuTestCommPorts_Click();

    // Measuring.
    QTimer* TimerToErase_OK_NG_AfterShowingItFor4Seconds = nullptr;
    BoxArray<long> BoxTestState{};   // 0 no fresh result, 1 fail, 2 pass
    bool booFreshUniformityResult = false;
    void InitializeGlobals();
    void SetFormToDisplayColorMeas();
    void SetFormToDisplayFlicker();
    void ClearAllData();
    void ClearAllBoxReadings();
    void ClearBoxColorTexts(int box);
    void ClearBoxFlickerTexts(int box);
    void btnClearData_Click();
    void btnRunMeas_Click(int box) { RunMeasurementForBox(box); }
    void btnHold_Click(int box) { HoldThisBox(box); }
    void RunMeasurementForBox(int box);
    // False when the head is not ready to measure (not initialized; in flicker, without its
    // correction): the press names all such heads in one message.
    bool StartMeasurementOnPort(int head);
    void TellHeadsNotReady(const QList<int>& heads);
    void StartFlickerOnPort(int head);
    void StartFlickerStreamOnPort(int head);
    // The head's flicker window empty and its range taken again, as at the stream's start.
    void RestartFlickerWindow(int head);
    // The head awaits a reply to a command (a flicker stream does not count).
    bool IsHeadBusy(int head) const;
    void HoldThisBox(int box);
    void GotxyYMeasForMultiColorimeterNowParseIt(int head);
    void ParseFFTMultiResponse(int head);
    void ShowFlickerInBox(double ratio, const QString& flickerText, const QString& freqText, int box);
    void StopAllFlickerStreams();
    void TimerToErase_OK_NG_AfterShowingItFor4Seconds_Timer();
    // The box that shows a head's results in the current layout.
    int DisplayBoxOfHead(int head) const;
    // Heads whose results move from box to box with the pressed button.
    bool IsRovingHead(int head) const;
    // The boxes that show the head's results in the current layout.
    QList<int> BoxesOfHead(int head) const;
    // A lost head's values are greyed and kept out of verdicts, files and records until
    // its box shows a new reading or is cleared.
    void ShowBoxAsStale(int box);
    bool IsBoxStale(int box) const { return m_staleBox[box]; }

    // Verdicts.
    int HowManyBoxesAreThere() const;
    static bool IsThisBoxInThisLayout(int box, int boxCount);
    // "1, 2, 4": the boxes a message names.
    static QString BoxNumberList(const QList<int>& boxes);
    // Judges a colour reading against box k's limits, colouring its texts; true when the
    // report mode tested it.
    bool TestBoxColourReading(double x, double y, double Y, int box);
    void TestAllValidBoxesForPassFail_MultiColorimeterData();
    void TestFor_xyY_and_BUniformity_PassFail();
    void ResetPassNoPassLabelAndBoxResults();
    // The set's verdict on screen and for the files, when it no longer stands.
    void ClearSetVerdict();
    // The verdict a result file line takes: that of the last complete set, ". . ." when none.
    QString SetVerdictForFiles() const;
    void ClearBoxTestResults();
    // "OK" in green or "NG" in red on the uniformity label.
    void ShowUniformityVerdict(bool ok);
    void RestartEraseTimer();

    // Unit identity, the group record file and the per-unit result files.
    void textModel_Change() { ClearAllData(); }
    void textSN_Change() { ClearAllData(); }
    void TextWorkOrder_Change() { ClearAllData(); }
    void textSN_KeyPress(int keyAscii);
    void btnTestBrightnessUniformity_Click() { PrintBrightnessUniformityValuesTo_FlexGrid_and_to_Files(); }
    void btnIncrementSN_Click();
    void btnSelectNewSaveFile_Click();
    void ShowCurrentBU_FileName();
    void PrintBrightnessUniformityValuesTo_FlexGrid_and_to_Files();
    // The message of a record that failed, with the reason when a file refused it.
    void ReportRecordFailure(bool groupLineWritten, const QString& reason);
    QString TellMeLastLineOfThisFile(QString& path);
    void CreateBrightnessUniformityFolders();
    // What one recorded unit is made of, taken when the operator asks for the record.
    struct BU_Set {
        QString sn;
        double uniformity = 0;
        bool uniformityOk = false;
        BoxArray<std::optional<double>> x, y, Y;
    };
    BU_Set TakeBU_Set() const;
    // Writes the unit's result file; false (and the message shown, with the note) on failure.
    bool StoreTabDelimitedFile(QString& path, const BU_Set& set, const QString& writtenNote = {});
    // The serial number one up, keeping the width of its digit run; empty when it does not
    // end in a digit, the text itself when the number would not fit.
    static QString IncrementedSN(const QString& sn);
    // Why the text cannot name a unit's file or be a field of the group file; empty when it can.
    static QString SN_Fault(const QString& sn);

    // Box display and data list.
    void PrintStringsToIndexed_xyY_Box(double x, double y, double Y, int box);
    void PrintMultiColorimeterListHeader();
    void Pring_strMultiColorimeterTabDelimitedData_to_FlexGrid(const QString& line);
    void ClearDataListAndReprintHeader();
    void PrintFreshHeaderToMultiColorimeterList_AndTo_CurrentFile();
    void CreateFileAndWriteDataHeaderInto_gstrCurrentBrightnessUniformityFileNamePath();
    // The group file's header line for the current layout (without its line end).
    QString BU_GroupHeaderLine() const;
    void AddRowToMultiColorimeterList(const QString& text);

    // Layout.
    void Form_Resize();
    void ShowBoxFramesForLayout();
    void ShowBox2Panels();
    void BasedOn_geMultiColorimeterTestQty_MakeAppropriateCommComboBoxesVisible();
    void ShowOrHideHoldButtonAndSetRunCaption(int box, bool shown);
    void FlashCommIndicator();
    void StopFlashingCommIndicator();
    bool IsCommIndicatorLit() const { return m_indicatorLit; }
    void LabelAppendFileBtnAppropriately();

    // Result files.
    void btnSave_xyY_ColorToExcel_Click() { int mode = 1; StoreMultiUnitDataToNewOrAppendFile(mode); }
    void mnuAppendToExistingExcelFile_Click() { int mode = 1; StoreMultiUnitDataToNewOrAppendFile(mode); }
    void mnuSaveToNewExcelFile_Click() { int mode = 0; StoreMultiUnitDataToNewOrAppendFile(mode); }
    // mode 1 appends to the remembered file of the kind, 0 asks for a file (set to 0 when
    // the remembered file is gone).
    void StoreMultiUnitDataToNewOrAppendFile(int& mode);
    void StoreTabDelimitedColorFile(QString& path, int& mode);
    void StoreTabDelimitedFlickerFile(QString& path, int& mode);
    // The box of each group of a result file, in order; 0 for a place without a box.
    QList<int> ResultFileGroupBoxes() const;
    // Lays every box's colour panel out for Y only or for x, y and Y.
    void MakeMultiClmtrsYonlyOr_xy(bool yOnly);
    void SetBoxLabels();

    // The name a layout shows after "Setup: "; empty for a value outside 0..6.
    static QString LayoutName(long layout);

protected:
    void UnloadOnClose() override { Form_Unload(); }
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString BU_RecordLine(const BU_Set& set) const;
    QByteArray BU_UnitFileText(const BU_Set& set) const;
    // Keeps the group path and the record number in the store at once, so that an abnormal
    // end does not number records again.
    static void SaveGroupFileSettings();
    void BoxPortLost(int box);
    void ShowBoxChooser(int box);
    // Ends a box whose port failed in the poll; its report is shown after the tick.
    void EndBoxAfterPortFailure(int box);
    // The message that names the boxes whose ports failed, with their ports.
    QString LostBoxesText(const QList<int>& boxes) const;
    // The message that names the boxes whose heads did not answer a measuring command.
    QString SilentBoxesText(const QList<int>& boxes) const;
    // The message that names the boxes whose heads answered readings with an error code or
    // garbage, and what each answered.
    QString BadReadingBoxesText(const QList<int>& boxes) const;
    // Boxes lost in one tick are told in one message of each kind, never stacked on another
    // (with those whose heads gave bad readings in the tick).
    void TellLostBoxes(const QList<int>& portGone, const QList<int>& silent = {});
    // A head that failed to answer (silent, or bad readings): it is asked nothing more until it
    // is hooked up again, and its box's port label says why.
    void StopBoxUntilHookedUp(int head, const QString& label);
    // A colour reply, or a flicker frame's reading: empty when it is a reading, else what the
    // head answered ("error code 'E'", "garbage").
    static QString BadReading(const QByteArray& reply);
    // The head answered its readings so in a row: its box ends as a lost head's, told after the tick.
    void EndBoxAfterBadReadings(int head, const QString& answer);
    // Stops the head's frames as Hold does, keeping its box.
    void EndFlickerStreamOfHead(int head);
    static void CheckBox(int box);
    // A box that shows readings: 1..9.
    static void CheckShownBox(int box);
    // The box's port label beside its comm list while the list shows, across the box otherwise.
    void ArrangePortLabel(int box);
    // Drops what the streaming head sent before Run was pressed again, and owes the rest of the
    // frame it was sending.
    void DropFramesBegunBeforePress(int head);
    // Drops what is left of the head's answer to an earlier command before its first frame.
    void DropAnswerTailBeforeFirstFrame(int head);

    // "Pass" or "Fail" of the last complete set, kept for the result files (the label is
    // blanked a second after it shows) until Run, a clear or a save.
    QString m_setVerdict;
    BoxArray<bool> m_portLost{};
    QList<int> m_lostBoxesUntold;
    QList<int> m_silentBoxesUntold;
    QList<int> m_badReadingBoxesUntold;
    BoxArray<QString> m_badReadingAnswer{};   // what the head last answered in place of a reading
    BoxArray<int> m_badReadingsInARow{};
    BoxArray<QByteArray> m_lastBoxCommand{};   // asked again after a bad reading
    // A send held back behind the replies the box's link still owes; it goes out once they
    // are in or the line has been quiet as long as the box would wait for them.
    struct BoxSend {
        QByteArray msg;
        int expectedLen = 0, timeoutSec = 0;
        long nextStep = 0;
    };
    BoxArray<std::optional<BoxSend>> m_sendAfterAbandoned{};
    // Nothing more can come from the box's device: it vanished.
    void ForgetAbandonedExchange(int box);
    // The exchange on its way is given up: the rest of its reply is owed, to be dropped.
    void AbandonExchange(int box);
    // The owed replies are in or given up: what waits for them goes out.
    void EndAbandonedExchange(int box);
    // What came before the box's port is closed: taken by the exchange on its way (given up
    // then when it ends with the closing), or dropped as owed, so that the debt is counted
    // right when the port opens again.
    void TakeWhatCameBeforeClosing(int box, bool exchangeEnds);
    // A colour reply whose echo names another reading request answers that one (given up
    // earlier, and later than its time): it is dropped, and the box's own reply awaited anew.
    void DropRepliesToOtherRequests(int box);
    // Start-up replies, calibration-file replies and their echoes that came garbled; told
    // after the tick, with the other boxes lost in it.
    QList<int> m_badHookUpBoxesUntold;
    BoxArray<QString> m_badHookUpWhat{};
    void EndHookUpOnBadReply(int box, const QString& what, const QString& label);
    bool EndHookUpIfBadReply(int box, const QByteArray& reply, bool echoed, int length, const QString& what);
    QString BadHookUpBoxesText(const QList<int>& boxes) const;
    // The link gave up on the box's head in a run (port lost, silent, bad readings) and said
    // so; a Run does not measure it until it is hooked up again.
    BoxArray<bool> m_linkGaveUp{};
    // The one message of a Run on heads the link gave up on.
    QString GivenUpBoxesText(const QList<int>& boxes) const;
    bool m_tellingLostBoxes = false;
    // A box's reply is being worked off in a poll tick; a tick that comes meanwhile (a
    // message of that work is open) only asks for the poll to go on after it.
    bool m_inPollTick = false;
    bool m_pollAfterTick = false;
    BoxArray<bool> m_staleBox{};
    // What each box shows, kept as values: the files take their numbers from here, never
    // from the boxes' display text.
    struct ShownReading {
        std::optional<double> x, y, Y;
        QString flicker, freq;
    };
    BoxArray<ShownReading> m_shown{};
    BoxArray<QRect> m_portLabelArea{};   // the port label's place when no list shows
    // Bytes that may still come before a new stream's first frame: the rest of the head's
    // reading or frame in flight when "T2" was sent. None once a frame was taken.
    BoxArray<int> m_flickerTailAllowance{};
    bool m_saidNoGroupFile = false;   // that no group record file is chosen   // the port vanished; the next tick ends the box
    bool m_indicatorLit = false;
    bool m_heightSetShown = false;
    // The box ports' stored texts as read at load: only a port changed since (or a text
    // that did not read as a port) is written back, so a key another program put back
    // meanwhile (the simulated station's) is not overwritten.
    BoxArray<QString> m_portTextAsLoaded{};
};
