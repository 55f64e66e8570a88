#pragma once
// Captions laid out in a form with "." in their figures ("0.5 second", "200.00"): a window
// shows them with the desktop's decimal mark, as it shows every number it prints.
#include <QString>

class QWidget;

// The caption with every "." that stands before a digit (and after a digit, a blank, "(",
// "=" or "-") written as the desktop's decimal mark.
QString WithDesktopMark(const QString& caption);
// Rewrites the figures in the captions of the window's labels, buttons and frame titles.
void CaptionsInDesktopMark(QWidget* window);
