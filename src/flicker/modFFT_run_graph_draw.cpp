// Drawing of the flicker graph: the curve of the spectrum in percent or dB, or the raw
// signal, with titles, warnings, the reading, the range and the integrated-flicker list.
#include "flicker/modFFT_run_graph.h"

#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "link/modQfloat.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/modScaleMainForm.h"
#include "platform/CaughtReason.h"
#include "platform/PictureBox.h"

#include <QComboBox>
#include <QPolygonF>
#include <algorithm>

namespace {

// Font size of the graph's text is this layout table entry times the size factor; see
// FlickerGraphFontSize.
constexpr int kPicFFTFontEntry = 194;   // picFFT's design font size in the layout table
constexpr int kDesignGraphFont = 8;     // before the layout is recorded
constexpr double kHighestY = -100000;   // a runaway point stays a number
const QString kDampingTitle = "Analog Damping for Ranges:  1,2:R  3,4:G  5,6:B";

// A curve stays inside the plot, however far its values run past the scale.
void DrawCurve(PictureSurface& g, const QPolygonF& points)
{
    // The plot rectangle is rebuilt from the graph-geometry globals on each call, so a curve
    // always clips to the current frame.
    const QRectF plot(glngFFT_GraphLeft, glngFFT_GraphTop, glngFFT_GraphRight - glngFFT_GraphLeft, glngFFT_GraphHeight);
    g.DrawWidth = 3;
    g.Paint([&points, &plot](QPainter& p) {
        // Saving and restoring the painter keeps the clip from reaching the grid and labels drawn
        // after the curve.
        p.save();
        p.setClipRect(plot, Qt::IntersectClip);
        p.drawPolyline(points);
        p.restore();
    });
    // Resets the width to 1, not to the width it had before the call.
    g.DrawWidth = 1;
}

// Where a title starts: above the graph's frame, near its left edge.
QPointF TitlePlace()
{
    // Offsets scale with the right edge and height, not the frame width. With left 500, right
    // 10000, top 800 and height 6000, the title starts at (700, 500).
    return {glngFFT_GraphLeft + 0.02 * glngFFT_GraphRight, glngFFT_GraphTop - 0.05 * glngFFT_GraphHeight};
}

QString OverlayTitle()
{
    // Overlay 1 gives the fixed damping title. Any other value gives the rolloff type, such as
    // "EIAJ Rolloff" when geFFT_Rolloff_Array_Choice is 0.
    return geFFT_GraphOverlay == 1 ? kDampingTitle : TellMeCurrentFFT_Rolloff_Type() + " Rolloff";
}

// Prints on the graph and keeps what was printed for the frame's record.
class GraphPrinter {
public:
    // Holds references only: the surface and the frame's text list must outlive the printer.
    GraphPrinter(PictureSurface& g, FlickerGraphTexts& log) : m_g(g), m_log(log) {}
    // At its place, or as far right as the picture lets it end inside.
    void At(double x, double y, const QString& text)
    {
        const double width = m_g.TextWidth(text);
        // With ScaleWidth 12000, a 2000-wide text asked for at x 11000 moves to 10000. The log
        // records the moved x.
        x = std::min(x, m_g.ScaleWidth() - width);
        PrintOnPicture(m_g, x, y, text);
        m_log.append({text, x, y, m_g.ForeColor, m_g.FontBold(), width, m_g.TextHeight()});
    }
    // Bold at the title's place.
    void Title(const QString& text)
    {
        const QPointF at = TitlePlace();
        m_g.SetFontBold(true);
        // Unlike At, a title is not kept inside the picture's right edge.
        PrintOnPicture(m_g, at.x(), at.y(), text);
        m_log.append({text, at.x(), at.y(), m_g.ForeColor, true, m_g.TextWidth(text), m_g.TextHeight()});
        // Boldness goes back to off, not to what it was before.
        m_g.SetFontBold(false);
    }
    // Bold red; the colour stays red for what follows.
    void Warning(double x, double y, const QString& text)
    {
        m_g.SetFontBold(true);
        // Callers reset the colour themselves, as DrawFFTGraphOn does after each warning.
        m_g.ForeColor = kFlickerRed;
        At(x, y, text);
        m_g.SetFontBold(false);
    }

private:
    PictureSurface& m_g;
    FlickerGraphTexts& m_log;
};

// True when the title, printed as a title, would reach x.
bool TitleReaches(PictureSurface& g, const QString& title, double x)
{
    const bool bold = g.FontBold();
    g.SetFontBold(true);
    // The width is measured bold, as Title prints it, and the caller's boldness is put back
    // afterwards.
    const double end = TitlePlace().x() + g.TextWidth(title);
    g.SetFontBold(bold);
    // Two pixels of room, in picture units, count as reaching x.
    return end + 2 * PictureImage::kUnitsPerPixel > x;
}

} // namespace

