/*
 * Runs a heater/cooler board on a serial port and steers its th2 sensor count along a goal curve.
 * A one-second poll timer sends "A0", and SendQ_HeaterControlCmd writes each command. A 50 ms
 * timer then gathers the reply until it reaches the expected length or runs out of ticks, and
 * DispatchHeaterReply routes it by its next-step code: to the display, to ControlStep, or to
 * switch-off confirmation. Only one exchange is open at a time: booHeaterWaitingForReply guards
 * the link and heaterLedger tracks replies still owed. intHeaterOffTries counts "A1" switch-off
 * sends, and booHeaterMayBeOn stays set from an "A5" until an accepted "A1".
 */
#include "factory/FormCalHeaterControl.h"

#include "factory/FormCalHeaterControl_text.h"
#include "link/modRunsOnDevices.h"
#include "link/modWhiteSpec.h"
#include "platform/DesktopMark.h"
#include "platform/PictureBox.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "platform/TimeSeam.h"

#include <QRadioButton>
#include <cmath>
#include <stdexcept>

using heater_window::LeadingNumber;
using heater_window::RoundToLong;
using heater_window::Trap;
using heater_window::TypedBoxNumber;

namespace {

// The window that last ran Form_Load. Form_Unload clears it only while it is still that window, so
// Instance() can return null.
FormCalHeaterControl* g_instance = nullptr;

constexpr double kTwoPi = 6.28318;     // the cycle's own value of two pi
constexpr double kBand = 2;            // counts either side of the target
// Half the band, one count. Within it ControlStep sends "A1" to coast; between one and two counts
// off target it sends nothing and keeps its relay count.
constexpr double kCoastZone = kBand / 2;
constexpr int kRelayPolls = 10;        // outside the band: direction on the tenth poll
constexpr long kMostGoalSegments = 100000;
// Form_Load reads the port numbers with defaults 6 and 5; Form_Unload writes back only a port that
// is open.
const char* const kHeaterPortKey = "MSCommColormtrHeaterControlPortNo";
const char* const kOL462PortKey = "MSComm_OL462CommPortNo";
const char* const kCycleStoppedByComm = "The thermal cycle was stopped: the heater board's port is opened again.";

QString TwoDecimals(double v) { return RegionalUngrouped(v, 2); }

} // namespace

FormCalHeaterControl* FormCalHeaterControl::Instance() { return g_instance; }

void FormCalHeaterControl::ShowModal() { ShowNewModal(g_instance); }

FormCalHeaterControl::FormCalHeaterControl(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    CaptionsInDesktopMark(this);
    setWindowFlags(kWindowWithoutMinMax);
    MSCommColormtrHeaterControl = new SerialPort(QStringLiteral("MSCommColormtrHeaterControl"), this);
    MSCommColormtrHeaterControl->setSettings(QStringLiteral("9600,n,8,1"));
    // Each handler stops its own timer first and restarts it by hand, so a slow handler never
    // fires twice.
    TimerCalHeater = new SeamTimer(1000, this);
    TimerCalHeater->setObjectName(QStringLiteral("TimerCalHeater"));
    tmrQ_HeaterAccumCommMsg = new SeamTimer(50, this);
    tmrQ_HeaterAccumCommMsg->setObjectName(QStringLiteral("tmrQ_HeaterAccumCommMsg"));
    connect(TimerCalHeater, &SeamTimer::timeout, this,
            Trapped("TimerCalHeater_Timer", [this] { TimerCalHeater_Timer(); }));
    connect(tmrQ_HeaterAccumCommMsg, &SeamTimer::timeout, this,
            Trapped("tmrQ_HeaterAccumCommMsg_Timer", [this] { tmrQ_HeaterAccumCommMsg_Timer(); }));

    // Each option's number is the index passed to btnHeaterCmdA_Click, where 9 stands for "A0".
    for (int index : {1, 2, 5, 6, 9, 10}) {
        auto* option = findChild<QRadioButton*>(QStringLiteral("btnHeaterCmdA_%1").arg(index));
        btnHeaterCmdA[index] = option;
        connect(option, &QRadioButton::clicked, this,
                TrapFailures("error in btnHeaterCmdA_Click", [this, index] { btnHeaterCmdA_Click(index); }));
    }
    connect(btnTryHeaterComm, &QPushButton::clicked, this,
            Trapped("btnTryHeaterComm_Click", [this] { btnTryHeaterComm_Click(); }));
    ConnectLightSource();
    ConnectEditor();
    ConnectRunner();
    connect(btnBeginSinusoidalThermalTest, &QPushButton::clicked, this,
            Trapped("btnBeginSinusoidalThermalTest_Click", [this] { btnBeginSinusoidalThermalTest_Click(); }));
    connect(btnStopSinusoidalThermalTest, &QPushButton::clicked, this,
            Trapped("btnStopSinusoidalThermalTest_Click", [this] { btnStopSinusoidalThermalTest_Click(); }));
}

