/*
 * Test support for the reference colorimeter link, with a simulator for each of the three device
 * kinds. Bench starts them and stops them. ResetLink and OpenMakerHookedUp put the link's globals
 * and settings in a known state and open the calibration maker until hook-up ends. Tick and the
 * waits drive the link by hand. ReferenceFaults watches each simulator's commands, counts readings
 * and, at the armed reading, makes the selected device fail in the chosen way; name and reason
 * give words the resulting message is expected to contain.
 */
#include "support/RefClmtrSupport.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SysInfo.h"
#include "sim/SimCS2000.h"
#include "sim/SimHead.h"
#include "sim/SimPR650.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace refclmtr {

namespace {
SerialPort& Port() { return *MainForm().MSCommRefClmtr; }
} // namespace

void ResetLink(MemorySettings& store, const QString& devicePath)
{
    ResetLinkState();
    Port().setPortOpen(false);
    // Unlike the pattern generator reset, the store is not cleared, so other settings stay. Only
    // the port entries are set.
    store.values[QStringLiteral("Ports/Comm%1").arg(kPort)] = devicePath;
    // Ports 3 to 5 point at missing paths, so none of them can open a device.
    for (int n : {3, 4, 5})
        store.values[QStringLiteral("Ports/Comm%1").arg(n)] = QStringLiteral("/nonexistent/ref-tty%1").arg(n);
    geRefClmtrNextStep = 0;
    gstrRefClmtrReply.clear();
    giRefClmtrReplyLength = giRefClmtrTimeoutSec = giRefClmtrTickCount = 0;
    gbooRefClmtrHookupComplete = false;
    gRefClmtrLedger.Attach({});
    gbooRefClmtrLinkGaveUp = false;
    giRefClmtrCommPortNumber = 0;
    glngPR650LuxMode = 0;
    giPR650StartupState = 0;
    gstrRefClmtrModel.clear();
    gstrRefClmtrSN.clear();
    glngCS2000NDFilter = glngCS2000CloseUpLens = glngCS2000UserCalNo = glngCS2000ApertureStop = 0;
}

bool Tick()
{
    // The timer is fetched first. Its state is read after the tick and before the stop, so the
    // result is whether it is active once the tick is done.
    QTimer* t = MainForm().tmrCommRefClmtrMsgAccum;
    RefClmtrCommAccumTimerSub();
    const bool armed = t->isActive();
    t->stop();
    return armed;
}

bool WaitForInput(int n)
{
    QElapsedTimer clock;
    clock.start();
    // The limit here is 3 s, with events processed in 5 ms slices.
    while (Port().inBufferCount() < n && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return Port().inBufferCount() >= n;
}

void OpenMaker(MemorySettings& store, long refType, int port)
{
    // The instrument type and port go into the settings before the form loads.
    store.values["Settings/RefClmtrType"] = QString::number(refType);
    store.values["Settings/RefClmtrCommPortNumber"] = QString::number(port);
    FormCalFileMakeGeneral& w = FormCalFileMakeGeneralInstance();
    w.Form_Load();
    // The work area is the one Bench::start fixes, 1281 by 1025.
    w.setGeometry(SysInfo::WorkArea());
    w.show();
    w.btnOKWelcomToCal->click();
}

void CloseMaker()
{
    FormCalFileMakeGeneral& w = FormCalFileMakeGeneralInstance();
    if (w.IsLoaded()) {
        // Puts back the factory-menu flag and shows the data frame before closing, and only when
        // the form is loaded.
        gbooFactoryMenusVisible = false;
        w.FrameData->setVisible(true);
        w.close();
    }
    // Objects queued for deferred deletion are deleted now rather than during a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool Bench::start()
{
    // The C locale makes numbers format with a point whatever the desktop is.
    QLocale::setDefault(QLocale::c());
    head = new HeadOnComm1;
    SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
    gintCalCountdownTickMs = 2;
    cs = new SimCS2000;
    pr = new SimPR650;
    ref = new SimHead;
    // && stops at the first simulator that fails to start. All three objects exist by then, so
    // stop still deletes each one.
    return cs->start() && pr->start() && ref->start();
}

void Bench::stop()
{
    // The recorder goes first, which clears its line watcher before the maker and the port close.
    lines.reset();
    CloseMaker();
    Port().setPortOpen(false);
    delete cs;
    delete pr;
    delete ref;
    delete head;
    // The pointers are cleared so a second stop deletes nothing twice.
    cs = nullptr;
    pr = nullptr;
    ref = nullptr;
    head = nullptr;
}

std::unique_ptr<LineRecorder> OpenMakerHookedUp(MemorySettings& store, RefDevice device, const QString& path,
                                                SimPR650& pr, int displayType)
{
    ResetLink(store, path);
    store.values["Settings/geColorOrMonoDisplayTypeForCal"] = QString::number(displayType);
    geVideoSource = 0;
    geToleranceMode = 0;
    gbooFactoryMenusVisible = false;
    gdouRefClmtrMatrix = kIdentityMatrix;
    gstrStartupString = "Q-10   A00012345v01.12aA";
    // RTS changes are passed to the PR650 simulator only when that device is tested. pr is held by
    // reference and must outlive the returned recorder.
    auto lines = std::make_unique<LineRecorder>([device, &pr](const SerialLineChange& c) {
        if (device == RefDevice::PR650 && c.line == QLatin1String("RTS"))
            pr.rtsChanged(c.on);
    });
    ScriptedMessageSink sink;
    OpenMaker(store, RefType(device), kPort);
    // The QTRY macros return from their function on failure. Inside this void lambda, a failure
    // leaves only the lambda, and the recorder is still returned.
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 8000);
        if (device == RefDevice::PR650)
            QTRY_VERIFY_WITH_TIMEOUT(!gstrRefClmtrSN.isEmpty(), 8000);
        // Hook-up counts as done only once the accumulator timer has stopped as well.
        QTRY_VERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
    }();
    return lines;
}

