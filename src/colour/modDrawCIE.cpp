// Chart geometry, the mapping of chart coordinates to picture units, and the backgrounds
// of the big chart and of the magnified chart.
#include "colour/modDrawCIE.h"

#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"
#include "platform/PictureBox.h"
#include "platform/Printer.h"

#include <cmath>

namespace {
PictureSurface* gKelvinChart = nullptr;
PictureSurface* gGammaChart = nullptr;

// The chart picture files are always x, y and u', v' charts, whatever the display units.
bool LabMapping() { return (geViewMode == 5 || geViewMode == 6) && !gbooSavingCIEPictureToBmp; }

inline constexpr long kButtonShadow = 0x808080;

// A chart's background kept between redraws: it is a fixed picture for its size, chart
// kind and font, and stroking its colours costs most of a redraw. The gamma window keeps
// its whole background; the main chart its coloured area alone, as its tolerance shape and
// captions follow the spec and the calibration file.
struct KeptChartBackground {
    QImage image;   // null: none kept
    QSize size;
    long chart = -1;
    QFont font;
    bool lab = false, bmp = false;
    // The surface's state as the drawing left it.
    QFont fontAfter;
    int drawWidth = 1;
    long foreColor = 0;
    double currentX = 0, currentY = 0;

    // The coloured area alone writes no text: the font does not matter to it.
    bool Fits(const PictureImage& s, long kind, bool withText) const
    {
        return !image.isNull() && size == s.SizePx() && chart == kind && (!withText || font == s.Font())
            && lab == LabMapping() && bmp == gbooSavingCIEPictureToBmp;
    }
};
KeptChartBackground gKeptGammaBackground;
KeptChartBackground gKeptMainFill;

// Puts the kept picture and the surface's state as its drawing left it. The coloured area
// changes only the line width (its strokes carry their own colours).
void RestoreKept(const KeptChartBackground& k, PictureImage& s, bool whole)
{
    s.SetBackground(k.image);
    s.DrawWidth = k.drawWidth;
    if (!whole)
        return;
    s.SetFont(k.fontAfter);
    s.ForeColor = k.foreColor;
    s.CurrentX = k.currentX;
    s.CurrentY = k.currentY;
}

// Keeps the picture drawn so far (made the background) and the surface's state.
void Keep(KeptChartBackground& k, PictureImage& s, long chart, const QFont& fontBefore)
{
    s.KeepDrawing();
    k = {s.Background(), s.SizePx(), chart, fontBefore, LabMapping(), gbooSavingCIEPictureToBmp,
         s.Font(), s.DrawWidth, s.ForeColor, s.CurrentX, s.CurrentY};
}
} // namespace

QString NoLeadingZero(double value, int decimals)
{
    // The desktop's decimal mark, as every other number in the window shows it.
    return WithoutLeadingZero(RegionalUngrouped(value, decimals));
}

PictureSurface* CIEChartSurface(long target)
{
    switch (target) {
    case kMainChart: return &MainForm().picCIE->Pic();
    case kKelvinChart: return gKelvinChart;
    case kGammaChart: return gGammaChart;
    case kPrinterChart: return &Printer();
    default: return nullptr;
    }
}

void SetCIEChartSurface(long target, PictureSurface* surface)
{
    if (target == kKelvinChart)
        gKelvinChart = surface;
    else if (target == kGammaChart) {
        gGammaChart = surface;
        gKeptGammaBackground = {};
    }
}

void SetGlobal_gdouXoffset_and_gdouYoffset_from_gdouMyScale(long width, bool xyGeometry)
{
    try {
        const double W = width;
        if (xyGeometry) {
            gdouMyScale = W;
            gdouYoffset = 3195.0 / 3500 * gdouMyScale;
            gdouXoffset = 535.0 / 3500 * gdouMyScale;
        } else {
            gdouMyScale = 1.25 * W;
            gdouYoffset = 2650.0 / 3500 * gdouMyScale;
            gdouXoffset = 535.0 / 3500 * gdouMyScale / 1.25;
        }
        if (gbooSavingCIEPictureToBmp) {
            gdouMyScale = 1.154 * W;
            gdouYoffset = gdouMyScale - gdouMyScale * 1.42 / 10;
            gdouXoffset = 0;
        }
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in sub SetGlobal_gdouXoffset_and_gdouYoffset_from_gdouMyScale"));
    }
}