// Form_Unload runs from here only if it has not already cleared g_instance, so the shutdown
// sequence runs once.
FormCalHeaterControl::~FormCalHeaterControl()
{
    if (g_instance == this)
        Form_Unload();
}

void FormCalHeaterControl::Form_Load()
{
    MarkLoaded();
    g_instance = this;
    gbooFormCalHeaterControlIsOpen = true;
    // Every exchange and switch-off flag is cleared and both heater timers stop, so a reopened
    // window starts with no command pending.
    booTh2ControlRunning = false;
    booHeaterWaitingForReply = false;
    intHeaterOffTries = 0;
    booFaultMessagePending = booFaultTouchedHeater = booFaultEndedProgram = false;
    strFaultMessage.clear();
    TimerCalHeater->stop();
    tmrQ_HeaterAccumCommMsg->stop();
    TextCommQHeatControllerNo->setText(GetSetting("Settings", kHeaterPortKey, "6"));
    booOL462ReplyReceived = true;
    TimerAccumulateOL463MsgComm->stop();
    TimerPauseAndAskForDataAgain->stop();
    btnToggleLamp->setStyleSheet(QStringLiteral("background-color: red;"));
    booSteppedThermalTestRunning = false;
    TimerThermalTestSecondClick->stop();
    TextSelectOl462Comm->setText(GetSetting("Settings", kOL462PortKey, "5"));
}

void FormCalHeaterControl::Form_Unload()
{
    // A program running when the window closes (its close box, or a logout's signal) ends as
    // "End" ends it; a lit lamp is switched off as the program's own last line would, and said.
    const bool toggleOnItsWay = booSteppedThermalTestRunning && OL462LampToggleOnItsWay() && MSComm_OL462->portOpen();
    const bool lampLeftLit = booSteppedThermalTestRunning && (booOL462LampOn || booOL462LampUnknown || toggleOnItsWay);
    if (toggleOnItsWay)
        EndRunOnFault(LampToggleAnsweredAtTheEndText(QStringLiteral("The heater window was closed")));
    else if (lampLeftLit)
        EndRunOnFault(booOL462LampOn && !booOL462LampUnknown && MSComm_OL462->portOpen()
                          ? QStringLiteral("The heater window was closed during the thermal test program: its lamp-off "
                                           "line was sent.")
                          : QStringLiteral("The heater window was closed during the thermal test program."));
    else if (booSteppedThermalTestRunning)
        btnEndSteppedThermalTest_Click();
    TimerThermalTestSecondClick->stop();
    // The element is never left powered by a closed window: "A1" goes out first.
    if (MSCommColormtrHeaterControl->portOpen()) {
        // A nonzero try count means a switch-off is already in flight. Either way the close waits
        // up to 4 s for DispatchHeaterReply or RetryHeaterOff to bring the count back to zero.
        if (intHeaterOffTries == 0)
            EndControlAndSwitchHeaterOff();
        TimeSeam::WaitUntil([this] { return intHeaterOffTries == 0; }, 4000);
    } else if (booHeaterMayBeOn) {
        NoHeaterOffConfirmed();  // the board was lost with its element powered
    }
    // The lamp's switch-off answered (an exchange under way first, then the toggle) or given up.
    // The toggle under way, then the switch-off, each within the source's time-outs.
    if (lampLeftLit)
        TimeSeam::WaitUntil([this] { return !booOL462LampOffAfterStop; }, toggleOnItsWay ? 14000 : 8000);
    // The 50 ms timer gathers the "A1" reply that the waits above depend on, so the timers are
    // stopped only after them.
    booTh2ControlRunning = false;
    TimerCalHeater->stop();
    tmrQ_HeaterAccumCommMsg->stop();
    TimerAccumulateOL463MsgComm->stop();
    TimerPauseAndAskForDataAgain->stop();
    // A fault's message still waiting for the lamp's switch-off is said now.
    booOL462LampOffWanted = false;
    booOL462LampOffAfterStop = false;
    intHeaterOffTries = 0;
    SayFaultWhenSettled();
    // Port numbers are saved only for ports still open, so a port that never opened keeps its
    // earlier saved number.
    if (MSComm_OL462->portOpen()) {
        SaveSetting("Settings", kOL462PortKey, QString::number(MSComm_OL462->commPort()));
        MSComm_OL462->setPortOpen(false);
    }
    if (MSCommColormtrHeaterControl->portOpen()) {
        SaveSetting("Settings", kHeaterPortKey, QString::number(MSCommColormtrHeaterControl->commPort()));
        MSCommColormtrHeaterControl->setPortOpen(false);
    }
    if (g_instance == this) {
        g_instance = nullptr;
        gbooFormCalHeaterControlIsOpen = false;
    }
}

