#pragma once
// Where the desktop groups digits with ".", a typed point can be that group mark.
#include <QString>

class QLocale;

// Where the locale groups digits with ".", whether the text holds a point that groups: one
// between digits with exactly three digits after it ("1.500", "95.046"). A point after a
// lone 0 ("0.500") or in an exponent's mantissa ("1.234E-03") is a decimal mark there too.
bool HasPointGroupMark(const QString& text, const QLocale& locale);
