#include "factory/frmMonochromatorScan.h"
#include "link/FormMyMessageBox.h"

void frmMonochromatorScan::ShowModal() { ShowWindowNotAvailable("Monochromator Scan"); }
