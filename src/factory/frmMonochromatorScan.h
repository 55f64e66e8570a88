#pragma once
// The monochromator scan window. Only its opener exists so far.

namespace frmMonochromatorScan {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
