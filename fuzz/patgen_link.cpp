// The pattern generator's reply collection: bytes from the generator arrive through the
// serial port in pieces, tick by tick, for any source and any step code, are collected
// and, once the awaited count is reached, dispatched; silent ticks end in the time-out.
#include "support/FuzzHead.h"

#include "mainwindow/afrmMain.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MemoryDevice.h"
#include "platform/SerialPort.h"

#include <QTimer>

namespace {
constexpr int kPort = 3;
constexpr int kMaxTicks = 48;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(false);
    MemoryDevice& generator = fuzz::Instrument(kPort);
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
    SendMSCommPatGenMsg(in.bytes(in.choice(8)), replyLength, seconds, step);
    // Each piece: a length byte, then that many bytes; a zero length is a silent tick.
    for (int tick = 0; tick < kMaxTicks && f.tmrPatGenCommMsgAccum->isActive(); ++tick) {
        const int length = in.byte();
        if (length > 0)
            generator.feed(in.bytes(size_t(length)));  // there at the next tick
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
