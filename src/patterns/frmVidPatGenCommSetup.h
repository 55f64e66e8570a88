#pragma once
// The pattern generator setup window. Only its open flag and its opener exist so far.

inline bool gbooFrmVidPatGenCommSetupIsOpen = false;

namespace frmVidPatGenCommSetup {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
// Shows the pattern generator's setup window modally, unless it is open already.
void ShowVidPatGenCommSetupForm();
