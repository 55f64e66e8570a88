// The gamma window's gamut chart: the CIE chart of the run's space with the reference and
// measured triangles, the levels in between, the painted overlap and the text block, on
// the chart picture or on the printer.
#include "gamma/frmMeasGamma.h"
#include "gamma/frmMeasGamma_draw.h"
#include "platform/CaughtReason.h"

#include "colour/modDrawCIE.h"
#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/Clock.h"
#include "platform/Shape.h"
#include "platform/Twips.h"

#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QTextBoundaryFinder>
#include <cmath>
#include <stdexcept>

using namespace gammadraw;

void DrawLineOn_picCIE2(QPainter& surface, double x1, double y1, double x2, double y2, long colour)
{
    const double X1 = Convert_x_to_PicX(x1), Y1 = Convert_y_to_PicY(y1);
    const double X2 = Convert_x_to_PicX(x2), Y2 = Convert_y_to_PicY(y2);
    if (!(X1 <= 100000 && Y1 <= 100000 && X2 <= 100000 && Y2 <= 100000) || !Finite(X1, Y1, X2, Y2))
        return;
    QPen pen = surface.pen();
    pen.setColor(Shape::ToQColor(colour));
    surface.setPen(pen);
    surface.drawLine(QLineF(X1, Y1, X2, Y2));
}

namespace {
constexpr long kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kTriangle = RGB(0, 128, 0), kWhite = 0xFFFFFF;

// The chart geometry of the program's other charts, put back however the drawing ends.
struct ChartGeometryKeeper {
    double scale = gdouMyScale, x = gdouXoffset, y = gdouYoffset;
    ~ChartGeometryKeeper()
    {
        gdouMyScale = scale;
        gdouXoffset = x;
        gdouYoffset = y;
    }
};

// The chart kind the background is drawn in while the gamut chart draws: the run's space.
struct ChartKindKeeper {
    long kind = geCurrentCIExy_uv_ab_graph_mode;
    explicit ChartKindKeeper(long drawn) { geCurrentCIExy_uv_ab_graph_mode = drawn; }
    ~ChartKindKeeper() { geCurrentCIExy_uv_ab_graph_mode = kind; }
};

QString ReferenceLabel(long standard)
{
    switch (standard) {
    case 0: return "u'v' NTSC";
    case 1: return "u'v' EBU";
    case 2: return "CIE u'v'";
    case 3: case 4: return "u'v' Rec 709";
    default: return {};
    }
}

QString ChartTitle(long standard)
{
    switch (standard) {
    case 0: return "Gamut of Measured RGB compared to NTSC D65";
    case 1: return "Gamut of Measured RGB compared to EBU D65";
    case 2: return "xvYCC Gamut";
    case 3: case 4: return "Gamut of Measured RGB compared to Rec 709";
    default: return {};
    }
}

// First of the intermediate steps marked, by the run's step count; 0 marks none.
long FirstIntermediateStep(long N)
{
    switch (N) {
    case 5: return 4;   // the last step but one: the table's 6 lies beyond the run
    case 8: return 7;
    case 10: return 9;
    case 16: return 14;
    case 20: return 17;
    case 32: return 28;
    case 64: return 56;
    case 128: return 112;
    case 256: return 224;
    default: return 0;
    }
}

QString Percent(double v) { return QLocale().toString(v, 'f', 2); }

// The text in lines no wider than the width in the surface's font: broken after a blank
// where one is near enough, else between whole characters; never an empty line.
QStringList WrappedToWidth(PictureSurface& s, const QString& text, double width)
{
    QStringList out;
    QString rest = text;
    while (!rest.isEmpty()) {
        if (s.TextWidth(rest) <= width) {
            out << rest;
            break;
        }
        QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, rest);
        qsizetype fits = chars.toNextBoundary();   // at least one character a line
        for (qsizetype next = chars.toNextBoundary(); next > 0 && s.TextWidth(rest.left(next)) <= width;
             next = chars.toNextBoundary())
            fits = next;
        const qsizetype blank = rest.left(fits + 1).lastIndexOf(' ');
        const qsizetype cut = blank > 0 ? blank : fits;
        out << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    return out;
}
} // namespace

