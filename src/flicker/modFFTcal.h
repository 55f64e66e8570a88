#pragma once
// The head's flicker calibration ratios. Only what the start-up string needs exists so far.
#include <QByteArray>

// Zeroes the three flicker calibration-range arrays.
void ClearFFTCalRangeArrays();
// Loads the three ranges from the 384-byte block of the start-up string.
void LoadThisStartupBStringToFFTCalRange(QByteArray& block, int& flag);
// Checks the loaded ranges (factory mode only).
void VerifyFFTCalArrays(int& which);
