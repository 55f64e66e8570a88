// The chart panels beside the reading: which pictures the chart kind shows and where,
// from the picture layout recorded at load, times the size factor; their backgrounds and
// the clicks on them.
#include "colour/FormLabGamut.h"
#include "colour/modDrawCIE.h"
#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "link/modSliderCalc.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/Controls.h"
#include "platform/PictureBox.h"
#include "platform/Twips.h"

#include <cmath>

namespace {

// Top, font size, Height, Left, Width from five layout entries (a font entry of 0 is
// not set); positions times the factor, the font its whole part.
void Place(QWidget* w, int top, int font, int height, int left, int width)
{
    const auto& g = glngCIEPictureLayout;
    const double k = gsinSizeFactor;
    SetTwips(w, TwipsProp::Top, g[top] * k);
    if (font)
        SetFontSize(w, std::max(1, int(std::floor(g[font] * k))));
    SetTwips(w, TwipsProp::Height, g[height] * k);
    SetTwips(w, TwipsProp::Left, g[left] * k);
    SetTwips(w, TwipsProp::Width, g[width] * k);
}

} // namespace

void afrmMain::SizeAndPositionMainFormPicBoxesForMfgOr3GraphCal()
{
    try {
        for (QWidget* w : {picCIE, PicSmallYColorBar, picColorBar, pic_CIE_Magnified})
            w->hide();
        // The adjustment advice is only kept up to date in the bar chart.
        if (geGraphMode != 0)
            txtPotAdvice->hide();
        if (geGraphMode == 3) {
            Place(picCIE, 12, 13, 14, 15, 16);
            Place(pic_CIE_Magnified, 22, 23, 24, 25, 26);
            picColorBar->SetBorderStyle(1);
            Place(picColorBar, 17, 18, 14, 20, 16);
        } else {
            Place(picCIE, 1, 2, 3, 4, 5);
            Place(pic_CIE_Magnified, 1, 11, 3, 4, 5);
            Place(picColorBar, 6, 7, 8, 9, 10);
        }
        const bool single = geGraphMode == 1 || geGraphMode == 2;
        // The flicker view keeps the colour view hidden: the pictures take their places only.
        const bool shown = !gbooFFT_WindowShowing;
        PicSmallYColorBar->setVisible(shown && single);
        picColorBar->setVisible(shown && !single);
        switch (shown ? geGraphMode : -1) {
        case 0: picColorBar->show(); frameColorTestButtons->show(); break;
        case 1: picCIE->show(); PicSmallYColorBar->show(); frameColorTestButtons->show(); break;
        case 2: pic_CIE_Magnified->show(); PicSmallYColorBar->show(); frameColorTestButtons->show(); break;
        case 3: picCIE->show(); pic_CIE_Magnified->show(); picColorBar->show(); frameColorTestButtons->hide(); break;
        default: break;
        }
        LayoutSpecSliders();
        picCIE->SetAutoRedraw(true);
        RedrawCIE_big_or_magnified_graph();
        if (!gbooContinuousMeasure)
            MatrixMultiplyAndPrintxyYToScreen();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine SizeAndPositionMainFormPicBoxesForMfgOr3GraphCal"), vbOKOnly);
    }
}

void afrmMain::BuildChartControls()
{
    OnClick(picCIE, [this] { picCIE_Click(); });
    OnClick(picPeakList, [this] { picPeakList_Click(); });
}

void afrmMain::RedrawCIE_big_or_magnified_graph()
{
    gbooSavingCIEPictureToBmp = false;
    if (geGraphMode == 3)
        txtPassNoPass->hide();   // no room beside three charts
    else if (gbooShowOKwindow)
        txtPassNoPass->show();
    switch (geGraphMode) {
    case 0: LayoutSpecSliders(); break;
    case 1: Draw_picCIE_Background(kMainChart); break;
    case 2: Draw_pic_CIE_Magnified_Background(); break;
    case 3:
        Draw_picCIE_Background(kMainChart);
        Draw_pic_CIE_Magnified_Background();
        LayoutSpecSliders();
        break;
    default: break;
    }
}

namespace {
void ChartChosen(afrmMain& f, long mode)
{
    geGraphMode = mode;
    if (!gbooMainFormLoaded)
        return;
    f.SizeAndPositionMainFormPicBoxesForMfgOr3GraphCal();
    if (!gbooContinuousMeasure)
        f.MatrixMultiplyAndPrintxyYToScreen();
}
} // namespace

void afrmMain::btn_CIE_BarChart_Click() { ChartChosen(*this, 0); }
void afrmMain::btn_CIE_BigChart_Click() { ChartChosen(*this, 1); }
void afrmMain::btn_CIE_MagnifiedChart_Click() { ChartChosen(*this, 2); }
void afrmMain::btnCIE_ThreeChart_Click() { ChartChosen(*this, 3); }

void afrmMain::ForceBigChartAndHideOtherChartButtons()
{
    if (!btn_CIE_BigChart->isChecked()) {
        btn_CIE_BigChart->setChecked(true);
        btn_CIE_BigChart_Click();
    }
    for (QWidget* b : {btn_CIE_MagnifiedChart, btn_CIE_BarChart, btnCIE_ThreeChart})
        b->hide();
}

void afrmMain::ShowAllChartButtons()
{
    for (QWidget* b : {btn_CIE_BigChart, btn_CIE_MagnifiedChart, btn_CIE_BarChart, btnCIE_ThreeChart})
        b->show();
}

void afrmMain::picCIE_Click()
{
    if (geCurrentCIExy_uv_ab_graph_mode != 2)
        return;
    if (!gbooContinuousMeasure)
        RunMeasure();
    FormLabGamut::ShowModal();
}

void afrmMain::picPeakList_Click() { gintPP_FlickerAverageCount = 0; }
