/*
 * A window drives a monochromator and an optical power meter (OPM) over two serial ports and holds
 * a scan grid and a test frame for manual moves. Every command goes out through
 * SendMonochromatorMsg or SendOPM_Msg, which records a next-step number and starts that device's
 * timer. Each tick collects bytes until the reply is complete, then a switch runs the step the
 * number names. A move is a chain of this kind: shutter, grating, filter, GOWAVE, then a WAVE?
 * check. Settings are read in Form_Load and written in Form_Unload, and the ports are opened 250
 * ms after the window loads.
 */
#include "factory/frmMonochromatorScan.h"

#include "colour/modLoadCIE_XYZ_forMonochromator.h"
#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"
#include "platform/ScrolledContent.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "platform/TextGrid.h"
#include "platform/TimeSeam.h"

#include <QEvent>
#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace {

// The open window, set by Form_Load and cleared by Form_Unload only when it still points here.
frmMonochromatorScan* g_instance = nullptr;

const char* const kSection = "Settings";
constexpr int kGridCols = 31;
// Each of the 31 grid columns gets this width.
constexpr int kGridColTwips = 900;
// Also said when the port closed under a reply awaited: the instrument vanished.
const QString kMonochromatorPortNotOpen = QStringLiteral("Monochromator Port Not Open, cannot send Msg.");
const QString kOPMPortNotOpen = QStringLiteral("OPM Port Not Open, cannot send Msg.");

// A number in a message, with the blank a non-negative number gets.
QString Str(double v)
{
    // Up to 15 significant digits. For example, 1000 gives " 1000" and -3 gives "-3".
    const QString s = QString::number(v, 'g', 15);
    return v >= 0 ? QLatin1Char(' ') + s : s;
}

} // namespace

frmMonochromatorScan* frmMonochromatorScan::Instance() { return g_instance; }

void frmMonochromatorScan::ShowModal() { ShowNewModal(g_instance); }

