// The hook-ups and colour commands of the generator makes other than the Astro.
#include "patterns/modVidPatGenComm.h"

#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "platform/CaughtReason.h"
#include "platform/SerialPort.h"

#include <QTimer>
#include <algorithm>

namespace {

// STX and ETX bracket the EnergyMaster frames below, and ACK is the byte its hook-up reply must
// start with.
const char STX = 2;
const char ETX = 3;
const char ACK = 6;

// One make's hook-up: the DTR, RTS and handshaking set on the port, the bytes sent, then the reply
// byte count, seconds and step handed with them to SendMSCommPatGenMsg.
struct Hookup {
    bool dtr;
    bool rts;
    int handshaking;
    QByteArray message;
    int replyBytes;
    int seconds;
    long step;
    const char* portMessage;   // the port cannot be used
    const char* failure;       // a run-time failure
};

const char* const kFirstSelectPort = "First select the comm port for the VG";

// Opens the port with the remembered settings, sets its lines, purges input and sends the hook-up
// message. A failed open shows portMessage, and any exception shows failure with its reason, so no
// exception leaves this function.
void RunHookup(const Hookup& h)
{
    try {
        if (!OpenPatGenCommPortWithSettings(MakePatGenCommSettingsString())) {
            ShowText(h.portMessage);
            return;
        }
        SerialPort* p = MainForm().MSCommPatGen;
        p->setDTREnable(h.dtr);
        p->setRTSEnable(h.rts);
        p->setHandshaking(h.handshaking);
        // A reply to a colour that came after its exchange ended is not the hook-up's.
        PurgePatGenInput();
        SendMSCommPatGenMsg(h.message, h.replyBytes, h.seconds, h.step);
    } catch (...) {
        ShowText(WithCaughtReason(h.failure));
    }
}

// Blanks the Chroma success label on the setup window, if it is open, so a new hook-up does not
// show an earlier "Chroma Connected".
void ClearChromaSuccess()
{
    if (gbooFrmVidPatGenCommSetupIsOpen)
        VPGTraffic().setChromaSuccess(QString());
}

// A level with one blank in front of it.
QByteArray Spaced(int level) { return ' ' + QByteArray::number(level); }

// Hundreds, tens and units as three ASCII digits.
QByteArray ThreeDigits(int n)
{
    // The sign is dropped and only the last three digits are kept: -5 gives "005" and 1234 gives
    // "234".
    const int v = n < 0 ? -n : n;
    const char digits[] = {char('0' + v / 100 % 10), char('0' + v / 10 % 10), char('0' + v % 10)};
    return QByteArray(digits, 3);
}

// Both Quantum Data models send the same flat full-white image command and await three bytes with
// step 0; only the failure text differs.
void ConnectQuantumData(const char* failure)
{
    ClearChromaSuccess();
    RunHookup({false, false, 0, "IMGL FLAT; IMGU; FRGB 255\r", 3, 2, 0, kFirstSelectPort, failure});
}

} // namespace

void ConnectQuantumData801_802() { ConnectQuantumData("Error with the comm port while connecting Q Data Pat Gen"); }

void ConnectQuantumData881_882() { ConnectQuantumData("Error with the comm port while connecting Q Data 882 Pat Gen"); }

void ConnectChromaVG()
{
    ClearChromaSuccess();
    // Reports are switched off and on around a dummy command, and 10 reply bytes are awaited, the
    // length GotChromaConnectResponse compares.
    RunHookup({true, true, 2, "report off;abcd;taskend;report on;dummy;report off;", 10, 1, 11, kFirstSelectPort,
               "Chroma Connect Error"});
}

void ConnectFluke54200()
{
    // An identity query; 22 reply bytes are awaited with step 12.
    RunHookup({false, false, 0, "*IDN?\n", 22, 1, 12, kFirstSelectPort, "error in ConnectFluke54200"});
}

void ConnectLeaderLT447()
{
    RunHookup({false, false, 2, "@COM,1\r\n", 8, 1, 13, kFirstSelectPort, "error in ConnectLeaderLT447"});
}

void ConnectEnergyMaster524_525_527()
{
    // The label reads "not yet connected" until GotEnergyMasterHookupResponse sees the ACK.
    if (gbooFrmVidPatGenCommSetupIsOpen)
        VPGTraffic().setEnergyMasterInitialized("not yet connected");
    // A single 0x05 byte with DTR and RTS raised; one reply byte, which must be ACK, is awaited
    // with step 16.
    RunHookup({true, true, 0, QByteArray(1, '\x05'), 1, 2, 16,
               "First select the comm port for the EnergyMaster Video Generator",
               "Error with the comm port while connecting Energy Master Pat Gen"});
}

