// The heater board's link: replies in pieces through the serial port, tick by tick,
// silent ticks up to the time-out, then the dispatch by step: the shown reply, the
// control step with its smoothing, plot and relay decision, and the switch-off check.
#include "support/FuzzHead.h"
#include "support/FuzzHeaterWindow.h"

#include "factory/FormCalHeaterControl.h"
#include "platform/MemoryDevice.h"
#include "platform/TimeSeam.h"

namespace {
constexpr int kMaxTicks = 48;
const int kReplyLengths[] = {5, 7, 1, 0};
const double kTestLengths[] = {0, 100, 10800};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(false);
    FormCalHeaterControl& w = fuzz::HeaterWindow();
    MemoryDevice& board = fuzz::HeaterBoard();  // every byte the program gets comes from the input
    w.TimerCalHeater->stop();
    w.tmrQ_HeaterAccumCommMsg->stop();

    // A pending exchange, and the state the control step reads.
    w.lngHeaterNextStep = in.choice(5);
    w.lngHeaterExpectedLen = in.pick(kReplyLengths);
    w.booTh2ControlRunning = in.flag();
    w.booSteppedThermalTestRunning = in.flag();
    w.booResetAve_th2 = in.flag();
    w.booMarkLogRoutineOnGraph = in.flag();
    w.douAve_th2 = in.byte();
    w.douStepTh2Target = in.byte();
    w.lngTh2Max = in.byte();
    w.lngTh2Min = in.byte();
    w.douNumberOfCycles = in.choice(4);
    w.douTestLengthSec = in.pick(kTestLengths);
    w.lngElapsedSec = long(in.byte()) * 50;
    w.lngRelayCycleCount = in.choice(12);
    w.intHeaterOffTries = in.choice(4);
    w.strHeaterReply.clear();
    w.heaterLedger.Forget();  // each case on a board that owes nothing
    w.strHeaterCmd = "A0";
    w.lngHeaterTicks = 0;
    w.lngHeaterMaxTicks = 20;
    w.booHeaterWaitingForReply = true;
    w.tmrQ_HeaterAccumCommMsg->start();
    // Each piece: a length byte, then that many bytes; a zero length is a silent tick.
    for (int tick = 0; tick < kMaxTicks && w.tmrQ_HeaterAccumCommMsg->isActive(); ++tick) {
        const int length = in.byte();
        if (length > 0)
            board.feed(in.bytes(size_t(length)));  // there at the next tick
        w.tmrQ_HeaterAccumCommMsg_Timer();
        if (in.atEnd())
            break;
    }
    w.TimerCalHeater->stop();
    w.tmrQ_HeaterAccumCommMsg->stop();
    w.booHeaterWaitingForReply = false;
    w.booTh2ControlRunning = false;
    w.intHeaterOffTries = 0;
    fuzz::EndCase();
    return 0;
}
