// Gamut coverage: the intersection polygon of a reference and a measured triangle, checked
// against an area computed here independently (clipping and the shoelace formula in
// u', v'), the xvYCC rule, the edge cases of the polygon procedures, and the hatching
// on a stand-in picture.
#include "colour/modDrawCIE.h"
#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/MessageSink.h"
#include "support/GamutArea.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {
using Tri = QList<QPointF>;  // red, green, blue

// The independent computation: clipping and areas.
using gamutarea::Clip;
using gamutarea::Cross;
using gamutarea::Shoelace;

Tri ToUV(const Tri& t)
{
    // Each xy point becomes u', v' through the program's own converters, in the same red, green,
    // blue order.
    Tri r;
    for (const QPointF& p : t)
        r << QPointF(Convert_xy_to_u(p.x(), p.y()), Convert_xy_to_v(p.x(), p.y()));
    return r;
}

void Fill(const Tri& ref, const Tri& meas, TrianglePairCoords& X, TrianglePairCoords& Y)
{
    // The coordinate arrays are cleared, then filled from index 1: the reference's corners go to 1
    // to 3 and the measured corners to 4 to 6.
    X = {};
    Y = {};
    for (int i = 0; i < 3; ++i) {
        X[i + 1] = ref[i].x();
        Y[i + 1] = ref[i].y();
        X[i + 4] = meas[i].x();
        Y[i + 4] = meas[i].y();
    }
}

Tri Reference(long standard)
{
    // The loader fills gdouGamutCompareTriangle at indices 1 to 6 as x, y pairs. As
    // referenceTriangles shows, a standard outside 0 to 4 leaves the triangle loaded before.
    LoadGamutTriangleFor_geNTSC_EBU_GamutCompare(standard);
    const auto& t = gdouGamutCompareTriangle;
    return {{t[1], t[2]}, {t[3], t[4]}, {t[5], t[6]}};
}

double Run(long standard, long chartType, const Tri& ref, const Tri& meas)
{
    // The global chart type decides how the coordinates are read: 0 as x, y and 1 as u', v'. With
    // 2, the result is zero, as otherChartTypesMeasureNothing shows.
    geCurrentCIExy_uv_ab_graph_mode = chartType;
    TrianglePairCoords X, Y;
    Fill(ref, meas, X, Y);
    return WhatPercentRGBin_NTSC_EBU_from_xy_or_uv_values(standard, X, Y);
}

QList<QPointF> GlobalPolygon()
{
    // The procedures leave their polygon in the global arrays from index 1 up to
    // gintGlobalPolygonCount.
    QList<QPointF> p;
    for (int i = 1; i <= gintGlobalPolygonCount; ++i)
        p << QPointF(gdouGlobalPolygonX[i], gdouGlobalPolygonY[i]);
    return p;
}

// The same corners that referenceTriangles expects for standard 1.
const Tri kEBU = {{0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}};
} // namespace

class TstGamutCoverage : public QObject {
    Q_OBJECT
private slots:
    // Every test starts on the x, y chart unless it sets another type.
    void init() { geCurrentCIExy_uv_ab_graph_mode = 0; }
    void cleanupTestCase() { geCurrentCIExy_uv_ab_graph_mode = 0; }

    void coverageMatchesAnIndependentArea_data();
    void coverageMatchesAnIndependentArea();
    void referenceTriangles_data();
    void referenceTriangles();
    void coincidentVerticesGiveNoOverlapAndNoTotal_data();
    void coincidentVerticesGiveNoOverlapAndNoTotal();
    void otherChartTypesMeasureNothing();
    void equalTrianglesLeaveThreeVertices();
    void verticalEdgeCrossingBeyondTheOtherEnd();
    void collinearEdgesAppendTheEndsInside();
    void angleOfTheZeroVectorIsReported();
    void lineCrossingWithASlopeOfOne();
    void notANumberIsReported();

    void horizontalEdgesAndCornersOnEdges_data();
    void horizontalEdgesAndCornersOnEdges();
    void randomTrianglesMatchTheIndependentClipping();
    void hatchingCoversAPolygonWithAHorizontalEdge();
    void hatchingStaysInsideThePolygon_data();
    void hatchingStaysInsideThePolygon();
    void hatchingDrawsNothing_data();
    void hatchingDrawsNothing();
};

