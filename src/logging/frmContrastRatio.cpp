#include "logging/frmContrastRatio.h"
#include "link/FormMyMessageBox.h"

void frmContrastRatio::ShowModal() { ShowWindowNotAvailable("Contrast Ratio"); }

void frmContrastRatio::SetVidGenSetupCaption(const QString&) {}
void frmContrastRatio::MakeVideoTargetVisibleOrNot(bool) {}
