#include "link/modCommCode.h"

#include "flicker/modFFTcal.h"
#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "link/HeadLinkFaults.h"
#include "link/ReplyLedger.h"
#include "link/modDeviceStore.h"
#include "link/modHeadReadings.h"
#include "mainwindow/afrmMain.h"
#include "link/modParse_xyy.h"
#include "link/modRunsOnDevices.h"
#include "platform/AppVersion.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/Shape.h"
#include "platform/TimeSeam.h"

#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <optional>

namespace {
const QString CR = QStringLiteral("\r");
const QString LF = QStringLiteral("\n");

QString Latin1(const QByteArray& b) { return QString::fromLatin1(b); }

// The message without its carriage return, as the reports print it.
QString LastMsgWithoutCR() { return Latin1(gstrClmtrLastMsg.left(gstrClmtrLastMsg.size() - 1)); }

QString VersionText()
{
    return QStringLiteral("%1.%2.%3").arg(App_Major).arg(App_Minor).arg(App_Revision);
}

// Runs and stores that span several exchanges end with the link's failure on theirs.
void TellWindowsTheLinkGaveUp(const QString& why) { EndRunsOnDevice(RunDevice::Head, why); }

// The head no longer answers: its file box empties, its last reading greys and the title stops
// naming it, until a head answers with its start-up string again.
void ShowTheHeadAsLost()
{
    afrmMain& f = MainForm();
    gbooStartupStringReceived = false;
    f.txtCurrentMainFormCalFileName->setText(QString());
    f.ShowLastReadingAsStale();
    ForgetHeldHeadReading();
    AddNoteToMainFormCaption(QString());
}

QString HeadPortDevice()
{
    SerialPort* port = MainForm().MSCommColormtr1;
    return port->portOpen() ? port->devicePath() : QString();
}

// The request the link holds back until an abandoned reply is in (or past its time).
bool gbooSendDeferred = false;

QTimer& DeferredSendTimer();

// Polls the port while a request waits: the abandoned reply's bytes are dropped as they come.
void DeferredSendTick()
{
    afrmMain& f = MainForm();
    if (!gbooSendDeferred)
        return;
    if (!gbooWaitingForClmtrReply) {   // abandoned in turn (Stop, Hold, a run's end)
        gbooSendDeferred = false;
        return;
    }
    if (f.Is_USB_gSN_Valid_or_Comm_Port_Open()) {
        QByteArray got = f.MSCommColormtr1->input();
        DropAbandonedReplyBytes(got);
        if (IsAbandonedReplyStillDue()) {
            DeferredSendTimer().start();
            return;
        }
    }
    gbooSendDeferred = false;
    // The port closed while the request waited for what the head still owed it.
    if (!f.Is_USB_gSN_Valid_or_Comm_Port_Open()) {
        ReportCommPortClosedUnderExchange();
        return;
    }
    SendMsgToColorimeterAndStartAccumTimer(gstrClmtrLastMsg);
}

QTimer& DeferredSendTimer()
{
    static QTimer* timer = [] {
        auto* t = new QTimer(&MainForm());
        t->setObjectName("tmrDeferredClmtrSend");
        t->setSingleShot(true);
        t->setInterval(50);
        QObject::connect(t, &QTimer::timeout, t, [] { DeferredSendTick(); });
        return t;
    }();
    return *timer;
}

// A request held back by the busy rule: it goes out when the exchange on its way ends.
struct HeldSend {
    QByteArray cmd, msg;
    int replyLen = 0;
    long nextStep = 0;
    bool binary = false;
};
std::deque<HeldSend>& HeldSends()
{
    static std::deque<HeldSend> held;
    return held;
}

QTimer& HeldSendTimer();

// The exchange the link is busy with: awaited, waiting to go out, resent after a time-out,
// or paused before a bad reply's resend.
bool IsClmtrExchangeBusy()
{
    afrmMain& f = MainForm();
    return gbooWaitingForClmtrReply || gbooSendDeferred || f.timPauseAndReRunQCmd->isActive()
           || f.tmrWaitForMsgToClear->isActive() || (HeadReplyLedger().OnItsWay() && f.tmrAccumCommMsg->isActive());
}

// The exchange already on its way asks for the same reply with the same step next.
bool IsSameExchangeOnItsWay(const QByteArray& cmd, long nextStep)
{
    return gbooWaitingForClmtrReply && cmd == gstrClmtrLastCmd && nextStep == geResponseCascadeStep
           && (gbooSendDeferred || MainForm().tmrAccumCommMsg->isActive());
}

bool IsHeldAlready(const QByteArray& cmd, long nextStep)
{
    return std::any_of(HeldSends().begin(), HeldSends().end(),
                       [&](const HeldSend& h) { return h.cmd == cmd && h.nextStep == nextStep; });
}

void Hold(const QByteArray& cmd, const QByteArray& msg, int replyLen, long nextStep)
{
    HeldSends().push_back({cmd, msg, replyLen, nextStep, glngClmtrBinarySend != 0});
    HeldSendTimer().start();
}

// The request becomes the exchange on its way and goes out, or waits for what the head owes.
void GoOut(const QByteArray& cmd, const QByteArray& msg, int replyLen, long nextStep)
{
    // The reply to an earlier request may still come: it is nobody's now, and this request
    // goes out once it is in (dropped) or long overdue.
    if (gbooClmtrReplyOutstanding)
        AbandonReplyInProgress();
    gstrClmtrLastCmd = cmd;
    gbooNameListWindowWarned = false;
    if (cmd.startsWith("J8"))
        gintAutoRangeAnswersPending = 0;  // this exchange awaits that answer itself
    gbooWaitingForClmtrReply = true;
    geResponseCascadeStep = nextStep;
    gintClmtrExpectedReplyLen = replyLen;
    gstrClmtrLastMsg = msg + '\r';
    ++glngClmtrExchangeAsked;
    if (IsAbandonedReplyStillDue() && MainForm().Is_USB_gSN_Valid_or_Comm_Port_Open()) {
        MainForm().tmrAccumCommMsg->stop();
        gbooSendDeferred = true;
        DeferredSendTimer().start();
        return;
    }
    gbooSendDeferred = false;
    SendMsgToColorimeterAndStartAccumTimer(gstrClmtrLastMsg);
}

// The exchange that held a request back has ended (answered, or given up to a resend's
// last time-out): the request goes out now, in the order it was asked for.
void HeldSendTick()
{
    if (HeldSends().empty()) {
        HeldSendTimer().stop();
        return;
    }
    if (IsClmtrExchangeBusy())
        return;
    const HeldSend h = HeldSends().front();
    HeldSends().pop_front();
    if (HeldSends().empty())
        HeldSendTimer().stop();
    glngClmtrBinarySend = h.binary ? 1 : 0;
    GoOut(h.cmd, h.msg, h.replyLen, h.nextStep);
    glngClmtrBinarySend = 0;
    ShowText("It will be sent now, the comm was received or timed out", vbOKOnly);
}

QTimer& HeldSendTimer()
{
    static QTimer* timer = [] {
        auto* t = new QTimer(&MainForm());
        t->setObjectName("tmrHeldClmtrSend");
        t->setInterval(50);
        QObject::connect(t, &QTimer::timeout, t, [] { HeldSendTick(); });
        return t;
    }();
    return *timer;
}

void BookkeepingSend(const QByteArray& cmd, const QByteArray& msg, int replyLen, long nextStep)
{
    // A second send of the request on its way (or held) would start a second chain of replies.
    if (IsSameExchangeOnItsWay(cmd, nextStep) || IsHeldAlready(cmd, nextStep))
        return;
    if (cmd != gstrClmtrLastCmd && gbooWaitingForClmtrReply) {
        ShowText("We are waiting for a response from the previous command", vbOKOnly);
        // The tick kept running while the box was up; the reply may have come meanwhile.
        // If not, the request is held, never lost: it goes out when that exchange ends.
        if (gbooWaitingForClmtrReply) {
            Hold(cmd, msg, replyLen, nextStep);
            return;
        }
        ShowText("It will be sent now, the comm was received or timed out", vbOKOnly);
    } else if (!HeldSends().empty() && cmd == gstrClmtrLastCmd && nextStep == geResponseCascadeStep) {
        // A loop repeating its request (the live reading) lets a held request go first.
        Hold(cmd, msg, replyLen, nextStep);
        return;
    }
    GoOut(cmd, msg, replyLen, nextStep);
}
} // namespace

