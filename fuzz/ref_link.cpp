// The reference instrument's link: bytes arrive through the reference port in pieces, tick
// by tick, for any instrument and any step code, are collected until the awaited count
// (and a CS-2000's CR) is in or the time-out passes, and are dispatched to the step's
// handler: the PR-650 set-up, reading and serial number, the CS-2000 chain and its
// reading in the calibration-file maker, open or closed, in any state of the run; the
// reference head's steps with the setup window loaded or not (its lists, the 96 names).
#include "support/FuzzHead.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "calmake/modCommRefClmtr.h"
#include "mainwindow/afrmMain.h"
#include "platform/MemoryDevice.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"

#include <QTimer>

namespace {
constexpr int kPort = 2;
constexpr int kMaxTicks = 48;

MemoryDevice& Instrument()
{
    static MemoryDevice* device = new MemoryDevice("fuzz-reference");
    return *device;
}

FormCalFileMakeGeneral& Maker()
{
    static FormCalFileMakeGeneral* maker = [] {
        FormCalFileMakeGeneral* w = &FormCalFileMakeGeneralInstance();
        w->Form_Load();
        return w;
    }();
    return *maker;
}

frmCalFileMakeRefClmtrSetup& Setup()
{
    static frmCalFileMakeRefClmtrSetup* setup = [] {
        frmCalFileMakeRefClmtrSetup* w = &RefClmtrSetupInstance();
        w->Form_Load();
        return w;
    }();
    return *setup;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(false);
    SaveSetting("Ports", QStringLiteral("Comm%1").arg(kPort), Instrument().devicePath());
    afrmMain& f = MainForm();
    FormCalFileMakeGeneral& maker = Maker();
    geRefClmtrType = in.choice(6);            // 5: no such instrument
    // The step byte's next bit says whether the setup window is loaded.
    const int stepByte = in.byte();
    const long step = stepByte % 24;          // 22, 23: no handler
    frmCalFileMakeRefClmtrSetup& setup = Setup();
    // The echo boxes of a fresh window: kept from case to case they would grow without
    // end, and each reply lays their last line out again.
    setup.TextRefClmtrMsgSent->clear();
    setup.TextRefClmtrMsgRcvd->clear();
    gbooFrmCalFileMakeRefClmtrSetupIsOpen = (stepByte / 24) & 1;
    const int replyLength = in.choice(40);
    const int seconds = 1 + in.choice(2);
    gbooFormCalFileMakeGeneralIsOpen = in.flag();
    glngPR650LuxMode = in.choice(2);
    gbooCalAutoSequenceOn = in.flag();
    gbooCalRunMeasuresUUT = in.flag();
    gbooCalRunMeasuresPR650 = in.flag();
    gbooCalRunMeasuresCS2000 = in.flag();
    gbooRefClmtrHookupComplete = in.flag();
    geCalTargetColor = in.choice(6);
    maker.giCalReadingCount[1] = in.choice(8);
    SerialPort* port = f.MSCommRefClmtr;
    if (!port->portOpen()) {
        port->setCommPort(kPort);
        port->setPortOpen(true);
    }
    Instrument().clear();
    // Each case starts owing nothing, or owing one reply of some length, the bytes that
    // follow then counted off it first.
    gRefClmtrLedger.Forget();
    if (in.flag()) {
        gRefClmtrLedger.Sent(ReplyLedger::Shape::Length(1 + in.choice(40)), 60000);
        gRefClmtrLedger.Abandon();
    }
    SendRefClmtrMsg(in.bytes(in.choice(8)), replyLength, seconds, step);
    // Each piece: a length byte, then that many bytes; a zero length is a silent tick.
    // (a held-back send goes out once what was owed is in)
    for (int tick = 0; tick < kMaxTicks && f.tmrCommRefClmtrMsgAccum->isActive(); ++tick) {
        const int length = in.byte();
        if (length > 0)
            Instrument().feed(in.bytes(size_t(length)));
        f.tmrCommRefClmtrMsgAccum_Timer();
        if (in.atEnd())
            break;
    }
    // A late look at a CS-2000 reading without its CR.
    if (QTimer* look = maker.findChild<QTimer*>("tmrCS2000ParseLookAgain"); look && look->isActive()) {
        look->stop();
        if (in.flag())
            Instrument().feed(in.rest());
        maker.CS2000MeasurementParseLookAgain();
    }
    for (QTimer* t : maker.findChildren<QTimer*>())
        t->stop();
    gbooFormCalFileMakeGeneralIsOpen = false;
    Setup().TimerPauseThenSendPR650ScanCmd->stop();
    gbooFrmCalFileMakeRefClmtrSetupIsOpen = false;
    AbandonRefClmtrExchange();
    gRefClmtrLedger.Forget();
    fuzz::EndCase();
    Instrument().clear();
    return 0;
}
