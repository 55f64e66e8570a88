#pragma once
// The calibration heater window: the heater controller board on its own serial port
// (relays by hand, th1 and th2 read once a second), the control that steers the smoothed
// th2 toward a target, the sinusoidal thermal cycle with its goal graph, the OL462/OL465
// light source on a port of its own, and the editor of stepped thermal programs.
#include "link/ReplyLedger.h"
#include "platform/ModalWindow.h"
#include "ui_FormCalHeaterControl.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <map>
#include <optional>

class SerialPort;
class SeamTimer;
class QRadioButton;

// Set while the window is loaded: the head's replies of its Log Routine A are dropped otherwise.
inline bool gbooFormCalHeaterControlIsOpen = false;
// The X, Y and Z ranges (1..6) of a head status byte, as Log Routine A decodes them.
inline long glngRedRange = 1, glngGreenRange = 1, glngBlueRange = 1;

// Log Routine A's head replies, steps 60 to 65 of the reply dispatcher.
void HeaterWindowStep60();
void HeaterWindowStep61();
void HeaterWindowStep62();
void HeaterWindowStep63();
void HeaterWindowStep64();
void HeaterWindowStep65();

class FormCalHeaterControl : public UnloadOnCloseDialog, public Ui::FormCalHeaterControl {
    Q_OBJECT
public:
    // What happens to a complete heater reply.
    enum HeaterReplyStep { kStepShow = 0, kStepControl = 1, kStepNothing = 2, kStepConfirmOff = 3 };
    static constexpr int kOffTries = 3;

    explicit FormCalHeaterControl(QWidget* parent = nullptr);  // shown through ShowModal
    ~FormCalHeaterControl() override;
    // Opens the window modally; returns when it has closed.
    static void ShowModal();
    // The loaded window, or nullptr.
    static FormCalHeaterControl* Instance();
    // The head link gave up: a running program ends as "End" ends it, dark; the link's message
    // is the one shown (the source's next status would wipe a note from the status list).
    static void RunEndedByTheLink();
    // A fault of the heater board or the light source ends whatever runs (the cycle, the
    // program): the heater is switched off and a program ends dark first; the one message,
    // naming the fault, follows once the board and the source have answered the switch-off
    // or failed to, and says what could not be confirmed.
    void EndRunOnFault(const QString& why);
    // The heater board's and the light source's entries in the table of runs on devices: a
    // cycle or program (board), or a program (source), under way ends as above; the one
    // message is this window's, said once the switch-offs settle (both links are the window's
    // own). False when none was under way.
    static bool RunEndedByTheHeaterBoard(const QString& why);
    static bool ProgramEndedByTheLightSource(const QString& why);

    SerialPort* MSCommColormtrHeaterControl = nullptr;
    SeamTimer* TimerCalHeater = nullptr;             // 1000 ms: polls the board
    SeamTimer* tmrQ_HeaterAccumCommMsg = nullptr;    // 50 ms: collects its reply
    std::map<int, QRadioButton*> btnHeaterCmdA;      // indexes 1, 2, 5, 6, 9, 10

    // The board link. Its ledger keeps what the board still owes for an exchange given up (a
    // poll's reply when the switch-off goes out), so no reply is taken for a later command's.
    ReplyLedger heaterLedger;
    QByteArray strHeaterReply;
    QByteArray strHeaterCmd;  // the command on its way: its reply begins with it
    long lngHeaterExpectedLen = 0;
    long lngHeaterMaxTicks = 0;
    long lngHeaterTicks = 0;
    bool booHeaterWaitingForReply = false;
    long lngHeaterNextStep = 0;
    // The control.
    double douAve_th2 = 0;
    // The deg F that TextTargetDegF and TextCurrentDegF show, kept for the log's fields.
    std::optional<double> m_shownTargetDegF, m_shownCurrentDegF;
    bool booResetAve_th2 = false;
    long lngRelayCycleCount = 0;
    bool booTh2ControlRunning = false;
    // "A1" tries of the switch-off now under way; 0 when none is.
    int intHeaterOffTries = 0;
    // "A5" went out and no "A1" has been confirmed since: the element may be powered.
    bool booHeaterMayBeOn = false;
    // A fault's message, said once the switch-offs it started have settled.
    QString strFaultMessage;
    bool booFaultMessagePending = false;
    bool booFaultTouchedHeater = false;
    bool booFaultEndedProgram = false;
    // The sinusoidal cycle.
    long lngTh2Max = 0, lngTh2Min = 0;
    double douTestLengthSec = 0;
    double douLogIntervalSec = 0;
    double douNumberOfCycles = 0;
    long lngElapsedSec = 0;
    long lngGraphX0 = 0, lngGraphY0 = 0, lngGraphXLen = 0, lngGraphYLen = 0;
    bool booMarkLogRoutineOnGraph = false;
    // A stepped thermal program runs: its last "Set deg F" is the target.
    bool booSteppedThermalTestRunning = false;
    double douStepTh2Target = 0;

