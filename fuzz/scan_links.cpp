// The monochromator scan window's two instrument links: any bytes in pieces through each
// port, tick by tick, silent ticks up to the time-outs, each completion rule and the
// dispatch by next step (the move sequence goes on, the meter's reading is read); then
// the head's hook-up replies (steps 80 and 81) to the open window.
#include "support/FuzzHead.h"
#include "support/TestSupport.h"

#include "factory/frmMonochromatorScan.h"
#include "link/modCommCode.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "platform/TimeSeam.h"
#include "sim/SimMonochromator.h"
#include "sim/SimOpticalPowerMeter.h"

namespace {
constexpr int kMaxTicks = 64;
const QByteArray kMonoCmds[] = {"WAVE?", "SHUTTER O", "GRAT 1", "FILTER 2", "GOWAVE 551.200", ""};
const long kTimeouts[] = {1000, 20000, 0, 50};
const double kMoves[] = {550, 349.98, 349.995, 750.05, 504, 670.5, -1e300, 1e300};

struct Bench {
    frmMonochromatorScan* w = nullptr;
    SimMonochromator* mono = nullptr;
    SimOpticalPowerMeter* opm = nullptr;
};

Bench& TheBench()
{
    static Bench b = [] {
        Bench made;
        TimeSeam::UseVirtualClock(true);
        made.mono = new SimMonochromator;
        made.opm = new SimOpticalPowerMeter;
        made.mono->start();
        made.opm->start();
        made.w = new frmMonochromatorScan;
        made.w->Form_Load();
        made.w->TimerTryHookupCommAfterPause->stop();
        return made;
    }();
    // Settings are the case's own: map the ports again and open them when closed.
    SaveSetting("Ports", "Comm3", b.mono->devicePath());
    SaveSetting("Ports", "Comm4", b.opm->devicePath());
    if (!b.w->MSCommMonochromator->portOpen())
        b.w->OpenMonochromatorCommPort(3);
    if (!b.w->MSCommOPM->portOpen())
        b.w->OpenOPMCommPort(4);
    b.mono->reset();
    b.opm->reset();
    b.mono->setSilent(true);
    b.opm->setSilent(true);
    return b;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.flag());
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
            SimClockedPty* to = (control & 1) ? static_cast<SimClockedPty*>(b.opm) : b.mono;
            to->sendAt(TimeSeam::NowMs(), in.bytes(size_t(length)));
            TimeSeam::Settle();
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
