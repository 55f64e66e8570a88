// The coloured inside of the big chart (strokes across the locus, or the a*, b* hue
// disc) and the gamut triangles drawn over it.
#include "colour/modDrawCIE.h"

#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/PictureBox.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
constexpr double kPi = 3.14159265358979;

// Rows 0..8 lie left of the violet end; their lower ends sit on the blue locus.
constexpr double kBlueEndLowerY[9] = {0.1, 0.06, 0.048, 0.03491, 0.027, 0.0225, 0.01519, 0.01026, 0.005033};

// Packs a Windows colour with red in the low byte: Rgb(255, 0, 0) is 255 and Rgb(0, 0, 255) is
// 16711680.
long Rgb(long r, long g, long b) { return r + 256 * g + 65536 * b; }
// Rounds to the nearest whole number first, then holds it to 0..255, so 255.6 becomes 255 and -3
// becomes 0.
long Clamp255(double v) { return std::clamp(long(std::nearbyint(v)), 0L, 255L); }

// Turns (x, y) about the origin by the angle added to the direction that arctangent(y / x)
// gives, keeping the length.
void Turn(double& x, double& y, double by)
{
    const double r = std::sqrt(x * x + y * y);
    // The arctangent of y / x cannot tell a point from its mirror through the origin, so a point
    // with negative x also comes out turned by half a turn; LoadCIEchartColorArray adds pi to its
    // angles, which cancels this. A point at the origin gives no number, as 0 / 0 has none.
    const double a = std::atan(y / x) + by;
    x = r * std::cos(a);
    y = r * std::sin(a);
}

// A stroke's colour along row k after s half-steps of N.
long StrokeColour(int k, int N, double s)
{
    // Red rises with the row, green with the rounded distance along it, and blue falls with the
    // row; the colour is then scaled so its largest channel is 255. Row 0 at its start gives 80,
    // 80, 255; row 255 at its start gives 488, 80, 0, scaled to 255, 42, 0.
    double c[3] = {std::nearbyint(1.6 * k + 80), std::nearbyint(1.6 * std::nearbyint(N * s) + 80), 255.0 - k};
    const double M = std::max({c[0], c[1], c[2]});
    return Rgb(Clamp255(c[0] * 255 / M), Clamp255(c[1] * 255 / M), Clamp255(c[2] * 255 / M));
}

void FillLocusArea(PictureSurface& s, bool uv, int N, int lineWidth)
{
    // The u', v' chart draws its strokes 1.3 times as wide, so width 3 becomes 4.
    if (uv)
        s.DrawWidth = int(std::nearbyint(lineWidth * 1.3));
    auto ends = [uv](int k, double& x1, double& y1, double& x2, double& y2) {
        const auto& row = gdouCIEchartColorArray[k];
        x1 = row[0], y1 = row[1], x2 = row[2], y2 = row[3];
        if (uv) {
            const double u1 = Convert_xy_to_u(x1, y1), v1 = Convert_xy_to_v(x1, y1);
            const double u2 = Convert_xy_to_u(x2, y2), v2 = Convert_xy_to_v(x2, y2);
            x1 = u1, y1 = v1, x2 = u2, y2 = v2;
        }
    };
    double x1, y1, x2, y2;
    ends(128, x1, y1, x2, y2);
    // The step along each stroke is taken from the middle row, 128: N 256ths of that row's span in
    // picture units. In x, y every row uses this step.
    double dX = (Convert_x_to_PicX(x1) - Convert_x_to_PicX(x2)) / 256 * N;
    const double dY = (Convert_y_to_PicY(y1) - Convert_y_to_PicY(y2)) / 256 * N;
    if (!(dY < 0))
        return;   // no room to stroke upward: a picture of no size
    long colour = 0;
    for (int k = 0; k <= 255; ++k) {
        ends(k, x1, y1, x2, y2);
        if (uv)
            dX = y1 == y2 ? 100 : (x1 - x2) * (-dY) / (y1 - y2);
        QPointF P(Convert_x_to_PicX(x2), Convert_y_to_PicY(y2));
        const QPointF E(Convert_x_to_PicX(x1), Convert_y_to_PicY(y1));
        double steps = 0;
        // Steps from the purple-line end toward the locus by half of N steps at a time,
        // recolouring each piece, until two more steps would pass the locus end; the closing piece
        // keeps the last colour.
        while (P.y() + 2 * dY > E.y()) {
            const QPointF Q = P + QPointF(N * dX / 2, N * dY / 2);
            colour = StrokeColour(k, N, steps);
            s.Line(P.x(), P.y(), Q.x(), Q.y(), colour);
            P = Q;
            steps += N / 2.0;
        }
        s.Line(P.x(), P.y(), E.x(), E.y(), colour);
    }
}

