// Time per flicker frame of the spectrum (window, transform, magnitudes, correction,
// smoothing) and of the graph's numbers and the peak report, at each window length.
// The head sends about 8 frames a second; the goal is the whole per-frame work under
// 2 ms at N = 512.
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "flicker/modFFT_transform.h"
#include "platform/MessageSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstdio>
#include <numbers>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
    ScriptedMessageSink sink;
    gbooFFTcosineOn = true;
    gbooFlickerSmoothingOn = true;
    gbooUseFlickerCal = true;
    geFFT_DisplayMode = 1;
    for (int k = 1; k <= 128; ++k)
        gdouUndampingFactor[0][k] = 1 + k / 20.0;
    for (int n = 1; n <= kFlickerMaxSamples; ++n)
        gdouFlickerSamples[0][n] = 20000 + 2000 * std::sin(2 * std::numbers::pi * 50 * n / 256)
            + 500 * std::sin(2 * std::numbers::pi * 30 * n / 256);

    for (int n : {32, 64, 128, 256, 512}) {
        gintFlickerSampleSize = n;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < frames; ++i) {
            WindowAndTransformFlickerSamples(0);
            CorrectAndDiscountFlickerMagnitudes(0);
            SmoothFlickerMagnitudes(0);
        }
        const double spectrum = double(t.nsecsElapsed()) / 1000.0 / frames;
        t.restart();
        for (int i = 0; i < frames; ++i) {
            WindowAndTransformFlickerSamples(0);
            CorrectAndDiscountFlickerMagnitudes(0);
            SmoothFlickerMagnitudes(0);
            PrepareFlickerSpectrum();
            MakeFlickerPeakReport();
        }
        const double whole = double(t.nsecsElapsed()) / 1000.0 / frames;
        std::printf("N = %3d: spectrum %.2f us, with the graph's numbers and the peak report %.2f us a frame (%s)\n",
                    n, spectrum, whole, sink.count() == 0 ? "ok" : "FAILED");
    }
    return 0;
}
