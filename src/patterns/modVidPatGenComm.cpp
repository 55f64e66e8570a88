// The pattern generator's link: port, send, reply collection, dispatch, connect and sign-off.
#include "patterns/modVidPatGenComm.h"

#include <utility>

#include "link/FormMyMessageBox.h"
#include "link/modRunsOnDevices.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "platform/CaughtReason.h"
#include "platform/SerialPort.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <limits>
#include <stdexcept>

namespace {

const QString CR = QStringLiteral("\r");

SerialPort* Port() { return MainForm().MSCommPatGen; }

// However the port closes (sign-off, time-out, a vanished device, the colorimeter taking
// it), the link's flag and the status line follow: a closed link never reads " OK".
void FollowPortClosing()
{
    static QPointer<SerialPort> followed;
    SerialPort* port = Port();
    if (followed == port)
        return;
    followed = port;
    QObject::connect(port, &SerialPort::closed, port, [] {
        gbooVPGCommPortOpen = false;
        if (!QCoreApplication::closingDown())
            ShowVideoControlStatus();
    });
    // A generator gone between exchanges (Quantum Data colours await no reply) ends the runs on
    // it at once; one gone while a reply is awaited is the exchange's to report.
    QObject::connect(port, &SerialPort::lost, port, [] {
        gbooPatGenPortLost = true;
        if (!gbooPatGenReplyAwaited && !gbooPatGenSendHeld && !QCoreApplication::closingDown())
            EndRunsOnThePatGen(kPatGenPortGone);
    });
}

// The port closed while a reply was awaited.
void PatGenPortClosedUnderExchange()
{
    if (gbooPatGenReplyAwaited)
        gPatGenLedger.Abandon(gstrPatGenReply);
    gbooPatGenReplyAwaited = false;
    gbooVPGCommPortOpen = false;
    const bool said = std::exchange(gbooPatGenLossEndedRun, false);
    if (!EndRunsOnThePatGen(kPatGenPortGone) && !said)
        ShowText("Pattern Generator Comm Port is not open, cannot get input from it.");
}

// The shape of the awaited reply, as the ledger owes it when the exchange is given up.
ReplyLedger::Shape g_patGenOwedShape;
// An acknowledgement nobody awaits comes within the generators' usual time-out.
constexpr qint64 kPatGenAckPatienceMs = 2000;

// A request goes out now (a held one once the debt is in); it awaits its reply from here.
void SendHeldOrGivenRequest(const QByteArray msg)   // a copy: the held one is cleared here
{
    gbooPatGenSendHeld = false;
    gstrPatGenHeldMsg.clear();
    giPatGenTickCount = 0;
    // A message that did not go out awaits no reply: its refusal is the one message.
    if (SendPatGenCommString(msg)) {
        gPatGenLedger.Attach(Port()->devicePath());
        gPatGenLedger.Sent(g_patGenOwedShape, qint64(giPatGenTimeoutTicks) * 50);
        gbooPatGenReplyAwaited = true;
        MainForm().tmrPatGenCommMsgAccum->start();
    }
}

// Bytes the generator sends: what it owes is taken off the front; the rest is returned.
QByteArray TakeOwedOff(QByteArray bytes)
{
    gPatGenLedger.DropOwed(bytes);
    return bytes;
}

// A tick while a request waits for the owed replies: they are taken as they come (anything
// else on the line then answers no request); once nothing is owed the request goes out.
void DrainBeforeHeldRequest(SerialPort* p)
{
    QTimer* timer = MainForm().tmrPatGenCommMsgAccum;
    if (!p->portOpen()) {
        gbooPatGenSendHeld = false;
        gstrPatGenHeldMsg.clear();
        PatGenPortClosedUnderExchange();
        return;
    }
    TakeOwedOff(p->input());
    if (gPatGenLedger.Owes()) {
        timer->start();
        return;
    }
    SendHeldOrGivenRequest(gstrPatGenHeldMsg);
}

QString HandshakingName(int mode)
{
    static const char* const names[] = {"None", "comXOnXoff", "comRTS", "comRTSXOnXOff"};
    return mode >= 0 && mode <= 3 ? QString::fromLatin1(names[mode]) : QString();
}

} // namespace

QString PatGenTrafficText(const QByteArray& bytes)
{
    if (!IsVideoSourceAnyAstro())
        return QString::fromLatin1(bytes);
    QString text;
    for (char c : bytes)
        text += ' ' + QString::number(quint8(c));
    return text;
}

