#pragma once
// Only what the head link and the recall window use of this window exists so far.

inline bool gbooFrmCalFileSaveAsIsOpen = false;

namespace frmCalFileSaveAs {
// Sets the window's progress bar from the bytes received so far of the name list.
void UpdateMtrxLoadProgressBar();
// Opens the window modally; returns when it has closed.
void ShowModal();
}
