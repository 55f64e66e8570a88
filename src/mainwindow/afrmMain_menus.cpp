// The main window's menu and button commands that open the other windows: each is one
// short handler, named after its control, that shows its window modal or modeless, sets
// what that window reads first, and stops measuring first where the window needs the
// head to itself.
#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "calfiles/frmCalFileMakeFactory.h"
#include "calfiles/frmFactoryBlackAndRangeCal.h"
#include "colour/frmKelvinCalculator.h"
#include "factory/FormCalHeaterControl.h"
#include "factory/frmMonochromatorScan.h"
#include "factory/frmMonochromatorXYZ_CIE_graphs.h"
#include "flicker/frmFlickerSigmaTest.h"
#include "flicker/frmSetupFlickermeter.h"
#include "gamma/frmMeasGamma.h"
#include "link/FormMyMessageBox.h"
#include "link/frmSetupQColorimeter.h"
#include "logging/frmContrastRatio.h"
#include "logging/frmSinglePointDataLogging.h"
#include "logging/frmTestQ1.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/frmSetStartupDefaults.h"
#include "multihead/frmMultiColorimeters.h"
#include "patterns/FormPatGenControl.h"
#include "patterns/frmMeasPanel.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/Controls.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/modMultiPoint.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Each menu item and button is tied to its handler here, so a new command needs both its member
// function and a line in this list. Each handler is wrapped together with its own name in the form
// "<control>_Click".
void afrmMain::BuildMenuCommands()
{
    // std::bind_front fixes this window as the handler's object. Trapped gets the name and the
    // bound call, so every command below reaches its handler through the same wrapper.
    const auto trap = [this](const char* name, void (afrmMain::*handler)()) {
        return Trapped(name, std::bind_front(handler, this));
    };
// The macro makes the name string and the member pointer from the one token. ON_TRIGGER(mnuGamma)
// links mnuGamma's triggered signal to trap("mnuGamma_Click", &afrmMain::mnuGamma_Click). A menu
// item without a matching item_Click member therefore does not compile.
#define ON_TRIGGER(item) connect(item, &QAction::triggered, this, trap(#item "_Click", &afrmMain::item##_Click))
// The same pattern for push buttons, on their clicked signal.
#define ON_CLICK(button) connect(button, &QPushButton::clicked, this, trap(#button "_Click", &afrmMain::button##_Click))
    ON_TRIGGER(mnuSaveMainFormData);
    ON_TRIGGER(mnuAppendMainFormData);
    ON_TRIGGER(mnuSaveEntireFlickerFile);
    ON_TRIGGER(mnuAbout);
    ON_TRIGGER(munAbout2);
    ON_TRIGGER(mnuSetUpQColorimeter);
    ON_TRIGGER(mnuSetupFlickerMeter);
    ON_TRIGGER(mnuSetupVideoPatGen);
    ON_TRIGGER(mnuBlackCalibration);
    ON_TRIGGER(mnuNewCalFile);
    ON_TRIGGER(mnuFactorySNprogramming);
    ON_TRIGGER(mnuFactoryBlackThermalCal);
    ON_TRIGGER(mnuFactoryRangeCal);
    ON_TRIGGER(mnuFlickerSigmaTest);
    ON_TRIGGER(mnuMonochromatorScan);
    ON_TRIGGER(mnuViewFilterCIE);
    ON_TRIGGER(mnuShowCalibrationHeaterControl);
    ON_TRIGGER(mnuKelvinCalculator);
    ON_TRIGGER(mnuSimpleTestPanel);
    ON_TRIGGER(mnuPatternWindow);
    ON_TRIGGER(mnuSinglePointDataLogging);
    ON_TRIGGER(mnuMultipleColorimeters);
    ON_TRIGGER(mnuFFT_RippleAdjust);
    ON_TRIGGER(mnuGamma);
    ON_TRIGGER(mnuContrastRatio);
    ON_TRIGGER(mnuMultiPoint);
    ON_TRIGGER(mnuLongTimeStability);
    ON_TRIGGER(mnuTimedStabilityTest);
    ON_TRIGGER(mnuTimedIntensityTest);
    ON_TRIGGER(mnuVozEzizo_DeltaE_LCD_Test);
    ON_TRIGGER(mnuPrint);
    ON_TRIGGER(mnuSaveCIEbmp);
    ON_TRIGGER(mnuManual);
    ON_TRIGGER(mnuOnScreenKeyboard);
    ON_TRIGGER(mnuRunExplorer);
    ON_TRIGGER(mnuRunNetbookUpdater);
    ON_TRIGGER(mnuCloseRestartQClmtr);
    ON_TRIGGER(mnuCloseQClmtr);
    ON_TRIGGER(mnuClose);
    ON_TRIGGER(mnuShutDownPC);
    ON_TRIGGER(mnuStartOnStartup);
    ON_TRIGGER(mnuUninstall);
    ON_CLICK(btnExit2);
    ON_CLICK(btnSetStandard);
    ON_CLICK(btnMeasGamma);
    ON_CLICK(btnColorGamut);
    ON_CLICK(btnContrastRatio);
    ON_CLICK(btnPelkQuick1);
    ON_CLICK(btnPelkQuick2);
    ON_CLICK(btnPelkQuick3);
    ON_CLICK(btnSetCalFileZeroWhiteSpec);
#undef ON_TRIGGER
#undef ON_CLICK
    // The label and the two text boxes are neither actions nor buttons, so they go through OnClick
    // and OnDoubleClick. Their name strings are written by hand and must be kept in step with the
    // handler names.
    OnClick(LabelBigColorMenu, trap("LabelBigColorMenu_Click", &afrmMain::LabelBigColorMenu_Click));
    OnClick(txtCurrentMainFormCalFileNo, trap("txtCurrentMainFormCalFileNo_Click", &afrmMain::txtCurrentMainFormCalFileNo_Click));
    // The cal file number box carries both a click and a double-click handler, each trapped under
    // its own name.
    OnDoubleClick(txtCurrentMainFormCalFileNo,
                  trap("txtCurrentMainFormCalFileNo_DblClick", &afrmMain::txtCurrentMainFormCalFileNo_DblClick));
    OnClick(txtCurrentMainFormCalFileName,
            trap("txtCurrentMainFormCalFileName_Click", &afrmMain::txtCurrentMainFormCalFileName_Click));
    OnDoubleClick(txtCurrentMainFormCalFileName,
                  trap("txtCurrentMainFormCalFileName_DblClick", &afrmMain::txtCurrentMainFormCalFileName_DblClick));
}

