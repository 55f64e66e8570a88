// The gamma window's Intensity Test Setup frame: the steps, the video range, the time
// per step and the repeats, the test length they make, the checks and the keys.
#include "gamma/frmMeasGamma.h"

#include "gamma/modGammaSettings.h"
#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "link/modWhiteSpec.h"
#include "platform/DesktopMark.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <cmath>

namespace {
// The settings section under which the five intensity values are saved when the frame closes.
const QString kSection = QStringLiteral("IntensityTestSettings");

// Sets the editable text rather than choosing a list entry, so values that are not in a box's list
// can still be shown.
void SetBoxText(QComboBox* box, const QString& text) { box->setEditText(text); }
} // namespace

void frmMeasGamma::ShowIntensitySetupFrame()
{
    // The corner where the centred gamma frame's would be.
    SetTwips(frameIntensitySetup, TwipsProp::Top, (WindowHeight() - HeightOf(frameGammaSetup)) / 2);
    SetTwips(frameIntensitySetup, TwipsProp::Left, (WindowWidth() - WidthOf(frameGammaSetup)) / 2);
    frameIntensitySetup->show();
    frameIntensitySetup->raise();
    // Each box is filled from the stored values, not from earlier typing, and the step time is
    // shown as a duration text.
    SetBoxText(comboNumberOfIntensityTestSteps, QString::number(gintNumberIntensityTestSteps));
    SetBoxText(comboBeginningVideo, QString::number(gintVideoIntensityTestBegin));
    SetBoxText(comboEndVideo, QString::number(gintVideoIntensityTestEnd));
    SetBoxText(comboNumberOfIntensityTestAutoRepeats, QString::number(gintNumberOfIntensityTestRepeats));
    SetBoxText(comboTimeBetweenIntensityTestSteps, FormatSecondsAsDuration(gintTimeBetweenIntensityTestSteps));
    // Computed wide: a long test is shown, not left out.
    UpdateIntensityTestLength();
}

void frmMeasGamma::UpdateIntensityTestLength()
{
    // Reads the boxes' raw text rather than the validated values, so the figures follow typing
    // before it is checked.
    const double steps = Safe_CDbl(comboNumberOfIntensityTestSteps->currentText());
    const double seconds = TimeTextToSeconds(comboTimeBetweenIntensityTestSteps->currentText());
    const double repeats = Safe_CDbl(comboNumberOfIntensityTestAutoRepeats->currentText());
    // Length is steps × seconds × repeats; for example 8 steps of 8 s repeated twice give 128 s,
    // shown in minutes, and 2 × 8 = 16 data points.
    txtTestLength->setText(FormatSecondsAsDuration(steps * seconds * repeats));
    txtTestDataPoints->setText(QString::number(repeats * steps, 'g', 15));
}

double frmMeasGamma::TimeTextToSeconds(const QString& text)
{
    const double n = Safe_CDbl(text);
    // The unit words are looked for as written, lower case.
    double seconds = n;
    // The hour test comes before the minute test; for example a number of 1.5 with "hour" gives
    // 5400 s, and with "min" gives 90 s.
    if (text.contains("hour") || text.contains("hr"))
        seconds = n * 3600;
    else if (text.contains("min"))
        seconds = n * 60;
    // The result is rounded to whole seconds.
    return std::nearbyint(seconds);
}

QString frmMeasGamma::FormatSecondsAsDuration(double s)
{
    // The largest fitting unit is used: 5400 s is shown as 1.5 hours and 90 s as 1.5 minutes.
    if (s >= 3600)
        return RegionalUngrouped(s / 3600, 1) + " hour";
    if (s >= 60)
        return RegionalUngrouped(s / 60, 1) + " min";
    return RegionalUngrouped(s, 1) + " sec";
}

// ---- closing ----

