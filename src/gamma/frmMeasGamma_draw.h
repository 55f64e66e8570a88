#pragma once
// Small drawing and number helpers shared by the gamma window's graph page and gamut chart.
#include "link/modWhiteSpec.h"
#include "platform/DesktopMark.h"
#include "platform/PictureBox.h"

#include <QLocale>
#include <QString>
#include <cmath>

namespace gammadraw {

constexpr long RGB(int r, int g, int b) { return long(r) + 256L * g + 65536L * b; }

// A number with the decimals given, the desktop's decimal mark, no grouping.
inline QString Fixed(double v, int decimals) { return RegionalUngrouped(v, decimals); }
// The compact form of a whole number: one blank before it unless it is negative.
inline QString Str(long v) { return v >= 0 ? ' ' + QString::number(v) : QString::number(v); }
// The compact form of any number: shortest digits, no zero before the point, a blank
// before it unless it is negative; the desktop's decimal mark, as the figures beside it.
inline QString StrD(double v)
{
    QString s = QString::number(v, 'g', 15).replace('.', QLocale().decimalPoint());
    if (s.startsWith('0' + QLocale().decimalPoint()))
        s.remove(0, 1);
    else if (s.startsWith("-0" + QLocale().decimalPoint()))
        s.remove(1, 1);
    return v >= 0 ? ' ' + s : s;
}

inline bool Finite(double a, double b, double c = 0, double d = 0)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Lines and circles with a coordinate that is not a number are left out.
inline void SafeLine(PictureSurface& s, double x1, double y1, double x2, double y2, long colour)
{
    if (Finite(x1, y1, x2, y2))
        s.Line(x1, y1, x2, y2, colour);
}
inline void SafeCircle(PictureSurface& s, double x, double y, double radius)
{
    if (Finite(x, y, radius))
        s.Circle(x, y, radius);
}

// A rectangle's outline in the foreground colour.
inline void Box(PictureSurface& s, double x1, double y1, double x2, double y2)
{
    SafeLine(s, x1, y1, x2, y1, s.ForeColor);
    SafeLine(s, x2, y1, x2, y2, s.ForeColor);
    SafeLine(s, x2, y2, x1, y2, s.ForeColor);
    SafeLine(s, x1, y2, x1, y1, s.ForeColor);
}

} // namespace gammadraw
