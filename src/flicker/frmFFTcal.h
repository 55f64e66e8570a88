#pragma once
// The factory flicker calibration window. Only its opener exists so far.

namespace frmFFTcal {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
