// The white-spec deviation sliders: their layout at several window sizes, each marker's
// place and colour against the spec, the verdict they mark and the pot advice.
#include "link/modParse_xyy.h"
#include "link/modSliderCalc.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/LineShape.h"
#include "platform/MessageSink.h"
#include "platform/Shape.h"
#include "platform/Twips.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <cmath>

namespace {

// Shorthand for the main form whose sliders, labels and timers every test reads and drives.
afrmMain& f() { return MainForm(); }

// A marker's deviation as its place shows it, in marker widths from the zero line.
double MarkerV(const Shape* s) { return (double(LeftOf(s)) - gdouSliderZeroLeft) / gdouSliderScale; }

// One corrected reading, in the order Judge copies it into the globals: chromaticity x and y, then
// u and v, then luminance L.
struct Reading {
    double x, y, u, v, L;
};

} // namespace

// Drives the slider code directly through its globals and the main form; init restores one known
// state before each case, so cases do not depend on their order.
class TestSliders : public QObject {
    Q_OBJECT
    MemorySettings* store = nullptr;
    // Made in initTestCase and cleared by init before each case; rgbPercentBars counts its
    // messages to show that no message was raised.
    ScriptedMessageSink* sink = nullptr;

    // The spec in use and its chromaticity, set as the reading display keeps them.
    void UseSpec(double xs, double ys, double us, double vs, double Y, double tol, double tolY)
    {
        // X and Z chosen so that the spec's own chromaticity is xs, ys.
        gdouCurrentlyUsedWhiteSpec = {0, xs * Y / ys, Y, (1 - xs - ys) * Y / ys, tol, tolY};
        // The chromaticity globals are set as given, not derived from the array. With xs = ys =
        // 0.25 the true u' is about 0.18, yet init passes 0.2, so u' and v' act as spec values of
        // their own.
        gsin_x_spec = xs;
        gsin_y_spec = ys;
        gsin_u_spec = us;
        gsin_v_spec = vs;
    }
    // The sliders' part of showing a reading, in the reading display's order.
    void Judge(const Reading& r)
    {
        // Only the corrected globals are written; Judge never touches the raw or matrix values.
        gsin_cor_x = r.x;
        gsin_cor_y = r.y;
        gsin_cor_u = r.u;
        gsin_cor_v = r.v;
        gsin_cor_L = r.L;
        // This step runs in every graph mode; the single-chart case shows that it alone still
        // moves the luminance markers.
        UpdateSpecSliderMarkers();
        // Only the bar view (0) and the three-chart view (3) redraw the chromaticity markers and
        // the verdict text; the single charts leave them as they were.
        if (geGraphMode == 0 || geGraphMode == 3)
            CalcAndDrawSpecSliders();
    }

private slots:
    void initTestCase()
    {
        UseTemporaryEnvironment();
        // Fixes the default locale, so any text the form formats through a default QLocale reads
        // the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        store = new MemorySettings;
        sink = new ScriptedMessageSink;
        f().Form_Load();
        // Waits up to 5 s for the start-up pause timer to stop, so later cases do not run inside
        // the pause.
        QTRY_VERIFY_WITH_TIMEOUT(!f().tmrStartupPause->isActive(), 5000);
    }
    void cleanupTestCase()
    {
        // The form is unloaded before the sink and store are deleted, so anything it reports or
        // saves while closing still reaches them.
        f().Form_Unload();
        delete sink;
        delete store;
    }
    void init()
    {
        sink->clear();
        gbooStartupPauseOver = false;
        gbooContinuousMeasure = false;
        gbooPositiveY_SinceHookup = true;
        geViewMode = 0;
        geGraphMode = 0;
        geToleranceMode = 0;
        geRGBmode = 1;
        gbooPotAdvice = false;
        gbooMainFormSetupFor3GraphCal = false;
        gsinSizeFactor = 1.0;
        // Rescaling to factor 1 and laying out again puts every marker back at its left start,
        // after any earlier case that resized the window.
        f().RescaleMainFormToSizeFactor();
        LayoutSpecSliders();
        // The D65 white point with an xy tolerance of 0.005 and a Y tolerance of 5; only
        // throughTheReadingDisplay uses it as the spec in force.
        gC = {0, 95.047, 100, 108.883, 0.005, 5};
        // Through UseSpec's formula this gives X = 100, Y = 100 and Z = 200, so x = 100 / 400 =
        // 0.25.
        UseSpec(0.25, 0.25, 0.2, 0.45, 100, 0.0625, 5);
        // Clearing the verdict flags stops a pass left by the previous case from satisfying this
        // case's checks.
        gbooMarkedPass = false;
        gboo_xy_Pass = gbooY_Pass = false;
    }

