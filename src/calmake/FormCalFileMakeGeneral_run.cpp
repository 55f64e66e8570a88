// The calibration run of the maker: targets, buttons and the boxes of the readings.
#include "calmake/FormCalFileMakeGeneral.h"

#include "calmake/modCommRefClmtr.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"

#include <QLocale>
#include <QTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

const char* const kColours[] = {"White", "Red", "Green", "Blue"};

// Maps a target number to its full-intensity RGB colour: 1 white, 2 red, 3 green, 4 blue. Any
// other number gives an invalid QColor, and callers take that to mean there is no target to show.
QColor TargetColourOf(long colour)
{
    static const QColor colours[] = {QColor(255, 255, 255), QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    return colour >= 1 && colour <= 4 ? colours[colour - 1] : QColor();
}

} // namespace

// Returns the twelve reference boxes in colour-major order: White x, y, L, then Red, Green and
// Blue. A name with no matching child puts a null pointer into the list.
QList<QLineEdit*> FormCalFileMakeGeneral::RefBoxes() const
{
    QList<QLineEdit*> boxes;
    for (const char* c : kColours)
        for (const char* e : {"_x", "_y", "_L"})
            boxes << findChild<QLineEdit*>(QStringLiteral("txtRef") + c + e);
    return boxes;
}

// Uses the same order as RefBoxes but collects the measured boxes named txtMeas….
QList<QLineEdit*> FormCalFileMakeGeneral::MeasBoxes() const
{
    QList<QLineEdit*> boxes;
    for (const char* c : kColours)
        for (const char* e : {"_x", "_y", "_L"})
            boxes << findChild<QLineEdit*>(QStringLiteral("txtMeas") + c + e);
    return boxes;
}

void FormCalFileMakeGeneral::EraseRefTextFields()
{
    for (QLineEdit* box : RefBoxes())
        box->clear();
}

void FormCalFileMakeGeneral::EraseMeasTextFields()
{
    for (QLineEdit* box : MeasBoxes())
        box->clear();
}

void FormCalFileMakeGeneral::EraseRefAndMeasTextFields()
{
    EraseRefTextFields();
    EraseMeasTextFields();
}

// Clears the text and the stored numbers together, so nothing shown outlives its values.
// SetDisplayKindLabels calls this on every change of display kind.
void FormCalFileMakeGeneral::ClearCalRunTextsAndValues()
{
    EraseRefTextFields();
    EraseMeasTextFields();
    ZeroCalRunValues();
}

// fill also zeroes index 0, although the run itself only reads and writes indices 1..12.
void FormCalFileMakeGeneral::ZeroCalRunValues()
{
    gRef.fill(0.0);
    gMeasured.fill(0.0);
    douMeas_xyY.fill(0.0);
    douStashMeas_xyY.fill(0.0);
    douStashRefXYZ.fill(0.0);
}

// Video source 0 paints the on-screen picture. Source 1 is the manually controlled generator,
// which is asked for by message box elsewhere, so nothing is sent here. Every other source gets
// the RGB sent to the external pattern generator.
void FormCalFileMakeGeneral::UpdateTargetColor(long colour)
{
    const QColor target = TargetColourOf(colour);
    if (geVideoSource == 0) {
        // On screen, an unknown colour leaves the current picture as it is.
        if (!target.isValid())
            return;
        ColourPicture60percentOfScreenForCal(target);
    } else if (geVideoSource != 1) {
        // Any other colour shows black.
        const QColor shown = target.isValid() ? target : QColor(0, 0, 0);
        SetExternalPatGenColor(shown.red(), shown.green(), shown.blue());
    }
}

void FormCalFileMakeGeneral::EnableMeasureTargetButtons(bool enable)
{
    for (QPushButton* b : {btnMeasureWhite, btnMeasureRed, btnMeasureGreen, btnMeasureBlue})
        b->setEnabled(enable);
}

