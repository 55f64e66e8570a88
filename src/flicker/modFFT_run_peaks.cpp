// The peak report: the three strongest flicker frequencies of the displayed spectrum
// and the verdict against the maximum-flicker limit.
#include "flicker/modFFT_run_graph.h"

#include "link/FormMyMessageBox.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"
#include "platform/PictureBox.h"

#include <cmath>
#include <utility>

namespace {

// Display mode 1 is the dB view, and every other mode is treated as percent.
bool DBView() { return geFFT_DisplayMode == 1; }

// For example, 12.3 shows no decimals, 3.45 shows one and 0.5 shows two. Negative dB values such
// as -20 also take two.
int DecimalsFor(double shown) { return shown >= 10 ? 0 : shown >= 1 ? 1 : 2; }

// With amplitude factor 1, a ratio of 0.05 is 10%.
double PercentOf(double ratio) { return 200.0 * gintFlickerAmplitudeFactor * ratio; }

// 200% is 0 dB and 20% is -20 dB, so the result equals 20·log10(a·ratio).
double DBOfPercent(double percent) { return 20 * std::log10(percent / 200); }

} // namespace

// The search finds local maxima above the threshold and reads s[k+1], so bin lastBin+1 must exist.
// When bin 2 is a copy, the search starts at bin 3 and counts bin 3 as above its left neighbour.
std::array<FlickerPeak, 3> FindTopFlickerPeaks(const double* s, int lastBin, double threshold,
                                               bool secondBinCopied)
{
    std::array<FlickerPeak, 3> top{};
    for (int k = secondBinCopied ? 3 : 2; k <= lastBin; ++k) {
        const bool aboveLeft = (secondBinCopied && k == 3) || s[k] > s[k - 1];
        // A plateau counts once, at its left end. In 1, 5, 5, 2 only the first 5 is a peak,
        // because the second is not above its left neighbour.
        if (!(s[k] >= s[k + 1] && aboveLeft && s[k] > threshold))
            continue;
        if (!(s[k] > top[2].value))
            continue;
        // The new peak replaces the third place and is swapped upward, which keeps the three in
        // descending order.
        top[2] = {s[k], k};
        if (top[2].value > top[1].value)
            std::swap(top[2], top[1]);
        if (top[1].value > top[0].value)
            std::swap(top[1], top[0]);
    }
    return top;
}

QString FlickerPeakValueText(double value, bool dBView)
{
    if (dBView)
        return RegionalUngrouped(value, DecimalsFor(value)) + " dB";
    const double percent = PercentOf(value);
    // Ungrouped: the main window's data file takes this text as it is.
    return RegionalUngrouped(percent, DecimalsFor(percent)) + "%";
}

FlickerPeakReport MakeFlickerPeakReport()
{
    FlickerPeakReport report;
    const bool dB = DBView();
    const int n = FlickerWindowSize();
    // The search reads one bin past L: never past the spectrum of this window.
    const int lastBin = std::min(gintFFT_GraphLastBin, n / 2 - 1);
    const std::array<FlickerPeak, 3> top = FindTopFlickerPeaks(gdouFlickerSpectrum.data(), lastBin, dB ? -80 : 0.001,
                                                                  gbooFFTcosineOn && !gbooFFTcalModeRunning && !gbooDrawingOverlayCurve);
    report.heading = giFlickerList == 2 ? "Peak Frequencies" : " Peak Frequency";

    double m = -100;
    for (int i = 1; i <= 3; ++i) {
        const FlickerPeak& p = top[i - 1];
        gdouTopFlickerPeak[i] = p.value;
        glngTopFlickerPeakBin[i] = p.bin;
        // A peak at bin 1 gets no line: its Hz and text are cleared, and it does not count toward
        // m.
        if (p.bin == 1) {
            gintTopFlickerPeakHz[i] = 0;
            gstrTopFlickerPeakText[i].clear();
            continue;
        }
        // At n 256 each bin is 1 Hz, so bin 61 is 60 Hz. At 512 each bin is 0.5 Hz, and one
        // decimal is shown.
        const double hz = double(p.bin - 1) * 256 / n;
        const QString value = FlickerPeakValueText(p.value, dB);
        report.lines << Regional(hz, n >= 512 ? 1 : 0) + " Hz    " + value;
        gintTopFlickerPeakHz[i] = int(std::rint(hz));   // halves to even
        gstrTopFlickerPeakText[i] = value;
        m = std::max(m, p.value);
    }
    if (!dB)
        m = PercentOf(m);

    // Every result is judged (a log line carries its verdict); the list shows it only when asked.
    double limit = gdouMaxFlickerValue;
    // The limit and the result are brought into one unit. A 10% limit in the dB view becomes about
    // -26 dB, and a non-positive percent limit is replaced by 0.0001 and stored back.
    if (gbooMaxFlickerPercentMode && dB) {
        if (limit <= 0) {
            limit = 0.0001;
            gdouMaxFlickerValue = limit;
        }
        limit = DBOfPercent(limit);
    } else if (!gbooMaxFlickerPercentMode && !dB) {
        // A dB limit in the percent view converts the result to dB instead, with a non-positive
        // percent taken as 0.0001.
        m = DBOfPercent(m <= 0 ? 0.0001 : m);
    }
    report.judged = gbooShowFlickerOKNoPass;
    report.pass = m <= limit;
    gbooFlickerPass = report.pass;
    ++glngFlickerPeakReports;
    return report;
}

void ClearPeakList(PictureSurface& peakList)
{
    peakList.Cls();
    // The list starts half the width of "0" from the top, and each line starts the same distance
    // in from the left.
    peakList.CurrentY = peakList.TextWidth("0") / 2;
}

void PrintPeakListLine(PictureSurface& peakList, const QString& text)
{
    peakList.CurrentX = peakList.TextWidth("0") / 2;
    peakList.Print(text);
}

FlickerPeakReport PrintMaxDBOn(PictureSurface& peakList)
{
    const FlickerPeakReport report = MakeFlickerPeakReport();
    ClearPeakList(peakList);
    peakList.ForeColor = kFlickerBlack;
    PrintPeakListLine(peakList, report.heading);
    for (const QString& line : report.lines)
        PrintPeakListLine(peakList, line);
    if (report.judged) {
        const double size = peakList.FontSize();
        // The verdict prints at 1.3 times the size, green for pass and red for no pass. The font
        // and colour are then reset for the next frame.
        peakList.SetFontSize(int(1.3 * size));
        peakList.ForeColor = report.pass ? kFlickerGreen : kFlickerRed;
        PrintPeakListLine(peakList, report.pass ? "       PASS" : "    NO PASS");
        peakList.ForeColor = kFlickerBlack;
        peakList.SetFontSize(size);
    }
    return report;
}

void PrintMaxDB()
{
    try {
        PrintMaxDBOn(MainForm().picPeakList->Pic());
        // The frame's result is complete now: the data logging window may take it.
        MainForm().GotFFT_or_ColorMeasurement_MaybePrintToSinglePointDataLoggingForm();
    } catch (...) {
        ShowText(WithCaughtReason("error in sub PrintMaxDB"), vbOKOnly);
    }
}