void FormCalHeaterControl::btnTryHeaterComm_Click()
{
    const long n = RoundToLong(LeadingNumber(TextCommQHeatControllerNo->text()));
    SerialPort* port = MSCommColormtrHeaterControl;
    // A number the machine has no device for is refused before the board's port is touched.
    if (n < 0 || n > 255 || SerialPort::DevicePathForPort(int(n)).isEmpty())
        throw std::runtime_error("no such port");
    if (port->portOpen()) {
        // The board keeps its relays when its port closes: the element goes off first.
        if (booTh2ControlRunning || booHeaterMayBeOn || intHeaterOffTries > 0) {
            const bool cycleStopped = booTh2ControlRunning;
            if (intHeaterOffTries == 0)
                EndControlAndSwitchHeaterOff();
            TimeSeam::WaitUntil([this] { return intHeaterOffTries == 0; }, 4000);
            if (cycleStopped)
                ShowText(kCycleStoppedByComm, vbOKOnly);
            if (booHeaterMayBeOn)
                return;  // not confirmed: the warning was shown, the port stays as it was
        }
        port->setPortOpen(false);
    }
    // Only after the switch-off above, which still drops what the board on the port owes.
    heaterLedger.Attach(SerialPort::DevicePathForPort(int(n)));
    if (!port->setCommPort(int(n)))
        throw std::runtime_error("no such port");
    port->setPortOpen(true);
    // A newly opened port starts with nothing pending and no switch-off under way, even if the old
    // one closed mid-exchange.
    AbandonHeaterExchange();
    intHeaterOffTries = 0;
    if (port->portOpen())
        TextCommQHeatControllerNo->setText(QStringLiteral("%1 open").arg(n));
    else
        ShowText(QStringLiteral("Comm port %1 did not open.").arg(n), vbOKOnly);
}

void FormCalHeaterControl::btnHeaterCmdA_Click(int index)
{
    if (index == 0)
        return;
    if (index == 9)
        index = 0;
    // Option 9 sends "A0", the reading, whose 7-byte reply carries the echo, two sensor bytes and
    // the status; the relay commands answer in 5. char(48 + index) makes the ASCII digit, so index
    // 2 gives "A2".
    const QByteArray cmd = QByteArray("A") + char(48 + index);
    int replyLen = 5;
    if (index == 0) {
        replyLen = 7;
        // Unselected again, so that it can be chosen once more.
        QRadioButton* a0 = btnHeaterCmdA[9];
        a0->setAutoExclusive(false);
        a0->setChecked(false);
        a0->setAutoExclusive(true);
    }
    // kStepShow only displays the reply, with a one-second time-out.
    SendQ_HeaterControlCmd(cmd, replyLen, 1, kStepShow);
}

void FormCalHeaterControl::SendQ_HeaterControlCmd(const QByteArray& cmd, int replyLen, int timeoutSec, long nextStep)
{
    Trap("error in sub SendQ_HeaterControlCmd", [&] {
        SerialPort* port = MSCommColormtrHeaterControl;
        if (!booHeaterWaitingForReply && port->portOpen()) {
            HeaterInput();  // nothing on the line before the command answers it
            if (!port->portOpen()) {  // the reading found the device gone
                HeaterBoardGone();
                return;
            }
            strHeaterReply.clear();
            lngHeaterExpectedLen = replyLen;
            // The gatherer ticks every 50 ms, so a one-second time-out allows 20 reads before
            // giving up.
            lngHeaterMaxTicks = 20L * timeoutSec;
            lngHeaterTicks = 0;
            lngHeaterNextStep = nextStep;
            booHeaterWaitingForReply = true;
            // Marked before sending: once "A5" is on the wire the element counts as possibly on,
            // until DispatchHeaterReply sees an accepted "A1".
            if (cmd == "A5")
                booHeaterMayBeOn = true;
            strHeaterCmd = cmd;
            // The ledger gets the reply's length, its time-out in milliseconds and the stepped run
            // it belongs to; HeaterInput consults it on each read.
            heaterLedger.Sent(ReplyLedger::Shape::Length(replyLen), 1000L * timeoutSec, RunOfTheExchange());
            port->output(cmd + '\r');
            tmrQ_HeaterAccumCommMsg->start();
            return;
        }
        // Reached when an exchange is open or the port is shut. If control was running and no
        // switch-off is pending, EndRunsOnDevice is offered the run first and, if it takes it,
        // nothing more happens here; otherwise both timers stop, control ends and the reason is
        // shown.
        const bool wasControlling = booTh2ControlRunning || TimerCalHeater->isActive();
        const QString why = booHeaterWaitingForReply ? QStringLiteral("waiting for a reply from prev cmd in heater control.")
                                                     : QStringLiteral("Heater Control Q Colorimeter Board Comm Port not open yet.");
        // The control ends here: its element is switched off before anything is said.
        if (wasControlling && intHeaterOffTries == 0 && EndRunsOnDevice(RunDevice::HeaterBoard, why))
            return;
        tmrQ_HeaterAccumCommMsg->stop();
        TimerCalHeater->stop();
        booTh2ControlRunning = false;
        AbandonHeaterExchange();
        ShowText(why, vbOKOnly);
    });
}

