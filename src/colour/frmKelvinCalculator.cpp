#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"

void frmKelvinCalculator::ShowModal() { ShowWindowNotAvailable("Degrees Kelvin Calculator"); }