// Accepts the hook-up only when, after one leading NUL is dropped, the first ten bytes are two
// "ok;" lines all in one case; mixed case fails. On acceptance it saves the settings, sends the
// pattern program, refreshes the status and only then sends any colour queued meanwhile.
void GotChromaConnectResponse()
{
    QByteArray reply = gstrPatGenReply;
    if (!reply.isEmpty() && reply.at(0) == '\0')
        reply.remove(0, 1);
    // A reply shorter than ten bytes fails without a message, and the queued colour is dropped.
    if (reply.size() < 10) {
        gstrChromaQueuedColorMsg.clear();
        return;
    }
    const QByteArray first = reply.left(10);
    if (first != "ok;\r\nok;\r\n" && first != "OK;\r\nOK;\r\n") {
        gstrChromaQueuedColorMsg.clear();  // a generator that did not hook up shows no colour
        return;
    }
    SaveRecentPatGenCommSettings();
    if (gbooFrmVidPatGenCommSetupIsOpen)
        VPGTraffic().setChromaSuccess("Chroma Connected");
    SendChromaPatternProgram();
    ShowVideoControlStatus();
    // A colour asked during the hook-up goes out now, so the last colour asked is shown.
    SendQueuedChromaColorPart();
}

void SendChromaPatternProgram()
{
    // One Chroma pattern: an optional name, the colour form, background and foreground levels, the
    // special type and the draw list.
    struct Program {
        const char* name;
        const char* form;
        int back;
        int fore;
        const char* special;
        const char* draw;
    };
    static const Program programs[] = {
        {"", "color form gray;", 0, 255, "special pat type 0;", "def draw 1 cir 2;"},
        {"", "color form gray;", 0, 255, "special pat type 0;", "def draw 1 rect 2;"},
        {"", "color form gray;", 255, 255, "special pat type 0;", ""},
        {"pat name \"GENERAL-1\";", "color form norm;", 0, 15, "special pat type 0;",
         "def draw 1 x-hatch 4;def draw 2 cir 1;def draw 3 mark 1;def draw 4 colorb 3;def draw 5 dot 1;"
         "def draw 6 str 1;def draw 7 str 5;"},
        {"pat name \"SMPTE RP-133\";", "color form norm;", 8, 15, "special pat type 3;", ""},
    };
    // geChromaPattern indexes the five programs; any other value sends nothing.
    if (geChromaPattern < 0 || geChromaPattern >= long(std::size(programs)))
        return;
    const Program& p = programs[geChromaPattern];
    // Pattern 0 gives "color form gray;back 0;fore 255;positive;blink off;special pat type 0;clr
    // draw;def draw 1 cir 2;enable;".
    SendPatGenCommString(QByteArray(p.name) + p.form + "back" + Spaced(p.back) + ";" + "fore" + Spaced(p.fore) + ";"
                         + "positive;" + "blink off;" + p.special + "clr draw;" + p.draw + "enable;");
}

void SetChromaVG_Color(int red, int green, int blue)
{
    try {
        // The generator takes one level: green by default, red when only red is lit, blue when
        // only blue is lit. (0,0,0) gives 0, and (255,128,0) gives 128 with "blue off;".
        int level = green;
        if (green == 0 && blue == 0)
            level = red;
        if (red == 0 && green == 0)
            level = blue;
        // Red and blue without green (magenta): the brighter of the two, green switched off.
        if (green == 0 && red > 0 && blue > 0)
            level = std::max(red, blue);
        QByteArray cmd;
        // Patterns 0 and 1 set the foreground and pattern 2 the background; others return without
        // sending.
        if (geChromaPattern == 0 || geChromaPattern == 1)
            cmd = "fore" + Spaced(level) + ";";
        else if (geChromaPattern == 2)
            cmd = "back" + Spaced(level) + ";";
        else
            return;
        cmd += "enable;dummy;";
        // At level 0 no channel is switched off, so black goes out as the level alone.
        if (level != 0) {
            if (red == 0)
                cmd += "red off;";
            if (green == 0)
                cmd += "green off;";
            if (blue == 0)
                cmd += "blue off;";
        }
        // One colour command is awaited at a time; the latest waits for its turn.
        if (MainForm().tmrPatGenCommMsgAccum->isActive())
            gstrChromaQueuedColorMsg = cmd;
        else
            SendMSCommPatGenMsg(cmd, 3, 2, 14);
    } catch (...) {
        ShowText(WithCaughtReason("There was an error in sub SetChromaVG_Color"));
    }
}

