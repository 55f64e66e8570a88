#include "multihead/frmMultiColorimeters.h"
#include "link/FormMyMessageBox.h"

void frmMultiColorimeters::ShowModal() { ShowWindowNotAvailable("Multiple Colorimeter and Flickermeter"); }
