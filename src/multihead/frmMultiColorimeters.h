#pragma once
// The multiple-colorimeters window. Only what the comm menu uses exists so far.

inline bool gbooFrmMultiColorimetersIsOpen = false;

namespace frmMultiColorimeters {
// Shows the window modally; returns when it is closed.
void ShowModal();
}