LineRecorder::LineRecorder(std::function<void(const SerialLineChange&)> hook)
{
    // Only changes on the reference port are recorded, while the hook sees every change. The
    // destructor clears the watcher because it captures this.
    SetSerialLineWatcher([this, hook](const SerialLineChange& c) {
        if (c.port == QLatin1String("MSCommRefClmtr"))
            changes.append(c);
        if (hook)
            hook(c);
    });
}

LineRecorder::~LineRecorder() { SetSerialLineWatcher({}); }

long RefType(RefDevice device)
{
    return device == RefDevice::CS2000 ? 4 : device == RefDevice::PR650 ? 2 : 1;
}

int RefTargetSlot(int target)
{
    // Index 1 to 4 gives the first of a target's three slots in gRef: 10, 1, 4 and 7. Index 0 is
    // unused, and the target must lie in 0 to 4.
    static const int first[5] = {0, 10, 1, 4, 7};
    return first[target];
}

void VerifyRefTargetsKept(int done)
{
    static const char* const colours[] = {"White", "Red", "Green", "Blue"};
    FormCalFileMakeGeneral& w = FormCalFileMakeGeneralInstance();
    for (int c = 1; c <= 4; ++c) {
        for (int k = 0; k < 3; ++k) {
            // Targets up to done must match kRefTarget within 0.2%, or within 0.002 below 1; later
            // ones must be 0. Example: a wanted 100 allows 99.8 to 100.2.
            const double want = c <= done ? kRefTarget[c][k] : 0.0, got = gRef[RefTargetSlot(c) + k];
            QVERIFY2(std::fabs(got - want) <= 2e-3 * std::max(1.0, want),
                     qPrintable(QString("target %1, %2: %3, not %4").arg(c).arg(k).arg(got).arg(want)));
        }
        const QLineEdit* box = w.findChild<QLineEdit*>(QStringLiteral("txtRef%1_x").arg(colours[c - 1]));
        QVERIFY(box);
        // A target's x box is empty exactly when that target is not done yet.
        QVERIFY2(box->text().isEmpty() == (c > done), qPrintable(QString("target %1: '%2'").arg(c).arg(box->text())));
    }
}