void FormCalHeaterControl::tmrQ_HeaterAccumCommMsg_Timer()
{
    // The timer is restarted only while more bytes are needed, so each tick reads once.
    tmrQ_HeaterAccumCommMsg->stop();
    ++lngHeaterTicks;
    if (lngHeaterTicks <= lngHeaterMaxTicks) {
        strHeaterReply += HeaterInput();
        if (!MSCommColormtrHeaterControl->portOpen()) {
            HeaterBoardGone();
            return;
        }
        // Bytes beyond the expected length stay in the reply; the status is read at its fixed
        // offset.
        if (strHeaterReply.size() >= lngHeaterExpectedLen)
            DispatchHeaterReply();
        else
            tmrQ_HeaterAccumCommMsg->start();
        return;
    }
    // A silent "A1" during a switch-off is resent rather than reported; RetryHeaterOff gives up
    // after its limit.
    if (lngHeaterNextStep == kStepConfirmOff) {
        RetryHeaterOff();
        return;
    }
    const QString timeout = "comm timeout while waiting for Heater Comm reply";
    if (EndRunsOnDevice(RunDevice::HeaterBoard, timeout + "."))
        return;
    ShowText(timeout, vbOKOnly);
}

// The port closed under an exchange: the board was unplugged or switched off, not silent.
void FormCalHeaterControl::HeaterBoardGone()
{
    const bool confirmingOff = intHeaterOffTries > 0;
    booHeaterWaitingForReply = false;
    heaterLedger.Forget();  // nothing more can come from a device that is gone
    // RetryHeaterOff finds the port closed and gives up at once, so the report is the unconfirmed
    // switch-off, not the unplug message.
    if (confirmingOff) {
        RetryHeaterOff();  // says that the switch-off could not be confirmed
        return;
    }
    const QString gone = QStringLiteral("The heater board is gone: its port closed (unplugged or switched off).");
    if (EndRunsOnDevice(RunDevice::HeaterBoard, gone))
        return;
    ShowText(gone, vbOKOnly);
}

// The board's status after the echo (and readings): "<0>" done; "<n>" refused, not done.
QByteArray FormCalHeaterControl::HeaterBoardErrorCode(const QByteArray& reply, long expectedLen)
{
    // The status is the last three bytes of the expected reply. For "A1<3>" with length 5 that is
    // "<3>"; for a 7-byte "A0" it follows the two sensor bytes. "<0>", or anything not shaped <x>,
    // gives empty, so a short or garbled reply counts as not refused.
    const QByteArray status = reply.mid(expectedLen - 3, 3);
    if (status.size() == 3 && status.at(0) == '<' && status.at(2) == '>' && status.at(1) != '0')
        return status;
    return {};
}

// The red stays until DispatchHeaterReply clears the style on an accepted "A1".
void FormCalHeaterControl::ShowHeaterMayBeOn()
{
    TextCoolHeatIndicator->setText(heater_window::kHeatMayBeOn);
    TextCoolHeatIndicator->setStyleSheet(QStringLiteral("background-color: red;"));
}

