#pragma once
// Gamut coverage worked out independently of the program's routines, for tests to compare
// with: a triangle clipped by another (Sutherland-Hodgman) and areas by the shoelace
// formula, in u', v' as the program measures them.
#include <QList>
#include <QPointF>

namespace gamutarea {
using Polygon = QList<QPointF>;

double Shoelace(const Polygon& p);
// Positive when p lies left of the line a -> b.
double Cross(const QPointF& a, const QPointF& b, const QPointF& p);
// The subject polygon clipped by a triangle.
Polygon Clip(Polygon subject, Polygon triangle);
// CIE 1976 u', v' of a chromaticity x, y.
QPointF UV(const QPointF& xy);
// Overlap of the measured triangle with the reference and the measured triangle's whole
// area, each over the reference's area; both triangles given in x, y.
double OverlapOfXY(const Polygon& reference, const Polygon& measured);
double TotalOfXY(const Polygon& reference, const Polygon& measured);
} // namespace gamutarea
