#pragma once
// The contrast ratio test window. Only its open flag is used so far.

inline bool gbooFrmContrastRatioIsOpen = false;
