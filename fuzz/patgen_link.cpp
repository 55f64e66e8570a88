// The pattern generator's reply collection: bytes from the generator arrive through the
// serial port in pieces, tick by tick, for any source and any step code, are collected
// and, once the awaited count is reached, dispatched; silent ticks end in the time-out.
#include "support/FuzzHead.h"

#include "mainwindow/afrmMain.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "sim/SimPatGen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {
constexpr int kPort = 3;
constexpr int kMaxTicks = 48;

SimPatGen& Generator()
{
    static SimPatGen* generator = [] {
        auto* g = new SimPatGen;
        if (!g->start())
            qFatal("simulated generator: %s", qPrintable(g->errorString()));
        return g;
    }();
    return *generator;
}

// Hands the bytes to the generator, which writes them to the port.
void Deliver(const QByteArray& piece)
{
    fuzz::Deliver(MainForm().MSCommPatGen, [](const QByteArray& b) { Generator().sendRaw(b); }, piece);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(false);
    SimPatGen& generator = Generator();
    SaveSetting("Ports", QStringLiteral("Comm%1").arg(kPort), generator.devicePath());
    afrmMain& f = MainForm();
    geVideoSource = in.choice(20);       // 19: no such source
    const long step = in.choice(18);     // 17: no such step
    const int replyLength = in.choice(40);
    const int seconds = 1 + in.choice(2);
    gbooFrmVidPatGenCommSetupIsOpen = in.flag();
    gbooVidHookupOnStartup = in.flag();
    gbooPatGenHookupInitialized = in.flag();
    giVPGCommPortNo = kPort;
    if (!f.MSCommPatGen->portOpen())
        OpenPatGenCommPortIfFree(giVPGCommPortNo);
    PurgePatGenInput();
    generator.clearReceived();
    SendMSCommPatGenMsg(in.bytes(in.choice(8)), replyLength, seconds, step);
    // Each piece: a length byte, then that many bytes; a zero length is a silent tick.
    for (int tick = 0; tick < kMaxTicks && f.tmrPatGenCommMsgAccum->isActive(); ++tick) {
        const int length = in.byte();
        if (length > 0)
            Deliver(in.bytes(size_t(length)));
        f.tmrPatGenCommMsgAccum_Timer();
        if (in.atEnd())
            break;
    }
    f.tmrPatGenCommMsgAccum->stop();
    gbooFrmVidPatGenCommSetupIsOpen = false;
    VPGTraffic().clear();
    fuzz::EndCase();
    PurgePatGenInput();
    return 0;
}
