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

void frmMeasPanel::SetColorOfMeasPanel(int, int, int) {}
void frmMeasPanel::ShowWestarLevels(int, int, int) {}
void frmMeasPanel::SetVidGenSetupCaption(const QString&) {}
void frmMeasPanel::InitializeTdriveTextsOnFrmMeasPanel() {}
