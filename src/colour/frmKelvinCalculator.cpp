// The Kelvin calculator window: loading, the buttons that convert nothing themselves, the
// equations panel and the window's own chart.
#include "colour/frmKelvinCalculator.h"

#include "colour/modDrawCIE.h"
#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "link/TypedBox.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/AppVersion.h"
#include "platform/DesktopMark.h"
#include "platform/ModalWindow.h"
#include "platform/PictureBox.h"

#include <QLayout>
#include <QLocale>
#include <QMenuBar>
#include <utility>

namespace {
// Instance and ShowModal share this pointer; nothing else in this file assigns it.
frmKelvinCalculator* g_instance = nullptr;

constexpr long kPointColour = 0x8000;   // dark green
// The radius is in the picture's scale units, so the marker has the same size on the xy and the
// u'v' chart.
constexpr double kPointRadius = 50;     // picture units

// The globals every chart drawing reads: the main chart's, except while the calculator draws.
struct ChartGlobals {
    long chartType;
    long viewMode;
    double scale, xOffset, yOffset;
};

// Swaps each field with its global. The first call puts the calculator's values in place and hands
// back the main chart's. A second call with the same struct restores both sides, so calls must
// come in pairs around a drawing.
void Exchange(ChartGlobals& g)
{
    std::swap(g.chartType, geCurrentCIExy_uv_ab_graph_mode);
    std::swap(g.viewMode, geViewMode);
    std::swap(g.scale, gdouMyScale);
    std::swap(g.xOffset, gdouXoffset);
    std::swap(g.yOffset, gdouYoffset);
}
} // namespace

frmKelvinCalculator* frmKelvinCalculator::Instance() { return g_instance; }

void frmKelvinCalculator::ShowModal() { ShowNewModal(g_instance); }

