#pragma once
// The factory calibration-file window. Only its open flag is used so far.

inline bool gbooFrmCalFileMakeFactoryIsOpen = false;
