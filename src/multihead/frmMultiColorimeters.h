#pragma once
// The multiple-colorimeters window. Only what the comm menu uses exists so far.

inline bool gbooFrmMultiColorimetersIsOpen = false;
// What the window measures when it loads: 0 colour, 1 flicker.
inline long geMultiColorimeterColorChoice = 0;

namespace frmMultiColorimeters {
// Shows the window modally; returns when it is closed.
void ShowModal();
}
