// Factory mode of the main window: its factory menu items and diagnostic boxes, and the
// word in the Kelvin calculator's x box that switches it.
#include "colour/frmKelvinCalculator.h"

#include "mainwindow/afrmMain.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

void SetFactoryMenusVisible(bool visible)
{
    gbooFactoryMenusVisible = visible;
    afrmMain& f = MainForm();
    for (QAction* item : {f.mnuFactorySNprogramming, f.mnuCalFFT, f.mnuFlickerSigmaTest, f.mnuSaveCIEbmp,
                          f.mnuTimedStabilityTest, f.mnuFactoryBlackThermalCal, f.mnuFactoryRangeCal,
                          f.mnuMonochromatorScan, f.mnuViewFilterCIE, f.mnuShowCalibrationHeaterControl, f.mnuTimedIntensityTest,
                          f.mnuNetbookControls->menuAction()})
        item->setVisible(visible);
    f.FactoryCommReply->setVisible(visible);
    f.TextErrByte->setVisible(visible);
}

bool frmKelvinCalculator::CheckHiddenCommandWord()
{
    const QString word = txt_x->text();
    const bool on = word == QLatin1String("mirodu");
    if (!on && word != QLatin1String("0"))
        return false;
    SetFactoryMenusVisible(on);
    SaveSetting("Settings", "menuItemSpecialTestFactoryCal_visible", BoolText(on));
    // Switching off goes on as a conversion of the x box.
    return on;
}