// Checks each target's summed raw X+Y+Z, starting at its SlotOf index: white 10, red 1, green 4,
// blue 7. Monochrome (type 2) checks only white. For example, white readings of 0.05, 0.03 and
// 0.01 sum to 0.09, which is below 0.1, so the result is false.
bool FormCalFileMakeGeneral::AreMeasuredValuesLargeEnough() const
{
    const int firstSlots[] = {10, 1, 4, 7};
    for (int slot : firstSlots) {
        if (slot != 10 && geColorOrMonoDisplayTypeForCal == 2)
            continue;
        if (gMeasured[slot] + gMeasured[slot + 1] + gMeasured[slot + 2] < 0.1)
            return false;
    }
    return true;
}

void FormCalFileMakeGeneral::EnableCalBtns(bool enable)
{
    btnBeginQ_ClmtrMeasAutoSequence->setEnabled(enable);
    btnFreshQClmtrHookup->setEnabled(enable);
    // Even when everything else is enabled, the QC report button waits until every target has a
    // usable reading.
    btnStoreQCreport->setEnabled(enable && AreMeasuredValuesLargeEnough());
    EnableMeasureTargetButtons(enable);
    EnableRefMeasureButton(enable);
    btnStoreMatrix->setEnabled(enable);
    // With the factory-cal setting on, the unity-matrix button stays disabled whatever enable is.
    if (GetSettingBool("Settings", "menuItemSpecialTestFactoryCal_visible", false))
        btnWriteUnityCalMatrixToHead->setEnabled(false);
}

// ---- the run