double Convert_x_to_PicX(double value)
{
    const double k = 3350 * gdouMyScale / 3500;
    if (LabMapping())
        return (value + 0.5) / 300 * k + gdouXoffset + gdouMyScale / 3.7;
    return value * k + gdouXoffset;
}

double Convert_y_to_PicY(double value)
{
    if (LabMapping())
        return gdouYoffset - ((value + 0.5) / 300 * 3350 + 228) * gdouMyScale / 3500 - gdouMyScale / 3.4;
    if (gbooSavingCIEPictureToBmp)
        return gdouYoffset - value * 3350 * gdouMyScale / 3500;
    return gdouYoffset - (value * 3350 + 228) * gdouMyScale / 3500;
}

namespace {
// A chart point (x, y) as the chart shows it: u', v' on the u', v' chart.
QPointF ChartPoint(double x, double y, bool uv)
{
    if (uv)
        return {Convert_x_to_PicX(Convert_xy_to_u(x, y)), Convert_y_to_PicY(Convert_xy_to_v(x, y))};
    return {Convert_x_to_PicX(x), Convert_y_to_PicY(y)};
}

// The calibration file's gamut is shown on the main chart (and its caption written).
bool CalFileGamutShown(long target)
{
    return target == kMainChart && gintCalFileNo != 0 && geShowGamutOnCIEchart != 1
        && (geViewMode == 2 || geShowGamutOnCIEchart == 0);
}

QString ReferenceTriangleCaption()
{
    switch (geNTSC_EBU_GamutCompare) {
    case 1: return "EBU D65 RGB triangle";
    case 3:
    case 4: return "REC 709 D65 RGB triangle";
    default: return "NTSC D65 RGB triangle";
    }
}

// A caption at the print position, in a smaller font where the chart's right edge would cut
// it (or touch it) at the chart's own size; the font is put back after it.
void PrintWhole(PictureSurface& s, const QString& text)
{
    const double size = s.FontSize();
    const double room = 0.98 * s.ScaleWidth() - s.CurrentX;
    for (double smaller = size - 1; smaller >= 1 && s.TextWidth(text) > room; --smaller)
        s.SetFontSize(smaller);
    s.Print(text);
    s.SetFontSize(size);
}

void DrawLociAndGrid(PictureSurface& s, long target, long chart)
{
    const double scale = gdouMyScale;
    const bool uv = chart == 1;
    const bool bmp = gbooSavingCIEPictureToBmp;

    s.DrawWidth = std::max(1, int(std::floor(scale * 4 / 3525)));
    for (size_t i = 0; i + 1 < PlanckianLocusPoints.size(); ++i) {
        const auto& a = PlanckianLocusPoints[i];
        const auto& b = PlanckianLocusPoints[i + 1];
        const QPointF p = ChartPoint(a[0], a[1], uv), q = ChartPoint(b[0], b[1], uv);
        s.Line(p.x(), p.y(), q.x(), q.y(), 0xFFFFFF);
    }
    if (!bmp) {
        int w = std::max(1, int(std::floor(scale / 3525)) * 3);
        if (target == kPrinterChart)
            w *= 2;
        s.DrawWidth = w;
        s.ForeColor = 0;
        QPointF from = ChartPoint(CIEChartLocusPoints[26][0], CIEChartLocusPoints[26][1], uv);
        for (int i = 1; i <= 26; ++i) {
            const QPointF to = ChartPoint(CIEChartLocusPoints[i][0], CIEChartLocusPoints[i][1], uv);
            s.Line(from.x(), from.y(), to.x(), to.y());
            from = to;
        }
    }

    s.ForeColor = 0;
    const double X0 = uv ? 280.0 / 3500 * scale / 1.25 : 280.0 / 3500 * scale;
    s.SetFontBold(true);
    const int N = bmp ? 9 : (uv ? 6 : 7);
    const double f = s.FontSize();
    for (int i = 0; i <= N; ++i) {
        const double Y = Convert_y_to_PicY(i / 10.0);
        s.DrawWidth = 1;
        s.ForeColor = 0;
        s.CurrentX = X0 - 21 * f;
        s.CurrentY = Y - 13 * f;
        s.Print(NoLeadingZero(i / 10.0, 1));
        s.ForeColor = kButtonShadow;
        s.Line(X0, Y, 0.9 * s.ScaleWidth(), Y);
    }
    const double Ycap = std::nearbyint(s.CurrentY - (N - 2) * 100 * scale / 3500);
    s.CurrentX = X0 + 150.0 / 3500 * scale - 21 * f;
    s.CurrentY = Ycap;
    s.ForeColor = 0;
    if (!bmp)
        s.Print(uv ? "v'" : "y");

    const double Dcap = 0.32 * scale * (uv ? 0.8 : 1.0);
    const double capX = X0 + Dcap - 21 * f;
    s.CurrentX = capX;
    s.CurrentY = Ycap;
    if (CalFileGamutShown(target)) {
        PrintWhole(s, "Gamut of cal file shown");
        s.CurrentX = capX;
    }
    if (target == kKelvinChart && gbooShowNTSC_D65_RGB)
        PrintWhole(s, ReferenceTriangleCaption());

    const double Yb = uv ? gdouYoffset - 0.055 * scale + 130.0 / 3500 * scale / 1.25
                         : 3050.0 / 3500 * scale + 130.0 / 3500 * scale;
    for (int i = 0; i <= N; ++i) {
        const double X = Convert_x_to_PicX(i / 10.0);
        s.ForeColor = kButtonShadow;
        s.Line(X, Yb, X, 0.1 * scale);
        s.ForeColor = 0;
        s.CurrentX = X - 10 * f;
        s.CurrentY = Yb + 20.0 / 3500 * scale + f;
        s.Print(NoLeadingZero(i / 10.0, 1));
    }
    s.CurrentX = ((N - 6) * 100 + 220) * scale / 3500 + (Convert_x_to_PicX(N / 10.0) - 10 * f);
    s.CurrentY = Yb - 100.0 / 3500 * scale + f;
    if (!bmp)
        s.Print(uv ? "u'" : "x");
    s.SetFontBold(false);

    if (target == kMainChart) {
        if (chart == 0)
            Draw_BigCIExy_tolerance_box();
        else
            Draw_uv_tolerance_circle();
    }
    if (CalFileGamutShown(target))
        DrawGamutTriangleRGB(1, s);
    if (target == kKelvinChart && gbooShowNTSC_D65_RGB)
        DrawGamutTriangleRGB(2, s);
}
} // namespace