// Both ports take up to 1024 bytes of input and both reply timers tick every kTickMs. The matrix
// boxes fill slots 1 to 9, leaving slot 0 empty.
frmMonochromatorScan::frmMonochromatorScan(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    // Too large for a small screen: what does not fit scrolls.
    HoldContentInScrollArea(*this);
    MSCommMonochromator = new SerialPort(QStringLiteral("MSCommMonochromator"), this);
    MSCommOPM = new SerialPort(QStringLiteral("MSCommOPM"), this);
    MSCommMonochromator->setInBufferSize(1024);
    MSCommOPM->setInBufferSize(1024);
    TimerMonochromatorMsgAccum = new SeamTimer(kTickMs, this);
    TimerMonochromatorMsgAccum->setObjectName(QStringLiteral("TimerMonochromatorMsgAccum"));
    TimerOPM_MsgAccum = new SeamTimer(kTickMs, this);
    TimerOPM_MsgAccum->setObjectName(QStringLiteral("TimerOPM_MsgAccum"));
    TimerTryHookupCommAfterPause = new SeamTimer(250, this);
    TimerTryHookupCommAfterPause->setObjectName(QStringLiteral("TimerTryHookupCommAfterPause"));
    for (int i = 1; i <= 9; ++i) {
        TextAMatrixFromHead[i] = findChild<QLineEdit*>(QStringLiteral("TextAMatrixFromHead_%1").arg(i));
        TextInvertedFactoryMatrix[i] = findChild<QLineEdit*>(QStringLiteral("TextInvertedFactoryMatrix_%1").arg(i));
    }

    connect(TimerMonochromatorMsgAccum, &SeamTimer::timeout, this,
            Trapped("TimerMonochromatorMsgAccum_Timer", [this] { TimerMonochromatorMsgAccum_Timer(); }));
    connect(TimerOPM_MsgAccum, &SeamTimer::timeout, this,
            Trapped("TimerOPM_MsgAccum_Timer", [this] { TimerOPM_MsgAccum_Timer(); }));
    connect(TimerTryHookupCommAfterPause, &SeamTimer::timeout, this, [this] { TimerTryHookupCommAfterPause_Timer(); });
    // Connects a button to a member function under the click's own report name, so a failure names
    // the button.
    const auto onClick = [this](QAbstractButton* b, const char* name, void (frmMonochromatorScan::*fn)()) {
        connect(b, &QAbstractButton::clicked, this, Trapped(QString::fromLatin1(name), [this, fn] { (this->*fn)(); }));
    };
    onClick(btnConnectMonochromatorComm, "btnConnectMonochromatorComm_Click",
            &frmMonochromatorScan::HookupMonochromatorComm);
    onClick(btnConnectOPMComm, "btnConnectOPMComm_Click", &frmMonochromatorScan::HookupOPMComm);
    onClick(btnAskWave, "btnAskWave_Click", &frmMonochromatorScan::btnAskWave_Click);
    onClick(btnGetOPM_Data, "btnGetOPM_Data_Click", &frmMonochromatorScan::AskOPM_SingleReading);
    onClick(btnSetToThis_nm, "btnSetToThis_nm_Click", &frmMonochromatorScan::btnSetToThis_nm_Click);
    onClick(btnHideTestFrame, "btnHideTestFrame_Click", &frmMonochromatorScan::btnHideTestFrame_Click);
    onClick(btnClr400_500nmYes, "btnClr400_500nmYes_Click", &frmMonochromatorScan::btnClr400_500nmYes_Click);
    onClick(btnClr400_500nmNo, "btnClr400_500nmNo_Click", &frmMonochromatorScan::btnClr400_500nmNo_Click);
    onClick(btnHookupQColorimeter, "btnHookupQColorimeter_Click", &frmMonochromatorScan::btnHookupQColorimeter_Click);
    onClick(btnQColorimeterScan, "btnQColorimeterScan_Click", &frmMonochromatorScan::btnQColorimeterScan_Click);
    onClick(btnSaveGridToExcel, "btnSaveGridToExcel_Click", &frmMonochromatorScan::SaveGridToExcel);
    onClick(btnScaleAndPrint, "btnScaleAndPrint_Click", &frmMonochromatorScan::ScaleCIE_to_XYZ_and_PrintToMSFlexGrid);
    onClick(btnRefDiodeScan, "btnRefDiodeScan_Click", &frmMonochromatorScan::btnRefDiodeScan_Click);
    onClick(btnRefDiodeSpectralLines, "btnRefDiodeSpectralLines_Click",
            &frmMonochromatorScan::btnRefDiodeSpectralLines_Click);
    onClick(btnHaltOPM_Data, "btnHaltOPM_Data_Click", &frmMonochromatorScan::btnHaltOPM_Data_Click);
    onClick(btnStoreFactoryXYZfiltersInHead, "btnStoreFactoryXYZfiltersInHead_Click",
            &frmMonochromatorScan::StoreFactoryXYZfiltersInHead);
    // The frame has no click signal, so a mouse press on it is caught here.
    FrameTest->installEventFilter(this);
}

// Unload runs here only if it has not already cleared the instance pointer, so the settings are
// not saved and the ports not closed twice.
frmMonochromatorScan::~frmMonochromatorScan()
{
    if (g_instance == this)
        Form_Unload();
}

bool frmMonochromatorScan::eventFilter(QObject* watched, QEvent* event)
{
    // The press unfolds the frame and is still passed on to the base filter.
    if (watched == FrameTest && event->type() == QEvent::MouseButtonPress)
        Trapped(QStringLiteral("FrameTest_Click"), [this] { FrameTest_Click(); })();
    return UnloadOnCloseDialog::eventFilter(watched, event);
}

