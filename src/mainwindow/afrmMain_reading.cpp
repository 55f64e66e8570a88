// The reading display of the main window: the calibrated reading in the chosen display
// mode and luminance unit, the charts' and sliders' turn, and the hand-off to the open
// windows that take readings.
#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "colour/modDrawCIE.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modCalibCalculations.h"
#include "link/modHeadReadings.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "link/modSliderCalc.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "patterns/FormPatGenControl.h"
#include "patterns/frmMeasPanel.h"
#include "platform/DesktopMark.h"
#include "platform/ForeColor.h"
#include "platform/Shape.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <cmath>

namespace {

// Wider values than this do not fit a value box and are not meaningful at fixed decimals.
constexpr double kWidestShownValue = 1e15;

// Multiplying cd/m2 by this gives fL: 100 cd/m2 shows as about 29.19 fL.
constexpr double kFootLambertFactor = 1.0 / 3.4262591;

// How much of a stale flicker picture shows through: about the grey of the reading texts.
constexpr double kStaleOpacity = 0.35;

// R%, G%, B%: rows of gD times the calibrated X, Y, Z.
void CalcRGBpercent()
{
    // gsin_cor_L stands for Y here; after MatrixMultiply_gsin_cor_x_y_L it equals gdou_cor_Y.
    ApplyCalMatrix(gD, gdou_cor_X, gsin_cor_L, gdou_cor_Z, gdouRpercent, gdouGpercent, gdouBpercent);
}

// The chromaticity is shown: its texts in the colour given, the two chromaticity markers up.
void ShowReadingTextsIn(afrmMain& f, long colour)
{
    // Set here and cleared only where the luminance falls below the showing threshold in
    // MatrixMultiplyAndPrintxyYToScreen.
    gbooChromaticityShown = true;
    for (QWidget* w : std::initializer_list<QWidget*>{f.txbVal1, f.txbVal2, f.TextDegK_or_x, f.Text_duv_or_y})
        SetForeColor(w, colour);
    f.shpVal1Slider->show();
    f.shpVal2Slider->show();
}

} // namespace

int MagnitudeDecimals(double value)
{
    // Larger values get fewer decimals, then the display precision is added. With
    // gintDispPrecisionVal 1, 120 gets 1 decimal, 10 gets 2 and 1.5 gets 3.
    const int decimals = value > 50 ? 0 : value > 2 ? 1 : 2;
    return decimals + int(gintDispPrecisionVal);
}

double ShownValue(double value)
{
    // The same cut-off as ReadingText, so a stored value and its text agree on whether anything is
    // shown.
    return std::isfinite(value) && std::fabs(value) < kWidestShownValue ? value : kNotShownValue;
}

QString ReadingText(double value, int decimals, const QString& tail)
{
    if (!std::isfinite(value) || std::fabs(value) >= kWidestShownValue)
        return kNotShownText;
    // QLocale() follows the default locale for the decimal point and digit grouping. The file form
    // goes through RegionalUngrouped instead.
    return QLocale().toString(value, 'f', decimals) + tail;
}

QString ReadingFileText(double value, int decimals, const QString& tail)
{
    if (!std::isfinite(value) || std::fabs(value) >= kWidestShownValue)
        return kNotShownText;
    return RegionalUngrouped(value, decimals) + tail;
}

// Trimmed because the label carries padding, as in "fL  ".
QString ShownLuminanceUnit() { return MainForm().lbl_fL_cd->text().trimmed(); }
double ShownLuminance(double cdm2) { return cdm2 * gdouLuminanceUnitFactor; }

bool ColourTemperatureTexts(double cct, double duv, QString& K, QString& D)
{
    // Shown only for 500 < CCT < 50000 and |duv| < 1. CCT is rounded to the nearest 10: 6504.9
    // gives floor(650.49 + 0.5) = 650, so 6500; 6505 gives 6510.
    if (cct > 500 && cct < 50000 && duv > -1 && duv < 1) {
        K = QString::number(qint64(std::floor(cct / 10 + 0.5)) * 10) + QStringLiteral("   ");
        D = ReadingText(duv, 3, QStringLiteral("   "));
        return true;
    }
    K = D = kNotShownText;
    return false;
}

