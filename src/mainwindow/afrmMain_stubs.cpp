// Procedures of the windows that come later and take the main window's readings: the
// least each needs so that the main window can call it.
#include "patterns/frmMeasPanel.h"

void frmMeasPanel::Print_xyY_To_MeasPanel() {}
void frmMeasPanel::Set_xyuv_labels() {}
