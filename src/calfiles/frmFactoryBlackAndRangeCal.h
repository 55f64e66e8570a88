#pragma once
// The factory black and range calibration window. Only its open flag and its opener exist so far.

inline bool gbooFrmFactoryBlackAndRangeCalIsOpen = false;

namespace frmFactoryBlackAndRangeCal {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
