/*
 * Smooths low-light readings. When raw Y falls below the threshold of the model family, each new
 * raw XYZ is pushed into a 32-deep history, the newest gintLowLightAverageCount entries are
 * averaged, and that average replaces the raw values. The count grows by one per reading up to a
 * ceiling set by the luminance (32, 8, 2 or 1). A reading that departs from the average restarts
 * the count at 0, so a real change in light shows at once. Brighter light hides the count box and
 * restarts the average. Windows that judge the head's own readings receive them unaveraged.
 */
#include "link/modLowLightAverage.h"

#include "flicker/modFFT_run.h"
#include "gamma/frmMeasGamma.h"
#include "mainwindow/afrmMain.h"
#include "link/modParse_xyy.h"
#include "link/modWhiteSpec.h"
#include "logging/frmContrastRatio.h"
#include "logging/frmz_LongStability.h"
#include "platform/DesktopMark.h"

#include <QLineEdit>
#include <cmath>

namespace {
// Luminance below which a model family averages.
bool AveragingApplies(double y)
{
    switch (geXYZ_AveragingType) {
    case 0: return y < 8;
    case 1: return y < 0.04;
    case 2: return y < 8;
    case 3: return y < 16;
    default: return true;
    }
}

// Windows that judge the head's own readings take them as measured.
bool ReadingsTakenUnaveraged()
{
    return gbooFrmMeasGammaOpen || gbooFrmContrastRatioIsOpen
        || (gbooFrmz_LongStabilityIsOpen && gbooLongStabilityTestRunning);
}
} // namespace

void LowLightAverageReading()
{
    QLineEdit* box = MainForm().txtAverageCnt;
    if (!AveragingApplies(gdouRawY)) {
        gintLowLightAverageCount = 0;
        box->hide();
        return;
    }
    if (ReadingsTakenUnaveraged())
        return;
    // The new reading is pushed before averaging, so the average includes it.
    PushReadingIntoLowLightHistory();
    AverageLowLightHistory();
    if (HasReadingJumpedFromAverage()) {
        gintLowLightAverageCount = 0;
        return;
    }
    gdouRawX = gdouLowLightAveX;
    gdouRawY = gdouLowLightAveY;
    gdouRawZ = gdouLowLightAveZ;
}

void PushReadingIntoLowLightHistory()
{
    for (int i = 32; i >= 2; --i) {
        gdouLowLightHistX[i] = gdouLowLightHistX[i - 1];
        gdouLowLightHistY[i] = gdouLowLightHistY[i - 1];
        gdouLowLightHistZ[i] = gdouLowLightHistZ[i - 1];
    }
    gdouLowLightHistX[1] = gdouRawX;
    gdouLowLightHistY[1] = gdouRawY;
    gdouLowLightHistZ[1] = gdouRawZ;
    gintLowLightAverageCount = std::min(gintLowLightAverageCount + 1, MaxLowLightAverageCount());
    // The box shows the count rounded down to a multiple of 4, divided by 8. A count of 13 gives v
    // = 12, shown as "ave 1.5 sec". Counts below 4 hide the box.
    const int v = gintLowLightAverageCount / 4 * 4;
    QLineEdit* box = MainForm().txtAverageCnt;
    if (gbooFFT_WindowShowing || v == 0) {
        box->hide();
    } else {
        box->setText("(ave " + RegionalUngrouped(v / 8.0, 1) + " sec)");
        box->show();
    }
}

void AverageLowLightHistory()
{
    const int n = std::max(gintLowLightAverageCount, 1);
    double sx = 0, sy = 0, sz = 0;
    for (int i = 1; i <= n; ++i) {
        sx += gdouLowLightHistX[i];
        sy += gdouLowLightHistY[i];
        sz += gdouLowLightHistZ[i];
    }
    gdouLowLightAveX = sx / n;
    gdouLowLightAveY = sy / n;
    gdouLowLightAveZ = sz / n;
}

bool HasReadingJumpedFromAverage()
{
    double step;
    switch (geXYZ_AveragingType) {
    case 0:
    case 2: step = 0.01; break;
    case 1: step = 0.0001; break;
    case 3: step = 0.005; break;
    default: step = 0; break;
    }
    const double y = gdouRawY;
    // Tolerance is 0.15% of Y plus the family's fixed step. For family 0 with y = 2 that is 0.013,
    // so an average of 1.98 (off by 0.02) counts as a jump.
    return std::fabs(y - gdouLowLightAveY) > 0.0015 * std::fabs(y) + step;
}

int MaxLowLightAverageCount()
{
    const double y = gdouRawY;
    double b32 = 2, b8 = 4, b2 = 8;
    if (geXYZ_AveragingType == 1) {
        b32 = 0.04; b8 = 0.08; b2 = 0.16;
    } else if (geXYZ_AveragingType == 3) {
        b32 = 4; b8 = 8; b2 = 16;
    }
    // For the default bounds, y = 1.5 allows 32 readings, y = 3 allows 8 and y = 6 allows 2. Above
    // 8, only the newest reading is used.
    if (y <= b32) return 32;
    if (y <= b8) return 8;
    if (y <= b2) return 2;
    return 1;
}
