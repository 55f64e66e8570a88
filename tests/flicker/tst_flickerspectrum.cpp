// The flicker spectrum: the transform against a direct one, the test signals, the
// window, smoothing and dB; the graph's normalisation and flicker indices; the peak
// report's search, texts and verdict.
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "flicker/modFFT_transform.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

// Bin of the largest magnitude among bins first..N/2 of head 0.
int StrongestBin(int n, int first)
{
    // Ties keep the lower bin, because the scan starts at `first` and only a strictly larger
    // magnitude moves `best`.
    int best = first;
    for (int i = first + 1; i <= n / 2; ++i)
        if (gdouFlickerMagnitude[0][i] > gdouFlickerMagnitude[0][best])
            best = i;
    return best;
}

// Bins 2..N/2 - 1 of head 0 that stand above both neighbours by more than `floor`.
QList<int> LocalMaxima(int n, double floor)
{
    QList<int> bins;
    const auto& m = gdouFlickerMagnitude[0];
    // Starting at 2 and stopping before N/2 keeps both neighbours inside bins 1..N/2, and the
    // strict comparisons mean a flat top of two equal bins yields neither.
    for (int i = 2; i < n / 2; ++i)
        if (m[i] > m[i - 1] && m[i] > m[i + 1] && m[i] > floor)
            bins << i;
    return bins;
}

// Writes the graph-ready spectrum directly, without going through PrepareFlickerSpectrum. Every
// bin not listed gets `rest`, and head 0's magnitudes are zeroed. For example, Spectrum({{1, 1.0},
// {11, 0.2}}) leaves all other bins at 0.
void Spectrum(std::initializer_list<std::pair<int, double>> bins, double rest = 0)
{
    gdouFlickerSpectrum.fill(rest);
    gdouFlickerMagnitude[0].fill(0);
    for (auto [k, v] : bins)
        gdouFlickerSpectrum[k] = v;
}

} // namespace