void frmMeasGamma::ShowCIE2Graph()
{
    if (m_drawingGraphs)
        return;   // the resize below asked again: drawn once, at the size it leaves
    if (!CheckGammaDataAcquired())
        return;
    m_eGammaView = 7;
    m_drawingGraphs = true;
    Form_Resize();
    m_drawingGraphs = false;
    PlaceWhiteYBox();
    // Square, as wide as the window where the screen is high enough, else as high as the
    // screen lets it be. Centred, a smaller chart would lie over part of the left column's
    // buttons: it stands beside them then, whole and in reach.
    const int room = int(AvailableHeight() / kTwipsPerPixel) - ChartTop();
    int side = std::max(1, std::min(width(), room));
    int left = (width() - side) / 2;
    if (left > btnRunGammaRGBW->x()) {
        left = frameGammaTarget->x();
        side = std::max(1, std::min(side, width() - left));
    }
    picCIE2->setGeometry(left, ChartTop(), side, side);
    HideControlsCutByChart();
    // The view's height again, now that the picture has its square size: it was set above
    // from the size the picture had before.
    SetWindowHeight(ChartViewHeight());
    PictureImage& pic = picCIE2->Pic();
    pic.ClearBackground();
    pic.Cls();
    picCIE2->show();
    picCIE2->raise();
    frameVidSlider->raise();
    btnCloseGraph->raise();
    DrawCIE2(picCIE2->Pic(), kGammaChart);
}

void frmMeasGamma::HideControlsCutByChart()
{
    ShowControlsCutByChart();
    const QRect chart = picCIE2->geometry();
    for (QWidget* c : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (c == picCIE2 || c == btnCloseGraph || c == menuBar || c->isHidden())
            continue;
        const QRect r = c->geometry();
        if (r.intersects(chart) && !chart.contains(r)) {
            c->hide();
            m_hiddenUnderChart << c;
        }
    }
}

void frmMeasGamma::ShowControlsCutByChart()
{
    for (QWidget* c : std::as_const(m_hiddenUnderChart))
        c->show();
    m_hiddenUnderChart.clear();
}

void frmMeasGamma::DrawDotOn_picCIE2(PictureSurface& s, double a, double b, int sizeCode, long colour,
                                     const QString& label)
{
    if (!(a > 0 && a < 1 && b > 0 && b < 1))
        return;
    const double radius = sizeCode == 1 ? 50 : sizeCode == 2 ? 30 : 15;
    const double x = Convert_x_to_PicX(a), y = Convert_y_to_PicY(b);
    if (!Finite(x, y))
        return;
    s.FillColor = colour;
    s.DrawWidth = 1;
    s.FillStyle = 0;
    s.Circle(x, y, radius);
    s.FillStyle = 1;
    s.Circle(x, y, radius);
    if (!label.isEmpty())
        PrintAt(s, x + 15 * s.FontSize(), y - 12 * s.FontSize(), label);
}