// btnSetStandard, LabelBigColorMenu and mnuSetUpQColorimeter all open the same setup window modal.
void afrmMain::btnSetStandard_Click() { frmSetupQColorimeter::ShowModal(); }
void afrmMain::LabelBigColorMenu_Click() { frmSetupQColorimeter::ShowModal(); }
void afrmMain::btnSetCalFileZeroWhiteSpec_Click() { frmSetStartupDefaults::ShowModal(); }
void afrmMain::mnuSetUpQColorimeter_Click() { frmSetupQColorimeter::ShowModal(); }
void afrmMain::mnuSetupFlickerMeter_Click() { frmSetupFlickermeter::ShowModal(); }
// The pattern generator's link setup opens through a helper of its own, not through a ShowModal
// call here.
void afrmMain::mnuSetupVideoPatGen_Click() { ShowVidPatGenCommSetupForm(); }

void afrmMain::mnuBlackCalibration_Click() { formQ_ColorimeterBlackCalibration::ShowModal(); }
void afrmMain::mnuFactorySNprogramming_Click() { frmCalFileMakeFactory::ShowModal(); }

// Measuring is stopped before the window opens: the live N5 request, held sends and the bad-reply
// pause timers are cleared, and a stop goes to the head. The window then has the head to itself.
// mnuFactoryRangeCal_Click comes through here too.
void afrmMain::mnuFactoryBlackThermalCal_Click()
{
    TurnOffMeasurementProcess();
    frmFactoryBlackAndRangeCal::ShowModal();
}

