// The gamma window's graph page: a heading and up to eight panels (one row per colour;
// luminance on the left, chromaticity or deviation from the spec curve on the right),
// drawn on the graph picture or on the printer by the same code.
#include "gamma/frmMeasGamma.h"
#include "gamma/frmMeasGamma_draw.h"
#include "platform/CaughtReason.h"

#include "gamma/modGammaMath.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/Clock.h"
#include "platform/PictureBox.h"

#include <QMouseEvent>
#include <QTimer>
#include <cmath>
#include <stdexcept>

using namespace gammadraw;

namespace {
// White as a packed colour value; it is the background fill, the fill of the spec-curve circles
// and the fill of hollow points below the gamma threshold.
constexpr long kWhite = 0xFFFFFF;
// Indexed by colour 0 to 3, the same index as the rows of gYGammaVal and the panel rows from top
// to bottom.
const char* const kNames[4] = {"White", "Red", "Green", "Blue"};
// Left column series: white, red, green, blue on the screen; the printer's are purer.
constexpr long kSeriesScreen[4] = {0, RGB(255, 0, 0), RGB(30, 200, 30), RGB(64, 64, 255)};
constexpr long kSeriesPrinter[4] = {0, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
// Deviation curves and their labels.
constexpr long kDeviation[4] = {0, RGB(255, 0, 0), RGB(0, 128, 0), RGB(0, 0, 255)};
// The first chromaticity coordinate (x or u') and the second (y or v') keep these colours in both
// their curves and their value labels, so each label matches its curve.
constexpr long kFirstCoord = RGB(255, 0, 0), kSecondCoord = RGB(0, 128, 0);

// Clamps c to 0..3, so an out-of-range colour gets white's or blue's entry; for example c = 5
// draws in blue. Target 1 takes the printer table and any other target takes the screen table.
long SeriesColour(int c, int target)
{
    const int i = c < 0 ? 0 : c > 3 ? 3 : c;
    return target == 1 ? kSeriesPrinter[i] : kSeriesScreen[i];
}

// N is kept between 0 and the last slot, so every loop that runs i from 0 to N reads only valid
// step slots.
long StepsInData() { return std::clamp(glngGammaStepsInData, 0L, long(kGammaStepSlots - 1)); }
// The step index is clamped, so an index outside the slots reads the nearest end slot and never
// reads past the array.
double V(long i) { return gGammaVidCnt[std::clamp(i, 0L, long(kGammaStepSlots - 1))]; }
// Both the colour and the step are clamped, so a bad index reads an edge row or slot and never
// reads outside the table.
double Yof(int c, long i) { return gYGammaVal[std::clamp(c, 0, 3)][std::clamp(i, 0L, long(kGammaStepSlots - 1))]; }

// Grid steps: about eight (or sixteen) of the steps 0..N.
bool OnGrid(long i, long N, int parts)
{
    // An odd N is rounded up to even, and step i is on the grid when i*parts is a multiple of it.
    // With N = 16 and parts = 8, steps 0, 2 up to 16 qualify, giving 9 lines; N = 15 gives steps 0
    // to 14. N = 0 gives no grid steps.
    const long m = N % 2 ? N + 1 : N;
    return m > 0 && (i * parts) % m == 0;
}

// The magnitude-rounded value, shown with one decimal.
QString OneDecimalOfMagnitude(double v)
{
    // Rounded as the main window rounds it, by number: its shown text is never read back.
    const double scale = std::pow(10.0, MagnitudeDecimals(v));
    // Rounds to MagnitudeDecimals(v) decimals. If the scale is infinite or zero, the rounded value
    // is not finite and v itself is shown instead.
    const double r = std::round(v * scale) / scale;
    return Fixed(std::isfinite(r) ? r : v, 1);
}
} // namespace

// ---- the page ----

void frmMeasGamma::KeepPlaceBeforeGraphs()
{
    // The position is kept only in views below 3 and only while the window is not maximised. The
    // page maximises the window afterwards, and a maximised position is never stored.
    if (m_eGammaView < 3 && !(windowState() & Qt::WindowMaximized))
        m_clientBeforePage = geometry().topLeft();
}

// Hides the data page's controls and shows the close button. It sizes the window before drawing,
// because ShowTheGammaGraphs lays every panel out from the window and picture size.
void frmMeasGamma::OpenGammaGraphPanel()
{
    textGammaY->clear();
    btnCloseGraph->show();
    textUserGraphNotes->hide();
    textGammaVidCntThreshold->hide();
    btnPrintData->hide();
    btnSaveToText->hide();
    btnShowData->setText("View Data Log");
    // The page is then maximised; where that is not honoured the size asked for here stays,
    // and it must fit the screen.
    SetWindowWidth(std::min(geometryAtLoad.windowWidth, AvailableWidth()));
    // The page asks for 1.2 times the height the window had when it was loaded, capped at the
    // available height.
    SetWindowHeight(std::min(1.2 * geometryAtLoad.windowHeight, AvailableHeight()));
    KeepInsideAvailableArea();
    ShowTheGammaGraphs();
    mnuCloseGraph->setVisible(true);
}

// The picture normally takes 95% of the window's height. If a visible direct child other than the
// picture, the close button or the menu bar starts inside the width and straddles that line, the
// full height is used. For example, at height 800 the line is 760, and a button from 740 to 780
// makes it 800.
int frmMeasGamma::GraphPageHeight() const
{
    const int foot = int(std::lround(0.95 * height()));
    for (const QWidget* c : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c != picGamma && c != btnCloseGraph && c != menuBar && !c->isHidden() && c->x() < width()
            && c->y() < foot && c->geometry().bottom() >= foot)
            return height();
    return foot;
}

// The screen form of the call: target 0 on the graph picture's own surface.
void frmMeasGamma::ShowTheGammaGraphs() { ShowTheGammaGraphs(picGamma->Pic(), 0); }

void frmMeasGamma::ShowTheGammaGraphs(PictureSurface& s, int target)
{
    // m_drawingGraphs blocks re-entry while the window state and picture geometry are changed
    // below. It is cleared on the early return and after the try block, so an exception also
    // clears it.
    if (m_drawingGraphs)
        return;   // a resize while the page is drawn
    m_drawingGraphs = true;
    try {
        if (!CheckGammaDataAcquired()) {
            m_drawingGraphs = false;
            return;
        }
        PictureSurface* surface = &s;
        // Only a screen drawing onto the graph picture resizes, shows and clears the picture; any
        // other surface is drawn on as it is given.
        if (target == 0 && &s == &picGamma->Pic()) {
            if (!(windowState() & Qt::WindowMaximized))
                setWindowState(windowState() | Qt::WindowMaximized);
            picGamma->setGeometry(0, 0, width(), GraphPageHeight());
            picGamma->show();
            picGamma->SetBorderStyle(0);
            // The gamut chart raises the video-level slider over itself: the page lies over it.
            frameVidSlider->stackUnder(picGamma);
            btnCloseGraph->raise();
            surface = &picGamma->Pic();   // sized to the box again
            surface->ClearBackground();
            surface->Cls();
        }
        PictureSurface& p = *surface;
        // This runs on every redraw, before the heading and panels print their gamma values.
        DetermineVESA_gammaFactor_fromgYGammaVal_and_gGammaVidCnt_array();
        p.SetFont(QFont("arial"));
        p.FillColor = kWhite;
        p.ForeColor = 0;
        // The text and panel records are emptied for each drawing, so the overlap tests in
        // PrintAtIfClear and PrintAtClearBelow compare only against what this drawing has placed.
        drawnTexts.clear();
        drawnPanels.clear();

        const double W = p.ScaleWidth(), H = p.ScaleHeight();
        // The grid layout is derived from the page size: panel width A0 is 34% of the width, left
        // margin B0 is 9%, panel height C0 is 15% of the height, and the font base D0 is 0.75 per
        // 1000 width units. For W = 12000 this gives A0 = 4080, B0 = 1080 and D0 = 9.
        const double A0 = std::round(0.34 * W), B0 = std::round(0.09 * W), C0 = std::round(0.15 * H);
        const double D0 = std::round(0.75 * W / 1000);
        GammaGraphHeading(D0, p, target);
        if (iEnlargedGraphPanel == 0) {
            double A = A0, B = B0;
            // The log-log view widens its panels by 1.2 and centres them. With W = 12000, A = 4896
            // and B = (12000 - 4896) / 2 = 3552.
            if (m_eGammaView == 4) {
                A = std::round(1.2 * A0);
                B = std::round((W - A) / 2);
            }
            // Panels 1 and 2 hold the white row. The loops ask for the colour rows' panels, and
            // ShouldDrawGraphPanel then drops the ones the test has no data for.
            DrawSelectedGammaGraphs(1, D0, C0, B, A, p, target, true);
            DrawSelectedGammaGraphs(2, D0, C0, B, A, p, target, true);
            if (geGammaRunAndGraph4ColorsOrWhiteAndRGBpct != 0) {
                for (int panel = 3; panel <= 8; ++panel)
                    DrawSelectedGammaGraphs(panel, D0, C0, B, A, p, target, true);
            } else {
                // In test type 0 only the left-column panels of the colour rows are asked for.
                for (int panel : {3, 5, 7})
                    DrawSelectedGammaGraphs(panel, D0, C0, B, A, p, target, true);
            }
        } else {
            // An enlarged panel is 2.1 times as wide and 3.8 times as tall as a grid panel, with
            // its margin and font doubled.
            const double A = std::round(2.1 * A0), B = 2 * B0, C = std::round(3.8 * C0), D = 2 * D0;
            DrawSelectedGammaGraphs(iEnlargedGraphPanel, D, C, B, A, p, target, true);
            // In the deviation views, enlarging panel 1 or 3 also overlays the left-column curves
            // of all four colours, drawn without frames, onto the same area.
            if (IsDeltaYView() && (iEnlargedGraphPanel == 1 || iEnlargedGraphPanel == 3))
                for (int panel : {1, 3, 5, 7})
                    DrawSelectedGammaGraphs(panel, D, C, B, A, p, target, false);
        }
    } catch (const std::exception&) {
        // The error is only reported; m_drawingGraphs is cleared by the line after, so later
        // redraws still run.
        ShowText(WithCaughtReason("error in ShowTheGammaGraphs"), vbOKOnly);
    }
    m_drawingGraphs = false;
}

// Builds the title, the left-column lines and the right-column lines first. It then has
// FitGammaGraphHeading pick one font factor for all of them, and prints with that factor.
void frmMeasGamma::GammaGraphHeading(double D, PictureSurface& s, int target)
{
    const double W = s.ScaleWidth(), H = s.ScaleHeight();
    // h is the heading band: 18% of the page height, the same place where the first row of panels
    // begins.
    const double x0 = std::round(0.09 * W), h = std::round(0.18 * H);
    const long N = StepsInData();
    const long view = m_eGammaView;
    s.ForeColor = 0;
    s.SetFontBold(false);
    QString title;
    switch (view) {
    case 3: title = "Y Intensity and xy of Color Fields at" + Str(N) + " Video Values"; break;
    case 4: title = "Log-Log Graph of Y vs Video: Gamma is the Slope"; break;
    case 5: title = "Deviation of Measured Y from Y of Spec Gamma Curve."; break;
    case 6: title = "PERCENT Deviation of Measured Y from Y of Spec Gamma Curve."; break;
    default: break;
    }
    // The rest of the heading below the title, in the left column.
    QStringList lines;
    if (IsDeltaYView()) {
        // The pass test is strict, so a gamma exactly on either limit reports NoPass.
        const double g = gYGamma[0];
        const bool ok = gdouGammaMinSpec < g && g < gdouGammaMaxSpec;
        lines << "White Gamma = " + Fixed(g, 2) + (ok ? "   OK" : "   NoPass") + ",   (Gamma Spec is "
                     + StrD(gdouGammaSpec) + "  +" + Fixed(gdouGammaMaxSpec - gdouGammaSpec, 2) + "  -"
                     + Fixed(gdouGammaSpec - gdouGammaMinSpec, 2) + ")";
    }
    // Characters 0 to 6 of the startup string are shown as the model and characters 7 to 15 as the
    // serial number.
    lines << "Colorimeter: " + gstrProductName + " Model " + gstrStartupString.mid(0, 7) + "     SN#: "
                 + gstrStartupString.mid(7, 9) + "       Correction file: " + gstrGammaCalFileName;
    if (view == 3) {
        // Step 0 is taken as the brightest white and the last step as the darkest. The minimum is
        // floored at 0.0001 so the ratio never divides by zero. For example, 250 over 0.05 shows
        // "5000: 1", and anything over 10000 shows "10000+".
        const double Ymax = Yof(0, 0);
        const double Ymin = std::max(Yof(0, N), 0.0001);
        const double ratio = Ymax / Ymin;
        lines << "Min White: " + Fixed(ShownLuminance(Ymin), 3) + "        " + "Max White: "
                     + Fixed(ShownLuminance(Ymax), 1) + "        "
                     + "Contrast Ratio " + (ratio > 10000 ? QString("10000+") : Fixed(ratio, 0)) + ": 1";
    }
    QString steps = "Measurement Steps:" + Str(N);
    if (view != 3)
        steps += ",   Video Value cutoff for Gamma Calc: " + Str(glngGammaThresholdVidCnt)
                 + ",   #Points included in Gamma Calc: " + Str(intGammaFitPoints);
    lines << steps;
    if (view != 3)
        lines << "Black Levels have been Subtracted for the Gamma Calculations.";
    lines << "Date: " + DesktopMomentText(CurrentDateTime()) + "   Note: " + strUserGraphNotes;
    // The white spec in the right column, above the chromaticity panels.
    QStringList right;
    if (view == 3) {
        right << "White Balance spec file: " + gstrGammaCalFileName;
        // The tolerance-bearing white spec line is added only for target 1, the printed page.
        if (target == 1) {
            const double tol = gC[4];
            const bool uv = geGammaDataxy_uv_mode == 1;
            right << QString(uv ? "  White spec    u' = " : "  White spec    x = ")
                         + Fixed(uv ? gsin_u_spec : gsin_x_spec, 3) + " +/-" + Fixed(tol, 3)
                         + (uv ? "    v' = " : "    y = ") + Fixed(uv ? gsin_v_spec : gsin_y_spec, 3) + " +/-"
                         + Fixed(tol, 3);
        }
    }
    // The fitted factor drives the title, the lines and the right column. The click hint below
    // keeps the unfitted D.
    const HeadingFit fit = FitGammaGraphHeading(s, D, title, lines, right);

    s.SetFontSize(1.6 * fit.D);
    // FitGammaGraphHeading measured the lines one text height apart below the title's bottom; they
    // are printed in that same order and font.
    PrintAt(s, x0, 0.15 * h, title);
    s.SetFontSize(1.2 * fit.D);
    for (const QString& text : lines) {
        s.CurrentX = x0;
        PrintLine(s, text);
    }
    if (target == 0) {
        s.SetFontSize(1.2 * D);
        // The click hint is screen-only, at 94% of the page height.
        PrintAt(s, x0, 0.94 * H, "Click On Graph To Enlarge or Redraw Multiple Graphs");
    }
    for (int i = 0; i < right.size(); ++i) {
        // The first right-hand line uses the larger font at fit.rightTop. Each later one uses the
        // smaller font and follows at the current Y.
        s.SetFontSize((i == 0 ? 1.2 : 0.8) * fit.D);
        PrintAt(s, 0.53 * W, i == 0 ? fit.rightTop : s.CurrentY, right[i]);
    }
}

// The heading's size: as designed on a 4:3 page; on a wider one its font, which grows with
// the width, is made smaller until the heading keeps above the first row of panels and
// the labels over them, and the left column keeps clear of the right one.
frmMeasGamma::HeadingFit frmMeasGamma::FitGammaGraphHeading(PictureSurface& s, double D, const QString& title,
                                                            const QStringList& lines, const QStringList& right)
{
    // Tries the factors 1, 0.95, 0.95 squared and so on while they stay above 0.2, which is at
    // most 32 passes. The first factor that fits is kept; if none fits, the last one tried (about
    // 0.204) stays in fit.D.
    const double W = s.ScaleWidth(), H = s.ScaleHeight();
    const double x0 = std::round(0.09 * W), h = std::round(0.18 * H);
    // The panels' own labels stand above their top by up to this much, in the panel font.
    s.SetFontSize(D);
    // Panel labels are drawn 11 font sizes above their anchor, so this much space above the first
    // panel row is kept free of the heading.
    const double panelLabels = 11 * s.FontSize() + s.TextHeight();
    const double bottom = h - panelLabels;
    const double gap = 0.01 * W;
    // With a right column, the left lines must end a small gap before 0.53 of the width, where
    // that column starts; otherwise they may run to the page's right edge.
    const double rightEdge = right.isEmpty() ? W - gap : 0.53 * W - gap;
    HeadingFit fit;
    for (double f = 1; f > 0.2; f *= 0.95) {
        fit.D = f * D;
        s.SetFontSize(1.6 * fit.D);
        double y = 0.15 * h + s.TextHeight();
        bool fits = x0 + s.TextWidth(title) <= W - gap;
        const double titleBottom = y;
        s.SetFontSize(1.2 * fit.D);
        for (const QString& text : lines) {
            fits = fits && x0 + s.TextWidth(text) <= rightEdge;
            y += s.TextHeight();
        }
        fits = fits && y <= bottom;
        if (!right.isEmpty()) {
            s.SetFontSize(1.2 * fit.D);
            double block = s.TextHeight();
            fits = fits && 0.53 * W + s.TextWidth(right[0]) <= W - gap;
            s.SetFontSize(0.8 * fit.D);
            for (int i = 1; i < right.size(); ++i) {
                fits = fits && 0.53 * W + s.TextWidth(right[i]) <= W - gap;
                block += s.TextHeight();
            }
            // Where the design puts it, raised to keep above the panels, never into the title.
            fit.rightTop = std::max(titleBottom, std::min(0.8 * h, bottom - block));
            fits = fits && fit.rightTop + block <= bottom;
        }
        if (fits)
            break;
    }
    return fit;
}

bool frmMeasGamma::IsColorInTest(int colour) const
{
    // Test types 2, 3 and 4 hold only red, green or blue; every other type holds all colours.
    switch (geGammaRunAndGraph4ColorsOrWhiteAndRGBpct) {
    case 2: return colour == 1;
    case 3: return colour == 2;
    case 4: return colour == 3;
    default: return true;
    }
}

bool frmMeasGamma::ShouldDrawGraphPanel(int panel, int colour) const
{
    if (!IsSingleColorTest())
        return true;
    // In a single-colour test, panel 3 is still drawn in the deviation views. GraphAnotherGamma
    // draws the shared frame and legend there for c == 1.
    return IsColorInTest(colour) || (IsDeltaYView() && panel == 3);
}

void frmMeasGamma::DrawSelectedGammaGraphs(int panel, double D, double C, double B, double A, PictureSurface& s,
                                           int target, bool drawFrame)
{
    // Panels map to colour rows two per row: panels 1 and 2 give colour 0, 3 and 4 give 1, 5 and 6
    // give 2, and 7 and 8 give 3. Odd panels are the left column and even panels the right.
    const int colour = (panel - 1) / 2;
    if (!ShouldDrawGraphPanel(panel, colour))
        return;
    // Every text and panel recorded while this panel draws is tagged with its number; the tag
    // returns to 0 afterwards.
    m_drawingPanel = panel;
    const double W = s.ScaleWidth(), H = s.ScaleHeight();
    // Grid rows step down by 1.25 panel heights from 18% of the page; an enlarged panel starts at
    // 25%.
    double top = iEnlargedGraphPanel == 0 ? 0.18 * H + 1.25 * colour * C : 0.25 * H;
    if (panel % 2) {
        if (!drawFrame)
            top = iEnlargedGraphPanel == 0 ? 0.18 * H : iEnlargedGraphPanel == 2 ? 1.25 * C + 0.18 * H : 0.25 * H;
        GraphAnotherGamma(colour, D, top, C, B, A, s, target, drawFrame);
    } else {
        const double left = iEnlargedGraphPanel == 0 ? 0.53 * W : B;
        Graph_xy_uv(colour, D, top, left, A, C, s, target);
    }
    m_drawingPanel = 0;
}

// Steps outside the slots read 0. Test types other than 0 read the Y row of each colour. Type 0
// reads white's Y and row 0 of the red, green and blue percentage tables.
double frmMeasGamma::GetGammaGraphValue(int colour, long step) const
{
    if (step < 0 || step >= kGammaStepSlots)
        return 0;
    if (geGammaRunAndGraph4ColorsOrWhiteAndRGBpct != 0)
        return colour >= 0 && colour <= 3 ? gYGammaVal[colour][step] : 0;
    switch (colour) {
    case 0: return gYGammaVal[0][step];
    case 1: return gRpctGammaVal[0][step];
    case 2: return gGpctGammaVal[0][step];
    case 3: return gBpctGammaVal[0][step];
    default: return 0;
    }
}

QString frmMeasGamma::AppendGammaCorrectionHint(const QString& text, double gamma) const
{
    // d is spec minus measured. Spec 2.2 with a measured 2.4 gives ", decrease 0.20", and a
    // measured 2.0 gives ", increase 0.20". An exact match reads "decrease 0.00".
    const double d = gdouGammaSpec - gamma;
    if (d <= 0)
        return text + ", decrease " + Fixed(-d, 2);
    return text + ", increase " + Fixed(d, 2);
}

bool frmMeasGamma::IsLabelClearOfOthers(double y, double y1, double y2, double y3)
{
    // A label is clear only when it is at least 200 units from all three heights. For example, y =
    // 1000 against y1 = 1150 is not clear.
    return std::abs(y - y1) >= 200 && std::abs(y - y2) >= 200 && std::abs(y - y3) >= 200;
}

// ---- left column ----

void frmMeasGamma::GraphAnotherGamma(int c, double D, double top, double C, double B, double A, PictureSurface& s,
                                     int target, bool drawFrame)
{
    try {
        const long N = StepsInData();
        const long view = m_eGammaView;
        const long type = geGammaRunAndGraph4ColorsOrWhiteAndRGBpct;
        const bool single = IsSingleColorTest();
        const bool delta = IsDeltaYView();
        // The plotted values come from GetGammaGraphValue, so test type 0 plots the colour
        // percentage tables instead of Y.
        auto value = [&](long i) { return GetGammaGraphValue(c, i); };
        const double V0 = V(0);
        const double ln80 = std::log(80.0);
        const long series = SeriesColour(c, target);
        // Labels of a luminance curve in the main window's unit; the White + RGB% test's
        // colour curves are percentages.
        const bool luminance = c == 0 || type != 0;
        auto inUnit = [&](double v) { return luminance ? ShownLuminance(v) : v; };

        // The luminance curve's scale: its top is what the axis top stands for (in the
        // four-colour test the white field's top, for every colour).
        double Ymax = 0.01;
        // Ymax starts at 0.01, so the curve's divisor is never zero or negative. Type 1 scales
        // every colour to white's step 0, so all rows share one axis.
        for (long i = 0; i <= N; ++i)
            Ymax = std::max(Ymax, value(i));
        if (type == 1)
            Ymax = Yof(0, 0);

        s.ForeColor = 0;
        s.SetFontSize(D);
        s.DrawWidth = 4;
        // In the deviation views the frame, axes and legend are drawn only on the white row and
        // the red row (only the red row in a single-colour test). The other colours' curves are
        // drawn into those frames.
        const bool frameHere = drawFrame && (!delta || (single ? c == 1 : (c == 0 || c == 1)));
        if (frameHere) {
            Box(s, B, top, B + A, top + C);
            RecordPanel(B, top, A, C);
            s.DrawWidth = 1;
            // Grid lines and their video levels; a label too near the last one is left out.
            s.SetFontSize(0.8 * D);
            double sz = s.FontSize();
            double lastStart = 0;
            bool anyLabel = false;
            // On a linear axis x is V(i)/V0 of the width. On the log axis, log(80f)/log(80) maps f
            // = 1 to the right edge and f = 1/80 to the left; f = 0.5 lands at 0.842.
            for (long i = 0; i <= N; ++i) {
                if (!OnGrid(i, N, 8))
                    continue;
                // The log axis skips zero video, whose log is undefined, and the last step.
                if (view == 4 && (V(i) == 0 || i == N))
                    continue;
                const double f = view == 4 ? std::log(80 * V(i) / V0) / ln80 : V(i) / V0;
                const double x = B + A * f;
                SafeLine(s, x, top, x, top + C, 0);
                const QString label = QString::number(std::lround(V(i)));
                const double start = x - s.TextWidth(label) / 2;
                // A label is dropped when its start is less than its own width plus 5.5 font sizes
                // before the last printed label's start. For example, a 300-wide label at font
                // size 10 needs a 355-unit gap.
                if (anyLabel && lastStart - start < s.TextWidth(label) + 5.5 * sz)
                    continue;
                PrintAt(s, start, top + C + C / 15 - 11 * sz, label);
                lastStart = start;
                anyLabel = true;
            }
            s.SetFontSize(D);
            sz = s.FontSize();
            // Left axis; in the deviation views its caption stays below the "1" at its top.
            const double yOne = top - C / 300 - 10 * sz;
            const double yText = delta && c == 1 ? std::max(top - 5 * sz + C / 8, yOne + s.TextHeight())
                                                 : top - 5 * sz + C / 8;
            if (delta && c == 1) {
                s.CurrentX = B - A / 8 - 22 * sz;
                s.CurrentY = yText;
                PrintLine(s, single ? "Y" : "Y/Ymax");
                if (type == 0) {
                    s.CurrentX = B - A / 8 - 22 * sz;
                    PrintLine(s, "%/%max");
                }
                if (!single)
                    PrintAt(s, B - A / 100 - 22 * sz, yOne, "1");
            } else if (c == 0 || view == 3) {
                const QString unit = luminance ? ShownLuminanceUnit() : QString("%");
                const double edge = B - A / 50;
                if (view == 4) {
                    // The top point's gridline label gives the top value; the unit goes above it.
                    PrintAt(s, edge - s.TextWidth(unit), top - 11 * sz - s.TextHeight(), unit);
                } else {
                    const QString topValue = OneDecimalOfMagnitude(inUnit(Ymax));
                    PrintAt(s, edge - s.TextWidth(topValue), top - 11 * sz, topValue);
                    s.CurrentX = edge - s.TextWidth(unit);
                    PrintLine(s, unit);
                }
            }
            // Bottom label.
            const double yBottom = top + C - 4 * sz - C / 40;
            // The view-3 bottom label sits at the height of the last step's value, so it marks
            // where the curve ends.
            if (view == 3) {
                // Flat data put it on the top label, which then tells the value.
                const QString bottom = Fixed(inUnit(value(N)), 2);
                const double y = top + C * (1 - value(N) / Ymax) - 11 * sz;
                // The label is skipped when it would start above the top label's bottom.
                if (!(y < top - 11 * sz + s.TextHeight()))
                    PrintAt(s, B - A / 50 - s.TextWidth(bottom), y, bottom);
            } else if (view == 4) {
                // The log axis bottom is l = 0 in the curve's y = r + C(1 - l/L), where l =
                // log(5d), so it stands for d = 1/5 = 0.2.
                const QString bottom = Fixed(0.2, 1);
                PrintAt(s, B - A / 50 - s.TextWidth(bottom), yBottom, bottom);
            } else if (delta) {
                PrintAt(s, B - A / 100 - 22 * sz, yBottom, "0");
            }
            // Title and legend.
            s.ForeColor = 0;
            const double xt = B + A / 50, yt = top + 2 * sz;
            if (view == 3) {
                s.SetFontBold(true);
                PrintAt(s, xt, yt, QString(kNames[c]) + (type == 0 && c >= 1 ? " % of White Point Spec" : " Field Y Intensity"));
                s.SetFontBold(false);
            } else if (view == 4) {
                s.SetFontBold(true);
                s.SetFontSize(1.3 * D);
                static const char* const pctLabels[4] = {"White Y", "Red %", "Green %", "Blue %"};
                const double pctGammas[4] = {gYGamma[0], gRpctGamma, gGpctGamma, gBpctGamma};
                const QString label = type == 0 ? QString(pctLabels[c]) : "Y of " + QString(kNames[c]) + " Field";
                PrintAt(s, xt, yt, label + " Gamma " + Fixed(type == 0 ? pctGammas[c] : gYGamma[c], 2));
                s.SetFontSize(D);
                s.SetFontBold(false);
            } else if (delta && c == 0) {
                PrintAt(s, xt, yt, type != 0 ? "Y Intensity vs Video Drive for W,R,G,B"
                                             : "Y Intensity vs Video Drive for White Field");
            } else if (delta && c == 1) {
                auto legend = [&](const QString& text) {
                    s.CurrentX = xt;
                    PrintLine(s, text);
                };
                auto hinted = [&](const QString& text, double g) {
                    return gbooQuickGammaView ? AppendGammaCorrectionHint(text, g) : text;
                };
                // The legend lists the spec gamma, then white (unless the test has a single
                // colour), then each colour the test holds.
                QStringList lines{"Spec Gamma: " + Fixed(gdouGammaSpec, 2) + ", 'o'"};
                if (!single)
                    lines << hinted("White Y Gamma: " + Fixed(gYGamma[0], 2), gYGamma[0]);
                const double pct[4] = {0, gRpctGamma, gGpctGamma, gBpctGamma};
                for (int k = 1; k <= 3; ++k) {
                    // Types 0 and 1 list all three colours; a single-colour type lists only its
                    // own colour.
                    if (!(type == 0 || type == 1 || IsColorInTest(k)))
                        continue;
                    const double g = type == 0 ? pct[k] : gYGamma[k];
                    lines << hinted(QString(kNames[k]) + " " + (type == 0 ? "%" : "Y") + " Gamma: " + Fixed(g, 2), g);
                }
                lines << "(Black level has been subtracted)";
                // A page wider than it is high gives the lines more height than the panel
                // has: smaller, they end above the video levels under the grid.
                s.SetFontSize(0.8 * D);
                // The legend must end above both the panel's bottom and the grid's video labels.
                const double gridLabels = std::min(top + C, top + C + C / 15 - 11 * s.FontSize());
                s.SetFontSize(D);
                // The font shrinks by 10% at most eight times, to about 0.43 of D, so a legend
                // that still does not fit overruns rather than vanishing.
                for (int shrink = 0; shrink < 8 && yt + lines.size() * s.TextHeight() > gridLabels; ++shrink)
                    s.SetFontSize(0.9 * s.FontSize());
                s.CurrentX = xt;
                s.CurrentY = yt;
                for (const QString& line : lines)
                    legend(line);
                s.SetFontSize(D);
            }
        }

        // Data.
        s.SetFontSize(D);
        const double sz = s.FontSize();
        s.DrawWidth = 1;
        // The spec curve is drawn as circles at (V/V0)^spec of the height above the bottom. With
        // spec 2.2 and V/V0 = 0.5, 0.5^2.2 = 0.218, so the circle sits at top + 0.782C.
        if (delta && (c == 0 || c == 1)) {
            s.FillStyle = 0;
            s.FillColor = kWhite;
            s.ForeColor = 0;
            for (long i = 0; i <= N; ++i)
                if (OnGrid(i, N, 16))
                    SafeCircle(s, B + A * V(i) / V0, top + C * (1 - std::pow(V(i) / V0, gdouGammaSpec)), 40);
            s.FillStyle = 1;
        }
        double L = 0;
        bool plotLog = true;
        const double Yb = value(N);
        // The log plot needs at least one unit between the top and the last step. L = log(5 × that
        // span) makes the top of the axis stand for the whole span.
        if (view == 4) {
            if (Ymax - Yb < 1.0)
                plotLog = false;
            else
                L = std::log(5 * (Ymax - Yb));
        }
        double r = top;
        // In the deviation grid every colour is drawn relative to the white row's top, which is
        // 1.25cC above the row's own top.
        if (delta && iEnlargedGraphPanel == 0)
            r = top - 1.25 * c * C;
        // The plain luminance curve is not drawn in the deviation views in three cases: type 0
        // colours in the grid or enlarged panel 1, single-colour tests in the grid, and enlarged
        // panel 3. Enlarged panel 3 also moves r up one row, so the normalised curves below land
        // in the enlarged area.
        bool ownCurve = true;
        if (delta && type == 0 && c >= 1 && (iEnlargedGraphPanel == 0 || iEnlargedGraphPanel == 1))
            ownCurve = false;
        if (single && iEnlargedGraphPanel == 0 && delta)
            ownCurve = false;
        if (delta && iEnlargedGraphPanel == 3) {
            ownCurve = false;
            r -= 1.25 * C;
        }
        if (ownCurve && (view != 4 || plotLog)) {
            double px = 0, py = 0, lastLined = r - C, lastLabelled = r - C;
            // The log curve stops one step early, because the last step minus itself is zero and
            // has no log.
            const long last = view == 4 ? N - 1 : N;
            for (long i = 0; i <= last; ++i) {
                double x, y;
                if (view == 4) {
                    double d = value(i) - Yb;
                    // Zero or negative spans are floored to 1e-6. The loop then stops at the first
                    // step less than 0.2 above black, because there 5d < 1 makes l negative.
                    if (d <= 0)
                        d = 0.000001;
                    const double l = std::log(5 * d);
                    if (l < 0)
                        break;
                    double f = V(i) / V0;
                    if (!(f > 0))
                        f = 0.0001;
                    x = B + A * std::log(80 * f) / ln80;
                    y = r + C * (1 - l / L);
                    s.ForeColor = 0;
                    s.FillStyle = 0;
                    // Steps below the threshold video value are drawn as smaller hollow circles
                    // and get no gridline or label.
                    const bool below = V(i) < glngGammaThresholdVidCnt;
                    s.FillColor = below ? kWhite : series;
                    SafeCircle(s, x, y, below ? 30 : 40);
                    s.FillStyle = 1;
                    // A horizontal line is drawn only when it is at least 0.08C below the previous
                    // one. Its value label also needs one text height below the last label and a
                    // clear spot.
                    if (!below && y > lastLined + 0.08 * C) {
                        SafeLine(s, B, y, B + A, y, 0);
                        lastLined = y;
                        // A label too near the one above would overprint it: its line alone.
                        if (y > lastLabelled + s.TextHeight()) {
                            const QString text = OneDecimalOfMagnitude(inUnit(d));
                            if (PrintAtIfClear(s, B - A / 50 - s.TextWidth(text), y - 11 * sz, text))
                                lastLabelled = y;
                        }
                    }
                } else {
                    // The first negative value ends the curve.
                    if (value(i) < 0)
                        break;
                    x = B + A * V(i) / V0;
                    y = r + C * (1 - value(i) / Ymax);
                    if (i > 0)
                        SafeLine(s, px, py, x, y, series);
                }
                px = x;
                py = y;
            }
        }
        // The normalised curve maps black to the bottom and step 0 to the top of the row 1.25C
        // below r; in the grid that is the red row's frame. For example, with value(0) = 200 and
        // value(N) = 0.5, a step at 100 plots at 0.499 of the height.
        if (delta && !(iEnlargedGraphPanel == 1 && type == 0) && (!single || IsColorInTest(c))) {
            const double Yd = value(0) - value(N);
            // Spans under one unit draw no normalised curve.
            if (Yd >= 1.0) {
                const double ref = r + 1.25 * C;
                double px = 0, py = 0;
                for (long i = 0; i <= N; ++i) {
                    const double x = B + A * V(i) / V0;
                    const double y = ref + C * (1 - (value(i) - value(N)) / Yd);
                    if (i > 0)
                        SafeLine(s, px, py, x, y, series);
                    px = x;
                    py = y;
                }
            }
        }
        // The fill and text colours are put back to white and black for whatever is drawn next on
        // the surface.
        s.FillColor = kWhite;
        s.ForeColor = 0;
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in sub GraphAnotherGamma"), vbOKOnly);
    }
}

// ---- right column ----

namespace {
// Deviation of each step's Y from the spec gamma curve: luminance (view 5) or a fraction
// of the curve (view 6); `counts` tells the steps bright enough to set the scale.
struct Deviations {
    // Value-initialised, so the entries DeviationsOf does not set (index N onward) stay 0 and
    // false.
    std::array<double, kGammaStepSlots> dev{};
    std::array<bool, kGammaStepSlots> counts{};
};

// The spec curve is scaled between black and step 0, with giMaxVideoLevel - 1 as full scale. In
// view 5, a measured rise of 55 over a spec of 50 gives 5. In view 6 the same values give 55/50 -
// 1 = 0.1, shown as 10%.
Deviations DeviationsOf(int c, long N, long view)
{
    Deviations out;
    const double Vmax = giMaxVideoLevel - 1;
    const double bright = 5 * gdouMinY_ForShowing_xy;
    for (long i = 0; i < N; ++i) {
        double d = Yof(c, i) - Yof(c, N);
        double sp = std::pow(V(i) / Vmax, gdouGammaSpec) * (Yof(c, 0) - Yof(c, N));
        if (view == 6) {
            // In view 6 a spec value of zero or below sets d to 0, so the step's deviation is -sp.
            if (sp <= 0) {
                d = 0;
            } else {
                d /= sp;
                sp = 1;
            }
        }
        out.dev[i] = d - sp;
        // Only steps where both the measured and the spec luminance reach five times the
        // xy-display threshold set the scale.
        out.counts[i] = Yof(c, i) >= bright && sp >= bright;
    }
    return out;
}
} // namespace

void frmMeasGamma::Graph_xy_uv(int c, double D, double top, double left, double A, double C, PictureSurface& s,
                               int target)
{
    try {
        const long view = m_eGammaView;
        // The log-log view has no right-hand panels.
        if (view == 4)
            return;
        const long N = StepsInData();
        const bool uv = geGammaDataxy_uv_mode == 1;
        const double Vmax = giMaxVideoLevel - 1;
        s.ForeColor = 0;
        // The frame is drawn 8 wide on the printer and 2 wide on the screen, then the width
        // returns to 1 for the grid.
        s.DrawWidth = target == 1 ? 8 : 2;
        Box(s, left, top, left + A, top + C);
        RecordPanel(left, top, A, C);
        s.SetFontSize(0.8 * D);
        s.DrawWidth = 1;
        double sz = s.FontSize();
        // Unlike the left column, the x axis here runs against giMaxVideoLevel - 1, not against
        // step 0's video value.
        for (long i = 0; i <= N; ++i) {
            if (!OnGrid(i, N, 8))
                continue;
            const double x = left + A * V(i) / Vmax;
            SafeLine(s, x, top, x, top + C, 0);
            const QString label = Str(std::lround(V(i)));
            PrintAt(s, x - s.TextWidth(label) / 2, top + C + C / 15 - 11 * sz, label);
        }
        s.SetFontSize(1.05 * D);
        sz = s.FontSize();
        s.ForeColor = 0;
        const QString field = QString(kNames[c]) + " Field ";
        if (IsDeltaYView()) {
            PrintAt(s, left + A / 50, top + 2 * sz, field + "Y Deviation from");
            PrintAt(s, left + A / 50, std::max(top + 22 * sz, top + 2 * sz + s.TextHeight()), "Spec Gamma Curve");
        } else {
            PrintAt(s, left + A / 50, top + 2 * sz, field + (uv ? "u'v'" : "xy"));
        }
        s.SetFontSize(0.8 * D);
        sz = s.FontSize();
        const double yAxis = top - C / 300 - 10 * sz;
        auto rightAligned = [&](double edge, double y, const QString& text, long colour) {
            s.ForeColor = colour;
            PrintAt(s, edge - s.TextWidth(text), y, text);
            s.ForeColor = 0;
        };
        if (view == 3) {
            rightAligned(left - A / 500, yAxis, uv ? "u'" : "x", kFirstCoord);
            s.ForeColor = kSecondCoord;
            PrintAt(s, left + A + 12 * A / 500, yAxis, uv ? "v" : "y");
            s.ForeColor = 0;
        } else {
            rightAligned(left - A / 500, yAxis, view == 5 ? "Ynit err" : "Y% err", kDeviation[c]);
        }

        // R is the half-range: a value of centre ± R sits on the panel's top or bottom edge.
        double cx = 0, cy = 0, R = 0, upper = 0, lower = 0;
        double xMax = -1000, xMin = 1000, yMax = -1000, yMin = 1000;
        Deviations dv;
        if (IsDeltaYView()) {
            dv = DeviationsOf(c, N, view);
            double largest = -1000, smallest = 1000;
            for (long i = 0; i < N; ++i) {
                if (!dv.counts[i])
                    continue;
                largest = std::max(largest, dv.dev[i]);
                smallest = std::min(smallest, dv.dev[i]);
            }
            R = largest - smallest;
            // The deviation span is widened until 80% of it covers the gamma spec's distance to
            // either limit.
            if (0.8 * R < gdouGammaMaxSpec - gdouGammaSpec)
                R = (gdouGammaMaxSpec - gdouGammaSpec) / 0.8;
            if (0.8 * R < gdouGammaSpec - gdouGammaMinSpec)
                R = (gdouGammaSpec - gdouGammaMinSpec) / 0.8;
            upper = largest;
            lower = smallest;
        } else {
            for (long i = 0; i < N; ++i) {
                const double a = g_x_or_u_GammaVal[c][i], b = g_y_or_v_GammaVal[c][i];
                // A zero coordinate is treated as no reading and is left out of the extremes.
                if (a != 0) {
                    xMax = std::max(xMax, a);
                    xMin = std::min(xMin, a);
                }
                if (b != 0) {
                    yMax = std::max(yMax, b);
                    yMin = std::min(yMin, b);
                }
            }
            const double tol = gdouCurrentlyUsedWhiteSpec[4];
            if (c == 0) {
                cx = uv ? gsin_u_spec : gsin_x_spec;
                cy = uv ? gsin_v_spec : gsin_y_spec;
                // For white, R is the data's largest distance from the spec centre, widened so the
                // tolerance lies within 80% of it. For example, tol 0.01 with data within 0.004
                // gives R = 0.0125.
                R = std::max({xMax - cx, cx - xMin, yMax - cy, cy - yMin});
                if (0.8 * R < tol)
                    R = tol / 0.8;
            } else {
                // A colour row centres on its step-0 reading rounded to three decimals. Its R is
                // the larger spread of the two coordinates.
                cx = std::round(g_x_or_u_GammaVal[c][0] * 1000) / 1000;
                cy = std::round(g_y_or_v_GammaVal[c][0] * 1000) / 1000;
                R = std::max(xMax - xMin, yMax - yMin);
            }
            upper = tol;
            lower = -tol;
        }
        // R is widened by 30%, rounded to 0.001 and floored at 0.002. Continuing the example, 1.3
        // × 0.0125 rounds to 0.016, so the tolerance line sits at 62.5% of the half-height.
        R = std::max(std::round(1.3 * R * 1000) / 1000, 0.002);
        Draw_xy_uv_LablesOnGraph(c, left, A, top, C, R, s, cx, cy, upper, lower, xMax, xMin, yMax, yMin);

        auto yOf = [&](double v, double centre) { return top + C / 2 - (v - centre) / R * C / 2; };
        auto inside = [&](double y) { return y > top && y < top + C; };
        const double bright = 5 * gdouMinY_ForShowing_xy;
        // Segments join step i-1 to step i for i up to N-1, so the last step is never joined.
        for (long i = 1; i <= N - 1; ++i) {
            const double x0 = left + A * V(i - 1) / Vmax, x1 = left + A * V(i) / Vmax;
            if (view == 3) {
                const GammaStepRow* rows[2] = {&g_x_or_u_GammaVal[c], &g_y_or_v_GammaVal[c]};
                const double centres[2] = {cx, cy};
                const long colours[2] = {kFirstCoord, kSecondCoord};
                for (int k = 0; k < 2; ++k) {
                    const double a0 = (*rows[k])[i - 1], a1 = (*rows[k])[i];
                    // A segment is skipped if either end has a zero coordinate or if its earlier
                    // step is no brighter than the display threshold.
                    if (a0 == 0 || a1 == 0 || !(Yof(c, i - 1) > bright))
                        continue;
                    const double y1 = yOf(a1, centres[k]);
                    // Only the segment's new end is checked; a segment is drawn when that end lies
                    // strictly inside the panel.
                    if (inside(y1))
                        SafeLine(s, x0, yOf(a0, centres[k]), x1, y1, colours[k]);
                }
            } else {
                const double y1 = yOf(dv.dev[i], 0);
                if (inside(y1))
                    SafeLine(s, x0, yOf(dv.dev[i - 1], 0), x1, y1, kDeviation[c]);
            }
        }
        s.ForeColor = 0;
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in sub Graph_xy_uv"), vbOKOnly);
    }
}

void frmMeasGamma::Draw_xy_uv_LablesOnGraph(int c, double left, double width, double top, double height,
                                            double range, PictureSurface& s, double centre1, double centre2,
                                            double upper, double lower, double xMax, double xMin, double yMax,
                                            double yMin)
{
    try {
        const long view = m_eGammaView;
        const double A = width, C = height, R = range;
        const double sz = s.FontSize();
        auto yOffset = [&](double offset) { return top + C / 2 - offset / R * C / 2; };
        auto inside = [&](double y) { return y > top && y < top + C; };
        // Draws 50 dashes across the width, each gap half the length of the dash before it. With A
        // = 5000 the first dash runs 0 to 100 and the second 150 to 200.
        auto dashed = [&](double y) {
            double start = left;
            for (int k = 1; k <= 50; ++k) {
                const double xk = std::round(left + k * A / 50);
                SafeLine(s, start, y, xk, y, 0);
                start = xk + (xk - start) / 2;
            }
        };
        const double yMid = top + C / 2, yU = yOffset(upper), yW = yOffset(lower);
        dashed(yMid);
        if (inside(yU))
            dashed(yU);
        if (inside(yW))
            dashed(yW);

        const long leftColour = view == 3 ? kFirstCoord : kDeviation[c];
        const double xRight = left + A + 12 * A / 500, xLeft = left - A / 500 - 60 * sz;
        auto leftNumber = [&](double v) {
            if (view == 6)
                return Fixed(100 * v, 0) + "%";
            return Fixed(v, view == 5 ? 2 : 3);
        };
        // In the xy view a value label that would lie over the axis letter or another label
        // is left out; its dashed line still shows.
        auto printColoured = [&](double x, double y, const QString& text, long colour) {
            s.ForeColor = colour;
            PrintAtIfClear(s, x, y, text);
            s.ForeColor = 0;
        };
        // Tolerance or extreme-line values are labelled only when the line lies inside the panel
        // and at least 20% of the half-height from the centre.
        const bool showU = inside(yU) && upper / R >= 0.2;
        const bool showW = inside(yW) && lower / R < -0.2;
        if (view != 3) {
            // The deviation's size is read from its lines' values: each is shown, moved below
            // the axis caption or the value it would touch.
            s.ForeColor = leftColour;
            // Each deviation label is moved down past any text it overlaps, but never below its
            // limit: the panel bottom, or for the upper line, the centre label's height.
            PrintAtClearBelow(s, xLeft, yMid - 10 * sz, top + C, Fixed(centre1, view == 5 ? 2 : 3));
            if (showU)
                PrintAtClearBelow(s, xLeft, yU - 12 * sz, yMid - 10 * sz, leftNumber(centre1 + upper));
            if (showW) {
                const double v = centre1 + lower;
                PrintAtClearBelow(s, v < 0 ? xLeft - 5 * sz : xLeft, yW - 12 * sz, top + C, leftNumber(v));
            }
            s.ForeColor = 0;
            return;
        }
        if (showU) {
            printColoured(xRight, yU - 12 * sz, Fixed(centre2 + upper, 3), kSecondCoord);
            printColoured(xLeft, yU - 12 * sz, leftNumber(centre1 + upper), leftColour);
        }
        if (showW) {
            printColoured(xRight, yW - 12 * sz, Fixed(centre2 + lower, 3), kSecondCoord);
            const double v = centre1 + lower;
            printColoured(v < 0 ? xLeft - 5 * sz : xLeft, yW - 12 * sz, leftNumber(v), leftColour);
        }
        printColoured(xLeft, yMid - 10 * sz, Fixed(centre1, 3), leftColour);
        printColoured(xRight, yMid - 10 * sz, Fixed(centre2, 3), kSecondCoord);
        // Each data extreme is labelled at its own height, unless it lies outside the panel or
        // within 200 units of the centre or tolerance lines.
        const struct {
            double v, centre;
            bool right;
        } extremes[4] = {{xMax, centre1, false}, {xMin, centre1, false}, {yMax, centre2, true}, {yMin, centre2, true}};
        for (const auto& e : extremes) {
            const double y = yOffset(e.v - e.centre);
            if (!inside(y) || !IsLabelClearOfOthers(y, yMid, yU, yW))
                continue;
            printColoured(e.right ? xRight : xLeft, y - 12 * sz, Fixed(e.v, 3), e.right ? kSecondCoord : kFirstCoord);
        }
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in sub Draw_xy_uv_LablesOnGraph"), vbOKOnly);
    }
}

// ---- clicks, texts, the window's output helpers ----

void frmMeasGamma::picGamma_MouseDown(double X, double Y)
{
    const long view = m_eGammaView;
    // Views 0, 1 and 7 have no clickable graphs.
    if (view == 0 || view == 1 || view == 7)
        return;
    if (iEnlargedGraphPanel == 0) {
        PictureSurface& p = picGamma->Pic();
        const double fx = X / p.ScaleWidth(), fy = Y / p.ScaleHeight();
        int panel = 0;
        // The row is chosen by the fraction of the page height and the column by the fraction of
        // the width. For example, fy = 0.4 with fx = 0.6 picks panel 4. The log view never takes a
        // right-hand panel.
        if (fy > 0.17)
            panel = 1;
        if (fy > 0.35)
            panel = 3;
        if (fy > 0.53)
            panel = 5;
        if (fy > 0.73)
            panel = 7;
        if (view != 4 && fx > 0.48 && panel != 0)
            ++panel;
        // In the deviation views rows 5 and 7 are not enlarged; a click there redraws the grid.
        if (IsDeltaYView() && (panel == 5 || panel == 7))
            panel = 0;
        iEnlargedGraphPanel = panel;
    } else {
        // Any click on an enlarged panel returns to the grid.
        iEnlargedGraphPanel = 0;
    }
    ShowTheGammaGraphs();
}

bool frmMeasGamma::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == picGammaTarget && e->type() == QEvent::MouseButtonPress && m_eGammaView == 2) {
        // A run's large target stays under the head whatever the mouse does; Escape leaves it.
        if (!booGammaTestRunning)
            LeaveLargeTestTarget();
        // Every press on the large target is consumed. Outside a running test it leaves the
        // target.
        return true;
    }
    if (watched == picGamma && e->type() == QEvent::MouseButtonPress) {
        const QPointF at = static_cast<QMouseEvent*>(e)->position();
        // Pixel positions are scaled to picture units before the panel is chosen. Failures in the
        // handler are reported under the handler's name.
        TrapFailures("error in sub picGamma_MouseDown", [this, at] {
            picGamma_MouseDown(at.x() * PictureImage::kUnitsPerPixel, at.y() * PictureImage::kUnitsPerPixel);
        })();
        return true;
    }
    return UnloadOnCloseDialog::eventFilter(watched, e);
}