ReferenceFaults::ReferenceFaults(SimCS2000& cs, SimPR650& pr, SimHead& head) : m_cs(cs), m_pr(pr), m_head(head)
{
    // Each simulator's traffic counts as a reading only while device selects it. For the CS2000
    // that is any chunk holding the measure command; for the PR650 it is an exact M or M5 line
    // while a measurement is pending.
    connect(&m_cs, &SimPatGen::bytesReceived, this, [this](const QByteArray& b) {
        if (device == RefDevice::CS2000 && b.contains("MEAS,1\r"))
            onReading();
    });
    connect(&m_pr, &SimPatGen::bytesReceived, this, [this](const QByteArray& b) {
        if (device == RefDevice::PR650 && b == (scan ? "M5\r" : "M\r") && gbooPR650MeasPending)
            onReading();
    });
    // The head's handler counts N7 commands. It always returns false and never replies itself.
    m_head.setCommandHandler([this](const QByteArray& cmd) {
        if (device == RefDevice::Head && cmd == "N7")
            onReading();
        return false;
    });
}

// The head's handler captures this, so it is removed here.
ReferenceFaults::~ReferenceFaults() { m_head.setCommandHandler({}); }

QString ReferenceFaults::devicePath() const
{
    return device == RefDevice::CS2000 ? m_cs.devicePath() : device == RefDevice::PR650 ? m_pr.devicePath() : m_head.devicePath();
}

void ReferenceFaults::showTarget()
{
    // A geCalTargetColor outside 1 to 4 falls back to target 1.
    const auto& t = kRefTarget[geCalTargetColor >= 1 && geCalTargetColor <= 4 ? geCalTargetColor : 1];
    // The PR650 takes chromaticity and luminance: x = X/s, y = Y/s, with Y kept. Example: X = Y =
    // Z = 1 gives x = y = 1/3.
    const double s = t[0] + t[1] + t[2];
    if (device == RefDevice::CS2000)
        m_cs.setXYZ(t[0], t[1], t[2]);
    else if (device == RefDevice::PR650)
        m_pr.setxyY(t[0] / s, t[1] / s, t[1]);
    else
        m_head.setXYZ(t[0], t[1], t[2]);
}

void ReferenceFaults::onReading()
{
    // Every reading shows the current target. Only the reading whose count equals faultAt changes
    // the reply, and a faultAt of 0 is never reached.
    showTarget();
    if (++readings != faultAt)
        return;
    // A scan answered as the instrument answers: a header and 101 records of 17 characters.
    const auto garbledScan = [] {
        SimPR650::Spectrum light{};
        light.fill(0.01);
        QByteArray reply = SimPR650::ScanReply(light);
        for (int at = 17 + 6; at + 9 <= reply.size(); at += 17)
            reply.replace(at, 9, QByteArray(9, '#'));
        return reply;
    };
    switch (fault) {
    case RefFault::Silent:
    // Silent and Vanished are set up in arm through the simulator's fail-at, so there is nothing
    // to do here.
    case RefFault::Vanished: break;   // armed with the simulator's own fail-at
    case RefFault::Refusal:
        if (device == RefDevice::CS2000)
            m_cs.setNextMeasurementEnd("ER10\r");
        else if (device == RefDevice::PR650)
            // A refused scan said by its code line alone.
            m_pr.setNextReply(scan ? "M5" : "M", scan ? "19,0\r\n" : "19,0,100.00000,.3127,.3290\r\n");
        else
            m_head.setErrorByte('E');
        break;
    case RefFault::Garbage:
        if (device == RefDevice::CS2000)
            m_cs.setNextReply("MEDR,2,0,01", "OK00,nan,nan,nan,padding...\r");
        else if (device == RefDevice::PR650)
            m_pr.setNextReply(scan ? "M5" : "M", scan ? garbledScan() : "00,0,#########,#####,#####\r\n");
        else
            m_head.corruptNextReply(15, '#');
        break;
    case RefFault::ShortReply:
        if (device == RefDevice::CS2000)
            m_cs.setNextReply("MEAS,1", "OK00\r");
        else if (device == RefDevice::PR650)
            m_pr.setNextReply(scan ? "M5" : "M", scan ? SimPR650::ScanReply(SimPR650::Spectrum{}, 100) : "00,0,100.00000\r\n");
        break;
    }
}

