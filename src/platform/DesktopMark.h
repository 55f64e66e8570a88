#pragma once
// Captions laid out in a form with "." in their figures ("0.5 second", "200.00"): a window
// shows them with the desktop's decimal mark, as it shows every number it prints.
#include <QString>

class QWidget;

// The caption with every "." that stands before a digit (and after a digit, a blank, "(",
// "=" or "-") written as the desktop's decimal mark.
QString WithDesktopMark(const QString& caption);
// A number in its general form (up to `digits` significant digits, as QString::number gives
// it) with the desktop's decimal mark and no grouping.
QString GeneralText(double v, int digits = 15);
// Fixed decimals with the desktop's decimal mark and no grouping: for boxes that are read
// back (a group separator is never taken as part of a typed number) and columns laid out
// without grouping.
QString RegionalUngrouped(double v, int decimals);
// What separates the figures of a list: "," unless "," is the desktop's decimal mark, then ";".
QString ListSeparator();
// Rewrites the figures in the captions of the window's labels, buttons and frame titles.
void CaptionsInDesktopMark(QWidget* window);
