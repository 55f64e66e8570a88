// The flicker graph: head 0's spectrum normalised and drawn in percent, dB or as the
// raw signal, with its titles, warnings and the integrated-flicker list.
#include "flicker/modFFT_run_graph.h"

#include "flicker/modFFTcal.h"
#include "flicker/modFFT_transform.h"
#include "link/modWhiteSpec.h"
#include "platform/DesktopMark.h"

#include <cmath>

namespace {

constexpr double kMaxBin = 1e20;   // keeps a runaway bin a number

// The frames each averaging mode holds: 5, 10, 20 or 400.
int AveragingFrames(int mode)
{
    // (mode - 1) % 4 makes modes 5..8 reuse the sizes of 1..4; callers pass only 1..8.
    static constexpr int frames[] = {5, 10, 20, 400};
    return frames[(mode - 1) % 4];
}

void NormaliseSpectrum(int half, FlickerGraphFrame& frame)
{
    auto& s = gdouFlickerSpectrum;
    if (gbooDrawingOverlayCurve) {
        // A curve without its reference level has nothing to show.
        if (s[1] == 0 || !std::isfinite(s[1])) {
            frame.curveDrawable = false;
            return;
        }
        for (int k = 2; k <= half; ++k)
            s[k] /= s[1];
        s[1] = 1.0;
    } else if (gbooFFTcalModeRunning) {
        if (s[2] == 0)
            s[2] = 0.00001;
        for (int k = 3; k <= half; ++k)
            s[k] /= s[2];
        s[1] = 1.0;
        s[2] = 1.0;
    } else {
        if (s[1] == 0)
            s[1] = 0.0001;
        // With the cosine window bin 2 is skipped, then given bin 3's ratio. Example: DC 2000 and
        // bin 3 at 20 make bins 2 and 3 both 0.01.
        const int first = gbooFFTcosineOn ? 3 : 2;
        for (int k = first; k <= half; ++k)
            s[k] = std::min(s[k], kMaxBin) / s[1];
        if (gbooFFTcosineOn)
            s[2] = s[3];
        s[1] = 1.0;
    }
}

void SpectrumToDB(int half)
{
    auto& s = gdouFlickerSpectrum;
    // Non-positive bins are floored so the dB conversion always gets a positive ratio; results
    // stop at -100.
    if (s[1] <= 0)
        s[1] = 0.1;
    for (int k = 2; k <= half; ++k) {
        if (s[k] <= 0)
            s[k] = 0.000001;
        s[k] = std::max(AmplitudeToFlickerDB(s[k] / s[1]), -100.0);
    }
    s[1] = 0;
}

} // namespace

QStringList IntegratedFlickerList(int lastBin)
{
    // While the countdown runs each value shows " ---", yet the sums and histories are still
    // updated.
    const bool loading = gintFlickerRangeChangeCountdown[0] > 0;
    auto shown = [loading](const QString& label, double v) {
        return loading ? QStringLiteral(" ---") : label + RegionalUngrouped(v, 3);   // the log files take these texts
    };
    double sum1 = 0, sum2 = 0;
    for (int k = 2; k <= lastBin - 1; ++k) {
        sum1 += gdouFlickerSpectrum[k];
        sum2 += gdouFlickerSpectrum[k] * gdouFlickerSpectrum[k];
    }
    QStringList lines{"Integrated Flicker: " + QString::number(giFlickerList)};
    const QString text1 = shown("%sum ", sum1), text2 = shown("%^2 sum ", sum2);
    lines << text1 << text2;
    gstrIntegratedFlickerData = text1 + '\t' + text2 + '\t';

    const int mode = giFlickerAveragingMode;
    // Modes outside 1..8, 0 included, return only the three sum lines and leave the count and
    // histories unchanged.
    if (mode < 1 || mode > 8)
        return lines;
    int& count = gintPP_FlickerAverageCount;
    // The count grows by one each frame up to the mode's size: in mode 2 the third frame averages
    // 3, from the tenth on 10.
    count = std::min(count + 1, AveragingFrames(mode));
    for (int j = count; j >= 2; --j) {
        gdouIntegratedFlickerHistory[j] = gdouIntegratedFlickerHistory[j - 1];
        gdouIntegratedFlickerSqHistory[j] = gdouIntegratedFlickerSqHistory[j - 1];
    }
    gdouIntegratedFlickerHistory[1] = sum1;
    gdouIntegratedFlickerSqHistory[1] = sum2;

    double v1 = 0, v2 = 0;
    QString label1, label2;
    // Modes 5..8 show the highest held frame, 1..4 the mean; count is at least 1, so the mean
    // never divides by zero.
    if (mode >= 5) {
        v1 = gdouIntegratedFlickerHistory[1];
        v2 = gdouIntegratedFlickerSqHistory[1];
        for (int j = 2; j <= count; ++j) {
            if (gdouIntegratedFlickerHistory[j] > v1)
                v1 = gdouIntegratedFlickerHistory[j];
            if (gdouIntegratedFlickerSqHistory[j] > v2)
                v2 = gdouIntegratedFlickerSqHistory[j];
        }
        label1 = "% pk: ";
        label2 = "%^2 pk: ";
    } else {
        for (int j = 1; j <= count; ++j) {
            v1 += gdouIntegratedFlickerHistory[j];
            v2 += gdouIntegratedFlickerSqHistory[j];
        }
        v1 /= count;
        v2 /= count;
        label1 = "% avg: ";
        label2 = "%^2 avg: ";
    }
    const QString avg1 = shown(label1, v1), avg2 = shown(label2, v2);
    lines << avg1 << avg2 << "avg qty" << QString::number(count);
    gstrIntegratedFlickerData += avg1 + '\t' + avg2 + '\t' + QString::number(count) + '\t';
    return lines;
}

FlickerGraphFrame PrepareFlickerSpectrum()
{
    FlickerGraphFrame frame;
    const int n = FlickerWindowSize();
    const int half = n / 2;
    for (int k = 0; k <= half; ++k)
        gdouFlickerSpectrum[k] = gdouFlickerMagnitude[0][k];

    if (gbooFFTcalModeRunning) {
        frame.lastBin = 127;
        gintFFT_GraphSpanUnits = 128;
    } else {
        // Outside calibration the bin count scales with the window: 100 at N = 256, 200 at 512, 50
        // at 128.
        frame.lastBin = int(std::rint(n * 100.0 / 256));   // halves to even: 12 at N = 32
        gintFFT_GraphSpanUnits = 100;
    }
    gintFFT_GraphLastBin = frame.lastBin;
    gvarFFT_NoPeakList = gintFlickerRangeChangeCountdown[0] > 0 || geFFT_DisplayMode == 2;
    // Read before normalising sets bin 1 to 1; at N = 512 it is halved.
    frame.dcLevel = gdouFlickerSpectrum[1] * 256 / n;
    NormaliseSpectrum(half, frame);
    // A ratio is stored only once the window holds current-range samples alone.
    if (gbooGrabOneFlickerCalRatio && gintFlickerRangeChangeCountdown[0] == 0)
        StoreFlickerCalRatioForRange();
    if (giFlickerList == 1)
        frame.integrated = IntegratedFlickerList(frame.lastBin);
    if (geFFT_DisplayMode == 1 && !gvarFFT_NoPeakList && frame.curveDrawable)
        SpectrumToDB(half);
    return frame;
}
