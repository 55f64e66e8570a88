#pragma once
// The calibration help window. Only its open flag is used so far.

inline bool gbooFrmCalHelpOpen = false;
