#pragma once
// The pattern generator control window. Only its open flag and its opener exist so far.

inline bool gbooFormPatGenControlIsOpen = false;
inline bool gbooFormPatGenPictureIsOpen = false;   // the full PC pattern window

namespace FormPatGenControl {
// Copies the main window's reading into the pattern that carries a read-out.
void CheckIf_xyY_needsToBePrintedOntoPatGenPicture();
// Shows the window modeless; when it is open already it only comes to the front.
void Show();
// The window's level slider shows the value.
void SetSlider1Value(long value);
// Pattern 20 blinks: its 750 ms timer starts.
void EnableTimerPatternGenFlop();
}