void afrmMain::MatrixMultiply_gsin_cor_x_y_L()
{
    double cor[3];
    for (int r = 1; r <= 3; ++r) {
        // Row r of gA, indexed from 1 through MatIdx, times the raw X, Y, Z gives corrected X, Y
        // or Z.
        cor[r - 1] = gA[MatIdx(r, 1)] * gdouRawX + gA[MatIdx(r, 2)] * gdouRawY + gA[MatIdx(r, 3)] * gdouRawZ;
        // Tiny negatives of a dark reading show as 0.
        if (!gbooShowBlackYnegative && cor[r - 1] > -0.01 && cor[r - 1] < 0)
            cor[r - 1] = 0;
    }
    gdou_cor_X = cor[0];
    gdou_cor_Y = cor[1];
    gdou_cor_Z = cor[2];
    double S = gdou_cor_Y + gdou_cor_X + gdou_cor_Z;
    // With X, Y and Z all 0 the tiny sum makes x = y = 0 and not NaN. The clamps below pin any
    // ratio outside 0..1 that a negative component produces.
    if (S == 0)
        S = 1e-7;
    gsin_cor_x = std::clamp(gdou_cor_X / S, 0.0, 1.0);
    gsin_cor_y = std::clamp(gdou_cor_Y / S, 0.0, 1.0);
    gsin_cor_L = gdou_cor_Y;
    // gsin_cor_L stays in cd/m2; only the displayed Y is in the chosen unit.
    gdouDisplayedY = gdouLuminanceUnitFactor * gdou_cor_Y;
}

