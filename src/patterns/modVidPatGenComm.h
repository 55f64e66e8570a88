#pragma once
// The pattern generator's serial link: the video source, the second serial port, one
// request at a time with its reply collected on the main window's 50 ms tick, the step
// dispatcher, connect and sign-off by make, and each make's remembered port settings.
#include "link/ReplyLedger.h"

#include <QByteArray>
#include <QString>
#include <functional>

// ---- the video source ----
// 0 PC screen, 1 manual, 2 the maker's own (no driver), 3-4 Quantum Data, 5-13 Astro
// (13 the VG870), 14 Chroma, 15 Fluke 54200, 16 Leader LT 447, 17 Westar T-Drive,
// 18 Energy Master 524/525/527.
inline long geVideoSource = 0;
inline QString gstrVideoSource;                  // the last name GetPatGenName gave
inline QString gstrVideoControlStatus;           // "Video Control: ..." status line
inline long geChromaPattern = 0;
inline int giMaxVideoLevel = 256;
inline int giMaxNumberOfWestarVideoLevels = 64;
inline long geMeasPanelTestMode = 2;             // how the test panel opens: 1 Delta E patch, 2 plain

// ---- link state ----
inline long gePatGenNextStep = 0;                // handler of the awaited reply
inline int giPatGenReplyLength = 0;              // reply bytes awaited
inline int giPatGenTimeoutTicks = 0;             // time-out in 50 ms ticks
inline int giPatGenTickCount = 0;                // ticks since the send
inline QByteArray gstrPatGenReply;               // bytes received since the send
inline int giPatGenDispatchAfterQuietTicks = 0;  // also dispatch after this many silent ticks (0: never)
inline int giPatGenQuietTicks = 0;               // silent ticks since the last byte
inline bool gbooVPGCommPortOpen = false;         // opened here and not closed since
inline bool gbooPatGenReplyAwaited = false;      // a message was sent and its reply is not in yet
inline bool gbooPatGenPortLost = false;          // the device went from the port last opened
inline bool gbooPatGenLossEndedRun = false;      // a send found the port gone and ended the run on it
inline int giVPGCommPortNo = 0;                  // 0: none; never the colorimeter's
inline bool gbooPatGenHookupInitialized = false; // the generator answered its hook-up
inline bool gbooVidHookupOnStartup = false;      // connect the generator at start-up
inline QByteArray gstrChromaQueuedColorMsg;     // the Chroma colour waiting for its turn
// What the generator still owes: the exchange on its way, and the replies of exchanges that
// ended without them (a time-out, a port closed by the user, a send that replaced its
// request) or of commands nobody awaits. A request waits until they are in or the line
// has been quiet as long as the link waits for a reply; the debt outlives closing and opening
// the port again on the same number.
inline ReplyLedger gPatGenLedger;
inline QByteArray gstrPatGenHeldMsg;             // a request waiting for the owed replies
inline bool gbooPatGenSendHeld = false;
inline int giFlukeLastPattern = 1000;            // last Fluke pattern and level sent
inline int giFlukeLastVidaPercent = 1000;

// ---- port settings of the current make ----
inline int giPatGenBaudIndex = 2;                // 2400 4800 9600 19200 38400 57600 76800
inline int giPatGenDataBitsIndex = 1;            // 7 8
inline int giPatGenParityIndex = 0;              // n e o
inline int giAstroProgramNumber = 850;
inline int giAstroDisplayHSize = 0;              // display size the Astro reported
inline int giAstroDisplayVSize = 0;
inline int gintRecentEnergyMaster524_525_527_TimingNumber = 35;

// ---- the link (send, tick, dispatch) ----
void ConnectPatternGenerator();
// The user closes the generator's port: the exchange under way ends quietly.
void AbandonPatGenExchange();
void DisconnectPatternGeneratorCommPort();
// Opens the generator's port on that number unless the colorimeter holds it;
// gbooVPGCommPortOpen tells the result.
void OpenPatGenCommPortIfFree(int& port);
// Opens the port if closed and applies the settings text; true when they were applied.
bool OpenPatGenCommPortWithSettings(const QString& settings);
void SendMSCommPatGenMsg(const QByteArray& msg, int replyLength, int timeoutSeconds, long nextStep);
// The same for a reply whose end is not its length (a VG870 size reply ends at its line feed):
// `owed` is what the generator still sends when the exchange is given up.
void SendMSCommPatGenMsg(const QByteArray& msg, int replyLength, int timeoutSeconds, long nextStep,
                         ReplyLedger::Shape owed);