void FormCalHeaterControl::DispatchHeaterReply()
{
    // The link is freed before routing, so the handlers below can send the next command at once.
    booHeaterWaitingForReply = false;
    heaterLedger.Answered();
    const QByteArray refused = HeaterBoardErrorCode(strHeaterReply, lngHeaterExpectedLen);
    // Under control a refused reading or relay command leaves the element as it was: the run ends.
    if (!refused.isEmpty() && (lngHeaterNextStep == kStepControl || lngHeaterNextStep == kStepNothing)) {
        const QString why = QStringLiteral("The heater board refused \"%1\" (error reply %2), heating/cooling turned off.")
                                .arg(QString::fromLatin1(strHeaterReply.left(2)), QString::fromLatin1(refused));
        if (!EndRunsOnDevice(RunDevice::HeaterBoard, why))
            EndRunOnFault(why);
        return;
    }
    // Only an accepted "A1" clears the may-be-on mark, whichever step sent it; a refused "A1"
    // during a switch-off falls through to the retry below.
    if (strHeaterReply.startsWith("A1") && refused.isEmpty()) {
        booHeaterMayBeOn = false;
        TextCoolHeatIndicator->setStyleSheet(QString());
    }
    switch (lngHeaterNextStep) {
    case kStepShow:
        GotHeaterCmdReplyNowShowIt();
        break;
    case kStepControl:
        GotHeaterCmdReplyNowCheckToAdjustHeaterRelays();
        break;
    // A confirmation ends the switch-off and releases any fault message held back for it; any
    // other answer, a refusal included, sends "A1" again.
    case kStepConfirmOff:
        GotHeaterCmdReplyNowShowIt();
        if (strHeaterReply.startsWith("A1") && refused.isEmpty()) {
            intHeaterOffTries = 0;
            SayFaultWhenSettled();
        } else {
            RetryHeaterOff();
        }
        break;
    default:
        break;
    }
}

void FormCalHeaterControl::GotHeaterCmdReplyNowShowIt()
{
    Trap("error in sub GotHeaterCmdReplyNowShowIt", [this] {
        const QByteArray& r = strHeaterReply;
        if (!r.startsWith("A0")) {
            TextHeatControlReply->setText(QString::fromLatin1(r));
        } else {
            // Bytes 2 and 3 are raw counts 0..255, so a byte 0x64 shows as 100; the three status
            // bytes follow them.
            const int th1 = quint8(r.at(2));
            const int th2 = quint8(r.at(3));
            TextHeatControlReply->setText(
                QStringLiteral("A0  %1  %2").arg(th1).arg(th2) + QString::fromLatin1(r.mid(4, 3)));
            Text_th1->setText(QString::number(th1));
            Text_th2->setText(QString::number(th2));
        }
        if (r.startsWith("A1") && HeaterBoardErrorCode(r, 5).isEmpty())
            TextCoolHeatIndicator->setText(QStringLiteral("Heat Off"));
    });
}

// ControlStep re-arms this timer only after the reply is handled, so polls are spaced by a second
// plus the exchange time.
void FormCalHeaterControl::TimerCalHeater_Timer()
{
    TimerCalHeater->stop();
    SendQ_HeaterControlCmd("A0", 7, 1, kStepControl);
}

void FormCalHeaterControl::GotHeaterCmdReplyNowCheckToAdjustHeaterRelays()
{
    // An error leaves the poll disarmed: the element is switched off before the report.
    try {
        ControlStep();
    } catch (...) {
        EndRunOnFault(QStringLiteral("error in sub GotHeaterCmdReplyNowCheckToAdjustHeaterRelays"));
    }
}

void FormCalHeaterControl::ControlStep()
{
    const QByteArray& r = strHeaterReply;
    const int th2 = r.size() >= 4 ? quint8(r.at(3)) : 0;
    // An open or shorted sensor reads 0 or 255: steering by it would run the element on.
    if (!r.startsWith("A0") || th2 == 0 || th2 == 255) {
        HeaterReadingNotValid();
        return;
    }
    Text_th1->clear();
    Text_th2->setText(QString::number(th2));
    // An exponential average giving the new reading a tenth of the weight: an average of 100 and a
    // reading of 110 give (900 + 110) / 10 = 101. The first valid reading of a run seeds it
    // directly.
    if (booResetAve_th2) {
        booResetAve_th2 = false;
        douAve_th2 = th2;
    } else {
        douAve_th2 = (9 * douAve_th2 + th2) / 10;
    }
    TextCurrentAve_th2->setText(TwoDecimals(douAve_th2) + " cnt");
    TextCurrentDegF->setText(TellMeDegF_String_From_th2(douAve_th2));
    m_shownCurrentDegF = TellMeDegF_From_th2(douAve_th2);
    if (booTh2ControlRunning) {
        // Elapsed time counts valid readings, one per poll, not clock seconds.
        ++lngElapsedSec;
        TextCurrentTestSec->setText(QString::number(lngElapsedSec));
        // The length applies only to the sinusoidal cycle; a stepped program is never ended here.
        if (lngElapsedSec >= douTestLengthSec && !booSteppedThermalTestRunning) {
            StopTh2ControlAndHeaterRelays();
            ShowText("Test is complete, turned off heating/cooling.", vbOKOnly);
            return;
        }
        MarkTimeElapsedOnGraphPlotCurrent_th2();
        const double target = TellMeCurrent_th2_TargetValue();
        TextCurrentTarget_th2->setText(TwoDecimals(target) + " cnt");
        TextTargetDegF->setText(TellMeDegF_String_From_th2(target));
        m_shownTargetDegF = TellMeDegF_From_th2(target);
        // Counts fall as the temperature rises (see TellMeDegF_From_th2), so an average above the
        // target means too cold and calls for heating.
        const double d = douAve_th2 - target;
        // Outside the band the relays move only on consecutive polls counted here. The direction
        // command goes on the tenth, "A5" on the eleventh, and the count then starts again. If the
        // relay reply is still pending at the next poll, SendQ_HeaterControlCmd takes its refusal
        // path and ends the control.
        auto outsideBand = [this](const QByteArray& direction, const QString& shown) {
            ++lngRelayCycleCount;
            if (lngRelayCycleCount == kRelayPolls) {
                SendQ_HeaterControlCmd(direction, 5, 1, kStepNothing);
            } else if (lngRelayCycleCount > kRelayPolls) {
                SendQ_HeaterControlCmd("A5", 5, 1, kStepNothing);
                lngRelayCycleCount = 0;
                TextCoolHeatIndicator->setText(shown);
            }
        };
        if (d > kBand) {
            outsideBand("A2", QStringLiteral("heating"));
        } else if (target - douAve_th2 > kBand) {
            outsideBand("A6", QStringLiteral("cooling"));
        } else if (std::abs(d) < kCoastZone) {
            SendQ_HeaterControlCmd("A1", 5, 1, kStepNothing);
            lngRelayCycleCount = 0;
            TextCoolHeatIndicator->setText(QStringLiteral("coasting"));
        }
    }
    // A switch-off under way owns the link until it is confirmed.
    if (intHeaterOffTries == 0)
        TimerCalHeater->start();
}

