// The flicker graph as drawn: grid labels of each view and window length, the limit line,
// titles and warnings under their conditions, and pixel probes of an offscreen picture.
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/modParse_xyy.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "platform/Printer.h"
#include "mainwindow/modScaleMainForm.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QtTest>
#include <cmath>

namespace {

// The graph's picture at the main window's design size of picFFT.
constexpr int kWidthPx = 384, kHeightPx = 296;
constexpr double kUnit = PictureImage::kUnitsPerPixel;

QStringList Texts(const FlickerGraphTexts& texts)
{
    QStringList out;
    for (const FlickerGraphText& t : texts)
        out << t.text;
    return out;
}

const FlickerGraphText* Find(const FlickerGraphTexts& texts, const QString& text)
{
    for (const FlickerGraphText& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

QColor PixelAt(PictureImage& pic, double x, double y)
{
    return pic.Image().pixelColor(int(x / kUnit), int(y / kUnit));
}

bool IsWhite(const QColor& c) { return c == Qt::white; }

// Something drawn within a pixel of the place (a thick line's end is a pixel wide).
bool DrawnNear(PictureImage& pic, double x, double y)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (!IsWhite(PixelAt(pic, x + dx * kUnit, y + dy * kUnit)))
                return true;
    return false;
}

// A level and lines as head 0's magnitudes: bin 1 the level, then ratios of it.
void Magnitudes(double level, std::initializer_list<std::pair<int, double>> lines)
{
    gdouFlickerMagnitude[0].fill(0);
    gdouFlickerMagnitude[0][1] = level;
    for (auto [k, ratio] : lines)
        gdouFlickerMagnitude[0][k] = ratio * level;
}

} // namespace

class TestFlickerGraph : public QObject {
    Q_OBJECT
    PictureImage graph{kWidthPx, kHeightPx};
    PictureImage list{253, 104};

    double Left() const { return glngFFT_GraphLeft; }
    double Top() const { return glngFFT_GraphTop; }
    double Right() const { return glngFFT_GraphRight; }
    double H() const { return glngFFT_GraphHeight; }

private slots:
    void initTestCase() { UseTemporaryEnvironment(); }
    void init()
    {
        gsinSizeFactor = 1.0;
        SetFlickerGraphGeometry(kWidthPx * kUnit, kHeightPx * kUnit, FlickerScaleLabelWidth(QFont()));
        gintFlickerSampleSize = 256;
        gbooFFTcosineOn = false;
        gbooFFTcalModeRunning = false;
        gbooDrawingOverlayCurve = false;
        gbooFlickerRangeSaturated = false;
        gbooGrabOneFlickerCalRatio = false;
        gintFlickerRangeChangeCountdown[0] = 0;
        gintClmtrRange[0] = 3;
        geFFT_DisplayMode = 0;
        geFFT_GraphOverlay = 0;
        giFlickerList = 0;
        giFlickerAveragingMode = 0;
        gintPP_FlickerAverageCount = 0;
        gdouFFT_PercentFullScale = 100;
        gbooShowFlickerOKNoPass = false;
        gbooMaxFlickerPercentMode = true;
        gdouMaxFlickerValue = 5;
        gsinSizeFactor = 1.0;
        gsin_cor_x = 0.3127;
        gsin_cor_y = 0.329;
        gsin_cor_L = 123.456;
        gdouFlickerSamples[0].fill(20000);
        Magnitudes(5e6, {});
        graph.ClearBackground();
        graph.Cls();
    }

    // --- grid labels ---