void OpenPatGenCommPortIfFree(int& port)
{
    const int wanted = port;  // the argument may be giVPGCommPortNo itself
    try {
        afrmMain& f = MainForm();
        SerialPort* p = Port();
        FollowPortClosing();
        if (f.MSCommColormtr1->portOpen() && f.MSCommColormtr1->commPort() == wanted) {
            ShowText("Comm Port " + QString::number(wanted) + " is being used by the Colorimeter." + CR
                     + "Please select another port.");
            p->setPortOpen(false);
            gbooVPGCommPortOpen = false;
            giVPGCommPortNo = 0;
            return;
        }
        p->setPortOpen(false);
        gbooVPGCommPortOpen = false;
        // Another device owes nothing, and a request held for the last one goes nowhere.
        if (gPatGenLedger.Attach(SerialPort::DevicePathForPort(wanted)))
            ForgetPatGenDebt();
        // A port that does not exist or is busy leaves the link closed, silently.
        if (p->setCommPort(wanted) && p->setPortOpen(true)) {
            giVPGCommPortNo = wanted;
            gbooVPGCommPortOpen = true;
            gbooPatGenPortLost = false;
            gbooPatGenLossEndedRun = false;
        }
    } catch (...) {
        gbooVPGCommPortOpen = false;
    }
}

bool OpenPatGenCommPortWithSettings(const QString& settings)
{
    SerialPort* p = Port();
    try {
        if (!p->portOpen()) {
            if (giVPGCommPortNo < 1) {
                ShowText("The Comm Port Selected for the Pattern Generator is not recognized");
                return false;
            }
            OpenPatGenCommPortIfFree(giVPGCommPortNo);
        }
    } catch (...) {
        ShowText("The Comm Port Selected for the Pattern Generator is not recognized");
        return false;
    }
    if (!p->setSettings(settings)) {
        ShowText("The Baud Selected for the Pattern Generator is not supported by the PC");
        return false;
    }
    return true;
}

void SendMSCommPatGenMsg(const QByteArray& msg, int replyLength, int timeoutSeconds, long nextStep)
{
    SendMSCommPatGenMsg(msg, replyLength, timeoutSeconds, nextStep, ReplyLedger::Shape::Length(replyLength));
}

void SendMSCommPatGenMsg(const QByteArray& msg, int replyLength, int timeoutSeconds, long nextStep,
                         ReplyLedger::Shape owed)
{
    const long long ticks = 20LL * timeoutSeconds;
    if (ticks > std::numeric_limits<qint16>::max() || ticks < std::numeric_limits<qint16>::min()) {
        ShowText("There was an error in sub SendMSCommPatGenMsg");
        return;
    }
    // The request this one replaces still brings its reply: owed, not this one's.
    if (gbooPatGenReplyAwaited)
        gPatGenLedger.Abandon(gstrPatGenReply);
    gbooPatGenReplyAwaited = false;
    giPatGenReplyLength = replyLength;
    giPatGenTimeoutTicks = int(ticks);
    gePatGenNextStep = nextStep;
    giPatGenTickCount = 0;
    giPatGenDispatchAfterQuietTicks = 0;
    giPatGenQuietTicks = 0;
    gstrPatGenReply.clear();
    g_patGenOwedShape = owed;
    if (gPatGenLedger.Owes() && Port()->portOpen()) {
        // Sent once what the generator still owes is in: its bytes are no answer to this.
        gstrPatGenHeldMsg = msg;
        gbooPatGenSendHeld = true;
        MainForm().tmrPatGenCommMsgAccum->start();
        return;
    }
    SendHeldOrGivenRequest(msg);
}

void OwePatGenAcknowledgements(int count)
{
    gPatGenLedger.Attach(Port()->devicePath());
    gPatGenLedger.Owe(ReplyLedger::Shape::Length(1), kPatGenAckPatienceMs, count);
}

void ForgetPatGenDebt()
{
    gPatGenLedger.Forget();
    gbooPatGenSendHeld = false;
    gstrPatGenHeldMsg.clear();
}

bool SendPatGenCommString(const QByteArray& msg)
{
    SerialPort* p = Port();
    if (!p->portOpen()) {
        // Under a run: the run ends with one message, not one for each colour it would send.
        if (!EndRunsOnThePatGen(gbooPatGenPortLost ? kPatGenPortGone : kPatGenPortClosed))
            ShowText("PatGen Comm port must be opened for this feature to work.");
        return false;
    }
    if (!p->output(msg) && !p->portOpen()) {
        // The device went while writing (its loss may have been told already).
        EndRunsOnThePatGen(kPatGenPortGone);
        return false;
    }
    if (!gbooFrmVidPatGenCommSetupIsOpen)
        return true;
    VidPatGenTraffic& t = VPGTraffic();
    t.addLine("sent " + QString::number(msg.size()) + " chr(s): " + PatGenTrafficText(msg));
    QString info = p->settings() + "     " + "  handshaking=" + HandshakingName(p->handshaking());
    if (p->dtrEnable())
        info += "  DTR=on";
    if (p->rtsEnable())
        info += "  RTS=on";
    t.setBaudInfo(info);
    return true;
}

