// The gamma window's Gamma Test Setup frame: filling it from the settings, the option
// buttons, the typed values and their checks, the gamut reference and writing the keys.
#include "gamma/frmMeasGamma.h"

#include "colour/modGammaCode.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "platform/DesktopMark.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "platform/Controls.h"
#include "platform/CoveringPanel.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <cmath>

namespace {
// Fills and reads the Gamma Test Setup frame. ShowGammaSetupFrame puts the stored values into the
// controls, replaces out-of-range specs with defaults, and selects the matching option buttons.
// ConnectSetupControls wires the buttons, combos and boxes so that each click or edit writes
// straight into the shared gamma settings read by the test run. SaveGammaTestSettings writes the
// step, time, spec, threshold and quick-view keys of the 'Settings' section, then hides the frame;
// a close button or a click on the frame's background calls it. The Select...Option helpers give
// SelectOption a button with the same action its click runs.
const QString kSection = QStringLiteral("Settings");
// Readings added as a settling pause, indexed by the six pause buttons. The fourth button adds 4
// readings before averaging starts.
constexpr int kPauseCounts[6] = {0, 1, 2, 4, 8, 16};

// A click on a frame's own background, not on one of its controls.
class BackgroundClick : public QObject {
public:
    // Parented to the frame, so it is deleted with it; the filter is installed on construction.
    BackgroundClick(QWidget* frame, std::function<void()> handler) : QObject(frame), m_handler(std::move(handler))
    {
        frame->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Fires only on a release inside the frame over no child control. It always returns false,
        // so the frame still gets the event.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* frame = static_cast<QWidget*>(watched);
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (frame->rect().contains(pos) && !frame->childAt(pos))
                m_handler();
        }
        return false;
    }

private:
    std::function<void()> m_handler;
};
} // namespace

void frmMeasGamma::ConnectSetupControls()
{
    auto onClick = [this](QAbstractButton* b, const char* name, std::function<void()> handler) {
        // Every handler is wrapped by Trapped under the handler name given.
        connect(b, &QAbstractButton::clicked, this, Trapped(name, std::move(handler)));
    };
    // A yes/no radio pair writes true or false through a pointer to the global setting; nothing
    // else runs on these clicks.
    auto onBoolean = [&](QRadioButton* on, QRadioButton* off, const char* nameOn, const char* nameOff, bool* setting) {
        onClick(on, nameOn, [setting] { *setting = true; });
        onClick(off, nameOff, [setting] { *setting = false; });
    };
    for (int i = 0; i < int(btnAddedPause.size()); ++i)
        onClick(btnAddedPause[i], "btnAddedPause_Click", [this, i] { btnAddedPause_Click(i); });
    onBoolean(btnGammaTestStepsEven, btnGammaTestStepsOdd, "btnGammaTestStepsEven_Click", "btnGammaTestStepsOdd_Click",
              &gbooGammaTestStepsEven);
    onBoolean(btnShowPct, btnHidePct, "btnShowPct_Click", "btnHidePct_Click", &gbooShowRGBpercentInGammaList);
    onBoolean(btnPrintTc_duv, btnNoPrintTc_duv, "btnPrintTc_duv_Click", "btnNoPrintTc_duv_Click",
              &gbooPrintTc_duvInGammaData);
    onBoolean(btnMakeTargetLarge, btnMakeTargetNormal, "btnMakeTargetLarge_Click", "btnMakeTargetNormal_Click",
              &gbooMakeGammaTargetLarge);
    onBoolean(btnQuickGammaViewYes, btnQuickGammaViewNo, "btnQuickGammaViewYes_Click", "btnQuickGammaViewNo_Click",
              &gbooQuickGammaView);
    // A type's index is its button's position: 0 grey, 1 all colours, 2 red, 3 green, 4 blue. The
    // run reads these values from geGammaRunAndGraph4ColorsOrWhiteAndRGBpct.
    const QRadioButton* types[5] = {btnGreyOnly, btnAllColor, btnRedOnly, btnGreenOnly, btnBlueOnly};
    for (long t = 0; t < 5; ++t)
        onClick(const_cast<QRadioButton*>(types[t]), "btnTestType_Click", [this, t] { SetGammaTestType(t); });
    // A standard's index is the same order the run's gamut summary names and
    // SetGamutCompareStandard stores.
    const QRadioButton* standards[5] = {btnNTSC_GammaCompare, btnEBU_GammaCompare, btn_xvYCC_GammaCompare,
                                        btn_Rec709_235_GammaCompare, btn_Rec709_256_GammaCompare};
    for (long s = 0; s < 5; ++s)
        onClick(const_cast<QRadioButton*>(standards[s]), "btnGammaCompare_Click",
                [this, s] { SetGamutCompareStandard(s); });
    onClick(btnShowGamutRefValues, "btnShowGamutRefValues_Click", [this] { btnShowGamutRefValues_Click(); });
    // Both close buttons and a bare click on the frame save the settings and hide the frame.
    for (QPushButton* b : {btnCloseGammaSetUp, btnCloseSetup2})
        onClick(b, "btnCloseGammaSetUp_Click", [this] { SaveGammaTestSettings(); });
    new BackgroundClick(frameGammaSetup, Trapped("frameGammaSetup_Click", [this] { SaveGammaTestSettings(); }));
    for (QWidget* panel : {static_cast<QWidget*>(frameGammaSetup), static_cast<QWidget*>(frameIntensitySetup)})
        DisableWhatThePanelCovers(panel);
    // Only a choice from the list is taken; typed text is not.
    connect(CmbNoGammaSteps, &QComboBox::activated, this,
            Trapped("CmbNoGammaSteps_Click", [this] { CmbNoGammaSteps_Click(); }));
    connect(cmbTimeBetweenGammaSteps, &QComboBox::activated, this,
            Trapped("cmbTimeBetweenGammaSteps_Click", [this] { cmbTimeBetweenGammaSteps_Click(); }));
    // Each box is checked on every text change, so a partly typed value goes through the check
    // too.
    auto onChange = [this](QLineEdit* box, const char* name, void (frmMeasGamma::*handler)()) {
        connect(box, &QLineEdit::textChanged, this, Trapped(name, [this, handler] { (this->*handler)(); }));
    };
    onChange(textGammaSpec, "textGammaSpec_Change", &frmMeasGamma::textGammaSpec_Change);
    onChange(txtGammaOK_min, "txtGammaOK_min_Change", &frmMeasGamma::txtGammaOK_min_Change);
    onChange(txtGammaOK_max, "txtGammaOK_max_Change", &frmMeasGamma::txtGammaOK_max_Change);
    onChange(textGammaThresholdVidCntSetup, "textGammaThresholdVidCntSetup_Change",
             &frmMeasGamma::textGammaThresholdVidCntSetup_Change);
}