    void Form_Load();
    void Form_Unload();
    void btnTryHeaterComm_Click();
    void btnHeaterCmdA_Click(int index);
    void TimerCalHeater_Timer();
    void tmrQ_HeaterAccumCommMsg_Timer();
    void btnBeginSinusoidalThermalTest_Click();
    void btnStopSinusoidalThermalTest_Click();

    void SendQ_HeaterControlCmd(const QByteArray& cmd, int replyLen, int timeoutSec, long nextStep);
    void DispatchHeaterReply();
    void GotHeaterCmdReplyNowShowIt();
    void GotHeaterCmdReplyNowCheckToAdjustHeaterRelays();

    void BeginTh2ControlledCycle();
    void DrawTestGoalGraph();
    double TellMeCurrent_th2_TargetValue();
    void MarkTimeElapsedOnGraphPlotCurrent_th2();
    void StopTh2ControlAndHeaterRelays();
    // Ends the control: any pending exchange is abandoned and "A1" is sent until the board
    // confirms it, at most three times.
    void EndControlAndSwitchHeaterOff();

    static QString TellMeDegF_String_From_th2(double th2);
    static double TellMeDegF_From_th2(double th2);
    static double TellMe_th2_FromDegF(double degF);

    // The OL462/OL465 light source.
    SerialPort* MSComm_OL462 = nullptr;
    SeamTimer* TimerAccumulateOL463MsgComm = nullptr;   // 50 ms: collects its reply
    SeamTimer* TimerPauseAndAskForDataAgain = nullptr;  // 200 ms: the pause after a NAK
    // What the source still owes for an exchange given up (a stop, a time-out, the port opened again).
    ReplyLedger ol462Ledger;
    QByteArray strOL462Reply;
    long lngOL462ExpectedLen = 0;
    long lngOL462TimeoutSec = 0;
    double douOL462WaitSec = 0;
    long lngOL462Ticks = 0;      // accumulation ticks since the send: the wait is counted in them
    long lngOL462NextStep = 0;   // 1 handshake reply, 2 data reply
    QByteArray strLastOL462Cmd;
    bool booOL462ReplyReceived = true;
    bool booOL462LampOn = false, booOL462ShutterOpen = false;
    bool booOL462ApertureSteady = false, booOL462ApertureSteadyBefore = false;
    bool booOL462Ramping = false, booOL462RampingBefore = false;
    double douOL462fL = 0, douOL462fLBefore = 0;
    bool booSkipNextProgramStep = false;
    bool booContinueN5AfterOL462Status = false, booContinueM6AfterOL462Status = false;
    // Data requests sent in a row because the echoed letter did not match.
    int intOL462EchoRetries = 0;
    // The pending command's handshake was ACK ACK.
    bool booOL462CommandConfirmed = false;
    // The letter of the last command that changes the source when its handshake was not
    // ACK ACK; empty otherwise.
    QByteArray strOL462RefusedCmd;
    // A stopped program's lamp switch-off is under way; wanted: it waits for the exchange
    // that was under way at the stop.
    bool booOL462LampOffAfterStop = false;
    bool booOL462LampOffWanted = false;
    // A lamp toggle went unanswered: the source may have carried it out. Asked again before a run.
    bool booOL462LampUnknown = false;
    // NAKs in a row for one exchange.
    int intOL462Naks = 0;

