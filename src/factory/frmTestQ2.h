#pragma once
// Factory test window Q2. Only its open flag is used so far.

inline bool gbooFrmTestQ2IsOpen = false;
