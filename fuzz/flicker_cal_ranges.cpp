// The head's flicker correction groups: the 384-byte block of the start-up string for
// any head index, single groups, the "T4"-"T6" replies through their steps 49-51 (and
// the dropped "C0" answer, step 52), and the check of the decoded tables.
#include "support/FuzzHead.h"

#include "flicker/frmFlickerSigmaTest.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFTcal.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"

namespace {
const int kHeads[] = {0, 1, 9, 10, -1};
const int kRanges[] = {2, 4, 6, 0, 9};
const long kSteps[] = {49, 50, 51, 52};
const char* const kEchoes[] = {"T4", "T5", "T6", "C0"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);
    gbooFlickerSigmaTestOpen = in.flag();
    gbooCalSignalInput = in.flag();
    gbooFlickerRunning = in.flag();
    gbooContinuousMeasure = in.flag();

    const int head = in.pick(kHeads);
    LoadThisStartupBStringToFFTCalRange(in.bytes(in.flag() ? kFFTCalBlockBytes : in.choice(400)), head);
    VerifyFFTCalArrays(head);
    LoadThisBStringToFFTCalRange(in.bytes(in.flag() ? kFFTCalGroupBytes : in.choice(140)), in.pick(kRanges));
    DecodeFFTCalGroup(in.bytes(in.choice(140)));

    const int which = in.choice(4);
    geResponseCascadeStep = kSteps[which];
    gstrClmtrLastMsg = QByteArray(kEchoes[which]) + '\r';
    gintClmtrExpectedReplyLen = which == 3 ? 1 : 133;
    gstrAccumCommMsg[0] = in.flag() ? fuzz::FramedReply(in, kEchoes[which], 133) : in.rest();
    RunAfterGotResponseCascade();
    VerifyFFTCalArrays(0);
    if (in.flag())
        RequestFFTRatiosFromHead();
    fuzz::EndCase();
    gbooFlickerSigmaTestOpen = false;
    gbooCalSignalInput = false;
    return 0;
}
