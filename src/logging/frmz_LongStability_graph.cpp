// The stability graph and its flicker test: a time grid, the trace relative to the first
// reading and the reference lines of each completed interval. Only what the readings add
// is drawn at each sample; the whole run is drawn again when drawn readings or the
// settings change, so both give the same picture.
#include "logging/frmz_LongStability.h"

#include "link/FormMyMessageBox.h"
#include "link/modWhiteSpec.h"

#include <QApplication>
#include <QPalette>
#include <cmath>

namespace {
// Colours are packed with red in the low byte and blue in the high byte, so 0xFF0000 is full blue
// and 0x0000FF is full red.
constexpr long kBlack = 0;
constexpr long kBlue = 0xFF0000;   // R + 256 G + 65536 B
constexpr long kRed = 0x0000FF;

// Packs the palette's button colour in the same layout for the grid lines. A grey of 240, 240, 240
// gives 240 + 61440 + 15728640 = 15790320.
long ButtonFace()
{
    const QColor c = QApplication::palette().color(QPalette::Button);
    return c.red() + 256L * c.green() + 65536L * c.blue();
}
} // namespace

// The labels give the reading, as a percent of the first one, that reaches the top and bottom
// edges. y puts the first reading at mid-height and a change of 1/s of it at an edge. With s = 3
// the top reads 133 % and the bottom 67 %, each rounded half up.
void frmz_LongStability::SetGraphScaleLabels()
{
    const double s = intGraphSensitivity;
    label200pct->setText(QString::number(long(std::floor(100 / s + 100 + 0.5))) + " %");
    label_zero->setText(QString::number(long(std::floor(100 - 100 / s + 0.5))) + " %");
}

void frmz_LongStability::ShowFlickerCountVerdict()
{
    // A count equal to the allowance still passes, which matches the strict greater-than test that
    // DrawReadings uses for No Pass.
    txtPassNoPass->setText(intFlickerCount <= douAllowedFlickersPerTest ? "Flicker Count  OK" : "Flicker Count  No Pass");
}

QList<double> frmz_LongStability::GraphKey()
{
    PictureImage& pic = picStableIntensity->Pic();
    // The x scale spans the planned seconds × 8 readings, or the readings taken if there are more.
    // Past the plan that count grows with each reading, so the key changes at every sample and
    // each one redraws the whole graph.
    const double planned = douTestSecondsLong * 8;
    return {pic.ScaleWidth(),
            pic.ScaleHeight(),
            douTestSecondsLong,
            douTestIntervalTime,
            double(intGraphSensitivity),
            douAllowedFlickerHeightOverall,
            douAllowedFlickersPerTest,
            douAllowedFlickerHeightUCL,
            douAllowedFlickerHeightLCL,
            gdouLongTimeDataCount > planned ? gdouLongTimeDataCount : planned};
}

void frmz_LongStability::RedrawStabilityGraph()
{
    // Readings are used from index 1, so at most size - 1 of them can be drawn.
    const long count = std::min(long(gdouLongTimeDataCount), long(douLongTimeData.size()) - 1);
    const bool redrawnReadingChanged = m_graph.dirtyFrom > 0 && m_graph.dirtyFrom <= m_graph.drawn;
    // The whole picture is redrawn when anything it depends on changes, when an already drawn
    // reading is rewritten, or when there are fewer readings than drawn, as in a new run.
    // Otherwise only readings past m_graph.drawn are added, and none once the run has stopped.
    if (!m_graph.valid || m_graph.key != GraphKey() || redrawnReadingChanged || count < m_graph.drawn) {
        RedrawWholeStabilityGraph();
        return;
    }
    m_graph.dirtyFrom = 0;
    if (!m_graph.stopped && count > m_graph.drawn)
        DrawReadings(m_graph.drawn + 1, count);
}

