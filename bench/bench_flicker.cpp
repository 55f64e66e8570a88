// Time per flicker frame at each window length: the spectrum (window, transform,
// magnitudes, correction, smoothing), then the whole frame with one full redraw of the
// graph and the peak list on pictures of the main window's size. The head sends about
// 8 frames a second; the goal is the whole per-frame work under 2 ms at N = 512.
// Where FFTW is installed, our real transform is timed beside FFTW's real-to-complex
// transform of the same length.
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "flicker/modFFT_transform.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#ifdef QCOLORIMETER_BENCH_FFTW
#include <fftw3.h>
#endif

namespace {

// Microseconds per call of the work, over the given number of calls.
template <typename Work>
double MicrosecondsEach(int calls, Work work)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < calls; ++i)
        work();
    return double(t.nsecsElapsed()) / 1000.0 / calls;
}

// Our transform of n samples against FFTW's, each on a fresh copy of the samples.
void CompareTransforms(int n, int calls)
{
    const double* samples = gdouFlickerSamples[0].data();   // indexed from 1
    std::vector<double> ours(n + 1);
    const double own = MicrosecondsEach(calls, [&] {
        std::memcpy(ours.data() + 1, samples + 1, sizeof(double) * n);
        RealFlickerTransform(ours.data(), n);
    });
#ifdef QCOLORIMETER_BENCH_FFTW
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    const double other = MicrosecondsEach(calls, [&] {
        std::memcpy(in, samples + 1, sizeof(double) * n);
        fftw_execute(plan);
    });
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    std::printf("  transform of %3d: ours %.2f us, FFTW r2c %.2f us (ratio %.1f)\n", n, own, other, own / other);
#else
    std::printf("  transform of %3d: ours %.2f us (FFTW not installed)\n", n, own);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int drawnFrames = std::max(1, frames / 10);
    ScriptedMessageSink sink;
    gbooFFTcosineOn = true;
    gbooFlickerSmoothingOn = true;
    gbooUseFlickerCal = true;
    gbooShowFlickerOKNoPass = true;
    giFlickerList = 0;
    for (int k = 1; k <= 128; ++k)
        gdouUndampingFactor[0][k] = 1 + k / 20.0;
    for (int n = 1; n <= kFlickerMaxSamples; ++n)
        gdouFlickerSamples[0][n] = 20000 + 2000 * std::sin(2 * std::numbers::pi * 50 * n / 256)
            + 500 * std::sin(2 * std::numbers::pi * 30 * n / 256);

    // picFFT and picPeakList at their design size, inside their borders.
    PictureImage graph(382, 294), peakList(251, 102);
    SetFlickerGraphGeometry(graph.ScaleWidth(), graph.ScaleHeight(), FlickerScaleLabelWidth(QFont()));
    gdouFFT_PercentFullScale = 100;

    auto spectrum = [] {
        WindowAndTransformFlickerSamples(0);
        CorrectAndDiscountFlickerMagnitudes(0);
        SmoothFlickerMagnitudes(0);
    };
    for (int n : {32, 64, 128, 256, 512}) {
        gintFlickerSampleSize = n;
        geFFT_DisplayMode = 1;
        const double alone = MicrosecondsEach(frames, spectrum);
        const double numbers = MicrosecondsEach(frames, [&] {
            spectrum();
            PrepareFlickerSpectrum();
            MakeFlickerPeakReport();
        });
        double whole[2] = {0, 0};
        for (int view : {1, 0}) {
            geFFT_DisplayMode = view;
            whole[view] = MicrosecondsEach(drawnFrames, [&] {
                spectrum();
                DrawFFTGraphOn(graph, peakList);
                PrintMaxDBOn(peakList);
            });
        }
        std::printf("N = %3d: spectrum %.2f us; with the graph's numbers and the peak report %.2f us; "
                    "with the graph and peak list drawn %.0f us (dB), %.0f us (percent) a frame%s\n",
                    n, alone, numbers, whole[1], whole[0], sink.count() == 0 ? "" : " (FAILED: a message)");
        CompareTransforms(n, frames);
    }
    std::printf("goal: under 2000 us a frame at N = 512\n");
    return sink.count() == 0 ? 0 : 1;
}