// Only the buttons and the menu are wired here. Form_Load fills the white's boxes, sets the option
// buttons and registers the chart surface.
frmKelvinCalculator::frmKelvinCalculator(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    CaptionsInDesktopMark(this);
    setWindowFlags(kWindowWithoutMinMax);
    // A QDialog has no menu bar of its own, so the equations command goes on a bar set into the
    // dialog's layout.
    auto* bar = new QMenuBar(this);
    bar->setObjectName("menuBarKelvin");
    bar->addAction(mnuShowKelvinEquations);
    layout()->setMenuBar(bar);
    // The equations panel starts hidden. mnuShowKelvinEquations_Click centres and shows it, and
    // btnCloseEquations_Click hides it again.
    frameKelvinEquations->hide();

    // Connects a button's clicked signal to a member handler and drops the checked flag that
    // clicked carries, so every handler takes no arguments.
    auto onClick = [this](QAbstractButton* b, void (frmKelvinCalculator::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(btn_xy_to_DegK, &frmKelvinCalculator::btn_xy_to_DegK_Click);
    onClick(btn_K_to_xy, &frmKelvinCalculator::btn_K_to_xy_Click);
    onClick(btn_from_u_prime_v_prime, &frmKelvinCalculator::btn_from_u_prime_v_prime_Click);
    onClick(btnConvertNM, &frmKelvinCalculator::Convert_nm);
    onClick(btnConvertHelmholtzNM, &frmKelvinCalculator::btnConvertHelmholtzNM_Click);
    onClick(btnConvertXYZ, &frmKelvinCalculator::btnConvertXYZ_Click);
    onClick(btnConvertLab, &frmKelvinCalculator::btnConvertLab_Click);
    onClick(btnConvert_LHc, &frmKelvinCalculator::btnConvert_LHc_Click);
    onClick(btnConvertNTSC_RGB, &frmKelvinCalculator::Convert_NTSC_RGB_to_xyY_and_print);
    onClick(btnShowD65, &frmKelvinCalculator::btnShowD65_Click);
    onClick(btnClear, &frmKelvinCalculator::btnClear_Click);
    onClick(btnCloseEquations, &frmKelvinCalculator::btnCloseEquations_Click);
    // The option buttons use the same connection, so a click redraws even when that option was
    // already checked.
    onClick(optShow_xy, &frmKelvinCalculator::optShow_xy_Click);
    onClick(optPlotuv, &frmKelvinCalculator::optPlotuv_Click);
    onClick(btnDoShowNTSC_D65_RGB, &frmKelvinCalculator::btnDoShowNTSC_D65_RGB_Click);
    onClick(btnDoNotShowNTSC_D65_RGB, &frmKelvinCalculator::btnDoNotShowNTSC_D65_RGB_Click);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(mnuShowKelvinEquations, &QAction::triggered, this, [this] { mnuShowKelvinEquations_Click(); });
}

frmKelvinCalculator::~frmKelvinCalculator()
{
    // The picture is unregistered only while it is the one registered for the Kelvin chart. The
    // global is then not left pointing at this window's destroyed picture, and any other surface
    // stays in place.
    if (CIEChartSurface(kKelvinChart) == &picCIE->Pic())
        SetCIEChartSurface(kKelvinChart, nullptr);
}

void frmKelvinCalculator::Form_Load()
{
    // m_loaded lets done call Form_Unload only after a load, so the open flag and the surface are
    // cleared once.
    m_loaded = true;
    gbooFrmKelvinCalculatorOpen = true;
    setWindowTitle(CaptionWithVersion("Kelvin Calculator"));
    // The white's X, Y, Z come from gC elements 1 to 3. Convert_XYZ_to_Lab_and_print later sets
    // m_Xw, m_Yw and m_Zw again from the boxes.
    m_Xw = gC[1];
    m_Yw = gC[2];
    m_Zw = gC[3];
    Text_Xw->setText(RegionalUngrouped(m_Xw, 3));
    Text_Yw->setText(RegionalUngrouped(m_Yw, 3));
    Text_Zw->setText(RegionalUngrouped(m_Zw, 3));
    // Gamut-compare setting 0 or 2 gives the NTSC title, 1 gives EBU, and 3 or 4 give Rec709. Any
    // other value keeps the form's own title.
    switch (geNTSC_EBU_GamutCompare) {
    case 0:
    case 2: frameShowRGB->setTitle("Show NTSC D65 RGB"); break;
    case 1: frameShowRGB->setTitle("Show EBU D65 RGB"); break;
    case 3:
    case 4: frameShowRGB->setTitle("Show Rec709 D65 RGB"); break;
    default: break;
    }
    (gbooShowNTSC_D65_RGB ? btnDoShowNTSC_D65_RGB : btnDoNotShowNTSC_D65_RGB)->setChecked(true);
    // Every stored point starts at 0, which Plot_CalculatorPoint treats as no point, so the first
    // chart has no marker.
    m_x = m_y = m_up = m_vp = 0;
    m_chartType = 0;
    optShow_xy->setChecked(true);
    // The chart is drawn for the picture's final size: a later resize would drop it.
    adjustSize();
    layout()->activate();
    // Once registered, CIEChartSurface(kKelvinChart) returns this picture. Draw_picCIE_Background
    // does nothing for the Kelvin chart while no surface is registered.
    SetCIEChartSurface(kKelvinChart, &picCIE->Pic());
    Draw_CalculatorChart();
    KeepGoodTexts(findChildren<QLineEdit*>());
}

void frmKelvinCalculator::Form_Unload()
{
    m_loaded = false;
    gbooFrmKelvinCalculatorOpen = false;
    // With no surface, any later Draw_picCIE_Background for the Kelvin chart returns at once.
    SetCIEChartSurface(kKelvinChart, nullptr);
}

void frmKelvinCalculator::done(int result)
{
    // The guard means a done that follows no Form_Load leaves the open flag and the surface alone.
    if (m_loaded)
        Form_Unload();
    QDialog::done(result);
}

void frmKelvinCalculator::btnConvertHelmholtzNM_Click()
{
    // Both boxes are checked, and the white's boxes after them. The first box holding no number
    // ends the click after its message.
    if (!BoxesHoldNumbers({{textHelmholtzNM, "the Helmholtz wavelength"}, {textHelmholtzPurity, "the purity"}}))
        return;
    ConvertHelmholtzNM_Stub(Safe_CDbl(textHelmholtzNM->text()), Safe_CDbl(textHelmholtzPurity->text()));
}

void frmKelvinCalculator::btnShowD65_Click()
{
    // QLocale's default locale writes the decimal mark that the boxes are read back with.
    txt_x->setText(QLocale().toString(0.31271));
    txt_y->setText(QLocale().toString(0.32902));
    text_Y_of_xy->setText("100");
    // Going through the x,y button fills every other row from these values. A Y of 100 lets the
    // XYZ and L*a*b* rows be filled too.
    btn_xy_to_DegK_Click();
}

void frmKelvinCalculator::btnClear_Click()
{
    // All nine rows are cleared. The luminance boxes are in no row and are emptied through m_Y
    // below.
    ClearRows({RowXY, RowK, RowUV, RowNM, RowHelmholtz, RowXYZ, RowLab, RowLHc, RowRGB});
    // Zeroing the point keeps Plot_CalculatorPoint from marking it. The chart is not redrawn here.
    m_x = m_y = m_up = m_vp = m_nmUp = m_nmVp = m_Y = 0;
    Show_Y_InAllRows();   // no luminance: every row's luminance box empties
}

void frmKelvinCalculator::mnuShowKelvinEquations_Click()
{
    frameKelvinEquations->adjustSize();
    // The panel is sized to its contents and then centred over the dialog; raise puts it above the
    // rows it covers.
    frameKelvinEquations->move((width() - frameKelvinEquations->width()) / 2,
                               (height() - frameKelvinEquations->height()) / 2);
    frameKelvinEquations->show();
    frameKelvinEquations->raise();
}

void frmKelvinCalculator::btnCloseEquations_Click() { frameKelvinEquations->hide(); }

void frmKelvinCalculator::optShow_xy_Click()
{
    // In WithOwnChart, 0 selects the xy chart and 1 the u'v' chart, and the marker is redrawn in
    // the matching coordinates.
    m_chartType = 0;
    RedrawChartAndPoint();
}

void frmKelvinCalculator::optPlotuv_Click()
{
    m_chartType = 1;
    RedrawChartAndPoint();
}

void frmKelvinCalculator::btnDoShowNTSC_D65_RGB_Click()
{
    // The setting is global. The caption and triangle on the Kelvin chart follow it, and Form_Load
    // reads it back the next time the window opens.
    gbooShowNTSC_D65_RGB = true;
    RedrawChartAndPoint();
}

void frmKelvinCalculator::btnDoNotShowNTSC_D65_RGB_Click()
{
    gbooShowNTSC_D65_RGB = false;
    RedrawChartAndPoint();
}

// ---- the window's own chart ----

void frmKelvinCalculator::WithOwnChart(const std::function<void()>& draw)
{
    // The main window's L*a*b* views map every chart onto the a*,b* disc; this chart is
    // always an xy or u'v' chart.
    const long viewMode = geViewMode == 5 || geViewMode == 6 ? 0 : geViewMode;
    // The scale and offsets put in here are replaced during drawing, because
    // Draw_picCIE_Background sets them from the picture's width.
    ChartGlobals chart{m_chartType, viewMode, m_scale, m_xOffset, m_yOffset};
    Exchange(chart);
    // While draw runs, geCurrentCIExy_uv_ab_graph_mode holds the calculator's chart type instead
    // of the main chart's.
    draw();
    // The main chart's are back; the calculator keeps the geometry its drawing set.
    Exchange(chart);
    // After the second swap, chart holds what draw left in the globals. That geometry is kept so
    // Plot_CalculatorPoint maps the point the same way the background was drawn.
    m_scale = chart.scale;
    m_xOffset = chart.xOffset;
    m_yOffset = chart.yOffset;
}

void frmKelvinCalculator::Draw_CalculatorChart()
{
    // The background clears the picture and sets the scale and offsets for xy or u'v' geometry
    // according to m_chartType.
    WithOwnChart([] { Draw_picCIE_Background(kKelvinChart); });
}

void frmKelvinCalculator::RedrawChartAndPoint()
{
    // The background clears the picture, so the point is plotted after it.
    Draw_CalculatorChart();
    Plot_CalculatorPoint();
}

void frmKelvinCalculator::Plot_CalculatorPoint()
{
    // Only a point strictly inside the unit square is marked. The zeroed point after Clear or
    // Form_Load draws nothing, and neither does a conversion that left x or y at 0.
    if (!(m_x > 0 && m_x < 1 && m_y > 0 && m_y < 1))
        return;
    WithOwnChart([this] {
        PictureImage& pic = picCIE->Pic();
        // Cls drops the drawing that has not been kept, so only one marker shows over the
        // background that Draw_picCIE_Background kept.
        pic.Cls();
        pic.FillColor = kPointColour;
        pic.DrawWidth = 1;
        pic.FillStyle = 0;
        // On the u'v' chart the marker uses m_up and m_vp, although the range check above tests x
        // and y.
        const double px = Convert_x_to_PicX(m_chartType == 1 ? m_up : m_x);
        const double py = Convert_y_to_PicY(m_chartType == 1 ? m_vp : m_y);
        pic.Circle(px, py, kPointRadius);
        pic.FillStyle = 1;
        pic.Circle(px, py, kPointRadius);
    });
}