void afrmMain::MatrixMultiplyAndPrintxyYToScreen()
{
    // A redisplay (another mode, a re-hook-up's zeroed values) is shown, but is no reading:
    // a lost head's last reading stays grey through it, until a new reading comes.
    NoteMainWindowShow();
    // Taken before ShowReadingAsCurrent restores the colours, and reapplied after all drawing at
    // the end, so a redisplay never ends a lost head's grey.
    const bool staysStale = IsLastReadingStale() && !gbooShownIsNewHeadReading;
    ShowReadingAsCurrent();
    MatrixMultiply_gsin_cor_x_y_L();
    // The long stability view takes only a new head reading of a request sent after its step mark,
    // or a flagged reading; a redisplay alone does not update it.
    if (gbooFrmz_LongStabilityIsOpen && gbooLongStabilityTestRunning
        && ((gbooShownIsNewHeadReading && IsReadingOfRequestAfter(glngStabilityStepMark)) || gbooShownAfterFlaggedReading))
        frmz_LongStability::UpdateLongTimeDataView();
    gsin_cor_u = Convert_xy_to_u(gsin_cor_x, gsin_cor_y);
    gsin_cor_v = Convert_xy_to_v(gsin_cor_x, gsin_cor_y);
    // Set once, on the first positive luminance; nothing here clears it.
    if (gsin_cor_L > 0 && !gbooPositiveY_SinceHookup)
        gbooPositiveY_SinceHookup = true;
    if (gbooFrmMeasPanelIsOpen) {
        CalcRGBpercent();
        frmMeasPanel::Print_xyY_To_MeasPanel();
    }
    // Run in every mode because the K and duv boxes below are filled whatever the view mode, not
    // only in mode 3.
    Convert_xy_to_CCT_duv(gsin_cor_x, gsin_cor_y);

    // Decimals of the chromaticity texts.
    const int d = gintDispPrecisionVal == 2 ? 4 : 3;
    const QString three = QStringLiteral("   ");
    const QString two = QStringLiteral("  ");
    QString T1, T2;
    // The values behind the three texts, kept for the windows that take the reading.
    double V1 = kNotShownValue, V2 = kNotShownValue, V3 = kNotShownValue;
    // The same values in the files' form, for the writers that take the reading.
    QString F1, F2, F3;
    // Keeps the value, its file text and its screen text in step for each box.
    const auto shown = [](double& V, QString& F, double value, int decimals, const QString& tail) {
        V = value;
        F = ReadingFileText(value, decimals, tail);
        return ReadingText(value, decimals, tail);
    };
    // Modes: 0 x,y; 1 u',v'; 2 RGB; 4 dominant wavelength; 5 L*,a*; 6 L,H. Mode 3 is filled after
    // the colour temperature below.
    switch (geViewMode) {
    case 0:
        T1 = shown(V1, F1, gsin_cor_x, d, three);
        T2 = shown(V2, F2, gsin_cor_y, d, three);
        break;
    case 1:
        // u' and v' are those worked out above (0 where they do not exist).
        if (-2 * gsin_cor_x + 12 * gsin_cor_y + 3 == 0) {
            T1 = T2 = F1 = F2 = QStringLiteral("----");
        } else {
            T1 = shown(V1, F1, gsin_cor_u, d, three);
            T2 = shown(V2, F2, gsin_cor_v, d, three);
        }
        break;
    case 2: {
        CalcRGBpercent();
        if (gdouGpercent == 0)
            gdouGpercent = 1e-5;
        // G is floored at 1e-5 so the ratios never divide by 0. The floored value is also what
        // mode 1 shows.
        gdouRtoG_Ratio = gdouRpercent / gdouGpercent;
        gdouBtoG_Ratio = gdouBpercent / gdouGpercent;
        // Box 2 holds B and box 3 holds G. In mode 0 they are shares of R+G+B: R 30, G 50, B 20
        // shows 0.300, 0.200, 0.500. Box 3 is set only here in mode 2.
        if (geRGBmode == 1) {
            const QString pct = QStringLiteral("%  ");
            T1 = shown(V1, F1, gdouRpercent, 1, pct);
            T2 = shown(V2, F2, gdouBpercent, 1, pct);
            txbVal3->setText(shown(V3, F3, gdouGpercent, 1, pct));
        } else if (geRGBmode == 0) {
            const double S = gdouRpercent + gdouGpercent + gdouBpercent;
            T1 = shown(V1, F1, gdouRpercent / S, 3, two);
            T2 = shown(V2, F2, gdouBpercent / S, 3, two);
            txbVal3->setText(shown(V3, F3, gdouGpercent / S, 3, two));
        }
        break;
    }
    case 4:
        // A wider guard than mode 1's exact zero: a denominator up to 0.001 also shows dashes.
        if (-2 * gsin_cor_x + 12 * gsin_cor_y + 3 <= 0.001) {
            T1 = T2 = F1 = F2 = QStringLiteral(" -- ");
        } else {
            Calc_DominantWavelength_nm_duv(gsin_cor_u, gsin_cor_v);
            T1 = shown(V1, F1, gintDominantWavelength_nm, 0, three);
            T2 = shown(V2, F2, gdouDominantWavelength_duv, 3, three);
        }
        break;
    case 5:
        ConvertXYZ_to_Lab(gdou_cor_X, gsin_cor_L, gdou_cor_Z);
        T1 = shown(V1, F1, gdouL_star, 2, two);
        T2 = shown(V2, F2, gdou_a_star, 2, two);
        break;
    case 6:
        ConvertXYZ_to_Lab_and_LHc(gdou_cor_X, gsin_cor_L, gdou_cor_Z);
        T1 = shown(V1, F1, gdouLHc_L, 2, two);
        T2 = shown(V2, F2, gdouLHc_H, 2, two);
        break;
    default: break;
    }

    // Below the luminance threshold chromaticity is noise; a luminance that is not a
    // number counts as below it.
    if (!(gsin_cor_L >= gdouMinY_ForShowing_xy)) {
        // With a threshold of 0.05, L 0.03 hides the texts, L 0.1 shows them grey, and L 0.3 (at
        // least 5 × 0.05) shows them in the normal colour.
        T1 = T2 = F1 = F2 = kNotShownText;
        V1 = V2 = kNotShownValue;
        HideValue1And2SliderMarkers();
        gbooChromaticityShown = false;
    } else if (gsin_cor_L >= 5 * gdouMinY_ForShowing_xy) {
        ShowReadingTextsInNormalColor();
    } else {
        ShowReadingTextsInGreyColor();
    }

    QString K, D;
    // In mode 3 the slider markers are also hidden when the temperature is out of range.
    const bool temperatureShown = ColourTemperatureTexts(gvarCCT_DegK, gdou_duv, K, D);
    if (!temperatureShown && geViewMode == 3)
        HideValue1And2SliderMarkers();
    // The unit tails are added even to the not-shown text.
    TextDegK_or_x->setText(K + "K");
    Text_duv_or_y->setText(D + "duv");
    if (geViewMode == 3) {
        T1 = K;
        T2 = D;
        // The stored CCT uses the same rounding to 10 as its text.
        V1 = temperatureShown ? std::floor(gvarCCT_DegK / 10 + 0.5) * 10 : kNotShownValue;
        V2 = temperatureShown ? gdou_duv : kNotShownValue;
        F1 = ReadingFileText(V1, 0, three);
        F2 = ReadingFileText(V2, 3, three);
    }

    // The black calibration window's verify texts are filled only for its first 32 counts.
    if (gbooFormQ_ColorimeterBlackCalibrationIsOpen && glngBlackVerifyCount < 32)
        formQ_ColorimeterBlackCalibration::FillBlackLevelVerifyTexts();

    txbVal1->setText(T1);
    txbVal2->setText(T2);
    switch (geViewMode) {
    case 0: case 1: case 3: case 4:
        V3 = gdouDisplayedY;
        // The screen text uses AdjustStringBasedOnMagnitude; the file text uses MagnitudeDecimals
        // of the same displayed Y.
        txbVal3->setText(std::isfinite(gdouDisplayedY) && std::fabs(gdouDisplayedY) < kWidestShownValue
                             ? AdjustStringBasedOnMagnitude(gdouDisplayedY)
                             : kNotShownText);
        F3 = ReadingFileText(gdouDisplayedY, MagnitudeDecimals(gdouDisplayedY), two);
        break;
    case 5: txbVal3->setText(shown(V3, F3, gdou_b_star, 2, two)); break;
    case 6: txbVal3->setText(shown(V3, F3, gdouLHc_c, 2, two)); break;
    default: break;
    }
    // What the reading windows take: hidden boxes carry kNotShownValue, not their last number.
    gdouShownValues = {ShownValue(V1), ShownValue(V2), ShownValue(V3)};
    gstrShownFileTexts = {F1, F2, F3};

    UpdateSpecSliderMarkers();
    // The chart is cleared before any graph mode draws; mode 3 draws both charts and the sliders.
    Clear_picCIE_Drawing();
    switch (geGraphMode) {
    case 0: CalcAndDrawSpecSliders(); break;
    case 1: PlotMeasuredPointOn_picCIE(); break;
    case 2: PlotMeasuredPointOn_pic_CIE_Magnified(); break;
    case 3:
        PlotMeasuredPointOn_picCIE();
        PlotMeasuredPointOn_pic_CIE_Magnified();
        CalcAndDrawSpecSliders();
        break;
    default: break;
    }

    if (staysStale)
        ShowLastReadingAsStale();
    // Only a head reading marks a new reading as shown; a redisplay does not.
    if (gbooShownIsNewHeadReading)
        gbooNewReadingShown = true;
    GotFFT_or_ColorMeasurement_MaybePrintToSinglePointDataLoggingForm();
    if (gbooFormPatGenPictureIsOpen)
        FormPatGenControl::CheckIf_xyY_needsToBePrintedOntoPatGenPicture();
}

