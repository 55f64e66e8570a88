// The light source's link: framed commands with their checksum, the two-character
// handshake, the data request and its reply, the acknowledgement, NAK and time-out, the
// status and luminance shown, and the buttons that send commands by hand.
#include "factory/FormCalHeaterControl.h"

#include "factory/FormCalHeaterControl_text.h"
#include "link/modRunsOnDevices.h"
#include "platform/DesktopMark.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"

#include <cmath>
#include <stdexcept>

using heater_window::LeadingNumber;
using heater_window::RoundToLong;
using heater_window::Trap;
using heater_window::TypedBoxNumber;

namespace {
constexpr char kStx = 2, kEtx = 3, kAck = 6, kNak = 21;
constexpr int kMostEchoRetries = 2;
// A source that refuses every request is not asked for ever.
constexpr int kMostNaks = 5;
constexpr double kHandCommandSecondsLeft = 3;
const QString kOL462Gone = QStringLiteral("The light source is gone: its port closed (unplugged or switched off).");
// The letters of the commands that change what the source does.
const QList<QByteArray> kChangingCommands = {"B", "S", "A", "L", "T"};
// Two luminance readings further apart than this share of the latter (beyond the last digit
// the source gives): the source ramps.
constexpr double kRampingShare = 1e-5;

// A digit of the status: "0"-"9", "A"-"F", "a"-"f"; -1 ends the decoding.
int StatusDigit(char c)
{
    const int code = quint8(c);
    const int v = code >= 97 ? code - 87 : code >= 65 ? code - 55 : code >= 48 ? code - 48 : -1;
    return v > 15 ? -1 : v;
}
} // namespace