// EndRunsOnDevice is offered the run first; if it declines, EndRunOnFault ends it.
void FormCalHeaterControl::HeaterReadingNotValid()
{
    const QString why = QStringLiteral("th2 reading not valid, heating/cooling turned off.");
    if (!EndRunsOnDevice(RunDevice::HeaterBoard, why))
        EndRunOnFault(why);
}

void FormCalHeaterControl::EndControlAndSwitchHeaterOff()
{
    booTh2ControlRunning = false;
    TimerCalHeater->stop();
    tmrQ_HeaterAccumCommMsg->stop();
    AbandonHeaterExchange();  // whatever was pending is abandoned
    // The count is set before sending so that the reply is routed as a confirmation. If nothing
    // went out, the count is cleared and a possibly powered element is reported.
    intHeaterOffTries = 1;
    SendQ_HeaterControlCmd("A1", 5, 1, kStepConfirmOff);
    if (!booHeaterWaitingForReply) {
        intHeaterOffTries = 0;  // not sent: the port's message said why
        if (booHeaterMayBeOn)
            NoHeaterOffConfirmed();
    }
}

void FormCalHeaterControl::SwitchHeaterOffForFault()
{
    booTh2ControlRunning = false;
    TimerCalHeater->stop();
    tmrQ_HeaterAccumCommMsg->stop();
    AbandonHeaterExchange();
    if (intHeaterOffTries > 0 && MSCommColormtrHeaterControl->portOpen()) {
        RetryHeaterOff();  // a switch-off already under way goes on
        return;
    }
    intHeaterOffTries = 0;
    // With no port nothing can be sent; only the indicator is set, and no message is shown here.
    if (!MSCommColormtrHeaterControl->portOpen()) {
        if (booHeaterMayBeOn)
            ShowHeaterMayBeOn();
        return;
    }
    intHeaterOffTries = 1;
    SendQ_HeaterControlCmd("A1", 5, 1, kStepConfirmOff);
}

// Said at once, and kept in the window until an "A1" is confirmed.
void FormCalHeaterControl::NoHeaterOffConfirmed()
{
    ShowHeaterMayBeOn();
    if (booFaultMessagePending)
        SayFaultWhenSettled();  // the fault's message says it
    else
        ShowText(heater_window::kNoHeaterOffConfirmed, vbOKOnly);
}

void FormCalHeaterControl::RetryHeaterOff()
{
    AbandonHeaterExchange();
    tmrQ_HeaterAccumCommMsg->stop();
    // The first send counts as try 1, so at most kOffTries "A1" commands go out in all; a closed
    // port ends the attempts at once.
    if (intHeaterOffTries >= kOffTries || !MSCommColormtrHeaterControl->portOpen()) {
        intHeaterOffTries = 0;
        NoHeaterOffConfirmed();
        return;
    }
    ++intHeaterOffTries;
    SendQ_HeaterControlCmd("A1", 5, 1, kStepConfirmOff);
}