void TstGamutCoverage::coverageMatchesAnIndependentArea_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("chartType");
    QTest::addColumn<Tri>("reference");  // empty: the standard's
    QTest::addColumn<Tri>("measured");
    QTest::addColumn<double>("coverage");  // what the case is built for; -1 somewhere between 0 and 1
    QTest::addColumn<int>("polygonPoints");  // -1: not checked

    // An empty reference makes the test use the standard's own triangle, converted to u', v' for
    // chart type 1.
    const Tri none;
    const Tri inside = {{0.50, 0.33}, {0.30, 0.50}, {0.22, 0.15}};
    const Tri containing = {{0.75, 0.28}, {0.10, 0.90}, {0.10, 0.01}};
    const Tri disjoint = {{0.05, 0.75}, {0.15, 0.80}, {0.05, 0.85}};
    const Tri overlapping = {{0.70, 0.30}, {0.20, 0.40}, {0.40, 0.10}};
    const Tri mirrored = {{0.08, 0.33}, {0.43, 0.06}, {0.57, 0.60}};          // EBU turned about its centre
    const Tri twoVerticesInside = {{0.64, 0.33}, {0.29, 0.60}, {0.35, 0.30}};  // R, G shared, blue inside
    const Tri twoVerticesOutside = {{0.64, 0.33}, {0.29, 0.60}, {0.60, 0.60}}; // R, G shared, blue outward
    const Tri touchesAVertex = {{0.64, 0.33}, {0.75, 0.30}, {0.70, 0.40}};     // only the red corner
    const Tri verticalEdges = {{0.40, 0.20}, {0.40, 0.70}, {0.20, 0.45}};
    const Tri ntsc = {{0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}};
    // Bases on one horizontal line, in binary fractions so that the line is exact.
    const Tri flatRef = {{0.5, 0.125}, {0.25, 0.5}, {0.125, 0.125}};
    const Tri flatMeas = {{0.375, 0.125}, {0.625, 0.125}, {0.5, 0.375}};

    // xy inputs on the xy chart (areas in u', v').
    QTest::newRow("xy, inside") << 1 << 0 << none << inside << -1.0 << 3;
    // A triangle that contains the reference leaves the reference's three corners as the overlap,
    // so the coverage is exactly 1.
    QTest::newRow("xy, containing") << 1 << 0 << none << containing << 1.0 << 3;
    QTest::newRow("xy, disjoint") << 1 << 0 << none << disjoint << 0.0 << 0;
    QTest::newRow("xy, overlapping") << 1 << 0 << none << overlapping << -1.0 << 4;
    // The EBU triangle turned about its centre cuts each of the reference's corners off, which
    // leaves a hexagon.
    QTest::newRow("xy, six corners") << 1 << 0 << none << mirrored << -1.0 << 6;
    QTest::newRow("xy, the reference itself") << 1 << 0 << none << kEBU << 1.0 << 3;
    QTest::newRow("xy, two vertices touching, inside") << 1 << 0 << none << twoVerticesInside << -1.0 << 3;
    QTest::newRow("xy, two vertices touching, outward") << 1 << 0 << none << twoVerticesOutside << 0.0 << -1;
    // Touching at a single corner gives one polygon point and no area.
    QTest::newRow("xy, one vertex touching") << 1 << 0 << none << touchesAVertex << 0.0 << 1;
    // An edge with two equal x values, where a slope through its ends cannot be formed.
    QTest::newRow("xy, vertical edge") << 1 << 0 << none << verticalEdges << -1.0 << 5;
    QTest::newRow("xy, NTSC") << 0 << 0 << none << overlapping << -1.0 << -1;
    QTest::newRow("xy, Rec 709 (16-235)") << 3 << 0 << none << overlapping << -1.0 << -1;
    QTest::newRow("xy, Rec 709 (0-255)") << 4 << 0 << none << mirrored << -1.0 << 6;
    // The same triangles given as u', v' on the u', v' chart.
    QTest::newRow("u'v', inside") << 1 << 1 << none << ToUV(inside) << -1.0 << 3;
    QTest::newRow("u'v', containing") << 1 << 1 << none << ToUV(containing) << 1.0 << 3;
    QTest::newRow("u'v', disjoint") << 1 << 1 << none << ToUV(disjoint) << 0.0 << 0;
    QTest::newRow("u'v', overlapping") << 1 << 1 << none << ToUV(overlapping) << -1.0 << 4;
    QTest::newRow("u'v', the reference itself") << 1 << 1 << none << ToUV(kEBU) << 1.0 << 3;
    QTest::newRow("u'v', vertical edge") << 1 << 1 << none << Tri{{0.30, 0.30}, {0.30, 0.55}, {0.15, 0.40}} << -1.0 << 5;
    QTest::newRow("u'v', edges on one line") << 1 << 1 << flatRef << flatMeas << -1.0 << 3;
    // xvYCC: the measured area over the whole u', v' diagram, whatever the overlap.
    QTest::newRow("xvYCC, u'v', the NTSC triangle") << 2 << 1 << none << ToUV(ntsc) << -1.0 << 3;
    QTest::newRow("xvYCC, u'v', disjoint") << 2 << 1 << none << ToUV(disjoint) << -1.0 << 0;
    QTest::newRow("xvYCC, xy, overlapping") << 2 << 0 << none << overlapping << -1.0 << -1;
}