    void layoutFollowsTheColourBarsWidth_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<long>("graphMode");
        // Graph modes 0, 1 and 3 are the bars, the big chart and the three charts; the factors
        // shrink or grow the whole window.
        QTest::newRow("0.85, bars") << 0.85 << 0L;
        QTest::newRow("1, big chart") << 1.0 << 1L;
        QTest::newRow("2, three charts") << 2.0 << 3L;
    }
    void layoutFollowsTheColourBarsWidth()
    {
        QFETCH(double, factor);
        QFETCH(long, graphMode);
        geGraphMode = graphMode;
        gsinSizeFactor = factor;
        f().RescaleMainFormToSizeFactor();
        // The picture boxes are placed for the graph mode before the sliders read the bar's width.
        f().SizeAndPositionMainFormPicBoxesForMfgOr3GraphCal();
        // The chart layout shows the last reading again; the markers start from the left.
        LayoutSpecSliders();
        const double W = WidthOf(f().picColorBar);
        // Checks that the bar picture has a real width before its proportions are compared.
        QVERIFY(W > 1000);
        // Everything is scaled from the bar width W. For W = 1600 a marker is s = 200 square, the
        // margin m = 50 and the track 1500 long; the tops come to 240, 740 and 1240.
        const double s = W / 8, m = W / 32, track = 15 * W / 16;
        const double tops[3] = {1.2 * s, 3.7 * s, 6.2 * s};
        const Shape* outlines[3] = {f().shpVal1SliderOutline, f().shpVal2SliderOutline, f().shpVal3SliderOutline};
        const Shape* markers[3] = {f().shpVal1Slider, f().shpVal2Slider, f().shpVal3Slider};
        const QLabel* captions[3] = {f().lblSliderVal1, f().lblSliderVal2, f().lblSliderVal3};
        // The third caption sits a little higher than the other two, at 0.76 of a marker rather
        // than 0.75.
        const double captionRaise[3] = {0.75, 0.75, 0.76};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(LeftOf(outlines[i]), float(m));
            QCOMPARE(TopOf(outlines[i]), float(tops[i]));
            QCOMPARE(WidthOf(outlines[i]), float(track));
            QCOMPARE(HeightOf(outlines[i]), float(s));
            QCOMPARE(outlines[i]->fillStyle(), 1);
            QCOMPARE(LeftOf(markers[i]), float(m));
            QCOMPARE(TopOf(markers[i]), float(tops[i]));
            QCOMPARE(WidthOf(markers[i]), float(s));
            QCOMPARE(HeightOf(markers[i]), float(s));
            // After layout every marker starts out red, before any reading has been judged.
            QCOMPARE(markers[i]->fillColor(), kSliderRed);
            QCOMPARE(LeftOf(captions[i]), float(s / 3 + m));
            QCOMPARE(TopOf(captions[i]), float(tops[i] - captionRaise[i] * s));
        }
        QCOMPARE(LeftOf(f().shpVal3Slider2Outline), float(m));
        // The small luminance bar has its own picture, so its top of 2s/3 is measured within that
        // picture.
        QCOMPARE(TopOf(f().shpVal3Slider2Outline), float(s - s / 3));
        QCOMPARE(WidthOf(f().shpVal3Slider2Outline), float(track));
        QCOMPARE(HeightOf(f().shpVal3Slider2Outline), float(s));
        QCOMPARE(TopOf(f().shpVal3Slider2), float(s - s / 3));
        QCOMPARE(WidthOf(f().shpVal3Slider2), float(s));
        QCOMPARE(LeftOf(f().lblSlider2Val3), float(s / 3 + m));
        QCOMPARE(TopOf(f().lblSlider2Val3), float(s / 6));

        const LineShape* zero = f().lineSliderZero;
        QCOMPARE(zero->X1(), W / 2);
        QCOMPARE(zero->X2(), W / 2);
        // Only the single-chart modes 1 and 2 start the zero line at W/30; the bars and the three
        // charts start it at W/15.
        QCOMPARE(zero->Y1(), (graphMode == 1 || graphMode == 2) ? W / 30 : W / 15);
        QCOMPARE(zero->Y2(), 29 * W / 30);
        const double smallTop = TopOf(f().shpVal3Slider2Outline);
        QCOMPARE(f().LineSlider2Zero->X1(), W / 2);
        // The small zero line reaches W/30 beyond the small outline at its top and at its bottom.
        QCOMPARE(f().LineSlider2Zero->Y1(), smallTop - W / 30);
        QCOMPARE(f().LineSlider2Zero->Y2(), smallTop + s + W / 30);

        QCOMPARE(gdouSliderScale, s);
        // The zero-left puts a centred marker's middle on the zero line. For W = 1600: zero-left
        // 700, min 46.875, max 1346.875.
        QCOMPARE(gdouSliderZeroLeft, W / 2 - s / 2);
        QCOMPARE(gdouSliderMinLeft, track / 32);
        QCOMPARE(gdouSliderMaxLeft, track / 32 + track - s);
        // Everything lies inside its picture.
        for (QWidget* w : f().picColorBar->findChildren<QWidget*>())
            QVERIFY2(f().picColorBar->rect().contains(w->geometry()), qPrintable(w->objectName()));
        for (QWidget* w : f().PicSmallYColorBar->findChildren<QWidget*>())
            QVERIFY2(f().PicSmallYColorBar->rect().contains(w->geometry()), qPrintable(w->objectName()));
    }

    void threeChartCalibrationSetupKeepsTheLowerZeroLine()
    {
        geGraphMode = 1;
        gbooMainFormSetupFor3GraphCal = true;
        LayoutSpecSliders();
        // The three-chart calibration setup keeps W/15 even in graph mode 1, where the plain
        // layout would use W/30.
        QCOMPARE(f().lineSliderZero->Y1(), double(WidthOf(f().picColorBar)) / 15);
    }

    // Spec x 0.25, y 0.25, u' 0.2, v' 0.45, Y 100, tolerances 0.0625 and 5 %.
    void markersAgainstTheSpec_data()
    {
        QTest::addColumn<long>("toleranceMode");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("u");
        QTest::addColumn<double>("v");
        QTest::addColumn<double>("L");
        // One tolerance off the spec is half a marker width from zero; in the circle mode the unit
        // is k = 0.707 of the tolerance.
        QTest::addColumn<double>("v1");   // marker places, marker widths off zero
        QTest::addColumn<double>("v2");
        QTest::addColumn<double>("vY");
        QTest::addColumn<long>("fill1");
        QTest::addColumn<long>("fill2");
        QTest::addColumn<long>("fillY");
        QTest::addColumn<bool>("pass");
        QTest::addColumn<bool>("xyPass");
        QTest::addColumn<bool>("yPass");
        const long R = kSliderRed, Yw = kSliderYellow, G = kSliderGreen;
        // The rows show the colour rule: a marker beyond its tolerance turns red, and markers
        // within it are green only when the whole reading passes and yellow otherwise.
        const double tol = 0.0625, k = 0.707 * tol;
        QTest::newRow("on the spec") << 0L << 0.25 << 0.25 << 0.2 << 0.45 << 100.0
                                     << 0.0 << 0.0 << 0.0 << G << G << G << true << true << true;
        QTest::newRow("x at the tolerance") << 0L << 0.25 + tol << 0.25 << 0.2 << 0.45 << 100.0
                                            << 0.5 << 0.0 << 0.0 << G << G << G << true << true << true;
        // Y at 90 is 10 % under the spec, which is 2 tolerances of 5 %, so the Y marker sits at
        // -1.0 and turns red; x and y turn yellow.
        QTest::newRow("x at the tolerance, Y beyond") << 0L << 0.25 + tol << 0.25 << 0.2 << 0.45 << 90.0
                                                      << 0.5 << 0.0 << -1.0 << Yw << Yw << R << false << true << false;
        QTest::newRow("Y at its tolerance") << 0L << 0.25 << 0.25 << 0.2 << 0.45 << 105.0
                                            << 0.0 << 0.0 << 0.5 << G << G << G << true << true << true;
        QTest::newRow("y beyond") << 0L << 0.25 << 0.25 - 1.5 * tol << 0.2 << 0.45 << 100.0
                                  << 0.0 << -0.75 << 0.0 << Yw << R << Yw << false << false << true;
        // 99 and -99 are sentinels: placed maps anything beyond ±50 to the clamp ends, so these
        // rows check the clamping rather than a place.
        QTest::newRow("100 tolerances clamp right") << 0L << 0.25 + 100 * tol << 0.25 + 100 * tol << 0.2 << 0.45
                                                    << 1000.0 << 99.0 << 99.0 << 99.0 << R << R << R << false
                                                    << false << false;
        QTest::newRow("-100 tolerances clamp left") << 0L << 0.25 - 100 * tol << 0.25 - 100 * tol << 0.2 << 0.45
                                                    << -1000.0 << -99.0 << -99.0 << -99.0 << R << R << R << false
                                                    << false << false;
        // The u' marker stands 1.06 k off (0.53), beyond half a marker, yet it stays green: in the
        // circle mode the verdict follows the radius, here 0.75 of the tolerance.
        QTest::newRow("circle, 0.75 off in u' alone") << 1L << 0.3 << 0.3 << 0.2 + 0.75 * tol << 0.45 << 100.0
                                                      << 0.5 * 0.75 / 0.707 << 0.0 << 0.0 << G << G << G << true
                                                      << true << true;
        // Here the radius is √2 × 0.8 = 1.13 tolerances, so the reading fails even though each
        // axis alone is 0.8 tolerances off.
        QTest::newRow("circle, 0.8 off in both") << 1L << 0.25 << 0.25 << 0.2 + 0.8 * tol << 0.45 + 0.8 * tol
                                                 << 100.0 << 0.4 / 0.707 << 0.4 / 0.707 << 0.0 << R << R << Yw
                                                 << false << false << true;
        QTest::newRow("circle, 1.5 off in v'") << 1L << 0.25 << 0.25 << 0.2 << 0.45 + 1.5 * k << 100.0
                                               << 0.0 << 0.75 << 0.0 << Yw << R << Yw << false << false << true;
    }
    void markersAgainstTheSpec()
    {
        QFETCH(long, toleranceMode);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, u);
        QFETCH(double, v);
        QFETCH(double, L);
        QFETCH(double, v1);
        QFETCH(double, v2);
        QFETCH(double, vY);
        QFETCH(long, fill1);
        QFETCH(long, fill2);
        QFETCH(long, fillY);
        QFETCH(bool, pass);
        QFETCH(bool, xyPass);
        QFETCH(bool, yPass);
        geToleranceMode = toleranceMode;
        // The clamp range is the track less a marker: 6.5 tolerances or so either side.
        const double vMax = (gdouSliderMaxLeft - gdouSliderZeroLeft) / gdouSliderScale;
        const double vMin = (gdouSliderMinLeft - gdouSliderZeroLeft) / gdouSliderScale;
        QVERIFY(2 * vMax > 6 && 2 * vMax < 7 && 2 * vMin < -6 && 2 * vMin > -7);
        auto placed = [&](double want) { return want > 50 ? vMax : want < -50 ? vMin : want; };
        Judge({x, y, u, v, L});
        QVERIFY2(std::fabs(MarkerV(f().shpVal1Slider) - placed(v1)) < 1e-4, qPrintable(QString::number(MarkerV(f().shpVal1Slider))));
        QVERIFY2(std::fabs(MarkerV(f().shpVal2Slider) - placed(v2)) < 1e-4, qPrintable(QString::number(MarkerV(f().shpVal2Slider))));
        QVERIFY(std::fabs(MarkerV(f().shpVal3Slider) - placed(vY)) < 1e-4);
        // The small luminance marker always follows the main one's left edge.
        QCOMPARE(LeftOf(f().shpVal3Slider2), LeftOf(f().shpVal3Slider));
        QCOMPARE(f().shpVal1Slider->fillColor(), fill1);
        QCOMPARE(f().shpVal2Slider->fillColor(), fill2);
        QCOMPARE(f().shpVal3Slider->fillColor(), fillY);
        QCOMPARE(f().shpVal3Slider2->fillColor(), fillY);
        QCOMPARE(gbooMarkedPass, pass);
        QCOMPARE(f().txtPassNoPass->text(), pass ? kPassText : kNoPassText);
        QCOMPARE(gboo_xy_Pass, xyPass);
        QCOMPARE(gbooY_Pass, yPass);
    }

    void singleChartsMoveOnlyTheLuminanceMarkers()
    {
        geGraphMode = 1;
        f().txtPassNoPass->setText("before");
        const float left1 = LeftOf(f().shpVal1Slider);
        // y is 3 tolerances off but L = 102.5 is only half a Y tolerance off. The small marker
        // therefore lands at 0.25, and it is yellow rather than green because the reading as a
        // whole does not pass.
        Judge({0.25, 0.25 + 3 * 0.0625, 0.2, 0.45, 102.5});
        QCOMPARE(LeftOf(f().shpVal1Slider), left1);
        QCOMPARE(f().txtPassNoPass->text(), QString("before"));
        QVERIFY(std::fabs(MarkerV(f().shpVal3Slider2) - 0.25) < 1e-4);
        QCOMPARE(f().shpVal3Slider2->fillColor(), kSliderYellow);
        QVERIFY(gbooY_Pass);
    }

    // RGB bars, percent of the white spec: R/G and B/G markers, the verdict by the xy box
    // with a strict limit.
    void rgbPercentBars_data()
    {
        QTest::addColumn<double>("RtoG");
        QTest::addColumn<double>("BtoG");
        QTest::addColumn<double>("x");      // the reading's x; y on the spec
        QTest::addColumn<double>("G");      // G percent
        QTest::addColumn<double>("v1");
        QTest::addColumn<double>("v2");
        QTest::addColumn<double>("vY");
        QTest::addColumn<long>("fill1");
        QTest::addColumn<long>("fill2");
        QTest::addColumn<bool>("pass");
        QTest::addColumn<bool>("xyPass");
        // The ratio markers use three tolerances as their unit: R/G = 1 + 3 tol lands at 0.5, and
        // B/G = 1 - 1.5 tol lands at -0.25.
        const double tol = 0.0625, t3 = 3 * tol;
        const long R = kSliderRed, Yw = kSliderYellow, G = kSliderGreen;
        QTest::newRow("white") << 1.0 << 1.0 << 0.25 << 100.0 << 0.0 << 0.0 << 0.0 << G << G << true << true;
        // Here x exactly at the tolerance fails, whereas in markersAgainstTheSpec the same x
        // passes; the RGB verdict uses a strict limit.
        QTest::newRow("x at the tolerance counts as outside")
            << 1.0 << 1.0 << 0.25 + tol << 100.0 << 0.0 << 0.0 << 0.0 << Yw << Yw << false << false;
        // The R/G and B/G markers do not take part in the verdict.
        QTest::newRow("R/G at the limit, xy on the spec") << 1 + t3 << 1 - t3 / 2 << 0.25 << 105.0 << 0.5 << -0.25
                                                          << 0.5 << G << G << true << true;
        QTest::newRow("R/G at the limit is red") << 1 + t3 << 1 - t3 / 2 << 0.25 + tol << 105.0 << 0.5 << -0.25
                                                 << 0.5 << R << Yw << false << false;
    }
    void rgbPercentBars()
    {
        QFETCH(double, RtoG);
        QFETCH(double, BtoG);
        QFETCH(double, x);
        QFETCH(double, G);
        QFETCH(double, v1);
        QFETCH(double, v2);
        QFETCH(double, vY);
        QFETCH(long, fill1);
        QFETCH(long, fill2);
        QFETCH(bool, pass);
        QFETCH(bool, xyPass);
        geViewMode = 2;
        geToleranceMode = 1;   // the RGB bars judge by the xy box all the same
        gdouRtoG_Ratio = RtoG;
        gdouBtoG_Ratio = BtoG;
        gdouGpercent = G;
        // The luminance itself is on the spec: only the marker follows G.
        Judge({x, 0.25, 0.3, 0.3, 100});
        QVERIFY(std::fabs(MarkerV(f().shpVal1Slider) - v1) < 1e-4);
        QVERIFY(std::fabs(MarkerV(f().shpVal2Slider) - v2) < 1e-4);
        QVERIFY(std::fabs(MarkerV(f().shpVal3Slider) - vY) < 1e-4);
        QCOMPARE(f().shpVal1Slider->fillColor(), fill1);
        QCOMPARE(f().shpVal2Slider->fillColor(), fill2);
        QCOMPARE(gbooMarkedPass, pass);
        QCOMPARE(gboo_xy_Pass, xyPass);
        QVERIFY(gbooY_Pass);
        QCOMPARE(sink->count(), 0);
    }

    void rgbFractionBarsMarkNothing()
    {
        geViewMode = 2;
        // RGB mode 0 is the fraction view. Its markers sit at 12 × (fraction − 1/3) and are always
        // yellow, and it leaves the verdict text and flags alone.
        geRGBmode = 0;
        gdouRpercent = 50;
        gdouGpercent = 25;
        gdouBpercent = 25;
        f().txtPassNoPass->setText("kept");
        gboo_xy_Pass = true;
        Judge({0.9, 0.05, 0.3, 0.3, 100});
        // With the percents summing to 100, R sits at 12 × (0.5 − 1/3) = 2 marker widths, and G
        // and B sit at -1.
        QVERIFY(std::fabs(MarkerV(f().shpVal1Slider) - 12 * (0.5 - 1.0 / 3)) < 1e-4);
        QVERIFY(std::fabs(MarkerV(f().shpVal2Slider) - 12 * (0.25 - 1.0 / 3)) < 1e-4);
        QVERIFY(std::fabs(MarkerV(f().shpVal3Slider) - 12 * (0.25 - 1.0 / 3)) < 1e-4);
        QCOMPARE(LeftOf(f().shpVal3Slider2), LeftOf(f().shpVal3Slider));
        for (const Shape* s : {f().shpVal1Slider, f().shpVal2Slider, f().shpVal3Slider, f().shpVal3Slider2})
            QCOMPARE(s->fillColor(), kSliderYellow);
        QCOMPARE(f().txtPassNoPass->text(), QString("kept"));
        QVERIFY(gboo_xy_Pass);
        // No light at all: nothing moves.
        gdouRpercent = gdouGpercent = gdouBpercent = 0;
        const float left = LeftOf(f().shpVal1Slider);
        // With all three percents zero, the markers stay where the previous reading put them.
        Judge({0.9, 0.05, 0.3, 0.3, 100});
        QCOMPARE(LeftOf(f().shpVal1Slider), left);
    }

    void aSpecValueOfZeroChangesNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("xy tolerance") << 4;
        QTest::newRow("Y tolerance") << 5;
        QTest::newRow("Y") << 2;
    }
    void aSpecValueOfZeroChangesNothing()
    {
        QFETCH(int, index);
        gbooPotAdvice = true;
        f().txtPotAdvice->setText("old advice");
        f().txtPassNoPass->setText("kept");
        // The array holds X, Y, Z and then the two tolerances from index 1, so indices 4, 5 and 2
        // are the xy tolerance, the Y tolerance and Y.
        gdouCurrentlyUsedWhiteSpec[index] = 0;
        const float left1 = LeftOf(f().shpVal1Slider), leftY = LeftOf(f().shpVal3Slider);
        // The reading lies far from the spec, so any marker that did move would be easy to see.
        Judge({0.5, 0.5, 0.5, 0.5, 300});
        QCOMPARE(LeftOf(f().shpVal1Slider), left1);
        // The chromaticity marker keeps the red it got from the layout in init, because no colour
        // is set for it.
        QCOMPARE(f().shpVal1Slider->fillColor(), kSliderRed);
        QCOMPARE(f().txtPotAdvice->text(), QString("old advice"));
        QCOMPARE(f().txtPassNoPass->text(), QString("kept"));
        // The luminance markers need only Y and its tolerance.
        QCOMPARE(LeftOf(f().shpVal3Slider) == leftY, index != 4);
    }

    void potAdvice_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<long>("graphMode");
        QTest::addColumn<long>("toleranceMode");
        QTest::addColumn<double>("dev1");   // tolerances off the spec
        QTest::addColumn<double>("dev2");
        QTest::addColumn<QString>("text");
        // By these rows, the larger deviation picks the pot, and a tie goes to blue. The number is
        // the rounded deviation, with red's sign flipped: -2.6 gives RED Up3, and 1.4 gives RED
        // Down-1. The word is Up only when that number is positive.
        QTest::newRow("red up") << true << 0L << 0L << -2.6 << 0.5 << "RED Up3";
        QTest::newRow("red down") << true << 0L << 0L << 1.4 << -0.25 << "RED Down-1";
        QTest::newRow("blue down") << true << 0L << 0L << 1.0 << -1.2 << "BLUE Down-1";
        QTest::newRow("blue up on a tie") << true << 0L << 0L << -2.0 << 2.0 << "BLUE Up2";
        QTest::newRow("on the spec") << true << 0L << 0L << 0.0 << 0.0 << "BLUE Down0";
        QTest::newRow("u'v' circle") << true << 0L << 1L << 0.0 << 3.2 << "BLUE Up3";
        QTest::newRow("switched off") << false << 0L << 0L << -2.6 << 0.5 << "old advice";
        // In the three-chart view the markers are redrawn, yet the advice text is left alone.
        QTest::newRow("three charts") << true << 3L << 0L << -2.6 << 0.5 << "old advice";
    }
    void potAdvice()
    {
        QFETCH(bool, on);
        QFETCH(long, graphMode);
        QFETCH(long, toleranceMode);
        QFETCH(double, dev1);
        QFETCH(double, dev2);
        QFETCH(QString, text);
        gbooPotAdvice = on;
        geGraphMode = graphMode;
        geToleranceMode = toleranceMode;
        f().txtPotAdvice->setText("old advice");
        // In the circle mode the deviations are given in k = 0.707 of the tolerance, matching the
        // marker units in markersAgainstTheSpec.
        const double tol = 0.0625, k = toleranceMode == 0 ? tol : 0.707 * tol;
        // Only the coordinates that the tolerance mode judges are set; the other pair is left at
        // zero.
        if (toleranceMode == 0)
            Judge({0.25 + dev1 * k, 0.25 + dev2 * k, 0, 0, 100});
        else
            Judge({0, 0, 0.2 + dev1 * k, 0.45 + dev2 * k, 100});
        QCOMPARE(f().txtPotAdvice->text(), text);
        // Called on its own, as the setup window does, it says the same.
        f().txtPotAdvice->setText("old advice");
        // Run without a new reading, ShowPotAdvice must work from the state the last Judge left,
        // and that includes the cases where it is switched off or in three charts.
        ShowPotAdvice();
        QCOMPARE(f().txtPotAdvice->text(), text);
    }

    void throughTheReadingDisplay()
    {
        // A reading shown in the bar view lands on the sliders.
        gA = kIdentityMatrix;
        // With both matrices identity and the spec set to gC, raw XYZ equal to the spec's own X, Y
        // and Z are expected to land every marker on zero.
        gD = kIdentityMatrix;
        gdouCurrentlyUsedWhiteSpec = gC;
        // The x, y, u' and v' spec globals are worked out from gC here, rather than through
        // UseSpec.
        f().Calculate_xy_uv_global_spec_values_after_gC_loaded();
        gdouRawX = 95.047;
        gdouRawY = 100;
        gdouRawZ = 108.883;
        f().MatrixMultiplyAndPrintxyYToScreen();
        QVERIFY(std::fabs(MarkerV(f().shpVal1Slider)) < 1e-3);
        QCOMPARE(f().shpVal1Slider->fillColor(), kSliderGreen);
        QCOMPARE(f().txtPassNoPass->text(), kPassText);
        // Y = 120 is 20 % over, four times the 5 % Y tolerance, so the Y marker turns red and the
        // reading fails.
        gdouRawY = 120;
        f().MatrixMultiplyAndPrintxyYToScreen();
        QCOMPARE(f().shpVal3Slider->fillColor(), kSliderRed);
        QCOMPARE(f().txtPassNoPass->text(), kNoPassText);
    }
};

QTEST_MAIN(TestSliders)
#include "tst_sliders.moc"