void frmMonochromatorScan::Form_Load()
{
    MarkLoaded();
    setWindowIcon(MainForm().windowIcon());
    g_instance = this;
    gbooFrmMonochromatorScanIsOpen = true;
    // The grating corrections are set here, not read from the settings, and are shown in their
    // boxes.
    douGrat1Correction_nm = 0.2;
    douGrat2Correction_nm = -1.2;
    TextGrat1Correction->setText(GeneralText(douGrat1Correction_nm) + " nm");
    TextGrat2Correction->setText(GeneralText(douGrat2Correction_nm) + " nm");
    // A stored port text that is no number reads as 0, which the hookup treats as no instrument.
    gMonochromatorCommPortNo = GetSetting(kSection, "gMonochromatorCommPortNo", "0").trimmed().toLong();
    gOPMCommPortNo = GetSetting(kSection, "gOPMCommPortNo", "0").trimmed().toLong();
    TextBeginScan_nm->setText(GetSetting(kSection, "TextBeginScan_nm", "350"));
    TextEndScan_nm->setText(GetSetting(kSection, "TextEndScan_nm", "750"));
    TextStepsize->setText(GetSetting(kSection, "TextStepsize", "20"));
    TextMonochromatorComm->setText(QString::number(gMonochromatorCommPortNo));
    TextOPMComm->setText(QString::number(gOPMCommPortNo));
    // Any case of "True" counts as true; everything else is false.
    gbooMark400_500nmZero =
        GetSetting(kSection, "gbooMark400_500nmZero", "False").trimmed().compare("True", Qt::CaseInsensitive) == 0;
    // Set from code without running the handlers: the table is loaded just below.
    (gbooMark400_500nmZero ? btnClr400_500nmYes : btnClr400_500nmNo)->setChecked(true);
    // A failure to load the diode table is reported but does not stop the rest of the load.
    Trapped("LoadRefDiodeCalTable", [this] { LoadRefDiodeCalTable(); })();
    LoadCIE_XYZ_1nmTable_ForMonochromator();
    // These limits bound every move in SetMonochromatorTo_nm.
    gdouMinScan_nm = 200;
    gdouMaxScan_nm = 1000;
    MonochromatorScanMode = 4;
    intReadingsAtThisPoint = 0;
    MSFlexGrid->SetCols(kGridCols);
    MSFlexGrid->SetRows(kGridRows);
    for (int c = 0; c < kGridCols; ++c)
        MSFlexGrid->SetColWidth(c, kGridColTwips);
    FoldTestFrame(true);
    // The ports are opened only after this pause, by TimerTryHookupCommAfterPause_Timer.
    TimerTryHookupCommAfterPause->start();
}

void frmMonochromatorScan::Form_Unload()
{
    // The timers stop before the ports close, so no tick reads a port being shut.
    TimerTryHookupCommAfterPause->stop();
    TimerMonochromatorMsgAccum->stop();
    TimerOPM_MsgAccum->stop();
    SaveSetting(kSection, "gMonochromatorCommPortNo", QString::number(gMonochromatorCommPortNo));
    SaveSetting(kSection, "gOPMCommPortNo", QString::number(gOPMCommPortNo));
    SaveSetting(kSection, "TextBeginScan_nm", TextBeginScan_nm->text());
    SaveSetting(kSection, "TextEndScan_nm", TextEndScan_nm->text());
    SaveSetting(kSection, "TextStepsize", TextStepsize->text());
    SaveSetting(kSection, "gbooMark400_500nmZero", BoolText(gbooMark400_500nmZero));
    // The ports end with the window.
    MSCommMonochromator->setPortOpen(false);
    MSCommOPM->setPortOpen(false);
    if (g_instance == this) {
        g_instance = nullptr;
        gbooFrmMonochromatorScanIsOpen = false;
    }
}

// ---- The two links ------------------------------------------------------------------

QString frmMonochromatorScan::DisplayForm(const QByteArray& reply)
{
    // Bytes below 20 are shown as "+chr(n)" and the others as the character with that code. For
    // example, "1\r\n" shows as "1+chr(13)+chr(10) ;     ", and the trailing mark separates
    // replies kept in the log.
    QString s;
    for (char ch : reply) {
        const int code = static_cast<unsigned char>(ch);
        if (code < 20)
            s += QStringLiteral("+chr(%1)").arg(code);
        else
            s += QChar(code);
    }
    return s + QStringLiteral(" ;     ");
}

