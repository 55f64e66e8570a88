// The display-mode buttons of the main window and the showing and hiding of the colour
// view. The values themselves are written by the reading display.
#include "flicker/modFFT_run.h"
#include "link/modParse_xyy.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "patterns/frmMeasPanel.h"
#include "platform/Twips.h"
#include "qc/modMultiPoint.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

namespace {

// Gives each label the text at the same place in the second list, first to first; every call in
// this file passes two lists of equal length.
void SetCaptions(std::initializer_list<QLabel*> labels, std::initializer_list<const char*> texts)
{
    auto t = texts.begin();
    for (QLabel* l : labels)
        l->setText(QString::fromUtf8(*t++));
}

// A*b* is the chart of the L*a*b* modes only; the others go back to the saved type.
void LeaveLabChart()
{
    // Only SetLabMode sets chart mode 2, and xyY and u'v'Y keep the saved mode at 0 or 1. For
    // example, u'v'Y then L*a*b* leaves current 2 and saved 1, so a later RGB click goes back to
    // the u'v' chart.
    if (geCurrentCIExy_uv_ab_graph_mode == 2)
        geCurrentCIExy_uv_ab_graph_mode = geSavedCIExy_uv_graph_mode;
}

// The duv box follows the temperature box in the Tc display: it takes no typing then.
void SetDragModeAutomatic(QLineEdit* box, bool automatic)
{
    // A "DragMode" of 1 marks the box as automatic, and NoFocus keeps the keyboard out of it; 0
    // with StrongFocus takes typing again.
    box->setProperty("DragMode", automatic ? 1 : 0);
    box->setFocusPolicy(automatic ? Qt::NoFocus : Qt::StrongFocus);
}

} // namespace

// The emptied texts are what StoringTabDelimitedData writes, so a save right after a mode change
// writes empty value fields until a new reading fills them.
void afrmMain::ClearReadingTexts()
{
    txbVal1->clear();
    txbVal2->clear();
    txbVal3->clear();
    gdouShownValues = {kNotShownValue, kNotShownValue, kNotShownValue};
    gstrShownFileTexts = {};
}

// Clears the value boxes and shows the chart and the last reading again in the new mode.
void afrmMain::AfterDisplayModeChange(bool redraw)
{
    ClearReadingTexts();
    // Before the form has loaded, only the clearing happens: nothing is redrawn or printed.
    if (!gbooMainFormLoaded)
        return;
    if (redraw)
        RedrawCIE_big_or_magnified_graph();
    // While measuring continuously, the next reading fills the boxes; otherwise the last reading
    // is printed again under the new captions.
    if (!gbooContinuousMeasure)
        MatrixMultiplyAndPrintxyYToScreen();
}

void afrmMain::SetViewMode_xyY()
{
    // View modes as these handlers set them: 0 xyY, 1 u'v'Y, 2 RGB, 3 Tc duv Y, 4 nm, 5 L*a*b*, 6
    // L*Hc.
    geViewMode = 0;
    SetCaptions({lblVal1, lblVal2, lblVal3}, {"x", "y", "Y"});
    lbl_fL_cd->show();
    SetCaptions({LabelMainFormWhiteSpec1, LabelMainFormWhiteSpec2, LabelMainFormWhiteSpec3}, {"x", "y", "Y"});
    geWhiteSpecDisplayMode = 0;
    SetCaptions({lblSliderVal1, lblSliderVal2, lblSliderVal3, lblSlider2Val3}, {"x", "y", "Y", "Y"});
    geCurrentCIExy_uv_ab_graph_mode = 0;
    // Saved goes to 0 too, so a later LeaveLabChart comes back to the xy chart.
    geSavedCIExy_uv_graph_mode = 0;
    ShowAllChartButtons();
    // This undoes the automatic duv box that opt_KduvY sets, and only while the white spec is open
    // for editing.
    if (gbooWhiteSpecUnlockedForEdit)
        SetDragModeAutomatic(TextWhiteSpec2, false);
}

void afrmMain::opt_xyY_Click()
{
    // A temperature typed under the Tc captions is taken before they change.
    if (geWhiteSpecDisplayMode == 1 && gbooWhiteSpecFieldEdited[1])
        RefreshTempWhitePoint();
    // The white spec captions change inside SetViewMode_xyY, after any typed temperature has been
    // taken above.
    SetViewMode_xyY();
    RefreshWhiteSpecDisplay();
    if (gbooFrmMeasPanelIsOpen)
        frmMeasPanel::Set_xyuv_labels();
    AfterDisplayModeChange(true);
}

