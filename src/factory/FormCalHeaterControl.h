#pragma once
// The calibration heater window: the heater controller board on its own serial port
// (relays by hand, th1 and th2 read once a second), the control that steers the smoothed
// th2 toward a target, and the sinusoidal thermal cycle with its goal graph.
#include "platform/ModalWindow.h"
#include "ui_FormCalHeaterControl.h"

#include <QByteArray>
#include <map>

class SerialPort;
class SeamTimer;
class QRadioButton;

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

    SerialPort* MSCommColormtrHeaterControl = nullptr;
    SeamTimer* TimerCalHeater = nullptr;             // 1000 ms: polls the board
    SeamTimer* tmrQ_HeaterAccumCommMsg = nullptr;    // 50 ms: collects its reply
    std::map<int, QRadioButton*> btnHeaterCmdA;      // indexes 1, 2, 5, 6, 9, 10

    // The board link.
    QByteArray strHeaterReply;
    long lngHeaterExpectedLen = 0;
    long lngHeaterMaxTicks = 0;
    long lngHeaterTicks = 0;
    bool booHeaterWaitingForReply = false;
    long lngHeaterNextStep = 0;
    // The control.
    double douAve_th2 = 0;
    bool booResetAve_th2 = false;
    long lngRelayCycleCount = 0;
    bool booTh2ControlRunning = false;
    // "A1" tries of the switch-off now under way; 0 when none is.
    int intHeaterOffTries = 0;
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
    static double TellMe_th2_FromDegF(double degF);

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    void ControlStep();
    void RetryHeaterOff();
    void HeaterReadingNotValid();
};
