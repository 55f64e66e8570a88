// Main-window procedures whose controls come with later Parts (display units, display
// modes, chart panels): what they do to the shared state is here, their captions and
// drawing are added with those Parts.
#include "mainwindow/afrmMain.h"
#include "colour/modDrawCIE.h"
#include "link/modParse_xyy.h"

void afrmMain::SetNits_fL_to_fL(bool fL)
{
    gboo_fLmode = fL;
    gdouLuminanceUnitFactor = fL ? 1.0 / 3.4262591 : 1.0;
    if (!gbooContinuousMeasure)
        MatrixMultiplyAndPrintxyYToScreen();
}

void afrmMain::showTduv2(bool) {}

void afrmMain::opt_xyY_Click() { geViewMode = 0; }
void afrmMain::opt_uvY_Click() { geViewMode = 1; }
void afrmMain::opt_RGB_Click() { geViewMode = 2; }
void afrmMain::opt_KduvY_Click() { geViewMode = 3; }
void afrmMain::opt_nm_Click() { geViewMode = 4; }
void afrmMain::opt_Lab_Click() { geViewMode = 5; }
void afrmMain::Btn_LHc_Click() { geViewMode = 6; }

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

// The main chart picture and its geometry come with the chart drawing; until then the
// mapping is the identity and the chart takes no drawing.
double Convert_x_to_PicX(double value) { return value; }
double Convert_y_to_PicY(double value) { return value; }
void Draw_picCIE_Background(long) {}
void Paint_picCIE(const std::function<void(QPainter&)>&) {}
void Keep_picCIE_Drawing() {}
