#pragma once
// Factory test window Q1. Only its open flag and its opener exist so far.

inline bool gbooFrmTestQ1IsOpen = false;

namespace frmTestQ1 {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
