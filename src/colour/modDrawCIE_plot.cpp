// The reading on the main window's charts: the big chart's dot and tolerance shape, and the magnified chart zoomed about the white spec.
#include "colour/modDrawCIE.h"

#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/modScaleMainForm.h"
#include "platform/CaughtReason.h"
#include "platform/PictureBox.h"

#include <QPointF>
#include <algorithm>
#include <cmath>

namespace {
// Used for the low-signal text; the colour is set back to 0 (black) right after printing.
constexpr long kFailRed = 0xFF;

// A filled dot with a black outline; the fill style is left transparent.
void Dot(PictureSurface& s, double x, double y, double radius, long fill)
{
    s.FillColor = fill;
    s.DrawWidth = 1;
    s.ForeColor = 0;
    // FillStyle 0 paints the disc in fill, then FillStyle 1 redraws the black rim; this pass order
    // sets the style for later shapes.
    s.FillStyle = 0;
    s.Circle(x, y, radius);
    s.FillStyle = 1;
    s.Circle(x, y, radius);
}

// The big chart's picture set for a thin black outline round the spec, or nullptr while the
// spec's values are not valid.
PictureImage* ToleranceOutlineSurface()
{
    afrmMain& f = MainForm();
    if (!f.AreSpecValuesValid())
        return nullptr;
    PictureImage& s = f.picCIE->Pic();
    s.DrawWidth = 1;
    s.ForeColor = 0;
    return &s;
}

// The spec's chromaticity from its X, Y, Z.
void SpecXY(double& xs, double& ys)
{
    const auto& spec = gdouCurrentlyUsedWhiteSpec;
    const double S = spec[1] + spec[2] + spec[3];
    xs = spec[1] / S;
    ys = spec[2] / S;
}
} // namespace

void PlotMeasuredPointOn_picCIE()
{
    afrmMain& f = MainForm();
    // Without a chromaticity reading, the chart shows the low-signal notice instead, which also
    // clears the pass.
    if (!gbooChromaticityShown) {
        PrintSignalIsLowOn_picCIE();
        return;
    }
    PictureImage& s = f.picCIE->Pic();
    // 0 selects x, y, 1 selects u, v, and any other value selects a*, b*; this same mode picks the
    // coordinates converted below.
    const long chart = geCurrentCIExy_uv_ab_graph_mode;
    // The magnified chart or another window may have left its own geometry.
    SetGlobal_gdouXoffset_and_gdouYoffset_from_gdouMyScale(std::lround(s.ScaleWidth()), chart == 0);
    QPointF at;
    switch (chart) {
    case 0: at = {Convert_x_to_PicX(gsin_cor_x), Convert_y_to_PicY(gsin_cor_y)}; break;
    case 1: at = {Convert_x_to_PicX(gsin_cor_u), Convert_y_to_PicY(gsin_cor_v)}; break;
    default: at = {Convert_x_to_PicX(gdou_a_star), Convert_y_to_PicY(gdou_b_star)}; break;
    }
    // Without a valid spec no dot is drawn, since its colour comes from the spec's tolerance. The
    // radius 50 is in the picture's scale units.
    if (f.AreSpecValuesValid())
        Dot(s, at.x(), at.y(), 50, PassFailColorOfReading());
}

void PrintSignalIsLowOn_picCIE()
{
    afrmMain& f = MainForm();
    PictureImage& s = f.picCIE->Pic();
    const double Wp = s.ScaleWidth();
    // Both offsets scale with the width, so the text keeps its relative place on any chart size.
    // Size and bold are restored afterwards so later text is normal.
    s.CurrentX = 0.55 * Wp;
    s.CurrentY = 0.25 * Wp;
    s.SetFontSize(ScaleSize[199] * 1.3 * gsinSizeFactor);
    s.SetFontBold(true);
    s.ForeColor = kFailRed;
    // The text appears only once a positive Y has been seen since hookup, but MarkNoPass runs
    // either way.
    if (gbooPositiveY_SinceHookup)
        s.Print("Signal is Low");
    s.ForeColor = 0;
    s.SetFontBold(false);
    s.SetFontSize(ScaleSize[199] * gsinSizeFactor);
    f.MarkNoPass();
}

void Draw_BigCIExy_tolerance_box()
{
    try {
        PictureImage* outline = ToleranceOutlineSurface();
        if (!outline)
            return;
        PictureImage& s = *outline;
        double xs, ys;
        SpecXY(xs, ys);
        // Element 4 is the square's half-width in x, y: xs 0.3127 with t 0.01 puts the x edges at
        // 0.3027 and 0.3227.
        const double t = gdouCurrentlyUsedWhiteSpec[4];
        const double L = Convert_x_to_PicX(xs - t), R = Convert_x_to_PicX(xs + t);
        const double T = Convert_y_to_PicY(ys + t), B = Convert_y_to_PicY(ys - t);
        // Four edges join the corners in turn and end back at (L, T).
        s.Line(L, T, R, T);
        s.Line(R, T, R, B);
        s.Line(R, B, L, B);
        s.Line(L, B, L, T);
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine Draw_BigCIExy_tolerance_box"));
    }
}