bool IsClmtrSendDeferred() { return gbooSendDeferred && gbooWaitingForClmtrReply; }

bool IsClmtrSendHeld() { return !HeldSends().empty(); }

void DropHeldClmtrSends()
{
    HeldSends().clear();
    HeldSendTimer().stop();
}

ReplyLedger& HeadReplyLedger()
{
    static ReplyLedger ledger;
    return ledger;
}

bool IsAbandonedReplyStillDue() { return HeadReplyLedger().Owes(); }

void NoteClmtrReplyComplete()
{
    glngClmtrExchangeAnswered = glngClmtrExchangeAsked;
    gbooClmtrReplyOutstanding = false;
    // Each earlier send of this exchange may still be answered: those replies are owed and dropped.
    HeadReplyLedger().Answered();
}

void ForgetAbandonedReplies()
{
    // A reply on its way that nothing collects any more is owed like any abandoned one; one
    // still collected goes on to its own exchange.
    if (gbooClmtrReplyOutstanding && !(gbooWaitingForClmtrReply && MainForm().tmrAccumCommMsg->isActive()))
        AbandonReplyInProgress();
    HeadReplyLedger().Attach(HeadPortDevice());
}

void AbandonReplyInProgress()
{
    const QByteArray inHand = gstrAccumCommMsg[0];
    gstrAccumCommMsg[0].clear();
    gbooClmtrReplyOutstanding = false;
    // A flicker stream stops at "X" mid-frame: nothing of it is owed.
    if (geResponseCascadeStep == 44)
        HeadReplyLedger().Dropped();
    else
        HeadReplyLedger().Abandon(inHand);
}

