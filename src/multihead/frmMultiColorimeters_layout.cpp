// Where the boxes, buttons and data list sit, which boxes and controls a layout shows,
// and the indicator that flashes while a command is in flight.
#include "multihead/frmMultiColorimeters.h"

#include "flicker/modFFT_run_graph.h"
#include "platform/DropDownComboBox.h"
#include "platform/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kGridLeft = 120, kGapAcross = 120, kGapDown = 100;
constexpr long kIndicatorLit = 0x0000FF;        // red
constexpr long kIndicatorOut = 0x8000000F;      // the button face
} // namespace

// Boxes form a 3×3 grid, box k at column (k-1)%3 and row (k-1)/3. For example, box 5 sits at left
// 120+(w+120) and top hw+100+(h+100). Every frame is placed using box 1's size.
void frmMultiColorimeters::Form_Resize()
{
    // Positions follow box 1's frame and the work-order frame only, never the window.
    const double w = WidthOf(frameMultiClmtr[1]), h = HeightOf(frameMultiClmtr[1]);
    const double hw = HeightOf(FrameMultiMeasure_WO_Model_SN);
    SetTwips(FrameMultiMeasure_WO_Model_SN, TwipsProp::Left, 0);
    SetTwips(FrameMultiMeasure_WO_Model_SN, TwipsProp::Top, 0);
    for (int k = 1; k <= kStationBoxes; ++k) {
        const int c = (k - 1) % 3, r = (k - 1) / 3;
        SetTwips(frameMultiClmtr[k], TwipsProp::Left, kGridLeft + c * (w + kGapAcross));
        SetTwips(frameMultiClmtr[k], TwipsProp::Top, hw + kGapDown + r * (h + kGapDown));
    }
    // The right-hand column starts one 120-twip gap past the grid's right edge: 120 + 3w + 2×120,
    // plus 120.
    const double right = 3 * w + 480;
    SetTwips(btnSelectNewSaveFile, TwipsProp::Left, right);
    SetTwips(btnSelectNewSaveFile, TwipsProp::Top, hw + kGapDown);
    SetTwips(btnTestBrightnessUniformity, TwipsProp::Left, right);
    // Each right-hand control sits one kGapDown below the one above it.
    SetTwips(btnTestBrightnessUniformity, TwipsProp::Top,
             TopOf(btnSelectNewSaveFile) + HeightOf(btnSelectNewSaveFile) + kGapDown);
    SetTwips(MSFlexGridMultiColormeterData, TwipsProp::Left, right);
    SetTwips(MSFlexGridMultiColormeterData, TwipsProp::Top,
             TopOf(btnTestBrightnessUniformity) + HeightOf(btnTestBrightnessUniformity) + kGapDown);
    // Flicker readings leave no Y of the unit: nothing there can be recorded.
    const bool colour = geMultiColorimeterColorChoice == 0;
    MSFlexGridMultiColormeterData->setVisible(gbooMultiColorimterBU_DataAnd_NG_OK_Visible && colour);
    btnTestBrightnessUniformity->setVisible(colour);
    // The pass/no-pass caption, its value and the save button share one flag.
    Label_xyY_PassNoPass_Label->setVisible(gbooShow_xyY_MultiPassNoPass);
    Label_xyY_PassNoPass->setVisible(gbooShow_xyY_MultiPassNoPass);
    btnSave_xyY_ColorToExcel->setVisible(gbooShow_xyY_MultiPassNoPass);
}

void frmMultiColorimeters::ShowBoxFramesForLayout()
{
    const long L = geMultiColorimeterTestQty;
    // Positions are set before visibility changes.
    Form_Resize();
    // Corners 1, 3, 7 and 9 show in every layout except 0, sides 4, 6 and 8 only in 5 and 6, and
    // box 2 in 2, 5 and 6. Box 5's frame is never changed here.
    for (int k : {1, 3, 7, 9})
        frameMultiClmtr[k]->setVisible(L != 0);
    for (int k : {4, 6, 8})
        frameMultiClmtr[k]->setVisible(L == 5 || L == 6);
    frameMultiClmtr[2]->setVisible(L == 2 || L == 5 || L == 6);
    ShowBox2Panels();
}