// Resets the count. Silent and Vanished are handed to the simulator's own fail-at on the reading
// command; other faults are applied in onReading when the count reaches at.
void ReferenceFaults::arm(RefFault how, int at)
{
    fault = how;
    readings = 0;
    faultAt = at;
    if (fault != RefFault::Silent && fault != RefFault::Vanished)
        return;
    const auto sim = fault == RefFault::Silent ? SimPatGen::FailAt::Silent : SimPatGen::FailAt::Vanish;
    if (device == RefDevice::CS2000)
        m_cs.failAtMessage("MEAS,1\r", at, sim);
    else if (device == RefDevice::PR650)
        m_pr.failAtMessage(scan ? "M5\r" : "M\r", at, sim);
    else
        m_head.failAtCommand("N7", at, fault == RefFault::Silent ? SimHead::FailAt::Silent : SimHead::FailAt::Vanish);
}

void ReferenceFaults::vanish()
{
    fault = RefFault::Vanished;
    // With faultAt at 0, onReading never adds a second fault once the device has gone.
    readings = faultAt = 0;
    if (device == RefDevice::CS2000)
        m_cs.vanish();
    else if (device == RefDevice::PR650)
        m_pr.vanish();
    else
        m_head.vanish();
}

void ReferenceFaults::comeBack()
{
    faultAt = 0;
    // The simulator is restarted only if it vanished, then its faults are cleared. A failed
    // QVERIFY returns early, leaving them set.
    const bool gone = fault == RefFault::Vanished;
    if (device == RefDevice::CS2000) {
        if (gone)
            QVERIFY(m_cs.start());
        // The CS2000 simulator's measuring time goes back to 50 ms.
        m_cs.resetFaults();
        m_cs.setMeasureMs(50);
    } else if (device == RefDevice::PR650) {
        if (gone)
            QVERIFY(m_pr.start());
        m_pr.resetFaults();
    } else {
        if (gone)
            QVERIFY(m_head.start());
        m_head.setSilent(false);
        m_head.setErrorByte('0');
    }
}

QString ReferenceFaults::name() const
{
    // The silent instrument is named as the link's message names it.
    if (fault == RefFault::Silent)
        return QStringLiteral("Reference Colorimeter");
    return device == RefDevice::CS2000 ? QStringLiteral("CS-2000")
        : device == RefDevice::PR650   ? QStringLiteral("PR-650")
                                       : QStringLiteral("reference colorimeter");
}

QString ReferenceFaults::reason() const
{
    // Words expected in the link's message for each fault and device.
    switch (fault) {
    case RefFault::Silent: return QStringLiteral("but the Reference Colorimeter is not responding on its comm port.");
    case RefFault::Vanished: return QStringLiteral("is gone");
    case RefFault::Refusal:
        return device == RefDevice::CS2000 ? QStringLiteral("ER10")
            : device == RefDevice::PR650   ? QStringLiteral("code 19")
                                           : QStringLiteral("flagged");
    case RefFault::Garbage:
        return device == RefDevice::CS2000 ? QStringLiteral("could not be read")
            : device == RefDevice::PR650   ? (scan ? QStringLiteral("could not be read") : QStringLiteral("error parsing"))
                                           : QStringLiteral("garbled");
    // Any device other than the CS2000 gets the PR650 words here, chosen by scan.
    case RefFault::ShortReply:
        return device == RefDevice::CS2000 ? QStringLiteral("No measuring time")
            : scan                         ? QStringLiteral("did not acquire 101 points")
                                           : QStringLiteral("error parsing");
    }
    // Reached only for a value outside the enum's listed cases.
    return {};
}

void WaitForTheMessage(ScriptedMessageSink& sink, const ReferenceFaults& faults, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    // Polls until the sink holds a message or the limit passes, processing events in 5 ms slices.
    while (sink.count() == 0 && clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // While a fault waits on the link's timeout and the timer runs, the tick count is raised
        // to at least 20 per timeout second, never lowered, so the timeout need not pass in real
        // time.
        if (faults.waitsForTheTimeout() && MainForm().tmrCommRefClmtrMsgAccum->isActive())
            giRefClmtrTickCount = std::max(giRefClmtrTickCount, 20 * giRefClmtrTimeoutSec);
    }
    // Keeps running for 300 ms after the message arrives or the limit passes.
    RunFor(300);
}

} // namespace refclmtr
