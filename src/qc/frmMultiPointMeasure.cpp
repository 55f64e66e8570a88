#include "qc/frmMultiPointMeasure.h"
#include "link/FormMyMessageBox.h"

void frmMultiPointMeasure::ShowModal() { ShowWindowNotAvailable("Data Logging"); }