    void btnSelectOL462Comm_Click();
    void btn_l_Click();
    void btn_Set_fL_target_Click();
    void btnSetDegK_Click();
    void btnToggleLamp_Click();
    void btnToggleShutter_Click();
    void btnOL465_cmd_a_Click();
    void btnOL465_DisableAperture_Acmd_Click();
    void TimerAccumulateOL463MsgComm_Timer();
    void TimerPauseAndAskForDataAgain_Timer();
    void SendOL462Command(const QByteArray& cmd);
    void SendOL462Message(const QByteArray& msg, long expectedLen, long timeoutSec, long nextStep);
    void SendOL462Ack();
    // The source's bytes now on the line, those it owes for exchanges given up taken off.
    QByteArray OL462Input();
    void AskOL462ForData();
    void ShowReading3Response();
    // False when the data is no status of one or two hexadecimal digits.
    bool ParseStatusByte(const QByteArray& data);
    void ListOL462State();
    void TrackConfirmedOL462Command();
    void RecordOL462fL();
    void TakeConfirmedOL462Condition();
    static QString OL462CommandName(const QByteArray& letter);
    // Asked at the hook-up: the source tells neither its lamp nor its shutter.
    void AskOL462LampAndShutter();
    void AskOL462Status();
    void ToggleOL462Lamp();
    void ToggleOL462Shutter();
    void RunOL462ReplyStep();
    // NAK after NAK: the exchange is given up and the run it served ends.
    void OL462RefusesEverything();
    // The exchange is given up for the reason: the run it served ends, or the reason is said.
    void OL462GivesUp(const QString& text);
    static long TellMeCheckSum(const QByteArray& s);
    static QString TellMeAsciValuesInString(const QByteArray& s);
    static QString ExtractFromFirstToSecondSpace(const QString& s);
    static QString ExtractFromFirstToFourthSpace(const QString& s);
    // "L " and the value with two decimals and a signed exponent of two digits or more.
    static QByteArray Set_fL_Command(double fL);

    // The thermal program editor and its files.
    bool booInsertNextCmd = false;
    // The last good number of each of the editor's number boxes: a refused text gives it back.
    std::map<const QLineEdit*, double> m_editorNumbers;
    // The box's number, or nothing when its text is refused (said, naming the box, and the
    // box shows its last good number again).
    std::optional<double> EditorNumber(QLineEdit* box, const QString& name);
    void btnShowSteppedThermalTestCreateEditor_Click();
    void btnCloseThermalTestEditor_Click();
    void AddItemToListThermalTestControl(const QString& line);
    static long TellMeSecondsInThisWaitString(const QString& line);
    void btnInsertMode_Click();
    void btnEraseAll_Click();
    void btnEraseSelected_Click();
    void btnEraseLast_Click();
    void btnAddComment_Click();
    void btnSetDegF_Click();
    void btnWaitHours_Click();
    void btnOL462_Set_fL_WaitFreezeWait_Click();
    void btnSaveThermalTestToFile_Click();
    void btnGetTermalTestFile_Click();
    // The program lines of a file as the classic sequential input reads them: fields end
    // at a comma or a line end, leading blanks dropped, quotes taken off; the first empty
    // field ends the program, 10001 fields at most.
    static QStringList ReadThermalTestProgramFields(const QByteArray& file);
    static QString ThermalTestFolder();

    // The stepped program runner.
    SeamTimer* TimerThermalTestSecondClick = nullptr;  // 1000 ms: a wait's countdown
    long lngThermalTestRun = 0;  // counts the program's runs: the run a request was sent for
    long lngThermalTestLineIndex = -1;
    // 0 while program lines run; then 1, 2, 3 for the closing lamp off, status and end.
    int intThermalTestClosingLine = 0;
    QString strThermalTestCurrentLine;
    long lngWaitSecondsLeft = 0;
    double douOL462fLTarget = 0;
    void btnRunSteppedThermalTest_Click();
    void btnEndSteppedThermalTest_Click();
    void TimerThermalTestSecondClick_Timer();
    void RunNextThermalTestStep();
    void RunOL462Command();
    void OL462ThermalTest_Set_fL();
    void OL462ThermalTest_FreezeAperture();
    void StartThermalTestWait();
    void RunLogOlvanRoutineLine();
    bool HasLogRoutineALine() const;
    void LogOlvanRoutineA();
    void LogOlvanRoutineB();
    void Update_degF_targetAndVerifyThermalControlIsRunning();
    // th2 of a "Set deg F" line, and whether the sensor can read it (refused with a message).
    static double SetDegFLineTh2(const QString& line);
    bool SetDegFTargetReachable(const QString& line);
    static bool SetDegFTargetInRange(const QString& line);
    static QString SetDegFOutOfRangeText(const QString& line);
    void EnableOrDisableManualControls(bool enable);
    // A lamp or shutter line holds when the state the source confirmed is the one it names.
    bool OL462LineConfirmed(const QString& line) const;
    // Ends the program on a fault (see EndRunOnFault).
    void StopThermalTestProgram(const QString& why);
    // Ends the program as "End" does and switches off a lamp the source confirmed on; what
    // became of the lamp, for the user.
    QString EndThermalTestProgramDark();
    void CheckLampOffAfterStop();
    // A program ends dark: the lamp the source last confirmed on is switched off (now, or
    // once the exchange under way is over); false when it is not being switched off.
    bool SwitchLampOffAfterProgram();
    // A lamp toggle was sent and its answer is not in: the lamp may be changing.
    bool OL462LampToggleOnItsWay() const;
    // The message of a program ended (how) while its lamp line was being answered.
    QString LampToggleAnsweredAtTheEndText(const QString& how) const;
    void SendLampOffAfterProgram();
    // The exchange under way is given up: the next command may go; an unanswered lamp toggle
    // leaves the lamp unknown.
    void AbandonOL462Exchange();

