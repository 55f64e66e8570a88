#pragma once
// Texts the program shows on screen keep the carriage returns the windows put in them
// (and that files and heads may carry). Qt breaks a line only at a line feed: a lone
// carriage return and a CR LF pair are each one line break on screen.
#include <QString>

// The text with every CR LF pair and every lone CR as one line feed.
QString ScreenText(const QString& text);
// The text on one line (a window title): every line break becomes a blank.
QString OneLineText(const QString& text);
// Draws the texts of labels, buttons and frames through ScreenText, application-wide;
// the first call installs it, later calls do nothing.
void UseScreenLineBreaks();
