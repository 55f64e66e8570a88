// The main window's flicker view: its option buttons and unit buttons, showing and hiding
// the view, and the factory flicker-calibration menu entry.
#include "flicker/frmFFTcal.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "platform/ComboHeight.h"
#include "platform/PictureBox.h"
#include "platform/Shape.h"
#include "platform/Twips.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <array>
#include <functional>
#include <initializer_list>

namespace {

// Button indexes kFirstSpeedIndex..kLastSpeedIndex map in order onto kFlickerSpeedSizes, the first
// index picking entry 0.
constexpr int kFirstSpeedIndex = kFirstFlickerSpeedOption;
constexpr int kLastSpeedIndex = kFirstFlickerSpeedOption + int(kFlickerSpeedSizes.size()) - 1;

// The three bezels that frame the graph.
std::array<QWidget*, 3> Bezels(afrmMain& f) { return {f.shpOuterBezel, f.shpMidBezel, f.shpInnerBezel}; }

// The overlay in use is drawn again in the new unit, else the last spectrum.
void RedrawInNewUnit()
{
    // Overlay 0 redraws the spectrum only when a correction array is loaded, and any value other
    // than 0, 1 or 2 draws nothing.
    switch (geFFT_GraphOverlay) {
    case 0: RedrawFFTGraphIfCorrectionLoaded(); break;
    case 1: GraphAnalogDampingCurves(); break;
    case 2: GraphEIAJ_DiscountCurve(); break;
    default: break;
    }
}

} // namespace

// Only syncs the radio buttons to geFFT_DisplayMode: setChecked does not emit clicked, so no click
// handler connected in BuildFlickerControls runs again. A mode outside 0..2 leaves the unit
// buttons as they were.
void ShowFlickerUnitControls()
{
    afrmMain& f = MainForm();
    switch (geFFT_DisplayMode) {
    case 0: f.btnPercent->setChecked(true); break;
    case 1: f.btn_dB->setChecked(true); break;
    case 2: f.btnSignal->setChecked(true); break;
    default: break;
    }
    f.CbxPercent->setVisible(geFFT_DisplayMode == 0);
}

void afrmMain::BuildFlickerControls()
{
    // i is captured by value, so each speed button passes its own index.
    for (int i = kFirstSpeedIndex; i <= kLastSpeedIndex; ++i)
        connect(btnMainFFT_speed[i], &QRadioButton::clicked, this,
                Trapped("btnMainFFT_speed_Click", [i] { btnMainFFT_speed_Click(i); }));
    // Each option button is paired with the name Trapped reports it under and the plain function
    // it runs.
    const std::pair<QRadioButton*, std::pair<const char*, void (*)()>> options[] = {
        {btnMainFFT_SmoothingOn, {"btnMainFFT_SmoothingOn_Click", btnMainFFT_SmoothingOn_Click}},
        {btnMainFFT_SmoothingOff, {"btnMainFFT_SmoothingOff_Click", btnMainFFT_SmoothingOff_Click}},
        {btnMainFFT_CosineOn, {"btnMainFFT_CosineOn_Click", btnMainFFT_CosineOn_Click}},
        {btnMainFFT_CosineOff, {"btnMainFFT_CosineOff_Click", btnMainFFT_CosineOff_Click}},
        {btn_dB, {"btn_dB_Click", btn_dB_Click}},
        {btnPercent, {"btnPercent_Click", btnPercent_Click}},
        {btnSignal, {"btnSignal_Click", btnSignal_Click}},
    };
    for (const auto& [button, handler] : options)
        connect(button, &QRadioButton::clicked, this, Trapped(handler.first, handler.second));
    // A full scale chosen by the user or set from code shows the percent view.
    connect(CbxPercent, &QComboBox::currentIndexChanged, this, Trapped("CbxPercent_Click", CbxPercent_Click));
    // Its height comes with its font, not from the layout table: never squashed at any size.
    KeepHeightForFont(CbxPercent);
    connect(mnuCalFFT, &QAction::triggered, this, Trapped("mnuCalFFT_Click", [this] { mnuCalFFT_Click(); }));
}

void btnMainFFT_speed_Click(int index)
{
    // An index outside the speed buttons keeps the sample size, but the arrays are still cleared.
    if (index >= kFirstSpeedIndex && index <= kLastSpeedIndex)
        gintFlickerSampleSize = kFlickerSpeedSizes[index - kFirstSpeedIndex];
    // A running stream goes on with the new length; the window refills from zeros.
    ClearFlickerArraysAndGraph();
}

