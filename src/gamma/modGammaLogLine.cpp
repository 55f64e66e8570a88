/*
 * Formats the fixed-width columns of a data-log line from a video level, a chromaticity pair and a
 * luminance.
 */
#include "gamma/modGammaLogLine.h"

#include "link/modWhiteSpec.h"
#include "platform/DesktopMark.h"

#include <QLocale>

#include <cmath>

QString WithoutLeadingZero(double v, int decimals) { return WithoutLeadingZero(RegionalUngrouped(v, decimals)); }

QString GammaLogVideoColumn(double level)
{
    const long L = std::lround(level);
    // 7 gives "  7  " and 128 gives "128  "; levels above 999 make the column wider.
    return (L <= 9 ? "  " : L <= 99 ? " " : "") + QString::number(L) + "  ";
}

QString GammaLogChromaticityColumns(double x, double y)
{
    return x == 0 ? QStringLiteral("---- ----") : WithoutLeadingZero(x, 3) + " " + WithoutLeadingZero(y, 3);
}

QString GammaLogYColumn(double Y)
{
    QString s;
    if (Y > 0 && Y < 10)
        s += ' ';
    if (Y < 100)
        s += ' ';
    if (Y < 1000)
        s += ' ';
    if (Y < 10000)
        s += ' ';
    return s + " " + RegionalUngrouped(Y, 2) + "  ";
}
