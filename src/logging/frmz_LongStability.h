#pragma once
// The long stability test window. Only its open flag and the reading hand-off exist so far.

inline bool gbooFrmz_LongStabilityIsOpen = false;
inline bool gbooLongStabilityTestRunning = false;

namespace frmz_LongStability {
// Takes the main window's newest reading into the running test.
void UpdateLongTimeDataView();
}
