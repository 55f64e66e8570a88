// The light source's link: the handshake and data replies in pieces through the serial
// port, tick by tick, with NAKs, the pause before the data is asked again, the time-out,
// and the data reply's handling: the status decoded, the luminance read, the echo checked.
#include "support/FuzzHead.h"
#include "support/FuzzHeaterWindow.h"

#include "factory/FormCalHeaterControl.h"
#include "platform/MemoryDevice.h"
#include "platform/TimeSeam.h"

#include <QLineEdit>

namespace {
constexpr int kMaxTicks = 72;
const char* const kLastCommands[] = {"l", "L", "B", "S", "T", "a", "A", ""};
const char* const kSecondsLeft[] = {"10   (0.0028 hrs)", "2", "x"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(false);
    FormCalHeaterControl& w = fuzz::HeaterWindow();
    MemoryDevice& source = fuzz::LightSource();  // every byte the program gets comes from the input
    w.booOL462ReplyReceived = true;
    w.ol462Ledger.Forget();  // each case on a source that owes nothing
    w.strLastOL462Cmd = in.pick(kLastCommands);
    w.booSteppedThermalTestRunning = in.flag();
    w.booSkipNextProgramStep = in.flag();
    w.booContinueN5AfterOL462Status = in.flag();
    w.booContinueM6AfterOL462Status = in.flag();
    w.intOL462EchoRetries = in.choice(3);
    w.TextNowTestSec->setText(in.pick(kSecondsLeft));
    // The exchange starts as a command or as a data request.
    if (in.flag())
        w.SendOL462Command(w.strLastOL462Cmd.isEmpty() ? QByteArray("l") : w.strLastOL462Cmd);
    else
        w.AskOL462ForData();
    // Each tick: a length byte, then that many bytes; then either timer's handler.
    for (int tick = 0; tick < kMaxTicks; ++tick) {
        const int length = in.byte();
        if (length > 0)
            source.feed(in.bytes(size_t(length)));  // there at the next tick
        if (w.TimerPauseAndAskForDataAgain->isActive() && in.flag())
            w.TimerPauseAndAskForDataAgain_Timer();
        else if (w.TimerAccumulateOL463MsgComm->isActive())
            w.TimerAccumulateOL463MsgComm_Timer();
        if (in.atEnd())
            break;
    }
    w.TimerAccumulateOL463MsgComm->stop();
    w.TimerPauseAndAskForDataAgain->stop();
    w.booSteppedThermalTestRunning = false;
    fuzz::EndCase();
    return 0;
}
