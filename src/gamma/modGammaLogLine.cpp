#include "gamma/modGammaLogLine.h"

#include "link/modWhiteSpec.h"

#include <QLocale>

#include <cmath>

QString WithoutLeadingZero(double v, int decimals)
{
    QString s = RegionalUngrouped(v, decimals);
    const QString mark = QLocale().decimalPoint();
    if (s.startsWith('0' + mark))
        s.remove(0, 1);
    else if (s.startsWith("-0" + mark))
        s.remove(1, 1);
    return s;
}

QString GammaLogVideoColumn(double level)
{
    const long L = std::lround(level);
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
