#include "flicker/modFFT_transform.h"

// The transform and its test signals come with the spectrum.
void InjectFlickerTestSignal(int) {}
void WindowAndTransformFlickerSamples(int) {}
void SmoothFlickerMagnitudes(int) {}