void DropAbandonedReplyBytes(QByteArray& got) { HeadReplyLedger().DropOwed(got); }

QString NowText() { return DesktopMomentText(CurrentDateTime()); }

void SendCmdToColorimeterAndSetResponseCascade(const QByteArray& cmd, int replyLen, long nextStep)
{
    BookkeepingSend(cmd, cmd, replyLen, nextStep);
}

void SendBinaryCmdToColorimeterAndSetResponseCascade(const QByteArray& block, int replyLen, long nextStep)
{
    glngClmtrBinarySend = 1;
    BookkeepingSend(block, block, replyLen, nextStep);
    glngClmtrBinarySend = 0;
}

void SendMsgToColorimeterAndStartAccumTimer(const QByteArray& msg)
{
    afrmMain& f = MainForm();
    f.tmrAccumCommMsg->stop();
    if (f.Is_USB_gSN_Valid_or_Comm_Port_Open()) {
        PurgeAndSendRawMsgToColorimeter(msg);
        gbooClmtrReplyOutstanding = true;
        // First send or resend: its reply is awaited as long as the link's own patience.
        HeadReplyLedger().Attach(HeadPortDevice());
        HeadReplyLedger().Sent(ReplyLedger::Shape::Length(gintClmtrExpectedReplyLen), ClmtrPatienceMs(),
                               glngClmtrExchangeAsked);
        // The purge cut short any flicker frame being collected: the stream resumes at a new frame.
        gstrAccumFlickerMsg[0].clear();
        f.tmrAccumCommMsg->start();
    } else {
        ReportCommPortNotOpenAtSend(1);
    }
}