// The generator's acknowledgements of a command nobody awaits: owed, so no request takes them.
void OwePatGenAcknowledgements(int count);
// Nothing the generator sent can come any more (another port, or none).
void ForgetPatGenDebt();
// Writes the bytes as they are, no terminator, and echoes them to the setup window.
// False (with its message) when the port is not open.
bool SendPatGenCommString(const QByteArray& msg);
void PurgePatGenInput();
// One tick of the reply collection.
void VPGCommAccumTimerSub();
void GotVPGCommMsgNowRunNext();
void ReportPatGenNotResponding();
// True while the display may not show the colour last asked for yet: a generator's reply to it
// (or a Chroma colour waiting for its turn) has not come. A reading then is not of that colour.
bool IsPatGenColourUnacknowledged();
// The generator failed (`why`: kPatGenSilent, kPatGenPortGone, ...): every run on it ends as its
// Stop ends it and one message names the generator and why. False, and nothing said, when no
// run was under way.
bool EndRunsOnThePatGen(const QString& why);
// That one message.
QString PatGenStoppedText(const QString& why);
inline const QString kPatGenSilent = QStringLiteral("not responding");
inline const QString kPatGenPortGone = QStringLiteral("port gone");
inline const QString kPatGenPortClosed = QStringLiteral("port closed");
inline const QString kPatGenRefused = QStringLiteral("refused the colour");
// The traffic as the setup window lists it: Astro bytes as decimal codes.
QString PatGenTrafficText(const QByteArray& bytes);

// ---- remembered settings ----
QString MakePatGenCommSettingsString();
void LoadRecentPatGenCommSettings(long& source);
void SetDefaultPatGenCommSettings(long& source);
void SaveRecentPatGenCommSettings();
void SaveRecentPatGenCommSettingsStep();
void SavePatGenSettingsAndShowStatus();

// ---- video source services ----
// A colour or grey on the display under test through the chosen source; levels 0-255.
void SetVideoColor(int red, int green, int blue);
void SetExternalPatGenColor(int red, int green, int blue);
void SetExternalPatGenBrightness(int level);
// True when the source needs no port or the generator port is open; else says so.
bool IsPatGenCommPortOpenOrWarn();
bool CheckPatGenPortOrReportNotResponding();
// Before a run on the generator: true when the source needs no port or the generator port is
// open. Else one message: a generator whose port went is named with why, and no run starts; one
// not connected gets the window's own `connectFirst` and its set-up window.
bool IsPatGenReadyForARunOrSay(const QString& connectFirst);
// Display name of a source; also stores it in gstrVideoSource.
QString GetPatGenName(long source);
void ShowVideoControlStatus();
void TellOpenFormsIfInternalVideo();
// Tests watch what the video source tells the other windows: the window, the procedure
// and what it is given.
using VideoNoticeWatcher =
    std::function<void(const QString& window, const QString& procedure, const QString& detail)>;
void SetVideoNoticeWatcher(VideoNoticeWatcher watcher);
void SetMaxVideoLevel();
bool IsVideoSourceAnyAstro();

// ---- makes' hook-ups and reply handlers ----
void ConnectQuantumData801_802();
void ConnectQuantumData881_882();
void ConnectChromaVG();
void ConnectFluke54200();
void ConnectLeaderLT447();
void ConnectEnergyMaster524_525_527();
void GotChromaConnectResponse();
void SendChromaPatternProgram();
void SetChromaVG_Color(int red, int green, int blue);
void SetFluke54200_Color(int red, int green, int blue);
void SetEnergyMasterColor(int red, int green, int blue);
void SetQuantumDataColor(int red, int green, int blue);
void SetQuantumDataGrey(int level);
void SendQueuedChromaColorPart();
// Step 14: the reply to a colour, then the colour waiting for its turn.
void GotChromaColorReply();
void GotEnergyMasterHookupResponse();
void ConnectAstroVG();
void SetAstroVG_Color(int red, int green, int blue);
bool IsAstroProgramNumberValid();
void MarkAstroHookup_Initialized(bool initialized);
QByteArray TellMeScreenBoxCoordinates();
// The number between the nth and the next comma of a VG870 size reply; false when the
// reply has fewer commas or the field is not a number.
bool ExtractVG870SizeField(const QByteArray& reply, int comma, int* size);
void AstroPingReceiveNowSetProgram();
void AstroProgramResponseNowGetHDisplaySize();
void AstroVG870_HSizeReceivedNowGetVDisplaySize();
void AstroVSizeReceivedNowEraseWindow();
void AstroWindowErasedNowDrawWindow();
void AstroWindowSetNowSndColorCmd();
void AstroWindowColorCmdSntNowSendColorData();
void AstroColorDataSntNowMakeBoolOK();