void GotChromaColorReply()
{
    // The colour's "dummy;" is answered "ok;": anything else is a colour the generator did not
    // show, and a run on it cannot go on.
    const QByteArray reply = gstrPatGenReply.left(3);
    // Only when the reply is not "ok;" and EndRunsOnThePatGen returns true is the queued colour
    // dropped; otherwise the queue is still sent.
    if (reply != "ok;" && reply != "OK;" && EndRunsOnThePatGen(kPatGenRefused)) {
        gstrChromaQueuedColorMsg.clear();
        return;
    }
    SendQueuedChromaColorPart();
}

void SendQueuedChromaColorPart()
{
    // The queue is copied and emptied before the send, so each queued colour goes out once.
    if (gstrChromaQueuedColorMsg.isEmpty())
        return;
    const QByteArray cmd = gstrChromaQueuedColorMsg;
    gstrChromaQueuedColorMsg.clear();
    SendMSCommPatGenMsg(cmd, 3, 2, 14);
}

// Picks one pure pattern and an amplitude percent, and sends each only when it differs from the
// last one sent, so a repeated colour sends nothing.
void SetFluke54200_Color(int red, int green, int blue)
{
    try {
        static const char* const names[] = {"W", "G", "R", "BLU"};
        // Equal levels give W with the green level; otherwise the largest channel wins, with ties
        // going to green first. (0,0,200) gives BLU at level 200.
        int pattern = 3;
        if (red == green && green == blue)
            pattern = 0;
        else if (green >= red && green >= blue)
            pattern = 1;
        else if (red >= blue && red >= green)
            pattern = 2;
        const int level = pattern <= 1 ? green : pattern == 2 ? red : blue;
        if (pattern != giFlukeLastPattern) {
            SendPatGenCommString(QByteArray("PAT PUR_") + names[pattern] + "\n");
            giFlukeLastPattern = pattern;
        }
        // Truncated to whole percent: 255 gives 100, 200 gives 78, 128 gives 50.
        const int amplitude = int((level + 0.05) / 255 * 100);
        if (amplitude != giFlukeLastVidaPercent) {
            SendPatGenCommString("VIDA" + Spaced(amplitude) + "\n");
            giFlukeLastVidaPercent = amplitude;
        }
    } catch (...) {
        ShowText(WithCaughtReason("error in SetFluke54200_Color"));
    }
}

void SetQuantumDataColor(int red, int green, int blue)
{
    // Spaced adds its own blank, so (255,128,0) goes out as "FRGB  255 128 0\r" with two blanks
    // after FRGB.
    SendPatGenCommString("FRGB " + Spaced(red) + Spaced(green) + Spaced(blue) + "\r");
}

void SetQuantumDataGrey(int level)
{
    // Earlier replies are purged first, and the grey sends one level: 128 gives "FRGB 128\r".
    PurgePatGenInput();
    SendPatGenCommString("FRGB " + QByteArray::number(level) + "\r");
}

void GotEnergyMasterHookupResponse()
{
    // An ACK first marks the hook-up done; the settings are saved only while the setup window is
    // open.
    if (!gstrPatGenReply.isEmpty() && gstrPatGenReply.at(0) == ACK) {
        gbooPatGenHookupInitialized = true;
        if (gbooFrmVidPatGenCommSetupIsOpen) {
            VPGTraffic().setEnergyMasterInitialized("Hookup response received.");
            SaveRecentPatGenCommSettings();
        }
        ShowVideoControlStatus();
        // Then selects the remembered timing as three digits followed by "003": timing 35 goes out
        // as 0x09 "035003" between STX and ETX.
        SendPatGenCommString(QByteArray(1, STX) + '\x09' + ThreeDigits(gintRecentEnergyMaster524_525_527_TimingNumber)
                             + "003" + ETX);
        return;
    }
    ShowText("Improper EnergyMaster Response");
    gbooPatGenHookupInitialized = false;
    ShowVideoControlStatus();
}

void SetEnergyMasterColor(int red, int green, int blue)
{
    // Colours are dropped until the port is open and the hook-up has answered.
    if (!gbooVPGCommPortOpen || !gbooPatGenHookupInitialized)
        return;
    // Frame 0x98 carries nine digits, so (255,0,7) is sent as "255000007".
    SendPatGenCommString(QByteArray(1, STX) + '\x98' + ThreeDigits(red) + ThreeDigits(green) + ThreeDigits(blue) + ETX);
}
