// The logging step: the main window's reading into the list.
#include "logging/frmSinglePointDataLogging.h"

#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"

#include <QTimer>

void frmSinglePointDataLogging::CheckIfPrintToSinglePointDataLoggingFormFromMain()
{
    frmSinglePointDataLogging* w = Instance();
    if (!w)
        return;
    afrmMain& main = MainForm();
    w->Text_x->setText(main.txbVal1->text());
    w->Text_y->setText(main.txbVal2->text());
    w->Text_L->setText(main.txbVal3->text());
    switch (w->geShow_xyY_xy_or_Y_only) {
    case 0: w->gbooLogReadingPass = gbooY_Pass; break;
    case 2: w->gbooLogReadingPass = gboo_xy_Pass; break;
    default: w->gbooLogReadingPass = gboo_xy_Pass && gbooY_Pass; break;
    }
    w->ShowVerdict(w->gbooLogReadingPass);
    if (w->glngSamplePauseSec == 0 && w->gbooLoggingRunning)
        w->PrintMeasurementMaybeResetTimer();
}

void frmSinglePointDataLogging::ShowVerdict(bool pass)
{
    TextPassNoPass->setText(pass ? "Pass" : "NoPass");
    TextPassNoPass->setStyleSheet(pass ? "color: rgb(0, 255, 0);" : "color: rgb(255, 0, 0);");
}

void frmSinglePointDataLogging::ResetMinMaxAveAndSampleCount()
{
    for (int k = 0; k < 3; ++k) {
        gdouLogMin[k] = 9999999;
        gdouLogMax[k] = -9999999;
        gdouLogAve[k] = 0;
    }
    gintSampleCount = 0;
}

void frmSinglePointDataLogging::PrintMeasurementMaybeResetTimer()
{
    tmrSinglePointDataLoggingTimer->stop();
    glngPauseTickCount = 0;
    if (gbooLoggingRunning || gbooLogSinglePending)
        tmrSinglePointDataLoggingTimer->start();
    else
        shpMeasIndicator->setFillColor(kIndicatorStopped);
}
