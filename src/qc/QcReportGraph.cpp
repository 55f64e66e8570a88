/*
 * Draws one band of a QC report page on a PictureSurface. QcBandGeometry::Of turns the target's
 * size, the slot, the band count and the histogram's bins into positions. DrawQCBand then draws,
 * in order, the sideways bars, the red spec line and the black tolerance lines with their values,
 * the fitted text column, and the run chart. Each step sets the font, draw width and colour it
 * needs before drawing. SpecOfSlot gives both QcBandTexts and QcBandLineValues the spec,
 * tolerance, decimals and label for the slot's kind.
 */
#include "qc/QcReportGraph.h"

#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/PictureBox.h"
#include "platform/DesktopMark.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

double QcBandEntryFont(double W) { return 12 * W / 13000; }

QcBandGeometry QcBandGeometry::Of(double W, double H, double F, bool printer, int slot, int bands, int B, double D)
{
    QcBandGeometry g;
    g.W = W;
    g.H = H;
    g.F = F;
    g.B = B;
    g.D = D;
    // The bands start below a top margin of 7% of the height plus 50 font sizes; with H=10000 and
    // F=1, y0=750.
    g.y0 = 0.07 * H + 50 * F;
    // The bands share 74% of the height left below y0 equally; with the numbers above and 3 bands,
    // h=0.74*9250/3≈2281.7.
    g.h = 0.74 * (H - g.y0) / bands;
    // yb is the band's bottom, so slot 1 ends one band height below y0.
    g.yb = g.y0 + g.h * slot;
    g.L = printer ? std::floor(W / 12) : 0;
    g.x0 = W / 8 + g.L + 60 * F;
    g.P = W - g.x0 - W / 16;
    // The plot takes 87% of the band height, centred at yc; the B bins fill 90% of it.
    g.A = std::round(0.87 * g.h);
    g.yc = g.yb - g.A / 2;
    g.p = 0.9 * g.A / B;
    // A span D below 1 shrinks the pitch further in proportion.
    if (D < 1)
        g.p *= D;
    // Since p*S is the height of one tolerance unit, HeightOf(D) = yc - (B/2)*p reaches the top of
    // the bins.
    g.S = (B / 2.0) / D;
    return g;
}

namespace {
constexpr long kBlack = 0;
constexpr long kRed = 255;

void TextAt(PictureSurface& t, double x, double y, const QString& text)
{
    t.CurrentX = x;
    t.CurrentY = y;
    t.Print(text);
}

// Top of a line's value: 12 font sizes above the line.
double ValueTop(const PictureSurface& t, double lineY) { return lineY - 12 * t.FontSize(); }

// A value at the left of its line, 60 font sizes before the plot, its top at the height given.
void LineValue(PictureSurface& t, const QcBandGeometry& g, double top, const QString& text)
{
    TextAt(t, g.x0 - 60 * t.FontSize(), top, text);
}

void DrawBars(PictureSurface& t, const QcBandGeometry& g, const QcHistogram& hist)
{
    const qint64 largest = hist.Largest();
    t.DrawWidth = 2;
    t.ForeColor = kBlack;
    t.Paint([&](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= g.B; ++i) {
            // The largest bin reaches a fifth of the plot width; a count of 5 against a largest of
            // 10 with P=10000 gives 1000. An all-zero histogram draws zero-length bars instead of
            // dividing by zero. Bins run 1..B, so counts needs at least B+1 entries.
            const double length = largest > 0 ? double(hist.counts[size_t(i)]) * (g.P / 5) / double(largest) : 0;
            // Bin i rises with i and spans one pitch below its top; the bins as a whole are
            // centred on yc.
            const double top = std::round(g.yc - g.p * (i - g.B / 2.0));
            const double bottom = std::round(g.yc - g.p * (i - g.B / 2.0) + g.p);
            p.drawRect(QRectF(QPointF(g.x0, top), QPointF(g.x0 + length, bottom)));
        }
    });
    t.Line(g.x0, g.yb, g.x0 + g.P, g.yb);
    t.Line(g.x0, g.yb, g.x0, g.yb - g.A);
}

// The text column ends before the line values: a long last text goes on to further lines,
// and a column still too wide gets a smaller font (never below 6 points).
QStringList FitTextColumn(PictureSurface& t, const QStringList& texts, double width)
{
    QStringList lines;
    // At most three rounds of wrapping, each after shrinking the font.
    for (int round = 0; round < 3; ++round) {
        lines = texts.mid(0, texts.size() - 1);
        QString line;
        for (const QString& word : texts.last().trimmed().split(' ', Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? "  " + word : line + " " + word;
            // A single word wider than the column still gets its own line.
            if (!line.isEmpty() && t.TextWidth(longer) > width) {
                lines << line;
                line = "  " + word;
            } else {
                line = longer;
            }
        }
        // A last text with no words is kept unchanged.
        lines << (line.isEmpty() ? texts.last() : line);
        double widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, t.TextWidth(l));
        if (widest <= width || t.FontSize() <= 6)
            break;
        // The font shrinks by width/widest; widest 1200 against width 1000 at 9 points gives 7.5.
        t.SetFontSize(std::max(6.0, t.FontSize() * width / widest));
    }
    return lines;
}

