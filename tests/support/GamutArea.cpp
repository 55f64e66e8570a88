/*
 * Measures how much of a reference triangle a measured one covers, in u'v'. Both triangles are
 * mapped from x, y by UV, the measured one is clipped to the reference one edge by edge, and the
 * areas come from the shoelace sum.
 */
#include "support/GamutArea.h"

#include <cmath>
#include <utility>

namespace gamutarea {

double Shoelace(const Polygon& p)
{
    // The sum runs over each vertex and the next one, wrapping to the first. Its sign follows the
    // winding, so half the absolute value is the area either way. Example: the unit square gives
    // 0+1+1+0 = 2, so the area is 1.
    double s = 0;
    for (int i = 0; i < p.size(); ++i) {
        const QPointF& a = p[i];
        const QPointF& b = p[(i + 1) % p.size()];
        s += a.x() * b.y() - b.x() * a.y();
    }
    return std::fabs(s) / 2;
}

double Cross(const QPointF& a, const QPointF& b, const QPointF& p)
{
    return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
}

Polygon Clip(Polygon subject, Polygon clip)
{
    // Each pass keeps the left side of an edge, which is the inside only for a counter-clockwise
    // triangle. Swapping two vertices reverses a clockwise one.
    if (Cross(clip[0], clip[1], clip[2]) < 0)
        std::swap(clip[1], clip[2]);  // counter-clockwise
    for (int e = 0; e < 3 && !subject.isEmpty(); ++e) {
        const QPointF a = clip[e], b = clip[(e + 1) % 3];
        Polygon out;
        for (int i = 0; i < subject.size(); ++i) {
            const QPointF p = subject[i], q = subject[(i + 1) % subject.size()];
            const double cp = Cross(a, b, p), cq = Cross(a, b, q);
            if (cp >= 0)
                out << p;
            // cp/(cp-cq) is the fraction of the way from p to q where the cross product reaches
            // zero. With cp = 2 and cq = -1, the new point lies 2/3 of the way along.
            if ((cp >= 0) != (cq >= 0))
                out << p + (q - p) * (cp / (cp - cq));
        }
        subject = out;
    }
    return subject;
}

QPointF UV(const QPointF& xy)
{
    const double d = -2 * xy.x() + 12 * xy.y() + 3;
    return {4 * xy.x() / d, 9 * xy.y() / d};
}

namespace {
Polygon ToUV(const Polygon& xy)
{
    Polygon out;
    for (const QPointF& p : xy)
        out << UV(p);
    return out;
}
} // namespace

double OverlapOfXY(const Polygon& reference, const Polygon& measured)
{
    const Polygon ref = ToUV(reference);
    const Polygon overlap = Clip(ToUV(measured), ref);
    // A result with fewer than three points has no area, so the overlap counts as 0.
    return overlap.size() >= 3 ? Shoelace(overlap) / Shoelace(ref) : 0.0;
}

double TotalOfXY(const Polygon& reference, const Polygon& measured)
{
    return Shoelace(ToUV(measured)) / Shoelace(ToUV(reference));
}

} // namespace gamutarea
