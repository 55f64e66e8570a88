// The intersection polygon of two triangles, its area and its hatching. Whether two
// segments meet is decided by the side each end lies on, with a margin far below any
// chart's resolution, never by comparing a computed crossing with the ends: a crossing
// on a horizontal edge or at a corner is then found whatever the rounding. A point found
// twice is stored twice and only adds triangles of zero area.
#include "colour/modDrawCIE.h"

#include "colour/modKelvin_calcs.h"
#include "gamma/frmMeasGamma.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"

#include <QPainter>
#include <QPen>
#include <cmath>
#include <stdexcept>

namespace {
const double kPi = 4.0 * std::atan(1.0);

// Strictly between, both ends excluded.
bool StrictlyBetween(double v, double p, double q) { return (v > p && v < q) || (v < p && v > q); }

// Chart coordinates are of order 1: closer than this to a line is on it.
constexpr double kOnLine = 1e-12;

// Signed distance of P from the line through A and B, positive on the left of A to B.
double SideOf(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length = std::hypot(dx, dy);
    if (length == 0)
        return std::hypot(px - ax, py - ay);
    return (dx * (py - ay) - dy * (px - ax)) / length;
}

int SideSign(double distance) { return distance > kOnLine ? 1 : distance < -kOnLine ? -1 : 0; }

// P, known to lie on the line through A and B, lies between them (ends included).
bool WithinSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length = std::hypot(dx, dy);
    if (length == 0)
        return std::hypot(px - ax, py - ay) <= kOnLine;
    const double along = (dx * (px - ax) + dy * (py - ay)) / length;
    return along >= -kOnLine && along <= length + kOnLine;
}

void AppendToGlobalPolygon(double x, double y)
{
    if (gintGlobalPolygonCount >= 20)
        throw std::out_of_range("global polygon full");
    ++gintGlobalPolygonCount;
    gdouGlobalPolygonX[gintGlobalPolygonCount] = x;
    gdouGlobalPolygonY[gintGlobalPolygonCount] = y;
}

// Direction around the centre; a point on the centre counts as straight up, silently.
double AngleAroundCentre(double dx, double dy)
{
    if (dx == 0)
        return dy >= 0 ? kPi / 2 : 3 * kPi / 2;
    double a = std::atan(dy / dx);
    if (dx < 0)
        a += kPi;
    else if (dy < 0)
        a += 2 * kPi;
    return a;
}
} // namespace

void ClearTheGlobalPolygon()
{
    gintGlobalPolygonCount = 0;
    for (int i = 1; i <= 20; ++i)
        gdouGlobalPolygonX[i] = gdouGlobalPolygonY[i] = 0;
}

double CalcTriangleArea(double x0, double y0, double x1, double y1, double x2, double y2, long space)
{
    double a[3] = {x0, x1, x2}, b[3] = {y0, y1, y2};
    for (int i = 0; i < 3; ++i) {
        const double x = a[i], y = b[i];
        if (space == 0) {
            a[i] = Convert_xy_to_u(x, y);
            b[i] = Convert_xy_to_v(x, y);
        } else if (space != 1) {
            a[i] = b[i] = 0;
        }
    }
    double h;
    if (b[1] == b[2]) {
        h = std::fabs(b[0] - b[1]);
    } else if (a[1] == a[2]) {
        h = std::fabs(a[0] - a[1]);
    } else {
        // Foot of the perpendicular from the apex on the base line.
        const double mp = -(a[2] - a[1]) / (b[2] - b[1]);
        const double cp = b[0] - mp * a[0];
        const double m = (b[2] - b[1]) / (a[2] - a[1]);
        const double c = b[2] - m * a[2];
        const double af = (c - cp) / (mp - m);
        const double bf = mp * af + cp;
        h = std::sqrt((b[0] - bf) * (b[0] - bf) + (a[0] - af) * (a[0] - af));
    }
    const double base = std::sqrt((b[1] - b[2]) * (b[1] - b[2]) + (a[1] - a[2]) * (a[1] - a[2]));
    return base * 0.5 * h;
}

double MakeOrderedCoordinateListOfPolygonOfIntersectionOfTrianglesCalcArea(const TrianglePairCoords& X,
                                                                          const TrianglePairCoords& Y, long space)
{
    ClearTheGlobalPolygon();
    static constexpr int kRefEdges[3][2] = {{1, 2}, {2, 3}, {3, 1}};
    static constexpr int kMeasEdges[3][2] = {{4, 5}, {5, 6}, {6, 4}};
    for (const auto& r : kRefEdges)
        for (const auto& m : kMeasEdges)
            XYvalOfIntersection(X[r[0]], Y[r[0]], X[r[1]], Y[r[1]], X[m[0]], Y[m[0]], X[m[1]], Y[m[1]]);
    for (int i = 1; i <= 3; ++i)
        IsThisPointInsideTriangle(X[i], Y[i], X[4], Y[4], X[5], Y[5], X[6], Y[6]);
    for (int i = 4; i <= 6; ++i)
        IsThisPointInsideTriangle(X[i], Y[i], X[1], Y[1], X[2], Y[2], X[3], Y[3]);
    return PutTheGlobalPolygonInOrderTellArea(space);
}

void XYvalOfIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    try {
        const double d1 = SideOf(x1, y1, x3, y3, x4, y4), d2 = SideOf(x2, y2, x3, y3, x4, y4);
        const int s1 = SideSign(d1), s2 = SideSign(d2);
        const int s3 = SideSign(SideOf(x3, y3, x1, y1, x2, y2)), s4 = SideSign(SideOf(x4, y4, x1, y1, x2, y2));
        if ((s1 == 0 && s2 == 0) || (s3 == 0 && s4 == 0)) {
            // On one line: the ends that lie within the other segment.
            if (WithinSegment(x1, y1, x3, y3, x4, y4))
                AppendToGlobalPolygon(x1, y1);
            if (WithinSegment(x2, y2, x3, y3, x4, y4))
                AppendToGlobalPolygon(x2, y2);
            if (WithinSegment(x3, y3, x1, y1, x2, y2))
                AppendToGlobalPolygon(x3, y3);
            if (WithinSegment(x4, y4, x1, y1, x2, y2))
                AppendToGlobalPolygon(x4, y4);
            return;
        }
        if (s1 * s2 > 0 || s3 * s4 > 0)
            return;  // both ends of one segment on the same side of the other
        // An end on the other segment's line is the crossing itself, exactly.
        if (s1 == 0)
            AppendToGlobalPolygon(x1, y1);
        else if (s2 == 0)
            AppendToGlobalPolygon(x2, y2);
        else if (s3 == 0)
            AppendToGlobalPolygon(x3, y3);
        else if (s4 == 0)
            AppendToGlobalPolygon(x4, y4);
        else {
            const double t = d1 / (d1 - d2);
            AppendToGlobalPolygon(x1 + t * (x2 - x1), y1 + t * (y2 - y1));
        }
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in XYvalOfIntersection"));
    }
}

void IsThisPointInsideTriangle(double px, double py, double ax, double ay, double bx, double by, double cx,
                               double cy)
{
    try {
        // All three tests run, as a vertex of the other triangle on an edge must not count.
        const bool inA = IsThePointInsideTheAngle(px, py, ax, ay, bx, by, cx, cy);
        const bool inB = IsThePointInsideTheAngle(px, py, bx, by, cx, cy, ax, ay);
        const bool inC = IsThePointInsideTheAngle(px, py, cx, cy, ax, ay, bx, by);
        if (inA && inB && inC)
            AppendToGlobalPolygon(px, py);
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in IsThisPointInsideTriangle"));
    }
}

bool IsThePointInsideTheAngle(double px, double py, double ax, double ay, double bx, double by, double cx,
                              double cy)
{
    const double dPx = px - ax, dPy = py - ay;
    const double dBx = bx - ax, dBy = by - ay;
    const double dCx = cx - ax, dCy = cy - ay;
    auto zero = [](double x, double y) { return x == 0 && y == 0; };
    if (zero(dPx, dPy) || zero(dBx, dBy) || zero(dCx, dCy))
        return false;
    if ((dPx == dBx && dPy == dBy) || (dBx == dCx && dBy == dCy) || (dCx == dPx && dCy == dPy))
        return false;
    const double aP = CalcAngle(dPx, dPy);
    const double aB = CalcAngle(dBx, dBy);
    const double aC = CalcAngle(dCx, dCy);
    const double D = std::fabs(aB - aC);
    if (D == kPi)
        return false;
    if (D < kPi)
        return StrictlyBetween(aP, aB, aC);
    // The angle contains direction 0.
    return (aP > aB && aP > aC) || (aP < aB && aP < aC);
}

double CalcAngle(double dx, double dy)
{
    if (dx == 0) {
        if (dy > 0)
            return kPi / 2;
        if (dy < 0)
            return 3 * kPi / 2;
        ShowText("The point lies on the vertex.. there is no angle so how did you get here?");
        return 0;
    }
    return AngleAroundCentre(dx, dy);
}

