/*
 * Ties every option of the flickermeter setup window to a global setting and has the main window
 * apply it, by showing, hiding or locking its buttons or by selecting its own speed, cosine and
 * smoothing options. Form_Load copies the current settings into the controls by selecting each
 * option together with its click, with m_booLoading set so clicks that would reach the head or
 * start a run are skipped. Typed values are read back later: the maximum flicker when the window
 * unloads, the custom band edges on unload and before a run. On unload the test signal is also
 * reset and the open flag and g_instance are cleared.
 */
#include "flicker/frmSetupFlickermeter.h"

#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/frmExplaination.h"
#include "platform/AppVersion.h"
#include "platform/Controls.h"
#include "platform/DesktopMark.h"
#include "platform/ModalWindow.h"

#include <QComboBox>
#include <QRadioButton>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// The loaded window, or nullptr; set in Form_Load and cleared by Form_Unload or the destructor.
frmSetupFlickermeter* g_instance = nullptr;

constexpr int kFullScale200Percent = 5;   // the sixth entry of the main window's full-scale box

// A lock of the main window's buttons: the setting, then the main window applies it.
void SetLock(bool& setting, bool value, void (*apply)())
{
    // The setting is written before apply runs, so the main window reads the new value.
    setting = value;
    apply();
}

using Click = void (frmSetupFlickermeter::*)();

// Selects the Yes or the No option of a pair as the setting says, running its click.
void SelectYesNo(frmSetupFlickermeter* w, bool yes, QRadioButton* yesButton, Click yesClick, QRadioButton* noButton,
                 Click noClick)
{
    // The option and its click come from the same choice, so the click that runs always matches
    // the option shown.
    const Click click = yes ? yesClick : noClick;
    SelectOption(yes ? yesButton : noButton, [w, click] { (w->*click)(); });
}

// The whole-number part of a typed value that passes its range check, else nothing.
std::optional<int> WholeHzInRange(double typed, int low, int high)
{
    // Truncation is toward zero: 100.7 becomes 100 and passes a high of 100. The negated test also
    // refuses NaN, for which every comparison is false.
    const double v = std::trunc(typed);
    if (!(v >= low && v <= high))
        return std::nullopt;
    return int(v);
}

// An edge of the custom band (low to 100 Hz) typed in its box: a text that is no number keeps
// the last value; a number out of range is said and set to `reset`.
void ApplyBandEdge(QLineEdit* box, const QString& boxName, int& setting, int low, int reset, const QString& rangeMessage)
{
    // The current setting is the default; if the reader refuses the text, the setting stays as it
    // was.
    double typed = setting;
    if (!ReadTypedBox(box, boxName, typed))
        return;
    const std::optional<int> hz = WholeHzInRange(typed, low, 100);
    if (!hz) {
        ShowText(rangeMessage, vbOKOnly);
        // Example for the ending edge (low 0, reset 100): a typed 150 fails the range check, the
        // message shows, the box reads "100" and the setting becomes 100, so box and setting
        // agree.
        box->setText(QString::number(reset));
    }
    setting = hz.value_or(reset);
}

} // namespace

frmSetupFlickermeter* frmSetupFlickermeter::Instance() { return g_instance; }

void frmSetupFlickermeter::ShowModal() { ShowNewModal(g_instance); }

frmSetupFlickermeter::frmSetupFlickermeter(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    CaptionsInDesktopMark(this);
    setWindowFlags(kWindowWithoutMinMax);
    // Index i of each group is the value stored for it (giFlickerList, giFlickerAveragingMode,
    // geFlickerTestSignal), as Form_Load and the clicks use it.
    BtnShowIntegratedFlicker = {BtnShowIntegratedFlicker_0, BtnShowIntegratedFlicker_1, BtnShowIntegratedFlicker_2};
    BtnPP_FlickerAveraging = {BtnPP_FlickerAveraging_0, BtnPP_FlickerAveraging_1, BtnPP_FlickerAveraging_2,
                              BtnPP_FlickerAveraging_3, BtnPP_FlickerAveraging_4, BtnPP_FlickerAveraging_5,
                              BtnPP_FlickerAveraging_6, BtnPP_FlickerAveraging_7, BtnPP_FlickerAveraging_8};
    BtnFFT_test = {BtnFFT_test_0, BtnFFT_test_1, BtnFFT_test_2, BtnFFT_test_3, BtnFFT_test_4, BtnFFT_test_5};
    ConnectControls();
}