void frmMeasGamma::DrawCIE2(PictureSurface& s, long target)
{
    const ChartGeometryKeeper keep;
    drawnTexts.clear();
    try {
        // The chart is drawn in the run's space: u', v' for a u'v' run, else x, y.
        const long space = geGammaDataxy_uv_mode == 1 ? 1 : 0;
        {
            const ChartKindKeeper kind(space);
            if (target == kPrinterChart) {
                // Every print carries the background; the marks take the page's geometry.
                Draw_picCIE_Background(kPrinterChart);
                lngCIE2PrintedWidth = long(WidthOf(picCIE2));
            } else {
                Draw_picCIE_Background(kGammaChart);
            }
        }
        s.ForeColor = 0;
        s.DrawWidth = 1;
        s.SetFont(QFont("arial"));
        s.SetFontBold(false);
        const long standard = geNTSC_EBU_GamutCompare;
        const long N = std::clamp(glngGammaStepsInData, 0L, long(kGammaStepSlots - 1));
        const long S = std::clamp(lngStepNearestVideoScroll, 0L, long(kGammaStepSlots - 1));
        auto line = [&](double a1, double b1, double a2, double b2, long colour) {
            s.Paint([&](QPainter& p) { DrawLineOn_picCIE2(p, a1, b1, a2, b2, colour); });
        };

        LoadGamutTriangleFor_geNTSC_EBU_GamutCompare(standard);
        TrianglePairCoords X{}, Y{};
        for (int i = 1; i <= 3; ++i) {
            const double x = gdouGamutCompareTriangle[2 * i - 1], y = gdouGamutCompareTriangle[2 * i];
            X[i] = space == 1 ? Convert_xy_to_u(x, y) : x;
            Y[i] = space == 1 ? Convert_xy_to_v(x, y) : y;
        }
        const bool hasReference = standard == 0 || standard == 1 || standard == 3 || standard == 4;
        if (hasReference && (geGammaDataxy_uv_mode == 0 || geGammaDataxy_uv_mode == 1)) {
            line(X[1], Y[1], X[2], Y[2], 0);
            line(X[2], Y[2], X[3], Y[3], 0);
            line(X[3], Y[3], X[1], Y[1], 0);
            for (int i = 1; i <= 3; ++i)
                DrawDotOn_picCIE2(s, X[i], Y[i], 1, kRed, {});
        }

        bool allMeasured = true;
        for (int c = 1; c <= 3; ++c) {
            const double a = g_x_or_u_GammaVal[c][S], b = g_y_or_v_GammaVal[c][S];
            const bool valid = a >= 0 && a <= 0.999 && b >= 0 && b <= 0.999 && gYGammaVal[c][S] >= 0.2;
            if (!valid && geGammaTestMode == 2) {
                ShowText("Measured xy data is not valid.", vbOKOnly);
                return;
            }
            X[3 + c] = a;
            Y[3 + c] = b;
            allMeasured = allMeasured && a != 0 && b != 0;
        }

        const long d = std::max(1L, (N + 1) / 8);
        for (long k = std::min(FirstIntermediateStep(N), N - 1); k >= 1; k -= d) {
            DrawDotOn_picCIE2(s, g_x_or_u_GammaVal[0][k], g_y_or_v_GammaVal[0][k], 3, 0, {});
            for (int c = 1; c <= 3; ++c)
                DrawDotOn_picCIE2(s, g_x_or_u_GammaVal[c][k], g_y_or_v_GammaVal[c][k], 2, kGreen, {});
        }
        DrawDotOn_picCIE2(s, g_x_or_u_GammaVal[0][0], g_y_or_v_GammaVal[0][0], 3, 0, {});
        if (allMeasured) {
            for (int c = 1; c <= 3; ++c)
                DrawDotOn_picCIE2(s, g_x_or_u_GammaVal[c][0], g_y_or_v_GammaVal[c][0], 2, kGreen, {});
            line(X[4], Y[4], X[5], Y[5], kTriangle);
            line(X[5], Y[5], X[6], Y[6], kTriangle);
            line(X[6], Y[6], X[4], Y[4], kTriangle);
        }
        for (int c = 1; c <= 3; ++c)
            DrawDotOn_picCIE2(s, X[3 + c], Y[3 + c], 1, kGreen, {});
        DrawDotOn_picCIE2(s, g_x_or_u_GammaVal[0][S], g_y_or_v_GammaVal[0][S], 1, 0, {});

        s.SetFontBold(true);
        if (space == 1)
            DrawDotOn_picCIE2(s, 0.19783, 0.46832, 1, kWhite, "D65");
        else
            DrawDotOn_picCIE2(s, 0.3127, 0.3290, 1, kWhite, "D65");
        s.SetFontBold(false);

        double fraction = 99999;
        if (allMeasured) {
            fraction = WhatPercentRGBin_NTSC_EBU_from_xy_or_uv_values(standard, X, Y, space);
            if (fraction != 0) {
                if (standard == 2) {
                    gintGlobalPolygonCount = 3;
                    for (int i = 1; i <= 3; ++i) {
                        gdouGlobalPolygonX[i] = X[3 + i];
                        gdouGlobalPolygonY[i] = Y[3 + i];
                    }
                }
                const short painter = target == kPrinterChart ? 4 : 3;
                s.Paint([&](QPainter& p) { PaintTheNTSC_RGB_intersectionPolygon(painter, p); });
            }
        }

        s.SetFontBold(true);
        s.ForeColor = 0;
        s.SetFontSize(int(gdouMyScale * 13 / 9755));
        QString suffix;
        if (fraction == 0) {
            suffix = "  (colorY<dim)";
        } else if (fraction == 99999) {
            suffix = "  (low Y one Color)";
            fraction = 0;
            gdouTotalGamutRatio = 0;
        }
        // The heading keeps to the room right of its place: where the desktop's font runs
        // wider than the chart's size allows, the heading is set smaller, not cut by the edge.
        const QString title = ChartTitle(standard);
        const double titleLeft = Convert_x_to_PicX(0.2);
        const double room = s.ScaleWidth() * 0.98 - titleLeft;
        for (int size = int(s.FontSize()); size > 5 && s.TextWidth(title) > room; --size)
            s.SetFontSize(size - 1);
        PrintAt(s, titleLeft, Convert_y_to_PicY(0.86), title);
        const long video = std::lround(gGammaVidCnt[S]);
        const QString label = ReferenceLabel(standard);
        // Each line starts at its own place on the chart; the note the user typed is one word
        // of the date line and may be as long as the user likes.
        const QString noteLead = "Date: " + DesktopMomentText(CurrentDateTime()) + "  Note: ";
        const QList<std::pair<double, QString>> block = {
            {0.275, Percent(100 * fraction) + "% Overlap Gamut of " + label + " area @ video" + Str(video) + " /"
                        + QString::number(giMaxVideoLevel - 1) + suffix},
            {0.275, Percent(100 * gdouTotalGamutRatio) + "% Total Gamut of " + label + " area @ video" + Str(video)
                        + " /" + QString::number(giMaxVideoLevel - 1)},
            {0.275, QString()},
            {0.35, "Y intensity of " + QString(video == giMaxVideoLevel - 1 ? "White" : "Grey") + " @ video"
                       + Str(video) + ":  " + Percent(ShownLuminance(gYGammaVal[0][S])) + " " + ShownLuminanceUnit()},
            {0.4, noteLead},
            {0.4, "Olvan Model: " + gstrStartupString.mid(0, 7) + "     SN#: " + gstrStartupString.mid(7, 9)},
            {0.4, "correction file: " + gstrGammaCalFileName},
        };
        // The block is set smaller until each of its lines keeps left of the chart's edge and,
        // with the note on as many lines as it needs, whole as the graph pages print it, the
        // block keeps above the legend.
        const double legendFont = int(gdouMyScale * 8 / 9755);
        const double legendTop = Convert_y_to_PicY(0.635) - std::max(50.0, 12 * legendFont);
        const double blockTop = s.CurrentY;
        const double edge = s.ScaleWidth() * 0.98;
        // noteRoom: the lines the note may take at most, its last one then ending in "...".
        const auto laidOut = [&](qsizetype noteRoom = -1) {
            QList<std::pair<double, QString>> lines;
            for (const auto& [chartX, text] : block) {
                const double left = Convert_x_to_PicX(chartX);
                QStringList pieces = text == noteLead
                    ? WrappedToWidth(s, noteLead + strUserGraphNotes, edge - left)
                    : QStringList{text};
                if (text == noteLead && noteRoom >= 0 && pieces.size() > noteRoom) {
                    pieces = pieces.mid(0, std::max<qsizetype>(1, noteRoom));
                    QString& last = pieces.last();
                    while (!last.isEmpty() && left + s.TextWidth(last + "...") > edge)
                        last.chop(1);
                    last += "...";
                }
                for (const QString& piece : pieces)
                    lines.append({left, piece});
            }
            return lines;
        };
        const auto fits = [&](const QList<std::pair<double, QString>>& lines) {
            for (const auto& [left, text] : lines)
                if (left + s.TextWidth(text) > edge)
                    return false;
            return blockTop + lines.size() * s.TextHeight() <= legendTop;
        };
        s.SetFontSize(int(gdouMyScale * 9.5 / 9755));
        QList<std::pair<double, QString>> lines = laidOut();
        for (int size = int(s.FontSize()); size > 5 && !fits(lines); --size) {
            s.SetFontSize(size - 1);
            lines = laidOut();
        }
        // A note too long for the room even at the smallest size is cut short on the chart
        // rather than written over the legend; the data log and the files keep it whole.
        if (!fits(lines)) {
            const qsizetype room = qsizetype((legendTop - blockTop) / s.TextHeight()) - (block.size() - 1);
            lines = laidOut(std::max<qsizetype>(1, room));
        }
        for (const auto& [left, text] : lines) {
            s.CurrentX = left;
            PrintLine(s, text);
        }

        s.SetFontBold(false);
        s.SetFontSize(int(gdouMyScale * 8 / 9755));
        DrawDotOn_picCIE2(s, 0.55, 0.635, 1, kRed, label + " D65 RGB");
        DrawDotOn_picCIE2(s, 0.55, 0.61, 1, kGreen, "Measured RGB");
        DrawDotOn_picCIE2(s, 0.55, 0.585, 1, 0, "Measured White");
        DrawDotOn_picCIE2(s, 0.55, 0.56, 2, kGreen, "R,G,B xy several steps of intensity");
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in sub DrawCIE2"), vbOKOnly);
    }
}