void SendUnawaitedMsgToColorimeter(const QByteArray& msg)
{
    if (!MainForm().Is_USB_gSN_Valid_or_Comm_Port_Open()) {
        ReportCommPortNotOpenAtSend(1);
        return;
    }
    // Collecting on would wait for the previous exchange's length and resend its command.
    if (gbooClmtrReplyOutstanding)
        AbandonReplyInProgress();
    gbooWaitingForClmtrReply = false;
    geResponseCascadeStep = 52;   // no handler
    StopBadReplyPauseTimers();
    gbooFlickerRunning = false;
    gstrAccumFlickerMsg[0].clear();
    PurgeAndSendRawMsgToColorimeter(msg);
}

void PurgeAndSendRawMsgToColorimeter(const QByteArray& msg)
{
    afrmMain& f = MainForm();
    f.tmrAccumCommMsg->stop();
    if (f.Is_USB_gSN_Valid_or_Comm_Port_Open()) {
        f.PurgeMScommColormtr1Input_buffer();
        gintClmtrSilentTicks = 0;
        WriteMsgToColorimeterCommPort(msg);
    } else {
        ReportCommPortNotOpenAtSend(2);
    }
}

void WriteMsgToColorimeterCommPort(const QByteArray& msg)
{
    SerialPort* port = MainForm().MSCommColormtr1;
    if (msg.isEmpty() || !port->portOpen())
        return;
    // Text and binary messages are both bytes on the wire; a write error loses the message.
    port->output(msg);
}

void SendStopCmdToColorimeter()
{
    if (MainForm().Is_USB_gSN_Valid_or_Comm_Port_Open())
        PurgeAndSendRawMsgToColorimeter(QByteArray("X\r"));
}

void StopBadReplyPauseTimers()
{
    afrmMain& f = MainForm();
    f.timPauseAndReRunQCmd->stop();
    f.tmrWaitForMsgToClear->stop();
}

void OpenColorimeterCommPort()
{
    const int n = gintMScommColormtr1PortNo;
    if (n <= 0 || n == 255)
        return;
    SerialPort* port = MainForm().MSCommColormtr1;
    QString message;
    if (port->portOpen() && !port->setPortOpen(false))
        message = "Com Error: Error caused by trying to close MScommColormtr1";
    else if (!port->setCommPort(n))
        message = QStringLiteral("Com Error: Error caused by setting MSCommColormtr1.CommPort = %1").arg(n);
    else if (!port->setPortOpen(true))
        message = QStringLiteral("Com Error: Error caused by setting MSCommColormtr1.PortOpen where port no =  %1").arg(n);
    if (message.isEmpty()) {
        gbooClmtrHookedUp = true;
        ForgetAbandonedReplies();
        return;
    }
    ShowText(message, vbOKOnly);
    ReportCommPortNotOpenAtSend(3);
}

void InitializePublicCommVariables()
{
    // The link starts over: a reply still coming answers nothing asked from now on, so it is
    // owed (less what is in of it) and the next request waits for it.
    if (gbooClmtrReplyOutstanding)
        AbandonReplyInProgress();
    gintClmtrSilentTicks = 0;
    gstrAccumCommMsg[0].clear();
    gstrAccumFlickerMsg[0].clear();
    ForgetAbandonedReplies();
    gbooSendDeferred = false;
    DropHeldClmtrSends();
    gbooContinuousMeasure = false;
    gdouRaw_x = gdouRaw_y = gdouRaw_Y = 0;
    gdouRawX = gdouRawY = gdouRawZ = 0;
    ForgetHeldHeadReading();
    gbooClmtrHookedUp = false;
    gbooFlickerRunning = false;
    gintBadMeasReplyCount = 0;
    gintBadReadingRepliesInARow = 0;
    geResponseCascadeStep = 52;
    gstrClmtrLastMsg.clear();
    gintClmtrExpectedReplyLen = 0;
    gintClmtrRange[0] = 0;
    gintFlickerRangeLastUsed[0] = 0;
    gintFlickerRangeChangeCountdown[0] = 0;
    glngFFT_GraphLeft = glngFFT_GraphTop = glngFFT_GraphRight = glngFFT_GraphHeight = 0;
    gbooGrabOneFlickerCalRatio = false;
    gbooUseFlickerCal = false;
    gbooFFTcalModeRunning = false;
    gbooGotFlickerCalRange2 = false;
    gbooGotFlickerCalRange4 = false;
    gbooGotFlickerCalRange6 = false;
    gbooFFT_CalArraysLoaded = false;
    geFFT_TimerStep = 2;
    glngWaitThenRunRoutine = 0;
}