void frmMultiColorimeters::ShowBox2Panels()
{
    // In layout 2 box 2 shows the corner head's link only: its labels, chooser and Hold.
    const bool panels = geMultiColorimeterTestQty != 2;
    // In layout 2 both panels are hidden. Otherwise, choice 0 shows the xyY panel and choice 1 the
    // ripple panel, and any other choice hides both.
    frameMulti_xyY[2]->setVisible(panels && geMultiColorimeterColorChoice == 0);
    frameMultiRipple[2]->setVisible(panels && geMultiColorimeterColorChoice == 1);
}

void frmMultiColorimeters::ShowOrHideHoldButtonAndSetRunCaption(int box, bool shown)
{
    // Hold and the caption go together: "Run" when Hold is shown, "Meas." otherwise.
    btnHold[box]->setVisible(shown);
    btnRunMeas[box]->setText(shown ? "Run" : "Meas.");
}

void frmMultiColorimeters::BasedOn_geMultiColorimeterTestQty_MakeAppropriateCommComboBoxesVisible()
{
    const long L = geMultiColorimeterTestQty;
    // Every calibration label except box 5's is hidden, and every Run button shown, as a base that
    // the switch then adds to.
    for (int k = 1; k <= kStationBoxes; ++k)
        if (k != 5)
            labelCalFileMsg[k]->setVisible(false);
    for (int k = 1; k <= kStationBoxes; ++k) {
        btnRunMeas[k]->setVisible(true);
        ShowOrHideHoldButtonAndSetRunCaption(k, true);
    }
    // Port choosers are shown only while the setup window is open.
    if (gbooFrmMultiColorimetersSetupIsOpen)
        cmboCommList[5]->setVisible(true);
    labelProbeCommMsg[5]->setVisible(true);
    // From here every box has Hold hidden and the caption "Meas." until the switch below.
    for (int k = 1; k <= kStationBoxes; ++k)
        ShowOrHideHoldButtonAndSetRunCaption(k, false);
    auto showHeadBox = [this](int k) {
        labelProbeCommMsg[k]->setVisible(true);
        labelCalFileMsg[k]->setVisible(true);
        if (gbooFrmMultiColorimetersSetupIsOpen)
            cmboCommList[k]->setVisible(true);
    };
    // Layouts 0, 1, 4 and 5 give only box 5 Hold. Layout 2 gives box 2 Hold without a Run button.
    // Layout 3 takes the odd boxes and layout 6 all nine: they lose Run and show their head
    // labels, and box 5's Run is then restored.
    switch (L) {
    case 0:
    case 1:
    case 4:
    case 5:
        ShowOrHideHoldButtonAndSetRunCaption(5, true);
        break;
    case 2:
        ShowOrHideHoldButtonAndSetRunCaption(5, true);
        btnHold[2]->setVisible(true);
        btnRunMeas[2]->setVisible(false);
        showHeadBox(2);
        break;
    case 3:
    case 6:
        for (int k = 1; k <= kStationBoxes; ++k) {
            if (L == 3 && k % 2 == 0)
                continue;
            btnRunMeas[k]->setVisible(false);
            ShowOrHideHoldButtonAndSetRunCaption(k, false);
            showHeadBox(k);
        }
        btnRunMeas[5]->setVisible(true);
        ShowOrHideHoldButtonAndSetRunCaption(5, true);
        break;
    default:
        break;
    }
}

void frmMultiColorimeters::FlashCommIndicator()
{
    // The guard keeps the timer from restarting while the indicator is lit. Stopping always resets
    // both.
    if (m_indicatorLit)
        return;
    timerFlashIndicator->start();
    m_indicatorLit = true;
    shpCommFlash->setFillColor(kIndicatorLit);
}