void Draw_uv_tolerance_circle()
{
    PictureImage* outline = ToleranceOutlineSurface();
    if (!outline)
        return;
    PictureImage& s = *outline;
    const double t = gdouCurrentlyUsedWhiteSpec[4];
    // The picture length of 0.05 in v, scaled by t / 0.05, gives the radius: 0.05 spanning 200
    // units and t 0.01 give r 40.
    const double r = std::fabs(Convert_y_to_PicY(gsin_v_spec + 0.05) - Convert_y_to_PicY(gsin_v_spec)) * t / 0.05;
    s.Circle(Convert_x_to_PicX(gsin_u_spec), Convert_y_to_PicY(gsin_v_spec), r);
}

void PlotMeasuredPointOn_pic_CIE_Magnified()
{
    afrmMain& f = MainForm();
    PictureImage& s = f.pic_CIE_Magnified->Pic();
    // Cleared first, so the magnified chart is blank on every early return.
    s.Cls();
    if (!gbooChromaticityShown) {
        PrintSignalIsLowOn_picCIE();
        return;
    }
    if (!f.AreSpecValuesValid())
        return;
    const double W = s.ScaleWidth();
    // Overwrites the shared scale, which is why PlotMeasuredPointOn_picCIE re-derives its geometry
    // before plotting.
    gdouMyScale = W;
    s.DrawWidth = 1;
    s.ForeColor = 0;

    const long chart = geCurrentCIExy_uv_ab_graph_mode;
    const double t = gdouCurrentlyUsedWhiteSpec[4];
    const double us = Convert_xy_to_u(gsin_x_spec, gsin_y_spec), vs = Convert_xy_to_v(gsin_x_spec, gsin_y_spec);
    double D = 0;
    // D is the reading's larger offset from the spec on either axis; for the a*, b* chart it stays
    // 0.
    if (chart == 0)
        D = std::max(std::fabs(gsin_x_spec - gsin_cor_x), std::fabs(gsin_y_spec - gsin_cor_y));
    else if (chart == 1)
        D = std::max(std::fabs(us - Convert_xy_to_u(gsin_cor_x, gsin_cor_y)),
                     std::fabs(vs - Convert_xy_to_v(gsin_cor_x, gsin_cor_y)));
    // With D at least 3t, Z maps D to a third of the width. The reading then stays within W/3 of
    // the centre, and the tolerance half-width t·Z is at most W/9. For example, W 3000, t 0.005
    // and an offset of 0.004 give D 0.015, Z 66667 and a half-width of 333.
    D = std::max(D, 3 * t);
    const double Z = W / 3 / D;
    gdouMagnifiedChartZoom = Z;
    // The spec sits at the centre.
    const double c1 = chart == 1 ? gsin_u_spec : gsin_x_spec, c2 = chart == 1 ? gsin_v_spec : gsin_y_spec;
    // Puts the spec at the centre; the second axis is flipped, so larger values give smaller
    // picture y.
    auto place = [&](double a, double b) { return QPointF(W / 2 + (a - c1) * Z, W / 2 + (c2 - b) * Z); };
    auto polyline = [&](const QPointF* pts, int n) {
        for (int i = 1; i < n; ++i)
            s.Line(pts[i - 1].x(), pts[i - 1].y(), pts[i].x(), pts[i].y());
    };

    if (chart == 0 && geToleranceMode == 0) {
        const double h = t * Z;
        // The square is symmetric about the centre, so l and r serve both axes; rounding puts the
        // edges on whole units.
        const double l = std::nearbyint(W / 2 - h), r = std::nearbyint(W / 2 + h);
        const QPointF box[5] = {{l, l}, {r, l}, {r, r}, {l, r}, {l, l}};
        polyline(box, 5);
    }
    if (chart == 1 && geCalFileToleranceMode == 0) {
        const double xs = gsin_x_spec, ys = gsin_y_spec;
        // The x, y square shown in u, v: only the corners are converted, and they are joined by
        // straight lines.
        const double corners[5][2] = {{xs - t, ys + t}, {xs + t, ys + t}, {xs + t, ys - t}, {xs - t, ys - t}, {xs - t, ys + t}};
        QPointF pts[5];
        for (int i = 0; i < 5; ++i)
            pts[i] = place(Convert_xy_to_u(corners[i][0], corners[i][1]), Convert_xy_to_v(corners[i][0], corners[i][1]));
        polyline(pts, 5);
    }
    if (chart == 1 && geCalFileToleranceMode == 1)
        s.Circle(W / 2, W / 2, t * Z);
    if (chart == 0 && geCalFileToleranceMode == 1) {
        QPointF pts[21];
        for (int i = 0; i <= 20; ++i) {
            // 20 even steps; the last, at 6.283 rad, closes back near the first point, and each
            // point is converted to x, y.
            const double angle = i * 6.283 / 20;
            const double u = gsin_u_spec + t * std::sin(angle), v = gsin_v_spec + t * std::cos(angle);
            pts[i] = place(Convert_uv_to_x(u, v), Convert_uv_to_y(u, v));
        }
        polyline(pts, 21);
    }
    // The a*, b* chart gets no dot here.
    if (chart == 0 || chart == 1) {
        const QPointF at = chart == 0 ? place(gsin_cor_x, gsin_cor_y) : place(gsin_cor_u, gsin_cor_v);
        Dot(s, at.x(), at.y(), W / 50, PassFailColorOfReading());
    }
    // Leaves FillStyle 1, width 2 and black for whatever draws next.
    s.FillStyle = 1;
    s.DrawWidth = 2;
    s.ForeColor = 0;
}
