// Procedures of the windows that come later and take the main window's readings: the
// least each needs so that the main window can call it.
#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "logging/frmz_LongStability.h"
#include "patterns/FormPatGenControl.h"
#include "patterns/frmMeasPanel.h"

void frmz_LongStability::UpdateLongTimeDataView() {}
void frmMeasPanel::Print_xyY_To_MeasPanel() {}
void frmMeasPanel::Set_xyuv_labels() {}
void FormPatGenControl::CheckIf_xyY_needsToBePrintedOntoPatGenPicture() {}
void formQ_ColorimeterBlackCalibration::FillBlackLevelVerifyTexts() {}