QString frmMonochromatorScan::TimeoutMessage(const QString& instrument, long port, long elapsedMs,
                                             const QByteArray& reply)
{
    // The report's lines are joined with carriage returns; the port, time and length go through
    // Str.
    return QStringLiteral("Inadequate Response from %1.").arg(instrument) + '\r' + '\r'
        + "The Comm Port (Comm Port#" + Str(port) + ") is OK, but.." + '\r'
        + "Comm Timeout:" + Str(elapsedMs) + " milliseconds." + '\r'
        + "Response: " + QString::fromLatin1(reply) + '\r'
        + "Response Length:" + Str(reply.size()) + " chrs.";
}

// A query reply is complete at 15 or 16 bytes ending in CR LF. Any other command is complete when
// the device echoes it exactly, newline included. For example, "GRAT 1\n" waits for that same
// text.
bool frmMonochromatorScan::MonochromatorReplyComplete(const QByteArray& lastCmd, const QByteArray& reply)
{
    if (lastCmd.contains('?'))
        return (reply.size() == 15 || reply.size() == 16) && reply.endsWith("\r\n");
    return reply == lastCmd;
}

bool frmMonochromatorScan::MeterReplyComplete(const QByteArray& reply, bool tickBroughtNothing)
{
    // A reading still arriving is not read: cut short it would come out powers of ten off.
    if (reply.size() < 12)
        return false;
    // Twelve or more bytes complete on a line end or on a tick that brought nothing new.
    return reply.endsWith('\r') || reply.endsWith('\n') || tickBroughtNothing;
}