// Each case is checked against the same ratio worked out here. For standards other than 2, that is
// the overlap's area over the reference's area, both in u', v'. For standard 2, it is the measured
// area over the constant below.
void TstGamutCoverage::coverageMatchesAnIndependentArea()
{
    QFETCH(int, standard);
    QFETCH(int, chartType);
    QFETCH(Tri, measured);
    QFETCH(double, coverage);
    QFETCH(int, polygonPoints);
    QFETCH(Tri, reference);
    const Tri ref = !reference.isEmpty() ? reference
                    : chartType == 1     ? ToUV(Reference(standard))
                                         : Reference(standard);
    ScriptedMessageSink sink;
    // -7 cannot be a ratio of areas, so a run that leaves the total untouched fails the check on
    // gdouTotalGamutRatio.
    gdouTotalGamutRatio = -7;
    const double result = Run(standard, chartType, ref, measured);

    // Independently, in u', v'.
    const Tri refUV = chartType == 1 ? ref : ToUV(ref);
    const Tri measUV = chartType == 1 ? measured : ToUV(measured);
    const double refArea = Shoelace(refUV);
    const double measArea = Shoelace(measUV);
    const QList<QPointF> overlapPolygon = Clip(measUV, refUV);
    // Fewer than three clipped points enclose no area, so the overlap counts as zero.
    const double overlap = overlapPolygon.size() >= 3 ? Shoelace(overlapPolygon) : 0.0;
    const double expected = standard == 2 ? measArea / 0.195435310315009 : overlap / refArea;

    QVERIFY2(std::fabs(result - expected) < 1e-9,
             qPrintable(QString("%1 against %2").arg(result, 0, 'g', 12).arg(expected, 0, 'g', 12)));
    // Whatever the standard, the total ratio is the measured triangle's area over the reference's
    // area, in u', v'.
    QVERIFY2(std::fabs(gdouTotalGamutRatio - measArea / refArea) < 1e-9, qPrintable(QString::number(gdouTotalGamutRatio)));
    if (standard != 2) {
        if (coverage >= 0)
            QVERIFY2(std::fabs(result - coverage) < 1e-9, qPrintable(QString::number(result, 'g', 12)));
        else
            QVERIFY(result > 0.01 && result < 0.99);
    }
    if (polygonPoints >= 0)
        QCOMPARE(gintGlobalPolygonCount, short(polygonPoints));
    // The polygon left behind is the clipped one, point for point (in the caller's coordinates).
    if (gintGlobalPolygonCount >= 3) {
        const QList<QPointF> mine = GlobalPolygon();
        // The clipping here runs in the caller's own coordinates (x, y on chart 0), because the
        // global polygon is kept in those coordinates, not in u', v'.
        const QList<QPointF> clipped = Clip(measured, ref);
        for (const QPointF& p : mine) {
            bool found = false;
            for (const QPointF& q : clipped)
                found = found || (std::fabs(p.x() - q.x()) < 1e-12 && std::fabs(p.y() - q.y()) < 1e-12);
            QVERIFY2(found, qPrintable(QString("%1, %2").arg(p.x()).arg(p.y())));
        }
    }
    QCOMPARE(sink.count(), 0);
}

namespace {
// Coverage against the independent clipping, both in u', v'.
double IndependentCoverage(const Tri& ref, const Tri& meas)
{
    // Both triangles are moved to u', v' before clipping; an overlap of fewer than three points
    // gives zero.
    const Tri refUV = ToUV(ref), measUV = ToUV(meas);
    const QList<QPointF> overlap = Clip(measUV, refUV);
    return overlap.size() >= 3 ? Shoelace(overlap) / Shoelace(refUV) : 0.0;
}

QString Text(const Tri& t)
{
    QStringList parts;
    for (const QPointF& p : t)
        parts << QString("(%1, %2)").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17);
    return parts.join(' ');
}
} // namespace

