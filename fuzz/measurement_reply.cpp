// The measurement reply ("N5", 15 bytes): validity, the parse of X, Y, Z, range and
// error bytes with low-light averaging, and the calibrated reading shown in every unit.
#include "support/FuzzHead.h"

#include "link/modCommCode.h"
#include "link/modLowLightAverage.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"

namespace {
const char* const kIdentities[] = {"Q-10    123456789v01.09fB", "Q-1     B00000007v01.09fB",
                                   "Q-8     A1338    v01.12aA", "QV-10   123456789v01.09fB", ""};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(false);
    gstrStartupString = in.pick(kIdentities);
    geXYZ_AveragingType = in.choice(5);
    geViewMode = in.choice(8);
    gbooDevelopmentListShown = in.flag();
    gintLowLightAverageCount = in.choice(40);
    gbooAimingLightsWarningShown = in.flag();
    // A calibration matrix from the input's 3-byte numbers.
    for (int i = 1; i <= 9; ++i)
        gA[i] = in.flag() ? UnpackQ_float(in.bytes(3)) : (i % 4 == 1 ? 1.0 : 0.0);
    gstrClmtrLastMsg = "N5\r";
    gintClmtrExpectedReplyLen = kMeasurementReplyLen;
    const QByteArray reply = in.flag() ? fuzz::FramedReply(in, "N5", kMeasurementReplyLen) : in.rest();
    gstrAccumCommMsg[0] = reply;
    if (IsColorimeterResponseValid() || in.flag()) {
        ParseN5ReplyToXYZ_xyY(reply);
        MainForm().MatrixMultiplyAndPrintxyYToScreen();
    }
    fuzz::EndCase();
    return 0;
}
