#pragma once
// The long stability test window. Only its open flag, its opener and the reading hand-off exist so far.

inline bool gbooFrmz_LongStabilityIsOpen = false;
inline bool gbooLongStabilityTestRunning = false;

namespace frmz_LongStability {
// Takes the main window's newest reading into the running test.
void UpdateLongTimeDataView();
// Shows the window modeless; when it is open already it only comes to the front.
void Show();
}