int FlickerGraphFontSize()
{
    // The size is truncated, so 9 times 0.5 gives 4. Any result below 1 falls back to the design
    // size 8.
    const int size = int(double(ScaleSize[kPicFFTFontEntry]) * gsinSizeFactor);
    return size >= 1 ? size : kDesignGraphFont;
}

void PrintOnPicture(PictureSurface& pic, double x, double y, const QString& text)
{
    pic.CurrentX = x;
    pic.CurrentY = y;
    pic.Print(text);
}

FlickerGraphFrame DrawFFTGraphOn(PictureSurface& g, PictureSurface& peakList)
{
    // Every text printed below, the grid labels included, is added to this frame's texts and
    // returned to the caller.
    FlickerGraphFrame fr = PrepareFlickerSpectrum();
    GraphPrinter out(g, fr.texts);
    const double left = glngFFT_GraphLeft, top = glngFFT_GraphTop, right = glngFFT_GraphRight,
                 h = glngFFT_GraphHeight;
    const int n = FlickerWindowSize();
    // Bins are 1-based, with bin 1 the DC term. For n 256 and lastBin 200, the curve stops at bin
    // 128.
    const int lastPoint = std::min(fr.lastBin + 1, n / 2);   // never past this window's spectrum
    const double a = gintFlickerAmplitudeFactor;
    const long view = geFFT_DisplayMode;
    const auto& s = gdouFlickerSpectrum;
    // Bin 1 lands on the left edge and bin lastBin+1 on the right. With left 0, right 1000 and
    // lastBin 100, bin 51 lands at 500.
    auto xOf = [&](int k) { return left + (k - 1) * (right - left) / fr.lastBin; };

    // Overlay curves are drawn over one another, so the picture is not cleared and the caller's
    // colour is kept.
    if (!gbooDrawingOverlayCurve) {
        g.Cls();
        g.ForeColor = kFlickerBlack;
    }
    g.SetFontSize(FlickerGraphFontSize());
    g.SetFontBold(false);
    g.DrawWidth = 1;
    g.Paint([&](QPainter& p) { p.drawRect(QRectF(left, top, right - left, h)); });

    // A DC level under 1e6 gives a warning, and one under 1e5 gives the stronger one. Neither
    // appears in the raw-signal view.
    if (fr.dcLevel < 1e6 && !gvarFFT_NoPeakList) {
        out.Warning(left + 0.275 * right, top - 0.05 * h, fr.dcLevel < 1e5 ? "Signal is Very Small" : "Signal is Small");
        g.ForeColor = kFlickerBlack;
    }

    if (view == 0 && !gvarFFT_NoPeakList) {
        if (geFFT_GraphOverlay == 1 || geFFT_GraphOverlay == 2) {
            out.Title(OverlayTitle());
        } else if (gbooFlickerRangeSaturated) {
            out.Title("Percent Flicker");
            out.Warning(left + 0.275 * right, top - 0.05 * h, "Range Saturated");
        } else {
            g.ForeColor = kFlickerBlack;
        }
        // Zero percent sits at 5h/6, and each bin is drawn at 200·a·s[k] percent, as PercentOf
        // reports it. With h 6000 and full scale 10, scale is 10000. Then s 0.05 with a 1 rises
        // 5000 units, which is 10% against grid lines of 2% per 1000 units.
        const double scale = gbooFFTcalModeRunning ? 4 * h / 6 / 10 : 5 * h / (1.5 * FlickerPercentFullScale() / 5);
        gdouFFT_GraphYScale = scale;
        if (fr.curveDrawable) {
            QPolygonF points;
            points.reserve(lastPoint);
            for (int k = 1; k <= lastPoint; ++k) {
                // Bin 1 is not multiplied by the amplitude factor.
                const double y = top + 5 * h / 6 - scale * s[k] * 10 * (k == 1 ? 1 : a);
                // A runaway value is capped at a finite height, and the clip hides whatever lies
                // above the frame.
                points << QPointF(xOf(k), std::max(y, kHighestY));
            }
            DrawCurve(g, points);
        }
    }

    g.SetFontBold(false);
    out.At(left + 0.5 * right, top + 0.01 * h,
           "x " + Regional(gsin_cor_x, 3) + "   y " + Regional(gsin_cor_y, 3) + "    Y " + Regional(gsin_cor_L, 2));

    // Signal view: 60000 counts span 0.85 of the height. The mean leaves out sample 1, and the
    // grid places its luminance label from it, so it must be set before the grid call below.
    if (gvarFFT_NoPeakList) {
        if (view == 2)
            out.Title("Damped Real Time Signal");
        // For n 256 and a frame 9500 wide, samples are 37.25 units apart.
        const double step = (right - left) / (n - 1);
        const double scale = 0.85 * h / 60000;
        const FlickerSampleRow& samples = gdouFlickerSamples[0];
        QPolygonF points;
        points.reserve(n);
        double sum = 0;
        for (int j = 1; j <= n; ++j) {
            points << QPointF(left + (j - 1) * step, top + h - scale * samples[j]);
            if (j >= 2)
                sum += samples[j];
        }
        DrawCurve(g, points);
        gdouFlickerAverageCount = sum / (n - 1);
    }

    // The range, unless a long overlay title (the damping curves of all ranges) runs into it.
    const double rangeX = left + 0.6 * right;
    // True only when an overlay title was printed in this call, either in the dB view or in the
    // percent spectrum view.
    const bool overlayTitle = (geFFT_GraphOverlay == 1 || geFFT_GraphOverlay == 2)
        && (view == 1 || (view == 0 && !gvarFFT_NoPeakList));
    if (!overlayTitle || !TitleReaches(g, OverlayTitle(), rangeX))
        out.At(rangeX, top - 0.05 * h, "Range" + BlankSigned(gintClmtrRange[0]) + " of 6");

    if (giFlickerList == 1) {
        ClearPeakList(peakList);
        const QStringList& lines = fr.integrated;
        for (int i = 0; i < lines.size(); ++i) {
            // "avg qty" and its count share a line.
            if (lines[i] == "avg qty" && i + 1 < lines.size()) {
                PrintPeakListLine(peakList, lines[i] + "  " + lines[i + 1]);
                ++i;
            } else {
                PrintPeakListLine(peakList, lines[i]);
            }
        }
    }

    if (view == 1) {
        if (geFFT_GraphOverlay == 1 || geFFT_GraphOverlay == 2)
            out.Title(OverlayTitle());
        else
            out.Title(gbooFlickerRangeSaturated ? "Flicker dB / Signal Saturated" : "Flicker dB ");
        g.SetFontBold(false);
    }
    if (view == 1 && !gvarFFT_NoPeakList) {
        // Here s holds dB: 0 dB sits at h/6 and each grid line h/6 lower is 20 dB less. So -20 dB
        // lands on the second line.
        const double scale = h / 120;
        gdouFFT_GraphYScale = scale;
        if (fr.curveDrawable) {
            QPolygonF points;
            points.reserve(lastPoint);
            for (int k = 1; k <= lastPoint; ++k)
                points << QPointF(xOf(k), top + h / 6 - scale * s[k]);
            DrawCurve(g, points);
        }
    }

    // The grid is drawn after the curves, so its lines lie over them.
    fr.texts += DrawFFT_or_Signal_GraphGrid(g);

    // While a range change counts down, the warning is printed at 1.3 times the size, and the size
    // and colour are restored afterwards.
    if (gintFlickerRangeChangeCountdown[0] > 0) {
        const long colour = g.ForeColor;
        const double size = g.FontSize();
        g.SetFontSize(int(1.3 * FlickerGraphFontSize()));
        out.Warning(left + 0.3 * right, top + 0.1 * h, "Signal Loading");
        g.SetFontSize(size);
        g.ForeColor = colour;
    }
    return fr;
}

void DrawFFTGraph()
{
    afrmMain& f = MainForm();
    try {
        gdouFFT_PercentFullScale = Safe_CDbl(f.CbxPercent->currentText());
        // A full scale of 0 becomes 1, so the percent scale never divides by zero.
        if (gdouFFT_PercentFullScale == 0)
            gdouFFT_PercentFullScale = 1;
        DrawFFTGraphOn(f.picFFT->Pic(), f.picPeakList->Pic());
        // Only a drawing that completes is passed on to the data logging form.
        f.GotFFT_or_ColorMeasurement_MaybePrintToSinglePointDataLoggingForm();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine DrawFFTGraph"), vbOKOnly);
        // Any failure while drawing stops the measurement after the message.
        f.TurnOffMeasurementProcess();
    }
}

void PrintOnFlickerGraph(double x, double y, const QString& text) { PrintOnPicture(MainForm().picFFT->Pic(), x, y, text); }
