#include "link/modSliderCalc.h"

#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/LineShape.h"
#include "platform/Shape.h"
#include "platform/Twips.h"

#include <QLineEdit>
#include <QLocale>
#include <cmath>

namespace {

// Moves a marker v marker widths off the zero line, within the track. A deviation that is
// not a number leaves the marker where it was.
void PlaceMarker(Shape* marker, double v)
{
    double left = gdouSliderZeroLeft + gdouSliderScale * v;
    if (std::isnan(left))
        return;
    if (left < gdouSliderMinLeft)
        left = gdouSliderMinLeft;
    if (left > gdouSliderMaxLeft)
        left = gdouSliderMaxLeft;
    SetTwips(marker, TwipsProp::Left, left);
}

void PlaceBox(QWidget* w, double left, double top, double width, double height)
{
    SetTwips(w, TwipsProp::Left, left);
    SetTwips(w, TwipsProp::Top, top);
    SetTwips(w, TwipsProp::Width, width);
    SetTwips(w, TwipsProp::Height, height);
}

void PlaceCaption(QWidget* w, double left, double top)
{
    SetTwips(w, TwipsProp::Left, left);
    SetTwips(w, TwipsProp::Top, top);
}

// Deviations of the chromaticity from the spec in tolerances: xy in the box mode, u'v'
// (scaled to the circle) otherwise.
void CalcChromaticityDeviations(double tol)
{
    if (geToleranceMode == 0) {
        gdouSliderDev1 = (gsin_cor_x - gsin_x_spec) / tol;
        gdouSliderDev2 = (gsin_cor_y - gsin_y_spec) / tol;
    } else {
        gdouSliderDev1 = (gsin_cor_u - gsin_u_spec) / (0.707 * tol);
        gdouSliderDev2 = (gsin_cor_v - gsin_v_spec) / (0.707 * tol);
    }
}

// The whole reading passes with the chromaticity inside and the luminance within; the
// chromaticity verdict is kept on its own afterwards.
void MarkVerdict(afrmMain& f, bool chromaticityInside)
{
    if (chromaticityInside && gbooY_Pass) {
        f.shpVal1Slider->setFillColor(kSliderGreen);
        f.shpVal2Slider->setFillColor(kSliderGreen);
        gboo_xy_Pass = true;
        f.MarkPass();
    } else {
        gboo_xy_Pass = false;
        f.MarkNoPass();
    }
    gboo_xy_Pass = chromaticityInside;
}

// RGB display with the bar chart, as a fraction of white: every marker from its share.
void DrawRGBFractionSliders(afrmMain& f)
{
    const double S = gdouRpercent + gdouGpercent + gdouBpercent;
    if (S == 0)
        return;
    PlaceMarker(f.shpVal1Slider, 12 * (gdouRpercent / S - 1.0 / 3));
    PlaceMarker(f.shpVal2Slider, 12 * (gdouBpercent / S - 1.0 / 3));
    const double g = 12 * (gdouGpercent / S - 1.0 / 3);
    PlaceMarker(f.shpVal3Slider, g);
    PlaceMarker(f.shpVal3Slider2, g);
    for (Shape* s : {f.shpVal1Slider, f.shpVal2Slider, f.shpVal3Slider, f.shpVal3Slider2})
        s->setFillColor(kSliderYellow);
}

// RGB display with the bar chart, as a percent of the white spec: R/G and B/G markers,
// the verdict always by the xy box.
void DrawRGBPercentSliders(afrmMain& f, double tol)
{
    if (!f.AreSpecValuesValid())
        return;
    const double qR = 0.5 * (gdouRtoG_Ratio - 1) / (3 * tol);
    const double qB = 0.5 * (gdouBtoG_Ratio - 1) / (3 * tol);
    f.shpVal1Slider->setFillColor(qR > -0.5 && qR < 0.5 ? kSliderYellow : kSliderRed);
    PlaceMarker(f.shpVal1Slider, qR);
    f.shpVal2Slider->setFillColor(qB > -0.5 && qB < 0.5 ? kSliderYellow : kSliderRed);
    PlaceMarker(f.shpVal2Slider, qB);
    const WhiteSpecRecord& W = gdouCurrentlyUsedWhiteSpec;
    const double S = W[1] + W[2] + W[3];
    const double ex = 0.5 * (gsin_cor_x - W[1] / S) / tol;
    const double ey = 0.5 * (gsin_cor_y - W[2] / S) / tol;
    MarkVerdict(f, std::fabs(ex) < 0.5 && std::fabs(ey) < 0.5);
}

void DrawChromaticitySliders(afrmMain& f, double tol)
{
    CalcChromaticityDeviations(tol);
    f.shpVal1Slider->setFillColor(std::fabs(gdouSliderDev1) <= 1 ? kSliderYellow : kSliderRed);
    PlaceMarker(f.shpVal1Slider, 0.5 * gdouSliderDev1);
    f.shpVal2Slider->setFillColor(std::fabs(gdouSliderDev2) <= 1 ? kSliderYellow : kSliderRed);
    PlaceMarker(f.shpVal2Slider, 0.5 * gdouSliderDev2);
    const double r = std::sqrt(std::pow(0.707 * gdouSliderDev2, 2) + std::pow(0.707 * gdouSliderDev1, 2));
    const bool box = geToleranceMode == 0 && std::fabs(gdouSliderDev1) <= 1 && std::fabs(gdouSliderDev2) <= 1;
    const bool circle = geToleranceMode == 1 && r < 1;
    MarkVerdict(f, box || circle);
}

} // namespace

