// The calibration-file window openers: the file number and name boxes, the Calibration
// menu's "Select or Make New Cal File" and the setup window's "Choose Cal File" all open
// the calibration-file window through one procedure.
#include "calfiles/frmCalFileRecall.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "link/modParse_xyy.h"
#include "link/modUserCalRecord.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmMeasPanel.h"
#include "platform/Controls.h"

#include <QLineEdit>

void afrmMain::TryToOpen_frmCalFileRecall()
{
    // The test panel would go on driving the head behind the window; it stays closed.
    if (gbooFrmMeasPanelIsOpen)
        frmMeasPanel::Unload();
    // The window drives the head itself; afterwards measuring is as it was before,
    // whatever the window did to it, and goes on with the file chosen there.
    const bool measuring = gbooContinuousMeasure;
    TurnOffMeasurementProcess();
    if (IsFactoryModeForOneDisplayType())
        FormCalFileMakeGeneral::ShowModal();
    else
        frmCalFileRecall::ShowModal();
    gbooContinuousMeasure = measuring;
    if (measuring)
        ReRunMeasure();
}

void afrmMain::txtCurrentMainFormCalFileNo_Click() { TryToOpen_frmCalFileRecall(); }
void afrmMain::txtCurrentMainFormCalFileNo_DblClick() { TryToOpen_frmCalFileRecall(); }
void afrmMain::txtCurrentMainFormCalFileName_Click() { TryToOpen_frmCalFileRecall(); }
void afrmMain::txtCurrentMainFormCalFileName_DblClick() { TryToOpen_frmCalFileRecall(); }

void afrmMain::mnuNewCalFile_Click()
{
    gbooFactoryColorCal = false;
    TryToOpen_frmCalFileRecall();
}
