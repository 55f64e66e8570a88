#include "multihead/frmMultiColorimetersSetup.h"

#include "link/FormMyMessageBox.h"

void frmMultiColorimetersSetup::ShowModal() { ShowWindowNotAvailable("Multiple Colorimeter Setup"); }
