#include "calfiles/frmCalFileSaveAs.h"

#include "link/FormMyMessageBox.h"

void frmCalFileSaveAs::UpdateMtrxLoadProgressBar() {}
void frmCalFileSaveAs::ShowModal() { ShowWindowNotAvailable("Save Calibration File As"); }
