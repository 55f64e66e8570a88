// The main window's flicker procedures: starting a run, the discount button.
#include "flicker/frmFlickerSigmaTest.h"
#include "flicker/modEIAJ_initialize.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFTcal.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "platform/Controls.h"
#include "platform/PictureBox.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

void SetDiscountCaption(const QString& caption) { MainForm().btnEIAJ_Discount->setText(caption); }

} // namespace

QString TellMeCurrentFFT_Rolloff_Type()
{
    // Choice 1 is the maker's name with "2" appended. Any value other than 0, 1 or 2 gives an
    // empty string, so the button then reads " Rolloff On".
    switch (geFFT_Rolloff_Array_Choice) {
    case 0:
        return "EIAJ";
    case 1:
        return gstrMakerName + "2";
    case 2:
        return "Custom";
    default:
        return QString();
    }
}

void LockOrUnlockFreqRolloffOnMainForm()
{
    // The button stays disabled for as long as the lock flag is set.
    MainForm().btnEIAJ_Discount->setEnabled(!gbooLockFreqRolloffOnMainForm);
}

void TurnFFT_Discount_Off()
{
    // Turning the discount off only changes the flag and the caption; the weights are left as they
    // are.
    gbooFFT_Rolloff_On = false;
    SetDiscountCaption(TellMeCurrentFFT_Rolloff_Type() + " Rolloff Off");
}

void TurnFFT_Discount_On()
{
    gbooFFT_Rolloff_On = true;
    // For the custom choice the caption shows the Hz range, for example "Showing 5-60 Hz".
    if (geFFT_Rolloff_Array_Choice == 2)
        SetDiscountCaption("Showing " + QString::number(gintBeginningFFT_CustomDiscount) + "-"
                           + QString::number(gintEndingFFT_CustomDiscount) + " Hz");
    else
        SetDiscountCaption(TellMeCurrentFFT_Rolloff_Type() + " Rolloff On");
    // The weights are rebuilt on every switch-on, so a changed choice or range takes effect.
    BuildFFT_RolloffArray();
}

void UpdateEIAJ_Discount()
{
    // Re-applies the current state, which refreshes the caption and the weights without toggling.
    if (gbooFFT_Rolloff_On)
        TurnFFT_Discount_On();
    else
        TurnFFT_Discount_Off();
}

void btnEIAJ_Discount_Click()
{
    gbooFFT_Rolloff_On = !gbooFFT_Rolloff_On;
    UpdateEIAJ_Discount();
}

void RunFlickerMeasureNotSignal()
{
    afrmMain& f = MainForm();
    const int speed = FlickerSpeedOption(FlickerWindowSize());
    // The speed, smoothing and cosine buttons are selected to match the globals, and each one's
    // click handler runs with it.
    SelectOption(f.btnMainFFT_speed[speed], [speed] { btnMainFFT_speed_Click(speed); });
    if (gbooFlickerSmoothingOn)
        SelectOption(f.btnMainFFT_SmoothingOn, btnMainFFT_SmoothingOn_Click);
    else
        SelectOption(f.btnMainFFT_SmoothingOff, btnMainFFT_SmoothingOff_Click);
    if (gbooFFTcosineOn)
        SelectOption(f.btnMainFFT_CosineOn, btnMainFFT_CosineOn_Click);
    else
        SelectOption(f.btnMainFFT_CosineOff, btnMainFFT_CosineOff_Click);
    // A measured run draws no overlay, and a raw-signal view becomes the dB view.
    geFFT_GraphOverlay = 0;
    if (geFFT_DisplayMode == 2)
        geFFT_DisplayMode = 1;
    ReRunFFT_or_Signal_if_No_QV_and_If_ArraysLoaded_OtherwiseGetFFT_Array();
}

void ReRunFFT_or_Signal_if_No_QV_and_If_ArraysLoaded_OtherwiseGetFFT_Array()
{
    // On a QV unit nothing is stopped or run.
    if (MainForm().CheckForQVandDisableFlicker()) {
        ShowText("Flicker Feature not available on a QV unit.", vbOKOnly);
        return;
    }
    // The flicker window is shown even when the tables are not loaded, and a run is scheduled only
    // when they are.
    StopFFTandShowFFTWindow();
    if (IsFFTCorrectionArrayLoaded())
        ResetFFTDataAndScheduleRun();
}

void StopFFTandShowFFTWindow()
{
    afrmMain& f = MainForm();
    gbooFFT_WindowShowing = true;
    // Measuring stops before the displays are swapped and the graph geometry is reset for the
    // flicker view.
    f.TurnOffMeasurementProcess();
    gbooFlickerRunning = false;
    f.HideColorMeasurementDisplay();
    f.ShowFFTDisplay();
    f.picPeakList->Pic().Cls();
    InitFlickerGraphGeometry();
}

bool IsFFTCorrectionArrayLoaded()
{
    // Missing calibration arrays, matrix or start-up string restart the program, and no run
    // starts.
    if (!gbooFFT_CalArraysLoaded || !gbooMatrixLoaded || !gbooStartupStringReceived) {
        MainForm().RestartProgram();
        return false;
    }
    // The sigma test measures the raw samples: its runs start whatever the tables say.
    if (gbooFFTcalModeRunning || gbooFlickerSigmaTestOpen)
        return true;
    // Outside the calibration and sigma-test runs, the tables must pass VerifyFFTCalArrays. If
    // they fail, the user is told and the program restarts to download them.
    if (VerifyFFTCalArrays(0))
        return true;
    ShowText("The FFT correction array is not loaded from the colorimeter.\rAttempting to download the FFT correction array.",
             vbOKOnly);
    MainForm().RestartProgram();
    return false;
}