    // Log Routine A: the head under test read with the light source into a CSV log.
    // The program run the last chain was started for (0: none yet): a reply that comes after
    // that run ended, or for an earlier run, goes no further.
    long lngLogRoutineARun = 0;
    bool LogRoutineAStillRuns() const;
    // The program's end ends the chain: no reply re-arms it, the head's request is abandoned.
    void EndLogRoutineAChain();
    QString strUUTModel, strUUTSN;
    long lngThermalGain1 = 0, lngThermalGain2 = 0, lngThermalGain3 = 0;
    std::array<double, 20> douBlackCounts{};       // 1..19
    std::array<double, 19> douBlackThermCoeffs{};  // 1..18
    double douReadingCount = 0;
    double douAveX = 0, douAveY = 0, douAveZ = 0;
    double douN5FirstStatusByte = 0;
    bool booN5RangeChanged = false;
    long lngN5ErrByte = 48;
    // Red hi, red lo, green hi, green lo, blue hi, blue lo, thermal count, th1, th2.
    std::array<double, 9> douM6Ave{};
    long lngM6FirstStatusByte = 0;
    bool booM6RangeChanged = false;
    long lngM6ErrByte = 48;
    std::array<double, 11> douN5Y{};
    std::array<double, 11> douOL462nit{};
    std::array<QString, 21> strOL462Condition{};
    void GotSNStringForLogOlvanRoutineA_NowParseIt();
    void GotQColorMatrix_LoadToGlobals();
    void ParseAndStoreBlackMatrix_For_LogOlvanRoutineA();
    void ParseAndStoreBlackCoeff_For_LogOlvanRoutineA();
    void GetOL465statusThenAverageN5_ReadingInto_LogOlvanRoutineA_MaybeTakeAnotherReading();
    void GetOL465statusThenAverageM5_ReadingInto_LogOlvanRoutineA_MaybeTakeAnotherReading();
    void BeginReading_N5_LogOlvanRoutineA();
    void BeginReading_M5_LogOlvanRoutineA();
    // False when the command was not sent (the chain ends there).
    bool SendMatrixCommand(const QByteArray& cmd, int replyLen, int timeoutSec, long step);
    // The main window's live measuring (colour or flicker) stopped, so the head answers the routine.
    void TurnLiveMeasuringOff();
    void Parse_Q_Clmtr_M5_MeasCountsToGlobals();
    static void Parse_Q_Clmtr_RangesToGlobals(long statusByte);
    void RecordOL462Condition(int i);
    QString TellMeOL462BeforeAfterCode() const;
    void LogRoutineA_Done_SoWriteToFile();
    // The log of the head the program started with: its start-up serial names the file.
    static QString LogRoutineAFilePath();
    QStringList LogRoutineAHeaderLines() const;
    QString LogRoutineADataLine() const;

    // Log Routine A's continuations after the light source's luminance.
    void AverageN5_ReadingInto_LogOlvanRoutineA_MaybeTakeAnotherReading();
    void Parse_M5_Cnts__Average_To_LogRoutineA_ThermalTestGlobals__MaybeGetAnother_M5_Reading();

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    void ControlStep();
    void ConnectLightSource();
    void ConnectEditor();
    void ConnectRunner();
    void SetInsertMode(bool on);
    // A hand-sent light-source command during a program: only with more than 3 s left in a wait.
    bool HandCommandAllowedDuringProgram();
    void RetryHeaterOff();
    // The exchange on its way is given up: the rest of its reply is owed and dropped as it comes.
    void AbandonHeaterExchange();
    // The board's bytes now on the line, those it owes for exchanges given up taken off.
    QByteArray HeaterInput();
    long RunOfTheExchange() const;
    void NoHeaterOffConfirmed();
    void HeaterBoardGone();
    static QByteArray HeaterBoardErrorCode(const QByteArray& reply, long expectedLen);
    // Control stopped and "A1" sent without a word; with the port closed, a powered element is
    // marked "Heat may be ON".
    void SwitchHeaterOffForFault();
    // Shows the fault's message once no switch-off is under way.
    void SayFaultWhenSettled();
    void ShowHeaterMayBeOn();
    void HeaterReadingNotValid();
};
