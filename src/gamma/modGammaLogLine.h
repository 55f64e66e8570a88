#pragma once
// The columns a gamma line and an intensity line of the data log share: the video level,
// the chromaticity pair and the luminance, each in its fixed width.
#include <QString>

// A number with the given decimals, the desktop's decimal mark, no digit grouping, and
// no zero before the mark.
QString WithoutLeadingZero(double v, int decimals);
// The level right-aligned in three characters, then two blanks.
QString GammaLogVideoColumn(double level);
// "---- ----" when x (or u') is 0, else both with three decimals and no leading zero.
QString GammaLogChromaticityColumns(double x, double y);
// Y with two decimals, blanks in front so that values below 10000 end in one column.
QString GammaLogYColumn(double Y);
