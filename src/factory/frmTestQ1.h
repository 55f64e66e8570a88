#pragma once
// Factory test window Q1. Only its open flag is used so far.

inline bool gbooFrmTestQ1IsOpen = false;
