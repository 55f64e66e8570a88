#pragma once
// Where the desktop groups digits with ".", a typed point can be that group mark.
#include <QString>

class QLocale;

// Where the locale groups digits with ".", whether the text holds a point that may group: one
// after a digit with exactly three digits after it ("1.500", and the mantissa of "1.234E-03").
// Read either way it would be a thousand times off, so a box refuses it. After a lone 0
// ("0.329") it can only be a decimal mark.
bool HasPointGroupMark(const QString& text, const QLocale& locale);