    void gridLabels_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("calibrating");
        QTest::addColumn<double>("fullScale");
        QTest::addColumn<QStringList>("labels");
        const QStringList hz{" 10", " 20", " 30", " 40", " 50", " 60", " 70", " 80", " 90", "Hz"};
        const QStringList dB = QStringList{"dB", "0", "-20", "-40", "-60", "-80"} + hz;
        const QStringList percent = QStringList{" 80%", " 60%", " 40%", " 20%", " 0%"};
        const QStringList signal{"0", "nits", "123.46"};
        for (int n : {32, 64, 128, 256, 512})
            QTest::addRow("dB N=%d", n) << 1 << n << false << false << 100.0 << dB;
        QTest::newRow("percent P=100") << 0 << 256 << false << false << 100.0 << percent + hz;
        QTest::newRow("percent P=5") << 0 << 512 << false << false << 5.0
                                     << QStringList{" 4%", " 3%", " 2%", " 1%", " 0%"} + hz;
        QTest::newRow("percent P=50") << 0 << 64 << false << false << 50.0
                                      << QStringList{" 40%", " 30%", " 20%", " 10%", " 0%"} + hz;
        QTest::newRow("percent calibrating") << 0 << 256 << false << true << 100.0
                                             << QStringList{" 100%", " 75%", " 50%", " 25%", " 0%"} + hz
                                                    + QStringList{" 110", " 120"};
        QTest::newRow("signal N=512") << 2 << 512 << false << false << 100.0
            << signal + QStringList{"0.2", "0.4", "0.6", "0.8", "1.0", "1.2", "1.4", "1.6", "1.8", "S"};
        QTest::newRow("signal N=256") << 2 << 256 << false << false << 100.0
            << signal + QStringList{"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "S"};
        QTest::newRow("signal N=128") << 2 << 128 << false << false << 100.0
            << signal + QStringList{".05", ".10", ".15", ".20", ".25", ".30", ".35", ".40", ".45", "S"};
        QTest::newRow("signal N=64") << 2 << 64 << false << false << 100.0
            << signal + QStringList{".025", ".050", ".075", ".100", ".125", ".150", ".175", ".200", ".225", "S"};
        QTest::newRow("signal N=32") << 2 << 32 << false << false << 100.0
            << signal + QStringList{".0125", ".0250", ".0375", ".0500", ".0625", ".0750", ".0875", ".1000", ".1125", "S"};
        // While the range settles the raw signal is drawn under the unit's own scale labels.
        QTest::newRow("percent, loading") << 0 << 256 << true << false << 100.0
            << percent + QStringList{"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "S"};
        QTest::newRow("dB, loading") << 1 << 128 << true << false << 100.0
            << QStringList{"dB", "0", "-20", "-40", "-60", "-80"}
                   + QStringList{".05", ".10", ".15", ".20", ".25", ".30", ".35", ".40", ".45", "S"};
    }
    void gridLabels()
    {
        QFETCH(int, view);
        QFETCH(int, n);
        QFETCH(bool, loading);
        QFETCH(bool, calibrating);
        QFETCH(double, fullScale);
        QFETCH(QStringList, labels);
        geFFT_DisplayMode = view;
        gintFlickerSampleSize = n;
        gbooFFTcalModeRunning = calibrating;
        gdouFFT_PercentFullScale = fullScale;
        gvarFFT_NoPeakList = loading || view == 2;
        gintFFT_GraphSpanUnits = calibrating ? 128 : 100;
        gdouFlickerAverageCount = 20000;
        const FlickerGraphTexts texts = DrawFFT_or_Signal_GraphGrid(graph);
        QCOMPARE(Texts(texts), labels);

        // Places: scale labels 80 above their line, frequency labels below the graph.
        const int span = calibrating ? 128 : 100;
        const FlickerGraphText* unit = Find(texts, gvarFFT_NoPeakList ? "S" : "Hz");
        QVERIFY(unit);
        QCOMPARE(unit->x, std::rint(Left() + 100 * (Right() - Left()) / span) - 150);
        QCOMPARE(unit->y, Top() + H() + 50);
        if (view != 2) {
            const FlickerGraphText* second = Find(texts, labels[view == 1 ? 2 : 1]);
            QCOMPARE(second->y, Top() + H() * 2 / 6 - 80);
            // In the margin, ending before the graph's edge.
            QVERIFY(second->x <= Left() - 300);
            QVERIFY(second->x + second->width <= Left() - 30 + 1e-9);
            QVERIFY(second->x > -second->height / 2);
        } else {
            QCOMPARE(Find(texts, "0")->y, Top() + H() - 80);
            QCOMPARE(Find(texts, "nits")->y, Top() - 80);
            const double s = 0.8 * H() / 60000;
            QCOMPARE(gdouFFT_GraphYScale, s);
            QCOMPARE(Find(texts, "123.46")->y, Top() + H() - 20000 * s * 1.06 - 90);
        }
    }

    // --- the limit line ---

    void limitLine_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("percentLimit");
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("fullScale");
        QTest::addColumn<double>("heightAboveBase");   // share of H above the 0 % or -100 dB line
        // Percent view: 5/6 H x limit / P above the baseline at 5/6 H.
        QTest::newRow("5 % at P=5: top edge") << 0 << true << 5.0 << 5.0 << 5.0 / 6;
        QTest::newRow("50 % at P=100") << 0 << true << 50.0 << 100.0 << 5.0 / 12;
        QTest::newRow("-20 dB in percent: 20 %") << 0 << false << -20.0 << 100.0 << 1.0 / 6;
        // dB view: 0 dB one sixth below the top, -100 dB at the bottom edge.
        QTest::newRow("-40 dB") << 1 << false << -40.0 << 100.0 << 1 - 1.0 / 6 - 40.0 / 120;
        QTest::newRow("1 % in dB: -46.02 dB") << 1 << true << 1.0 << 100.0
                                              << 1 - 1.0 / 6 + 20 * std::log10(0.005) / 120;
    }
    void limitLine()
    {
        QFETCH(int, view);
        QFETCH(bool, percentLimit);
        QFETCH(double, limit);
        QFETCH(double, fullScale);
        QFETCH(double, heightAboveBase);
        geFFT_DisplayMode = view;
        gbooMaxFlickerPercentMode = percentLimit;
        gdouMaxFlickerValue = limit;
        gdouFFT_PercentFullScale = fullScale;
        const double base = view == 0 ? Top() + 5 * H() / 6 : Top() + H();
        QVERIFY(std::abs(FlickerLimitLineY() - (base - heightAboveBase * H())) < 1e-6);
    }