void Draw_picCIE_Background(long target)
{
    try {
        PictureSurface* surface = CIEChartSurface(target);
        if (!surface)
            return;   // that window is not open
        PictureSurface& s = *surface;
        const long chart = geCurrentCIExy_uv_ab_graph_mode;
        const bool xyGeometry = chart == 0 || target == kGammaChart || target == kPrinterChart;
        SetGlobal_gdouXoffset_and_gdouYoffset_from_gdouMyScale(std::lround(s.ScaleWidth()), xyGeometry);
        const bool keptKind = (target == kGammaChart || target == kMainChart) && (chart == 0 || chart == 1);
        auto* kept = keptKind ? dynamic_cast<PictureImage*>(&s) : nullptr;
        KeptChartBackground& k = target == kGammaChart ? gKeptGammaBackground : gKeptMainFill;
        const bool whole = target == kGammaChart;
        const bool fits = kept && k.Fits(*kept, chart, whole);
        if (fits && whole) {
            RestoreKept(k, *kept, true);
            return;
        }
        const QFont fontBefore = s.Font();
        if (target == kPrinterChart) {
            // Centre the chart's margin on the sheet instead of clearing.
            auto& printer = static_cast<PicturePrinter&>(s);
            s.CurrentX = double((std::lround(printer.PageWidth()) - std::lround(printer.PrintableWidth())) / 2);
        } else {
            s.ClearBackground();
            s.Cls();
        }
        if (fits) {
            RestoreKept(k, *kept, false);
        } else {
            if (!gbooCIEchartColorArrayLoaded)
                LoadCIEchartColorArray();
            DrawJustTheColorfulAreaOf_picCIEchart(chart, s);
            if (kept && !whole)
                Keep(k, *kept, chart, fontBefore);
        }
        if (chart != 2)
            DrawLociAndGrid(s, target, chart);
        if (target != kPrinterChart)
            s.KeepDrawing();
        if (kept && whole)
            Keep(k, *kept, chart, fontBefore);
    } catch (const std::exception&) {
        gKeptGammaBackground = {};
        gKeptMainFill = {};
        ShowText(WithCaughtReason("error in sub Draw_picCIE_Background"));
    }
}

