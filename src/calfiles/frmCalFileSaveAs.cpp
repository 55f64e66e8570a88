#include "calfiles/frmCalFileSaveAs.h"

void frmCalFileSaveAs::UpdateMtrxLoadProgressBar() {}
