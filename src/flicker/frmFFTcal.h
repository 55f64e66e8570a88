#pragma once
// The factory flicker calibration window: runs the flicker stream in calibration mode,
// grabs one set of correction ratios for each of ranges 2, 4 and 6 and stores the three
// sets in the head.
#include "platform/ModalWindow.h"
#include "ui_frmFFTcal.h"

class frmFFTcal : public UnloadOnCloseDialog, public Ui::frmFFTcal {
    Q_OBJECT
public:
    explicit frmFFTcal(QWidget* parent = nullptr);  // shown through ShowModal
    ~frmFFTcal() override;
    // Opens the window modally beside the main window; returns when it has closed.
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmFFTcal* Instance();

    void Form_Load();
    void Form_Unload();
    void btnEraseFFTCalMatrices_Click();
    void btnPercent_Click();
    void btn_dB_Click();
    void StartFFTbtn_Click();
    void btnStopFFT_Click();
    void btnGetRatiosFromHead_Click();
    void btnWhatIsUseFlicker_Click();
    void btnGrabFlickCal_Click();
    void btnStoreAllRatios_Click();

    void EraseFFTCalArraysInPC();
    void SelectDbViewAndUseCalRatio();
    // Selects the correction option (on: use the ratios) and sets the flag with it.
    void SelectUseFlickerCal(bool on);
    // The range box of range 2, 4 or 6 says its ratios were grabbed.
    void ShowGotRange(int range);

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    void PlaceBesideMainWindow();
};
