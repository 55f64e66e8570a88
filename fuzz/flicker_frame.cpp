// The flicker stream: the bytes collected for step 44 cut into 96-byte frames, with any
// stray "J8" answer between them; each frame's markers, embedded reading, samples, range
// and correction group, for the main head and for any head index, at any window length
// and any state of the run.
#include "support/FuzzHead.h"

#include "flicker/modFFT_run.h"
#include "flicker/modFFTcal.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"

namespace {
const int kSizes[] = {32, 64, 128, 256, 512, 0, 1000, -32};
const int kHeads[] = {0, 0, 0, 3, 9, 10, -1};

// Up to 96 bytes of the input, marked as a frame when the input says so.
QByteArray Frame(fuzz::Input& in)
{
    const bool marked = in.flag();
    QByteArray f = in.bytes(size_t(in.flag() ? kFlickerFrameLen : in.choice(kFlickerFrameLen + 1)));
    if (marked && f.size() >= 43) {
        f[0] = 'T';
        f[3] = '2';
        f[42] = '>';
    }
    return f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);
    gstrStartupString = "Q-10    123456789v01.09fB";
    geXYZ_AveragingType = in.choice(4);
    gintFlickerSampleSize = in.pick(kSizes);
    gbooFFTcalModeRunning = in.flag();
    gbooUseFlickerCal = in.flag();
    gbooFFT_Rolloff_On = in.flag();
    gbooFlickerSmoothingOn = in.flag();
    geFlickerTestSignal = in.choice(7);
    gbooFFT_CalArraysLoaded = in.flag();
    for (int h = 0; h < kFlickerHeads; ++h) {
        gintFlickerRangeLastUsed[h] = in.choice(8) == 7 ? 100 : in.choice(7);
        gintFlickerRangeChangeCountdown[h] = in.choice(17);
    }
    if (in.flag())
        LoadThisStartupBStringToFFTCalRange(in.bytes(kFFTCalBlockBytes), in.pick(kHeads));

    // A frame handed to the parser directly, as the multi-head station does.
    const int head = in.pick(kHeads);
    if (head >= 0 && head < kFlickerHeads)
        gstrAccumFlickerMsg[head] = in.bytes(in.choice(200));
    const QByteArray frame = Frame(in);
    ParseFFTString(frame, head);
    VerifygBstrFFTString(frame);
    FlickerFrameStart(frame);
    Parse_NcmdReplyFromFFTstr(frame, head);

    // The stream step with what was left over and what the tick collected.
    gbooFlickerRunning = in.flag() || in.flag();
    gintAutoRangeAnswersPending = in.choice(3);   // a "J8" answer may come between frames
    geResponseCascadeStep = 44;
    gintClmtrExpectedReplyLen = kFlickerFrameLen;
    gstrAccumFlickerMsg[0] = in.flag() ? Frame(in) : in.bytes(in.choice(96));
    QByteArray collected;
    for (int n = in.choice(4); n > 0; --n)
        collected += in.flag() ? QByteArray("J8<") + in.bytes(2) : Frame(in);
    gstrAccumCommMsg[0] = collected + in.rest();
    RunAfterGotResponseCascade();
    fuzz::EndCase();
    return 0;
}
