#pragma once
// The contrast ratio test window. Only its open flag and its opener exist so far.

inline bool gbooFrmContrastRatioIsOpen = false;

namespace frmContrastRatio {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
