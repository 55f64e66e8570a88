#include "patterns/frmMeasPanel.h"
#include "link/FormMyMessageBox.h"
#include "patterns/modVidPatGenComm.h"

void frmMeasPanel::Show() { ShowWindowNotAvailable("Test Panel", WindowStyle::Modeless); }

void frmMeasPanel::Unload()
{
    // Closing puts the panel's mode back to the plain panel.
    gbooFrmMeasPanelIsOpen = false;
    geMeasPanelTestMode = 2;
}
