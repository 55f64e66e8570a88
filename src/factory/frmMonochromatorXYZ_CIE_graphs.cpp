#include "factory/frmMonochromatorXYZ_CIE_graphs.h"
#include "link/FormMyMessageBox.h"

// Nothing is asked of the head while no window can show the answer.
void AskHeadForCIEFilterData_D1() { ShowWindowNotAvailable("Graph showing measurement of this Colorimeter's CIE Filters"); }
