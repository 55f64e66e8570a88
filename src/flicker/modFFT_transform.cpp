/*
 * Builds a head's flicker spectrum from its sample row, which is indexed from 1. A test signal can
 * first overwrite the samples. WindowAndTransformFlickerSamples then copies them, windowed or not,
 * into the work row, transforms that row in place and takes the magnitudes of bins 1..n/2, which
 * SmoothFlickerMagnitudes can then blur. Each head-level step checks the head index first and
 * takes its length from FlickerWindowSize, so every row must hold that many values past index 0.
 */
#include "flicker/modFFT_transform.h"

#include "flicker/modFFT_run.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The test signals' frequencies are in Hz against this rate: a 16 Hz sine spans 16 samples per
// cycle.
constexpr double kSampleRate = 256;
constexpr double kWindowTwoPi = 6.28318;           // the window's constant, kept as the head's tables assume
constexpr double kStageTwoPi = 6.28318530717959;
constexpr double kPostPi = 3.14159265358979;
constexpr double kSmoothWindowGain = 0.81649413;   // brings a windowed three-bin sum back to one line

// Every head-level function calls this before touching a row; a head outside 0..kFlickerHeads-1
// throws std::out_of_range.
void CheckHead(int h)
{
    if (h < 0 || h >= kFlickerHeads)
        throw std::out_of_range("flicker head");
}

// With offset 400 and scale 50, amplitude 100 swings over 0..40000 and amplitude 10 stays within
// 18000..22000.
double SineSample(double amplitude, double hz, int n)
{
    return (4 * amplitude * std::sin(2 * std::numbers::pi * hz * n / kSampleRate) + 400) * 50;
}

// The frequency of the swept sine for this frame; moves the sweep on.
double NextSweepFrequency()
{
    // Returns the value from before the step, so successive frames get 2, 2.05, 2.1 Hz and so on;
    // once the result reaches 100 Hz the sweep starts again at 2 Hz.
    float f = gsinTestSignalSweep + 2.0f;
    gsinTestSignalSweep += 0.05f;
    if (f >= 100.0f) {
        gsinTestSignalSweep = 0;
        f = 2.0f;
    }
    return f;
}

} // namespace

void InjectFlickerTestSignal(int h)
{
    CheckHead(h);
    const int n = FlickerWindowSize();
    FlickerSampleRow& s = gdouFlickerSamples[h];
    const long signal = geFlickerTestSignal;
    // Taken once, before the loop: every sample of the window uses one frequency, and the sweep
    // moves on only for signals 4 and 5.
    const double sweep = (signal == 4 || signal == 5) ? NextSweepFrequency() : 0;
    for (int i = 1; i <= n; ++i) {
        switch (signal) {
        case 1: s[i] = SineSample(100, 16, i); break;
        // Square waves with a period of 16 samples: high for 8 of them here, for 12 in case 3.
        case 2: s[i] = (i - 1) % 16 < 8 ? 10000 : 0; break;
        case 3: s[i] = (i - 1) % 16 < 12 ? 10000 : 0; break;
        case 4: s[i] = SineSample(100, sweep, i); break;
        case 5: s[i] = SineSample(10, sweep, i); break;
        default: s[i] = 0; break;
        }
    }
    gbooUseFlickerCal = false;
}

