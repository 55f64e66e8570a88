#pragma once
#include <QString>
// The gamma test window. Only its open flag, its opener and its chart's line drawing exist so far.

class QPainter;

inline bool gbooFrmMeasGammaOpen = false;
// The test the window runs, set by the main window before it opens the window:
// 0 gamma, 1 intensity, 2 gamut.
inline long geGammaTestMode = 0;

namespace frmMeasGamma {
// Opens the window modally; returns when it has closed.
void ShowModal();
// Caption of the window's video generator menu: the video source's status line.
void SetVidGenSetupCaption(const QString& status);
// The window's own PC-drawn target shows when the video source is this PC's screen.
void MakeVideoTargetVisibleOrNot(bool internalVideo);
// The level scroll bar follows the video level count, after the generator setup window closed.
void InitializeScrollBarOnFrmGammaMeas();
}

// Draws a line between two chart points (x, y or u', v') in a colour (R + 256 G + 65536 B)
// on the gamut chart's surface, its picture or the printer; nothing when a mapped
// coordinate lies beyond 100000.
void DrawLineOn_picCIE2(QPainter& surface, double x1, double y1, double x2, double y2, long colour);
