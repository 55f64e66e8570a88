#include "calfiles/frmCalFileMakeFactory.h"

#include "link/FormMyMessageBox.h"

void frmCalFileMakeFactory::ShowModal() { ShowWindowNotAvailable("Factory Color Calibration"); }