void frmz_LongStability::RedrawWholeStabilityGraph()
{
    PictureImage& pic = picStableIntensity->Pic();
    pic.Cls();
    m_graph = GraphState{};
    m_graph.valid = true;
    m_graph.key = GraphKey();
    const double W = pic.ScaleWidth(), H = pic.ScaleHeight();

    pic.DrawWidth = 1;
    const long grid = ButtonFace();
    // Grid lines fall at each interval boundary, both ends included: 60 s at 10 s intervals gives
    // 7 lines. The 1e-12 slack keeps the last line when n × interval rounds just above the length,
    // as 3 × 0.1 does against 0.3.
    for (long n = 0; n * douTestIntervalTime <= douTestSecondsLong * (1 + 1e-12); ++n) {
        const double x = n * douTestIntervalTime * W / douTestSecondsLong;
        pic.Line(x, 0, x, H, grid);
    }
    pic.DrawWidth = 3;
    pic.ForeColor = kBlack;

    // The first reading is the reference that y divides by, so when it is missing or zero only the
    // grid is drawn.
    if (douLongTimeData.size() < 2 || douLongTimeData[1] == 0) {
        m_graph.stopped = true;
        // Stopped first: readings arriving while the message is up find the run over.
        StopLongStabilityTest();
        ShowText("Initial intensity_measured as zero.. will not graph well.. please re-run test", vbOKOnly);
        return;
    }
    // The replay counts every interval again, so the count starts from zero. The trace starts at
    // the left edge at mid-height, which is where the first reading sits.
    intFlickerCount = 0;
    m_graph.prevX = 0;
    m_graph.prevY = H / 2;
    const long count = std::min(long(gdouLongTimeDataCount), long(douLongTimeData.size()) - 1);
    DrawReadings(1, count);
}

void frmz_LongStability::DrawReadings(long from, long to)
{
    PictureImage& pic = picStableIntensity->Pic();
    const double W = pic.ScaleWidth(), H = pic.ScaleHeight();
    const double d1 = douLongTimeData[1];
    const double s = intGraphSensitivity;
    const double planned = douTestSecondsLong * 8;
    const double den = gdouLongTimeDataCount > planned ? gdouLongTimeDataCount : planned;
    const long L = IntervalReadings();
    // With H = 1000, s = 2 and a first reading of 50, a reading of 60 lands at 500 - 10 × 2 × 500
    // / 50 = 300.
    auto y = [&](double v) { return H / 2 - (v - d1) * s * (H / 2) / d1; };
    GraphState& g = m_graph;
    bool tooSmall = false;
    for (long i = from; i <= to; ++i) {
        const double v = douLongTimeData[size_t(i)];
        const double x = double(i) * W / den;
        pic.Line(g.prevX, g.prevY, x, y(v));
        g.max = std::max(g.max, v);
        g.min = std::min(g.min, v);
        g.sum += v;
        g.drawn = i;
        // Interval k ends at reading k × L, so it covers readings (k - 1) × L + 1 to k × L, and
        // its mean divides their sum by L.
        if (i % L == 0) {
            const double mean = g.sum / double(L);
            // A mean under 0.001 ends the graph at this interval. The stopped flag keeps
            // RedrawStabilityGraph from adding later readings.
            if (mean < 0.001) {
                g.stopped = true;
                tooSmall = true;
                break;
            }
            pic.DrawWidth = 2;
            // With a mean of 200 and both limits at 5 %, the blue line sits at 210 and the red one
            // at 190. Each is drawn from the previous boundary to this one.
            const double u = mean * (1 + douAllowedFlickerHeightUCL / 100);
            pic.Line(g.startX, y(u), x, y(u), kBlue);
            const double l = mean * (1 - douAllowedFlickerHeightLCL / 100);
            pic.Line(g.startX, y(l), x, y(l), kRed);
            // Peak-to-peak as a percent of the mean: a max of 210 and a min of 195 over a mean of
            // 200 give 7.5 %. An interval counts as a flicker only above the overall allowance,
            // and the greatest value only ever rises.
            const double variation = 100 * (g.max - g.min) / mean;
            if (variation > douGreatestFlickerValue) {
                douGreatestFlickerValue = variation;
                txtGreatestFlickerValue->setText(Regional(douGreatestFlickerValue, 2) + " %");
            }
            pic.DrawWidth = 3;
            pic.ForeColor = kBlack;
            if (variation > douAllowedFlickerHeightOverall)
                ++intFlickerCount;
            txtNoOfFlickers->setText(QString::number(intFlickerCount) + (intFlickerCount == 1 ? " flicker" : " flickers"));
            if (intFlickerCount > douAllowedFlickersPerTest)
                txtPassNoPass->setText("Flicker Count  No Pass");
            g.startX = x;
            // Min restarts at 1e8 and max at 0, so the next interval's first reading replaces
            // both.
            g.sum = 0;
            g.max = 0;
            g.min = 1e8;
        }
        g.prevX = x;
        g.prevY = y(v);
    }
    // Told once a run; the run goes on and the graph ends at that interval.
    if (tooSmall && !m_toldTooSmallToCheck) {
        m_toldTooSmallToCheck = true;
        ShowText("The signal is too small to check", vbOKOnly);
    }
}
