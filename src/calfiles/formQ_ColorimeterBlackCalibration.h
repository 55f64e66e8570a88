#pragma once
// The user black calibration window. Only its open flag is used so far.

inline bool gbooFormQ_ColorimeterBlackCalibrationIsOpen = false;
