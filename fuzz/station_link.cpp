// The station's link: any bytes, in pieces, as the awaited reply of a box at the hook-up
// steps (start-up string, "D1" echo, file record), a colour reading (step 3) or the flicker
// stream (step 4), and the steps that follow from them, in any layout and flicker set-up;
// with replies still owed by an exchange given up taken off the front as the poll does, and
// Run pressed again on a streaming head between pieces.
#include "support/FuzzHead.h"

#include "flicker/modFFT_run.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "multihead/frmMultiColorimeters.h"

#include <QTimer>

namespace {
const long kSteps[] = {kStepBoxStartup, kStepBoxD1Echo, kStepBoxMatrix, kStepBoxColour, kStepBoxFlicker,
                       kStepBoxIdle, 7};
const int kSampleSizes[] = {32, 64, 128, 256, 512, 0, 1000};
const int kLengths[] = {kBoxStartupReplyLen, kBoxD1EchoLen, kBoxFileReplyLen, 15, 96, 0, 700};
const int kFiles[] = {0, 1, 5, 96, 97, 100, 255, -1};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(false);
    static frmMultiColorimeters* w = new frmMultiColorimeters;
    InitializeMultiColorimeterGlobals();
    geMultiColorimeterColorChoice = in.choice(2);
    gintCalFileNo = in.pick(kFiles);
    const int box = 1 + in.choice(kStationBoxes);
    geMultiColorimeterTestQty = in.choice(8);
    gintRovingProbeBox = in.choice(11);
    gintFlickerSampleSize = in.pick(kSampleSizes);
    gbooFFTcosineOn = in.flag();
    gbooFlickerSmoothingOn = in.flag();
    geFFT_DisplayMode = in.choice(3);
    gbooShow_xyY_MultiPassNoPass = in.flag();
    gbooMultiColorimterBU_DataAnd_NG_OK_Visible = in.flag();
    gbooMeasBtnHasBeenPressed[box] = in.flag();
    gbooFFT_is_Active[box] = in.flag();
    gintFlickerRangeLastUsed[box] = in.choice(8);
    for (int i = 1; i <= 9; ++i)
        gdouBoxColorMatrix[box][i] = in.flag() ? double(qint8(in.byte())) / 16 : (i % 4 == 1 ? 1.0 : 0.0);
    // A box that believes its port open while the port object is closed: every send
    // the handlers make fails and is reported.
    gbooMultiColorPortOpen[box] = in.flag();
    glngMultiColorPortNo[box] = in.choice(40);
    glngMultiColorNextStep[box] = in.pick(kSteps);
    gintMultiColorExpectedLenB[box] = in.pick(kLengths);
    gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = true;
    ReplyLedger& owed = gBoxReplyLedger[box];
    if (in.flag()) {
        owed.Sent(ReplyLedger::Shape::Length(in.pick(kLengths)), 2000);
        owed.Abandon(in.bytes(in.byte() % 32));
    }
    for (int pieces = 0; !in.atEnd() && pieces < 64; ++pieces) {
        QByteArray piece = in.bytes(size_t(in.byte()) * 4);
        if (!gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box]) {
            gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = true;
            gstrAccumCommMsg[box].clear();
        }
        owed.DropOwed(piece);
        gstrAccumCommMsg[box] += piece;   // as the poll reads a port's bytes in
        if (gbooFFT_is_Active[box] && in.choice(8) == 0)
            w->StartFlickerOnPort(box);
        w->TakeBoxReplyBytes(box);
    }
    w->tmrAccumCommMsg->stop();
    InitializeMultiColorimeterGlobals();
    for (int k = 1; k <= kStationBoxes; ++k) {
        gstrAccumCommMsg[k].clear();
        gstrAccumFlickerMsg[k].clear();
    }
    gintFlickerSampleSize = 256;
    fuzz::EndCase();
    return 0;
}
