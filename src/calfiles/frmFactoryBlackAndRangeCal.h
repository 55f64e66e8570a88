#pragma once
// The factory black and range calibration window. Only its open flag is used so far.

inline bool gbooFrmFactoryBlackAndRangeCalIsOpen = false;
