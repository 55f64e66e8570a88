// The accumulation tick: bytes from the head arrive through the serial port in pieces,
// tick by tick, are collected and, once the announced length is reached, dispatched by
// the step code; silent ticks lead to resends and the failure report.
#include "support/FuzzHead.h"

#include "colour/frmKelvinCalculator.h"
#include "flicker/modFFT_run.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "platform/MemoryDevice.h"

#include <QTimer>

namespace {
const long kSteps[] = {9, 10, 11, 12, 13, 14, 20, 31, 41, 43, 44, 52, 53, 90, 91};
const QByteArray kSentMessages[] = {"N5\r", "P4\r", "D1\r", QByteArray(1, '\x05') + '\r', "T2\r", "D7\r",
                                    PadRangeCmd("J7") + '\r', "J8\r"};
const int kReplyLengths[] = {2, 5, 15, 96, 131, 613, 1925};
constexpr int kMaxTicks = 48;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(true);
    afrmMain& f = MainForm();
    // An exchange as a bookkeeping send leaves it: awaiting its reply, the tick on.
    geResponseCascadeStep = in.pick(kSteps);
    gstrClmtrLastMsg = in.pick(kSentMessages);
    gstrClmtrLastCmd = gstrClmtrLastMsg.left(gstrClmtrLastMsg.size() - 1);
    gintClmtrExpectedReplyLen = in.pick(kReplyLengths);
    gintClmtrResendCount = in.choice(5);
    gbooFactoryMenusVisible = in.flag();
    gbooFlickerRunning = in.flag();
    gintAutoRangeAnswersPending = in.choice(3);
    gbooWaitingForClmtrReply = true;
    f.tmrAccumCommMsg->start();
    // Each piece: a length byte, then that many bytes; a zero length is a silent tick.
    for (int tick = 0; tick < kMaxTicks && f.tmrAccumCommMsg->isActive(); ++tick) {
        const int length = in.byte();
        if (length > 0)
            fuzz::Head().feed(in.bytes(size_t(length)));  // there at the next tick
        f.tmrAccumCommMsg_Timer();
        if (in.atEnd())
            break;
    }
    fuzz::EndCase();
    return 0;
}
