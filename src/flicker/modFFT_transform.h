#pragma once
// The spectrum of a head's flicker window.

// Overwrites head h's window with the selected test signal.
void InjectFlickerTestSignal(int head);
// Window, transform and magnitudes of head h.
void WindowAndTransformFlickerSamples(int head);
// Smooths head h's magnitudes when smoothing is on.
void SmoothFlickerMagnitudes(int head);
