#pragma once
// The system-information service the main window's scaling asks: the desktop's work area
// (the screen less panels), its extents in twips as single precision.
#include <QRect>

class SysInfo {
public:
    static QRect WorkArea();   // pixels
    static float WorkAreaWidth();
    static float WorkAreaHeight();
    // Tests pretend a work area of this many pixels wide, as high as a window can be;
    // 0 returns to the real screen.
    static void SetWorkAreaWidthPixelsForTest(int pixels);
    // Tests pretend this work area, in pixels; an empty one returns to the real screen.
    static void SetWorkAreaForTest(const QRect& pixels);
};
