#pragma once
// The flicker meter setup window. Only its open flag and its opener exist so far.

inline bool gbooFrmSetupFlickermeterIsOpen = false;

namespace frmSetupFlickermeter {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