// ---- options chosen from code ----

void frmMeasGamma::SelectBooleanOption(QRadioButton* on, QRadioButton* off, bool value, bool& setting)
{
    // The reference becomes a pointer so the action given to SelectOption can write the setting.
    bool* s = &setting;
    SelectOption(value ? on : off, [s, value] { *s = value; });
}

void frmMeasGamma::SelectTestTypeOption(long type)
{
    QRadioButton* const types[5] = {btnGreyOnly, btnAllColor, btnRedOnly, btnGreenOnly, btnBlueOnly};
    // A type outside 0 to 4 selects nothing.
    if (type >= 0 && type <= 4)
        SelectOption(types[type], [this, type] { SetGammaTestType(type); });
}

void frmMeasGamma::SelectStandardOption(long standard)
{
    QRadioButton* const standards[5] = {btnNTSC_GammaCompare, btnEBU_GammaCompare, btn_xvYCC_GammaCompare,
                                        btn_Rec709_235_GammaCompare, btn_Rec709_256_GammaCompare};
    if (standard >= 0 && standard <= 4)
        SelectOption(standards[standard], [this, standard] { SetGamutCompareStandard(standard); });
}

void frmMeasGamma::SelectAddedPauseOption(int counts)
{
    for (int i = 0; i < 6; ++i) {
        // A count not in kPauseCounts, such as 3, selects no pause button.
        if (kPauseCounts[i] == counts)
            SelectOption(btnAddedPause[i], [this, i] { btnAddedPause_Click(i); });
    }
}

// ---- option handlers ----

void frmMeasGamma::btnAddedPause_Click(int index)
{
    // An index outside 0 to 5 leaves the pause unchanged.
    if (index >= 0 && index < 6)
        iAddedGammaTestStabilityPause = kPauseCounts[index];
}

void frmMeasGamma::SetGammaTestType(long type)
{
    geGammaRunAndGraph4ColorsOrWhiteAndRGBpct = type;
    btnShowNTSC_RGB_graph->setEnabled(type == 1);   // the gamut chart needs all four colours
}

void frmMeasGamma::SetGamutCompareStandard(long standard)
{
    geNTSC_EBU_GamutCompare = standard;
    UpdateGamutCompareReferenceAndCaption();
}

