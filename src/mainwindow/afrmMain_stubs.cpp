// Procedures of the windows that come later and take the main window's readings: the
// least each needs so that the main window can call it.
#include "logging/frmz_LongStability.h"
#include "patterns/frmMeasPanel.h"
#include "qc/frmMultiPointMeasure.h"

void frmz_LongStability::UpdateLongTimeDataView() {}
void frmMeasPanel::Print_xyY_To_MeasPanel() {}
void frmMeasPanel::Set_xyuv_labels() {}
void frmMultiPointMeasure::MaybeStoreMultiSpecAndMarkMultiSpecPass_NoPass() {}