// The ledger is handed the partial reply only when an exchange was actually open.
void FormCalHeaterControl::AbandonHeaterExchange()
{
    if (booHeaterWaitingForReply)
        heaterLedger.GiveUp(strHeaterReply);
    booHeaterWaitingForReply = false;
}

QByteArray FormCalHeaterControl::HeaterInput()
{
    QByteArray got = MSCommColormtrHeaterControl->input();
    // The board answers in turn: a reply beginning with the echo of the command on its way
    // means the reply owed before it was lost. Otherwise owed bytes come first and are dropped.
    if (booHeaterWaitingForReply && strHeaterReply.isEmpty() && got.startsWith(strHeaterCmd))
        heaterLedger.Forgive();
    heaterLedger.DropOwed(got);
    return got;
}

// Exchanges carry the stepped program's run number, or 0 outside one.
long FormCalHeaterControl::RunOfTheExchange() const { return booSteppedThermalTestRunning ? lngThermalTestRun : 0; }

// Linear: 124 counts is 77 °F and each count less adds 0.62 °F, so 100 counts give 24 × 0.62 + 77
// = 91.88 °F.
double FormCalHeaterControl::TellMeDegF_From_th2(double th2) { return (124 - th2) * 0.62 + 77; }
QString FormCalHeaterControl::TellMeDegF_String_From_th2(double th2) { return TwoDecimals(TellMeDegF_From_th2(th2)); }

// The inverse: 91.88 °F gives 14.88 / -0.62 + 124 = 100 counts.
double FormCalHeaterControl::TellMe_th2_FromDegF(double degF) { return (degF - 77) / -0.62 + 124; }

void FormCalHeaterControl::btnBeginSinusoidalThermalTest_Click() { BeginTh2ControlledCycle(); }

void FormCalHeaterControl::btnStopSinusoidalThermalTest_Click() { StopTh2ControlAndHeaterRelays(); }

void FormCalHeaterControl::BeginTh2ControlledCycle()
{
    Trap("error in sub BeginTh2ControlledCycle", [this] {
        // Each box is read only if the one before it gave a number, so the first unreadable box
        // stops the start with nothing changed.
        const std::optional<double> max = TypedBoxNumber(Text_th2_max, "th2 max"),
                                    min = max ? TypedBoxNumber(Text_th2_min, "th2 min") : std::nullopt;
        if (!min)
            return;
        const long th2Max = RoundToLong(*max);
        const long th2Min = RoundToLong(*min);
        // A target the sensor cannot read is never reached: the element would stay on.
        if (!booSteppedThermalTestRunning && (th2Max < 1 || th2Max > 254 || th2Min < 1 || th2Min > 254)) {
            ShowText("th2 max and min must be 1 to 254.", vbOKOnly);
            return;
        }
        const std::optional<double> hours = TypedBoxNumber(TextThermalTestHours, "the test hours");
        const std::optional<double> interval =
            hours ? TypedBoxNumber(TextSinusoidalTestLog_th2IntervalSeconds, "the log interval") : std::nullopt;
        const std::optional<double> cycles = interval ? TypedBoxNumber(TextNumberOfCycles, "the cycles") : std::nullopt;
        if (!cycles)
            return;
        // Stored only once all five boxes have passed. The goal is then drawn, the average set to
        // be seeded by the next reading, and the poll started.
        lngTh2Max = th2Max;
        lngTh2Min = th2Min;
        douTestLengthSec = *hours * 60 * 60;
        TextTestLengthInSec->setText(EditableText(douTestLengthSec));
        douLogIntervalSec = *interval;
        douNumberOfCycles = *cycles;
        DrawTestGoalGraph();
        booResetAve_th2 = true;
        booTh2ControlRunning = true;
        lngElapsedSec = 0;
        lngRelayCycleCount = 0;
        TimerCalHeater->start();
    });
}

