#pragma once
// The factory calibration-file window. Only its open flag and its opener exist so far.

inline bool gbooFrmCalFileMakeFactoryIsOpen = false;

namespace frmCalFileMakeFactory {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