namespace {
// The link has no port to the head any more: the exchange, held sends and the runs on the head
// end before any box waits for the user; the port's label for the message.
QString EndTheExchangeOnAPortGone()
{
    afrmMain& f = MainForm();
    const int n = gintMScommColormtr1PortNo;
    // The exchange ends here: nothing will answer a message that never went out, and a
    // waiting flag left set would make every later command wait behind it.
    gbooWaitingForClmtrReply = false;
    gintClmtrResendCount = 0;
    ForgetAbandonedReplies();
    DropHeldClmtrSends();
    TellWindowsTheLinkGaveUp(kHeadPortClosedReason);
    f.TurnOffMeasurementProcess();
    ShowTheHeadAsLost();
    if (n < 0)
        return QStringLiteral("Port Closed");
    return n == 255 ? QStringLiteral("USB Port. Perhaps unplug and re-plug USB connecton.")
                    : QStringLiteral("Comm Port %1").arg(n);
}

// Cancel on the port's message asks for the details of the exchange that failed.
void ShowPortGoneDetails(const QString& label)
{
    afrmMain& f = MainForm();
    ShowText("Com failed to receive expected bytes" + NowText() + CR + "Message Sent: " + LastMsgWithoutCR() + CR
                 + "Number of Bytes Expected = " + QString::number(gintClmtrExpectedReplyLen) + CR
                 + "Number of Bytes Received" + QString::number(gstrAccumCommMsg[0].size()) + CR + CR
                 + gstrProductName + " Program Version: " + VersionText() + CR + LF
                 + "Please Select a port from the menu: '" + f.mnuHeadingMainComm->title() + "' ." + CR + LF
                 + "The port previously used was: " + label,
             vbOKOnly);
}
} // namespace

void ReportCommPortNotOpenAtSend(int code)
{
    afrmMain& f = MainForm();
    const int n = gintMScommColormtr1PortNo;
    const QString label = EndTheExchangeOnAPortGone();
    int answer;
    if (n < 0) {
        answer = ShowText("Choose a Comm Port for the Colorimeter.", vbOKCancel);
    } else if (n == 0) {
        answer = ShowText("USB port Not Connecting.", vbOKCancel);
    } else {
        f.MainCommMenuScrollDown();
        answer = ShowText(QStringLiteral("Error: %1.  We are trying to automatically connect to a Colorimeter, but")
                                  .arg(code)
                              + CR + "the Colorimeter is not responding (on " + label + ").",
                          vbOKCancel);
    }
    if (answer != vbOK)
        ShowPortGoneDetails(label);
}

void ReportCommPortClosedUnderExchange()
{
    afrmMain& f = MainForm();
    // A hook-up waiting behind the exchange has no port to go out on: this message says it all.
    f.TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt->stop();
    const QString label = EndTheExchangeOnAPortGone();
    f.MainCommMenuScrollDown();
    if (ShowText("The Colorimeter's port closed while its reply was awaited (on " + label + ").", vbOKCancel) != vbOK)
        ShowPortGoneDetails(label);
}