    void limitLineIsDrawnAsDashes()
    {
        gbooShowFlickerOKNoPass = true;
        gdouMaxFlickerValue = 30;   // 30 % at P = 100: between the 20 % and 40 % lines
        geFFT_DisplayMode = 0;
        DrawFFTGraphOn(graph, list);
        const double y = Top() + 5 * H() / 6 - 5 * H() / 6 * 0.3;
        QCOMPARE(FlickerLimitLineY(), y);
        // Dash i runs from Left + R i/20 to Left + R (i/20 + 1/40), four pixels thick. Probed
        // away from the vertical grid lines and the rise of the DC point.
        auto clear = [this](double x) {
            for (int k = 0; k <= 10; ++k)
                if (std::abs(x - (Left() + k * (Right() - Left()) / 10)) < 4 * kUnit)
                    return false;
            return true;
        };
        int probed = 0;
        for (int i = 0; i <= 18; ++i) {
            const double dashMiddle = Left() + Right() * (i / 20.0 + 1.0 / 80);
            const double gapMiddle = Left() + Right() * (i / 20.0 + 3.0 / 80);
            if (!clear(dashMiddle) || !clear(gapMiddle) || gapMiddle > Right())
                continue;
            ++probed;
            QVERIFY2(!IsWhite(PixelAt(graph, dashMiddle, y)), qPrintable(QString::number(i)));
            QVERIFY(!IsWhite(PixelAt(graph, dashMiddle, y + kUnit)));
            QVERIFY(IsWhite(PixelAt(graph, dashMiddle, y + 4 * kUnit)));
            QVERIFY2(IsWhite(PixelAt(graph, gapMiddle, y)), qPrintable(QString::number(i)));
        }
        QVERIFY(probed >= 8);

        // No line without the judgement, with the damping curves, or in the signal view.
        for (int c = 0; c < 3; ++c) {
            init();
            gdouMaxFlickerValue = 30;
            gbooShowFlickerOKNoPass = c != 0;
            geFFT_GraphOverlay = c == 1 ? 1 : 0;
            geFFT_DisplayMode = c == 2 ? 2 : 0;
            DrawFFTGraphOn(graph, list);
            QVERIFY2(IsWhite(PixelAt(graph, Left() + Right() * 0.1125, y)), qPrintable(QString::number(c)));
        }
    }

    // --- the curve ---

