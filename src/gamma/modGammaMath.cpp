/*
 * Computes gamma from the stepped intensity readings, and the overlap of a run's primaries with a
 * reference gamut. CalculateGammaFromIntensityData first inverts the 3x3 matrix gD into gEE, whose
 * second row scales the red, green and blue percent series. It then fits a least-squares line of
 * log luminance on log video level for each series and stores the slope as that series' gamma in
 * shared globals. CalcGamutOverlapPercent puts the chosen standard's triangle into slots 1 to 3 of
 * the caller's arrays, beside the run's own primaries in slots 4 to 6.
 */
#include "gamma/modGammaMath.h"

#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "platform/CaughtReason.h"

#include <cmath>
#include <stdexcept>

void InvertThisMatrixInto_gEE(const Matrix3x3& a)
{
    // Matrices are 1-based and row-major in elements 1 to 9; the determinant is expanded along the
    // first row.
    const double det = a[1] * (a[5] * a[9] - a[6] * a[8]) - a[2] * (a[4] * a[9] - a[6] * a[7])
                       + a[3] * (a[4] * a[8] - a[5] * a[7]);
    Matrix3x3 inv{};
    // Each element is the cofactor of the transposed position over det, the closed-form 3x3
    // inverse.
    inv[1] = (a[5] * a[9] - a[6] * a[8]) / det;
    inv[2] = -(a[2] * a[9] - a[3] * a[8]) / det;
    inv[3] = (a[2] * a[6] - a[3] * a[5]) / det;
    inv[4] = -(a[4] * a[9] - a[6] * a[7]) / det;
    inv[5] = (a[1] * a[9] - a[3] * a[7]) / det;
    inv[6] = -(a[1] * a[6] - a[3] * a[4]) / det;
    inv[7] = (a[4] * a[8] - a[5] * a[7]) / det;
    inv[8] = -(a[1] * a[8] - a[2] * a[7]) / det;
    inv[9] = (a[1] * a[5] - a[2] * a[4]) / det;
    bool finite = det != 0 && std::isfinite(det);
    for (int i = 1; i <= 9; ++i)
        finite = finite && std::isfinite(inv[i]);
    // A zero or non-finite determinant, or any non-finite element, fills the whole result with
    // 999999; element 0 is reset after the fill.
    if (!finite)
        inv.fill(999999);
    inv[0] = 0;
    gEE = inv;
}

namespace {
// The luminance of series s at step i, before the black of the last step is taken off.
double SeriesValue(int s, long i)
{
    switch (s) {
    case 0: return gYGammaVal[0][i];
    case 1: return gRpctGammaVal[0][i];
    case 2: return gGpctGammaVal[0][i];
    case 3: return gBpctGammaVal[0][i];
    default: return gYGammaVal[s - 3][i];
    }
}

// Series 1 to 3, the red, green and blue percent series, are scaled by gEE[4] to gEE[6], the
// inverse's second row; the others are not scaled.
double SeriesWeight(int s) { return s >= 1 && s <= 3 ? gEE[3 + s] : 1.0; }

void StoreResult(int s, double gamma)
{
    switch (s) {
    case 0: gYGamma[0] = gamma; break;
    case 1: gRpctGamma = gamma; break;
    case 2: gGpctGamma = gamma; break;
    case 3: gBpctGamma = gamma; break;
    default: gYGamma[s - 3] = gamma; break;
    }
}
} // namespace