void Draw_pic_CIE_Magnified_Background()
{
    afrmMain& f = MainForm();
    if (!f.AreSpecValuesValid())
        return;
    const auto& spec = gdouCurrentlyUsedWhiteSpec;
    const double S = spec[1] + spec[2] + spec[3];
    const double xs = spec[1] / S, ys = spec[2] / S;

    PictureImage& s = f.pic_CIE_Magnified->Pic();
    const double W = s.ScaleWidth();
    gdouMyScale = W;
    s.ClearBackground();
    s.Cls();

    s.DrawWidth = 1;
    s.ForeColor = 0;
    s.Line(0.11 * W, W / 2, 0.93 * W, W / 2);
    s.Line(W / 2, 0.07 * W, W / 2, 0.93 * W);

    s.DrawWidth = 8;
    const long green = 0x8000, blue = 0xFF0000, red = 0xFF;
    s.Line(0.01 * W, 0.01 * W, 0.25 * W, 0.01 * W, green);
    s.Line(0.01 * W, 0.01 * W, 0.01 * W, 0.45 * W, green);
    s.Line(0.01 * W, 0.97 * W, 0.01 * W, 0.65 * W, blue);
    s.Line(0.01 * W, 0.97 * W, 0.4 * W, 0.97 * W, blue);
    s.Line(0.97 * W, 0.08 * W, 0.97 * W, 0.45 * W, red);
    s.Line(0.97 * W, 0.97 * W, 0.97 * W, 0.55 * W, red);

    s.ForeColor = 0;
    const long chart = geCurrentCIExy_uv_ab_graph_mode;
    if (chart != 2) {
        const bool uv = chart == 1;
        const double fs = s.FontSize();
        s.SetFontBold(true);
        s.CurrentX = W / 2 - 8 * fs;
        s.CurrentY = std::nearbyint(2 * fs);
        s.Print(uv ? "v'" : "y");
        s.SetFontBold(false);
        s.CurrentX = 0.01 * W;
        s.CurrentY = std::nearbyint(W / 2 - 12 * fs);
        s.Print(NoLeadingZero(uv ? Convert_xy_to_v(xs, ys) : ys, 3));
        s.CurrentX = W / 2 - 18 * fs;
        s.CurrentY = std::nearbyint(2 * fs + 0.92 * W);
        s.Print(NoLeadingZero(uv ? Convert_xy_to_u(xs, ys) : xs, 3));
        s.SetFontBold(true);
        s.CurrentX = 2 * fs + 0.95 * W;
        s.CurrentY = std::nearbyint(W / 2 - 12 * fs);
        s.Print(uv ? "u'" : "x");
        s.SetFontBold(false);
    }
    s.ForeColor = 0;
    s.KeepDrawing();
}

void Paint_picCIE(const std::function<void(QPainter&)>& draw) { MainForm().picCIE->Pic().Paint(draw); }

void Keep_picCIE_Drawing() { MainForm().picCIE->Pic().KeepDrawing(); }

void Clear_picCIE_Drawing() { MainForm().picCIE->Pic().Cls(); }