void PurgePatGenInput()
{
    // What was owed among the bytes purged is in.
    if (Port()->portOpen())
        TakeOwedOff(Port()->input());
}

void VPGCommAccumTimerSub()
{
    QTimer* timer = MainForm().tmrPatGenCommMsgAccum;
    SerialPort* p = Port();
    try {
        timer->stop();
        if (gbooPatGenSendHeld) {
            DrainBeforeHeldRequest(p);
            return;
        }
        ++giPatGenTickCount;
        // Once a reply of open length has begun, only its judgment after the quiet ticks ends
        // the exchange, however late it began.
        const bool replyBeingJudged = giPatGenDispatchAfterQuietTicks > 0 && !gstrPatGenReply.isEmpty();
        if (giPatGenTickCount > giPatGenTimeoutTicks && !replyBeingJudged) {
            // Its reply may still come, after the port is opened again too.
            gPatGenLedger.Abandon(gstrPatGenReply);
            gbooPatGenReplyAwaited = false;
            gstrChromaQueuedColorMsg.clear();
            if (p->portOpen())
                p->setPortOpen(false);
            gbooVPGCommPortOpen = false;
            // Under a run, its one message; the set-up window is for a hook-up that failed.
            if (EndRunsOnThePatGen(kPatGenSilent))
                return;
            ReportPatGenNotResponding();
            ShowVidPatGenCommSetupForm();
            return;
        }
        if (!p->portOpen()) {
            PatGenPortClosedUnderExchange();
            return;
        }
    } catch (...) {
        timer->stop();
        ShowText(WithCaughtReason("There was a comm error in VPGCommAccumTimerSub top subroutine"));
        return;
    }
    try {
        const QByteArray bytes = TakeOwedOff(p->input());
        if (!p->portOpen()) {
            PatGenPortClosedUnderExchange();
            return;
        }
        if (!bytes.isEmpty()) {
            gstrPatGenReply += bytes;
            if (gbooFrmVidPatGenCommSetupIsOpen)
                VPGTraffic().addLine("   reply " + QString::number(gstrPatGenReply.size()) + " chr(s): "
                                     + PatGenTrafficText(gstrPatGenReply));
            giPatGenQuietTicks = 0;
            if (gstrPatGenReply.size() >= giPatGenReplyLength) {
                GotVPGCommMsgNowRunNext();
                return;
            }
        } else if (giPatGenDispatchAfterQuietTicks > 0 && !gstrPatGenReply.isEmpty()
                   && ++giPatGenQuietTicks >= giPatGenDispatchAfterQuietTicks) {
            // A reply of open length has ended.
            GotVPGCommMsgNowRunNext();
            return;
        }
        timer->start();
    } catch (...) {
        timer->stop();
        ShowText(WithCaughtReason("There was an error in subroutine VPGCommAccumTimerSub bottom"));
    }
}

void GotVPGCommMsgNowRunNext()
{
    if (gbooPatGenReplyAwaited)
        gPatGenLedger.Answered();
    gbooPatGenReplyAwaited = false;
    try {
        switch (gePatGenNextStep) {
        case 0: SaveRecentPatGenCommSettingsStep(); break;
        case 1: AstroPingReceiveNowSetProgram(); break;
        case 3: AstroProgramResponseNowGetHDisplaySize(); break;
        case 4: AstroVG870_HSizeReceivedNowGetVDisplaySize(); break;
        case 5: AstroVSizeReceivedNowEraseWindow(); break;
        case 6: AstroWindowErasedNowDrawWindow(); break;
        case 7: AstroWindowSetNowSndColorCmd(); break;
        case 8: AstroWindowColorCmdSntNowSendColorData(); break;
        case 9: AstroColorDataSntNowMakeBoolOK(); break;
        case 11: GotChromaConnectResponse(); break;
        case 12:
        case 13: SavePatGenSettingsAndShowStatus(); break;
        case 14: GotChromaColorReply(); break;
        case 16: GotEnergyMasterHookupResponse(); break;
        default: break;
        }
    } catch (...) {
        ShowText(WithCaughtReason("error in sub GotVPGCommMsgNowRunNext"));
    }
}

