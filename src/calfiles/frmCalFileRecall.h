#pragma once
// Only what the head link uses of this window exists so far.

inline bool gbooFrmCalFileRecallIsOpen = false;

namespace frmCalFileRecall {
// Sets the window's progress bar from the bytes received so far of the name list.
void UpdateMtrxLoadProgressBar();
}