void FillHueDisc(PictureSurface& s)
{
    const QPointF C(Convert_x_to_PicX(0), Convert_y_to_PicY(0));
    // The radius is the picture length of 100 units of a*, so the outer ring marks chroma 100.
    const double R = Convert_x_to_PicX(100) - Convert_x_to_PicX(0);
    const double pi = 3.14159;
    // There are 601 spokes, the last one repeating the first at a full turn, and each spoke is cut
    // into 101 pieces.
    for (int i = 0; i <= 600; ++i) {
        const double f = i / 600.0;
        const double theta = f * 360 * pi / 180;
        const QPointF Pr(C.x() + R * std::cos(theta), C.y() + R * std::sin(theta));
        // Each channel is a cosine of the hue with its own phase. At f = 0 this gives about 209,
        // 17 and 0, because blue's cosine plus 0.7 is negative there and is held at 0.
        const double r = (std::cos((f + 50.0 / 360) * 2 * pi) + 1) * 255 / 2;
        const double g = (std::cos((f + 150.0 / 360) * 2 * pi) + 1) * 255 / 2;
        const double b = std::max(0.0, (std::cos((f + 220.0 / 360) * 2 * pi) + 0.7) * 255 / 1.7);
        const long rI = long(r), gI = long(g), bI = long(b);
        for (int t = 0; t <= 100; ++t) {
            const QPointF a = C + (Pr - C) * (t / 101.0), e = C + (Pr - C) * ((t + 1) / 101.0);
            // Each piece shades from grey 100 at the centre to the hue colour at piece 99; piece
            // 100 runs past that colour and is held to 0..255.
            s.ForeColor = Rgb(Clamp255((rI - 100) / 99.0 * t + 100), Clamp255((gI - 100) / 99.0 * t + 100),
                              Clamp255((bI - 100) / 99.0 * t + 100));
            s.Line(a.x(), a.y(), e.x(), e.y());
        }
    }
    s.ForeColor = 0;
    s.DrawWidth = 1;
    const double font = s.FontSize();
    // The ring labels print at two thirds of the font size, rounded down; the size is put back
    // after the white spec lines.
    s.SetFontSize(std::floor(font * 2 / 3));
    const long labels[5] = {100, 80, 60, 40, 20};
    for (int i = 0; i < 5; ++i)
        DrawLabChromaRing(s, C.x(), C.y(), R * (1.0 - 0.2 * i), labels[i]);
    // The white spec's place is taken from the main window's chart picture.
    PictureImage& main = MainForm().picCIE->Pic();
    const double Wm = main.ScaleWidth(), Hm = main.ScaleHeight();
    const char* names[3] = {"Xw: ", "Yw: ", "Zw: "};
    for (int i = 0; i < 3; ++i) {
        s.CurrentX = 0.05 * Wm;
        s.CurrentY = (0.85 + 0.05 * i) * Hm;
        s.Print(names[i] + Regional(gdouCurrentlyUsedWhiteSpec[i + 1], 2));
    }
    s.SetFontSize(font);
}
} // namespace