void frmMeasGamma::UpdateGamutCompareReferenceAndCaption()
{
    LoadGamutTriangleFor_geNTSC_EBU_GamutCompare(geNTSC_EBU_GamutCompare);
    static const char* const captions[5] = {"%NTSC Color Gamut", "%EBU Color Gamut", "xvYCC Color Gamut",
                                            "Rec 709 235 Gamut", "Rec 709 256 Gamut"};
    if (geNTSC_EBU_GamutCompare >= 0 && geNTSC_EBU_GamutCompare <= 4)
        btnShowNTSC_RGB_graph->setText(captions[geNTSC_EBU_GamutCompare]);
}

void frmMeasGamma::cmbTimeBetweenGammaSteps_Click()
{
    const int index = cmbTimeBetweenGammaSteps->currentIndex();
    // No selection (-1) or an index above 2 falls back to 0.
    glngTimeBetweenGammaSteps = index >= 0 && index <= 2 ? index : 0;
}

// ---- opening and closing the frame ----

void frmMeasGamma::ShowGammaSetupFrame()
{
    CmbNoGammaSteps->setEditText(QString::number(glngNumberOfGammaSteps));
    if (glngTimeBetweenGammaSteps >= 0 && glngTimeBetweenGammaSteps <= 2)
        cmbTimeBetweenGammaSteps->setCurrentIndex(int(glngTimeBetweenGammaSteps));
    // Stored specs outside these ranges are replaced before display: a maximum outside 0.6 to 10
    // becomes 4.0, a minimum outside 0.5 to 5 becomes 1.0, and a spec outside 0.5 to 5 becomes
    // 2.3.
    if (gdouGammaMaxSpec > 10 || gdouGammaMaxSpec < 0.6)
        gdouGammaMaxSpec = 4.0;
    txtGammaOK_max->setText(GeneralText(gdouGammaMaxSpec));
    if (gdouGammaMinSpec > 5 || gdouGammaMinSpec < 0.5)
        gdouGammaMinSpec = 1.0;
    txtGammaOK_min->setText(GeneralText(gdouGammaMinSpec));
    textGammaThresholdVidCntSetup->setText(QString::number(glngGammaThresholdVidCnt));
    if (gdouGammaSpec > 5 || gdouGammaSpec < 0.5)
        gdouGammaSpec = 2.3;
    textGammaSpec->setText(GeneralText(gdouGammaSpec));
    SelectStandardOption(geNTSC_EBU_GamutCompare);
    SelectBooleanOption(btnQuickGammaViewYes, btnQuickGammaViewNo, gbooQuickGammaView, gbooQuickGammaView);
    SelectAddedPauseOption(iAddedGammaTestStabilityPause);
    // The frame is centred vertically in the window, 300 twips from the left.
    SetTwips(frameGammaSetup, TwipsProp::Top, (WindowHeight() - HeightOf(frameGammaSetup)) / 2);
    SetTwips(frameGammaSetup, TwipsProp::Left, 300);
    frameGammaSetup->show();
    frameGammaSetup->raise();
}

void frmMeasGamma::SaveGammaTestSettings()
{
    // The gamut test runs with one step; the user's count is the one saved at load.
    const long steps = geGammaTestMode == 2 ? lngSavedNumberOfGammaSteps : glngNumberOfGammaSteps;
    SaveSetting(kSection, "NumberOfGammaSteps", QString::number(steps));
    SaveSetting(kSection, "TimeBetweenGammaSteps", QString::number(glngTimeBetweenGammaSteps));
    SaveSetting(kSection, "GammaSpec", DoubleText(gdouGammaSpec));
    SaveSetting(kSection, "GammaMinSpec", DoubleText(gdouGammaMinSpec));
    SaveSetting(kSection, "GammaMaxSpec", DoubleText(gdouGammaMaxSpec));
    SaveSetting(kSection, "GammaThresholdVidCnt", QString::number(glngGammaThresholdVidCnt));
    SaveSetting(kSection, "gbooQuickGammaView", BoolText(gbooQuickGammaView));
    frameGammaSetup->hide();
    // The scroll bar and graph are refreshed after hiding, so a changed step count or spec shows
    // at once.
    InitializeScrollBarOnFrmGammaMeas();
    RedrawCurrentGraphView();
}

// ---- typed values ----

void frmMeasGamma::CmbNoGammaSteps_Click()
{
    const double steps = Safe_CDbl(CmbNoGammaSteps->currentText());
    // Safe_CDbl reads the combo text; only these nine counts are accepted.
    const bool valid = steps == 8 || steps == 16 || steps == 32 || steps == 64 || steps == 128 || steps == 256
                       || steps == 5 || steps == 10 || steps == 20;
    if (!valid) {
        glngGammaStepsInData = 16;
        const int change = int(std::nearbyint(256.0 / double(glngNumberOfGammaSteps)));
        scrollWhite->setPageStep(change);
        scrollWhite->setSingleStep(change);
        // The shown count returns to the current one, and the scroll step comes from it: 16 steps
        // give round(256/16) = 16.
        CmbNoGammaSteps->setEditText(QString::number(glngNumberOfGammaSteps));
        return;
    }
    // Choosing the current count again keeps the stored data.
    if (long(steps) == glngNumberOfGammaSteps)
        return;
    glngNumberOfGammaSteps = long(steps);
    // The scroll step is 256/steps plus one, truncated: 8 gives 33 and 20 gives 13.
    const int change = int(256.0 / steps + 1);
    scrollWhite->setPageStep(change);
    scrollWhite->setSingleStep(change);
    // The stored Y data belongs to the old step count, so it is cleared and the graph closed.
    ClearGammaYArrays();
    CloseGraphPanel();
}