// Crossings on an edge of two equal y, and corners lying on the other triangle's edges.
void TstGamutCoverage::horizontalEdgesAndCornersOnEdges_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<Tri>("measured");
    QTest::addColumn<double>("coverage");
    // The blue and red corners share y = 0.30, which makes an edge parallel to the x axis; the
    // expected coverage holds to within 5e-5.
    QTest::newRow("EBU, horizontal blue-red edge") << 1 << Tri{{0.55, 0.30}, {0.30, 0.50}, {0.20, 0.30}} << 0.1994;
    QTest::newRow("Rec 709, horizontal red-green edge")
        << 3 << Tri{{0.624, 0.366}, {0.335, 0.366}, {0.219, 0.051}} << -1.0;
    // Green on the reference's red-green edge, halfway.
    QTest::newRow("EBU, a corner on an edge") << 1 << Tri{{0.70, 0.45}, {0.465, 0.465}, {0.30, 0.20}} << -1.0;
    // Red on the reference's blue-red edge, a third of the way.
    QTest::newRow("Rec 709, a corner on an edge")
        << 4 << Tri{{0.15 + (0.64 - 0.15) * 2 / 3, 0.06 + (0.33 - 0.06) * 2 / 3}, {0.25, 0.45}, {0.10, 0.10}} << -1.0;
}

void TstGamutCoverage::horizontalEdgesAndCornersOnEdges()
{
    QFETCH(int, standard);
    QFETCH(Tri, measured);
    QFETCH(double, coverage);
    ScriptedMessageSink sink;
    const Tri ref = Reference(standard);
    const double result = Run(standard, 0, ref, measured);
    const double expected = IndependentCoverage(ref, measured);
    // The bound is looser than the 1e-9 in coverageMatchesAnIndependentArea; each of these cases
    // must also overlap by more than 1 %.
    QVERIFY2(std::fabs(result - expected) < 1e-6,
             qPrintable(QString("%1 against %2").arg(result, 0, 'g', 12).arg(expected, 0, 'g', 12)));
    if (coverage >= 0)
        QVERIFY2(std::fabs(result - coverage) < 5e-5, qPrintable(QString::number(result, 'g', 12)));
    QVERIFY(result > 0.01);
    QCOMPARE(sink.count(), 0);
}

void TstGamutCoverage::randomTrianglesMatchTheIndependentClipping()
{
    ScriptedMessageSink sink;
    // A fixed seed makes every run draw the same 3000 cases.
    QRandomGenerator random(20261213);
    // Coordinates fall between 0.05 and 0.75.
    auto coordinate = [&random] { return 0.05 + 0.7 * random.generateDouble(); };
    auto pointOn = [&random](const QPointF& a, const QPointF& b) {
        // t is k/8 for k from 1 to 7. Half the time it gets an extra amount below 1/16, so the
        // points fall both on exact eighths and between them.
        const double t = random.bounded(1, 8) / 8.0 + (random.bounded(2) ? 0.0 : random.generateDouble() / 16);
        return a + (b - a) * t;
    };
    int checked = 0;
    for (int n = 0; n < 3000; ++n) {
        // Standard 2 follows the xvYCC rule instead of the overlap, so it is replaced by 1: n = 7
        // gives 7 % 5 = 2, so EBU, and n = 8 gives 3.
        const long standard = n % 5 == 2 ? 1 : n % 5;
        // Every third case uses a random reference whose first two corners sit at y = 0.2, so the
        // reference has a horizontal edge of its own.
        Tri ref = n % 3 == 0 ? Tri{{coordinate(), 0.2}, {coordinate(), 0.2}, {coordinate(), coordinate()}}
                             : Reference(standard);
        Tri meas{{coordinate(), coordinate()}, {coordinate(), coordinate()}, {coordinate(), coordinate()}};
        switch (n % 4) {
        case 0:   // a horizontal edge
            meas[1].setY(meas[0].y());
            break;
        case 1:   // a horizontal edge on the reference's horizontal line or through a corner
            meas[0].setY(ref[0].y());
            meas[1].setY(ref[0].y());
            break;
        case 2:   // a corner on an edge of the reference
            // Since n % 4 is 2 here, n % 3 picks which of the reference's three edges receives the
            // corner.
            meas[random.bounded(3)] = pointOn(ref[n % 3], ref[(n + 1) % 3]);
            break;
        default:  // a corner on a corner, another on an edge
            meas[0] = ref[random.bounded(3)];
            meas[2] = pointOn(ref[1], ref[2]);
            break;
        }
        // Near-flat triangles, with a cross product below 1e-4, are skipped. The check that more
        // than 2500 cases ran keeps these skips rare.
        auto flat = [](const Tri& t) { return std::fabs(Cross(t[0], t[1], t[2])) < 1e-4; };
        if (flat(ref) || flat(meas))
            continue;
        const double result = Run(standard, 0, ref, meas);
        const double expected = IndependentCoverage(ref, meas);
        QVERIFY2(std::fabs(result - expected) < 1e-6,
                 qPrintable(QString("case %1: %2 against %3; reference %4, measured %5")
                                .arg(n).arg(result, 0, 'g', 12).arg(expected, 0, 'g', 12).arg(Text(ref), Text(meas))));
        ++checked;
    }
    QVERIFY(checked > 2500);
    QCOMPARE(sink.count(), 0);
}