void afrmMain::opt_uvY_Click()
{
    geViewMode = 1;
    SetCaptions({lblVal1, lblVal2, lblVal3}, {"u'", "v'", "Y"});
    lbl_fL_cd->show();
    SetCaptions({lblSliderVal1, lblSliderVal2, lblSliderVal3, lblSlider2Val3}, {"u'", "v'", "Y", "Y"});
    geCurrentCIExy_uv_ab_graph_mode = 1;
    geSavedCIExy_uv_graph_mode = 1;
    ShowAllChartButtons();
    if (gbooFrmMeasPanelIsOpen)
        frmMeasPanel::Set_xyuv_labels();
    // The chart is redrawn only when a graph mode is set; xyY always redraws.
    AfterDisplayModeChange(geGraphMode != 0);
}

void afrmMain::MakeLablesRGB()
{
    geViewMode = 2;
    // A geRGBmode other than 0 or 1 keeps the old captions but still sets mode 2 and hides the
    // fL/cd label.
    if (geRGBmode == 0) {
        SetCaptions({lblVal1, lblVal2, lblVal3}, {"Rfr", "Bfr", "Gfr"});
        SetCaptions({lblSliderVal1, lblSliderVal2, lblSliderVal3, lblSlider2Val3}, {"Rfr", "Bfr", "Gfr", "Gfr"});
    } else if (geRGBmode == 1) {
        SetCaptions({lblVal1, lblVal2, lblVal3}, {"R%", "B%", "G%"});
        SetCaptions({lblSliderVal1, lblSliderVal2, lblSliderVal3, lblSlider2Val3}, {"R/G", "B/G", "G%", "G%"});
    }
    lbl_fL_cd->hide();
}

void afrmMain::opt_RGB_Click()
{
    MakeLablesRGB();
    LeaveLabChart();
    ShowAllChartButtons();
    AfterDisplayModeChange(geGraphMode != 0);
}

void afrmMain::opt_KduvY_Click()
{
    // The mirror of opt_xyY: a field edited under the x/y captions (mode 0) is taken before they
    // become Tc and duv.
    if (geWhiteSpecDisplayMode == 0 && gbooWhiteSpecFieldEdited[1])
        RefreshTempWhitePoint();
    geViewMode = 3;
    SetCaptions({lblVal1, lblVal2, lblVal3}, {"Tc", "duv", "Y"});
    lbl_fL_cd->show();
    SetCaptions({LabelMainFormWhiteSpec1, LabelMainFormWhiteSpec2, LabelMainFormWhiteSpec3}, {"Tc", "duv", "Y"});
    geWhiteSpecDisplayMode = 1;
    LeaveLabChart();
    // LeaveLabChart has just moved off chart mode 2, so the slider captions follow the chart that
    // remains: u'v' for 1, x/y otherwise.
    if (geCurrentCIExy_uv_ab_graph_mode == 1)
        SetCaptions({lblSliderVal1, lblSliderVal2, lblSliderVal3, lblSlider2Val3}, {"u'", "v'", "Y", "Y"});
    else
        SetCaptions({lblSliderVal1, lblSliderVal2, lblSliderVal3, lblSlider2Val3}, {"x", "y", "Y", "Y"});
    ShowAllChartButtons();
    SetDragModeAutomatic(TextWhiteSpec2, true);
    RefreshWhiteSpecDisplay();
    AfterDisplayModeChange(geGraphMode != 0);
}

void afrmMain::opt_nm_Click()
{
    geViewMode = 4;
    SetCaptions({lblVal1, lblVal2, lblVal3}, {"nm", "duv'", "Y"});
    lbl_fL_cd->show();
    LeaveLabChart();
    ShowAllChartButtons();
    // The nm mode never redraws the chart, it only clears and reprints.
    AfterDisplayModeChange(false);
}

