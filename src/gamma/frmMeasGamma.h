#pragma once
// The gamma test window. Only its open flag is used so far.

inline bool gbooFrmMeasGammaOpen = false;