// The same window as the thermal calibration, opened the same way.
void afrmMain::mnuFactoryRangeCal_Click() { mnuFactoryBlackThermalCal_Click(); }

void afrmMain::mnuFlickerSigmaTest_Click() { frmFlickerSigmaTest::ShowModal(); }

void afrmMain::mnuMonochromatorScan_Click()
{
    // The scan also needs the head to itself, so measuring stops first.
    TurnOffMeasurementProcess();
    frmMonochromatorScan::ShowModal();
}

// No window opens here; the head is asked for its filter data.
void afrmMain::mnuViewFilterCIE_Click() { AskHeadForCIEFilterData_D1(); }
void afrmMain::mnuShowCalibrationHeaterControl_Click() { FormCalHeaterControl::ShowModal(); }
void afrmMain::mnuKelvinCalculator_Click() { frmKelvinCalculator::ShowModal(); }

// The panel reads its mode only when it loads.
void afrmMain::mnuSimpleTestPanel_Click() { frmMeasPanel::Show(); }

void afrmMain::mnuVozEzizo_DeltaE_LCD_Test_Click()
{
    // The mode is set before Show because the panel reads it only when it loads.
    geMeasPanelTestMode = 1;
    frmMeasPanel::Show();
}

void afrmMain::mnuPatternWindow_Click() { FormPatGenControl::Show(); }
void afrmMain::mnuSinglePointDataLogging_Click() { frmSinglePointDataLogging::Show(); }

void afrmMain::mnuMultipleColorimeters_Click()
{
    // One multi-colorimeter window serves two menu items; the choice set first (0 here, 1 for the
    // ripple item) decides which of them it serves.
    geMultiColorimeterColorChoice = 0;
    TryToOpen_frmMultiColorimeters();
}

void afrmMain::mnuFFT_RippleAdjust_Click()
{
    geMultiColorimeterColorChoice = 1;
    TryToOpen_frmMultiColorimeters();
}

// The mode goes into the global before the modal window is shown, so the gamma window can read it.
// Callers pass 0 for mnuGamma and btnMeasGamma, 1 for the timed intensity test and 2 for the
// colour gamut button.
void afrmMain::SetGammaTestModeAndShow_frmMeasGamma(const long& mode)
{
    geGammaTestMode = mode;
    frmMeasGamma::ShowModal();
}

void afrmMain::mnuGamma_Click() { SetGammaTestModeAndShow_frmMeasGamma(0); }
void afrmMain::btnMeasGamma_Click() { SetGammaTestModeAndShow_frmMeasGamma(0); }
void afrmMain::btnColorGamut_Click() { SetGammaTestModeAndShow_frmMeasGamma(2); }
void afrmMain::mnuTimedIntensityTest_Click() { SetGammaTestModeAndShow_frmMeasGamma(1); }

void afrmMain::mnuContrastRatio_Click()
{
    // Measuring stops before the contrast ratio window opens. The button below goes through this
    // handler, so both paths stop it.
    TurnOffMeasurementProcess();
    frmContrastRatio::ShowModal();
}

void afrmMain::btnContrastRatio_Click() { mnuContrastRatio_Click(); }

// The multi-point window opens modal, the long stability window modeless, and the timed stability
// test modal.
void afrmMain::mnuMultiPoint_Click() { frmMultiPointMeasure::ShowModal(); }
void afrmMain::mnuLongTimeStability_Click() { frmz_LongStability::Show(); }
void afrmMain::mnuTimedStabilityTest_Click() { frmTestQ1::ShowModal(); }

// The three quick buttons differ only in the index they pass, 1 to 3.
void afrmMain::btnPelkQuick1_Click() { PelkQuickSelectMultiSpec(1); }
void afrmMain::btnPelkQuick2_Click() { PelkQuickSelectMultiSpec(2); }
void afrmMain::btnPelkQuick3_Click() { PelkQuickSelectMultiSpec(3); }