void FormCalHeaterControl::ConnectLightSource()
{
    MSComm_OL462 = new SerialPort(QStringLiteral("MSComm_OL462"), this);
    MSComm_OL462->setSettings(QStringLiteral("9600,n,8,1"));
    TimerAccumulateOL463MsgComm = new SeamTimer(50, this);
    TimerAccumulateOL463MsgComm->setObjectName(QStringLiteral("TimerAccumulateOL463MsgComm"));
    TimerPauseAndAskForDataAgain = new SeamTimer(200, this);
    TimerPauseAndAskForDataAgain->setObjectName(QStringLiteral("TimerPauseAndAskForDataAgain"));
    connect(TimerAccumulateOL463MsgComm, &SeamTimer::timeout, this,
            Trapped("TimerAccumulateOL463MsgComm_Timer", [this] { TimerAccumulateOL463MsgComm_Timer(); }));
    connect(TimerPauseAndAskForDataAgain, &SeamTimer::timeout, this,
            Trapped("TimerPauseAndAskForDataAgain_Timer", [this] { TimerPauseAndAskForDataAgain_Timer(); }));
    const std::pair<QPushButton*, void (FormCalHeaterControl::*)()> buttons[] = {
        {btn_l, &FormCalHeaterControl::btn_l_Click},
        {btn_Set_fL_target, &FormCalHeaterControl::btn_Set_fL_target_Click},
        {btnSetDegK, &FormCalHeaterControl::btnSetDegK_Click},
        {btnToggleLamp, &FormCalHeaterControl::btnToggleLamp_Click},
        {btnToggleShutter, &FormCalHeaterControl::btnToggleShutter_Click},
        {btnOL465_cmd_a, &FormCalHeaterControl::btnOL465_cmd_a_Click},
        {btnOL465_DisableAperture_Acmd, &FormCalHeaterControl::btnOL465_DisableAperture_Acmd_Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this,
                Trapped(button->objectName() + "_Click", [this, handler = handler] { (this->*handler)(); }));
    connect(btnSelectOL462Comm, &QPushButton::clicked, this,
            TrapFailures("error in btnSelectOL462Comm", [this] { btnSelectOL462Comm_Click(); }));
}

void FormCalHeaterControl::btnSelectOL462Comm_Click()
{
    SerialPort* port = MSComm_OL462;
    if (port->portOpen())
        port->setPortOpen(false);
    const long n = RoundToLong(LeadingNumber(TextSelectOl462Comm->text()));
    if (n < 0 || n > 255)
        throw std::runtime_error("no such port");
    ol462Ledger.Attach(SerialPort::DevicePathForPort(int(n)));
    if (!port->setCommPort(int(n)))
        throw std::runtime_error("no such port");
    port->setPortOpen(true);
    if (port->portOpen()) {
        TextSelectOl462Comm->setText(QStringLiteral("%1 open").arg(n));
        // A hung exchange is given up; what the same source still sends for it is dropped.
        if (!booOL462ReplyReceived)
            ol462Ledger.GiveUp(strOL462Reply);
        booOL462ReplyReceived = true;
        intOL462EchoRetries = 0;
        booOL462LampOffAfterStop = false;
        booOL462LampOffWanted = false;
        intOL462Naks = 0;
        AskOL462LampAndShutter();
    } else {
        TextSelectOl462Comm->setText(TextSelectOl462Comm->text() + " Nope");
        ShowText("That (OL462) comm port is not opening", vbOKOnly);
    }
}

// The lamp and shutter are switched only by toggles and no reply tells their state: the
// program's lamp and shutter lines would act on a guess.
void FormCalHeaterControl::AskOL462LampAndShutter()
{
    booOL462LampOn = ShowText("Is the OL462 lamp on now?", vbYesNo) == vbYes;
    booOL462LampUnknown = false;
    booOL462ShutterOpen = ShowText("Is the OL462 shutter open now?", vbYesNo) == vbYes;
    ListStatus->clear();
    ListOL462State();
}

bool FormCalHeaterControl::HandCommandAllowedDuringProgram()
{
    if (!booSteppedThermalTestRunning)
        return true;
    if (LeadingNumber(TextNowTestSec->text()) <= kHandCommandSecondsLeft)
        return false;
    booSkipNextProgramStep = true;
    return true;
}

void FormCalHeaterControl::btn_l_Click()
{
    if (HandCommandAllowedDuringProgram())
        AskOL462Status();
}

void FormCalHeaterControl::btn_Set_fL_target_Click()
{
    strLastOL462Cmd = "L";
    if (const std::optional<double> fL = TypedBoxNumber(TextSet_fL_Target, "the fL target"))
        SendOL462Command(Set_fL_Command(*fL));
}

QByteArray FormCalHeaterControl::Set_fL_Command(double fL)
{
    // The "C" locale's form: a decimal comma would not be read by the source.
    return QByteArray("L ") + QByteArray::number(fL, 'E', 2);
}

void FormCalHeaterControl::btnSetDegK_Click()
{
    strLastOL462Cmd = "T";
    SendOL462Command(QByteArray("T") + " 2856");
}

void FormCalHeaterControl::btnToggleLamp_Click() { ToggleOL462Lamp(); }

void FormCalHeaterControl::btnToggleShutter_Click() { ToggleOL462Shutter(); }

void FormCalHeaterControl::btnOL465_cmd_a_Click()
{
    if (!HandCommandAllowedDuringProgram())
        return;
    strLastOL462Cmd = "a";
    SendOL462Command("a");
}

void FormCalHeaterControl::btnOL465_DisableAperture_Acmd_Click()
{
    if (!HandCommandAllowedDuringProgram())
        return;
    strLastOL462Cmd = "A";
    SendOL462Command("A");
}

void FormCalHeaterControl::AskOL462Status()
{
    strLastOL462Cmd = "l";
    SendOL462Command("l");
}

void FormCalHeaterControl::ToggleOL462Lamp()
{
    strLastOL462Cmd = "B";
    SendOL462Command("B");
}

void FormCalHeaterControl::ToggleOL462Shutter()
{
    strLastOL462Cmd = "S";
    SendOL462Command("S");
}

long FormCalHeaterControl::TellMeCheckSum(const QByteArray& s)
{
    long sum = 0;
    for (char c : s)
        sum += quint8(c);
    return sum % 256;
}

QString FormCalHeaterControl::TellMeAsciValuesInString(const QByteArray& s)
{
    if (s.isEmpty())
        return {};
    QString out = " ";
    for (char c : s)
        out += QStringLiteral("   %1").arg(int(quint8(c)));
    return out;
}

namespace {
// The text from the first blank (included) up to the n-th blank (excluded); "" when the
// text has fewer blanks.
QString FromFirstToNthSpace(const QString& s, int n)
{
    const int first = int(s.indexOf(QLatin1Char(' ')));
    if (first < 0)
        return {};
    int at = first;
    for (int k = 1; k < n; ++k) {
        at = int(s.indexOf(QLatin1Char(' '), at + 1));
        if (at < 0)
            return {};
    }
    return s.mid(first, at - first);
}
} // namespace

QString FormCalHeaterControl::ExtractFromFirstToSecondSpace(const QString& s) { return FromFirstToNthSpace(s, 2); }

QString FormCalHeaterControl::ExtractFromFirstToFourthSpace(const QString& s) { return FromFirstToNthSpace(s, 4); }

void FormCalHeaterControl::SendOL462Command(const QByteArray& cmd)
{
    Trap("error in sub SendOL462Command", [&] {
        TextDetectorNowReads2->clear();
        TextDetectorNowReads4->clear();
        if (!booOL462ReplyReceived) {
            TextDetectorNowReads3->setText(QStringLiteral("No Cmd until prev received."));
            return;
        }
        TextDetectorNowReads3->clear();
        booOL462CommandConfirmed = false;
        intOL462Naks = 0;
        strOL462RefusedCmd.clear();
        const QByteArray body = kStx + cmd + kEtx;
        intOL462EchoRetries = 0;
        SendOL462Message(QByteArray("\xff\x01", 2) + body + char(TellMeCheckSum(body)), 2, 3, 1);
    });
}

void FormCalHeaterControl::SendOL462Message(const QByteArray& msg, long expectedLen, long timeoutSec, long nextStep)
{
    Trap("error in sub SendOL462Message", [&] {
        TextTimerCycles->setText(QStringLiteral("1"));
        SerialPort* port = MSComm_OL462;
        if (!port->portOpen()) {
            const QString text = QStringLiteral("OL462 comm port must be opened first.");
            // A program cannot go on without its source: it ends, dark as far as it can.
            if (!EndRunsOnDevice(RunDevice::LightSource, text)) {
                if (booOL462LampOffAfterStop)
                    CheckLampOffAfterStop();
                else
                    ShowText(text, vbOKOnly);
            }
            return;
        }
        OL462Input();  // nothing on the line before the message answers it
        if (!port->portOpen()) {  // the reading found the device gone
            OL462GivesUp(kOL462Gone);
            return;
        }
        booOL462ReplyReceived = false;
        strOL462Reply.clear();
        lngOL462ExpectedLen = expectedLen;
        lngOL462TimeoutSec = timeoutSec;
        lngOL462NextStep = nextStep;
        lngOL462Ticks = 0;
        douOL462WaitSec = 0;
        // The handshake is two characters; a data reply runs to its ETX and the checksum after it.
        ol462Ledger.Sent(nextStep == 1 ? ReplyLedger::Shape::Length(2) : ReplyLedger::Shape::ClosedBy(kEtx, 1, 1),
                         1000L * timeoutSec, RunOfTheExchange());
        port->output(msg);
        TimerAccumulateOL463MsgComm->start();
    });
}

QByteArray FormCalHeaterControl::OL462Input()
{
    QByteArray got = MSComm_OL462->input();
    ol462Ledger.DropOwed(got);
    return got;
}

void FormCalHeaterControl::SendOL462Ack()
{
    if (!MSComm_OL462->portOpen()) {
        ShowText("OL462 Comm port must be opened first.", vbOKOnly);
        return;
    }
    MSComm_OL462->output(QByteArray(1, kAck));
}

void FormCalHeaterControl::TimerAccumulateOL463MsgComm_Timer()
{
    TimerAccumulateOL463MsgComm->stop();
    TextTimerCycles->setText(QString::number(long(LeadingNumber(TextTimerCycles->text())) + 1));
    // Counted in whole ticks: summing 0.05 s would reach 3 s a tick early.
    ++lngOL462Ticks;
    douOL462WaitSec = lngOL462Ticks / 20.0;
    if (douOL462WaitSec > lngOL462TimeoutSec) {
        const QString text =
            "Timeout occured waiting for response from OL462. Perhaps Automatically ask for result again?";
        if (booSteppedThermalTestRunning || booOL462LampOffAfterStop) {
            // A program's dark ending still tries the lamp: the exchange is given up.
            AbandonOL462Exchange();
            if (!EndRunsOnDevice(RunDevice::LightSource, text))
                CheckLampOffAfterStop();
            return;
        }
        // What a command that went unanswered did is not known; the link is held until "Comm".
        if (strLastOL462Cmd == "B" && !booOL462CommandConfirmed)
            booOL462LampUnknown = true;
        ShowText(text, vbOKOnly);
        return;
    }
    const QByteArray arrived = OL462Input();
    if (!MSComm_OL462->portOpen()) {
        OL462GivesUp(kOL462Gone);
        return;
    }
    strOL462Reply += arrived;
    if (!arrived.isEmpty()) {
        if (strOL462Reply.at(0) == kNak || (strOL462Reply.size() > 1 && strOL462Reply.at(1) == kNak)) {
            TextDetectorNowReads3->setText(QStringLiteral("NAK. (%1chr).").arg(strOL462Reply.size()));
            ol462Ledger.Answered();  // refused: nothing more comes for it
            if (++intOL462Naks > kMostNaks) {
                OL462RefusesEverything();
                return;
            }
            TimerPauseAndAskForDataAgain->start();
            return;
        }
        if (strOL462Reply.size() >= lngOL462ExpectedLen) {
            RunOL462ReplyStep();
            return;
        }
    }
    TimerAccumulateOL463MsgComm->start();
}

void FormCalHeaterControl::OL462RefusesEverything()
{
    OL462GivesUp(QStringLiteral("The light source refused %1 requests in a row (NAK): the exchange was given up.")
                     .arg(kMostNaks + 1));
}

void FormCalHeaterControl::OL462GivesUp(const QString& text)
{
    AbandonOL462Exchange();
    if (EndRunsOnDevice(RunDevice::LightSource, text))
        return;
    if (booOL462LampOffAfterStop)
        CheckLampOffAfterStop();
    else
        ShowText(text, vbOKOnly);
}

void FormCalHeaterControl::RunOL462ReplyStep()
{
    intOL462Naks = 0;
    if (lngOL462NextStep == 1) {
        ol462Ledger.Answered();
        TrackConfirmedOL462Command();
        AskOL462ForData();
    }
    else if (lngOL462NextStep == 2)
        ShowReading3Response();
}

void FormCalHeaterControl::TimerPauseAndAskForDataAgain_Timer()
{
    TimerPauseAndAskForDataAgain->stop();
    AskOL462ForData();
}

void FormCalHeaterControl::AskOL462ForData()
{
    TextDetectorNowReads2->setText(QStringLiteral("len=%1  ").arg(strOL462Reply.size()) + QString::fromLatin1(strOL462Reply)
                                   + TellMeAsciValuesInString(strOL462Reply));
    SendOL462Message(QByteArray("\xff\x81", 2), 1, 3, 2);
}

void FormCalHeaterControl::ShowReading3Response()
{
    Trap("error in sub ShowReading3Response", [this] {
        const QByteArray reply = strOL462Reply;
        TextDetectorNowReads3->setText(QStringLiteral("len=%1  ").arg(reply.size()) + QString::fromLatin1(reply));
        TextDetectorNowReads4->setText(TellMeAsciValuesInString(reply));
        // A data reply is a frame from its first byte: anything else is no answer to go on with.
        if (!reply.isEmpty() && reply.at(0) != kStx) {
            OL462GivesUp(QStringLiteral("The light source answered with garbage:") + TellMeAsciValuesInString(reply));
            return;
        }
        const qsizetype etx = reply.indexOf(kEtx);
        if (etx < 0 || reply.size() != etx + 2) {
            TimerAccumulateOL463MsgComm->start();  // the reply keeps growing within its time-out
            return;
        }
        TextDetectorNowReads3->setText(TextDetectorNowReads3->text() + "  Done!");
        ol462Ledger.Answered();
        booOL462ReplyReceived = true;
        SendOL462Ack();
        // A command that changes the source counts only when its handshake was ACK ACK.
        if (!booOL462CommandConfirmed && kChangingCommands.contains(strLastOL462Cmd))
            strOL462RefusedCmd = strLastOL462Cmd;
        const bool decoded = ParseStatusByte(reply.mid(1, etx - 1));
        if (!decoded)
            ListOL462State();
        if (strLastOL462Cmd == "l") {
            RecordOL462fL();
            if (!decoded)
                TakeConfirmedOL462Condition();
            // Only the routine of the program that runs goes on.
            if (booContinueN5AfterOL462Status) {
                booContinueN5AfterOL462Status = false;
                if (LogRoutineAStillRuns())
                    AverageN5_ReadingInto_LogOlvanRoutineA_MaybeTakeAnotherReading();
                return;
            }
            if (booContinueM6AfterOL462Status) {
                booContinueM6AfterOL462Status = false;
                if (LogRoutineAStillRuns())
                    Parse_M5_Cnts__Average_To_LogRoutineA_ThermalTestGlobals__MaybeGetAnother_M5_Reading();
                return;
            }
        }
        // A mismatched letter: the data is asked again and this reply goes no further;
        // after two such requests in a row the next mismatch is taken as it is.
        const bool mismatch = !strLastOL462Cmd.isEmpty() && (reply.size() < 3 || reply.at(2) != strLastOL462Cmd.at(0));
        if (mismatch && intOL462EchoRetries < kMostEchoRetries) {
            ++intOL462EchoRetries;
            AskOL462ForData();
            return;
        }
        intOL462EchoRetries = 0;
        if (booSteppedThermalTestRunning && !booSkipNextProgramStep) {
            RunNextThermalTestStep();  // a refused line stops the program there
            return;
        }
        booSkipNextProgramStep = false;
        if (booOL462LampOffWanted)
            SendLampOffAfterProgram();  // the exchange that was under way at the stop is over
        else if (booOL462LampOffAfterStop)
            CheckLampOffAfterStop();
        else if (!strOL462RefusedCmd.isEmpty())
            ShowText(QStringLiteral("The light source did not confirm the %1: it was not done.")
                         .arg(OL462CommandName(strOL462RefusedCmd)),
                     vbOKOnly);
    });
}

QString FormCalHeaterControl::OL462CommandName(const QByteArray& letter)
{
    if (letter == "B")
        return QStringLiteral("lamp toggle");
    if (letter == "S")
        return QStringLiteral("shutter toggle");
    if (letter == "A")
        return QStringLiteral("aperture freeze");
    if (letter == "L")
        return QStringLiteral("new luminance");
    return QStringLiteral("colour temperature");
}

// The source answers a command it carries out with ACK ACK: a confirmed toggle or freeze
// changes the state kept here. No reply the source gives to "l" carries its lamp or shutter
// in the one- or two-character form the status is decoded from, so without this the lamp and
// shutter lines of a program would act on the state the window opened with.
void FormCalHeaterControl::TrackConfirmedOL462Command()
{
    if (strOL462Reply.size() < 2 || strOL462Reply.at(0) != kAck || strOL462Reply.at(1) != kAck)
        return;
    booOL462CommandConfirmed = true;
    if (strLastOL462Cmd == "B")
        booOL462LampOn = !booOL462LampOn;
    else if (strLastOL462Cmd == "S")
        booOL462ShutterOpen = !booOL462ShutterOpen;
    else if (strLastOL462Cmd == "A")
        booOL462ApertureSteady = true;  // a frozen aperture does not move
}

bool FormCalHeaterControl::ParseStatusByte(const QByteArray& data)
{
    bool decoded = false;
    Trap("error in sub ParseStatusByte", [&] {
        ListStatus->clear();
        QByteArray s = data.trimmed();
        s.replace(' ', QByteArray());
        if (s.isEmpty() || s.size() > 2)
            return;
        if (s.size() == 1)
            s.prepend('0');
        const int hi = StatusDigit(s.at(0)), lo = StatusDigit(s.at(1));
        if (hi < 0 || lo < 0)
            return;
        const int status = hi * 16 + lo;
        booOL462ApertureSteadyBefore = booOL462ApertureSteady;
        booOL462RampingBefore = booOL462Ramping;
        booOL462ShutterOpen = !(status & 64);
        booOL462LampOn = status & 16;
        booOL462ApertureSteady = !(status & 8);
        booOL462Ramping = status & 4;
        decoded = true;
        ListOL462State();
    });
    return decoded;
}

void FormCalHeaterControl::ListOL462State()
{
    ListStatus->addItem(QStringLiteral("Lamp ") + (booOL462LampOn ? "ON" : "OFF") + " - "
                        + (booOL462Ramping ? " ramping" : " steady"));
    ListStatus->addItem(QStringLiteral("     ---------"));
    ListStatus->addItem(QStringLiteral("Shutter ") + (booOL462ShutterOpen ? "Open" : "closed"));
    ListStatus->addItem(QStringLiteral("Aperture ") + (booOL462ApertureSteady ? "steady" : "moving"));
    ListStatus->addItem(QStringLiteral("     ---------"));
}

// No status was decoded: the "before" values move on all the same, the aperture keeps the
// state its last confirmed command gave it, and a luminance still moving between two
// readings is a ramp.
void FormCalHeaterControl::TakeConfirmedOL462Condition()
{
    booOL462ApertureSteadyBefore = booOL462ApertureSteady;
    booOL462RampingBefore = booOL462Ramping;
    // A reply without a luminance reads 0: nothing to compare.
    booOL462Ramping = douOL462fLBefore > 0 && douOL462fL > 0
                      && std::abs(douOL462fL - douOL462fLBefore) > kRampingShare * douOL462fL;
}

void FormCalHeaterControl::RecordOL462fL()
{
    douOL462fLBefore = douOL462fL;
    douOL462fL = LeadingNumber(QString::fromLatin1(strOL462Reply.mid(3, 13)));
    ListStatus->addItem(QString());
    ListStatus->addItem(QStringLiteral("fL: ") + GeneralText(douOL462fL));
}
