#pragma once
// The spectrum of a head's flicker window: test signals, the raised-cosine window, the
// real transform, magnitudes and smoothing.

// Overwrites head h's window with the selected test signal (geFlickerTestSignal) and
// switches the correction off, so the signal is analysed as it is.
void InjectFlickerTestSignal(int head);
// Window, transform and magnitudes of head h: gdouFlickerMagnitude(h, 1..N/2), unscaled.
void WindowAndTransformFlickerSamples(int head);
// The in-place transform of gdouFlickerFFTWork(h, 1..N), N real values.
void FastFourierTransform(int head);
// Smooths head h's magnitudes when smoothing is on.
void SmoothFlickerMagnitudes(int head);
// The bottom of the flicker dB scale: no flicker at all.
inline constexpr double kFlickerDbFloor = -100;
// Flicker dB of a normalised bin value: 20 log10(2 a), never below kFlickerDbFloor.
double AmplitudeToFlickerDB(double a);

// The same steps on plain arrays indexed from 1, as the head's arrays are.
// The transform of n real values (n a power of two, at least 4) in place: afterwards
// data[1] holds the sum of all values, data[2] the half-sample-rate term and data[2i-1],
// data[2i] the real and imaginary parts of bin i for i = 2..n/2.
void RealFlickerTransform(double* data, int n);
// The forward complex transform of nn complex values (interleaved from data[1]).
void ComplexFlickerTransform(double* data, int nn);
// Smoothing of bins 1..half: three-bin root-sum-square, in place.
void SmoothFlickerBins(double* magnitude, int half, bool cosineWindow);