void TstGamutCoverage::referenceTriangles_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<Tri>("triangle");
    const Tri ntsc = {{0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}};
    const Tri rec709 = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    QTest::newRow("NTSC") << 0 << ntsc;
    QTest::newRow("EBU") << 1 << kEBU;
    QTest::newRow("xvYCC") << 2 << ntsc;
    QTest::newRow("Rec 709 16-235") << 3 << rec709;
    QTest::newRow("Rec 709 0-255") << 4 << rec709;
    // 5 and -1 are no standard, so they keep the Rec 709 (0-255) triangle that the test loads
    // first.
    QTest::newRow("5 keeps the last") << 5 << rec709;
    QTest::newRow("-1 keeps the last") << -1 << rec709;
}

void TstGamutCoverage::referenceTriangles()
{
    QFETCH(int, standard);
    QFETCH(Tri, triangle);
    LoadGamutTriangleFor_geNTSC_EBU_GamutCompare(4);
    QCOMPARE(Reference(standard), triangle);
}

void TstGamutCoverage::coincidentVerticesGiveNoOverlapAndNoTotal_data()
{
    QTest::addColumn<Tri>("reference");
    QTest::addColumn<Tri>("measured");
    const Tri overlapping = {{0.70, 0.30}, {0.20, 0.40}, {0.40, 0.10}};
    QTest::newRow("measured red = green") << kEBU << Tri{{0.3, 0.3}, {0.3, 0.3}, {0.2, 0.1}};
    QTest::newRow("measured blue = red") << kEBU << Tri{{0.3, 0.3}, {0.4, 0.4}, {0.3, 0.3}};
    QTest::newRow("reference green = blue") << Tri{{0.64, 0.33}, {0.15, 0.06}, {0.15, 0.06}} << overlapping;
}

// A triangle with two equal corners has no area, so both the coverage and the total ratio come out
// zero.
void TstGamutCoverage::coincidentVerticesGiveNoOverlapAndNoTotal()
{
    QFETCH(Tri, reference);
    QFETCH(Tri, measured);
    // An earlier run's total must not stand beside a triangle without area.
    gdouTotalGamutRatio = 1.5;
    QCOMPARE(Run(1, 0, reference, measured), 0.0);
    QCOMPARE(gdouTotalGamutRatio, 0.0);
}

void TstGamutCoverage::otherChartTypesMeasureNothing()
{
    const Tri overlapping = {{0.70, 0.30}, {0.20, 0.40}, {0.40, 0.10}};
    // Chart type 2 gives no coverage and no total, both for a coverage standard and for xvYCC.
    for (long standard : {1L, 2L}) {
        gdouTotalGamutRatio = 0.42;
        QCOMPARE(Run(standard, 2, kEBU, overlapping), 0.0);
        QCOMPARE(gdouTotalGamutRatio, 0.0);
    }
}

// Equal triangles give the same corner from several edge pairs; only three points remain, and
// index 4 stays zero.
void TstGamutCoverage::equalTrianglesLeaveThreeVertices()
{
    // Every vertex is found by several edge pairs; the copies go.
    Run(1, 0, kEBU, kEBU);
    QCOMPARE(gintGlobalPolygonCount, short(3));
    QCOMPARE(gdouGlobalPolygonX[4], 0.0);
    QVERIFY(std::fabs(gdouTotalGamutRatio - 1.0) < 1e-12);
}

void TstGamutCoverage::verticalEdgeCrossingBeyondTheOtherEnd()
{
    // XYvalOfIntersection appends a point to the global polygon only when the crossing lies within
    // both segments, so the list starts empty.
    ClearTheGlobalPolygon();
    // The lines cross at (0.5, 0.5), past the end of the sloped segment.
    XYvalOfIntersection(0.5, 0.0, 0.5, 1.0, 0.0, 0.0, 0.4, 0.4);
    // The same pair with the segments swapped must also append nothing.
    XYvalOfIntersection(0.0, 0.0, 0.4, 0.4, 0.5, 0.0, 0.5, 1.0);
    QCOMPARE(gintGlobalPolygonCount, short(0));
    // Within both, it counts.
    XYvalOfIntersection(0.5, 0.0, 0.5, 1.0, 0.0, 0.0, 0.6, 0.6);
    QCOMPARE(gintGlobalPolygonCount, short(1));
    QCOMPARE(gdouGlobalPolygonY[1], 0.5);
}

