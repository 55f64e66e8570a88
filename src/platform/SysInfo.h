#pragma once
// The system-information service the main window's scaling asks: the width of the
// desktop's work area (the screen less panels) in twips, as single precision.
class SysInfo {
public:
    static float WorkAreaWidth();
    // Tests pretend a work area of this many pixels; 0 returns to the real screen.
    static void SetWorkAreaWidthPixelsForTest(int pixels);
};