// Only the flags change here and nothing is redrawn; the cosine flag is read when the next window
// is transformed.
void btnMainFFT_SmoothingOn_Click() { gbooFlickerSmoothingOn = true; }
void btnMainFFT_SmoothingOff_Click() { gbooFlickerSmoothingOn = false; }
void btnMainFFT_CosineOn_Click() { gbooFFTcosineOn = true; }
void btnMainFFT_CosineOff_Click() { gbooFFTcosineOn = false; }

void btn_dB_Click() { Show_dB(); }
void btnPercent_Click() { ShowPercent(); }
void CbxPercent_Click() { ShowPercent(); }
void btnSignal_Click() { ShowSignal(); }

// Modes follow ShowFlickerUnitControls: 0 is percent, 1 dB and 2 signal. The mode is set before
// the buttons are synced and the overlay redrawn, since both read it.
void Show_dB()
{
    geFFT_DisplayMode = 1;
    ShowFlickerUnitControls();
    RedrawInNewUnit();
}

void ShowPercent()
{
    geFFT_DisplayMode = 0;
    ShowFlickerUnitControls();
    RedrawInNewUnit();
}

void ShowSignal()
{
    geFFT_DisplayMode = 2;
    // The signal view takes no overlay; with 0 set here, a later change of unit redraws only the
    // spectrum.
    geFFT_GraphOverlay = 0;
    ShowFlickerUnitControls();
    MainForm().picPeakList->Pic().Cls();
    RedrawFFTGraphIfCorrectionLoaded();
}

void RedrawFFTGraphIfCorrectionLoaded()
{
    if (IsFFTCorrectionArrayLoaded())
        DrawFFTGraph();
}

void ClearFlickerArraysAndGraph()
{
    // Only row 0 of each per-head array is zeroed; the other heads' rows keep their data.
    gdouFlickerSamples[0].fill(0);
    gdouFlickerFFTWork[0].fill(0);
    gdouFlickerMagnitude[0].fill(0);
    gdouFlickerSpectrum.fill(0);
    MainForm().picPeakList->Pic().Cls();
    MainForm().picFFT->Pic().Cls();
}

void ShowOrHideFFT_rateButtons()
{
    // The option enables the speed buttons or greys them out; they are never hidden.
    for (int i = kFirstSpeedIndex; i <= kLastSpeedIndex; ++i)
        MainForm().btnMainFFT_speed[i]->setEnabled(gbooShowFFT_rateOnMainForm);
}

void ShowOrHideFFT_FFT_smoothingBtnsOnMainForm()
{
    MainForm().btnMainFFT_SmoothingOn->setEnabled(gbooShowFFT_smoothingOnMainForm);
    MainForm().btnMainFFT_SmoothingOff->setEnabled(gbooShowFFT_smoothingOnMainForm);
}

void ShowOrHideFFT_FFT_cosineBtnsOnMainForm()
{
    MainForm().btnMainFFT_CosineOn->setEnabled(gbooShowFFT_cosineOnMainForm);
    MainForm().btnMainFFT_CosineOff->setEnabled(gbooShowFFT_cosineOnMainForm);
}

void afrmMain::HideFFTDisplay()
{
    geFlickerTestSignal = 0;
    mnuSaveEntireFlickerFile->setVisible(false);
    for (QWidget* w : Bezels(*this))
        w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{picFFT, picPeakList, frameFFT_menu, FrameRangeSelect})
        w->hide();
}

void afrmMain::ShowFFTDisplay()
{
    mnuSaveEntireFlickerFile->setVisible(true);
    picFFT->Pic().Cls();
    for (QWidget* w : Bezels(*this))
        w->show();
    picFFT->show();
    picPeakList->show();
    // The stored position is in design twips and is scaled by gsinSizeFactor so it follows the
    // window's size factor.
    SetTwips(frameFFT_menu, TwipsProp::Top, gintFFT_MenuFrameTop * gsinSizeFactor);
    SetTwips(frameFFT_menu, TwipsProp::Left, gintFFT_MenuFrameLeft * gsinSizeFactor);
    frameFFT_menu->show();
    // The unit controls are synced last, after the view is visible.
    FrameRangeSelect->setVisible(gbooShowRangeLockOnMainForm);
    ShowFlickerUnitControls();
}

void afrmMain::mnuCalFFT_Click()
{
    // Measurement stops before the sample size changes and the data are reset after it, so the
    // calibration window opens on a fresh 256-sample window. The message appears only when the
    // size actually changed.
    TurnOffMeasurementProcess();
    if (gintFlickerSampleSize != 256) {
        gintFlickerSampleSize = 256;
        ShowText("resetting flicker sample size to 256", vbOKOnly);
    }
    ResetFFTDataAndScheduleRun();
    frmFFTcal::ShowModal();
}