namespace {
QString HeadPortLabel()
{
    const int n = gintMScommColormtr1PortNo;
    return n == 255  ? QStringLiteral("USB Port")
           : n == -1 ? QStringLiteral("Comm Port Closed")
           : n == 0  ? QStringLiteral("USB Not Finding Colorimeter")
                     : QStringLiteral("Comm Port %1").arg(n);
}
} // namespace

namespace {
// The reading's reply to hand: its error code, or none when it is garbage.
std::optional<char> ReadingErrorCode()
{
    const int n = gintClmtrExpectedReplyLen;
    if (!IsColorimeterResponseValid() || n < 3 || gstrAccumCommMsg[0].at(n - 3) != '<')
        return std::nullopt;
    return gstrAccumCommMsg[0].at(n - 2);
}
} // namespace

bool GaveUpOnRepeatedBadReadings()
{
    const QByteArray& cmd = gstrClmtrLastCmd;
    if (cmd != "N5" && cmd != "N6" && cmd != "N7")
        return false;
    const std::optional<char> code = ReadingErrorCode();
    if (code && !IsFlaggedErrorByte(*code)) {
        gintBadReadingRepliesInARow = 0;
        return false;
    }
    if (++gintBadReadingRepliesInARow < kBadReadingRepliesBeforeGivingUp)
        return false;   // the run's own handling of one bad reply
    ReportRepeatedBadReadings();
    return true;
}

void ReportRepeatedBadReadings()
{
    gintBadReadingRepliesInARow = 0;
    const std::optional<char> code = ReadingErrorCode();
    const QString codeText = code ? "'" + QString(QChar::fromLatin1(*code)) + "'" : QString();
    // Nothing more goes to the head: a resend still armed would start another round.
    StopBadReplyPauseTimers();
    DropHeldClmtrSends();
    // The link gave up on the head: what it last measured well is no reading of it now, and
    // no run starts on it until it is hooked up again.
    ShowTheHeadAsLost();
    TellWindowsTheLinkGaveUp(code ? kHeadErrorCodeReason + " " + codeText : kHeadGarbageReason);
    ShowText("We got several bad responses" + CR + "The colorimeter answered the reading with "
                 + (code ? "error code " + codeText : QStringLiteral("garbage")) + " (on " + HeadPortLabel() + ").",
             vbOKOnly);
}

void ReportGarbledStartupReply() { ReportGarbledHookUpReply(HeadRequestText()); }

namespace {
// A hook-up's reply it cannot go on with: nothing of it is taken, and the message says how to
// hook the head up again.
void ReportFailedHookUpReply(const QString& request, const QString& answer, const QString& why)
{
    afrmMain& f = MainForm();
    if (f.txtCurrentMainFormCalFileName->text().contains("seeking"))
        f.txtCurrentMainFormCalFileName->clear();
    TellWindowsTheLinkGaveUp(why);
    ShowText("The colorimeter answered " + request + " with " + answer + " (on " + HeadPortLabel() + ")." + CR
                 + "Choose its port again in the menu '" + f.mnuHeadingMainComm->title() + "' to hook it up.",
             vbOKOnly);
}
} // namespace

void ReportGarbledHookUpReply(const QString& request)
{
    ReportFailedHookUpReply(request, QStringLiteral("garbage"), kHeadGarbageReason);
}

QString HeadFileRequestText(int fileNo) { return QStringLiteral("the request for cal file %1").arg(fileNo); }

QString HeadRequestText()
{
    const QByteArray& cmd = gstrClmtrLastCmd;
    if (cmd == "P4")
        return QStringLiteral("the start-up request");
    // After "D1" the file's number goes out as one byte.
    if (cmd.size() == 1)
        return HeadFileRequestText(static_cast<unsigned char>(cmd.at(0)));
    return "the command '" + Latin1(cmd).trimmed() + "'";
}

