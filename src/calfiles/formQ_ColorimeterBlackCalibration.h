#pragma once
// The user black calibration window. Only its open flag and its opener exist so far.

inline bool gbooFormQ_ColorimeterBlackCalibrationIsOpen = false;
inline long glngBlackVerifyCount = 1000;   // readings of the running verification; 1000 idle

namespace formQ_ColorimeterBlackCalibration {
// Takes the main window's reading into the black-level verification.
void FillBlackLevelVerifyTexts();
// Opens the window modally; returns when it has closed.
void ShowModal();
}