void LayoutSpecSliders()
{
    ++glngLayoutSpecSlidersCalls;
    afrmMain& f = MainForm();
    const double W = WidthOf(f.picColorBar);
    const double s = W / 8, m = W / 32, track = 15 * W / 16;
    const double t1 = 1.2 * s, t2 = 3.7 * s, t3 = 6.2 * s;

    PlaceBox(f.shpVal1SliderOutline, m, t1, track, s);
    PlaceBox(f.shpVal2SliderOutline, m, t2, track, s);
    PlaceBox(f.shpVal3SliderOutline, m, t3, track, s);
    PlaceBox(f.shpVal1Slider, m, t1, s, s);
    PlaceBox(f.shpVal2Slider, m, t2, s, s);
    PlaceBox(f.shpVal3Slider, m, t3, s, s);
    PlaceCaption(f.lblSliderVal1, s / 3 + m, t1 - 0.75 * s);
    PlaceCaption(f.lblSliderVal2, s / 3 + m, t2 - 0.75 * s);
    PlaceCaption(f.lblSliderVal3, s / 3 + m, t3 - 0.76 * s);
    const double smallTop = s - s / 3;
    PlaceBox(f.shpVal3Slider2Outline, m, smallTop, track, s);
    PlaceBox(f.shpVal3Slider2, m, smallTop, s, s);
    PlaceCaption(f.lblSlider2Val3, s / 3 + m, s / 6);
    for (Shape* marker : {f.shpVal1Slider, f.shpVal2Slider, f.shpVal3Slider})
        marker->setFillColor(kSliderRed);

    // A single CIE chart leaves the bars more room at the top.
    const bool singleChart = (geGraphMode == 1 || geGraphMode == 2) && !gbooMainFormSetupFor3GraphCal;
    f.lineSliderZero->SetEnds(W / 2, singleChart ? W / 30 : W / 15, W / 2, 29 * W / 30);
    const double outlineTop = TopOf(f.shpVal3Slider2Outline);
    f.LineSlider2Zero->SetEnds(W / 2, outlineTop - W / 30, W / 2, outlineTop + s + W / 30);

    gdouSliderScale = s;
    gdouSliderZeroLeft = W / 2 - s / 2;
    gdouSliderMinLeft = track / 32;
    gdouSliderMaxLeft = track / 32 + track - s;
}

void UpdateSpecSliderMarkers()
{
    const WhiteSpecRecord& W = gdouCurrentlyUsedWhiteSpec;
    const double Ys = W[2], tY = W[5];
    if (Ys == 0 || tY == 0)
        return;
    const double d = 0.5 * (gsin_cor_L - Ys) / ((tY / 100) * Ys);
    gbooY_Pass = std::fabs(d) <= 0.5;
    // In the RGB bars G stands for the luminance.
    gdouSliderDevY = (geViewMode == 2 && geGraphMode == 0) ? 0.5 * (gdouGpercent - 100) / tY : d;
    afrmMain& f = MainForm();
    const long fill = std::fabs(gdouSliderDevY) <= 0.5 ? kSliderYellow : kSliderRed;
    for (Shape* marker : {f.shpVal3Slider, f.shpVal3Slider2}) {
        PlaceMarker(marker, gdouSliderDevY);
        marker->setFillColor(fill);
    }
}

void CalcAndDrawSpecSliders()
{
    if (!AreAllCurrentSpecValuesPositive())
        return;
    ShowPotAdvice();
    afrmMain& f = MainForm();
    const double tol = gdouCurrentlyUsedWhiteSpec[4];
    if (geViewMode == 2 && geGraphMode == 0) {
        if (geRGBmode == 0)
            DrawRGBFractionSliders(f);
        else
            DrawRGBPercentSliders(f, tol);
        return;
    }
    DrawChromaticitySliders(f, tol);
}

bool AreAllCurrentSpecValuesPositive()
{
    for (int i = 1; i <= 5; ++i)
        if (!(gdouCurrentlyUsedWhiteSpec[i] > 0))
            return false;
    return true;
}

void ShowPotAdvice()
{
    if (!gbooPotAdvice)
        return;
    CalcChromaticityDeviations(gdouCurrentlyUsedWhiteSpec[4]);
    const bool red = std::fabs(gdouSliderDev2) < std::fabs(gdouSliderDev1);
    const double value = red ? -gdouSliderDev1 : gdouSliderDev2;
    QLocale system;
    system.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = QString(red ? "RED " : "BLUE ") + (value > 0 ? "Up" : "Down") + system.toString(value, 'f', 0);
    if (geGraphMode >= 0 && geGraphMode <= 2) {
        // The box is hidden in the form; advice nobody sees is no advice.
        MainForm().txtPotAdvice->setText(text);
        MainForm().txtPotAdvice->show();
    }
}

void FormLoadCommonHook() {}