bool frmMonochromatorScan::ReadMeterNumber(const QByteArray& reply, double* value)
{
    // The number is read in the C locale after trimming; empty, unreadable or infinite text gives
    // false and leaves value unchanged.
    const QString text = QString::fromLatin1(reply).trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// An empty text means the reading is good and is stored in value. Otherwise the text says why not:
// no number, or the overflow value.
QString frmMonochromatorScan::MeterReadingFault(const QByteArray& reply, double* value)
{
    const QString text = QString::fromLatin1(reply.trimmed());
    double v = 0;
    if (!ReadMeterNumber(reply, &v))
        return "The OPM's reply is no number: " + text;
    // The meter's overflow value stands for no reading at all.
    constexpr double kOverflow = 9.9e37;
    // The tolerance lets a reading a hair under 9.9e37, such as one parsed slightly off, still
    // count as overflow.
    if (std::fabs(v) >= kOverflow * (1 - 1e-9))
        return "The OPM answered its overflow value " + text
            + ": the current is past its range and was not read. Perhaps the OPM Range Select needs to be adjusted.";
    *value = v;
    return QString();
}

// A closed port ends the scan and returns false. Otherwise earlier bytes are drained, the next
// step and timeout are recorded, and the command with its newline is kept as lastCmd, because an
// echo is compared against it.
bool frmMonochromatorScan::SendMonochromatorMsg(const QByteArray& text, long nextStep, long timeoutMs)
{
    if (!MSCommMonochromator->portOpen()) {
        EndScanAndTell(RunDevice::Monochromator, kMonochromatorPortNotOpen);
        return false;
    }
    MSCommMonochromator->input();  // stale bytes of an earlier reply, as the meter's
    Monochromator.reply.clear();
    MonochromatorNextStep = nextStep;
    Monochromator.timeoutMs = timeoutMs;
    Monochromator.elapsedMs = 0;
    Monochromator.lastCmd = text + '\n';
    MSCommMonochromator->output(Monochromator.lastCmd);
    TimerMonochromatorMsgAccum->start();
    return true;
}

// Like the monochromator send, except that the sent text is not kept and the quiet-tick count
// starts at zero.
bool frmMonochromatorScan::SendOPM_Msg(const QByteArray& text, long nextStep, long timeoutMs)
{
    if (!MSCommOPM->portOpen()) {
        EndScanAndTell(RunDevice::PowerMeter, kOPMPortNotOpen);
        return false;
    }
    MSCommOPM->input();  // stale bytes of an earlier reading
    OPM.reply.clear();
    OPM.timeoutMs = timeoutMs;
    OPMNextStep = nextStep;
    OPM.elapsedMs = 0;
    OPM.quietTicks = 0;
    MSCommOPM->output(text + '\n');
    TimerOPM_MsgAccum->start();
    return true;
}

// Mode 2 needs only the monochromator port; every other mode needs the OPM port too.
bool frmMonochromatorScan::ScanInstrumentsThere(long mode)
{
    if (!MSCommMonochromator->portOpen()) {
        EndScanAndTell(RunDevice::Monochromator, kMonochromatorPortNotOpen);
        return false;
    }
    // The head scan reads the head, not the meter.
    if (mode != 2 && !MSCommOPM->portOpen()) {
        EndScanAndTell(RunDevice::PowerMeter, kOPMPortNotOpen);
        return false;
    }
    return true;
}

// Each tick adds kTickMs to the elapsed time and shows it along with everything received. A
// complete reply joins the log and runs the recorded step. Otherwise a closed port ends the scan,
// time left restarts the timer, and time up ends it with the timeout report.
void frmMonochromatorScan::TimerMonochromatorMsgAccum_Timer()
{
    TimerMonochromatorMsgAccum->stop();
    Monochromator.elapsedMs += kTickMs;
    TextMonochromatorTimeEllapsed->setText(RegionalUngrouped(Monochromator.elapsedMs / 1000.0, 3));
    // A port the device vanished from was closed by the serial layer: nothing more comes.
    if (MSCommMonochromator->portOpen())
        Monochromator.reply += MSCommMonochromator->input();
    const QString shown = DisplayForm(Monochromator.reply);
    // The log of earlier replies stays in view, with the reply being collected added after it.
    TextMonochromatorResponse->setText(Monochromator.log + shown);
    if (MonochromatorReplyComplete(Monochromator.lastCmd, Monochromator.reply)) {
        Monochromator.log += shown;
        TextMonochromatorResponse->setText(Monochromator.log);
        MonochromatorReplyDoneRunNextStep();
        return;
    }
    if (!MSCommMonochromator->portOpen())
        EndScanAndTell(RunDevice::Monochromator, kMonochromatorPortNotOpen);
    else if (Monochromator.elapsedMs < Monochromator.timeoutMs)
        TimerMonochromatorMsgAccum->start();
    else
        EndScanAndTell(RunDevice::Monochromator, TimeoutMessage("Monochromator", MSCommMonochromator->commPort(), Monochromator.elapsedMs,
                                      Monochromator.reply));
}

void frmMonochromatorScan::TimerOPM_MsgAccum_Timer()
{
    TimerOPM_MsgAccum->stop();
    OPM.elapsedMs += kTickMs;
    TextOPMTimeEllapsed->setText(RegionalUngrouped(OPM.elapsedMs / 1000.0, 3));
    // A closed port gives no bytes, so the tick counts as quiet, and a reply of 12 or more bytes
    // then completes.
    const QByteArray got = MSCommOPM->portOpen() ? MSCommOPM->input() : QByteArray();
    OPM.reply += got;
    if (MeterReplyComplete(OPM.reply, got.isEmpty())) {
        // The response box is cleared at the first reading of a point, so that readings of one
        // point sit side by side.
        if (intReadingsAtThisPoint == 0)
            TextOPM_Response->clear();
        TextOPM_Response->setText(TextOPM_Response->text() + "  " + QString::fromLatin1(OPM.reply));
        OPM_ReplyDoneRunNextStep();
        return;
    }
    if (!MSCommOPM->portOpen())
        EndScanAndTell(RunDevice::PowerMeter, kOPMPortNotOpen);
    else if (OPM.elapsedMs < OPM.timeoutMs)
        TimerOPM_MsgAccum->start();
    else
        EndScanAndTell(RunDevice::PowerMeter, TimeoutMessage("OPM", MSCommOPM->commPort(), OPM.elapsedMs, OPM.reply));
}

void frmMonochromatorScan::MonochromatorReplyDoneRunNextStep()
{
    // Steps 1 to 4 each send the next command of a move with the step after it, and 5 ends the
    // move. Step 0 is the hookup check, which only renames the button.
    switch (MonochromatorNextStep) {
    case 0:
        btnConnectMonochromatorComm->setText("Monochr OK");
        break;
    case 1:
        SendGratingCmd();
        break;
    case 2:
        SendFilterCmd();
        break;
    case 3:
        SendGoWaveCmd();
        break;
    case 4:
        SendWaveQueryAfterMove();
        break;
    case 5:
        WaveCmdReplyIsDone();
        break;
    default:
        break;  // 6: the reply is only shown
    }
}

void frmMonochromatorScan::OPM_ReplyDoneRunNextStep()
{
    // 0 is the hookup check, 2 a single reading, and 3 a reading during a scan; other numbers do
    // nothing.
    switch (OPMNextStep) {
    case 0:
        btnConnectOPMComm->setText("OPM OK");
        break;
    case 2:
        OPM_Single_ReadingGotSoProcessIt();
        break;
    case 3:
        OPM_ReadingGotSoProcessIt();
        break;
    default:
        break;
    }
}

void frmMonochromatorScan::OPM_Single_ReadingGotSoProcessIt()
{
    const QString routine = QStringLiteral("error in subroutine OPM_Single_ReadingGotSoProcessIt.");
    double v = 0;
    // Text that is no number shows only the routine's name; overflow gets its own explanation.
    if (!ReadMeterNumber(OPM.reply, &v)) {
        ShowText(routine);
        return;
    }
    if (const QString overflow = MeterReadingFault(OPM.reply, &v); !overflow.isEmpty()) {
        ShowText(ReasonFirst(overflow, routine, QString()));
        return;
    }
    // Shown times a million. For example, a reading of 2.5e-6 shows as 2.5.
    TextOPM_Data->setText(GeneralText(v * 1000000.0));
}

// The typed number must be whole and at most 32767 either way, and is then rounded to an int; a
// refused text gives 0 with ok false.
int frmMonochromatorScan::PortBoxNumber(const QString& text, bool* ok) const
{
    // Typed: a group mark ("1,500" or "1 500") is no port number.
    const std::optional<double> v = WholeTypedNumber(text);
    *ok = v && std::fabs(*v) <= 32767;
    return *ok ? int(std::nearbyint(*v)) : 0;
}

namespace {
// Opens the port on the number; the number it then stands on is recorded (0 when the open
// failed). A number the port cannot take, or no device for it, leaves the record as it was.
bool OpenInstrumentPort(SerialPort* p, long port, const QString& settings, long& recorded)
{
    // An open port is closed first, so that the new number can be set.
    if (p->portOpen())
        p->setPortOpen(false);
    // An unusable number or one with no device path returns false and leaves the recorded number
    // as it was.
    if (!p->setCommPort(int(port)) || SerialPort::DevicePathForPort(int(port)).isEmpty())
        return false;
    if (!settings.isEmpty())
        p->setSettings(settings);
    p->setPortOpen(true);
    // After a failed open the record becomes 0, so 0 is what Unload saves.
    recorded = p->portOpen() ? port : 0;
    return p->portOpen();
}
} // namespace

bool frmMonochromatorScan::OpenMonochromatorCommPort(long port)
{
    return OpenInstrumentPort(MSCommMonochromator, port, QString(), gMonochromatorCommPortNo);
}

bool frmMonochromatorScan::OpenOPMCommPort(long port)
{
    // The OPM is set to 4800 baud, no parity, 8 data bits and 1 stop bit; the monochromator keeps
    // whatever settings its port already has.
    return OpenInstrumentPort(MSCommOPM, port, QStringLiteral("4800,n,8,1"), gOPMCommPortNo);
}

void frmMonochromatorScan::HookupInstrument(QLineEdit* box, bool (frmMonochromatorScan::*open)(long),
                                            void (frmMonochromatorScan::*check)(), const char* invalid,
                                            const char* notAvailable)
{
    // An unreadable box only shows the invalid message. A port that opens gets its check query,
    // whose reply under step 0 renames the button. A port that does not open shows the unavailable
    // message, unless the box reads exactly "0".
    bool ok = false;
    const int n = PortBoxNumber(box->text(), &ok);
    if (!ok) {
        ShowText(invalid);
        return;
    }
    if ((this->*open)(n))
        (this->*check)();
    else if (box->text() != "0")  // "0": no instrument
        ShowText(notAvailable);
}

void frmMonochromatorScan::HookupMonochromatorComm()
{
    TextMonochromatorResponse->clear();
    Monochromator.log.clear();
    HookupInstrument(TextMonochromatorComm, &frmMonochromatorScan::OpenMonochromatorCommPort,
                     &frmMonochromatorScan::AskMonochromatorWaveForHookup,
                     "Invalid characters in the Monochromator Comm port choice box.",
                     "That Monochromator Port Number is not available.");
}

void frmMonochromatorScan::HookupOPMComm()
{
    HookupInstrument(TextOPMComm, &frmMonochromatorScan::OpenOPMCommPort, &frmMonochromatorScan::AskOPM_DataForHookup,
                     "Invalid characters in the Reference Comm port choice box.",
                     "That OPM Port Number is not available.");
}

void frmMonochromatorScan::AskMonochromatorWaveForHookup() { SendMonochromatorMsg("WAVE?", 0, 1000); }
void frmMonochromatorScan::AskOPM_DataForHookup() { SendOPM_Msg("DATA?", 0, 1000); }
void frmMonochromatorScan::AskOPM_SingleReading() { SendOPM_Msg("DATA?", 2, 1000); }
void frmMonochromatorScan::AskOPM_ScanReading() { SendOPM_Msg("DATA?", 3, 1000); }

void frmMonochromatorScan::TimerTryHookupCommAfterPause_Timer()
{
    // The timer stops first, so the hookup is tried once. Each instrument is wrapped on its own,
    // so a failure with the monochromator still lets the OPM be tried.
    TimerTryHookupCommAfterPause->stop();
    Trapped("HookupMonochromatorComm", [this] { HookupMonochromatorComm(); })();
    Trapped("HookupOPMComm", [this] { HookupOPMComm(); })();
}

// ---- The move sequence -----------------------------------------------------------------

void frmMonochromatorScan::SetMonochromatorTo_nm(double& nm)
{
    // The response box and the log are cleared, so only this move's replies are shown.
    TextMonochromatorResponse->clear();
    Monochromator.log.clear();
    Text_nm->setText(GeneralText(nm));
    // The 0.01 nm tolerance lets 199.995 pass as in range with the shutter open. Something like
    // 150 becomes 200 with the shutter closed and an open target of 0. Above the range nothing is
    // sent and the set wavelength stays as it was.
    if (nm < gdouMinScan_nm - 0.01) {
        // Below the range: to its start with the shutter shut, for a dark reading.
        nm = gdouMinScan_nm;
        douTargetOpen_nm = 0;
        SendMonochromatorMsg("SHUTTER C", 1, 1000);
    } else if (nm > gdouMaxScan_nm + 0.01) {
        ShowText("nm must be < gdouMaxScan_nm");
        return;
    } else {
        SendMonochromatorMsg("SHUTTER O", 1, 1000);
        douTargetOpen_nm = nm;
    }
    // The wavelength, clamped when it was below the range, is what the grating, filter and GOWAVE
    // steps read next.
    douMonochromatorSet_nm = nm;
}

void frmMonochromatorScan::SendGratingCmd()
{
    // 504 nm and below use grating 1. For example, 504 uses grating 1 and 504.5 uses grating 2.
    intGratingNow = douMonochromatorSet_nm <= 504 ? 1 : 2;
    SendMonochromatorMsg(intGratingNow == 1 ? "GRAT 1" : "GRAT 2", 2, 1000);
}

void frmMonochromatorScan::SendFilterCmd()
{
    // 670 nm and below use filter 1, and anything above uses filter 2.
    SendMonochromatorMsg(douMonochromatorSet_nm <= 670 ? "FILTER 1" : "FILTER 2", 3, 1000);
}

double frmMonochromatorScan::GratingCorrected_nm(double nm) const
{
    // The grating's correction is subtracted. For example, 600 nm on grating 2 with -1.2 gives
    // 601.2, and 450 nm on grating 1 with 0.2 gives 449.8.
    return nm - (intGratingNow == 1 ? douGrat1Correction_nm : douGrat2Correction_nm);
}

void frmMonochromatorScan::SendGoWaveCmd()
{
    const double value = GratingCorrected_nm(douMonochromatorSet_nm);
    // Sent with three decimals. The move gets 20 s, against 1 s for the earlier commands of the
    // chain.
    SendMonochromatorMsg("GOWAVE " + QByteArray::number(value, 'f', 3), 4, 20000);
}

void frmMonochromatorScan::SendWaveQueryAfterMove() { SendMonochromatorMsg("WAVE?", 5, 20000); }

// ---- The test frame ------------------------------------------------------------------

void frmMonochromatorScan::FoldTestFrame(bool folded)
{
    // Folded, the frame ends where "Set  nm" begins; open, at the foot of "Hide".
    const int fold = btnSetToThis_nm->y();
    // Open, the frame reaches one pixel past the bottom edge of the Hide button.
    const int height = folded ? fold : btnHideTestFrame->geometry().bottom() + 1;
    FrameTest->resize(FrameTest->width(), height);
    // What lies below the fold is hidden, not merely cut off by the frame's edge: a hidden
    // button takes no focus and no key.
    for (QWidget* c : FrameTest->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->y() >= fold)
            c->setVisible(!folded);
}

void frmMonochromatorScan::FrameTest_Click() { FoldTestFrame(false); }
void frmMonochromatorScan::btnHideTestFrame_Click() { FoldTestFrame(true); }

// A refused text shows a message and leaves the monochromator where it is. Mode 4 is set before
// the move starts.
void frmMonochromatorScan::btnSetToThis_nm_Click()
{
    // The box shows a wavelength in the desktop's mark; "." is taken too.
    const std::optional<double> typed = WholeTypedNumber(Text_nm->text());
    if (!typed) {
        ShowText("Invalid chr in nm box.");
        return;
    }
    double nm = *typed;
    MonochromatorScanMode = 4;
    SetMonochromatorTo_nm(nm);
}

void frmMonochromatorScan::btnAskWave_Click()
{
    TextMonochromatorResponse->clear();
    Monochromator.log.clear();
    // Step 6 matches no case in the switch, so the answer is only shown.
    SendMonochromatorMsg("WAVE?", 6, 20000);
}

void frmMonochromatorScan::btnClr400_500nmYes_Click()
{
    // The 1 nm table is loaded again at once with the new choice, which Unload saves.
    gbooMark400_500nmZero = true;
    LoadCIE_XYZ_1nmTable_ForMonochromator();
}

void frmMonochromatorScan::btnClr400_500nmNo_Click()
{
    // As with Yes: the table is loaded again with the flag now false.
    gbooMark400_500nmZero = false;
    LoadCIE_XYZ_1nmTable_ForMonochromator();
}