void ComplexFlickerTransform(double* data, int nn)
{
    const int n = nn * 2;
    int j = 1;
    // Complex value k sits at data[2k-1] and data[2k]; j follows the bit-reversed position of i,
    // and the swap happens only when j > i, so each pair trades places once.
    for (int i = 1; i < n; i += 2) {   // bit-reversal ordering
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        int m = nn;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // The butterfly span doubles each stage: for nn = 128 (n = 256), mmax runs 2, 4, …, 128.
    for (int mmax = 2; n > mmax; mmax *= 2) {   // stages of length mmax
        const int istep = 2 * mmax;
        const double theta = kStageTwoPi / mmax;
        const double wtemp = std::sin(0.5 * theta);
        // wpr is cos θ − 1 and wpi is sin θ; the twiddle factor is advanced by recurrence at the
        // end of each m step instead of calling sin and cos for every m.
        const double wpr = -2.0 * wtemp * wtemp;
        const double wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (int m = 1; m < mmax; m += 2) {
            for (int i = m; i <= n; i += istep) {
                const int k = i + mmax;
                const double tempr = wr * data[k] - wi * data[k + 1];
                const double tempi = wr * data[k + 1] + wi * data[k];
                data[k] = data[i] - tempr;
                data[k + 1] = data[i + 1] - tempi;
                data[i] += tempr;
                data[i + 1] += tempi;
            }
            const double w = wr;
            wr = w * wpr - wi * wpi + wr;
            wi = wi * wpr + w * wpi + wi;
        }
    }
}

void RealFlickerTransform(double* data, int n)
{
    // A bad length throws before any value is changed.
    if (n < 4 || (n & (n - 1)) != 0)
        throw std::invalid_argument("flicker transform length");
    ComplexFlickerTransform(data, n / 2);
    const double theta = kPostPi / double(n / 2);
    const double c1 = 0.5, c2 = -0.5;
    const double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(theta);
    // Starts at the twiddle for i = 2, cos θ and sin θ, because the i = 1 slot is handled after
    // the loop.
    double wr = 1.0 + wpr, wi = wpi;
    const int np3 = n + 3;
    // Each bin i is untangled together with its mirror. For n = 256 and i = 2: i1 = 3, i2 = 4, i3
    // = 255, i4 = 256.
    for (int i = 2; i <= n / 4; ++i) {
        const int i1 = i + i - 1, i2 = i1 + 1, i3 = np3 - i2, i4 = i3 + 1;
        const double h1r = c1 * (data[i1] + data[i3]);
        const double h1i = c1 * (data[i2] - data[i4]);
        const double h2r = -c2 * (data[i2] + data[i4]);
        const double h2i = c2 * (data[i1] - data[i3]);
        data[i1] = h1r + wr * h2r - wi * h2i;
        data[i2] = h1i + wr * h2i + wi * h2r;
        data[i3] = h1r - wr * h2r + wi * h2i;
        data[i4] = -h1i + wr * h2i + wi * h2r;
        const double w = wr;
        wr = w * wpr - wi * wpi + wr;
        wi = wi * wpr + w * wpi + wi;
    }
    // The first slot packs the two real-only terms: the even-sample sum plus the odd-sample sum
    // gives the total, and their difference gives the half-rate term.
    const double first = data[1];
    data[1] = first + data[2];
    data[2] = first - data[2];
}

void FastFourierTransform(int h)
{
    CheckHead(h);
    RealFlickerTransform(gdouFlickerFFTWork[h].data(), FlickerWindowSize());
}

void WindowAndTransformFlickerSamples(int h)
{
    CheckHead(h);
    const int n = FlickerWindowSize();
    const FlickerSampleRow& s = gdouFlickerSamples[h];
    FlickerSampleRow& work = gdouFlickerFFTWork[h];
    // With the window on, each sample is scaled by 1 + sin(2π((i − 0.5)/n − 0.25)), close to 1 −
    // cos of its phase: near 0 at both ends and near 2 in the middle.
    for (int i = 1; i <= n; ++i)
        work[i] = gbooFFTcosineOn ? s[i] * (1 + std::sin(kWindowTwoPi * ((i - 0.5) / n - 0.25))) : s[i];
    FastFourierTransform(h);
    auto& mag = gdouFlickerMagnitude[h];
    // Bin i's magnitude comes from the pair at 2i−1 and 2i; for bin 1 that pair is the total and
    // the half-rate term. Nothing is divided by n.
    for (int i = 1; i <= n / 2; ++i)
        mag[i] = std::sqrt(work[2 * i - 1] * work[2 * i - 1] + work[2 * i] * work[2 * i]);
}

void SmoothFlickerBins(double* m, int half, bool cosineWindow)
{
    // With the window on, smoothing starts one bin higher, and bins above half − 2 never change:
    // for half = 128 with the window on, bins 4..126 are smoothed.
    const int first = cosineWindow ? 4 : 3;
    const double gain = cosineWindow ? kSmoothWindowGain : 1.0;
    // A row too short to hold one smoothed bin is left as it is.
    if (half - 2 < first)
        return;
    // Every result comes from values before smoothing: hold the previous bin's square.
    double before = m[first - 1] * m[first - 1];
    for (int i = first; i <= half - 2; ++i) {
        const double here = m[i] * m[i];
        const double next = m[i + 1] * m[i + 1];
        // m[i + 1] is still unsmoothed here, since the loop writes only m[i]: values 3, 4, 0 give
        // sqrt(9 + 16 + 0) = 5 before the gain.
        m[i] = std::sqrt(before + here + next) * gain;
        before = here;
    }
}

void SmoothFlickerMagnitudes(int h)
{
    CheckHead(h);
    SmoothFlickerBins(gdouFlickerMagnitude[h].data(), FlickerWindowSize() / 2, gbooFFTcosineOn);
}

double AmplitudeToFlickerDB(double a)
{
    // A NaN fails this test and ends at -60 below, as does infinity. For example, a = 0.5 gives
    // 20·log10(1) = 0 dB and a = 0.05 gives -20 dB.
    if (a < 1e-6)
        return -100;
    const double db = 20 * std::log10(2 * a);
    if (!std::isfinite(db))
        return -60;   // an amplitude that is not a number
    return db < -100 ? -100 : db;
}
