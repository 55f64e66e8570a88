// The gamma window's test run: starting and stopping it.
#include "gamma/frmMeasGamma.h"

#include "mainwindow/afrmMain.h"

void frmMeasGamma::btnRunGammaRGBW_Click() {}

void frmMeasGamma::btnTestGamma_Click() {}

void frmMeasGamma::btnNTSC_Compare_Click() {}

void frmMeasGamma::StopGammaTest()
{
    CloseGraphPanel();
    RestoreNormalWindowSize();
    RestoreTargetPosition();
    booGammaTestRunning = false;
    textGammaY->clear();
    UnlockColorButtons();
    MainForm().MeasureButtonActivated();
}