class TestFlickerSpectrum : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTemporaryEnvironment(); }
    // The routines under test read these globals, so each test starts from the same settings: 256
    // samples, no window, calibration on, percent view, a limit of 5 %, and no averaging or
    // loading countdown.
    void init()
    {
        gintFlickerSampleSize = 256;
        geFlickerTestSignal = 0;
        gsinTestSignalSweep = 0;
        gbooFFTcosineOn = false;
        gbooUseFlickerCal = true;
        gbooFFTcalModeRunning = false;
        gbooDrawingOverlayCurve = false;
        gintFlickerRangeChangeCountdown[0] = 0;
        geFFT_DisplayMode = 0;
        giFlickerList = 0;
        giFlickerAveragingMode = 0;
        gintPP_FlickerAverageCount = 0;
        gintFFT_GraphLastBin = 100;
        gbooShowFlickerOKNoPass = true;
        gbooMaxFlickerPercentMode = true;
        gdouMaxFlickerValue = 5;
        gdouFlickerSamples[0].fill(0);
        gdouFlickerMagnitude[0].fill(0);
    }

    void transformMatchesADirectOne_data()
    {
        QTest::addColumn<int>("n");
        for (int n : {4, 8, 32, 64, 128, 256, 512})
            QTest::addRow("N=%d", n) << n;
    }
    void transformMatchesADirectOne()
    {
        QFETCH(int, n);
        // The arrays are one-based, as the transform expects, so element 0 is never used and each
        // array needs n + 1 slots.
        std::vector<double> x(n + 1), data(n + 1);
        for (int i = 1; i <= n; ++i)
            x[i] = data[i] = QRandomGenerator::global()->bounded(65536.0);
        // The transform works in place. `x` keeps the untouched samples for the direct sums below.
        RealFlickerTransform(data.data(), n);
        // The packed result puts the real DC term in data[1] and the real Nyquist term in data[2].
        // The DC term is the plain sum and the Nyquist term is the sum with alternating signs,
        // starting positive at the first sample.
        double sum = 0, alternating = 0;
        for (int i = 1; i <= n; ++i) {
            sum += x[i];
            alternating += (i % 2 ? 1 : -1) * x[i];
        }
        // The tolerance grows with length and sample size. At N = 512 it is 1e-9 x 512 x 65536,
        // about 0.034.
        const double tol = 1e-9 * n * 65536;
        QVERIFY(std::abs(data[1] - sum) < tol);
        QVERIFY(std::abs(data[2] - alternating) < tol);
        // Each bin b from 2 to N/2 holds its real part at 2b - 1 and its imaginary part at 2b. The
        // direct sum uses a positive exponent, so that is the sign convention the transform must
        // match.
        for (int b = 2; b <= n / 2; ++b) {   // bin b is frequency b - 1
            std::complex<double> direct;
            for (int i = 1; i <= n; ++i)
                direct += x[i] * std::polar(1.0, 2 * std::numbers::pi * (b - 1) * (i - 1) / n);
            QVERIFY2(std::abs(data[2 * b - 1] - direct.real()) < tol, qPrintable(QString::number(b)));
            QVERIFY2(std::abs(data[2 * b] - direct.imag()) < tol, qPrintable(QString::number(b)));
        }
    }

    void transformRefusesLengthsItCannotTake()
    {
        std::vector<double> data(100, 0);
        // 96 is not a power of two. 2 is a power of two but is still refused, so the transform
        // also has a lower bound on length.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, RealFlickerTransform(data.data(), 96));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, RealFlickerTransform(data.data(), 2));
    }

    void sixteenHertzSinePeaksInItsBin_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("cosine");
        QTest::addColumn<int>("bin");
        for (bool cosine : {false, true}) {
            const char* w = cosine ? "window" : "no window";
            // Bins are 256/N Hz wide and bin b is frequency b - 1. So 16 Hz lands at 16N/256 + 1:
            // bin 3 at N = 32 and bin 33 at N = 512.
            QTest::addRow("N=32 %s", w) << 32 << cosine << 3;
            QTest::addRow("N=64 %s", w) << 64 << cosine << 5;
            QTest::addRow("N=128 %s", w) << 128 << cosine << 9;
            QTest::addRow("N=256 %s", w) << 256 << cosine << 17;
            QTest::addRow("N=512 %s", w) << 512 << cosine << 33;
        }
    }
    void sixteenHertzSinePeaksInItsBin()
    {
        QFETCH(int, n);
        QFETCH(bool, cosine);
        QFETCH(int, bin);
        gintFlickerSampleSize = n;
        gbooFFTcosineOn = cosine;
        // Signal 1 is the 16 Hz sine, written into head 0's window by the next call.
        geFlickerTestSignal = 1;
        InjectFlickerTestSignal(0);
        // init turned calibration on, so this shows that injecting a test signal turns it off.
        QVERIFY(!gbooUseFlickerCal);   // test signals are analysed as they are
        WindowAndTransformFlickerSamples(0);
        // With the window, bin 2 holds the level's spill (the graph shows bin 3 there).
        QCOMPARE(StrongestBin(n, cosine ? 3 : 2), bin);
        // 20000 +- 20000 counts: the line holds N x 10000, the DC bin N x 20000.
        QVERIFY(std::abs(gdouFlickerMagnitude[0][bin] / (n * 10000.0) - 1) < 1e-4);
        QVERIFY(std::abs(gdouFlickerMagnitude[0][1] / (n * 20000.0) - 1) < 1e-4);
    }

    void squareWavesPutTheirHarmonicsInPlace_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("cosine");
        QTest::addColumn<QList<int>>("peaks");
        QTest::addColumn<QList<int>>("empty");
        // 50:50 has the odd harmonics only; 75:25 the second too, but not the fourth.
        QTest::newRow("50:50 N=256") << 2 << 256 << false << QList<int>{17, 49, 81, 113} << QList<int>{33, 65, 97};
        // At 1 Hz a bin, the odd harmonics 16, 48, 80 and 112 Hz sit in bins 17, 49, 81 and 113.
        // The even harmonics 32, 64 and 96 Hz sit in bins 33, 65 and 97.
        QTest::newRow("50:50 N=256 window") << 2 << 256 << true << QList<int>{17, 49, 81, 113} << QList<int>{33, 65, 97};
        QTest::newRow("50:50 N=512") << 2 << 512 << false << QList<int>{33, 97, 161, 225} << QList<int>{65, 129, 193};
        // At N = 32 a bin is 8 Hz wide and N/2 is 16, so the same four odd harmonics fall in bins
        // 3, 7, 11 and 15.
        QTest::newRow("50:50 N=32") << 2 << 32 << false << QList<int>{3, 7, 11, 15} << QList<int>{5, 9, 13};
        // A 25 % duty cancels every fourth harmonic: 64 Hz (bin 65) is empty, but 32 and 96 Hz are
        // not.
        QTest::newRow("75:25 N=256") << 3 << 256 << false << QList<int>{17, 33, 49, 81, 97, 113} << QList<int>{65};
    }
    void squareWavesPutTheirHarmonicsInPlace()
    {
        QFETCH(int, signal);
        QFETCH(int, n);
        QFETCH(bool, cosine);
        QFETCH(QList<int>, peaks);
        QFETCH(QList<int>, empty);
        gintFlickerSampleSize = n;
        gbooFFTcosineOn = cosine;
        geFlickerTestSignal = signal;
        InjectFlickerTestSignal(0);
        // The wave starts high at 10000 and is low by sample 16, for both duties.
        QCOMPARE(gdouFlickerSamples[0][1], 10000.0);
        QCOMPARE(gdouFlickerSamples[0][16], 0.0);
        WindowAndTransformFlickerSamples(0);
        // The fundamental's magnitude is the reference for both thresholds below.
        const double line = gdouFlickerMagnitude[0][peaks.first()];
        // Every bin that stands above one-thousandth of the fundamental must be a listed harmonic,
        // and the list must match in order.
        QCOMPARE(LocalMaxima(n, line * 1e-3), peaks);
        for (int b : empty)
            QVERIFY2(gdouFlickerMagnitude[0][b] < line * 1e-5, qPrintable(QString::number(b)));
    }

    void sweepMovesAndWraps()
    {
        gintFlickerSampleSize = 32;
        geFlickerTestSignal = 4;
        // Rebuilds the expected sine sample by sample. With amplitude 100 it swings 20000 +-
        // 20000, and with amplitude 10 it swings 20000 +- 2000.
        auto frequencyMatches = [](double hz, double amplitude) {
            for (int n = 1; n <= 32; ++n) {
                const double want = (4 * amplitude * std::sin(2 * std::numbers::pi * hz * n / 256) + 400) * 50;
                if (std::abs(gdouFlickerSamples[0][n] - want) > 1e-6)
                    return false;
            }
            return true;
        };
        InjectFlickerTestSignal(0);
        // The first frame plays 2 Hz, because the sweep is still 0.
        QVERIFY(frequencyMatches(2, 100));
        float sweep = 0.05f;   // the program's own single-precision steps
        // Each injection advances the sweep by 0.05. Frames 2 to 20 add 19 more steps to the one
        // the first frame made.
        for (int frame = 2; frame <= 20; ++frame) {
            InjectFlickerTestSignal(0);
            sweep += 0.05f;
        }
        QCOMPARE(gsinTestSignalSweep, sweep);
        // After 20 steps the accumulated float is close to 1, so this frame plays 2 + 1 = 3 Hz.
        InjectFlickerTestSignal(0);   // 20 frames on: 3 Hz
        QVERIFY(std::abs(sweep + 2.0f - 3.0f) < 1e-5);
        QVERIFY(frequencyMatches(sweep + 2.0f, 100));

        geFlickerTestSignal = 5;   // the same sweep at a tenth of the depth
        // 97.95 + 2 = 99.95 Hz is still below 100, so this frame plays as set.
        gsinTestSignalSweep = 97.95f;
        InjectFlickerTestSignal(0);
        QVERIFY(frequencyMatches(97.95f + 2.0f, 10));
        gsinTestSignalSweep = 98.0f;
        // 98 + 2 reaches 100 Hz. That frame plays 2 Hz, and the sweep resets to 0 rather than
        // moving on.
        InjectFlickerTestSignal(0);   // reaches 100 Hz: back to 2 Hz at once
        QVERIFY(frequencyMatches(2, 10));
        QCOMPARE(gsinTestSignalSweep, 0.0f);
    }

    void unknownTestSignalIsSilence()
    {
        gdouFlickerSamples[0].fill(7);
        // 9 is not a known signal number.
        geFlickerTestSignal = 9;
        InjectFlickerTestSignal(0);
        for (int n = 1; n <= 256; ++n)
            QCOMPARE(gdouFlickerSamples[0][n], 0.0);
        // Only samples 1..N (256 here) are cleared. The stale 7 just past them shows the write
        // stops there.
        QCOMPARE(gdouFlickerSamples[0][257], 7.0);   // nothing past the window
    }

    void windowKeepsTheLevelAndSpreadsALine()
    {
        gbooFFTcosineOn = true;
        for (int n = 1; n <= 256; ++n)
            gdouFlickerSamples[0][n] = 1000;
        // A constant level of 1000 isolates the window's effect on DC.
        WindowAndTransformFlickerSamples(0);
        // A raised cosine of mean 1: the level stays, half of it leaks into the next bin.
        QVERIFY(std::abs(gdouFlickerMagnitude[0][1] / 256000.0 - 1) < 1e-5);
        QVERIFY(std::abs(gdouFlickerMagnitude[0][2] / 128000.0 - 1) < 1e-4);
        QVERIFY(gdouFlickerMagnitude[0][3] < 5);
    }

    void smoothing_data()
    {
        QTest::addColumn<bool>("cosine");
        QTest::addColumn<QList<double>>("before");   // bins 1..16
        QTest::addColumn<QList<double>>("after");
        // `g` is the factor the windowed smoothing applies to the bins it changes.
        const double g = 0.81649413;
        QList<double> tail{0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 8, 0};
        // The expected 5 and 10 are the root-sum-squares of the neighbouring pairs 3, 4 and 6, 8.
        QTest::newRow("no window") << false << (QList<double>{0, 3, 4, 0} + tail)
                                   << (QList<double>{0, 3, 5, 4, 0, 0, 0, 0, 0, 0, 0, 0, 6, 10, 8, 0});
        QTest::newRow("window") << true << (QList<double>{0, 3, 4, 0} + tail)
                                << (QList<double>{0, 3, 4, g * 4, 0, 0, 0, 0, 0, 0, 0, 0, g * 6, g * 10, 8, 0});
    }
    void smoothing()
    {
        QFETCH(bool, cosine);
        QFETCH(QList<double>, before);
        QFETCH(QList<double>, after);
        // N = 32 makes N/2 = 16, so the smoothing covers bins 1 to 16 only.
        gintFlickerSampleSize = 32;
        gbooFFTcosineOn = cosine;
        for (int i = 1; i <= 16; ++i)
            gdouFlickerMagnitude[0][i] = before[i - 1];
        gdouFlickerMagnitude[0][17] = 99;   // past N/2: untouched
        SmoothFlickerMagnitudes(0);
        for (int i = 1; i <= 16; ++i)
            QVERIFY2(std::abs(gdouFlickerMagnitude[0][i] - after[i - 1]) < 1e-12,
                     qPrintable(QString("bin %1: %2").arg(i).arg(gdouFlickerMagnitude[0][i])));
        QCOMPARE(gdouFlickerMagnitude[0][17], 99.0);
    }

    void flickerDB_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("dB");
        // 0.5 is the 0 dB reference, so dB = 20 log10(2a). For example, 0.05 gives 20 log10(0.1) =
        // -20.
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("0.05") << 0.05 << -20.0;
        QTest::newRow("0") << 0.0 << -100.0;
        QTest::newRow("4e-6") << 4e-6 << -100.0;   // 20 log10(8e-6) is about -101.9
        QTest::newRow("negative") << -3.0 << -100.0;
        // NaN has its own result, -60, which is distinct from the -100 floor for zero, negative
        // and tiny values.
        QTest::newRow("not a number") << std::nan("") << -60.0;
    }
    void flickerDB()
    {
        QFETCH(double, a);
        QFETCH(double, dB);
        QVERIFY(std::abs(AmplitudeToFlickerDB(a) - dB) < 1e-9);
    }

    // --- the graph's numbers ---

    void lastDrawnBinFollowsTheWindow_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("calibrating");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("span");
        // The last drawn bin is 100 x N / 256, rounded: 32 gives 12.5, which rounds down to the
        // even 12, and 512 gives 200.
        QTest::newRow("32") << 32 << false << 12 << 100;   // 12.5 rounds to even
        QTest::newRow("64") << 64 << false << 25 << 100;
        QTest::newRow("128") << 128 << false << 50 << 100;
        QTest::newRow("256") << 256 << false << 100 << 100;
        QTest::newRow("512") << 512 << false << 200 << 100;
        // In calibration mode the 256-sample view runs to bin 127 over 128 units instead of 100.
        QTest::newRow("calibrating") << 256 << true << 127 << 128;
    }
    void lastDrawnBinFollowsTheWindow()
    {
        QFETCH(int, n);
        QFETCH(bool, calibrating);
        QFETCH(int, last);
        QFETCH(int, span);
        gintFlickerSampleSize = n;
        gbooFFTcalModeRunning = calibrating;
        gdouFlickerMagnitude[0][1] = 100;
        gdouFlickerMagnitude[0][2] = 50;
        gdouFlickerMagnitude[0][3] = 25;
        const FlickerGraphFrame frame = PrepareFlickerSpectrum();
        QCOMPARE(frame.lastBin, last);
        QCOMPARE(gintFFT_GraphLastBin, last);
        QCOMPARE(gintFFT_GraphSpanUnits, span);
        if (calibrating) {   // bins 1 and 2 both read 1, the rest relative to bin 2
            QCOMPARE(gdouFlickerSpectrum[1], 1.0);
            QCOMPARE(gdouFlickerSpectrum[2], 1.0);
            // 25 / 50 = 0.5, because bin 2 is the reference here.
            QCOMPARE(gdouFlickerSpectrum[3], 0.5);
        }
    }

    void normalisingByTheLevel()
    {
        // Without the window each bin is divided by bin 1. For example, 300 / 2000 = 0.15 and 100
        // / 2000 = 0.05.
        gdouFlickerMagnitude[0][1] = 2000;
        gdouFlickerMagnitude[0][2] = 300;
        gdouFlickerMagnitude[0][3] = 100;
        gdouFlickerMagnitude[0][51] = 1e30;
        FlickerGraphFrame frame = PrepareFlickerSpectrum();
        QCOMPARE(frame.dcLevel, 2000.0);
        QCOMPARE(gdouFlickerSpectrum[1], 1.0);
        QCOMPARE(gdouFlickerSpectrum[2], 0.15);
        QCOMPARE(gdouFlickerSpectrum[3], 0.05);
        QCOMPARE(gdouFlickerSpectrum[51], 1e20 / 2000);   // a runaway bin is held at 1e20

        gbooFFTcosineOn = true;   // bin 2 takes bin 3's value
        gintFlickerSampleSize = 512;
        frame = PrepareFlickerSpectrum();
        // Under these settings the frame reports a level of 1000, but the bins are still divided
        // by bin 1's 2000. Both bin 2 and bin 3 read 100 / 2000.
        QCOMPARE(frame.dcLevel, 1000.0);
        QCOMPARE(gdouFlickerSpectrum[2], 0.05);
        QCOMPARE(gdouFlickerSpectrum[3], 0.05);

        // With every magnitude zero, bin 1 still reads 1 and the other bins read 0, not NaN.
        gdouFlickerMagnitude[0].fill(0);   // a dark window stays a number
        frame = PrepareFlickerSpectrum();
        QCOMPARE(gdouFlickerSpectrum[1], 1.0);
        QCOMPARE(gdouFlickerSpectrum[5], 0.0);
    }

    void dBViewTurnsBinsToDB()
    {
        geFFT_DisplayMode = 1;
        gdouFlickerMagnitude[0][1] = 1000;
        // 50 / 1000 = 0.05, which is 20 log10(0.1) in dB.
        gdouFlickerMagnitude[0][51] = 50;    // 0.05 of the level: -20 dB
        gdouFlickerMagnitude[0][31] = 12.5;  // 5 %: -32.04 dB
        PrepareFlickerSpectrum();
        // Bin 1 reads 0 dB, not the 6.02 dB its ratio of 1 would give through the dB conversion.
        QCOMPARE(gdouFlickerSpectrum[1], 0.0);
        QVERIFY(std::abs(gdouFlickerSpectrum[51] + 20) < 1e-9);
        QVERIFY(std::abs(gdouFlickerSpectrum[31] - 20 * std::log10(0.025)) < 1e-9);
        // Empty bins land on the -100 dB floor.
        QCOMPARE(gdouFlickerSpectrum[60], -100.0);
        QVERIFY(!gvarFFT_NoPeakList);

        // While the range-change countdown runs, bins stay linear and the peak list is withheld.
        gintFlickerRangeChangeCountdown[0] = 3;   // loading: no dB, no peak list
        PrepareFlickerSpectrum();
        QVERIFY(gvarFFT_NoPeakList);
        QCOMPARE(gdouFlickerSpectrum[51], 0.05);
        gintFlickerRangeChangeCountdown[0] = 0;
        // Display mode 2 also withholds the peak list.
        geFFT_DisplayMode = 2;
        PrepareFlickerSpectrum();
        QVERIFY(gvarFFT_NoPeakList);
    }

    void overlayWithoutItsLevelDrawsNothing()
    {
        gbooDrawingOverlayCurve = true;
        geFFT_DisplayMode = 1;
        // An overlay with no level in bin 1 is marked not drawable, and every bin must still be a
        // finite number.
        gdouFlickerMagnitude[0][1] = 0;
        gdouFlickerMagnitude[0][10] = 5e5;
        FlickerGraphFrame frame = PrepareFlickerSpectrum();
        QVERIFY(!frame.curveDrawable);
        for (int k = 1; k <= 128; ++k)
            QVERIFY(std::isfinite(gdouFlickerSpectrum[k]));

        gdouFlickerMagnitude[0][1] = 1e6;   // an overlay is divided without guard or clamp
        frame = PrepareFlickerSpectrum();
        QVERIFY(frame.curveDrawable);
        // 5e5 / 1e6 = 0.5, the 0 dB reference.
        QVERIFY(std::abs(gdouFlickerSpectrum[10] - 20 * std::log10(1.0)) < 1e-9);
    }

    void integratedFlickerAndItsHistories()
    {
        giFlickerList = 1;
        giFlickerAveragingMode = 6;   // peak over 10 frames
        const QList<double> sums{0.2, 0.7, 0.5};
        QStringList lines;
        for (double v : sums) {
            // The sums cover bins 2 to 99: bin 1 and bin 100 are left out. For the last frame,
            // %sum is 0.5 + 1 = 1.5 and %^2 sum is 0.25 + 1 = 1.25.
            Spectrum({{1, 1.0}, {11, v}, {99, 1.0}, {100, 7.0}});   // 99 is L - 1, 100 is L: left out
            lines = IntegratedFlickerList(100);
        }
        // The peaks come from the frame with 0.7: 0.7 + 1 = 1.7, and 0.49 + 1 = 1.49.
        QCOMPARE(lines, (QStringList{"Integrated Flicker: 1", "%sum 1.500", "%^2 sum 1.250", "% pk: 1.700",
                                     "%^2 pk: 1.490", "avg qty", "3"}));
        // The tab-separated record drops the "Integrated Flicker" heading and the "avg qty" label,
        // keeping only the values and the count.
        QCOMPARE(gstrIntegratedFlickerData, "%sum 1.500\t%^2 sum 1.250\t% pk: 1.700\t%^2 pk: 1.490\t3\t");
        // Nine more frames would take the count from 3 to 12, but it stops at the 10-frame window.
        for (int i = 0; i < 9; ++i)
            lines = IntegratedFlickerList(100);
        QCOMPARE(gintPP_FlickerAverageCount, 10);
        QCOMPARE(lines.last(), "10");

        giFlickerAveragingMode = 1;   // average over 5 frames
        gintPP_FlickerAverageCount = 0;
        for (double v : {1.0, 3.0}) {
            Spectrum({{5, v}});
            lines = IntegratedFlickerList(100);
        }
        // The average of 1 and 3 is 2, and the average of 1 and 9 is 5. The count restarts at 0,
        // so it reads 2.
        QCOMPARE(lines.mid(3), (QStringList{"% avg: 2.000", "%^2 avg: 5.000", "avg qty", "2"}));

        gintFlickerRangeChangeCountdown[0] = 2;   // loading: every value reads " ---"
        // The loading frame still counts, so the quantity goes from 2 to 3.
        lines = IntegratedFlickerList(100);
        QCOMPARE(lines, (QStringList{"Integrated Flicker: 1", " ---", " ---", " ---", " ---", "avg qty", "3"}));

        giFlickerAveragingMode = 0;
        // With averaging off, only three lines remain.
        lines = IntegratedFlickerList(100);
        QCOMPARE(lines.size(), 3);
    }

    // --- the peak report ---

    void peakSearch_data()
    {
        QTest::addColumn<QList<double>>("s");   // bins 1..
        QTest::addColumn<int>("last");
        QTest::addColumn<QList<int>>("bins");
        QTest::newRow("flat") << QList<double>{1, 0.2, 0.2, 0.2, 0.2} << 4 << QList<int>{1, 1, 1};
        // 0.001 equals the threshold and is not above it, so it does not count as a peak.
        QTest::newRow("below the threshold") << QList<double>{1, 0, 0.001, 0} << 3 << QList<int>{1, 1, 1};
        // Two equal peaks are listed lower bin first. Slot 1 in the expected list means no peak
        // was found for that slot.
        QTest::newRow("equal maxima: lower first") << QList<double>{1, 0, 0.3, 0, 0.3, 0} << 5 << QList<int>{3, 5, 1};
        QTest::newRow("top three of four") << QList<double>{1, 0, 0.1, 0, 0.4, 0, 0.2, 0, 0.3, 0} << 9
                                           << QList<int>{5, 9, 7};
        QTest::newRow("plateau counts once") << QList<double>{1, 0, 0.3, 0.3, 0} << 4 << QList<int>{3, 1, 1};
        // A bin at L counts as a peak when it is not lower than bin L + 1, so the equal 0.2 at bin
        // 4 is kept.
        QTest::newRow("at L, not lower than L+1") << QList<double>{1, 0, 0, 0.2, 0.2} << 4 << QList<int>{4, 1, 1};
        QTest::newRow("at L, lower than L+1") << QList<double>{1, 0, 0, 0.2, 0.3} << 4 << QList<int>{1, 1, 1};
    }
    void peakSearch()
    {
        QFETCH(QList<double>, s);
        QFETCH(int, last);
        QFETCH(QList<int>, bins);
        // Two extra zero slots keep index 0 unused and let the search read bin L + 1.
        std::vector<double> v(s.size() + 2, 0);
        for (int k = 1; k <= s.size(); ++k)
            v[k] = s[k - 1];
        const auto top = FindTopFlickerPeaks(v.data(), last, 0.001);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(top[i].bin, long(bins[i]));
            // Empty slots carry bin 1 with the value -100.
            QCOMPARE(top[i].value, bins[i] == 1 ? -100.0 : v[bins[i]]);
        }
    }

    void valueTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("dB");
        QTest::addColumn<QString>("text");
        // Percent is 400 times the ratio. The number of decimals grows as the value shrinks: 20%
        // has none, 5.0% has one, 0.40% has two.
        QTest::newRow("20 %") << 0.05 << false << "20%";
        QTest::newRow("5 %") << 0.0125 << false << "5.0%";
        QTest::newRow("0.4 %") << 0.001 << false << "0.40%";
        QTest::newRow("dB") << -20.0 << true << "-20.00 dB";
        QTest::newRow("dB 5 %") << 20 * std::log10(0.025) << true << "-32.04 dB";
    }
    void valueTexts()
    {
        QFETCH(double, value);
        QFETCH(bool, dB);
        QFETCH(QString, text);
        QCOMPARE(FlickerPeakValueText(value, dB), text);
    }

    void reportListsAndJudges_data()
    {
        QTest::addColumn<int>("mode");        // display unit
        QTest::addColumn<bool>("percentLimit");
        QTest::addColumn<double>("limit");
        QTest::addColumn<bool>("pass");
        // The highest peak is 20 % (-20 dB).
        QTest::newRow("percent view, 5 %") << 0 << true << 5.0 << false;
        QTest::newRow("percent view, 20 %: equal passes") << 0 << true << 20.0 << true;
        // A 5 % limit is 0.0125 of the level, which is 20 log10(0.025) = -32.04 dB. The -20 dB
        // peak is above it, so the run fails.
        QTest::newRow("dB view, 5 % as -32.04 dB") << 1 << true << 5.0 << false;
        QTest::newRow("dB view, 25 %") << 1 << true << 25.0 << true;
        QTest::newRow("dB view, -10 dB") << 1 << false << -10.0 << true;
        // -25 dB lies below the -20 dB peak, so the run fails. -19 dB lies above it, so the run
        // passes.
        QTest::newRow("percent view, -25 dB") << 0 << false << -25.0 << false;
        QTest::newRow("percent view, -19 dB") << 0 << false << -19.0 << true;
    }
    void reportListsAndJudges()
    {
        QFETCH(int, mode);
        QFETCH(bool, percentLimit);
        QFETCH(double, limit);
        QFETCH(bool, pass);
        geFFT_DisplayMode = mode;
        gbooMaxFlickerPercentMode = percentLimit;
        gdouMaxFlickerValue = limit;
        gdouFlickerMagnitude[0][1] = 1000;
        gdouFlickerMagnitude[0][31] = 12.5;   // 30 Hz, 5 %
        gdouFlickerMagnitude[0][51] = 50;     // 50 Hz, 20 %
        // The search ends at bin 100 (L), so bin 101 never competes.
        gdouFlickerMagnitude[0][101] = 80;    // 100 Hz: past the search
        PrepareFlickerSpectrum();
        // Setting the opposite value first proves the report writes the verdict.
        gbooFlickerPass = !pass;
        const FlickerPeakReport r = MakeFlickerPeakReport();
        QCOMPARE(r.heading, " Peak Frequency");
        const QStringList lines = mode == 1 ? QStringList{"50 Hz    -20.00 dB", "30 Hz    -32.04 dB"}
                                            : QStringList{"50 Hz    20%", "30 Hz    5.0%"};
        QCOMPARE(r.lines, lines);
        QCOMPARE(gintTopFlickerPeakHz[1], 50);
        QCOMPARE(gintTopFlickerPeakHz[2], 30);
        QCOMPARE(gintTopFlickerPeakHz[3], 0);
        QCOMPARE(glngTopFlickerPeakBin[1], 51L);
        QCOMPARE(glngTopFlickerPeakBin[3], 1L);
        QCOMPARE(gdouTopFlickerPeak[3], -100.0);
        // The stored text is the line minus its nine-character "30 Hz    " prefix.
        QCOMPARE(gstrTopFlickerPeakText[2], lines[1].mid(9));
        QCOMPARE(gstrTopFlickerPeakText[3], QString());
        QVERIFY(r.judged);
        QCOMPARE(r.pass, pass);
        QCOMPARE(gbooFlickerPass, pass);
    }

    void reportWithoutJudgementOrPeaks()
    {
        gbooShowFlickerOKNoPass = false;
        gbooFlickerPass = false;
        Spectrum({{1, 1.0}});
        FlickerPeakReport r = MakeFlickerPeakReport();
        QVERIFY(r.lines.isEmpty());
        QVERIFY(!r.judged);
        // The verdict is still computed and stored when it is not shown.
        QVERIFY(gbooFlickerPass);   // judged though not shown: a flat spectrum passes

        gbooShowFlickerOKNoPass = true;   // a flat spectrum passes any limit
        giFlickerList = 2;
        r = MakeFlickerPeakReport();
        QCOMPARE(r.heading, "Peak Frequencies");
        QVERIFY(r.pass);

        // A 0.0001 % limit is 2.5e-7 of the level, which gives 20 log10(5e-7), about -126 dB.
        geFFT_DisplayMode = 1;   // a percent limit of 0 is stored as 0.0001 %
        gdouMaxFlickerValue = 0;
        Spectrum({{1, 0.0}, {11, -90.0}}, -100);
        r = MakeFlickerPeakReport();
        QCOMPARE(gdouMaxFlickerValue, 0.0001);
        QVERIFY(r.lines.isEmpty());
        QVERIFY(!r.pass);   // no peak leaves -100 dB, above the limit's -126 dB
    }

    void halfHertzBinsAtN512()
    {
        geFFT_DisplayMode = 0;
        gintFlickerSampleSize = 512;
        gdouFlickerMagnitude[0][1] = 1000;
        // At N = 512, bin 102 is 101 x 0.5 = 50.5 Hz.
        gdouFlickerMagnitude[0][102] = 50;   // 50.5 Hz
        PrepareFlickerSpectrum();
        const FlickerPeakReport r = MakeFlickerPeakReport();
        QCOMPARE(r.lines, QStringList{"50.5 Hz    20%"});
        // The integer peak frequency rounds 50.5 to the even 50.
        QCOMPARE(gintTopFlickerPeakHz[1], 50);   // halves to even
    }
};

QTEST_MAIN(TestFlickerSpectrum)
#include "tst_flickerspectrum.moc"