void afrmMain::ShowReadingTextsInNormalColor() { ShowReadingTextsIn(*this, kSysButtonText); }
void afrmMain::ShowReadingTextsInGreyColor() { ShowReadingTextsIn(*this, kSysScrollBar); }

void afrmMain::ShowLastReadingAsStale()
{
    // The guard keeps a second call from saving the grey as a widget's own colour.
    if (IsLastReadingStale())
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{txbVal1, txbVal2, txbVal3, TextDegK_or_x, Text_duv_or_y,
                                                      txtPassNoPass}) {
        // Each widget's colour is saved before greying so ShowReadingAsCurrent can put it back.
        m_staleColours.append({w, ForeColor(w)});
        SetForeColor(w, kSysScrollBar);
    }
    // The flicker graph and its verdict are drawn pictures: they fade instead.
    for (QWidget* w : std::initializer_list<QWidget*>{picFFT, picPeakList}) {
        // Installing the effect on the widget takes it over; setting another effect or nullptr
        // deletes it.
        auto* fade = new QGraphicsOpacityEffect(w);
        fade->setOpacity(kStaleOpacity);
        w->setGraphicsEffect(fade);
    }
}

void afrmMain::ShowReadingAsCurrent()
{
    if (!IsLastReadingStale())
        return;
    for (const auto& [w, colour] : std::as_const(m_staleColours))
        SetForeColor(w, colour);
    m_staleColours.clear();
    // Removing the effects deletes them, and the flicker pictures return to full opacity.
    picFFT->setGraphicsEffect(nullptr);
    picPeakList->setGraphicsEffect(nullptr);
}