void ReportPatGenNotResponding()
{
    QStringList lines{"The ' " + gstrProductName
                          + " ' program is set to control a pattern generator for automated color",
                      "and gamma tests.", ""};
    if (gbooVidHookupOnStartup) {
        lines << "The Pattern Generator is not responding, so we are turning the 'Auto-Hookup'"
              << "for the Pattern Generator to 'OFF'." << "";
        gbooVidHookupOnStartup = false;
    } else {
        lines << "The Pattern Generator is not responding." << "";
    }
    lines << "If you wish to link to the Pattern Generator now, please be sure the pattern"
          << "generator is hooked to the proper port and powered on. You may need to power"
          << "cycle the pattern generator. Then open the program menu item"
          << "'Setup / Video Pattern Generator', select the proper Pattern Generator,"
          << "select the proper comm port, and press the 'Connect' button." << ""
          << "If you wish to control the video manually, then go to the menu 'Setup / Video Pattern Generator'"
          << "and choose 'Manual Control'. Or, to use the PC screen for measurements, you may select 'Internal"
          << "Video - (This PC Screen)' in the same menu.";
    ShowText(lines.join(CR));
}

void ConnectPatternGenerator()
{
    if (gbooFrmVidPatGenCommSetupIsOpen)
        VPGTraffic().clearLines();
    SetMaxVideoLevel();
    // Only the make about to hook up can say it answered: an earlier make's " OK" must
    // not let colour frames out before this one's reply.
    gbooPatGenHookupInitialized = false;
    // A colour asked before this hook-up belongs to an earlier one.
    gstrChromaQueuedColorMsg.clear();
    switch (geVideoSource) {
    case 0:
    case 1:
        if (Port()->portOpen())
            Port()->setPortOpen(false);
        gbooVPGCommPortOpen = false;
        break;
    case 3: ConnectQuantumData801_802(); break;
    case 4: ConnectQuantumData881_882(); break;
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: ConnectAstroVG(); break;
    case 14: ConnectChromaVG(); break;
    case 15:
        giFlukeLastPattern = 1000;  // the first colour after a connect always goes out
        giFlukeLastVidaPercent = 1000;
        ConnectFluke54200();
        break;
    case 16: ConnectLeaderLT447(); break;
    case 18: ConnectEnergyMaster524_525_527(); break;
    default: break;
    }
}

void AbandonPatGenExchange()
{
    // No step runs later, no tick reports the port closed by the user, and no colour waits
    // for the next hook-up.
    MainForm().tmrPatGenCommMsgAccum->stop();
    // Its reply is still owed: a request after the port is opened again must not take it.
    if (gbooPatGenReplyAwaited)
        gPatGenLedger.Abandon(gstrPatGenReply);
    gbooPatGenReplyAwaited = false;
    gbooPatGenSendHeld = false;
    gstrPatGenHeldMsg.clear();
    gstrChromaQueuedColorMsg.clear();
}

bool IsPatGenColourUnacknowledged()
{
    return gbooPatGenReplyAwaited || gbooPatGenSendHeld || !gstrChromaQueuedColorMsg.isEmpty();
}

bool EndRunsOnThePatGen(const QString& why)
{
    if (!EndRunsOnDevice(RunDevice::PatternGenerator, RunDeviceName(RunDevice::PatternGenerator) + " " + why))
        return false;
    ShowText(PatGenStoppedText(why));
    return true;
}

QString PatGenStoppedText(const QString& why)
{
    return GetPatGenName(geVideoSource) + " Pattern Generator: " + why + "." + CR + "The test was stopped.";
}

void DisconnectPatternGeneratorCommPort()
{
    try {
        SerialPort* p = Port();
        AbandonPatGenExchange();
        if (p->portOpen()) {
            if (IsVideoSourceAnyAstro() || geVideoSource == 18)
                SendPatGenCommString(QByteArray(1, '\x04'));
            else if (geVideoSource == 16)
                SendPatGenCommString("@COM,0\r\n");
            gbooVPGCommPortOpen = false;
            p->setPortOpen(false);
            // A run on the generator cannot go on without it.
            EndRunsOnThePatGen(kPatGenPortClosed);
        }
        if (gbooFrmVidPatGenCommSetupIsOpen)
            VPGTraffic().setPortText("select comm port");
    } catch (...) {
        ShowText(WithCaughtReason("Error in sub DisconnectPatternGeneratorCommPort"));
    }
}