void LoadCIEchartColorArray()
{
    try {
        double X[26], Y[26];
        // Works relative to locus point 25, the red end, so the purple line runs through the
        // origin.
        const double Ox = CIEChartLocusPoints[25][0], Oy = CIEChartLocusPoints[25][1];
        for (int i = 1; i <= 25; ++i) {
            X[i] = CIEChartLocusPoints[i][0] - Ox;
            Y[i] = CIEChartLocusPoints[i][1] - Oy;
        }
        // Point 1 lies left of and below the red end, so the arctangent gives a0 for a direction
        // of a0 plus pi. Turning by pi minus a0 lays point 1 on the negative x axis, which makes
        // the purple line y = 0.
        const double a0 = std::atan(Y[1] / X[1]);
        for (int i = 1; i <= 24; ++i)
            Turn(X[i], Y[i], -a0 + kPi);
        const double t0 = X[5];
        auto& rows = gdouCIEchartColorArray;
        for (int k = 0; k <= 255; ++k) {
            // Rows are spaced evenly in x, from point 5's x at row 0 to the red end at row 255.
            // Each row is a vertical stroke from the locus down to y = 0; the locus height is
            // interpolated between the first point from 5 on that lies at or right of the row and
            // the point before it.
            const double t = t0 - k * t0 / 255;
            int j = 5;
            while (j < 25 && X[j] < t)
                ++j;
            if (X[j] < t)
                throw std::out_of_range("colour table row beyond the red end");
            const double yL = X[j] == t ? Y[j] : Y[j - 1] + (t - X[j - 1]) * (Y[j] - Y[j - 1]) / (X[j] - X[j - 1]);
            rows[k] = {t, yL, t, 0};
        }
        for (int k = 0; k <= 8; ++k)
            rows[k][3] = kBlueEndLowerY[k];
        // Row 255 is left out because t = 0 puts its lower end at the origin, where Turn would
        // divide 0 by 0.
        for (int k = 0; k <= 254; ++k) {
            Turn(rows[k][0], rows[k][1], a0 + kPi);
            Turn(rows[k][2], rows[k][3], a0 + kPi);
        }
        // Every row, row 255 included, is then moved back by the red end's coordinates.
        for (auto& row : rows) {
            row[0] += Ox, row[1] += Oy;
            row[2] += Ox, row[3] += Oy;
        }
        gbooCIEchartColorArrayLoaded = true;
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in LoadCIEchartColorArray"));
    }
}

void DrawJustTheColorfulAreaOf_picCIEchart(long chartType, PictureSurface& surface)
{
    // The geometry is saved here and put back at the end, even after a caught error, because the
    // colour is drawn with changed geometry.
    const double scale = gdouMyScale, xOffset = gdouXoffset, yOffset = gdouYoffset;
    int marker = 0;
    try {
        // The line width is one for every 1000 picture units of scale, at least 1: a scale of 3500
        // gives 3.
        const int lineWidth = std::max(1, int(std::floor(2 * scale / 2000)));
        surface.DrawWidth = lineWidth;
        marker = 1;
        // At a scale of 3500 the shrunk scale is 52.5 smaller, so the x offset gains about 13.1
        // and the y offset loses about 23.6. A bitmap export keeps the full geometry.
        const double shrunk = 0.985 * scale;
        gdouMyScale = shrunk;
        gdouXoffset = xOffset + 0.25 * (scale - shrunk);
        gdouYoffset = yOffset - 0.45 * (scale - shrunk);
        if (gbooSavingCIEPictureToBmp)
            gdouMyScale = scale, gdouXoffset = xOffset, gdouYoffset = yOffset;
        marker = 2;
        // N is 4 while the shrunk scale is under 2000 and 3 from 2000 up.
        const int N = std::max(3, int(std::nearbyint(4 - std::floor(shrunk / 2000))));
        marker = 3;
        // Chart type 0 fills in x, y, type 1 in u', v' from the same x, y rows, and type 2 draws
        // the a*, b* disc; any other type draws nothing.
        if (chartType == 0 || chartType == 1) {
            marker = 4;
            FillLocusArea(surface, chartType == 1, N, lineWidth);
        } else if (chartType == 2) {
            FillHueDisc(surface);
        }
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in DrawJustTheColorfulAreaOf_picCIEchart, at ErrNo:" + QString::number(marker)));
    }
    gdouMyScale = scale;
    gdouXoffset = xOffset;
    gdouYoffset = yOffset;
}

