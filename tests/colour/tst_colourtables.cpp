// The built-in colour data: the CIE 1931 five-decimal table against the program's
// expected totals and spot values, the 10-nm spectral locus taken from it, and
// Robertson's table.
#include "colour/ColourTables.h"
#include "colour/modKelvin_calcs.h"

#include <QtTest>
#include <cmath>

class TstColourTables : public QObject {
    Q_OBJECT
private slots:
    // The locus and Robertson tests read tables that are built here, once, before any test.
    void initTestCase() { InitColorimetryTables(); }

    void cmfCoversEveryNanometre();
    void cmfValuesHaveFiveDecimals();
    void cmfRowsSumAsWritten();
    void cmfTotals_data();
    void cmfTotals();
    void cmfSpotValues_data();
    void cmfSpotValues();
    void locusComesFromTheTenNanometreRows_data();
    void locusComesFromTheTenNanometreRows();
    void locusRowsOutsideTheRangeStayZero();
    void robertsonTable_data();
    void robertsonTable();
    void robertsonMiredStepsAndSlopes();
    void robertsonGivesD65();
};

void TstColourTables::cmfCoversEveryNanometre()
{
    // 351 rows cover 380 to 730 nm inclusive, and row i holds 380 + i nm.
    QCOMPARE(int(kCie1931Cmf1nm.size()), 351);
    for (int i = 0; i < kCieCmfRowCount; ++i)
        QCOMPARE(kCie1931Cmf1nm[i].nm, 380 + i);
}

void TstColourTables::cmfValuesHaveFiveDecimals()
{
    for (const CieCmfRow& r : kCie1931Cmf1nm) {
        for (double v : {r.xbar, r.ybar, r.zbar}) {
            // A value with at most five decimals, times 100000, lies within 1e-6 of a whole
            // number; for example, 0.00423 gives 423.
            const double scaled = v * 100000.0;
            QVERIFY2(std::fabs(scaled - std::round(scaled)) < 1e-6, qPrintable(QString::number(r.nm)));
            QVERIFY(v >= 0.0);
        }
    }
}

void TstColourTables::cmfRowsSumAsWritten()
{
    // Within 1e-6 in double and in single precision, as the loaders check.
    for (const CieCmfRow& r : kCie1931Cmf1nm) {
        QVERIFY2(std::fabs(r.xbar + r.ybar + r.zbar - r.sum) <= 1e-6, qPrintable(QString::number(r.nm)));
        // Each term is rounded to float before adding, so a row must still match its written sum
        // after every value loses precision.
        const float s = float(r.xbar) + float(r.ybar) + float(r.zbar);
        QVERIFY2(std::fabs(s - float(r.sum)) <= float(1e-6), qPrintable(QString::number(r.nm)));
    }
}

// The 1-nm totals run from 380 to 730. The 4-nm totals stop at 728, the last 4-nm step at or below
// 730 (380 + 4 × 87).
void TstColourTables::cmfTotals_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("lastNm");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::newRow("1 nm, 380-730") << 1 << 730 << 106.83514 << 106.84852 << 106.84504;
    QTest::newRow("4 nm, 380-728") << 4 << 728 << 26.70907 << 26.71205 << 26.71344;
}

void TstColourTables::cmfTotals()
{
    QFETCH(int, step);
    QFETCH(int, lastNm);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    double sx = 0, sy = 0, sz = 0;
    for (int nm = 380; nm <= lastNm; nm += step) {
        sx += CieCmfRowAt(nm).xbar;
        sy += CieCmfRowAt(nm).ybar;
        sz += CieCmfRowAt(nm).zbar;
    }
    QVERIFY2(std::fabs(sx - x) <= 1e-6, qPrintable(QString::number(sx, 'f', 8)));
    QVERIFY2(std::fabs(sy - y) <= 1e-6, qPrintable(QString::number(sy, 'f', 8)));
    QVERIFY2(std::fabs(sz - z) <= 1e-6, qPrintable(QString::number(sz, 'f', 8)));
}

// Each row's three values and its written sum; for example, at 555 nm: 0.51205 + 1.0 + 0.00575 =
// 1.5178.
void TstColourTables::cmfSpotValues_data()
{
    QTest::addColumn<int>("nm");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("sum");
    QTest::newRow("380") << 380 << 0.00136 << 0.00003 << 0.00645 << 0.00784;
    QTest::newRow("390, x-bar 0.00423") << 390 << 0.00423 << 0.00012 << 0.02005 << 0.0244;
    QTest::newRow("555") << 555 << 0.51205 << 1.0 << 0.00575 << 1.5178;
    QTest::newRow("600") << 600 << 1.0622 << 0.631 << 0.0008 << 1.694;
    QTest::newRow("700") << 700 << 0.01135 << 0.0041 << 0.0 << 0.01545;
    QTest::newRow("730") << 730 << 0.00144 << 0.00052 << 0.0 << 0.00196;
}