std::array<QRadioButton*, 5> frmSetupFlickermeter::SampleButtons() const
{
    // Entry k goes with kFlickerSpeedSizes[k] and with the main window's speed option
    // kFirstFlickerSpeedOption + k; the order must stay in step with both.
    return {btnFlickerSample512, btnFlickerSample256, btnFlickerSample128, btnFlickerSample64, btnFlickerSample32};
}

frmSetupFlickermeter::~frmSetupFlickermeter()
{
    // Only the flags are cleared here; the typed values are not read back as Form_Unload would.
    if (g_instance == this) {   // gone without closing: no longer open all the same
        g_instance = nullptr;
        gbooFrmSetupFlickermeterIsOpen = false;
    }
}

void frmSetupFlickermeter::ConnectControls()
{
    // Handlers trap their own failures: nothing may cross the event loop.
    auto on = [this](QAbstractButton* b, const char* name, std::function<void()> handler) {
        connect(b, &QAbstractButton::clicked, this, Trapped(name, std::move(handler)));
    };
    const auto sampleButtons = SampleButtons();
    for (int k = 0; k < int(sampleButtons.size()); ++k) {
        // Example: the third button, k = 2, runs speed option kFirstFlickerSpeedOption + 2.
        const int speed = kFirstFlickerSpeedOption + k;
        on(sampleButtons[k], "btnFlickerSample_Click", [this, speed] { btnFlickerSample_Click(speed); });
    }
    for (int i = 0; i < int(BtnShowIntegratedFlicker.size()); ++i)
        on(BtnShowIntegratedFlicker[i], "BtnShowIntegratedFlicker_Click",
           [this, i] { BtnShowIntegratedFlicker_Click(i); });
    for (int i = 0; i < int(BtnPP_FlickerAveraging.size()); ++i)
        on(BtnPP_FlickerAveraging[i], "BtnPP_FlickerAveraging_Click", [this, i] { BtnPP_FlickerAveraging_Click(i); });
    for (int i = 0; i < int(BtnFFT_test.size()); ++i)
        on(BtnFFT_test[i], "BtnFFT_test_Click", [this, i] { BtnFFT_test_Click(i); });

// Stringizes the control's name plus "_Click" as the trap name and pastes the member to call:
// ON(btnEIAJ_on) runs btnEIAJ_on_Click under the name "btnEIAJ_on_Click".
#define ON(control) on(control, #control "_Click", [this] { control##_Click(); })
    ON(btnShowFFT_rateOnMainFormYes);
    ON(btnShowFFT_rateOnMainFormNo);
    ON(btnEIAJ_on);
    ON(BtnOlvan2EIAJStd);
    ON(BtnCustomFFT_Array_on);
    ON(btnEIAJ_off);
    ON(btnGraphEIAJ_discount);
    ON(BtnLockFreqRolloffOnMainFormYes);
    ON(BtnLockFreqRolloffOnMainFormNo);
    ON(btnFlickerCosineFilterYes);
    ON(btnFlickerCosineFilterNo);
    ON(btnEnableFlickerCosineOnMainFormYes);
    ON(btnEnableFlickerCosineOnMainFormNo);
    ON(btnFlickerSmoothingYes);
    ON(btnFlickerSmoothingNo);
    ON(btnShowFFT_smoothingOnMainFormYes);
    ON(btnShowFFT_smoothingOnMainFormNo);
    ON(btnRangeLockShowYes);
    ON(btnRangeLockShowNo);
    ON(btnYesFlickerOKNoPassJudgement);
    ON(btnNoFlickerOKNoPassJudgement);
    ON(btn200percent);
    ON(btnPercentFromSetupTest);
    ON(btn_dB_fromTestSetup);
    ON(btn_sig_fromTestSetup);
    ON(btnHoldFromFlickerTest);
    ON(btnRunFlicker);
    ON(btnGraphTheAnalogDampingCurves);
#undef ON
    // The close button traps failures under its own message, not under a click name.
    connect(btnClose, &QPushButton::clicked, this,
            TrapFailures("error in subroutine btnClose_frmSetupFlickermeter", [this] { btnClose_Click(); }));
    // textChanged fires on every edit and also on the setText in Form_Load.
    connect(textMaxFlickerAllowed, &QLineEdit::textChanged, this,
            Trapped("textMaxFlickerAllowed_Change", [this] { textMaxFlickerAllowed_Change(); }));

    // Each explanation button and its topic; the trap name is built from the button's object name.
    const std::pair<QPushButton*, long> explanations[] = {
        {btnShowExplainationOfTopThreeFlickerList, ExplainFlickerList},
        {btnShowInverseFlickerExplaination, ExplainInverseFlicker},
        {btnFlickerSmoothingExplaination, ExplainFlickerSmoothing},
        {btnFreqRolloffExplain, ExplainFreqRolloff},
        {btnFFT_TestExplain, ExplainSignalInjectionTest},
        {btnFlickerCosineExplaination, ExplainCosineSmoothing},
        {btnRangeLockExplain, ExplainRangeLock},
        {btnExplainFlickerMeasMethods, ExplainFlickerMeasMethods},
    };
    for (const auto& explanation : explanations) {
        const long topic = explanation.second;
        connect(explanation.first, &QPushButton::clicked, this,
                Trapped(explanation.first->objectName() + "_Click",
                        [this, topic] { ShowExplainationWindow(topic); }));
    }
}

