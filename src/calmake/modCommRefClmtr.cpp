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
// Ticks since the reply last grew: a PR-650 line that ends and is followed by silence is
// all the instrument will say, however short.
int g_quietTicks = 0;
constexpr int kQuietTicksAfterALine = 20;   // one second
} // namespace

void SendRefClmtrMsg(const QByteArray& msg, int replyLen, int timeoutSec, long nextStep)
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
    ++glngRefClmtrSendCount;
    p->input();   // a late reply to an earlier send is thrown away here
    gstrRefClmtrReply.clear();
    giRefClmtrTickCount = 0;
    g_quietTicks = 0;
    if (!msg.isEmpty())
        p->output(msg);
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
    ++giRefClmtrTickCount;
    if (giRefClmtrTickCount > ClampToInt16(20LL * giRefClmtrTimeoutSec)) {
        ReportRefClmtrNotResponding();
        return;
    }
    const QByteArray got = p->input();
    gstrRefClmtrReply += got;
    g_quietTicks = got.isEmpty() ? g_quietTicks + 1 : 0;
    if (!p->portOpen()) {
        // Vanished while we read: the port counts as closed.
        ReportRefClmtrPortClosed();
        return;
    }
    // A CS-2000 reply is one line, complete at its carriage return whatever its length: the
    // length alone may cut it short, and a reply shorter than awaited (an error code, a field
    // missing) is the handler's to judge at once, not a silence.
    const bool cs2000 = RefClmtrStepIsCS2000(geRefClmtrNextStep);
    // A PR-650 that refuses a reading or a scan may say only its code: complete at its line's
    // end. A reading or scan cut short ends with a line too, and then silence.
    const bool pr650Reading = geRefClmtrType == 2 && (geRefClmtrNextStep == 3 || geRefClmtrNextStep == 5);
    const bool complete = (cs2000 && gstrRefClmtrReply.contains('\r'))
        || (!cs2000 && gstrRefClmtrReply.size() >= giRefClmtrReplyLength)
        || (pr650Reading && IsPR650ErrorReply(gstrRefClmtrReply))
        || (pr650Reading && gstrRefClmtrReply.endsWith("\r\n") && g_quietTicks >= kQuietTicksAfterALine);
    if (complete) {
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
    // Closed on the user's word, the exchange would have ended quietly: the device went.
    EndRefClmtrExchangeAndRun(QStringLiteral("reference port gone"));
    ShowText(PortGoneText());
}

void EndRefClmtrRunWithFault(const QString& message)
{
    MainForm().tmrCommRefClmtrMsgAccum->stop();
    EndRunsOnTheReference(QStringLiteral("reference refused"));
    ShowText(message);
}

void ReportRefClmtrNotResponding()
{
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