    void curvePeakLiesWhereItsValueSays_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("bin");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("fullScale");
        QTest::addColumn<double>("heightAboveBase");
        // 30 % flicker is a ratio of 0.075; with P = 100 it stands 5/6 x 0.3 of H high.
        QTest::newRow("percent, 47 Hz at N=256") << 0 << 256 << 48 << 0.075 << 100.0 << 5.0 / 6 * 0.3;
        QTest::newRow("percent P=200, 33 Hz at N=512") << 0 << 512 << 67 << 0.25 << 200.0 << 5.0 / 6 * 0.5;
        // -13.98 dB (a ratio of 0.1) at y = Top + H/6 + 13.98 H/120.
        QTest::newRow("dB, 64 Hz at N=128") << 1 << 128 << 33 << 0.1 << 100.0 << 1 - 1.0 / 6 + 20 * std::log10(0.2) / 120;
    }
    void curvePeakLiesWhereItsValueSays()
    {
        QFETCH(int, view);
        QFETCH(int, n);
        QFETCH(int, bin);
        QFETCH(double, ratio);
        QFETCH(double, fullScale);
        QFETCH(double, heightAboveBase);
        geFFT_DisplayMode = view;
        gintFlickerSampleSize = n;
        gdouFFT_PercentFullScale = fullScale;
        Magnitudes(5e6, {{bin, ratio}});
        const FlickerGraphFrame frame = DrawFFTGraphOn(graph, list);
        const double x = Left() + (bin - 1) * (Right() - Left()) / frame.lastBin;
        const double base = view == 0 ? Top() + 5 * H() / 6 : Top() + H();
        const double y = base - heightAboveBase * H();
        QVERIFY(DrawnNear(graph, x, y));
        QVERIFY(DrawnNear(graph, x, y + 3 * kUnit));   // on its way up
        QVERIFY(!DrawnNear(graph, x, y - 3 * kUnit));  // nothing above the peak
        // A line is a spike: two bins away the curve lies on the floor, far below.
        QVERIFY(IsWhite(PixelAt(graph, Left() + (bin + 1) * (Right() - Left()) / frame.lastBin, y)));
    }

    void fullScaleIsTheTopEdge()
    {
        gdouFFT_PercentFullScale = 20;
        Magnitudes(5e6, {{36, 0.05}});   // 20 % at 35 Hz
        const FlickerGraphFrame frame = DrawFFTGraphOn(graph, list);
        const double x = Left() + 35 * (Right() - Left()) / frame.lastBin;
        QVERIFY(!IsWhite(PixelAt(graph, x, Top() + 3 * kUnit)));
        QVERIFY(IsWhite(PixelAt(graph, x, Top() - 3 * kUnit)));
    }

    // The damping display can leave bin 1 at 0: that curve draws nothing and the rest of
    // the picture stays sound.
    void overlayWithoutItsLevelDrawsNoCurve()
    {
        gbooDrawingOverlayCurve = true;
        geFFT_GraphOverlay = 2;
        geFFT_DisplayMode = 1;
        graph.ForeColor = 0xFF0000;   // blue
        const double x = Left() + 14 * (Right() - Left()) / 100;   // 15 Hz: between grid lines
        const double y = Top() + H() / 6 - 20 * std::log10(0.2) * H() / 120;
        for (double level : {1e6, 0.0}) {
            graph.Cls();
            ScriptedMessageSink sink;
            gdouFlickerMagnitude[0].fill(1e5);   // each bin 0.1 of a level of 1e6
            gdouFlickerMagnitude[0][1] = level;
            const FlickerGraphFrame frame = DrawFFTGraphOn(graph, list);
            QCOMPARE(sink.count(), 0);
            QCOMPARE(frame.curveDrawable, level != 0);
            QCOMPARE(PixelAt(graph, x, y) == QColor(Qt::blue), level != 0);
            QVERIFY(Find(frame.texts, TellMeCurrentFFT_Rolloff_Type() + " Rolloff"));
        }
    }

    // --- titles and warnings ---