void TstGamutCoverage::collinearEdgesAppendTheEndsInside()
{
    ClearTheGlobalPolygon();
    // Both segments lie on y = 0.5x + 0.0625. The end of the first that lies inside the second is
    // appended, then the start of the second that lies inside the first.
    XYvalOfIntersection(0.125, 0.125, 0.625, 0.375, 0.375, 0.25, 0.875, 0.5);
    QCOMPARE(GlobalPolygon(), (QList<QPointF>{{0.625, 0.375}, {0.375, 0.25}}));
    ClearTheGlobalPolygon();
    // Both vertical: the end of S2 on S1 is a corner of the overlap too.
    XYvalOfIntersection(0.2, 0.1, 0.2, 0.5, 0.2, 0.3, 0.2, 0.9);
    QCOMPARE(GlobalPolygon(), (QList<QPointF>{{0.2, 0.5}, {0.2, 0.3}}));
}

void TstGamutCoverage::angleOfTheZeroVectorIsReported()
{
    ScriptedMessageSink sink;
    // CalcAngle returns the vector's angle counter-clockwise from the positive x axis, in the
    // range 0 to 2π. The zero vector alone gives 0 and a message.
    QCOMPARE(CalcAngle(0, 0), 0.0);
    QCOMPARE(sink.texts(), QStringList{"The point lies on the vertex.. there is no angle so how did you get here?"});
    QCOMPARE(CalcAngle(0, 2), M_PI / 2);
    QCOMPARE(CalcAngle(0, -2), 3 * M_PI / 2);
    QVERIFY(std::fabs(CalcAngle(-1, -1) - 5 * M_PI / 4) < 1e-15);
    QVERIFY(std::fabs(CalcAngle(1, -1) - 7 * M_PI / 4) < 1e-15);
    // Only the zero vector wrote a message.
    QCOMPARE(sink.count(), 1);
}

void TstGamutCoverage::lineCrossingWithASlopeOfOne()
{
    // The segment lies on the line y = x: no answer.
    QCOMPARE(TellMeTheIntersectionOfSegmentWithLine(0.1, 0.1, 0.5, 0.5, 0.3, 0.3, 0), 1e6);
    // A vertical segment, then one of slope -1, crossing y = x + 0.1.
    QCOMPARE(TellMeTheIntersectionOfSegmentWithLine(0.2, 0.0, 0.2, 1.0, 0.0, 0.1, 1), 0.2 + 0.1);
    // The segment y = 1 - x meets y = x + 0.1 at x = 0.45.
    QVERIFY(std::fabs(TellMeTheIntersectionOfSegmentWithLine(0.0, 1.0, 1.0, 0.0, 0.0, 0.1, 0) - 0.45) < 1e-15);
    // Beyond the segment's end.
    QCOMPARE(TellMeTheIntersectionOfSegmentWithLine(0.0, 1.0, 0.3, 0.7, 0.0, 0.1, 0), 1e6);
}

void TstGamutCoverage::notANumberIsReported()
{
    ScriptedMessageSink sink;
    // A NaN corner gives zero coverage and one message text.
    const Tri broken = {{std::numeric_limits<double>::quiet_NaN(), 0.3}, {0.2, 0.4}, {0.4, 0.1}};
    QCOMPARE(Run(1, 0, kEBU, broken), 0.0);
    QCOMPARE(sink.texts(), QStringList{"error in function WhatPercentRGBin_NTSC_EBU_from_xy_or_uv_values\rvertex is not a number"});
}

namespace {
// Hatches the global polygon on an image, scaled by the painter so that the polygon, as
// the chart maps it, fills most of the picture.
struct HatchPicture {
    // A 420-pixel white canvas; the polygon's bounding box is fitted into its middle 380 pixels.
    QImage image{420, 420, QImage::Format_RGB32};
    QPolygonF outline;   // the polygon in picture units before the painter's scaling
    // Maps picture units to pixels. The polygon's box is moved to the origin, scaled to 380 pixels
    // on its longer side, then shifted by 20.
    QTransform fit;
    // Used to turn pixel distances back into chart units.
    double unitsPerChartUnit = 1;

