// The monochromator scan window's two instrument links: any bytes in pieces through each
// port, tick by tick, silent ticks up to the time-outs, each completion rule and the
// dispatch by next step (the move sequence goes on, the meter's reading is read); then
// the head's hook-up replies (steps 80 and 81) to the open window.
#include "support/FuzzHead.h"
#include "support/TestSupport.h"

#include "colour/modLoadCIE_XYZ_forMonochromator.h"
#include "factory/frmMonochromatorScan.h"
#include "link/modCommCode.h"
#include "platform/MemoryDevice.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"

namespace {
constexpr int kMaxTicks = 64;
const QByteArray kMonoCmds[] = {"WAVE?", "SHUTTER O", "GRAT 1", "FILTER 2", "GOWAVE 551.200", ""};
const long kTimeouts[] = {1000, 20000, 0, 50};
const double kMoves[] = {550, 349.98, 349.995, 750.05, 504, 670.5, -1e300, 1e300};
const double kScanNow[] = {342, 350, 434, 502, 999.6, 1000.4, 1096, -3, 402.8, 1e300};
const double kScanEnd[] = {350, 750, 1100, -1e300, 1e300};
const double kSteps[] = {4, 0.2, 20, 200, 0.01};
const long kPoints[] = {0, 1, 2, 16, 17, 105, 999, 1000, 1001, -1, 100000};

constexpr int kMonoComm = 3;
constexpr int kMeterComm = 4;

struct Bench {
    frmMonochromatorScan* w = nullptr;
    MemoryDevice* mono = nullptr;
    MemoryDevice* opm = nullptr;
};

// One loaded window for all cases; its two ports on in-memory instruments that send only
// what the case feeds them.
Bench& TheBench()
{
    static Bench b = [] {
        Bench made;
        TimeSeam::UseVirtualClock(true);
        made.w = new frmMonochromatorScan;
        made.w->Form_Load();
        made.w->TimerTryHookupCommAfterPause->stop();
        return made;
    }();
    b.mono = &fuzz::Instrument(kMonoComm);
    b.opm = &fuzz::Instrument(kMeterComm);
    if (!b.w->MSCommMonochromator->portOpen())
        b.w->OpenMonochromatorCommPort(kMonoComm);
    if (!b.w->MSCommOPM->portOpen())
        b.w->OpenOPMCommPort(kMeterComm);
    return b;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);  // mostly open: a send on a closed port tries every comm number
    Bench& b = TheBench();
    frmMonochromatorScan& w = *b.w;
    w.TimerMonochromatorMsgAccum->stop();
    w.TimerOPM_MsgAccum->stop();
    w.MSCommMonochromator->input();
    w.MSCommOPM->input();

    // The hook-up's head replies, whatever their bytes.
    for (long step : {80L, 81L}) {
        geResponseCascadeStep = step;
        gstrAccumCommMsg[0] = in.bytes(size_t(in.choice(140)));
        w.booScanAfterHookup = in.flag();
        RunAfterGotResponseCascade();
    }
    ResetLinkState();

    gdouMinScan_nm = in.flag() ? 350 : 200;
    gdouMaxScan_nm = in.flag() ? 750 : 1000;
    w.MonochromatorScanMode = in.choice(6);
    w.intReadingsAtThisPoint = in.choice(7);
    w.intGratingNow = in.choice(3);
    w.douMonochromatorSet_nm = in.pick(kMoves);
    w.lngScanPoint = in.pick(kPoints);
    w.lngGridColGroup = in.choice(8);
    w.douScanNow_nm = in.pick(kScanNow);
    w.douScanEnd_nm = in.pick(kScanEnd);
    gdouScanStep_nm = in.pick(kSteps);
    gbooMark400_500nmZero = in.flag();
    if (in.flag()) {
        // A head reading of the scan, whatever its bytes.
        geResponseCascadeStep = 42;
        gstrAccumCommMsg[0] = in.bytes(size_t(in.choice(20)));
        RunAfterGotResponseCascade();
        ResetLinkState();
    }
    if (in.flag()) {
        double nm = in.pick(kMoves);
        w.SetMonochromatorTo_nm(nm);
    } else {
        w.SendMonochromatorMsg(in.pick(kMonoCmds), long(in.choice(8)) - 1, in.pick(kTimeouts));
    }
    w.SendOPM_Msg("DATA?", long(in.choice(5)) - 1, in.pick(kTimeouts));

    // Each piece: a byte whose low bit picks the link and whose rest is the length; a zero
    // length is a silent tick for both links.
    for (int tick = 0; tick < kMaxTicks && !in.atEnd(); ++tick) {
        const int control = in.byte();
        const int length = control >> 1;
        if (length > 0) {
            MemoryDevice* to = (control & 1) ? b.opm : b.mono;
            to->feed(in.bytes(size_t(length)));  // there at the next tick
        }
        if (w.TimerMonochromatorMsgAccum->isActive())
            w.TimerMonochromatorMsgAccum_Timer();
        if (w.TimerOPM_MsgAccum->isActive())
            w.TimerOPM_MsgAccum_Timer();
    }
    w.TimerMonochromatorMsgAccum->stop();
    w.TimerOPM_MsgAccum->stop();

    fuzz::EndCase();
    return 0;
}