void frmMeasGamma::SaveIntensityTestSettings()
{
    // Every box is checked and corrected before anything is saved, so only values in range reach
    // the settings store.
    ValidateIntensityStepsEntry();
    ValidateIntensityTimeEntry();
    ValidateIntensityRepeatsEntry();
    ValidateIntensityBeginEntry();
    ValidateIntensityEndEntry();
    frameIntensitySetup->hide();
    SaveSetting(kSection, "NumberIntensityTestSteps", QString::number(gintNumberIntensityTestSteps));
    SaveSetting(kSection, "TimeBetweenIntensityTestSteps", QString::number(gintTimeBetweenIntensityTestSteps));
    SaveSetting(kSection, "NumberOfIntensityTestRepeats", QString::number(gintNumberOfIntensityTestRepeats));
    SaveSetting(kSection, "VideoIntensityTestBegin", QString::number(gintVideoIntensityTestBegin));
    SaveSetting(kSection, "VideoIntensityTestEnd", QString::number(gintVideoIntensityTestEnd));
}

void frmMeasGamma::ValidateIntensityStepsEntry()
{
    double steps = gintNumberIntensityTestSteps;
    // When the box text cannot be read, the stored value is kept and nothing is reset.
    if (!ReadTypedBox(comboNumberOfIntensityTestSteps, "the number of intensity test steps", steps))
        return;
    steps = std::nearbyint(steps);
    // After rounding, 0 to 256 is accepted; any other value resets to 8 in both the stored value
    // and the box.
    if (steps >= 0 && steps <= 256) {
        gintNumberIntensityTestSteps = int(steps);
        return;
    }
    ShowText("value should be 1 to 256", vbOKOnly);
    gintNumberIntensityTestSteps = 8;
    SetBoxText(comboNumberOfIntensityTestSteps, "8");
}

void frmMeasGamma::ValidateIntensityTimeEntry()
{
    const QString text = comboTimeBetweenIntensityTestSteps->currentText();
    // Text that is not a number puts back the duration text of the stored time.
    if (!TypedNumberOrSay(text, "the step time")) {
        SetBoxText(comboTimeBetweenIntensityTestSteps, FormatSecondsAsDuration(gintTimeBetweenIntensityTestSteps));
        return;
    }
    const double seconds = TimeTextToSeconds(text);
    // Only 1 to 32000 s is accepted; otherwise the time resets to 8 s.
    if (seconds >= 1 && seconds <= 32000) {
        gintTimeBetweenIntensityTestSteps = int(seconds);
        return;
    }
    ShowText("value should be 1 to 32000 seconds", vbOKOnly);
    gintTimeBetweenIntensityTestSteps = 8;
    SetBoxText(comboTimeBetweenIntensityTestSteps, "8 sec");
}

void frmMeasGamma::ValidateIntensityRepeatsEntry()
{
    double repeats = gintNumberOfIntensityTestRepeats;
    if (!ReadTypedBox(comboNumberOfIntensityTestAutoRepeats, "the number of autorepeats", repeats))
        return;
    repeats = std::nearbyint(repeats);
    // Only 1 to 1000 repeats are accepted; otherwise the repeats reset to 1.
    if (repeats >= 1 && repeats <= 1000) {
        gintNumberOfIntensityTestRepeats = int(repeats);
        return;
    }
    ShowText("value should be 1 to 1000", vbOKOnly);
    gintNumberOfIntensityTestRepeats = 1;
    SetBoxText(comboNumberOfIntensityTestAutoRepeats, "1");
}

void frmMeasGamma::ValidateIntensityBeginEntry()
{
    double level = gintVideoIntensityTestBegin;
    if (!ReadTypedBox(comboBeginningVideo, "the beginning video level", level))
        return;
    // The range is checked before rounding, so 255.4 is accepted as 255 while 255.6 is refused and
    // resets to 0.
    if (level >= 0 && level <= 255) {
        gintVideoIntensityTestBegin = int(std::nearbyint(level));
        return;
    }
    ShowText("value should be 0 to 255", vbOKOnly);
    gintVideoIntensityTestBegin = 0;
    SetBoxText(comboBeginningVideo, "0");
}

void frmMeasGamma::ValidateIntensityEndEntry()
{
    double level = gintVideoIntensityTestEnd;
    if (!ReadTypedBox(comboEndVideo, "the end video level", level))
        return;
    // The same check as for the begin level, except that an out-of-range value resets to 255.
    if (level >= 0 && level <= 255) {
        gintVideoIntensityTestEnd = int(std::nearbyint(level));
        return;
    }
    ShowText("value should be 0 to 255", vbOKOnly);
    gintVideoIntensityTestEnd = 255;
    SetBoxText(comboEndVideo, "255");
}