    explicit HatchPicture(short target)
    {
        for (int i = 1; i <= gintGlobalPolygonCount; ++i)
            outline << QPointF(Convert_x_to_PicX(gdouGlobalPolygonX[i]), Convert_y_to_PicY(gdouGlobalPolygonY[i]));
        unitsPerChartUnit = std::fabs(Convert_x_to_PicX(1) - Convert_x_to_PicX(0));
        const QRectF box = outline.boundingRect();
        // The 1e-9 floor keeps the scale finite when the outline has no extent, for example when
        // it has no points.
        const double s = 380 / std::max({box.width(), box.height(), 1e-9});
        fit.translate(20, 20);
        fit.scale(s, s);
        fit.translate(-box.left(), -box.top());
        image.fill(Qt::white);
        QPainter p(&image);
        p.setTransform(fit);
        QPen pen(Qt::red);
        pen.setCosmetic(true);  // one pixel, whatever the painter's scaling
        p.setPen(pen);
        PaintTheNTSC_RGB_intersectionPolygon(target, p);
    }
    // Only pixels darker than grey 64 count as hatched.
    bool Hatched(int x, int y) const { return qGray(image.pixel(x, y)) < 64; }
    int HatchedPixels() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += Hatched(x, y);
        return n;
    }
    // The polygon, grown by a pixel and a half.
    QImage Mask() const
    {
        // The polygon is filled black and stroked with a 3-pixel cosmetic pen, so its width does
        // not change with the painter's scale.
        QImage m(image.size(), QImage::Format_RGB32);
        m.fill(Qt::white);
        QPainter p(&m);
        p.setTransform(fit);
        QPen pen(Qt::black, 3);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::black);
        p.drawPolygon(outline);
        return m;
    }
};
} // namespace

void TstGamutCoverage::hatchingStaysInsideThePolygon_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<Tri>("measured");  // a triangle against EBU, or the polygon itself
    QTest::newRow("gamma chart, overlap polygon") << 3 << Tri{{0.70, 0.30}, {0.20, 0.40}, {0.40, 0.10}};
    QTest::newRow("printer, overlap polygon") << 4 << Tri{{0.70, 0.30}, {0.20, 0.40}, {0.40, 0.10}};
    QTest::newRow("gamma chart, measured triangle inside") << 3 << Tri{{0.50, 0.33}, {0.30, 0.50}, {0.22, 0.15}};
    // Loaded directly, as the gamut chart does for xvYCC; the first edges lie along the hatching.
    QTest::newRow("gamma chart, square with edges of slope 1")
        << 3 << Tri{{0.40, 0.20}, {0.60, 0.40}, {0.40, 0.60}, {0.20, 0.40}};
}

void TstGamutCoverage::hatchingStaysInsideThePolygon()
{
    QFETCH(int, target);
    QFETCH(Tri, measured);
    ScriptedMessageSink sink;
    // Three points are run against EBU, which leaves their overlap in the global polygon. Any
    // other count is copied into the global arrays from index 1 as the polygon itself.
    if (measured.size() == 3) {
        Run(1, 0, kEBU, measured);
    } else {
        ClearTheGlobalPolygon();
        for (const QPointF& p : measured) {
            ++gintGlobalPolygonCount;
            gdouGlobalPolygonX[gintGlobalPolygonCount] = p.x();
            gdouGlobalPolygonY[gintGlobalPolygonCount] = p.y();
        }
    }
    QVERIFY(gintGlobalPolygonCount >= 3);
    const HatchPicture pic{short(target)};
    const QImage mask = pic.Mask();
    // Every hatched pixel must fall inside the mask.
    for (int y = 0; y < pic.image.height(); ++y)
        for (int x = 0; x < pic.image.width(); ++x)
            if (pic.Hatched(x, y))
                QVERIFY2(qGray(mask.pixel(x, y)) < 128, qPrintable(QString("hatch outside at %1, %2").arg(x).arg(y)));

    // Across the middle row, one hatch line per 0.01 x sqrt(2) of chart width.
    const int row = int(pic.fit.map(pic.outline.boundingRect().center()).y());
    int first = -1, last = -1, runs = 0;
    for (int x = 0; x < pic.image.width(); ++x) {
        if (qGray(mask.pixel(x, row)) < 128) {
            first = first < 0 ? x : first;
            last = x;
        }
        // A run is a hatched pixel whose left neighbour is not hatched, so each crossing line
        // counts once.
        if (pic.Hatched(x, row) && (x == 0 || !pic.Hatched(x - 1, row)))
            ++runs;
    }
    // The fit's x scale times the picture units per chart unit gives the pixels per chart unit.
    const double pixelsPerChartUnit = pic.fit.m11() * pic.unitsPerChartUnit;
    // The 3 pixels taken off remove the mask's growth of one and a half pixels on each side.
    const double chord = (last - first - 3) / pixelsPerChartUnit;
    // Lines of slope 1 that are 0.01 apart cross a horizontal row every 0.01 × √2 ≈ 0.01414; for
    // example, a chord of 0.2 gives int(0.2 / 0.01414) = 14 lines.
    const int expected = int(chord / (0.01 * std::sqrt(2.0)));
    QVERIFY2(std::abs(runs - expected) <= 2, qPrintable(QString("%1 lines, %2 expected").arg(runs).arg(expected)));
    QVERIFY(expected > 10);
    QCOMPARE(sink.count(), 0);
}