void frmMeasGamma::ValidateGammaValue(QLineEdit* box, const QString& boxName, double low, double high, double& setting,
                                      const QString& message)
{
    double value = setting;
    // When ReadKeystrokeBox returns false, whatever it left in value is stored with no range
    // check.
    if (!ReadKeystrokeBox(box, boxName, value, true)) {
        setting = value;
        return;
    }
    // Both ends are accepted. A spec of 5.5 shows the message and keeps the previous value.
    if (value >= low && value <= high)
        setting = value;
    else
        ShowText(WithDesktopMark(message), vbOKOnly);
}

void frmMeasGamma::textGammaSpec_Change()
{
    ValidateGammaValue(textGammaSpec, "the gamma spec", 1, 5, gdouGammaSpec, "Spec value should be '1 < value < 5'");
}

void frmMeasGamma::txtGammaOK_min_Change()
{
    ValidateGammaValue(txtGammaOK_min, "the gamma OK minimum", 0.5, 5, gdouGammaMinSpec, "Min value should be '0.5 < value < 5'");
}

void frmMeasGamma::txtGammaOK_max_Change()
{
    ValidateGammaValue(txtGammaOK_max, "the gamma OK maximum", 0.6, 10, gdouGammaMaxSpec, "Max value should be '0.6 < value < 10'");
}

void frmMeasGamma::textGammaThresholdVidCntSetup_Change()
{
    double typed = double(glngGammaThresholdVidCnt);
    // When ReadKeystrokeBox returns false, its value is stored as a whole number without the 0 to
    // 200 check.
    if (!ReadKeystrokeBox(textGammaThresholdVidCntSetup, "the video count threshold", typed, true)) {
        glngGammaThresholdVidCnt = long(typed);
        return;
    }
    // Fractions are floored (37.9 becomes 37). Out-of-range values are clamped, and the clamped
    // value is written back into the box.
    const double value = std::floor(typed);
    if (value < 0) {
        ShowText("The minimum number for Video threshold is 0", vbOKOnly);
        glngGammaThresholdVidCnt = 0;
        textGammaThresholdVidCntSetup->setText("0");
    } else if (value > 200) {
        ShowText("The maximum number for Video threshold is 200", vbOKOnly);
        glngGammaThresholdVidCnt = 200;
        textGammaThresholdVidCntSetup->setText("200");
    } else {
        glngGammaThresholdVidCnt = long(value);
    }
    // The threshold box outside the setup frame is updated after every change.
    textGammaVidCntThreshold->setText(QString::number(glngGammaThresholdVidCnt));
}

// ---- messages ----

void frmMeasGamma::btnShowGamutRefValues_Click()
{
    const QStringList lines = {
        "Gamut Percent comparisons are made in CIE u'v' space.",
        "",
        "The xy Reference values for the gamut measurements are:",
        "NTSC:    red x: 0.67 red y: 0.33  green x: 0.21 green y: 0.71  blue x: 0.14  blue y: 0.08",
        "EBU:     red x: 0.64 red y: 0.33  green x: 0.29 green y: 0.60  blue x: 0.15  blue y: 0.06",
        "Rec 709 235: red x: 0.64 red y: 0.33  green x: 0.30 green y: 0.60  blue x: 0.15  blue y: 0.06",
        "             Rec 709 235 allows intensity to range from 16 to 235 instead of 0 to 255",
        "Rec 709 255: red x: 0.64 red y: 0.33  green x: 0.30 green y: 0.60  blue x: 0.15  blue y: 0.06",
        "             Rec 709 255: allows intensity to range from 0 to 255 for comparison to EUB or NIST",
        "xvYCC:   the entire CIE u'v' area",
        "",
        "The Gamut is reported in 'Overlap Gamut' which can be a maximum of 100%, and",
        "                'Total Gamut' which onlycompares the area to the reference area and can be over 100%.",
    };
    // Lines are joined with carriage returns, the same break the run file's messages use.
    ShowText(lines.join('\r'), vbOKOnly);
}
