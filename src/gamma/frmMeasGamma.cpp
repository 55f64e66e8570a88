#include "gamma/frmMeasGamma.h"
#include "link/FormMyMessageBox.h"

void frmMeasGamma::ShowModal() { ShowWindowNotAvailable("Gamma, Intensity and Gamut Tests"); }

void frmMeasGamma::SetVidGenSetupCaption(const QString&) {}
void frmMeasGamma::MakeVideoTargetVisibleOrNot(bool) {}
void frmMeasGamma::InitializeScrollBarOnFrmGammaMeas() {}
