/*
 * Helpers for pattern generator tests, working on the main window's generator port and the link's
 * globals. ResetLink puts both in a starting state, OpenOnGenerator opens Comm3, and Tick runs one
 * accumulator-timer pass by hand and stops the timer. The waits spin the event loop until bytes
 * arrive, up to 15 s.
 */
#include "support/PatGenSupport.h"

#include "mainwindow/afrmMain.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/SerialPort.h"
#include "sim/SimPatGen.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace patgen {

namespace {
SerialPort& Port() { return *MainForm().MSCommPatGen; }

bool WaitUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 15000)   // roomy: a loaded machine stretches the exchanges
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // done() is tested once more after the loop, so a success on the last pass still counts.
    return done();
}
} // namespace

void ResetLink(MemorySettings& store, SimPatGen& generator)
{
    ResetLinkState();
    Port().setPortOpen(false);
    store.values.clear();
    store.writes.clear();
    store.values[QStringLiteral("Ports/Comm%1").arg(kPort)] = generator.devicePath();
    // The other port numbers point at paths that do not exist, so only Comm3 can open a device.
    for (int n : {1, 2, 4, 5})
        store.values[QStringLiteral("Ports/Comm%1").arg(n)] = QStringLiteral("/nonexistent/patgen-tty%1").arg(n);
    gbooVPGCommPortOpen = false;
    giVPGCommPortNo = 0;
    gbooPatGenHookupInitialized = false;
    gbooVidHookupOnStartup = false;
    gbooFrmVidPatGenCommSetupIsOpen = false;
    gstrChromaQueuedColorMsg.clear();
    gbooPatGenReplyAwaited = false;
    ForgetPatGenDebt();
    giFlukeLastPattern = giFlukeLastVidaPercent = 1000;
    geChromaPattern = 0;
    geVideoSource = 4;
    VPGTraffic().clear();
    Port().setSettings("9600,n,8,1");
    Port().setHandshaking(0);
}

bool OpenOnGenerator()
{
    giVPGCommPortNo = kPort;
    OpenPatGenCommPortIfFree(giVPGCommPortNo);
    // Both the link's flag and the port itself must show the port open.
    return gbooVPGCommPortOpen && Port().portOpen();
}

void CloseNextSetupWindow(QStringList& opened)
{
    // The list is captured by reference, so it must outlive the next modal window.
    OnNextModal([&opened](QWidget* w) {
        opened << w->objectName();
        w->close();
    });
}

bool Tick()
{
    VPGCommAccumTimerSub();
    QTimer* t = MainForm().tmrPatGenCommMsgAccum;
    // Read after the tick but before stopping: true when the timer is active once the tick is
    // done.
    const bool armed = t->isActive();
    t->stop();
    return armed;
}

bool WaitForInput(int n)
{
    return WaitUntil([n] { return Port().inBufferCount() >= n; });
}

bool WaitForReceived(SimPatGen& generator, int n)
{
    return WaitUntil([&generator, n] { return generator.received().size() >= n; });
}

} // namespace patgen
