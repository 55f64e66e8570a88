#include "calfiles/frmFactoryBlackAndRangeCal.h"
#include "link/FormMyMessageBox.h"

void frmFactoryBlackAndRangeCal::ShowModal() { ShowWindowNotAvailable("Factory Calibration"); }
