// Fixed curves drawn through the flicker graph instead of a measured spectrum: the head's
// analog damping for its three range groups and the frequency discount weights. Both
// stop the stream and draw at 256 samples, then give the sample size back.
#include "flicker/modEIAJ_initialize.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "flicker/modFFTcal.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "platform/PictureBox.h"

#include <array>

namespace {

constexpr int kOverlaySampleSize = 256;   // one bin a Hz, as the tables are kept
constexpr int kOverlayBins = 128;
constexpr double kOverlayLevel = 1000000;
constexpr long kFlickerBlue = 0xFF0000;   // R + 256 G + 65536 B
// Ranges 1-2 red, 3-4 green, 5-6 blue.
constexpr std::array<long, 3> kGroupColours = {kFlickerRed, kFlickerGreen, kFlickerBlue};

// Draws at 256 samples while it lives, after stopping the stream and showing the view;
// the sample size and the drawing flag go back however the drawing ends.
class OverlayDrawing {
public:
    explicit OverlayDrawing(long overlay) : m_savedSize(gintFlickerSampleSize)
    {
        gintFlickerRangeChangeCountdown[0] = 0;
        geFFT_GraphOverlay = overlay;
        gintFlickerSampleSize = kOverlaySampleSize;
        StopFFTandShowFFTWindow();
    }
    ~OverlayDrawing() { End(); }
    OverlayDrawing(const OverlayDrawing&) = delete;
    OverlayDrawing& operator=(const OverlayDrawing&) = delete;

    // From here on curves go through the graph; a signal unit becomes dB.
    void Begin()
    {
        if (geFFT_DisplayMode == 2) {
            geFFT_DisplayMode = 1;
            ShowFlickerUnitControls();
        }
        gbooDrawingOverlayCurve = true;
        gvarFFT_NoPeakList = false;
    }
    void End()
    {
        gbooDrawingOverlayCurve = false;
        gintFlickerSampleSize = m_savedSize;
    }

private:
    int m_savedSize;
};

} // namespace

void GraphAnalogDampingCurves()
{
    OverlayDrawing drawing(1);
    if (!gbooFFT_CalArraysLoaded) {
        ShowText("We have not yet downloaded the damping matrix from the colorimeter.", vbOKOnly);
        drawing.End();
        // The restart reads the start-up string, and with it the tables, again.
        MainForm().RestartProgram();
        return;
    }
    drawing.Begin();
    PictureImage& graph = MainForm().picFFT->Pic();
    graph.Cls();
    auto& bins = gdouFlickerMagnitude[0];
    for (int g = 0; g < 3; ++g) {
        const FFTCalTable& factors = gdouFFTCalRangeArray[0][g];
        // Bin k becomes 1 / c(k): drawn against bin 1, the curve is c(1) / c(k).
        for (int k = 1; k <= kOverlayBins; ++k)
            if (factors[k] != 0)
                bins[k] = kOverlayLevel / factors[k];
        graph.ForeColor = kGroupColours[g];
        DrawFFTGraph();
    }
    graph.ForeColor = kFlickerBlack;
}

void GraphEIAJ_DiscountCurve()
{
    OverlayDrawing drawing(2);
    drawing.Begin();
    auto& bins = gdouFlickerMagnitude[0];
    for (int k = 1; k <= kOverlayBins; ++k)
        bins[k] = gdouFFT_RolloffArray[k] * kOverlayLevel;
    DrawFFTGraph();
}