void frmMultiColorimeters::StopFlashingCommIndicator()
{
    timerFlashIndicator->stop();
    m_indicatorLit = false;
    shpCommFlash->setFillColor(kIndicatorOut);
}

void frmMultiColorimeters::MakeMultiClmtrsYonlyOr_xy(bool yOnly)
{
    gbooMultipleColorimetersShowsYonly = yOnly;
    for (int k = 1; k <= kStationBoxes; ++k) {
        // The boxes' Y is in cd/m2 whatever unit the main window shows: the frame says so.
        frameMulti_xyY[k]->setTitle(yOnly ? QStringLiteral("Y in cd/m2") : QStringLiteral("xyY, Y in cd/m2"));
        for (QWidget* w : {static_cast<QWidget*>(labelMultiClmtr_x[k]), static_cast<QWidget*>(labelMultiClmtr_y[k]),
                           static_cast<QWidget*>(textMultiClmtr_x[k]), static_cast<QWidget*>(textMultiClmtr_y[k])})
            w->setVisible(!yOnly);
        QLabel* caption = labelMultiClmtr_L[k];
        QLineEdit* value = textMultiClmtr_L[k];
        // Y-only mode gives the Y caption and value fixed large places and a 16-point font.
        if (yOnly) {
            SetTwips(caption, TwipsProp::Left, 720);
            SetTwips(caption, TwipsProp::Top, 240);
            SetTwips(caption, TwipsProp::Width, 1095);
            SetTwips(caption, TwipsProp::Height, 615);
            SetFontSize(caption, 16);
            SetTwips(value, TwipsProp::Left, 310);
            SetTwips(value, TwipsProp::Top, 885);
            SetTwips(value, TwipsProp::Width, 1935);
            SetTwips(value, TwipsProp::Height, 600);
            SetFontSize(value, 16);
            continue;
        }
        // The Y row takes the x row's places and fonts.
        QLabel* xCaption = labelMultiClmtr_x[k];
        QLineEdit* xValue = textMultiClmtr_x[k];
        // All value boxes get a height of 288 rather than the x row's height.
        SetTwips(caption, TwipsProp::Top, 1200);
        SetTwips(caption, TwipsProp::Left, LeftOf(xCaption));
        SetTwips(caption, TwipsProp::Width, WidthOf(xCaption));
        SetTwips(caption, TwipsProp::Height, HeightOf(xCaption));
        caption->setFont(xCaption->font());
        SetTwips(value, TwipsProp::Top, 1200);
        SetTwips(value, TwipsProp::Left, LeftOf(xValue));
        SetTwips(value, TwipsProp::Width, WidthOf(xValue));
        SetTwips(value, TwipsProp::Height, 288);
        value->setFont(xValue->font());
        // Box 1 is the template the other boxes copy, so it is skipped. These copies happen only
        // in xyY mode.
        if (k == 1)
            continue;
        SetTwips(cmboCommList[k], TwipsProp::Left, LeftOf(cmboCommList[1]));
        SetTwips(cmboCommList[k], TwipsProp::Top, TopOf(cmboCommList[1]));
        SetTwips(cmboCommList[k], TwipsProp::Width, WidthOf(cmboCommList[1]));
        for (auto pair : {std::pair<QWidget*, QWidget*>{labelCalFileMsg[k], labelCalFileMsg[1]},
                          {labelProbeCommMsg[k], labelProbeCommMsg[1]},
                          {frameMulti_xyY[k], frameMulti_xyY[1]}}) {
            SetTwips(pair.first, TwipsProp::Left, LeftOf(pair.second));
            SetTwips(pair.first, TwipsProp::Top, TopOf(pair.second));
        }
    }
}

void frmMultiColorimeters::SetBoxLabels()
{
    // Each title is built from gstrBoxName, so a renamed box shows only after this runs again.
    for (int k = 1; k <= kStationBoxes; ++k)
        frameMultiClmtr[k]->setTitle("Box" + BlankSigned(k) + ": " + gstrBoxName[k]);
}