void FormCalHeaterControl::DrawTestGoalGraph()
{
    Trap("error in sub DrawTestGoalGraph", [this] {
        PictureImage& pic = PictureThermalTest->Pic();
        const double W = pic.ScaleWidth(), H = pic.ScaleHeight();
        pic.ClearBackground();
        pic.Cls();
        pic.FillColor = 0;
        pic.DrawWidth = 1;
        // The axes start a tenth of the width in and seven-eighths down, spanning 80% of the width
        // and 75% of the height. Screen y grows downward, so the y axis rises from lngGraphY0.
        lngGraphX0 = RoundToLong(W / 10);
        lngGraphXLen = RoundToLong(W * 0.8);
        lngGraphY0 = RoundToLong(H * 7 / 8);
        lngGraphYLen = RoundToLong(H * 0.75);
        pic.Line(lngGraphX0, lngGraphY0, lngGraphX0, lngGraphY0 - lngGraphYLen);
        pic.Line(lngGraphX0, lngGraphY0, lngGraphX0 + lngGraphXLen, lngGraphY0);
        // A stepped program gets the axes only; its target comes from douStepTh2Target, not from a
        // curve.
        if (booSteppedThermalTestRunning)
            return;
        // One segment per log interval: a 3600 s test logged every 60 s has n = 60. A fractional n
        // stops at its whole part, so the curve can end short of the axis; an n of 0 draws
        // nothing.
        const double n = douTestLengthSec / douLogIntervalSec;
        // No interval, or one so short the curve could not be drawn in a lifetime.
        if (!std::isfinite(n) || n < 0 || n > kMostGoalSegments)
            throw std::runtime_error("goal curve");
        double lastX = 0, lastY = 0;
        for (long i = 0; i <= n; ++i) {
            const double phase = i * kTwoPi * douNumberOfCycles / n;
            // Equal ends hold one temperature: the goal is flat at mid-height.
            const double amplitude = lngTh2Max == lngTh2Min ? 0.0 : lngGraphYLen / 2.0;
            // Matches TellMeCurrent_th2_TargetValue on screen: a quarter cycle in, sin is 1 and
            // the point sits on the x axis, where the target is th2 min.
            const double y = lngGraphY0 - lngGraphYLen / 2.0 + amplitude * std::sin(phase);
            const double x = lngGraphX0 + lngGraphXLen * (n > 0 ? i / n : 0);
            if (i > 0)
                pic.Line(lastX, lastY, x, y);
            lastX = x;
            lastY = y;
        }
    });
}

double FormCalHeaterControl::TellMeCurrent_th2_TargetValue()
{
    double target = 0;
    Trap("error in function TellMeCurrent_th2_TargetValue", [this, &target] {
        if (booSteppedThermalTestRunning) {
            target = douStepTh2Target;
            return;
        }
        // Minus the sine: with max 120, min 80 and one cycle over 3600 s, at 900 s the phase is
        // π/2 and the target is 100 − 20 = 80 counts. Without a length the target stays at the
        // midpoint.
        const double phase = douTestLengthSec > 0 ? douNumberOfCycles * kTwoPi * lngElapsedSec / douTestLengthSec : 0;
        target = (lngTh2Max + lngTh2Min) / 2.0 - (lngTh2Max - lngTh2Min) / 2.0 * std::sin(phase);
    });
    return target;
}

void FormCalHeaterControl::MarkTimeElapsedOnGraphPlotCurrent_th2()
{
    Trap("error in sub MarkTimeElapsedOnGraphPlotCurrent_th2", [this] {
        PictureImage& pic = PictureThermalTest->Pic();
        const double H = pic.ScaleHeight();
        // Without a length the time has no place on the axis: the plot stays at its start.
        const long x = douTestLengthSec > 0 ? RoundToLong(lngElapsedSec / douTestLengthSec * lngGraphXLen + lngGraphX0)
                                            : lngGraphX0;
        // A short tick on the axis marks each poll; a log event adds one taller line, then its
        // flag is cleared.
        pic.Line(x, lngGraphY0, x, lngGraphY0 + RoundToLong(lngGraphYLen / 20.0));
        if (booMarkLogRoutineOnGraph) {
            pic.Line(x, 0, x, lngGraphY0 + RoundToLong(lngGraphYLen / 5.0));
            booMarkLogRoutineOnGraph = false;
        }
        // 0.1 stands in for a zero span so the division stays finite, and the clamp below keeps
        // the point on screen. With Y0 800, YLen 600 and span 40, an average of 100 against a min
        // of 80 gives 800 − 20 × 600 / 40 = 500.
        double span = double(lngTh2Max - lngTh2Min);
        if (span == 0)
            span = 0.1;
        double y = std::nearbyint(lngGraphY0 - (douAve_th2 - lngTh2Min) * lngGraphYLen / span);
        if (y > 0.95 * H)
            y = std::nearbyint(0.95 * H);
        else if (y < 0.05 * H)
            y = std::nearbyint(0.05 * H);
        pic.Circle(x, y, 50);
    });
}

void FormCalHeaterControl::StopTh2ControlAndHeaterRelays()
{
    Trap("error in sub StopTh2ControlAndHeaterRelays", [this] {
        // The timers stop and control ends before the "A1"; EndControlAndSwitchHeaterOff repeats
        // these steps and also abandons any pending exchange.
        tmrQ_HeaterAccumCommMsg->stop();
        booTh2ControlRunning = false;
        TimerCalHeater->stop();
        EndControlAndSwitchHeaterOff();
    });
}
