#include "logging/frmz_LongStability.h"
#include "link/FormMyMessageBox.h"

void frmz_LongStability::Show() { ShowWindowNotAvailable("Stability and Flicker Test", WindowStyle::Modeless); }
