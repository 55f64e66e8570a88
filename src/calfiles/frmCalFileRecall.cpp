#include "calfiles/frmCalFileRecall.h"

void frmCalFileRecall::UpdateMtrxLoadProgressBar() {}