    void titlesAndWarnings_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<double>("level");       // D: bin 1 at N = 256
        QTest::addColumn<int>("countdown");
        QTest::addColumn<bool>("saturated");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString small = "Signal is Small", verySmall = "Signal is Very Small", loading = "Signal Loading";
        QTest::newRow("percent, strong") << 0 << 5e6 << 0 << false << QStringList{}
                                         << QStringList{small, verySmall, loading, "Percent Flicker"};
        QTest::newRow("percent, D=500000") << 0 << 5e5 << 0 << false << QStringList{small} << QStringList{verySmall};
        QTest::newRow("dB, D=50000") << 1 << 5e4 << 0 << false << QStringList{verySmall, "Flicker dB "}
                                     << QStringList{small};
        QTest::newRow("D=999999 is small") << 1 << 999999.0 << 0 << false << QStringList{small} << QStringList{};
        QTest::newRow("D=1000000 is not") << 1 << 1e6 << 0 << false << QStringList{} << QStringList{small};
        QTest::newRow("signal view, weak") << 2 << 5e4 << 0 << false << QStringList{"Damped Real Time Signal"}
                                           << QStringList{small, verySmall, loading};
        QTest::newRow("percent, loading, weak") << 0 << 5e4 << 3 << false << QStringList{loading}
                                                << QStringList{verySmall, "Damped Real Time Signal"};
        QTest::newRow("dB, loading") << 1 << 5e6 << 1 << false << QStringList{loading, "Flicker dB "} << QStringList{};
        QTest::newRow("percent, saturated") << 0 << 5e6 << 0 << true << QStringList{"Percent Flicker", "Range Saturated"}
                                            << QStringList{loading};
        QTest::newRow("dB, saturated") << 1 << 5e6 << 0 << true << QStringList{"Flicker dB / Signal Saturated"}
                                       << QStringList{"Range Saturated"};
    }
    void titlesAndWarnings()
    {
        QFETCH(int, view);
        QFETCH(double, level);
        QFETCH(int, countdown);
        QFETCH(bool, saturated);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        geFFT_DisplayMode = view;
        gintFlickerRangeChangeCountdown[0] = countdown;
        gbooFlickerRangeSaturated = saturated;
        Magnitudes(level, {{51, 0.05}});
        const FlickerGraphFrame frame = DrawFFTGraphOn(graph, list);
        for (const QString& text : present)
            QVERIFY2(Find(frame.texts, text), qPrintable(text + " missing from: " + Texts(frame.texts).join('|')));
        for (const QString& text : absent)
            QVERIFY2(!Find(frame.texts, text), qPrintable(text));

        const double left = Left(), top = Top(), r = Right(), h = H();
        for (const QString& warning : {"Signal is Small", "Signal is Very Small", "Range Saturated"}) {
            if (const FlickerGraphText* t = Find(frame.texts, warning)) {
                QCOMPARE(t->colour, kFlickerRed);
                QVERIFY(t->bold);
                QCOMPARE(t->x, left + 0.275 * r);
                QCOMPARE(t->y, top - 0.05 * h);
            }
        }
        if (const FlickerGraphText* t = Find(frame.texts, "Signal Loading")) {
            QCOMPARE(t->colour, kFlickerRed);
            QVERIFY(t->bold);
            QCOMPARE(t->x, left + 0.3 * r);
            QCOMPARE(t->y, top + 0.1 * h);
        }
        // The reading and the range are always there, not bold.
        const FlickerGraphText* reading = Find(frame.texts, "x 0.313   y 0.329    Y 123.46");
        QVERIFY(reading);
        QVERIFY(!reading->bold);
        QCOMPARE(reading->x, std::min(left + 0.5 * r, graph.ScaleWidth() - reading->width));
        QCOMPARE(reading->y, top + 0.01 * h);
        const FlickerGraphText* range = Find(frame.texts, "Range 3 of 6");
        QVERIFY(range);
        QCOMPARE(range->x, left + 0.6 * r);
        // Saturation in the percent view leaves the rest of the frame red.
        QCOMPARE(range->colour, saturated && view == 0 ? kFlickerRed : kFlickerBlack);
    }

    void overlayTitles()
    {
        geFFT_DisplayMode = 0;
        gbooDrawingOverlayCurve = true;
        geFFT_GraphOverlay = 1;
        FlickerGraphFrame frame = DrawFFTGraphOn(graph, list);
        QVERIFY(Find(frame.texts, "Analog Damping for Ranges:  1,2:R  3,4:G  5,6:B"));
        QVERIFY(!Find(frame.texts, "Range 3 of 6"));   // the title spans its place
        geFFT_GraphOverlay = 2;
        geFFT_Rolloff_Array_Choice = 0;
        geFFT_DisplayMode = 1;
        frame = DrawFFTGraphOn(graph, list);
        QVERIFY(Find(frame.texts, "EIAJ Rolloff"));
        QVERIFY(Find(frame.texts, "Range 3 of 6"));
        QVERIFY(!Find(frame.texts, "Flicker dB "));
    }

    // The integrated-flicker list goes on the peak list, with its history count.
    void integratedFlickerPeakHistoryAcrossFrames()
    {
        giFlickerList = 1;
        giFlickerAveragingMode = 6;   // peak over 10 frames
        for (int i = 1; i <= 13; ++i) {
            Magnitudes(5e6, {{11, i == 3 ? 0.5 : 0.1}});
            const FlickerGraphFrame frame = DrawFFTGraphOn(graph, list);
            QCOMPARE(gintPP_FlickerAverageCount, std::min(i, 10));
            QCOMPARE(frame.integrated.last(), QString::number(std::min(i, 10)));
            // The strong frame stays the peak for ten frames, then leaves the history.
            QCOMPARE(frame.integrated[3], i >= 3 && i <= 12 ? QString("% pk: 0.500") : QString("% pk: 0.100"));
        }
        QVERIFY(gstrIntegratedFlickerData.endsWith("%^2 pk: 0.010\t10\t"));
    }

    // At every size of the window the texts stay inside the picture, clear of each other,
    // and the scale labels end before the graph's left edge.
    void textsKeepTheirRoomAtEverySize_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("calibrating");
        QTest::addColumn<int>("overlay");
        for (double f : {0.85, 1.0, 1.6, 2.0, 4.0}) {
            QTest::addRow("percent %.2f", f) << f << 0 << false << 0;
            QTest::addRow("dB %.2f", f) << f << 1 << false << 0;
            QTest::addRow("signal %.2f", f) << f << 2 << false << 0;
            QTest::addRow("calibrating %.2f", f) << f << 0 << true << 0;
            QTest::addRow("roll-off %.2f", f) << f << 1 << false << 2;
            QTest::addRow("damping %.2f", f) << f << 0 << false << 1;
        }
    }
    void textsKeepTheirRoomAtEverySize()
    {
        QFETCH(double, factor);
        QFETCH(int, view);
        QFETCH(bool, calibrating);
        QFETCH(int, overlay);
        const long designFont = ScaleSize[194];
        ScaleSize[194] = 8;
        gsinSizeFactor = factor;
        PictureImage pic(int(kWidthPx * factor), int(kHeightPx * factor));
        SetFlickerGraphGeometry(pic.ScaleWidth(), pic.ScaleHeight(), FlickerScaleLabelWidth(QFont()));
        geFFT_DisplayMode = view;
        gbooFFTcalModeRunning = calibrating;
        geFFT_GraphOverlay = overlay;
        gbooDrawingOverlayCurve = overlay != 0;
        gbooShowFlickerOKNoPass = true;
        gsin_cor_L = 1234.5;
        // "Signal is Small" too, except for the damping curves, whose level is 1e6.
        Magnitudes(overlay == 1 ? 1e6 : 5e5, {{51, 0.05}});
        const FlickerGraphFrame frame = DrawFFTGraphOn(pic, list);
        ScaleSize[194] = designFont;

        const double w = pic.ScaleWidth(), h = pic.ScaleHeight();
        const FlickerGraphTexts& t = frame.texts;
        for (const FlickerGraphText& a : t) {
            const QString what = a.text + " at " + QString::number(factor);
            // A leading blank may fall off the left edge.
            QVERIFY2(a.x > -a.height / 2 && a.y >= 0 && a.x + a.width <= w && a.y + a.height <= h, qPrintable(what));
            // Scale labels end before the graph's edge, the luminance beside the signal's
            // mean level too.
            if (a.x < Left())
                QVERIFY2(a.x + a.width <= Left(), qPrintable(what));
        }
        for (int i = 0; i < t.size(); ++i)
            for (int j = i + 1; j < t.size(); ++j) {
                const QRectF a(t[i].x, t[i].y, t[i].width, t[i].height), b(t[j].x, t[j].y, t[j].width, t[j].height);
                QVERIFY2(!a.intersects(b), qPrintable(t[i].text + " / " + t[j].text));
            }
    }

    // A curve running past the top of the scale (200 % on a 100 % scale, +26 dB) is cut at
    // the plot's top edge: nothing of it above, in the titles' room, at every size.
    void curvesStayInsideThePlot_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("view");
        QTest::addColumn<double>("ratio");
        for (double f : {0.85, 1.0, 1.6, 2.0}) {
            QTest::addRow("percent %.2f", f) << f << 0 << 0.5;
            QTest::addRow("dB %.2f", f) << f << 1 << 10.0;
        }
    }
    void curvesStayInsideThePlot()
    {
        QFETCH(double, factor);
        QFETCH(int, view);
        QFETCH(double, ratio);
        gsinSizeFactor = factor;
        PictureImage pic(int(kWidthPx * factor), int(kHeightPx * factor));
        SetFlickerGraphGeometry(pic.ScaleWidth(), pic.ScaleHeight(), FlickerScaleLabelWidth(QFont()));
        geFFT_DisplayMode = view;
        Magnitudes(5e6, {{51, ratio}});
        DrawFFTGraphOn(pic, list);
        // The 50 Hz line's column, from the picture's top to just above the plot.
        const double x = Left() + 50 * (Right() - Left()) / 100;
        QVERIFY(DrawnNear(pic, x, Top() + kUnit * 3));   // the curve reaches the top edge
        for (double y = 0; y < Top() - 2 * kUnit; y += kUnit)
            for (int dx = -2; dx <= 2; ++dx)
                QVERIFY2(IsWhite(PixelAt(pic, x + dx * kUnit, y)), qPrintable(QString::number(y / kUnit)));
    }

    // The peak list and the integrated-flicker list keep a margin from the box's edges.
    void peakListKeepsItsMargins_data()
    {
        QTest::addColumn<int>("list");
        QTest::newRow("peaks") << 0;
        QTest::newRow("integrated flicker") << 1;
    }
    void peakListKeepsItsMargins()
    {
        QFETCH(int, list);
        giFlickerList = list;
        gbooShowFlickerOKNoPass = true;
        Magnitudes(5e6, {{51, 0.05}, {101, 0.02}});
        this->list.ClearBackground();
        DrawFFTGraphOn(graph, this->list);
        if (list == 0)
            PrintMaxDBOn(this->list);
        const QImage image = this->list.Image();
        bool drawn = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == Qt::white)
                    continue;
                drawn = true;
                QVERIFY2(x >= 2 && y >= 2, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
            }
        }
        QVERIFY(drawn);
    }

    // The same drawing goes to the printer (a PDF file when no printer is set up).
    void graphPrints()
    {
        ScriptedMessageSink sink;
        Magnitudes(5e6, {{51, 0.05}});
        const QString pdf = PicturePrinter::PdfFallbackPath();
        const FlickerGraphFrame frame = DrawFFTGraphOn(Printer(), list);
        const QString to = Printer().Destination();
        Printer().EndDoc();
        QVERIFY(Find(frame.texts, "Hz"));
        QCOMPARE(to, pdf);
        QVERIFY(QFileInfo(to).size() > 1000);
        QCOMPARE(sink.count(), 0);
    }

    // --- through the main window ---

    void fullScaleComesFromTheMainWindowsBox()
    {
        ScriptedMessageSink sink;
        afrmMain& f = MainForm();
        QComboBox* box = f.CbxPercent;
        QStringList entries;
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
        QCOMPARE(entries, (QStringList{"5%", "10%", "20%", "50%", "100%", "200%", "500%"}));
        QCOMPARE(box->currentText(), "100%");
        box->setCurrentIndex(0);
        InitFlickerGraphGeometry();
        DrawFFTGraph();
        QCOMPARE(gdouFFT_PercentFullScale, 5.0);
        QCOMPARE(sink.count(), 0);
        // The graph went to the main window's picture box.
        const QImage img = f.picFFT->Pic().Image();
        QVERIFY(!IsWhite(img.pixelColor(int(glngFFT_GraphLeft / kUnit), int((glngFFT_GraphTop + glngFFT_GraphHeight / 2) / kUnit))));
        box->setCurrentIndex(4);
    }
};

QTEST_MAIN(TestFlickerGraph)
#include "tst_flickergraph.moc"