void CalculateGammaFromIntensityData(long testType)
{
    InvertThisMatrixInto_gEE(Matrix3x3{0, gD[1], gD[2], gD[3], gD[4], gD[5], gD[6], gD[7], gD[8], gD[9]});
    // testType 0 fits series 0 to 3, and 2 to 4 fit the one series testType+2; any other type fits
    // 0 to 6.
    int first = 0, last = testType == 0 ? 3 : 6;
    if (testType >= 2 && testType <= 4)
        first = last = int(testType) + 2;   // red 4, green 5, blue 6
    // Results are zeroed first, so a series that is skipped or not fitted reads 0.
    gYGamma.fill(0);
    gRpctGamma = gGpctGamma = gBpctGamma = 0;
    // black is both the number of steps fitted and the index of the step subtracted as black;
    // clamping keeps it inside the arrays.
    const long black = std::clamp(glngGammaStepsInData, 0L, long(kGammaStepSlots - 1));
    try {
        for (int s = first; s <= last; ++s) {
            double Sx = 0, Sy = 0, Sxy = 0, Sxx = 0;
            intGammaFitPoints = 0;
            const double weight = SeriesWeight(s);
            for (long i = 0; i < black; ++i) {
                const double video = gGammaVidCnt[i];
                // Both values are floored at 0.00001 before log10, so a zero or negative reading
                // gives -5 instead of failing.
                const double X = std::log10(std::max(video, 0.00001));
                const double d = (SeriesValue(s, i) - SeriesValue(s, black)) * weight;
                const double Y = std::log10(std::max(d, 0.00001));
                if (video < glngGammaThresholdVidCnt || video < 1)
                    continue;
                ++intGammaFitPoints;
                Sx += X;
                Sy += Y;
                Sxy += X * Y;
                Sxx += X * X;
            }
            const int n = intGammaFitPoints;
            if (n == 0) {
                ShowText("There were no Valid Intensity Readings.\rPerhaps the Y Cutoff Value for data inclusion "
                         "(in Gamma Setup) is set too high,\ror perhaps the colorimeter was not aimed at the display.",
                         vbOKOnly);
                continue;
            }
            // Least-squares slope: levels 10 and 100 with readings 1 and 100 above black give Sx
            // 3, Sy 2, Sxy 4, Sxx 5 and n 2, so 1 / 0.5 = gamma 2.
            const double numerator = Sxy - Sx * Sy / n, denominator = Sxx - Sx * Sx / n;
            // A non-finite sum throws; the catch shows one message and the series after it are not
            // fitted.
            if (!std::isfinite(numerator) || !std::isfinite(denominator))
                throw std::overflow_error("gamma sums");
            // When the kept levels are all nearly equal the denominator is near 0 and the series
            // keeps its 0.
            if (denominator >= 0.0001)
                StoreResult(s, numerator / denominator);
        }
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("Math error in calculating gamma from the intensity data.\rPlease examine the data numbers. "
                 "Perhaps there is a strange value in the data."),
                 vbOKOnly);
    }
}

double CalcGamutOverlapPercent(long standard, TrianglePairCoords& X, TrianglePairCoords& Y, long space)
{
    // Each of the run's primaries, in slots 4 to 6, needs both coordinates in (0, 0.999].
    auto usable = [](double v) { return v > 0 && v <= 0.999; };
    for (int i = 4; i <= 6; ++i) {
        if (!usable(X[i]) || !usable(Y[i])) {
            gdouTotalGamutRatio = 0;   // no total beside an overlap that could not be found
            return 0;
        }
    }
    LoadGamutTriangleFor_geNTSC_EBU_GamutCompare(standard);
    for (int i = 1; i <= 3; ++i) {
        // The standard's triangle comes as x, y pairs at 2i-1 and 2i.
        const double x = gdouGamutCompareTriangle[2 * i - 1], y = gdouGamutCompareTriangle[2 * i];
        // Only space 1 converts to u'v'; any other value keeps x, y.
        X[i] = space == 1 ? Convert_xy_to_u(x, y) : x;
        Y[i] = space == 1 ? Convert_xy_to_v(x, y) : y;
    }
    // The run's data are x, y unless it was made on the u'v' chart (a*b* runs hold x, y).
    return WhatPercentRGBin_NTSC_EBU_from_xy_or_uv_values(standard, X, Y, space == 1 ? 1 : 0);
}