void frmSetupFlickermeter::Form_Load()
{
    MarkLoaded();
    g_instance = this;
    gbooFrmSetupFlickermeterIsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Setup Flickermeter"));
    FrameLimitSpec->setFlat(true);

    // Each selection runs its click, which re-applies the setting; what would reach the
    // head or start a run is left out while loading.
    m_booLoading = true;
    // Only the button whose size equals the current sample size is selected; if no size matches,
    // none is.
    for (int k = 0; k < int(kFlickerSpeedSizes.size()); ++k) {
        if (kFlickerSpeedSizes[k] == gintFlickerSampleSize) {
            const int speed = kFirstFlickerSpeedOption + k;
            SelectOption(SampleButtons()[k], [this, speed] { btnFlickerSample_Click(speed); });
        }
    }

    // Read back when typed: the desktop's mark and no grouping.
    textMaxFlickerAllowed->setText((gdouMaxFlickerValue < 0 ? "" : " ") + EditableText(gdouMaxFlickerValue));
    // Set after setText, so the value kept is the stored one whatever the reader makes of the
    // shown text.
    m_douMaxFlickerAllowed = gdouMaxFlickerValue;

// Pastes "_Click" onto both button names to get the member clicks handed to SelectYesNo.
#define YES_NO(setting, yes, no) \
    SelectYesNo(this, setting, yes, &frmSetupFlickermeter::yes##_Click, no, &frmSetupFlickermeter::no##_Click)
    YES_NO(gbooShowFlickerOKNoPass, btnYesFlickerOKNoPassJudgement, btnNoFlickerOKNoPassJudgement);
    (gbooMaxFlickerPercentMode ? btnGoNoGoPercent : btnGoNoGo_dB)->setChecked(true);
    FrameLimitSpec->setVisible(gbooShowFlickerOKNoPass);

    // Hidden first; only the custom choice shows the band boxes again through ChooseDiscountCurve.
    ShowCustomBandBoxes(false);
    if (!gbooFFT_Rolloff_On) {
        SelectOption(btnEIAJ_off, [this] { btnEIAJ_off_Click(); });
    } else {
        // A choice outside 0..2 selects no option and leaves the band boxes hidden.
        switch (geFFT_Rolloff_Array_Choice) {
        case 0: SelectOption(btnEIAJ_on, [this] { btnEIAJ_on_Click(); }); break;
        case 1: SelectOption(BtnOlvan2EIAJStd, [this] { BtnOlvan2EIAJStd_Click(); }); break;
        case 2: SelectOption(BtnCustomFFT_Array_on, [this] { BtnCustomFFT_Array_on_Click(); }); break;
        default: break;
        }
    }

    YES_NO(gbooFlickerSmoothingOn, btnFlickerSmoothingYes, btnFlickerSmoothingNo);
    YES_NO(gbooShowFFT_smoothingOnMainForm, btnShowFFT_smoothingOnMainFormYes, btnShowFFT_smoothingOnMainFormNo);
    YES_NO(gbooShowFFT_rateOnMainForm, btnShowFFT_rateOnMainFormYes, btnShowFFT_rateOnMainFormNo);
    YES_NO(gbooShowFFT_cosineOnMainForm, btnEnableFlickerCosineOnMainFormYes, btnEnableFlickerCosineOnMainFormNo);
    YES_NO(gbooLockFreqRolloffOnMainForm, BtnLockFreqRolloffOnMainFormYes, BtnLockFreqRolloffOnMainFormNo);
    YES_NO(gbooFFTcosineOn, btnFlickerCosineFilterYes, btnFlickerCosineFilterNo);
    YES_NO(gbooShowRangeLockOnMainForm, btnRangeLockShowYes, btnRangeLockShowNo);
#undef YES_NO

    // A stored index outside the group selects nothing rather than reaching past the array.
    if (giFlickerList >= 0 && giFlickerList < int(BtnShowIntegratedFlicker.size())) {
        const int list = giFlickerList;
        SelectOption(BtnShowIntegratedFlicker[list], [this, list] { BtnShowIntegratedFlicker_Click(list); });
    }
    // Run before and apart from the selection, so the frame matches giFlickerList even when its
    // index selects no button.
    ShowOrHideAveragingFrame();
    if (giFlickerAveragingMode >= 0 && giFlickerAveragingMode < int(BtnPP_FlickerAveraging.size())) {
        const int mode = giFlickerAveragingMode;
        SelectOption(BtnPP_FlickerAveraging[mode], [this, mode] { BtnPP_FlickerAveraging_Click(mode); });
    }

    // Shown as stored; they are read back only on unload or before a run.
    TextBeginningCustomFFT_Discount->setText(QString::number(gintBeginningFFT_CustomDiscount));
    TextEndingCustomFFT_Discount->setText(QString::number(gintEndingFFT_CustomDiscount));
    // While loading, the test signal's click stores the index and resets the sweep but starts no
    // run.
    if (geFlickerTestSignal >= 0 && geFlickerTestSignal < long(BtnFFT_test.size())) {
        const int signal = int(geFlickerTestSignal);
        SelectOption(BtnFFT_test[signal], [this, signal] { BtnFFT_test_Click(signal); });
    }
    m_booLoading = false;
}

void frmSetupFlickermeter::Form_Unload()
{
    // Read first, because the check of the typed maximum depends on the mode.
    gbooMaxFlickerPercentMode = btnGoNoGoPercent->isChecked();
    const QString typed = textMaxFlickerAllowed->text();
    // A refused text is said and the stored maximum kept. In dB mode any number is taken; in
    // percent mode only a positive one, so a typed 0 there becomes 0.001, while a typed -3 in dB
    // mode is kept.
    if (!TypedNumber(typed)) {
        ShowText(RefusedNumberMessage("the maximum flicker allowed", typed), vbOKOnly);
    } else if (m_douMaxFlickerAllowed > 0 || !gbooMaxFlickerPercentMode) {
        gdouMaxFlickerValue = m_douMaxFlickerAllowed;
    } else {
        ShowText(WithDesktopMark("The maximum flicker value of zero or negative percent is not legal and will be changed to .001%"),
                 vbOKOnly);
        gdouMaxFlickerValue = 0.001;
    }
    ApplyCustomDiscountBand();
    // The next opening therefore selects the first test signal.
    geFlickerTestSignal = 0;
    gbooFrmSetupFlickermeterIsOpen = false;
    if (g_instance == this)
        g_instance = nullptr;
}

void frmSetupFlickermeter::btnClose_Click() { close(); }

void frmSetupFlickermeter::ShowExplainationWindow(long topic)
{
    // The topic is handed to the explanation window through geExplainationText before it opens.
    geExplainationText = topic;
    frmExplaination::ShowModal();
}

// ---- sample size and the main window's locks ----

void frmSetupFlickermeter::btnFlickerSample_Click(int speedIndex)
{
    const int i = speedIndex;
    // The main window's own speed option is selected and clicked; at checks the index against its
    // option array.
    SelectOption(MainForm().btnMainFFT_speed.at(i), [i] { btnMainFFT_speed_Click(i); });
}

void frmSetupFlickermeter::btnShowFFT_rateOnMainFormYes_Click() { SetLock(gbooShowFFT_rateOnMainForm, true, ShowOrHideFFT_rateButtons); }
void frmSetupFlickermeter::btnShowFFT_rateOnMainFormNo_Click() { SetLock(gbooShowFFT_rateOnMainForm, false, ShowOrHideFFT_rateButtons); }

void frmSetupFlickermeter::btnShowFFT_smoothingOnMainFormYes_Click()
{
    SetLock(gbooShowFFT_smoothingOnMainForm, true, ShowOrHideFFT_FFT_smoothingBtnsOnMainForm);
}

void frmSetupFlickermeter::btnShowFFT_smoothingOnMainFormNo_Click()
{
    SetLock(gbooShowFFT_smoothingOnMainForm, false, ShowOrHideFFT_FFT_smoothingBtnsOnMainForm);
}

void frmSetupFlickermeter::btnEnableFlickerCosineOnMainFormYes_Click()
{
    SetLock(gbooShowFFT_cosineOnMainForm, true, ShowOrHideFFT_FFT_cosineBtnsOnMainForm);
}

void frmSetupFlickermeter::btnEnableFlickerCosineOnMainFormNo_Click()
{
    SetLock(gbooShowFFT_cosineOnMainForm, false, ShowOrHideFFT_FFT_cosineBtnsOnMainForm);
}

void frmSetupFlickermeter::BtnLockFreqRolloffOnMainFormYes_Click()
{
    SetLock(gbooLockFreqRolloffOnMainForm, true, LockOrUnlockFreqRolloffOnMainForm);
}

void frmSetupFlickermeter::BtnLockFreqRolloffOnMainFormNo_Click()
{
    SetLock(gbooLockFreqRolloffOnMainForm, false, LockOrUnlockFreqRolloffOnMainForm);
}

// ---- frequency discount ----

void frmSetupFlickermeter::ShowCustomBandBoxes(bool show)
{
    // The five widgets that belong to the custom band, shown or hidden together.
    for (QWidget* w : std::initializer_list<QWidget*>{TextBeginningCustomFFT_Discount, TextEndingCustomFFT_Discount,
                                                      LabelCustomLow, LabelCustomHigh, LabelCustomHz})
        w->setVisible(show);
}

void frmSetupFlickermeter::ChooseDiscountCurve(long choice)
{
    // The choice is stored before the discount is turned on; only choice 2 shows the band boxes.
    geFFT_Rolloff_Array_Choice = choice;
    ShowCustomBandBoxes(choice == 2);
    TurnFFT_Discount_On();
}

void frmSetupFlickermeter::btnEIAJ_on_Click() { ChooseDiscountCurve(0); }
void frmSetupFlickermeter::BtnOlvan2EIAJStd_Click() { ChooseDiscountCurve(1); }
void frmSetupFlickermeter::BtnCustomFFT_Array_on_Click() { ChooseDiscountCurve(2); }

void frmSetupFlickermeter::btnEIAJ_off_Click()
{
    gbooFFT_Rolloff_On = false;
    ShowCustomBandBoxes(false);
    TurnFFT_Discount_Off();
}

void frmSetupFlickermeter::btnGraphEIAJ_discount_Click()
{
    // With the rolloff off there is nothing to draw, so a message shows instead of the graph.
    if (!gbooFFT_Rolloff_On) {
        ShowText("The Frequency Discount Rolloff is off. No higher frequencies are discounted.", vbOKOnly);
        return;
    }
    GraphEIAJ_DiscountCurve();
}

void frmSetupFlickermeter::ApplyCustomDiscountBand()
{
    // Any exception while reading or applying the edges is shown with one message, and the steps
    // after it are skipped.
    try {
        // The beginning edge must be 1..100 and falls back to 1; the ending edge must be 0..100
        // and falls back to 100.
        ApplyBandEdge(TextBeginningCustomFFT_Discount, "the beginning custom FFT Hz", gintBeginningFFT_CustomDiscount, 1, 1,
                      "Beginning Custom FFT Hz value must be between 1 and 100 Hz");
        ApplyBandEdge(TextEndingCustomFFT_Discount, "the ending custom FFT Hz", gintEndingFFT_CustomDiscount, 0, 100,
                      "Ending Custom FFT Hz value must be between 0 and 100 Hz");
        gbooFrmSetupFlickermeterIsOpen = false;
        UpdateEIAJ_Discount();
    } catch (...) {
        ShowText("error converting Beginning or Ending Custom FFT Hz from Text", vbOKOnly);
    }
}

// ---- cosine window and smoothing: the main window's own options ----

void frmSetupFlickermeter::btnFlickerCosineFilterYes_Click()
{
    // The cosine and smoothing options are the main window's own; these clicks select them there
    // and run their clicks.
    SelectOption(MainForm().btnMainFFT_CosineOn, btnMainFFT_CosineOn_Click);
}

void frmSetupFlickermeter::btnFlickerCosineFilterNo_Click()
{
    SelectOption(MainForm().btnMainFFT_CosineOff, btnMainFFT_CosineOff_Click);
}

void frmSetupFlickermeter::btnFlickerSmoothingYes_Click()
{
    SelectOption(MainForm().btnMainFFT_SmoothingOn, btnMainFFT_SmoothingOn_Click);
}

void frmSetupFlickermeter::btnFlickerSmoothingNo_Click()
{
    SelectOption(MainForm().btnMainFFT_SmoothingOff, btnMainFFT_SmoothingOff_Click);
}

// ---- range lock ----

void frmSetupFlickermeter::btnRangeLockShowYes_Click()
{
    gbooShowRangeLockOnMainForm = true;
    // The range frame is shown only while the FFT window shows, but hidden on No in every case.
    if (gbooFFT_WindowShowing)
        MainForm().FrameRangeSelect->show();
}

void frmSetupFlickermeter::btnRangeLockShowNo_Click()
{
    gbooShowRangeLockOnMainForm = false;
    afrmMain& f = MainForm();
    f.FrameRangeSelect->hide();
    // While loading, only the frame is hidden; no command reaches the head.
    if (m_booLoading)
        return;
    // Back to automatic ranging; the head ends a stream on it, and its answer is awaited by nobody.
    f.SendAutoRangeCmd();
    // The main window's first range option is selected, in step with the command just sent.
    f.SetRangeOption(0);
}

// ---- flicker list, averaging and the pass/no-pass judgement ----

void frmSetupFlickermeter::BtnShowIntegratedFlicker_Click(int index)
{
    giFlickerList = index;
    // The averaging frame shows only for list 1.
    ShowOrHideAveragingFrame();
}

void frmSetupFlickermeter::ShowOrHideAveragingFrame() { FrameFlickerAverageMode->setVisible(giFlickerList == 1); }

void frmSetupFlickermeter::BtnPP_FlickerAveraging_Click(int index)
{
    giFlickerAveragingMode = index;
    // A new averaging mode starts counting from zero.
    gintPP_FlickerAverageCount = 0;
}

void frmSetupFlickermeter::btnYesFlickerOKNoPassJudgement_Click()
{
    gbooShowFlickerOKNoPass = true;
    FrameLimitSpec->show();
}

void frmSetupFlickermeter::btnNoFlickerOKNoPassJudgement_Click()
{
    gbooShowFlickerOKNoPass = false;
    FrameLimitSpec->hide();
}

void frmSetupFlickermeter::textMaxFlickerAllowed_Change()
{
    // A text the reader refuses changes nothing; it is said when the window closes.
    if (const std::optional<double> v = TypedNumber(textMaxFlickerAllowed->text()))
        m_douMaxFlickerAllowed = *v;
}

// ---- test signals and the graph's unit ----

void frmSetupFlickermeter::BtnFFT_test_Click(int index)
{
    // Each chosen test signal starts its sweep from zero.
    gsinTestSignalSweep = 0;
    geFlickerTestSignal = index;
    if (!m_booLoading)
        RunFlickerMeasureNotSignal();
}

void frmSetupFlickermeter::btn200percent_Click()
{
    QComboBox* box = MainForm().CbxPercent;
    // Choosing the entry shows the percent view, also when it was chosen already.
    if (box->currentIndex() == kFullScale200Percent)
        CbxPercent_Click();
    else
        box->setCurrentIndex(kFullScale200Percent);
}
void frmSetupFlickermeter::btnPercentFromSetupTest_Click() { ShowPercent(); }
void frmSetupFlickermeter::btn_dB_fromTestSetup_Click() { Show_dB(); }
void frmSetupFlickermeter::btn_sig_fromTestSetup_Click() { ShowSignal(); }
// Forwards to the main window's hold button.
void frmSetupFlickermeter::btnHoldFromFlickerTest_Click() { MainForm().btnHold_Click(); }

void frmSetupFlickermeter::btnRunFlicker_Click()
{
    // The typed band edges are applied first so the run uses them.
    ApplyCustomDiscountBand();
    RunFlickerMeasureNotSignal();
}

void frmSetupFlickermeter::btnGraphTheAnalogDampingCurves_Click() { GraphAnalogDampingCurves(); }
