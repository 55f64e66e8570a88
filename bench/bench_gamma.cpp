// The gamma fit of a 256-step four-colour run: seven series of 256 points each (the
// White + RGB% series and the four fields), timed per fit. Goal: under 1 ms.
#include "gamma/modGammaMath.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/modPublicVariables.h"

#include <chrono>
#include <cmath>
#include <cstdio>

int main()
{
    glngGammaStepsInData = 256;
    glngGammaThresholdVidCnt = 1;
    gD = kIdentityMatrix;
    for (int s = 0; s <= 256; ++s) {
        const double video = std::max(0, 255 - s);
        gGammaVidCnt[s] = video;
        for (int c = 0; c < kGammaColours; ++c) {
            const double Y = (100 - 10 * c) * std::pow(video / 255.0, 2.0 + 0.1 * c) + 0.05;
            gYGammaVal[c][s] = Y;
            gRpctGammaVal[c][s] = 1.1 * Y;
            gGpctGammaVal[c][s] = 0.9 * Y;
            gBpctGammaVal[c][s] = 0.7 * Y;
        }
    }
    double worst = 0;
    for (long type : {0L, 1L}) {
        CalculateGammaFromIntensityData(type);   // warm up
        const int runs = 2000;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i)
            CalculateGammaFromIntensityData(type);
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / runs;
        worst = std::max(worst, us);
        std::printf("gamma fit, test type %ld      %8.1f us per fit (white gamma %.3f)\n", type, us, gYGamma[0]);
    }
    std::printf("%s: worst fit %.1f us, goal 1000 us\n", worst < 1000 ? "PASS" : "FAIL", worst);
    return worst < 1000 ? 0 : 1;
}
