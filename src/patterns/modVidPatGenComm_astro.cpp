// The Astro VG hook-up chain (steps 1-9) and colour frames; the VG870 has its own frames.
#include "patterns/modVidPatGenComm.h"

#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "platform/SerialPort.h"

#include <QTimer>
#include <cmath>

namespace {

const char STX = 2;
const char ETX = 3;
const char ACK = 6;
const QByteArray kVG870 = QByteArray(1, STX) + '\xFD';  // every VG870 frame starts so
const QString CR = QStringLiteral("\r");

bool IsVG870() { return geVideoSource == 13; }
bool IsVG823() { return geVideoSource == 5; }

QByteArray Frame(const QByteArray& body) { return STX + body + ETX; }
QByteArray Frame870(const QByteArray& body) { return kVG870 + body + ETX; }

QByteArray ThreeDigits(int level)
{
    return QByteArray::number(level).rightJustified(3, '0').right(3);
}

// The handler runs only on a reply that starts with ACK; otherwise the chain stops there.
bool StartsWithAck(const char* improper)
{
    if (!gstrPatGenReply.isEmpty() && gstrPatGenReply.at(0) == ACK)
        return true;
    ShowText(improper);
    return false;
}

// A VG870 size reply is longer than the 12 bytes awaited, may come in pieces, and may be
// shorter: it is judged once it stops (a pause of a few ticks), whatever its length, or
// once the comma that closes the field has come. Only silence ends in the time-out.
constexpr int kVG870SizeReplyQuietTicks = 4;

void SendVG870SizeQuery(const QByteArray& query, long nextStep)
{
    SendMSCommPatGenMsg(Frame870(query), 12, 2, nextStep, ReplyLedger::Shape::ClosedBy('\n'));
    giPatGenDispatchAfterQuietTicks = kVG870SizeReplyQuietTicks;
}

// True while the same request goes on collecting: the awaited 12 bytes have come, but
// not yet the comma that closes the field nor the longest reply.
bool AwaitRestOfVG870SizeReply(int comma)
{
    constexpr int kLongestSizeReply = 64;
    const bool stopped = giPatGenDispatchAfterQuietTicks > 0 && giPatGenQuietTicks >= giPatGenDispatchAfterQuietTicks;
    if (stopped || gstrPatGenReply.count(',') > comma || gstrPatGenReply.size() >= kLongestSizeReply)
        return false;
    giPatGenReplyLength = kLongestSizeReply;
    giPatGenDispatchAfterQuietTicks = kVG870SizeReplyQuietTicks;
    giPatGenQuietTicks = 0;
    MainForm().tmrPatGenCommMsgAccum->start();
    return true;
}

// Runs a step with its own report of a run-time failure.
void Step(const char* failure, const std::function<void()>& body) { TrapFailures(failure, body)(); }

// Four ASCII digits as a number; false when any byte is not a digit.
bool FourDigits(const QByteArray& bytes, int* value)
{
    if (bytes.size() != 4)
        return false;
    int v = 0;
    for (char c : bytes) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

} // namespace

bool ExtractVG870SizeField(const QByteArray& reply, int comma, int* size)
{
    *size = 0;
    qsizetype from = -1;
    for (int i = 0; i < comma; ++i) {
        from = reply.indexOf(',', from + 1);
        if (from < 0)
            return false;
    }
    const qsizetype to = reply.indexOf(',', from + 1);
    if (to < 0)
        return false;  // the field is left open
    bool ok = false;
    const double value = QString::fromLatin1(reply.mid(from + 1, to - from - 1)).trimmed().toDouble(&ok);
    if (!ok || value < 0 || value > 32767)
        return false;
    *size = int(std::lround(value));
    return true;
}

QByteArray TellMeScreenBoxCoordinates()
{
    return "0,0," + QByteArray::number(giAstroDisplayHSize) + "," + QByteArray::number(giAstroDisplayVSize);
}

void MarkAstroHookup_Initialized(bool initialized)
{
    gbooPatGenHookupInitialized = initialized;
    if (gbooFrmVidPatGenCommSetupIsOpen)
        VPGTraffic().setAstroInitialized(initialized ? "Astro Initialized" : "Astro Not Initialized");
    ShowVideoControlStatus();
}

bool IsAstroProgramNumberValid()
{
    double number = giAstroProgramNumber;
    if (gbooFrmVidPatGenCommSetupIsOpen) {
        const std::optional<double> typed =
            TypedNumberOrZeroOrSay(VPGTraffic().textAstroProgNumberChoice, "the Astro program number");
        if (!typed) {
            VPGTraffic().showAstroProgramNumber(giAstroProgramNumber);   // its last good one
            return false;
        }
        number = std::floor(*typed);
    }
    if (!(number >= -32768 && number <= 32767)) {
        ShowText("You must enter a valid Astro Program Number Before connecting");
        return false;
    }
    int low = 0, high = 32767;
    const char* message = nullptr;
    if (geVideoSource == 5) {
        low = 1, high = 200, message = "Enter an Astro Program Number between 1 and 200";
    } else if (geVideoSource >= 6 && geVideoSource <= 12) {
        low = 0, high = 999, message = "Enter an Astro Program Number between 0 and 999";
    } else if (geVideoSource == 13) {
        low = 1, high = 1999, message = "Enter an Astro Program Number between 1 and 1999";
    }
    if (message && (number < low || number > high)) {
        ShowText(message);
        return false;
    }
    giAstroProgramNumber = int(number);
    return true;
}

void ConnectAstroVG()
{
    MarkAstroHookup_Initialized(false);
    if (!OpenPatGenCommPortWithSettings(MakePatGenCommSettingsString()))
        return;
    MainForm().MSCommPatGen->setHandshaking(1);
    SendMSCommPatGenMsg(QByteArray(1, '\x05'), 1, 2, 1);
}

void AstroPingReceiveNowSetProgram()
{
    Step("Error in Sub AstroPingReceiveNowSetProgram", [] {
        // Bytes before the ACK are line noise of a generator just switched on.
        if (gstrPatGenReply.isEmpty() || gstrPatGenReply.back() != ACK) {
            ShowText("Astro Pat Gen Selected as External Video Control." + CR + "No Astro Comm Port Response.");
            return;
        }
        if (!IsAstroProgramNumberValid())
            return;
        const QByteArray number = QByteArray::number(giAstroProgramNumber);
        if (IsVG870())
            SendMSCommPatGenMsg(Frame870("$ " + number) + Frame870("(N0") + Frame870("(M256,256,256,8"), 1, 2, 3);
        else
            SendMSCommPatGenMsg(Frame('\x09' + number), 1, 2, 3);
    });
}

void AstroProgramResponseNowGetHDisplaySize()
{
    Step("error in AstroProgramResponseNowGetHDisplaySize", [] {
        if (!StartsWithAck("Improper Astro Program Select Response"))
            return;
        if (IsVG870())
            SendVG870SizeQuery(" !9999", 4);
        else
            SendMSCommPatGenMsg(Frame("("), 12, 2, 5);
    });
}

void AstroVG870_HSizeReceivedNowGetVDisplaySize()
{
    Step("error in sub AstroVG870_HSizeReceivedNowGetVDisplaySize", [] {
        const char* improper = "Improper Astro Program Select Response";
        if (!StartsWithAck(improper) || AwaitRestOfVG870SizeReply(4))
            return;
        if (!ExtractVG870SizeField(gstrPatGenReply, 4, &giAstroDisplayHSize)) {
            ShowText(improper);
            return;
        }
        SendVG870SizeQuery(" #9999", 5);
    });
}

void AstroVSizeReceivedNowEraseWindow()
{
    Step("error in sub AstroVSizeReceivedNowEraseWindow", [] {
        const char* improper = "Improper Astro WindowSize? Response";
        if (!StartsWithAck(improper) || (IsVG870() && AwaitRestOfVG870SizeReply(8)))
            return;
        // A size field that is not a number would draw a garbage box: the reply is improper.
        const bool sizesRead = IsVG870() ? ExtractVG870SizeField(gstrPatGenReply, 8, &giAstroDisplayVSize)
                                         : FourDigits(gstrPatGenReply.mid(3, 4), &giAstroDisplayHSize)
                                               && FourDigits(gstrPatGenReply.mid(7, 4), &giAstroDisplayVSize);
        if (!sizesRead) {
            ShowText(improper);
            return;
        }
        if (gbooFrmVidPatGenCommSetupIsOpen) {
            VPGTraffic().setAstroSizes(QString::number(giAstroDisplayHSize), QString::number(giAstroDisplayVSize));
            // Only step 9 says the hook-up is complete; a tiny display is flagged here.
            if (giAstroDisplayHSize < 21 || giAstroDisplayVSize < 21)
                MarkAstroHookup_Initialized(false);
            ShowVideoControlStatus();
        }
        if (IsVG870())
            SendMSCommPatGenMsg(Frame870("(@") + Frame870("(N1"), 1, 2, 6);
        else
            SendMSCommPatGenMsg(Frame("#"), 1, 2, 6);
    });
}

void AstroWindowErasedNowDrawWindow()
{
    Step("error in sub AstroWindowErasedNowDrawWindow", [] {
        if (!StartsWithAck("Improper Astro Erase Response"))
            return;
        const QByteArray box = TellMeScreenBoxCoordinates();
        SendMSCommPatGenMsg(IsVG870() ? Frame870("(D" + box + ",255") : Frame("1" + box), 1, 2, 7);
    });
}

void AstroWindowSetNowSndColorCmd()
{
    Step("error in sub AstroWindowSetNowSndColorCmd", [] {
        if (!StartsWithAck("Improper Astro Draw Window Response"))
            return;
        if (IsVG870())
            AstroColorDataSntNowMakeBoolOK();
        else
            SendMSCommPatGenMsg(Frame(";"), 1, 2, 8);
    });
}

void AstroWindowColorCmdSntNowSendColorData()
{
    Step("error in sub AstroWindowColorCmdSntNowSendColorData", [] {
        if (!StartsWithAck("Improper Astro Color Cmd Response"))
            return;
        // Full white; the VG823 takes its levels inverted.
        SendMSCommPatGenMsg(Frame('\x10' + QByteArray(IsVG823() ? "000000000" : "255255255")), 1, 2, 9);
    });
}

void AstroColorDataSntNowMakeBoolOK()
{
    Step("error in sub AstroColorDataSntNowMakeBoolOK", [] {
        if (!StartsWithAck("Improper Astro Color Data Response"))
            return;
        MarkAstroHookup_Initialized(true);
        SaveRecentPatGenCommSettings();
    });
}

void SetAstroVG_Color(int red, int green, int blue)
{
    Step("error in sub SetAstroVG_Color", [=] {
        if (!IsVideoSourceAnyAstro() || !gbooVPGCommPortOpen || !gbooPatGenHookupInitialized)
            return;
        int r = red, g = green, b = blue;
        if (IsVG823())
            r = 255 - r, g = 255 - g, b = 255 - b;
        PurgePatGenInput();  // the ACKs of earlier colour frames
        // Each frame is acknowledged, though no one awaits it: owed, so no request takes them.
        if (IsVG870()) {
            if (SendPatGenCommString(Frame870("(L255," + ThreeDigits(r) + "," + ThreeDigits(g) + "," + ThreeDigits(b) + ",8")))
                OwePatGenAcknowledgements(1);
        } else if (SendPatGenCommString(Frame(";") + Frame('\x10' + ThreeDigits(r) + ThreeDigits(g) + ThreeDigits(b)))) {
            OwePatGenAcknowledgements(2);
        }
    });
}