namespace {
// Shared by L*a*b* (5) and L*Hc (6). It sets chart mode 2 but not the saved mode, so LeaveLabChart
// can restore the xy or u'v' chart later.
void SetLabMode(afrmMain& f, long mode, std::initializer_list<const char*> captions)
{
    geViewMode = mode;
    SetCaptions({f.lblVal1, f.lblVal2, f.lblVal3}, captions);
    f.lbl_fL_cd->hide();
    SetCaptions({f.LabelMainFormWhiteSpec1, f.LabelMainFormWhiteSpec2, f.LabelMainFormWhiteSpec3}, {"Xw", "Yw", "Zw"});
    geWhiteSpecDisplayMode = 2;
    geCurrentCIExy_uv_ab_graph_mode = 2;
}
} // namespace

void afrmMain::opt_Lab_Click()
{
    SetLabMode(*this, 5, {"L*", "a*", "b*"});
    ForceBigChartAndHideOtherChartButtons();
    RefreshWhiteSpecDisplay();
    AfterDisplayModeChange(true);
}

void afrmMain::Btn_LHc_Click()
{
    SetLabMode(*this, 6, {"L*", "H", "c"});
    ForceBigChartAndHideOtherChartButtons();
    RefreshWhiteSpecDisplay();
    AfterDisplayModeChange(true);
}

void afrmMain::showTduv2(bool show)
{
    LabelTduv2->setVisible(show);
    TextDegK_or_x->setVisible(show);
    Text_duv_or_y->setVisible(show);
}

void afrmMain::ShowColorMeasurementDisplay()
{
    if (gbooTduv2Showing) {
        LabelTduv2->show();
        TextDegK_or_x->show();
        Text_duv_or_y->show();
    }
    // With this flag false, MainFormDataLine writes the readings instead of the flicker peaks, and
    // AskFileThenStoreMainFormData proposes the colour data folder.
    gbooFFT_WindowShowing = false;
    // The boxes and the values kept beside them go together: an emptied display holds no reading.
    ClearReadingTexts();
    for (QLineEdit* box : {txbVal1, txbVal2, txbVal3})
        box->show();
    for (QLabel* l : {lblVal1, lblVal2, lblVal3})
        l->show();
    // The fL/cd unit label stays hidden in the RGB, L*a*b* and L*Hc modes (2, 5, 6).
    lbl_fL_cd->setVisible(geViewMode != 2 && geViewMode != 5 && geViewMode != 6);
    lblCurrentCalFile->show();
    txtCurrentMainFormCalFileNo->show();
    txtCurrentMainFormCalFileName->show();
    // Graph mode 3 keeps the test-button frame hidden.
    if (geGraphMode != 3)
        frameColorTestButtons->show();
    // Both frames go to the same spot, scaled: a stored left of 100 with a size factor of 1.5
    // gives 150 twips.
    for (QWidget* w : {static_cast<QWidget*>(frameColorTestButtons), static_cast<QWidget*>(FrameWhiteSpec)}) {
        SetTwips(w, TwipsProp::Left, gintColorTestButtonsFrameLeft * gsinSizeFactor);
        SetTwips(w, TwipsProp::Top, gintColorTestButtonsFrameTop * gsinSizeFactor);
    }
    frmDispMode->show();
    frmCIE_opts->show();
    FrameWindowSize->show();
    // The CIE picture is shown only for graph modes 1 and 2.
    if (geGraphMode == 1 || geGraphMode == 2) {
        picCIE->show();
        picCIE->SetAutoRedraw(true);
    }
    if (gbooQuickSpec)
        PelkQuickSelectMultiSpec(4);
    if (gbooShowOKwindow) {
        txtPassNoPass->show();
        LabelWhiteBalance->show();
    }
    mnuCalibrate->menuAction()->setVisible(true);
    SetUpMultiSpecButtons();
}

void afrmMain::HideColorMeasurementDisplay()
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             LabelTduv2, TextDegK_or_x, Text_duv_or_y, txtAverageCnt, lblVal1, lblVal2, lblVal3, txbVal1, txbVal2, txbVal3,
             lbl_fL_cd, lblCurrentCalFile, txtCurrentMainFormCalFileNo, txtCurrentMainFormCalFileName,
             frameColorTestButtons, FrameWhiteSpec, picColorBar, PicSmallYColorBar, frmDispMode, frmCIE_opts,
             FrameWindowSize, picCIE, pic_CIE_Magnified, txtPassNoPass, LabelWhiteBalance, frmQuickSpec})
        w->hide();
    // The Calibrate menu goes away with the colour view; ShowColorMeasurementDisplay brings it
    // back.
    mnuCalibrate->menuAction()->setVisible(false);
    txtPotAdvice->hide();
}
