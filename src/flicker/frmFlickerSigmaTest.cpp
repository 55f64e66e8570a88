#include "flicker/frmFlickerSigmaTest.h"
#include "link/FormMyMessageBox.h"

// The sigma test comes with its window.
void AddFlickerTo_gDouFlickerBoxcar_and_MaybeCalculateSigma() {}

void frmFlickerSigmaTest::ShowModal() { ShowWindowNotAvailable("Flicker Sigma Test"); }
