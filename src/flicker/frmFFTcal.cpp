#include "flicker/frmFFTcal.h"
#include "link/FormMyMessageBox.h"

void frmFFTcal::ShowModal() { ShowWindowNotAvailable("Flicker Calibration"); }