void DrawLabChromaRing(PictureSurface& surface, double cx, double cy, double radius, long label)
{
    surface.Circle(cx, cy, radius);
    const QString text = QString::number(label);
    surface.CurrentX = cx + radius;
    surface.CurrentY = cy;
    surface.Print(text);
    surface.CurrentX = cx - radius;
    surface.CurrentY = cy;
    surface.Print("-" + text);
    surface.CurrentX = cx;
    surface.CurrentY = cy + radius;
    surface.Print("-" + text);
    surface.CurrentX = cx;
    surface.CurrentY = cy - radius;
    surface.Print(text);
}

void DrawGamutTriangleRGB(int source, PictureSurface& surface)
{
    double x[3], y[3];
    // Source 1 maps each primary's three readings through the 3 by 3 matrix gA (rows at 1..3, 4..6
    // and 7..9) to X, Y, Z and then to x, y. Any other source takes the reference triangle's
    // stored x, y pairs.
    if (source == 1) {
        const auto& m = gMeasuredFromHead;
        const auto& A = gA;
        for (int p = 0; p < 3; ++p) {
            const double m1 = m[3 * p + 1], m2 = m[3 * p + 2], m3 = m[3 * p + 3];
            const double X = m1 * A[1] + m2 * A[2] + m3 * A[3];
            const double Y = m1 * A[4] + m2 * A[5] + m3 * A[6];
            const double Z = m1 * A[7] + m2 * A[8] + m3 * A[9];
            const double S = X + Y + Z;
            // A primary whose X + Y + Z is below 0.01 leaves the whole triangle undrawn, since no
            // line has been drawn yet at this point.
            if (S < 0.01)
                return;
            x[p] = X / S;
            y[p] = Y / S;
        }
    } else {
        for (int p = 0; p < 3; ++p) {
            x[p] = gdouGamutCompareTriangle[2 * p + 1];
            y[p] = gdouGamutCompareTriangle[2 * p + 2];
        }
    }
    QPointF v[3];
    for (int p = 0; p < 3; ++p) {
        double a = x[p], b = y[p];
        // Mode 1 plots u', v'; every other mode plots x, y as they are.
        if (geCurrentCIExy_uv_ab_graph_mode == 1) {
            a = Convert_xy_to_u(x[p], y[p]);
            b = Convert_xy_to_v(x[p], y[p]);
        }
        v[p] = QPointF(Convert_x_to_PicX(a), Convert_y_to_PicY(b));
    }
    surface.DrawWidth = 1;
    surface.ForeColor = 0;
    for (int p = 0; p < 3; ++p)
        surface.Line(v[p].x(), v[p].y(), v[(p + 1) % 3].x(), v[(p + 1) % 3].y());

    surface.SetFontBold(true);
    const double s = gdouMyScale;
    const double f = MainForm().picCIE->Pic().FontSize();
    const struct { const char* name; double dx, dy; } labels[3] = {{"R", 25, -7}, {"G", 5, -19}, {"B", 10, 0}};
    for (int p = 0; p < 3; ++p) {
        // Label offsets are in 350ths of the scale, so at a scale of 3500 the R label moves 250
        // units in x and -70 in y, and then 21 times the main chart picture's font size to the
        // left.
        surface.CurrentX = v[p].x() + labels[p].dx / 350 * s - 21 * f;
        surface.CurrentY = v[p].y() + labels[p].dy / 350 * s;
        surface.Print(labels[p].name);
    }
    surface.SetFontBold(false);
}
