// The reference instrument's link: send, reply collection, dispatch, failure, port and hook-up.
#include "calmake/modCommRefClmtr.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "link/FormMyMessageBox.h"
#include "link/modQfloat.h"
#include "link/modRunsOnDevices.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

SerialPort* Port() { return MainForm().MSCommRefClmtr; }

// The maker's reply handlers run only while it is loaded.
FormCalFileMakeGeneral* Maker() { return gbooFormCalFileMakeGeneralIsOpen ? &FormCalFileMakeGeneralInstance() : nullptr; }

int ClampToInt16(long long v)
{
    return int(std::clamp<long long>(v, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

// Every run that reads the reference instrument ends as its Stop ends it.
void EndRunsOnTheReference(const QString& why) { EndRunsOnDevice(RunDevice::ReferenceInstrument, why); }

// The instrument is lost or let go: its exchange and the run waiting on it end, and its
// hook-up with them.
void EndRefClmtrExchangeAndRun(const QString& why)
{
    MainForm().tmrCommRefClmtrMsgAccum->stop();
    AbandonRefClmtrExchange();
    EndRunsOnTheReference(why);
    if (FormCalFileMakeGeneral* maker = Maker())
        maker->ClearRefClmtrDataBecauseOfCommFailure();
    if (gbooFrmCalFileMakeRefClmtrSetupIsOpen)
        ClearRefClmtrStuffBecauseOfCommFailureOrNewRefClmtrChoice();
    gbooRefClmtrHookupComplete = false;
}

} // namespace

QString RefClmtrReplyText(const QByteArray& reply) { return QString::fromLatin1(reply); }

bool IsRefClmtrCommPortOpen() { return Port()->portOpen(); }

void CloseRefClmtrCommPort()
{
    // Closed on the user's word: an exchange still awaited ends here quietly, with the run
    // waiting on it; only a port closed under the link is reported by the tick.
    const bool referenceRunOn = gbooCalAutoSequenceOn && !gbooCalRunMeasuresUUT && IsRefClmtrCommPortOpen();
    if (MainForm().tmrCommRefClmtrMsgAccum->isActive() || referenceRunOn)
        EndRefClmtrExchangeAndRun(QStringLiteral("reference let go"));
    if (IsRefClmtrCommPortOpen())
        Port()->setPortOpen(false);
}

bool RefClmtrStepIsCS2000(long step) { return (step >= 7 && step <= 13) || (step >= 19 && step <= 22); }

QString RefClmtrDeviceName()
{
    switch (geRefClmtrType) {
    case 1: return QStringLiteral("reference colorimeter head");
    case 2: return QStringLiteral("PR-650");
    case 4: return QStringLiteral("CS-2000");
    default: return QStringLiteral("Reference Colorimeter");
    }
}

QString RefClmtrReplyForMessage(const QByteArray& reply)
{
    // A line's end is no part of what was said; any other byte that is not printable is quoted
    // by its value, so garbage shows as what came, never as nothing.
    QByteArray bytes = reply.left(40);
    while (bytes.endsWith('\r') || bytes.endsWith('\n'))
        bytes.chop(1);
    QString text;
    for (char c : bytes) {
        const quint8 b = quint8(c);
        if (b >= 0x20 && b < 0x7F)
            text += QLatin1Char(c);
        else
            text += "\\x" + QString::number(b, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
    return text;
}

std::optional<double> RefClmtrReadingNumber(const QString& field)
{
    const QString t = field.trimmed();
    if (!std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const double v = DeviceCDbl(t);
    if (!gbooCDblOK || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// ---- send, tick, dispatch

namespace {
// A message held back behind a reply still owed, written once that reply is in.
bool g_sendHeld = false;
QByteArray g_heldMsg;
// The least time the instrument takes to answer the message sent or held back, counted from
// the last request written.
qint64 g_soonestMs = 0;
qint64 g_lastWriteMs = 0;

// A PR-650 scan: a header line and 101 records.
constexpr int kPR650ScanLines = 102;

// How the awaited reply ends, for what is owed when its exchange is given up. A CS-2000 "MEAS,1"
// brings two lines: its start and, the measuring time later, its end.
ReplyLedger::Shape ReplyShape(long step, int replyLen)
{
    if (RefClmtrStepIsCS2000(step))
        return ReplyLedger::Shape::ClosedBy('\r', step == 19 ? 2 : 1);
    if (geRefClmtrType == 2)
        return ReplyLedger::Shape::ClosedBy('\n', step == 5 ? kPR650ScanLines : 1);
    return ReplyLedger::Shape::Length(replyLen);
}

// What the link knows of the instrument: a PR-650 reading or scan takes its time. Its
// acknowledgements, status and serial number come at once, as do the CS-2000's replies but
// the end of a measurement, whose time it announces itself.
qint64 SoonestAnswerMs(long step, qint64 announcedMs)
{
    const bool pr650Reading = geRefClmtrType == 2 && (step == 2 || step == 3 || step == 5);
    return std::max(announcedMs, pr650Reading ? kPR650SoonestReadingMs : 0);
}

// Both instruments answer in lines: a stale reply is dropped line by line.
ReplyLedger::Shape StaleLine() { return ReplyLedger::Shape::ClosedBy(RefClmtrStepIsCS2000(geRefClmtrNextStep) ? '\r' : '\n'); }

// Bytes in sooner after the request than the instrument can answer it are no answer to it:
// lines owed to earlier requests (the device held them past their exchange, or the link
// forgot it on another hook-up), dropped whole as they come. The reply in hand came sooner
// still; the real answer is awaited within the exchange's own time-out.
void DropStaleReplies(QByteArray& got)
{
    if (!gRefClmtrLedger.TooSoonForAnswer())
        return;
    got.prepend(gstrRefClmtrReply);
    gstrRefClmtrReply.clear();
    while (!got.isEmpty()) {
        gRefClmtrLedger.Owe(StaleLine(), 1000LL * giRefClmtrTimeoutSec);
        gRefClmtrLedger.DropOwed(got);
    }
}

void WriteRefClmtrMsg(const QByteArray& msg)
{
    SerialPort* p = Port();
    // Bytes still here answer nothing asked now: owed ones are counted off, the rest dropped.
    // An empty message awaits more of the reply in hand, which is kept.
    if (!msg.isEmpty()) {
        QByteArray stray = p->input();
        gRefClmtrLedger.DropOwed(stray);
    }
    g_sendHeld = false;
    g_heldMsg.clear();
    ++glngRefClmtrSendCount;
    gstrRefClmtrReply.clear();
    giRefClmtrTickCount = 0;
    const qint64 now = TimeSeam::NowMs();
    if (!msg.isEmpty())
        g_lastWriteMs = now;
    gRefClmtrLedger.Sent(ReplyShape(geRefClmtrNextStep, giRefClmtrReplyLength), 1000LL * giRefClmtrTimeoutSec, 0,
                         std::max<qint64>(0, g_soonestMs - (now - g_lastWriteMs)));
    if (!msg.isEmpty())
        p->output(msg);
}

// The reply is whole: by its line for a CS-2000 and a PR-650 reading, by its length otherwise.
bool RefClmtrReplyComplete(const QByteArray& reply)
{
    // A CS-2000 reply is one line, complete at its carriage return whatever its length: the
    // length alone may cut it short, and a reply shorter than awaited (an error code, a field
    // missing) is the handler's to judge at once, not a silence.
    if (RefClmtrStepIsCS2000(geRefClmtrNextStep))
        return reply.contains('\r');
    if (reply.size() >= giRefClmtrReplyLength)
        return true;
    if (geRefClmtrType != 2)
        return false;
    // A PR-650 reading is one line; a refused reading or scan may say only its code.
    if (geRefClmtrNextStep == 3)
        return reply.contains('\n');
    return geRefClmtrNextStep == 5 && (IsPR650ErrorReply(reply) || reply.count('\n') >= kPR650ScanLines);
}

// A PR-650 scan may pause between its lines: only its time-out ends it short, and then the
// whole lines in are the parser's to judge.
bool PR650ScanCutAtTimeout(const QByteArray& reply)
{
    return geRefClmtrType == 2 && geRefClmtrNextStep == 5 && reply.endsWith("\r\n");
}
} // namespace

bool RefClmtrSendIsHeld() { return g_sendHeld; }

void AbandonRefClmtrExchange()
{
    g_sendHeld = false;
    g_heldMsg.clear();
    if (gRefClmtrLedger.OnItsWay())
        gRefClmtrLedger.Abandon(gstrRefClmtrReply);
}

void SendRefClmtrMsg(const QByteArray& msg, int replyLen, int timeoutSec, long nextStep, qint64 soonestMs)
{
    SerialPort* p = Port();
    if (!p->portOpen()) {
        ReportRefClmtrNotResponding();
        return;
    }
    if (gbooFrmCalFileMakeRefClmtrSetupIsOpen)
        RefClmtrSetupEchoSent("  " + RefClmtrReplyText(msg));
    giRefClmtrReplyLength = replyLen;
    giRefClmtrTimeoutSec = timeoutSec;
    geRefClmtrNextStep = nextStep;
    g_soonestMs = SoonestAnswerMs(nextStep, soonestMs);
    gRefClmtrLedger.Attach(p->devicePath());
    // An empty message awaits more of the exchange just answered: nothing is owed before it.
    QByteArray in = msg.isEmpty() ? QByteArray() : p->input();
    // A new request over one still on its way does not silence the instrument: what it still
    // sends for the earlier one is owed, so it is never read as this one's answer.
    if (!msg.isEmpty())
        AbandonRefClmtrExchange();
    gRefClmtrLedger.DropOwed(in);
    if (!msg.isEmpty() && gRefClmtrLedger.Owes()) {
        g_sendHeld = true;
        g_heldMsg = msg;
        gstrRefClmtrReply.clear();
        giRefClmtrTickCount = 0;
    } else {
        WriteRefClmtrMsg(msg);
    }
    // The device may have vanished under the write: then the tick finds the port closed.
    MainForm().tmrCommRefClmtrMsgAccum->start();
}

void RefClmtrCommAccumTimerSub()
{
    QTimer* timer = MainForm().tmrCommRefClmtrMsgAccum;
    timer->stop();
    SerialPort* p = Port();
    if (!p->portOpen()) {
        ReportRefClmtrPortClosed();
        return;
    }
    if (!g_sendHeld && ++giRefClmtrTickCount > ClampToInt16(20LL * giRefClmtrTimeoutSec)) {
        if (PR650ScanCutAtTimeout(gstrRefClmtrReply)) {
            gRefClmtrLedger.Answered();
            GotRefClmtrCommMsgNowRunNext();
            return;
        }
        ReportRefClmtrNotResponding();
        return;
    }
    QByteArray got = p->input();
    gRefClmtrLedger.DropOwed(got);
    if (!p->portOpen()) {
        // Vanished while we read: the port counts as closed.
        ReportRefClmtrPortClosed();
        return;
    }
    if (g_sendHeld) {
        // What was owed is in, or will not come: the held message goes out now.
        if (!gRefClmtrLedger.Owes())
            WriteRefClmtrMsg(QByteArray(g_heldMsg));   // a copy: the write empties the held one
        timer->start();
        return;
    }
    DropStaleReplies(got);
    gstrRefClmtrReply += got;
    if (RefClmtrReplyComplete(gstrRefClmtrReply)) {
        gRefClmtrLedger.Answered();
        GotRefClmtrCommMsgNowRunNext();
        return;
    }
    timer->start();
}

void GotRefClmtrCommMsgNowRunNext()
{
    try {
        FormCalFileMakeGeneral* maker = Maker();
        switch (geRefClmtrNextStep) {
        case 0: SendRefClmtrMsg("M\r", 28, 30, 2); break;
        case 1: PR650SetupReplyCompletesHookup(); break;
        case 2: SendRefClmtrMsg(PR650SetupCommand(), 4, 1, 1); break;
        case 3: ParsePR650MeasurementData(); break;
        case 4: PrintPR650ReplyToSetupForm(); break;
        case 5: GotPR650SpectrumNowParse(); break;
        case 7: CS2000_Ref_Clmtr_GotNDFilterNowGetLens(); break;
        case 8: CS2000_Ref_Clmtr_GotLensNowGetUserCal(); break;
        case 9: CS2000_Ref_Clmtr_GotUserCalNowGetStatus(); break;
        case 10: CS2000_Ref_Clmtr_GotStatusNowGetID(); break;
        case 11: GotCS2000_Ref_Clmtr_StartupStringNowUseIt(); break;
        case 12: CS2000_Ref_Clmtr_SetToRemoteNowSetTo60HzSync(); break;
        case 13: CS2000_Ref_Clmtr_SetTo60HzNowGetNDFilter(); break;
        case 6: GotRefClmtrIdentityNowGetMatrix(); break;
        case 14: GotPR650SerialNumberNowDisplayIt(); break;
        case 15: SendRefClmtrMatrixNumber(); break;
        case 16:
            gbooRefClmtrHookupComplete = true;
            GotRefClmtrMatrixNowParse();
            break;
        case 17: ParseRefClmtr96MatrixNamesIfSetupOpen(); break;   // dropped while the window is closed
        case 18:
            if (maker)
                maker->GotQ_RefNowAddToAverageAndPrint();
            break;
        case 19:
            if (maker)
                maker->CS2000HasBegunMeasGetMessage();
            break;
        case 20:
            if (maker)
                maker->CS2000MeasurementIsReady();
            break;
        case 21:
            if (maker)
                maker->CS2000MeasurementParse();
            break;
        default: break;
        }
    } catch (...) {
        ShowText(WithCaughtReason("error in sub GotRefClmtrCommMsgNowRunNext"));
    }
    if (!gbooFrmCalFileMakeRefClmtrSetupIsOpen)
        return;
    if (geRefClmtrType == 2)
        RefClmtrSetupShowPR650Frames();
    RefClmtrSetupEchoReceived(RefClmtrReplyText(gstrRefClmtrReply) + " ");
}

namespace {
QString PortGoneText()
{
    return "The " + RefClmtrDeviceName() + " on comm port#" + QString::number(giRefClmtrCommPortNumber)
        + " is gone: its port closed (unplugged or switched off).\r"
          "Reconnect it, then hook it up again in the Reference Colorimeter Setup menu.";
}
} // namespace

void ReportRefClmtrPortClosed()
{
    // Closed on the user's word, the exchange would have ended quietly: the device went, and
    // what it owed went with it.
    gbooRefClmtrLinkGaveUp = true;
    EndRefClmtrExchangeAndRun(QStringLiteral("reference port gone"));
    ShowText(PortGoneText());
}

void EndRefClmtrRunWithFault(const QString& message)
{
    MainForm().tmrCommRefClmtrMsgAccum->stop();
    AbandonRefClmtrExchange();
    EndRunsOnTheReference(QStringLiteral("reference refused"));
    ShowText(message);
}

void ReportRefClmtrNotResponding()
{
    gbooRefClmtrLinkGaveUp = true;
    EndRefClmtrExchangeAndRun(QStringLiteral("reference silent"));
    ShowText("A Reference Colorimeter is specified to be used in the Reference Colorimeter Setup Menu,\r"
             "but the Reference Colorimeter is not responding on its comm port.\r"
             "Please verify that the Refrence Colorimeter is powered on, attached to a comm port,\r"
             "and that a comm port is selected for the Reference Colorimeter in the Reference Colorimeter Setup menu.");
}

// ---- port and hook-up

namespace {
// A port that will not open is a comm failure: the maker shows it as one.
void ReportRefPortNotOpening()
{
    ShowText("That Reference Colorimeter Comm Port is not opening");
    if (FormCalFileMakeGeneral* maker = Maker())
        maker->ClearRefClmtrDataBecauseOfCommFailure();
}
} // namespace

void OpenRefClmtrCommPort(int port)
{
    try {
        if (FormCalFileMakeGeneral* maker = Maker())
            maker->PrintSeekingRefClmtrToScreen();
        SerialPort* p = Port();
        CloseRefClmtrCommPort();
        if (port == 0) {
            giRefClmtrCommPortNumber = 0;
            PrintRefClmtrCommPortStatus(0);
            return;
        }
        // What was owed on another device (or none) will not come on this one; a device the
        // link gave up on is hooked up anew, from the start.
        if (!gRefClmtrLedger.Attach(SerialPort::DevicePathForPort(port)) && gbooRefClmtrLinkGaveUp)
            gRefClmtrLedger.Forget();
        gbooRefClmtrLinkGaveUp = false;
        QString error;
        if (!p->setCommPort(port, &error) || !p->setPortOpen(true, &error)) {
            // A number without a device, or a device that will not open, is an opening error.
            ReportRefPortNotOpening();
            return;
        }
        if (!p->portOpen()) {
            ShowText("First select a comm port for the Reference Colorimeter");
            return;
        }
        giRefClmtrCommPortNumber = port;
        StartRefClmtrHookup();
        PrintRefClmtrCommPortStatus(port);
    } catch (...) {
        ReportRefPortNotOpening();
    }
}

void PrintRefClmtrCommPortStatus(int port)
{
    if (FormCalFileMakeGeneral* maker = Maker())
        maker->txtRefClmtrCommPort->setText("on comm port#" + QString::number(port));
}

void StartRefClmtrHookup()
{
    switch (geRefClmtrType) {
    case 2: RaiseRefPortLinesForPR650(); break;
    case 1: RequestRefClmtrIdentity(); break;
    case 4:
        if (IsRefClmtrCommPortOpen())
            SendRefClmtrMsg("RMTS,1\r", 5, 2, 12);
        else
            ShowText("The Ref Clmtr Port is not open.");
        break;
    default: break;
    }
}

bool RefClmtrHookupIsComplete()
{
    if (geRefClmtrType == 0) {
        ShowText("The Reference Colorimeter chosen is 'manual entry' and so you will\r"
                 "need to manually measure RGB and W fields and enter the values by hand.");
        return false;
    }
    if (!gbooRefClmtrHookupComplete) {
        ShowText("Hook up to the Reference colorimeter has not been completed.\r"
                 "Reconnect the reference colorimeter to its port, or "
                 "select the Menu item: Reference Colorimeter\\Manual Reference Data Entry");
        return false;
    }
    // An instrument that went while idle is no longer hooked up: nothing is started on it.
    const bool onThePort = geRefClmtrType == 1 || geRefClmtrType == 2 || geRefClmtrType == 4;
    if (onThePort && !IsRefClmtrCommPortOpen()) {
        gbooRefClmtrHookupComplete = false;
        if (FormCalFileMakeGeneral* maker = Maker())
            maker->ClearRefClmtrDataBecauseOfCommFailure();
        ShowText(PortGoneText());
        return false;
    }
    return true;
}

void GetPR650RefCommMeasurement()
{
    try {
        if (!RefClmtrHookupIsComplete()) {
            // Said by the check; a run waiting to move on ends rather than waits for ever.
            EndRunsOnTheReference(QStringLiteral("reference not hooked up"));
            return;
        }
        if (FormCalFileMakeGeneral* maker = Maker())
            maker->TriggerTargetColorChangeAndMaybeAnotherRoundOfMeasurements();
        else
            ShowText("you are accessing a nonexistant form 3");
    } catch (...) {
        ShowText(WithCaughtReason("error in sub GetPR650RefCommMeasurement"));
    }
}

void GetCS2000RefCommMeasurement() { GetPR650RefCommMeasurement(); }
