// Procedures whose windows and modules come later (chart drawing, sliders, temporary
// white spec, flicker view, and the windows that take the main window's readings): the
// least each needs so that the main window can call it.
#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "colour/modDrawCIE.h"
#include "link/frmSetupQColorimeter.h"
#include "link/modParse_xyy.h"
#include "link/modSliderCalc.h"
#include "link/modWhiteSpec.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "patterns/FormPatGenControl.h"
#include "patterns/frmMeasPanel.h"
#include "platform/Controls.h"
#include "qc/frmMultiPointMeasure.h"

#include <QAction>
#include <QRadioButton>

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

void afrmMain::ShowAllChartButtons()
{
    btn_CIE_MagnifiedChart->show();
    btn_CIE_BarChart->show();
    btnCIE_ThreeChart->show();
}

void afrmMain::ForceBigChartAndHideOtherChartButtons()
{
    if (geGraphMode != 1) {
        btn_CIE_BigChart->setChecked(true);
        btn_CIE_BigChart_Click();
    }
    btn_CIE_MagnifiedChart->hide();
    btn_CIE_BarChart->hide();
    btnCIE_ThreeChart->hide();
}

void afrmMain::RedrawCIE_big_or_magnified_graph() {}
void afrmMain::GetTempWhiteFromFile() {}
void afrmMain::AverageReadingIntoTemporaryWhiteSpec() {}
// The flicker view's controls come with the flicker controls; so far the menu item that
// follows the view.
void afrmMain::HideFFTDisplay() { mnuSaveEntireFlickerFile->setVisible(false); }
void afrmMain::ShowFFTDisplay() { mnuSaveEntireFlickerFile->setVisible(true); }

// The main chart picture and its geometry come with the chart drawing; until then the
// mapping is the identity and the chart takes no drawing.
double Convert_x_to_PicX(double value) { return value; }
double Convert_y_to_PicY(double value) { return value; }
void Draw_picCIE_Background(long) {}
void Paint_picCIE(const std::function<void(QPainter&)>&) {}
void Keep_picCIE_Drawing() {}
void Clear_picCIE_Drawing() {}
void Draw_pic_CIE_Magnified_Background() {}
// Until the plots draw, they judge the reading as they will: a weak signal is no pass.
void PlotMeasuredPointOn_picCIE()
{
    afrmMain& f = MainForm();
    if (!gbooChromaticityShown)
        f.MarkNoPass();
    else if (f.AreSpecValuesValid())
        PassFailColorOfReading();
}
void PlotMeasuredPointOn_pic_CIE_Magnified() { PlotMeasuredPointOn_picCIE(); }

void UpdateSpecSliderMarkers() {}
void CalcAndDrawSpecSliders() {}
void RefreshTempWhitePoint() {}

void frmz_LongStability::UpdateLongTimeDataView() {}
void frmMeasPanel::Print_xyY_To_MeasPanel() {}
void frmMeasPanel::Set_xyuv_labels() {}
void FormPatGenControl::CheckIf_xyY_needsToBePrintedOntoPatGenPicture() {}
void formQ_ColorimeterBlackCalibration::FillBlackLevelVerifyTexts() {}
void frmMultiPointMeasure::MaybeStoreMultiSpecAndMarkMultiSpecPass_NoPass() {}