namespace {

// First index of a target's X, Y, Z in CalTargetXYZSet: white 10, red 1, green 4, blue 7.
int SlotOf(long colour)
{
    // Returns 0 for anything outside 1..4, and each caller returns or throws on 0.
    switch (colour) {
    case 1: return 10;
    case 2: return 1;
    case 3: return 4;
    case 4: return 7;
    default: return 0;
    }
}

// The leading number of a box's text ("100.00 nit" gives 100); none gives nullopt.
std::optional<double> LeadingNumber(const QString& text)
{
    // Accepts leading spaces, a sign, digits with one '.' or ',' decimal mark, and an exponent,
    // then ignores the rest of the text. For example, " 1,5e2 lux" matches "1,5e2".
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+[.,]?\\d*|[.,]\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = m.captured(0).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Text such as "1e999" parses to infinity and is refused, the same as text with no number.
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

} // namespace

QLineEdit* FormCalFileMakeGeneral::Box(const char* kind, long colour, const char* ending) const
{
    // Builds names such as txtMeasRed_x from kind "Meas", colour 2 and ending "_x". The colour
    // must be 1..4 because it indexes kColours, and a missing child gives null.
    return findChild<QLineEdit*>(QStringLiteral("txt") + kind + kColours[colour - 1] + ending);
}

void FormCalFileMakeGeneral::SetFlagsForUUTAutoRun()
{
    // Sets up a unit-only run whose readings feed a new matrix. All three reference instruments
    // are switched off.
    gbooCalRunMeasuresUUT = true;
    gbooMakeNewMatrixFromMeas = true;
    gbooCalRunMeasuresRefHead = gbooCalRunMeasuresPR650 = gbooCalRunMeasuresCS2000 = false;
}

void FormCalFileMakeGeneral::BeginQ_ClmtrMeasAutoSequence()
{
    SetFlagsForUUTAutoRun();
    BeginQ_Clmtr_Meas_or_Ref_or_Both_AutoMeasSequence();
}

// Clears the black-check boxes, the measured text and the targets, and disables the buttons before
// anything is measured.
void FormCalFileMakeGeneral::BeginQ_Clmtr_Meas_or_Ref_or_Both_AutoMeasSequence()
{
    for (QLineEdit* box : {TextCheckBlackX, TextCheckBlackY, TextCheckBlackZ, TextBlackMessage})
        box->clear();
    EraseMeasTextFields();
    ClearMeasuredTargets();
    EnableCalBtns(false);
    // Full colour starts the sequence at target 0, so the first trigger shows white (0 + 1).
    // Monochrome measures white as a single target. Any other type leaves the buttons disabled.
    if (geColorOrMonoDisplayTypeForCal == 1) {
        gbooCalAutoSequenceOn = true;
        geCalTargetColor = 0;
        TriggerTargetColorChangeAndMaybeAnotherRoundOfMeasurements();
        StartTargetCountdown();
    } else if (geColorOrMonoDisplayTypeForCal == 2) {
        btnMeasureWhite_Click();
    }
}

void FormCalFileMakeGeneral::btnMeasureWhite_Click() { MeasureOneTarget(1); }
void FormCalFileMakeGeneral::btnMeasureRed_Click() { MeasureOneTarget(2); }
void FormCalFileMakeGeneral::btnMeasureGreen_Click() { MeasureOneTarget(3); }
void FormCalFileMakeGeneral::btnMeasureBlue_Click() { MeasureOneTarget(4); }

// The colour is shown before geCalTargetColor changes. The reading code uses geCalTargetColor to
// pick the boxes and slots to fill.
void FormCalFileMakeGeneral::MeasureOneTarget(long colour)
{
    UpdateTargetColor(colour);
    geCalTargetColor = colour;
    for (const char* e : {"_x", "_y", "_L"})
        Box("Meas", colour, e)->clear();
    BeginSingleTargetUUTMeas();
}

void FormCalFileMakeGeneral::BeginSingleTargetUUTMeas()
{
    // Sets the flags for a unit-only single reading. The countdown is started here because
    // StartTargetCountdown refuses full-colour single targets.
    EnableCalBtns(false);
    gbooCalAutoSequenceOn = false;
    gbooCalRunMeasuresUUT = true;
    gbooCalRunMeasuresRefHead = gbooCalRunMeasuresPR650 = gbooCalRunMeasuresCS2000 = false;
    // A single target is counted down and read on any display; otherwise the click
    // would leave every button disabled and read nothing.
    lngStabilizeCountdown = 9;
    // Each tick lasts gintCalCountdownTickMs. A count of 9 gives nine ticks before readings are
    // requested.
    tmrTimeAfterColorChange->setInterval(gintCalCountdownTickMs);
    tmrTimeAfterColorChange->start();
}

void FormCalFileMakeGeneral::StartTargetCountdown()
{
    // Only the auto sequence or a monochrome display counts down from here.
    if (!gbooCalAutoSequenceOn && geColorOrMonoDisplayTypeForCal != 2)
        return;
    lngStabilizeCountdown = 9;
    tmrTimeAfterColorChange->setInterval(gintCalCountdownTickMs);
    tmrTimeAfterColorChange->start();
}

void FormCalFileMakeGeneral::tmrTimeAfterColorChange_Timer()
{
    // The timer is restarted by hand on each tick while the count stays above zero. With a start
    // of 9, the title shows 8 down to 0, and readings are requested at 0.
    tmrTimeAfterColorChange->stop();
    --lngStabilizeCountdown;
    // At the second tick the data frames and menus are hidden. GotQ_MeasNowAddToAverageAndPrint
    // shows FrameData and the menus again once six readings are in.
    if (lngStabilizeCountdown == 7) {
        FrameData->setVisible(false);
        FrameStashRef->setVisible(false);
        EnableCalFileMakerMenus(false);
    }
    setWindowTitle("Make Calibration File       Stabalization Countdown Seconds: " + QString::number(lngStabilizeCountdown));
    if (lngStabilizeCountdown > 0) {
        tmrTimeAfterColorChange->start();
        return;
    }
    if (gbooCalAutoSequenceOn) {
        EnableCalBtns(false);
        // In the sequence the target moves up by one (0→1 … 3→4) before reading. That makes the
        // readings go to the colour TriggerTargetColorChange showed as geCalTargetColor + 1.
        if (geCalTargetColor >= 0 && geCalTargetColor <= 3) {
            ++geCalTargetColor;
            CheckTargetColorThenRequestReadings();
        } else if (geCalTargetColor != 4) {
            CheckTargetColorThenRequestReadings();
        }
    } else {
        CheckTargetColorThenRequestReadings();
    }
}

void FormCalFileMakeGeneral::TriggerTargetColorChangeAndMaybeAnotherRoundOfMeasurements()
{
    try {
        // With the sequence off, this is the finish: buttons come back and QC may run.
        if (!gbooCalAutoSequenceOn) {
            ResetAfterFinishWithAutoMeasColors();
            return;
        }
        // Only full colour keeps the sequence on past this round.
        if (geColorOrMonoDisplayTypeForCal != 1)
            gbooCalAutoSequenceOn = false;
        if (geVideoSource == 1) {
            // Indexed by the current target, so target 0 asks for white and target 4 asks for
            // white again after blue. Monochrome always asks for white.
            static const char* const words[] = {"WHITE,  wait 10 sec,", "RED,  wait 10 sec,", "GREEN,  wait 10 sec,",
                                                "BLUE,  wait 10 sec,", "WHITE again  for the next Q clmtr calibration,"};
            QString word;
            if (geColorOrMonoDisplayTypeForCal == 2)
                word = words[0];
            else if (geCalTargetColor >= 0 && geCalTargetColor <= 4)
                word = words[geCalTargetColor];
            if (!word.isEmpty())
                ShowText("Set the Pattern Generator Pattern to " + word + " then Press 'OK'", vbOKOnly,
                         QStringLiteral("Video Control: Manually Controlled"));
        }
        StartTargetCountdown();
        // Targets 0..3 show the next colour. After blue (4), white is shown again and the run is
        // finished.
        if (gbooCalAutoSequenceOn) {
            if (geCalTargetColor >= 0 && geCalTargetColor <= 3) {
                UpdateTargetColor(geCalTargetColor + 1);
            } else if (geCalTargetColor == 4) {
                UpdateTargetColor(1);
                ResetAfterFinishWithAutoMeasColors();
            }
        }
    } catch (...) {
        ShowText(WithCaughtReason("error in sub TriggerTargetColorChangeAndMaybeAnotherRoundOfMeasurements"), vbOKOnly);
    }
}

void FormCalFileMakeGeneral::CheckTargetColorThenRequestReadings()
{
    // A wrong on-screen colour gives only a warning; the readings are requested anyway.
    if (geVideoSource == 0 && geCalTargetColor >= 1 && geCalTargetColor <= 4) {
        static const char* const names[] = {"White", "Red", "Green", "Blue"};
        if (PictureBackColor() != TargetColourOf(geCalTargetColor))
            ShowText(QString(names[geCalTargetColor - 1]) + " Target Wrong Color. Please Re-do Color.", vbOKOnly);
    }
    // Index 1 of the counts and averages belongs to the unit and index 2 to the reference head.
    // Each new target starts both from zero, and also resets the warn-once and unstable flags.
    giCalReadingCount.fill(0);
    gdouCalAvgX.fill(0.0);
    gdouCalAvgY.fill(0.0);
    gdouCalAvgZ.fill(0.0);
    booReadingUnstable = false;
    booTooSmallShownForTarget = false;
    if (gbooCalRunMeasuresUUT)
        SendCmdToColorimeterAndSetResponseCascade("N7", 15, 45);
    if (gbooCalRunMeasuresRefHead)
        SendRefClmtrMsg("N7\r", 15, 2, 18);
    // PR-650 and CS-2000 need both the reference type and the run flag. Their pending flags mark a
    // reply still awaited.
    if (geRefClmtrType == 2 && gbooCalRunMeasuresPR650) {
        gbooPR650MeasPending = true;
        SendRefClmtrMsg("M\r", 28, 30, 3);
    }
    if (geRefClmtrType == 4 && gbooCalRunMeasuresCS2000) {
        gbooCS2000MeasPending = true;
        SendRefClmtrMsg("MEAS,1\r", 9, 10, 19);
    }
}

void FormCalFileMakeGeneral::ResetAfterFinishWithAutoMeasColors()
{
    try {
        // Buttons, data frame, countdown and the main measurement are all restored first. Only a
        // unit run made after a file was stored goes on to the QC check.
        EnableCalBtns(true);
        FrameData->setVisible(true);
        gbooCalAutoSequenceOn = false;
        tmrTimeAfterColorChange->stop();
        MainForm().TurnOffMeasurementProcess();
        if (!gbooCalRunMeasuresUUT) {
            setWindowTitle("Reference Colorimeter Measurement Completed.");
            return;
        }
        if (!gbooCalFileStoredSoNextRunIsQC) {
            setWindowTitle("Make Q10 Calibration File Measurement Completed.");
            return;
        }
        // QC: the unit's readings with the stored matrix against the reference boxes. The
        // error is the size of the difference, whichever side the unit lies on.
        double maxXy = 0, maxY = 0;
        // The xy error is the absolute difference of the box values. The Y error is a percentage
        // of the reference: a reference of 100 and a reading of 98.5 give 1.5%.
        for (long colour = 1; colour <= 4; ++colour) {
            const auto rx = LeadingNumber(Box("Ref", colour, "_x")->text());
            const auto ry = LeadingNumber(Box("Ref", colour, "_y")->text());
            const auto rY = LeadingNumber(Box("Ref", colour, "_L")->text());
            const auto mx = LeadingNumber(Box("Meas", colour, "_x")->text());
            const auto my = LeadingNumber(Box("Meas", colour, "_y")->text());
            const auto mY = LeadingNumber(Box("Meas", colour, "_L")->text());
            // A box without a number, or a zero reference luminance, throws. The catch below then
            // reports it and leaves the title as it was.
            if (!rx || !ry || !rY || !mx || !my || !mY || *rY == 0)
                throw std::runtime_error("QC box without a number");
            maxXy = std::max({maxXy, std::fabs(*rx - *mx), std::fabs(*ry - *my)});
            maxY = std::max(maxY, std::fabs((*rY - *mY) / *rY * 100));
        }
        // The default locale gives the title the user's decimal mark.
        const QLocale locale;
        // PASS needs both limits strictly: Y error under 2% and xy error under 0.001.
        setWindowTitle("Q10 Calibration File               QC COMPLETED,  Max xy Err: " + locale.toString(maxXy, 'f', 4)
                       + ",  Max Y% Err: " + locale.toString(maxY, 'f', 2) + "%"
                       + (maxY < 2 && maxXy < 0.001 ? "  PASS" : WithDesktopMark("  NOT SO GOOD, past 0.001 or 2% limit")));
        QCreportSetupForm(0);
    } catch (...) {
        ShowText(WithCaughtReason("error in sub ResetAfterFinishWithAutoMeasColors"), vbOKOnly);
    }
}

void FormCalFileMakeGeneral::StoredToFlashSo_StashOldRefAndMeasValues()
{
    // Keeps the reference XYZ and measured xyY of indices 1..12 in the stash. The measured values
    // are zeroed, but gRef itself is kept.
    for (int i = 1; i <= 12; ++i) {
        douStashRefXYZ[i] = gRef[i];
        douStashMeas_xyY[i] = douMeas_xyY[i];
        gMeasured[i] = 0;
        douMeas_xyY[i] = 0;
    }
}

// Only the measured boxes are cleared; the reference boxes keep their values.
void FormCalFileMakeGeneral::EraseMeasFieldsAndMaybeRefFields() { EraseMeasTextFields(); }

// ---- readings of a target

void CalMakeUnitReadingStep()
{
    // A closed window asked for nothing: the warning is all.
    if (gbooFormCalFileMakeGeneralIsOpen)
        FormCalFileMakeGeneralInstance().GotQ_MeasNowAddToAverageAndPrint();
}

void FormCalFileMakeGeneral::GotQ_MeasNowAddToAverageAndPrint()
{
    try {
        // A reading counts once it is taken: a bad sixth one leaves the target read in part.
        const int n = giCalReadingCount[1] + 1;
        // With six or more readings already counted, the count is only raised and a warning shown.
        // The code below then takes the finishing path.
        if (n >= 7) {
            giCalReadingCount[1] = n;
            ShowText("how did the Meas count reach 7 ?", vbOKOnly);
        } else {
            if (!IsColorimeterResponseValid()) {
                StopCalRun();
                ShowText("received garbled data from the measurement colorimeter", vbOKOnly);
                return;
            }
            ParseN5ReplyToXYZ_xyY(gstrAccumCommMsg[0]);
            // A refused reading returns without counting and without asking for another reading.
            if (RefuseFlaggedReading())
                return;
            giCalReadingCount[1] = n;
            const double X = gdouRawX, Y = gdouRawY, Z = gdouRawZ;
            // A running mean: avg = ((n−1)·avg + new)/n. For example, an average of 10 after 2
            // readings and a new reading of 13 give (2·10 + 13)/3 = 11.
            gdouCalAvgX[1] = ((n - 1) * gdouCalAvgX[1] + X) / n;
            gdouCalAvgY[1] = ((n - 1) * gdouCalAvgY[1] + Y) / n;
            gdouCalAvgZ[1] = ((n - 1) * gdouCalAvgZ[1] + Z) / n;
            const double ax = gdouCalAvgX[1], ay = gdouCalAvgY[1], az = gdouCalAvgZ[1];
            const double s = X + Y + Z, sAvg = ax + ay + az;
            // Compares the new reading's chromaticity with the running average's, within 0.001 in
            // x and in y, and its Y within 1% of the average Y. The first reading equals its own
            // average and so always passes. A zero-sum reading skips the check.
            if (s != 0) {
                // A zero average cannot be compared with: the reading counts as unstable.
                constexpr double eps = 1e-9;   // the limits themselves pass
                const double xNew = X / s, yNew = Y / s;
                const double xAvg = sAvg != 0 ? ax / sAvg : 0, yAvg = sAvg != 0 ? ay / sAvg : 0;
                const bool stable = sAvg != 0 && ay != 0 && std::fabs(xNew - xAvg) <= 0.001 + eps
                    && std::fabs(yNew - yAvg) <= 0.001 + eps && std::fabs(Y / ay - 1) <= 0.01 + eps;
                if (!stable) {
                    booReadingUnstable = true;
                    // Index 0 is never printed. CheckTargetDoneAndReportInstability prints indices
                    // 1..6 as new/average pairs.
                    douUnstableValues = {0, xNew, xAvg, yNew, yAvg, Y, ay};
                }
            }
            // The average is passed on after every reading, so the boxes update as the six
            // readings arrive.
            PrintAndPutToGlobalAveragedRawUserMeasXYZ(ax, ay, az);
        }
        if (n < 6) {
            SendCmdToColorimeterAndSetResponseCascade("N7", 15, 45);
            return;
        }
        FrameData->setVisible(true);
        EnableCalFileMakerMenus(true);
        // A single target resets at once. The sequence waits for the reference head while it is
        // short of six readings, or for a PR-650 reply still pending, and otherwise moves to the
        // next target.
        if (!gbooCalAutoSequenceOn)
            ResetAfterFinishWithAutoMeasColors();
        else if (giCalReadingCount[2] < 6 && gbooCalRunMeasuresRefHead)
            return;
        else if (gbooCalRunMeasuresPR650 && gbooPR650MeasPending)
            return;
        else
            TriggerTargetColorChangeAndMaybeAnotherRoundOfMeasurements();
    } catch (...) {
        ShowText(WithCaughtReason("Error in Sub GotQ_MeasNowAddToAverageAndPrint"), vbOKOnly);
    }
}

void FormCalFileMakeGeneral::PrintAndPutToGlobalAveragedRawUserMeasXYZ(double X, double Y, double Z)
{
    try {
        // gA[1..9] is a 3×3 matrix stored row by row and applied to the averaged raw XYZ to give
        // corrected XYZ.
        const double Xc = gA[1] * X + gA[2] * Y + gA[3] * Z;
        const double Yc = gA[4] * X + gA[5] * Y + gA[6] * Z;
        const double Zc = gA[7] * X + gA[8] * Y + gA[9] * Z;
        const double S = Xc + Yc + Zc;
        // The negated test also catches NaN. The warning is shown once per target, because
        // CheckTargetColorThenRequestReadings clears the flag.
        if (!(S >= 0.001)) {
            if (booTooSmallShownForTarget)
                return;
            booTooSmallShownForTarget = true;
            ShowText("Too small a corrected user intensity value. Perhaps the aiming lights are on, perhaps you are using a "
                     "corrupted calibration file. Wait for cycle to finish, then get REFERENCE value again.",
                     vbOKOnly);
            return;
        }
        const double x = Xc / S, y = Yc / S;
        // u′v′ affects only the boxes. douMeas_xyY keeps x and y.
        const bool uv = geToleranceMode != 0;
        const double a = uv ? Convert_xy_to_u(x, y) : x;
        const double b = uv ? Convert_xy_to_v(x, y) : y;
        const int slot = SlotOf(geCalTargetColor);
        if (slot == 0)
            return;
        const QString ta = RegionalUngrouped(a, 4), tb = RegionalUngrouped(b, 4), tY = RegionalUngrouped(Yc, 2);
        Box("Meas", geCalTargetColor, "_x")->setText(ta);
        Box("Meas", geCalTargetColor, "_y")->setText(tb);
        Box("Meas", geCalTargetColor, "_L")->setText(tY);
        // Reference type 3 is self-reference, so the unit's values also fill the reference boxes.
        if (geRefClmtrType == 3) {
            Box("Ref", geCalTargetColor, "_x")->setText(ta);
            Box("Ref", geCalTargetColor, "_y")->setText(tb);
            Box("Ref", geCalTargetColor, "_L")->setText(tY);
        }
        // x and y whatever the boxes show, so the QC record compares like with like.
        douMeas_xyY[slot] = x;
        douMeas_xyY[slot + 1] = y;
        douMeas_xyY[slot + 2] = Yc;
        // gMeasured holds the raw, uncorrected averages. AreMeasuredValuesLargeEnough tests these
        // values.
        gMeasured[slot] = X;
        gMeasured[slot + 1] = Y;
        gMeasured[slot + 2] = Z;
        CheckTargetDoneAndReportInstability();
    } catch (...) {
        ShowText(WithCaughtReason("error in sub PrintAndPutToGlobalAveragedRawUserMeasXYZ"), vbOKOnly);
    }
}

void FormCalFileMakeGeneral::CheckTargetDoneAndReportInstability()
{
    // The target is complete for a reference-only run with six reference readings, a unit-only run
    // with six unit readings, or a run of both with six of each.
    const bool complete = (giCalReadingCount[2] == 6 && !gbooCalRunMeasuresUUT)
        || (giCalReadingCount[1] == 6 && !gbooCalRunMeasuresRefHead)
        || (giCalReadingCount[1] == 6 && giCalReadingCount[2] == 6);
    if (!complete)
        return;
    if (booReadingUnstable) {
        // The protect timer is paused while the modal message is up, and restarted only if it was
        // running before.
        const bool wasOn = tmrUsingCalPortProtectTimeout->isActive();
        tmrUsingCalPortProtectTimeout->stop();
        const auto v = [this](int k, int decimals) { return RegionalUngrouped(douUnstableValues[k], decimals); };
        ShowText("A measurement is unstable by > 1%, might want to redo it\rx: " + v(1, 4) + "   " + v(2, 4) + "\ry: "
                     + v(3, 4) + "   " + v(4, 4) + "\rY: " + v(5, 2) + "   " + v(6, 2),
                 vbOKOnly);
        if (wasOn)
            tmrUsingCalPortProtectTimeout->start();
    }
    // A single target gives the buttons back here. In the sequence, TriggerTargetColorChange does
    // it at the end.
    if (!gbooCalAutoSequenceOn) {
        EnableCalBtns(true);
        tmrUsingCalPortProtectTimeout->stop();
    }
}

// ---- reference readings

void FormCalFileMakeGeneral::ProcessTheReferenceCalColorMeasurement(double& X, double& Y, double& Z)
{
    try {
        // A sum past the largest number is no reading.
        if (!std::isfinite(X + Y + Z))
            throw std::overflow_error("reference sum");
        // Below 0.01, or NaN, the user is told and nothing is stored.
        if (!(X + Y + Z >= 0.01)) {
            ShowText("The intensity is too small to use", vbOKOnly);
            return;
        }
        const int slot = SlotOf(geCalTargetColor);
        if (slot == 0)
            throw std::runtime_error("no target");
        // The values are stored first, because PrintRefTargetValuesToScreen reads them back from
        // gRef.
        PutRefXYZIntoGlobals(X, Y, Z, slot);
        PrintRefTargetValuesToScreen(slot);
    } catch (...) {
        ShowText(WithCaughtReason("error in ProcessTheReferenceCalColorMeasurement"), vbOKOnly);
    }
}

void FormCalFileMakeGeneral::PutRefXYZIntoGlobals(double X, double Y, double Z, int slot)
{
    gRef[slot] = X;
    gRef[slot + 1] = Y;
    gRef[slot + 2] = Z;
}

void FormCalFileMakeGeneral::PrintRefTargetValuesToScreen(double slotNumber)
{
    EnableCalFileMakerMenus(true);
    const int slot = int(slotNumber);
    // Slots 1..10 pass this check, but only 1, 4, 7 and 10 map to a colour below. Any other slot
    // returns without writing.
    if (slot < 1 || slot > 10)
        return;
    const double X = gRef[slot], Y = gRef[slot + 1], Z = gRef[slot + 2];
    const double s = X + Y + Z;
    if (!(s >= 0.01)) {
        ShowText("illegal intensity value", vbOKOnly);
        return;
    }
    const double x = X / s, y = Y / s;
    const bool uv = geToleranceMode != 0;
    const double a = uv ? Convert_xy_to_u(x, y) : x;
    const double b = uv ? Convert_xy_to_v(x, y) : y;
    const long colour = slot == 10 ? 1 : slot == 1 ? 2 : slot == 4 ? 3 : slot == 7 ? 4 : 0;
    if (colour == 0)
        return;
    // Only the white reference records the time it was taken.
    if (colour == 1)
        datWhiteRefTime = QDateTime::currentDateTime();
    Box("Ref", colour, "_x")->setText(RegionalUngrouped(a, 4));
    Box("Ref", colour, "_y")->setText(RegionalUngrouped(b, 4));
    // The unit suffix is shown for the reader only; LeadingNumber strips it when QC reads the box
    // back.
    Box("Ref", colour, "_L")->setText(RegionalUngrouped(Y, 2) + (glngPR650LuxMode == 0 ? " nit" : " lux"));
}