void frmMeasGamma::SetupGraphOutput()
{
    picGamma->installEventFilter(this);
    picGammaTarget->installEventFilter(this);
    timerPrintingData = new QTimer(this);
    timerPrintingData->setObjectName("timerPrintingData");
    // The printing-data timer fires every 4000 ms once it is started.
    timerPrintingData->setInterval(4000);
    connect(timerPrintingData, &QTimer::timeout, this, [this] { timerPrintingData_Timer(); });
}

void frmMeasGamma::PrintAt(PictureSurface& s, double x, double y, const QString& text)
{
    // Non-finite positions print nothing and record nothing.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    s.CurrentX = x;
    s.CurrentY = y;
    PrintLine(s, text);
}

bool frmMeasGamma::PrintAtIfClear(PictureSurface& s, double x, double y, const QString& text)
{
    // Text overlapping any recorded non-blank text is skipped. Boxes that only touch, with zero
    // overlap width or height, do not count as overlap.
    const QRectF box(x, y, s.TextWidth(text), s.TextHeight());
    for (const GammaDrawnText& t : drawnTexts) {
        const QRectF other = QRectF(t.x, t.y, t.width, t.height).intersected(box);
        if (!t.text.trimmed().isEmpty() && other.width() > 0 && other.height() > 0)
            return false;
    }
    PrintAt(s, x, y, text);
    return true;
}