double PutTheGlobalPolygonInOrderTellArea(long space)
{
    auto& X = gdouGlobalPolygonX;
    auto& Y = gdouGlobalPolygonY;
    int n = gintGlobalPolygonCount;
    if (n < 3)
        return 0;
    double cx = 0, cy = 0;
    for (int i = 1; i <= n; ++i) {
        cx += X[i];
        cy += Y[i];
    }
    cx /= n;
    cy /= n;

    std::array<double, 21> angle{};
    for (int i = 1; i <= n; ++i)
        angle[i] = AngleAroundCentre(X[i] - cx, Y[i] - cy);
    // A stable bubble sort: points of equal angle keep their order of appending.
    for (int pass = 1; pass <= n; ++pass)
        for (int j = 1; j <= n - 1; ++j)
            if (angle[j] > angle[j + 1]) {
                std::swap(angle[j], angle[j + 1]);
                std::swap(X[j], X[j + 1]);
                std::swap(Y[j], Y[j + 1]);
            }
    int j = 1;
    while (j <= n - 1) {
        if (X[j] == X[j + 1] && Y[j] == Y[j + 1]) {
            for (int i = j; i < n; ++i) {
                X[i] = X[i + 1];
                Y[i] = Y[i + 1];
                angle[i] = angle[i + 1];
            }
            X[n] = Y[n] = 0;
            --n;
        } else {
            ++j;
        }
    }
    gintGlobalPolygonCount = short(n);

    // Fan of triangles from the centre taken before the duplicates went.
    double area = 0;
    for (int i = 1; i <= n - 1; ++i)
        area += CalcTriangleArea(cx, cy, X[i], Y[i], X[i + 1], Y[i + 1], space);
    return area + CalcTriangleArea(cx, cy, X[n], Y[n], X[1], Y[1], space);
}

double TellMeTheIntersectionOfSegmentWithLine(double x1, double y1, double x2, double y2, double Px, double Py,
                                              short which)
{
    // The line is y - x = Py - Px; each end's offset from it decides, not the crossing.
    const double c = Py - Px;
    const double g1 = (y1 - x1) - c, g2 = (y2 - x2) - c;
    const bool on1 = std::fabs(g1) <= kOnLine, on2 = std::fabs(g2) <= kOnLine;
    if (on1 && on2)
        return kNoCrossing;  // along the line
    if (!on1 && !on2 && (g1 > 0) == (g2 > 0))
        return kNoCrossing;
    double xi = x1, yi = y1;
    if (on2) {
        xi = x2;
        yi = y2;
    } else if (!on1) {
        const double t = g1 / (g1 - g2);
        xi = x1 + t * (x2 - x1);
        yi = y1 + t * (y2 - y1);
    }
    return which == 0 ? xi : yi;
}

void PaintTheNTSC_RGB_intersectionPolygon(short target, QPainter& surface)
{
    try {
        const auto& X = gdouGlobalPolygonX;
        const auto& Y = gdouGlobalPolygonY;
        const int n = gintGlobalPolygonCount;
        if (n < 3)
            return;
        // The sweep ends only by passing the polygon: a point that is no number never lets it.
        for (int i = 1; i <= n; ++i)
            if (!std::isfinite(X[i]) || !std::isfinite(Y[i]))
                throw std::domain_error("polygon point is not a number");
        const double d = 0.01 / std::sqrt(2.0);
        int s = 1;
        for (int i = 2; i <= n; ++i)
            if (X[i] - Y[i] > X[s] - Y[s])
                s = i;

        auto crossing = [&](int from, int to, double px, double py, double& x, double& y) {
            x = TellMeTheIntersectionOfSegmentWithLine(X[from], Y[from], X[to], Y[to], px, py, 0);
            y = TellMeTheIntersectionOfSegmentWithLine(X[from], Y[from], X[to], Y[to], px, py, 1);
            return x != kNoCrossing && y != kNoCrossing;
        };
        // The backward and forward chains keep their place from line to line.
        int b = s, f = s;
        for (long k = 1;; ++k) {
            const double px = X[s] - k * d, py = Y[s] + k * d;
            double bx, by, fx, fy;
            for (;;) {
                const int prev = b == 1 ? n : b - 1;
                if (crossing(b, prev, px, py, bx, by))
                    break;
                b = prev;
                if (b == f)
                    return;
            }
            for (;;) {
                const int next = f == n ? 1 : f + 1;
                if (crossing(f, next, px, py, fx, fy))
                    break;
                f = next;
                if (f == b)
                    return;
            }
            if (target == 3 || target == 4) {
                QPen pen = surface.pen();
                pen.setWidth(1);
                surface.setPen(pen);
                DrawLineOn_picCIE2(surface, bx, by, fx, fy, 0);
            }
        }
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in sub PaintTheNTSC_RGB_intersectionPolygon"));
    }
}
