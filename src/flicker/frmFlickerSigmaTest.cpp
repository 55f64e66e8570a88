#include "flicker/frmFlickerSigmaTest.h"

// The sigma test comes with its window.
void AddFlickerTo_gDouFlickerBoxcar_and_MaybeCalculateSigma() {}
