#include "flicker/frmSetupFlickermeter.h"
#include "link/FormMyMessageBox.h"

void frmSetupFlickermeter::ShowModal() { ShowWindowNotAvailable("Setup Flickermeter"); }
