// Where the boxes, buttons and data list sit, which boxes and controls a layout shows,
// and the indicator that flashes while a command is in flight.
#include "multihead/frmMultiColorimeters.h"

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
    const double right = 3 * w + 480;
    SetTwips(btnSelectNewSaveFile, TwipsProp::Left, right);
    SetTwips(btnSelectNewSaveFile, TwipsProp::Top, hw + kGapDown);
    SetTwips(btnTestBrightnessUniformity, TwipsProp::Left, right);
    SetTwips(btnTestBrightnessUniformity, TwipsProp::Top,
             TopOf(btnSelectNewSaveFile) + HeightOf(btnSelectNewSaveFile) + kGapDown);
    SetTwips(MSFlexGridMultiColormeterData, TwipsProp::Left, right);
    SetTwips(MSFlexGridMultiColormeterData, TwipsProp::Top,
             TopOf(btnTestBrightnessUniformity) + HeightOf(btnTestBrightnessUniformity) + kGapDown);
    MSFlexGridMultiColormeterData->setVisible(gbooMultiColorimterBU_DataAnd_NG_OK_Visible);
    Label_xyY_PassNoPass_Label->setVisible(gbooShow_xyY_MultiPassNoPass);
    Label_xyY_PassNoPass->setVisible(gbooShow_xyY_MultiPassNoPass);
    btnSave_xyY_ColorToExcel->setVisible(gbooShow_xyY_MultiPassNoPass);
}

void frmMultiColorimeters::ShowBoxFramesForLayout()
{
    const long L = geMultiColorimeterTestQty;
    Form_Resize();
    for (int k : {1, 3, 7, 9})
        frameMultiClmtr[k]->setVisible(L != 0);
    for (int k : {2, 4, 6, 8})
        frameMultiClmtr[k]->setVisible(L == 5 || L == 6);
}

void frmMultiColorimeters::ShowOrHideHoldButtonAndSetRunCaption(int box, bool shown)
{
    btnHold[box]->setVisible(shown);
    btnRunMeas[box]->setText(shown ? "Run" : "Meas.");
}

void frmMultiColorimeters::BasedOn_geMultiColorimeterTestQty_MakeAppropriateCommComboBoxesVisible()
{
    const long L = geMultiColorimeterTestQty;
    for (int k = 1; k <= kStationBoxes; ++k)
        if (k != 5)
            labelCalFileMsg[k]->setVisible(false);
    for (int k = 1; k <= kStationBoxes; ++k) {
        btnRunMeas[k]->setVisible(true);
        ShowOrHideHoldButtonAndSetRunCaption(k, true);
    }
    if (gbooFrmMultiColorimetersSetupIsOpen)
        cmboCommList[5]->setVisible(true);
    labelProbeCommMsg[5]->setVisible(true);
    for (int k = 1; k <= kStationBoxes; ++k)
        ShowOrHideHoldButtonAndSetRunCaption(k, false);
    auto showHeadBox = [this](int k) {
        labelProbeCommMsg[k]->setVisible(true);
        labelCalFileMsg[k]->setVisible(true);
        if (gbooFrmMultiColorimetersSetupIsOpen)
            cmboCommList[k]->setVisible(true);
    };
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

void frmMultiColorimeters::LabelAppendFileBtnAppropriately() {}
