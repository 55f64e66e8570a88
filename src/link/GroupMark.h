#pragma once
// Where the desktop groups digits with ".", a typed point can be that group mark.
#include <QString>

class QLocale;

// Where the locale groups digits with ".", whether the text holds a point that may group: one
// after a digit with exactly three digits after it ("1.500", "0.500", "1.234E-03"). Read either
// way it would be a thousand times off, so a box refuses it.
bool HasPointGroupMark(const QString& text, const QLocale& locale);