void frmMeasGamma::PrintAtClearBelow(PictureSurface& s, double x, double y, double limit, const QString& text)
{
    QRectF box(x, y, s.TextWidth(text), s.TextHeight());
    // Passes repeat while some recorded text overlaps, moving the box just below each one. They
    // stop once a pass moves nothing or the box's bottom passes the limit. The box is then lifted
    // to end at the limit: for example, height 100 pushed to 950 with limit 1000 prints at 900.
    for (bool moved = true; moved && box.bottom() <= limit;) {
        moved = false;
        for (const GammaDrawnText& t : drawnTexts) {
            const QRectF other(t.x, t.y, t.width, t.height);
            if (!t.text.trimmed().isEmpty() && other.intersects(box)) {
                box.moveTop(other.bottom() + 1);
                moved = true;
            }
        }
    }
    PrintAt(s, x, std::min(box.top(), limit - box.height()), text);
}

void frmMeasGamma::PrintLine(PictureSurface& s, const QString& text)
{
    if (!std::isfinite(s.CurrentX) || !std::isfinite(s.CurrentY))
        return;
    // Each text is recorded with its position, font, colour, measured size and panel before it is
    // printed, so later overlap tests see it.
    drawnTexts.append({text, s.CurrentX, s.CurrentY, s.FontSize(), s.FontBold(), s.ForeColor, s.Font().family(),
                       s.TextWidth(text), s.TextHeight(), m_drawingPanel});
    s.Print(text);
}

void frmMeasGamma::RecordPanel(double left, double top, double width, double height)
{
    // Records the panel's rectangle with the panel number being drawn.
    drawnPanels.append({m_drawingPanel, QRectF(left, top, width, height)});
}