void afrmMain::HideValue1And2SliderMarkers()
{
    shpVal1Slider->hide();
    shpVal2Slider->hide();
}

void afrmMain::Calculate_xy_uv_global_spec_values_after_gC_loaded()
{
    const WhiteSpecRecord& W = gdouCurrentlyUsedWhiteSpec;
    // The white spec is indexed from 1, with W[2] as Y. A white of all zeros has no chromaticity,
    // so measuring stops.
    const double S = W[2] + W[1] + W[3];
    if (S == 0) {
        ShowText("White Point or Color Spec of the Cal Matrix is not yet loaded. Press Measure to Download from "
                 "the Colorimeter.",
                 vbOKOnly);
        TurnOffMeasurementProcess();
        return;
    }
    gsin_x_spec = W[1] / S;
    gsin_y_spec = W[2] / S;
    gsin_u_spec = Convert_xy_to_u(gsin_x_spec, gsin_y_spec);
    gsin_v_spec = Convert_xy_to_v(gsin_x_spec, gsin_y_spec);
}

void afrmMain::SetNits_fL_to_fL(bool fL)
{
    gboo_fLmode = fL;
    if (fL) {
        lbl_fL_cd->setText(QStringLiteral("fL  "));
        LabelMainFormWhiteSpec3->setText(QStringLiteral("Y fL"));
        gdouLuminanceUnitFactor = kFootLambertFactor;
    } else {
        lbl_fL_cd->setText(QStringLiteral("cd/m2"));
        LabelMainFormWhiteSpec3->setText(QStringLiteral("Y cd/m2"));
        gdouLuminanceUnitFactor = 1.0;
    }
    // While measuring continuously the next reading redraws in the new unit; otherwise the last
    // reading is shown again now.
    if (!gbooContinuousMeasure)
        MatrixMultiplyAndPrintxyYToScreen();
}

void afrmMain::CubeRootForLab(double& t, double& result)
{
    result = LabCubeRoot(t);
}

void afrmMain::ConvertXYZ_to_Lab(double& X, double& Y, double& Z)
{
    const WhiteSpecRecord& W = gdouCurrentlyUsedWhiteSpec;
    // Each of X, Y and Z is taken as a fraction of the white's.
    double tx = X / W[1], ty = Y / W[2], tz = Z / W[3];
    double fx = 0, fy = 0, fz = 0;
    CubeRootForLab(tx, fx);
    CubeRootForLab(ty, fy);
    CubeRootForLab(tz, fz);
    // At or below 0.008856 the linear branch applies: ty 0.001 gives L* 0.9033.
    gdouL_star = ty <= 0.008856 ? 903.3 * ty : 116 * fy - 16;
    gdou_a_star = 500 * (fx - fy);
    gdou_b_star = 200 * (fy - fz);
    // A white of 0 (or a reading beyond any number) gives no usable L*a*b*.
    if (!std::isfinite(gdouL_star) || !std::isfinite(gdou_a_star) || !std::isfinite(gdou_b_star))
        gdouL_star = gdou_a_star = gdou_b_star = 0;
}

void afrmMain::ConvertXYZ_to_Lab_and_LHc(double& X, double& Y, double& Z)
{
    ConvertXYZ_to_Lab(X, Y, Z);
    gdouLHc_L = gdouL_star;
    Convert_ab_to_LHc(gdou_a_star, gdou_b_star, gdouLHc_H, gdouLHc_c);
    // A non-finite H or c zeroes all three, as with L*a*b* above.
    if (!std::isfinite(gdouLHc_c) || !std::isfinite(gdouLHc_H))
        gdouLHc_L = gdouLHc_H = gdouLHc_c = 0;
}
