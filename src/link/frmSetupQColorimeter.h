#pragma once
// The colorimeter setup window. Only its open flag and its opener exist so far.

inline bool gbooFrmSetupQColorimeterIsOpen = false;

namespace frmSetupQColorimeter {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
