#include "flicker/modEIAJ_initialize.h"

#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "platform/CaughtReason.h"

namespace {

// The falling part of the curve, one weight per Hz (-3 dB at the 10th, -40 dB at the 40th).
constexpr double kRolloffWeights[42] = {
    0.970795, 0.941589, 0.912384, 0.883178, 0.853973, 0.824768, 0.795562, 0.766357, 0.737151, 0.707946,
    0.68727,  0.666594, 0.645918, 0.625242, 0.604567, 0.583891, 0.563215, 0.542539, 0.521863, 0.501187,
    0.476517, 0.451847, 0.427178, 0.402508, 0.377838, 0.353168, 0.328498, 0.303829, 0.279159, 0.251189,
    0.22707,  0.202951, 0.178832, 0.154713, 0.130595, 0.106476, 0.082357, 0.058238, 0.034119, 0.01,
    0.005158, 0.000316};

// flat: the last frequency of full weight (20 for EIAJ, 30 for the second curve).
void BuildCurve(int flat)
{
    auto& a = gdouFFT_RolloffArray;
    for (int f = 1; f <= 128; ++f) {
        const int i = f - flat - 1;
        a[f] = f <= flat ? 1.0 : i < 42 ? kRolloffWeights[i] : 0.0;
    }
    // Indexes were written by frequency; the spectrum reads index k as k - 1 Hz.
    for (int k = 127; k >= 1; --k)
        a[k + 1] = a[k];
}

} // namespace

void InitializeCustomFreqDiscountArray()
{
    try {
        int& b = gintBeginningFFT_CustomDiscount;
        int& e = gintEndingFFT_CustomDiscount;
        if (b < 1 || b > 100)
            b = 0;
        if (e < 1 || e > 100)
            e = 100;
        gdouFFT_RolloffArray[1] = 1.0;
        for (int f = 1; f <= 100; ++f)
            gdouFFT_RolloffArray[f + 1] = (f >= b && f <= e) ? 1.0 : 0.0;
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine InitializeCustomFreqDiscountArray"), vbOKOnly);
    }
}

void BuildFFT_RolloffArray()
{
    switch (geFFT_Rolloff_Array_Choice) {
    case 0:
        BuildCurve(20);
        break;
    case 1:
        BuildCurve(30);
        break;
    case 2:
        InitializeCustomFreqDiscountArray();
        break;
    default:
        break;
    }
}
