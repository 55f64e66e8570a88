/*
 * Ends every run that keeps reading from the head once its link gives up. The main window's live
 * reading loop stops first. Then each window's static RunEndedByTheLink is called in a fixed
 * order, and only the first three receive the reason.
 */
#include "link/modRunsOnTheHeadLink.h"

#include "factory/FormCalHeaterControl.h"
#include "factory/frmMonochromatorScan.h"
#include "gamma/frmMeasGamma.h"
#include "logging/frmContrastRatio.h"
#include "logging/frmSinglePointDataLogging.h"
#include "logging/frmTestQ2.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmMeasPanel.h"

void EndRunsTheHeadLinkGaveUpOn(const QString& why)
{
    // The live reading loop would only send to the failed head again.
    MainForm().StopAutoMeasure();
    frmMeasGamma::RunEndedByTheLink(why);
    frmz_LongStability::RunEndedByTheLink(why);
    frmContrastRatio::RunEndedByTheLink(why);
    frmSinglePointDataLogging::RunEndedByTheLink();
    frmTestQ2::RunEndedByTheLink();
    frmMeasPanel::RunEndedByTheLink();
    frmMonochromatorScan::RunEndedByTheLink();
    FormCalHeaterControl::RunEndedByTheLink();
}
