// Factory mode of the main window: its factory menu items and diagnostic boxes.
#include "colour/frmKelvinCalculator.h"

#include "mainwindow/afrmMain.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

void SetFactoryMenusVisible(bool visible)
{
    gbooFactoryMenusVisible = visible;
    afrmMain& f = MainForm();
    for (QAction* item : {f.mnuFactorySNprogramming, f.mnuCalFFT, f.mnuFlickerSigmaTest, f.mnuSaveCIEbmp,
                          f.mnuTimedStabilityTest, f.mnuFactoryBlackThermalCal, f.mnuFactoryRangeCal,
                          f.mnuMonochromatorScan, f.mnuViewFilterCIE, f.mnuShowCalibrationHeaterControl,
                          f.mnuNetbookControls->menuAction()})
        item->setVisible(visible);
    f.FactoryCommReply->setVisible(visible);
    f.TextErrByte->setVisible(visible);
}
