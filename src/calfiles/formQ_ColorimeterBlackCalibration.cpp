#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "link/FormMyMessageBox.h"

void formQ_ColorimeterBlackCalibration::ShowModal() { ShowWindowNotAvailable("Black Calibration"); }
