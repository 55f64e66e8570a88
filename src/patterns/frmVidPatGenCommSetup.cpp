#include "patterns/frmVidPatGenCommSetup.h"
#include "link/FormMyMessageBox.h"

void frmVidPatGenCommSetup::ShowModal() { ShowWindowNotAvailable("Video Pattern Generator Setup"); }

void ShowVidPatGenCommSetupForm()
{
    if (!gbooFrmVidPatGenCommSetupIsOpen)
        frmVidPatGenCommSetup::ShowModal();
}
