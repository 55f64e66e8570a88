#include "link/frmSetupQColorimeter.h"
#include "link/FormMyMessageBox.h"

void frmSetupQColorimeter::ShowModal() { ShowWindowNotAvailable("Colorimeter Setup"); }
