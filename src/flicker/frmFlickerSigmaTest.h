#pragma once
// The flicker sigma test window. Only what the flicker stream calls exists so far.

inline bool gbooFlickerSigmaTestOpen = false;

// Adds the newest frame's samples to the test's boxcar.
void AddFlickerTo_gDouFlickerBoxcar_and_MaybeCalculateSigma();

namespace frmFlickerSigmaTest {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