void DrawRunChart(PictureSurface& t, const QcBandGeometry& g, const QcRunChart& run)
{
    // A run needs at least two readings to draw a line.
    if (run.n < 2 || run.columns.empty())
        return;
    t.DrawWidth = 1;
    t.ForeColor = kBlack;
    t.Paint([&](QPainter& p) {
        // The columns are device pixels; the painter draws in picture units.
        const double k = p.worldTransform().m11();
        // A transform with no positive horizontal scale draws nothing rather than dividing by it.
        if (k <= 0)
            return;
        QVector<QLineF> lines;
        lines.reserve(int(run.columns.size()) * 2);
        bool havePrevious = false;
        QPointF previous;
        for (size_t i = 0; i < run.columns.size(); ++i) {
            const QcRunColumn& c = run.columns[i];
            if (!c.used)
                continue;
            const double x = run.ColumnX(i) / k;
            const QPointF first(x, g.HeightOf(c.first));
            // Joins the previous used column's last value to this one's first, bridging unused
            // columns.
            if (havePrevious)
                lines << QLineF(previous, first);
            // A column holding several readings also gets a vertical stroke over its range.
            if (c.hi > c.lo)
                lines << QLineF(x, g.HeightOf(c.lo), x, g.HeightOf(c.hi));
            previous = QPointF(x, g.HeightOf(c.last));
            havePrevious = true;
        }
        p.drawLines(lines);
    });
}
} // namespace

namespace {
struct BandSpec {
    double spec = 0, tolerance = 0;
    int decimals = 3;
    QString label;
};

BandSpec SpecOfSlot(const QcReportPage& page, int slot)
{
    BandSpec b;
    const QString blanks(10, ' ');
    switch (page.KindOfSlot(slot)) {
    case kQcBandX:
        b = {page.xs, page.tol, 3, blanks + (page.uvMode ? "u'" : "x")};
        break;
    case kQcBandY:
        b = {page.ys, page.tol, 3, blanks + (page.uvMode ? "v'" : "y")};
        break;
    case kQcBandR:
        b = {0, page.tol, 3, "  |du' & dv'|"};
        break;
    default:
        // Luminance, and any kind not matched above, uses Y with one decimal.
        b = {page.Ys, page.Ytol, 1, blanks + "Y"};
        break;
    }
    return b;
}
} // namespace

QStringList QcBandTexts(const QcReportPage& page, int slot)
{
    const QcBandKind kind = page.KindOfSlot(slot);
    const QcBandStats& stats = page.band[size_t(kind)];
    const bool luminance = kind == kQcBandL;
    const double mean = stats.mean;
    // Ungrouped as every other number of the page, with the decimals the reading's magnitude gives.
    const QString meanText = luminance ? RegionalUngrouped(mean, MagnitudeDecimals(mean)) + "  " : RegionalUngrouped(mean, 3);
    return {"  " + SpecOfSlot(page, slot).label, "  Ave. " + meanText, "  sigma " + RegionalUngrouped(stats.sigma, 4),
            "  " + stats.cpkText, "  " + (luminance ? page.UniformityText() : QString())};
}

QStringList QcBandLineValues(const QcReportPage& page, int slot)
{
    const BandSpec b = SpecOfSlot(page, slot);
    QStringList values{RegionalUngrouped(b.spec, b.decimals), RegionalUngrouped(b.spec + b.tolerance, b.decimals)};
    if (page.KindOfSlot(slot) != kQcBandR)
        values << RegionalUngrouped(b.spec - b.tolerance, b.decimals);
    return values;
}

void DrawQCBand(PictureSurface& t, bool printer, const QcReportPage& page, int slot)
{
    const int bands = page.BandCount();
    const QcBandKind kind = page.KindOfSlot(slot);
    const QcBandStats& stats = page.band[size_t(kind)];
    const double W = t.ScaleWidth(), H = t.ScaleHeight();
    const QcBandGeometry g = QcBandGeometry::Of(W, H, QcBandEntryFont(W), printer, slot, bands, stats.histogram.bins,
                                                stats.histogram.D);
    DrawBars(t, g, stats.histogram);

    t.SetFontSize(9);
    t.SetFontBold(true);
    const QStringList values = QcBandLineValues(page, slot);
    t.DrawWidth = 1;
    t.ForeColor = kRed;
    t.Line(g.x0, g.yc, g.x0 + g.P, g.yc);
    const double specTop = ValueTop(t, g.yc);
    LineValue(t, g, specTop, values[0]);
    // With points far outside the tolerance its lines lie close to the spec's: their values
    // move apart so none is written over another.
    const double lineHeight = t.TextHeight();
    // The plus line lies one tolerance unit (p*S) above the spec line.
    const double plus = std::round(g.yc - g.p * g.S);
    const double plusTop = std::min(ValueTop(t, plus), specTop - lineHeight);
    if (slot == 1) {
        // The column's head stays clear of the value under it when the bands are low.
        TextAt(t, g.x0 - 60 * t.FontSize(), std::min(g.yb - g.h, plusTop - lineHeight), "Spec");
    }

    t.ForeColor = kBlack;
    t.Line(g.x0, plus, g.x0 + g.P, plus);
    LineValue(t, g, plusTop, values[1]);
    if (values.size() > 2) {
        const double minus = std::round(g.yc + g.p * g.S);
        t.Line(g.x0, minus, g.x0 + g.P, minus);
        // The minus value is kept at least a line height below the spec value.
        LineValue(t, g, std::max(ValueTop(t, minus), specTop + lineHeight), values[2]);
    }

    t.SetFontSize(10 * W / 13000);
    t.SetFontBold(true);
    t.CurrentY = g.yb - 0.6 * g.h;
    // The column ends before the line values, which are written 60 sizes of their 9-point font
    // left of x0, with 60 more as a gap.
    for (const QString& line : FitTextColumn(t, QcBandTexts(page, slot), g.x0 - 60 * 9 - 60 - g.L)) {
        t.CurrentX = g.L;
        t.Print(line);
    }

    // The run chart is drawn last, over the lines.
    DrawRunChart(t, g, stats.run);
}
