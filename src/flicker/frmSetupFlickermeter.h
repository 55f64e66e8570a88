#pragma once
// The flicker-meter settings dialog: every flicker option in one modal window. It owns no
// setting: each control presses the main window's own control, calls a main-window
// procedure or writes a shared setting, which the main window keeps across restarts.
#include "platform/ModalWindow.h"
#include "ui_frmSetupFlickermeter.h"

#include <array>

class QRadioButton;

inline bool gbooFrmSetupFlickermeterIsOpen = false;

class frmSetupFlickermeter : public UnloadOnCloseDialog, public Ui::frmSetupFlickermeter {
    Q_OBJECT
public:
    explicit frmSetupFlickermeter(QWidget* parent = nullptr);  // shown through ShowModal
    ~frmSetupFlickermeter() override;
    // Opens the window modally and returns when it has closed.
    static void ShowModal();
    // The loaded window, or nullptr.
    static frmSetupFlickermeter* Instance();

    std::array<QRadioButton*, 3> BtnShowIntegratedFlicker{};   // giFlickerList
    std::array<QRadioButton*, 9> BtnPP_FlickerAveraging{};     // giFlickerAveragingMode
    std::array<QRadioButton*, 6> BtnFFT_test{};                // geFlickerTestSignal

    void Form_Load();
    void Form_Unload();

    void btnFlickerSample_Click(int speedIndex);   // the main window's speed option 5..9
    void btnShowFFT_rateOnMainFormYes_Click();
    void btnShowFFT_rateOnMainFormNo_Click();
    void btnEIAJ_on_Click();
    void BtnOlvan2EIAJStd_Click();
    void BtnCustomFFT_Array_on_Click();
    void btnEIAJ_off_Click();
    void btnGraphEIAJ_discount_Click();
    void BtnLockFreqRolloffOnMainFormYes_Click();
    void BtnLockFreqRolloffOnMainFormNo_Click();
    void btnFlickerCosineFilterYes_Click();
    void btnFlickerCosineFilterNo_Click();
    void btnEnableFlickerCosineOnMainFormYes_Click();
    void btnEnableFlickerCosineOnMainFormNo_Click();
    void btnFlickerSmoothingYes_Click();
    void btnFlickerSmoothingNo_Click();
    void btnShowFFT_smoothingOnMainFormYes_Click();
    void btnShowFFT_smoothingOnMainFormNo_Click();
    void btnRangeLockShowYes_Click();
    void btnRangeLockShowNo_Click();
    void BtnShowIntegratedFlicker_Click(int index);
    void BtnPP_FlickerAveraging_Click(int index);
    void btnYesFlickerOKNoPassJudgement_Click();
    void btnNoFlickerOKNoPassJudgement_Click();
    void textMaxFlickerAllowed_Change();
    void BtnFFT_test_Click(int index);
    void btn200percent_Click();
    void btnPercentFromSetupTest_Click();
    void btn_dB_fromTestSetup_Click();
    void btn_sig_fromTestSetup_Click();
    void btnHoldFromFlickerTest_Click();
    void btnRunFlicker_Click();
    void btnGraphTheAnalogDampingCurves_Click();
    void btnClose_Click();

    // Takes the custom band from its boxes, each checked against its range.
    void ApplyCustomDiscountBand();
    void ShowOrHideAveragingFrame();

protected:
    void UnloadOnClose() override { Form_Unload(); }

private:
    void ConnectControls();
    // The sample-size options, in the order of kFlickerSpeedSizes.
    std::array<QRadioButton*, 5> SampleButtons() const;
    void ShowExplainationWindow(long topic);
    void ChooseDiscountCurve(long choice);
    void ShowCustomBandBoxes(bool show);
    double m_douMaxFlickerAllowed = 0;   // the limit as typed, taken over on closing
    bool m_booLoading = false;           // Form_Load selects the options from the settings
};