void TstColourTables::cmfSpotValues()
{
    QFETCH(int, nm);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    QFETCH(double, sum);
    const CieCmfRow& r = CieCmfRowAt(nm);
    QCOMPARE(r.xbar, x);
    QCOMPARE(r.ybar, y);
    QCOMPARE(r.zbar, z);
    QCOMPARE(r.sum, sum);
}

void TstColourTables::locusComesFromTheTenNanometreRows_data()
{
    QTest::addColumn<int>("nm");
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("v");
    QTest::newRow("380") << 380 << 0.25709 << 0.01276;
    QTest::newRow("730") << 730 << 0.62338 << 0.50649;
}

void TstColourTables::locusComesFromTheTenNanometreRows()
{
    QFETCH(int, nm);
    QFETCH(double, u);
    QFETCH(double, v);
    // The locus tables are indexed by wavelength / 10, so 380 nm is index 38 and 730 nm is index
    // 73.
    const int i = nm / 10;
    QVERIFY(std::fabs(gSpectralLocusTable.uvp[i][0] - u) <= 5e-6);
    QVERIFY(std::fabs(gSpectralLocusTable.uvp[i][1] - v) <= 5e-6);
    // Every 10-nm row is the chromaticity of the table row at that wavelength.
    for (int w = 380; w <= 730; w += 10) {
        const CieCmfRow& r = CieCmfRowAt(w);
        // x and y are x-bar and y-bar over the row's sum of all three, compared exactly.
        const double S = r.xbar + r.ybar + r.zbar;
        QCOMPARE(gSpectralLocusTable.xy[w / 10][0], r.xbar / S);
        QCOMPARE(gSpectralLocusTable.xy[w / 10][1], r.ybar / S);
    }
}

void TstColourTables::locusRowsOutsideTheRangeStayZero()
{
    // Indices 0, 1 and 37 fall below 380 nm (37 stands for 370 nm), so they hold no locus point.
    for (int i : {0, 1, 37}) {
        QCOMPARE(gSpectralLocusTable.xy[i][0], 0.0);
        QCOMPARE(gSpectralLocusTable.uvp[i][1], 0.0);
    }
}

void TstColourTables::robertsonTable_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("mired");
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("v");
    QTest::addColumn<double>("t");
    // Columns: the row, its mired value, u, v, and the slope t.
    QTest::newRow("row 1") << 1 << 0.0 << 0.18006 << 0.26352 << -0.24341;
    QTest::newRow("row 11") << 11 << 100.0 << 0.19032 << 0.29326 << -0.47888;
    QTest::newRow("row 20, 325 mired") << 20 << 325.0 << 0.24792 << 0.34655 << -2.4681;
    QTest::newRow("row 31") << 31 << 600.0 << 0.33724 << 0.36051 << -116.45;
}

void TstColourTables::robertsonTable()
{
    QFETCH(int, row);
    QFETCH(double, mired);
    QFETCH(double, u);
    QFETCH(double, v);
    QFETCH(double, t);
    const RobertsonCCTTable& T = gRobertsonCCTTable;
    QCOMPARE(T.mired[row], mired);
    QCOMPARE(T.u[row], u);
    QCOMPARE(T.v[row], v);
    QCOMPARE(T.t[row], t);
}

void TstColourTables::robertsonMiredStepsAndSlopes()
{
    const RobertsonCCTTable& T = gRobertsonCCTTable;
    QCOMPARE(T.mired[0], 0.0);
    QCOMPARE(T.t[0], 0.0);
    // Rows 1 to 11 step by 10 mired from 0 to 100, and rows 12 to 31 by 25 from 125 to 600; for
    // example, row 20 gives 100 + 25 × 9 = 325. Row 0 stays zero.
    for (int i = 1; i <= 31; ++i)
        QCOMPARE(T.mired[i], i <= 11 ? 10.0 * (i - 1) : 100.0 + 25.0 * (i - 11));
    // No two neighbouring rows share a slope.
    for (int i = 2; i <= 31; ++i)
        QVERIFY(T.t[i] != T.t[i - 1]);
}

void TstColourTables::robertsonGivesD65()
{
    // The result is left in the global gvarCCT_DegK, not returned.
    Convert_xy_to_CCT_duv(0.3127, 0.3290);
    QCOMPARE(gvarCCT_DegK, 6504.0);
}

QTEST_MAIN(TstColourTables)
#include "tst_colourtables.moc"