// The Rec 709 case whose overlap has an edge of two equal y: hatched across, as a
// hatching of the same polygon clipped here by Qt.
void TstGamutCoverage::hatchingCoversAPolygonWithAHorizontalEdge()
{
    ScriptedMessageSink sink;
    // Green and red share y = 0.366, so the overlap with Rec 709 has a horizontal edge.
    Run(3, 0, Reference(3), {{0.624, 0.366}, {0.335, 0.366}, {0.219, 0.051}});
    QVERIFY(gintGlobalPolygonCount >= 3);
    const HatchPicture pic{3};

    QImage reference(pic.image.size(), QImage::Format_RGB32);
    reference.fill(Qt::white);
    {
        QPainter p(&reference);
        p.setTransform(pic.fit);
        QPainterPath inside;
        inside.addPolygon(pic.outline);
        inside.closeSubpath();
        // The reference lines are clipped to the polygon by Qt, and the count of their dark pixels
        // is the target for the procedure's hatching.
        p.setClipPath(inside);
        QPen pen(Qt::black);
        pen.setCosmetic(true);
        p.setPen(pen);
        // Stepping a point by (-d, +d) moves it d × √2 = 0.01 across the lines of slope 1.
        const double d = 0.01 / std::sqrt(2.0);
        int s = 1;
        // s is the corner with the largest x - y, where the line y = x + c has its lowest c, so
        // the lines start there and move up through the polygon.
        for (int i = 2; i <= gintGlobalPolygonCount; ++i)
            if (gdouGlobalPolygonX[i] - gdouGlobalPolygonY[i] > gdouGlobalPolygonX[s] - gdouGlobalPolygonY[s])
                s = i;
        for (int k = 1; k < 200; ++k) {
            const double px = gdouGlobalPolygonX[s] - k * d, py = gdouGlobalPolygonY[s] + k * d;
            // Each line reaches one chart unit to either side of its point, so it crosses the
            // whole polygon before the clip.
            p.drawLine(QPointF(Convert_x_to_PicX(px - 1), Convert_y_to_PicY(py - 1)),
                       QPointF(Convert_x_to_PicX(px + 1), Convert_y_to_PicY(py + 1)));
        }
    }
    int expected = 0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
            expected += qGray(reference.pixel(x, y)) < 64;
    const int hatched = pic.HatchedPixels();
    QVERIFY(expected > 1000);
    // The two hatchings may differ in where lines start and in rounding, so their pixel counts
    // need only agree within 10 %.
    QVERIFY2(std::abs(hatched - expected) < expected / 10, qPrintable(QString("%1 of %2").arg(hatched).arg(expected)));
    QCOMPARE(sink.count(), 0);
}

void TstGamutCoverage::hatchingDrawsNothing_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<QString>("message");
    // Fewer than three points, targets 2 and 0, and a NaN point all leave the picture bare; only
    // the NaN point writes a message.
    QTest::newRow("two points") << 3 << 2 << false << QString();
    QTest::newRow("no point") << 4 << 0 << false << QString();
    QTest::newRow("target 2") << 2 << 3 << false << QString();
    QTest::newRow("target 0") << 0 << 3 << false << QString();
    QTest::newRow("a point that is no number") << 3 << 3 << true
        << QString("error in sub PaintTheNTSC_RGB_intersectionPolygon\rpolygon point is not a number");
}

void TstGamutCoverage::hatchingDrawsNothing()
{
    QFETCH(int, target);
    QFETCH(int, points);
    QFETCH(bool, broken);
    QFETCH(QString, message);
    ScriptedMessageSink sink;
    // The run leaves a real overlap polygon. Overriding the count or putting NaN at index 2 then
    // isolates the case under test.
    Run(1, 0, kEBU, {{0.70, 0.30}, {0.20, 0.40}, {0.40, 0.10}});
    gintGlobalPolygonCount = short(points);
    if (broken)
        gdouGlobalPolygonX[2] = std::numeric_limits<double>::quiet_NaN();
    QCOMPARE(HatchPicture(short(target)).HatchedPixels(), 0);
    QCOMPARE(sink.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

QTEST_MAIN(TstGamutCoverage)
#include "tst_gamutcoverage.moc"
