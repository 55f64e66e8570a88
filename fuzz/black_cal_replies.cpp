// The black calibration window's replies: the counts of "B9", "B4", "B8" and the
// coefficients of "S0" (steps 55-57), the "B7" answer and the frame's answer (58, 59),
// with the window open or closed and measuring on or off; and the flicker calibration
// store's "T7"-"T9" answers (46-48), with the window open or closed.
#include "support/FuzzHead.h"

#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "calfiles/modBlackCalRecords.h"
#include "flicker/frmFFTcal.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFTcal.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"


namespace {
struct Case {
    long step;
    const char* echo;
    int length;
};
const Case kCases[] = {
    {55, "B4", 43}, {55, "B8", 43}, {56, "S0", 133}, {57, "B9", 43}, {58, "B7", 2},
    {59, "<0", 3}, {46, "T7", 5}, {47, "T8", 5}, {48, "T9", 5},
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);
    gbooContinuousMeasure = in.flag();
    gbooClmtrHookedUp = in.flag();
    gbooFlickerRunning = in.flag();

    formQ_ColorimeterBlackCalibration* black = nullptr;
    frmFFTcal* flicker = nullptr;
    if (in.flag())
        black = &fuzz::LoadKeptWindow<formQ_ColorimeterBlackCalibration>();
    if (in.flag()) {
        flicker = &fuzz::LoadKeptWindow<frmFFTcal>();
        gbooGotFlickerCalRange2 = in.flag();
        gbooGotFlickerCalRange4 = in.flag();
        gbooGotFlickerCalRange6 = in.flag();
    }

    const Case& c = in.pick(kCases);
    geResponseCascadeStep = c.step;
    gstrClmtrLastMsg = QByteArray(c.echo) + '\r';
    gintClmtrExpectedReplyLen = c.length;
    gstrAccumCommMsg[0] = in.flag() ? fuzz::FramedReply(in, c.echo, c.length) : in.bytes(in.choice(140));
    RunAfterGotResponseCascade();
    BlackCountsFitForFlash(gstrAccumCommMsg[0]);
    RangesFromRangeStatusByte(in.byte());

    if (black && in.flag()) {
        glngBlackVerifyCount = in.choice(40);
        formQ_ColorimeterBlackCalibration::FillBlackLevelVerifyTexts();
    }
    if (flicker && in.flag()) {
        gintClmtrRange[0] = in.choice(9);
        StoreFlickerCalRatioForRange();
    }
    fuzz::EndCase();
    if (black)
        black->close();
    if (flicker)
        flicker->close();
    gbooFlickerRunning = false;
    gbooContinuousMeasure = false;
    return 0;
}