bool HeadRefusedTheRequest(bool hookUp)
{
    const QByteArray& reply = gstrAccumCommMsg[0];
    const int n = gintClmtrExpectedReplyLen;
    if (n < 3 || reply.size() < n || reply.at(n - 3) != '<' || reply.at(n - 1) != '>' || reply.at(n - 2) == '0')
        return false;
    const QString code = "'" + QString(QChar::fromLatin1(reply.at(n - 2))) + "'";
    const QString answer = "error code " + code;
    if (hookUp) {
        // No head is hooked up: what it said before this reply names none.
        ShowTheHeadAsLost();
        ReportFailedHookUpReply(HeadRequestText(), answer, kHeadErrorCodeReason + " " + code);
        return true;
    }
    // The chain that asked ends here, and the runs on the head with it, before the message waits.
    TellWindowsTheLinkGaveUp(kHeadErrorCodeReason + " " + code);
    ShowText("The colorimeter answered " + HeadRequestText() + " with " + answer + " (on " + HeadPortLabel() + ").",
             vbOKOnly);
    return true;
}

void ReportColorimeterNotResponding()
{
    afrmMain& f = MainForm();
    ShowTheHeadAsLost();
    const QString label = HeadPortLabel();
    // The failed exchange as it stood, for the details; then the runs on the head end (a lamp or
    // heater a run drives goes to its safe state) before any box waits for the user.
    const QString sent = LastMsgWithoutCR();
    const QByteArray got = gstrAccumCommMsg[0];
    const int expected = gintClmtrExpectedReplyLen, retries = gintClmtrResendCount;
    gintClmtrResendCount = 0;   // the next exchange counts its own resends
    // Every send's reply may still come, however late: owed, and nothing asked for goes out now.
    AbandonReplyInProgress();
    DropHeldClmtrSends();
    // A flicker stream the head stopped sending is over: nothing waits for it to be turned off.
    gbooFlickerRunning = false;
    TellWindowsTheLinkGaveUp(kHeadSilentReason);
    const int answer = ShowText("This program attempted to auto hookup with the colorimeter." + CR
                                    + "The Colorimeter is not responding (on " + label + ").",
                                vbOKCancel);
    if (answer != vbOK) {
        ShowText(label + " is selected. The PC failed to receive expected bytes." + CR + CR
                     + "Message Sent: " + sent + CR
                     + "Message Received: " + Latin1(got) + CR
                     + "Number of Bytes Expected = " + QString::number(expected) + CR
                     + "Number of Bytes Received" + QString::number(got.size()) + CR
                     + "ReTry Count: " + QString::number(retries) + CR
                     + "Time Meas Btn  : " + (gvarTimeMeasBtn.isValid() ? DesktopMomentText(gvarTimeMeasBtn) : QString()) + CR
                     + "Time of Failure: " + NowText() + CR + CR
                     + "Please check that the proper Comm Port is selected." + CR
                     + "   .. Menu: " + f.mnuHeadingMainComm->title() + " / Comm# (# to which the Colorimeter is attached." + CR + CR
                     + "If the Comm Port is correctly chosen, Please Try the Command Again." + CR + CR
                     + "If the problem persists, please check that" + CR
                     + "   The Colorimeter is Connected to the Serial Comm Plug." + CR
                     + "   The Colorimeter is Connected to Power (USB Style 5v Power Plug)." + CR + CR
                     + "As an extreme troubleshooting measure, you may:" + CR
                     + "  1. Check the device the Comm number names (shown when pointed at in the menu):" + CR
                     + "     a USB head is listed under /dev/serial/by-id; menu " + f.mnuHeadingMainComm->title()
                     + " / CommHigh# tells how the numbers are kept." + CR
                     + "  2. Unplug and replug power to the colorimeter." + CR
                     + "  3. Quit and Restart the " + gstrProductName + " Colorimeter Program." + CR
                     + "  4. Restart the PC." + CR + CR
                     + " " + gstrProductName + "  v " + VersionText(),
                 vbOKOnly);
    }
}

void FlashCommActivityLamp()
{
    afrmMain& f = MainForm();
    f.shpCommFlash2->setFillColor(0x8080FF);
    f.tmrCommFlash->start();
}
