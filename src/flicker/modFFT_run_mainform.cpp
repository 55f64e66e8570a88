// The main window's flicker procedures: starting a run, the discount button.
#include "flicker/modEIAJ_initialize.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFTcal.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"

#include <QPushButton>

namespace {

// The discount button lives on the main window's form; found by its name.
QPushButton* DiscountButton() { return MainForm().findChild<QPushButton*>("btnEIAJ_Discount"); }

void SetDiscountCaption(const QString& caption)
{
    if (QPushButton* b = DiscountButton())
        b->setText(caption);
}

} // namespace

QString TellMeCurrentFFT_Rolloff_Type()
{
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
    if (QPushButton* b = DiscountButton())
        b->setEnabled(!gbooLockFreqRolloffOnMainForm);
}

void TurnFFT_Discount_Off()
{
    gbooFFT_Rolloff_On = false;
    SetDiscountCaption(TellMeCurrentFFT_Rolloff_Type() + " Rolloff Off");
}

void TurnFFT_Discount_On()
{
    gbooFFT_Rolloff_On = true;
    if (geFFT_Rolloff_Array_Choice == 2)
        SetDiscountCaption("Showing " + QString::number(gintBeginningFFT_CustomDiscount) + "-"
                           + QString::number(gintEndingFFT_CustomDiscount) + " Hz");
    else
        SetDiscountCaption(TellMeCurrentFFT_Rolloff_Type() + " Rolloff On");
    BuildFFT_RolloffArray();
}

void UpdateEIAJ_Discount()
{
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
    switch (FlickerWindowSize()) {
    case 512: btnMainFFT_speed_Click(5); break;
    case 256: btnMainFFT_speed_Click(6); break;
    case 128: btnMainFFT_speed_Click(7); break;
    case 64: btnMainFFT_speed_Click(8); break;
    default: btnMainFFT_speed_Click(9); break;
    }
    if (gbooFlickerSmoothingOn)
        btnMainFFT_SmoothingOn_Click();
    else
        btnMainFFT_SmoothingOff_Click();
    if (gbooFFTcosineOn)
        btnMainFFT_CosineOn_Click();
    else
        btnMainFFT_CosineOff_Click();
    geFFT_GraphOverlay = 0;
    if (geFFT_DisplayMode == 2)
        geFFT_DisplayMode = 1;
    ReRunFFT_or_Signal_if_No_QV_and_If_ArraysLoaded_OtherwiseGetFFT_Array();
}

void ReRunFFT_or_Signal_if_No_QV_and_If_ArraysLoaded_OtherwiseGetFFT_Array()
{
    if (MainForm().CheckForQVandDisableFlicker()) {
        ShowText("Flicker Feature not available on a QV unit.", vbOKOnly);
        return;
    }
    StopFFTandShowFFTWindow();
    if (IsFFTCorrectionArrayLoaded())
        ResetFFTDataAndScheduleRun();
}

void StopFFTandShowFFTWindow()
{
    afrmMain& f = MainForm();
    gbooFFT_WindowShowing = true;
    f.TurnOffMeasurementProcess();
    gbooFlickerRunning = false;
    f.HideColorMeasurementDisplay();
    f.ShowFFTDisplay();
    InitFlickerGraphGeometry();
}

bool IsFFTCorrectionArrayLoaded()
{
    if (!gbooFFT_CalArraysLoaded || !gbooMatrixLoaded || !gbooStartupStringReceived) {
        MainForm().RestartProgram();
        return false;
    }
    if (gbooFFTcalModeRunning)
        return true;
    if (VerifyFFTCalArrays(0))
        return true;
    ShowText("The FFT correction array is not loaded from the colorimeter.\rAttempting to download the FFT correction array.",
             vbOKOnly);
    MainForm().RestartProgram();
    return false;
}

// The flicker view's controls come with it; until then these have nothing to draw or select.
void PrintOnFlickerGraph(double, double, const QString&) {}
void btnMainFFT_speed_Click(int) {}
void btnMainFFT_SmoothingOn_Click() {}
void btnMainFFT_SmoothingOff_Click() {}
void btnMainFFT_CosineOn_Click() {}
void btnMainFFT_CosineOff_Click() {}
void ShowOrHideFFT_rateButtons() {}
void ShowOrHideFFT_FFT_cosineBtnsOnMainForm() {}
void ShowOrHideFFT_FFT_smoothingBtnsOnMainForm() {}
