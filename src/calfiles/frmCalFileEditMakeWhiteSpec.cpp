#include "calfiles/frmCalFileEditMakeWhiteSpec.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "link/FormMyMessageBox.h"

void frmCalFileEditMakeWhiteSpec::GotQ_WhiteNoFillIntoWhiteSpecTexts() {}
void frmCalFileEditMakeWhiteSpec::SetWhitePoint_or_ColorSpec_Captions() {}
void frmCalFileEditMakeWhiteSpec::ShowModal()
{
    ShowWindowNotAvailable(geColorOrMonoDisplayTypeForCal == 1 ? "Edit White Point Spec" : "Edit Color Spec");
}
