// The file name box: a click opens the recall window, in which the file in use is chosen.
#include "calfiles/frmCalFileRecall.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"

void afrmMain::txtCurrentMainFormCalFileName_Click()
{
    try {
        // The window drives the head itself; measuring goes on afterwards, now with the
        // file chosen there, when it was on before.
        const bool measuring = gbooContinuousMeasure;
        TurnOffMeasurementProcess();
        frmCalFileRecall::ShowModal();
        gbooContinuousMeasure = measuring;
        if (measuring)
            ReRunMeasure();
    } catch (...) {
        ShowText("error in sub txtCurrentMainFormCalFileName_Click", vbOKOnly);
    }
}
