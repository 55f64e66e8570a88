#pragma once
// The long stability test window. Only its open flag is used so far.

inline bool gbooFrmz_LongStabilityIsOpen = false;
