// Chromaticity conversions, colour temperature, Planckian points, BT.709 RGB and the
// nearest-locus wavelength.
#include "colour/ColourTables.h"
#include "colour/modKelvin_calcs.h"
#include "platform/MessageSink.h"

#include <QtTest>
#include <cmath>

namespace {
// x, y of a CIE 1960 u, v point.
void xyOf1960(double u, double v, double& x, double& y)
{
    const double den = 2.0 * u - 8.0 * v + 4.0;
    x = 3.0 * u / den;
    y = 2.0 * v / den;
}
// Absolute-difference test, inclusive at the bound; a tolerance of 0 therefore demands exact
// equality, which the rows that expect exact zeros depend on.
bool near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }
}  // namespace

// QtTest runs the private slots in their declared order, not in the order they are defined below,
// and runs initTestCase before all of them.
class TstKelvin : public QObject {
    Q_OBJECT
private slots:
    // The conversions below read the colorimetry tables, so they are built once before any test
    // row runs.
    void initTestCase() { InitColorimetryTables(); }

    // Each *_data slot adds named rows whose columns the matching slot reads back with QFETCH, in
    // column order.
    void xyToUvp_data();
    void xyToUvp();
    void uvpToXy_data();
    void uvpToXy();
    void uvpToXyOverflowReports();
    void cctAndDuv_data();
    void cctAndDuv();
    void cctOfEveryTablePoint_data();
    void cctOfEveryTablePoint();
    void cctToXy_data();
    void cctToXy();
    void planckianRoundTripFloorsDuv_data();
    void planckianRoundTripFloorsDuv();
    void rgbToXyY_data();
    void rgbToXyY();
    void xyYToRgb_data();
    void xyYToRgb();
    void dominantWavelength_data();
    void dominantWavelength();
    void locusPoints_data();
    void locusPoints();
    void rgbOverflowReports();
    void initTwiceIsHarmless();
};

// Both arrays are pre-filled with 9 so the check proves elements 1..3 are reset to 0 on failure
// while element 0 is left as it was.
void TstKelvin::rgbOverflowReports()
{
    ScriptedMessageSink sink;
    gNTSC_D65_xyY = {9, 9, 9, 9};
    // 1e308 + 1e308 exceeds the double range, so the weighted sums overflow and the function
    // reports the error instead of writing results.
    NTSC_D65_RGB_To_xyY(1e308, 1e308, 1e308);
    QCOMPARE(gNTSC_D65_xyY, (std::array<double, 4>{9, 0, 0, 0}));
    gNTSC_D65_RGB = {9, 9, 9, 9};
    // Y / y is 1e300 / 1e-300 = 1e600, which overflows a double.
    Convert_xyY_To_gNTSC_D65_RGB(0.5, 1e-300, 1e300);
    QCOMPARE(gNTSC_D65_RGB, (std::array<double, 4>{9, 0, 0, 0}));
    // The sink records messages in call order, so the list order must match the two calls above.
    QCOMPARE(sink.texts(), (QStringList{"error in sub NTSC_D65_RGB_To_xyY", "error in sub Convert_xyY_To_gNTSC_D65_RGB"}));
}

void TstKelvin::xyToUvp_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("v");
    QTest::newRow("D65") << 0.3127 << 0.3290 << 0.19783 << 0.46832;
    QTest::newRow("equal energy") << 1.0 / 3.0 << 1.0 / 3.0 << 4.0 / 19.0 << 9.0 / 19.0;
    // The u', v' denominator is -2x + 12y + 3; with x = 1.5 and y = 0 this is -3 + 0 + 3 = 0, and
    // the function yields 0, 0.
    QTest::newRow("denominator 0") << 1.5 << 0.0 << 0.0 << 0.0;
}

void TstKelvin::xyToUvp()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, u);
    QFETCH(double, v);
    QVERIFY(near(Convert_xy_to_u(x, y), u, 5e-6));
    QVERIFY(near(Convert_xy_to_v(x, y), v, 5e-6));
}

void TstKelvin::uvpToXy_data()
{
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("v");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("equal energy") << 4.0 / 19.0 << 9.0 / 19.0 << 1.0 / 3.0 << 1.0 / 3.0;
    QTest::newRow("red") << Convert_xy_to_u(0.64, 0.33) << Convert_xy_to_v(0.64, 0.33) << 0.64 << 0.33;
    // The reverse denominator is 6u - 16v + 12; with u = 0 and v = 0.75 it is 0 - 12 + 12 = 0,
    // which must also give 0, 0.
    QTest::newRow("denominator 0") << 0.0 << 0.75 << 0.0 << 0.0;
}

void TstKelvin::uvpToXy()
{
    QFETCH(double, u);
    QFETCH(double, v);
    QFETCH(double, x);
    QFETCH(double, y);
    ScriptedMessageSink sink;
    QVERIFY(near(Convert_uv_to_x(u, v), x, 1e-12));
    QVERIFY(near(Convert_uv_to_y(u, v), y, 1e-12));
    // A zero denominator yields 0 without any message, unlike the overflow case below, which
    // reports.
    QCOMPARE(sink.count(), 0);
}

void TstKelvin::uvpToXyOverflowReports()
{
    ScriptedMessageSink sink;
    // 6u - 16v with these inputs exceeds the double range; the result is 0 and one message per
    // call carries both inputs.
    QCOMPARE(Convert_uv_to_x(1e308, -1e308), 0.0);
    QCOMPARE(Convert_uv_to_y(1e308, -1e308), 0.0);
    // The numbers in the desktop's form (its exponent "E").
    QCOMPARE(sink.texts(), (QStringList{"error in function Convert_uv_to_x 1E+308  -1E+308",
                                        "error in function Convert_uv_to_y 1E+308  -1E+308"}));
}

void TstKelvin::cctAndDuv_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("cct");
    QTest::addColumn<double>("duv");
    // CCT is compared exactly, so the function rounds it to whole kelvin; duv comes in steps of
    // 0.0001.
    QTest::newRow("D65") << 0.3127 << 0.3290 << 6504.0 << 0.0032;
    QTest::newRow("illuminant A") << 0.44757 << 0.40745 << 2856.0 << 0.0;
    QTest::newRow("equal energy") << 1.0 / 3.0 << 1.0 / 3.0 << 5454.0 << -0.0045;
    QTest::newRow("D50") << 0.3457 << 0.3585 << 5001.0 << 0.0031;
    QTest::newRow("3001 K") << 0.4369 << 0.4041 << 3001.0 << 0.0;
    QTest::newRow("far from the locus, still bracketed") << 0.3 << 0.6 << 6064.0 << 0.0991;
    QTest::newRow("origin") << 0.0 << 0.0 << 0.0 << 0.0;
    // Points that no pair of neighbouring isotemperature lines brackets get 0 for both CCT and
    // duv.
    QTest::newRow("BT.709 red not bracketed") << 0.64 << 0.33 << 0.0 << 0.0;
    QTest::newRow("BT.709 blue not bracketed") << 0.15 << 0.06 << 0.0 << 0.0;
    // Half-way between the 0- and 10-mired points: about 200000 K, capped.
    double x, y;
    // The midpoint of the 0- and 10-mired points is about 5 mired, that is 1e6 / 5 = 200000 K,
    // which the function caps at 99990.
    xyOf1960((0.18006 + 0.18066) / 2, (0.26352 + 0.26589) / 2, x, y);
    QTest::newRow("between rows 1 and 2 is capped") << x << y << 99990.0 << 0.0;
    // A NaN input produces no temperature, only the 0, 0 fallback.
    QTest::newRow("not a number") << double(NAN) << 0.3 << 0.0 << 0.0;
}

void TstKelvin::cctAndDuv()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, cct);
    QFETCH(double, duv);
    // Presetting -1 shows that both globals are written, including on the 0, 0 fallback rows.
    gvarCCT_DegK = -1;
    gdou_duv = -1;
    Convert_xy_to_CCT_duv(x, y);
    QCOMPARE(gvarCCT_DegK, cct);
    QVERIFY2(near(gdou_duv, duv, 1e-12), qPrintable(QString::number(gdou_duv)));
}

void TstKelvin::cctOfEveryTablePoint_data()
{
    // A table point lies on its own isotemperature line: it gets that line's temperature.
    QTest::addColumn<int>("row");
    // Rows are numbered from 1, so each row indexes the table at row - 1.
    for (int row = 1; row <= kRobertsonRowCount; ++row)
        QTest::newRow(qPrintable(QString("row %1").arg(row))) << row;
}

void TstKelvin::cctOfEveryTablePoint()
{
    QFETCH(int, row);
    const RobertsonRow& r = kRobertsonIsotemperatureLines[row - 1];
    double x, y;
    xyOf1960(r.u, r.v, x, y);
    Convert_xy_to_CCT_duv(x, y);
    // A 0-mired line has no finite temperature and is capped; otherwise 1e6 / mired is rounded to
    // the nearest kelvin, e.g. 600 mired gives 1666.67, hence 1667, and any result above 99990 is
    // capped.
    const double expected = r.mired == 0 ? 99990.0 : std::min(99990.0, std::floor(1e6 / r.mired + 0.5));
    QCOMPARE(gvarCCT_DegK, expected);
    // Exactly on the line the distance is 0; rounding in the x,y round trip may leave a
    // hair's breadth below it, which floors to -0.0001.
    QVERIFY2(gdou_duv == 0.0 || gdou_duv == -0.0001, qPrintable(QString::number(gdou_duv)));
    // For these rows the u, v to x, y to u, v round trip is exact, so no negative hair is
    // tolerated.
    if (row == 1 || row == 11 || row == 31)  // these round trips land exactly on the line
        QCOMPARE(gdou_duv, 0.0);
}

void TstKelvin::cctToXy_data()
{
    QTest::addColumn<double>("cct");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("tol");
    QTest::newRow("6504 K") << 6504.0 << 0.31347 << 0.32348 << 5e-6;
    QTest::newRow("2856 K") << 2856.0 << 0.44755 << 0.40744 << 5e-6;
    QTest::newRow("10000 K") << 10000.0 << 0.28063 << 0.28828 << 5e-6;
    QTest::newRow("1667 K, rows 30 and 31") << 1667.0 << 0.56504 << 0.40273 << 5e-6;
    double x, y;
    xyOf1960(0.18066, 0.26589, x, y);
    // 100000 K is exactly 10 mired, a table point, so no interpolation happens and the result must
    // match to 1e-15.
    QTest::newRow("100000 K is the 10-mired point") << 100000.0 << x << y << 1e-15;
    xyOf1960(0.33724, 0.36051, x, y);
    // 1e6 / 600 lands on the last table point; lower temperatures, down to 1 K, keep returning
    // that same point instead of extrapolating.
    QTest::newRow("1666.67 K is the table's last point") << 1e6 / 600.0 << x << y << 1e-15;
    QTest::newRow("1000 K stays at the table's end") << 1000.0 << x << y << 1e-15;
    QTest::newRow("1 K stays at the table's end") << 1.0 << x << y << 1e-15;
    // Zero and negative temperatures yield 0, 0.
    QTest::newRow("0 K has no point") << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("negative has no point") << -6500.0 << 0.0 << 0.0 << 0.0;
}

void TstKelvin::cctToXy()
{
    QFETCH(double, cct);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, tol);
    Convert_CCT_to_xy(cct);
    // On failure the message shows 17 significant digits, enough to tell apart values that differ
    // only in the last bits.
    QVERIFY2(near(gvarPlanck_x, x, tol), qPrintable(QString::number(gvarPlanck_x, 'g', 17)));
    QVERIFY2(near(gdouPlanck_y, y, tol), qPrintable(QString::number(gdouPlanck_y, 'g', 17)));
}

void TstKelvin::planckianRoundTripFloorsDuv_data()
{
    QTest::addColumn<double>("cct");
    QTest::addColumn<double>("duv");
    // The CCT survives the round trip exactly, but the recomputed duv can fall a hair below 0 and
    // floor to -0.0001; at 2856 K it stays 0.
    QTest::newRow("6504 K") << 6504.0 << -0.0001;
    QTest::newRow("1667 K") << 1667.0 << -0.0001;
    QTest::newRow("2856 K") << 2856.0 << 0.0;
}

void TstKelvin::planckianRoundTripFloorsDuv()
{
    QFETCH(double, cct);
    QFETCH(double, duv);
    Convert_CCT_to_xy(cct);
    Convert_xy_to_CCT_duv(gvarPlanck_x, gdouPlanck_y);
    QCOMPARE(gvarCCT_DegK, cct);
    QCOMPARE(gdou_duv, duv);
}

void TstKelvin::rgbToXyY_data()
{
    QTest::addColumn<double>("R");
    QTest::addColumn<double>("G");
    QTest::addColumn<double>("B");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("Y");
    QTest::addColumn<double>("tol");
    // The three primaries' Y values sum to 0.212671 + 0.71516 + 0.072169 = 1.0, so white maps to Y
    // = 1 at the D65 white point.
    QTest::newRow("white") << 1.0 << 1.0 << 1.0 << 0.31273 << 0.32903 << 1.0 << 5e-6;
    QTest::newRow("red") << 1.0 << 0.0 << 0.0 << 0.64 << 0.33 << 0.212671 << 5e-5;
    QTest::newRow("green") << 0.0 << 1.0 << 0.0 << 0.30 << 0.60 << 0.71516 << 5e-5;
    QTest::newRow("blue") << 0.0 << 0.0 << 1.0 << 0.15 << 0.06 << 0.072169 << 5e-5;
    QTest::newRow("black") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // A negative X input gives 0 for x, y and Y.
    QTest::newRow("negative X") << -1.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TstKelvin::rgbToXyY()
{
    QFETCH(double, R);
    QFETCH(double, G);
    QFETCH(double, B);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, Y);
    QFETCH(double, tol);
    // The results sit at indices 1..3 as x, y, Y; index 0 is never checked here.
    gNTSC_D65_xyY = {9, 9, 9, 9};
    NTSC_D65_RGB_To_xyY(R, G, B);
    QVERIFY(near(gNTSC_D65_xyY[1], x, tol));
    QVERIFY(near(gNTSC_D65_xyY[2], y, tol));
    // Y is a plain weighted sum, so it is held to 1e-12, while x and y are held to the printed
    // precision of the expected values.
    QVERIFY(near(gNTSC_D65_xyY[3], Y, 1e-12));
}

void TstKelvin::xyYToRgb_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("Y");
    QTest::addColumn<double>("R");
    QTest::addColumn<double>("G");
    QTest::addColumn<double>("B");
    QTest::newRow("D65") << 0.3127 << 0.3290 << 1.0 << 0.99985 << 1.00001 << 1.00032;
    // y = 0, Y = 0 and x above 1 each give 0 for all three channels.
    QTest::newRow("y = 0") << 0.3 << 0.0 << 1.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("Y = 0") << 0.3 << 0.3 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("x above 1") << 1.2 << 0.3 << 1.0 << 0.0 << 0.0 << 0.0;
}

void TstKelvin::xyYToRgb()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, Y);
    QFETCH(double, R);
    QFETCH(double, G);
    QFETCH(double, B);
    gNTSC_D65_RGB = {9, 9, 9, 9};
    Convert_xyY_To_gNTSC_D65_RGB(x, y, Y);
    QVERIFY(near(gNTSC_D65_RGB[1], R, 5e-6));
    QVERIFY(near(gNTSC_D65_RGB[2], G, 5e-6));
    QVERIFY(near(gNTSC_D65_RGB[3], B, 5e-6));
    // The conversion must also leave the input Y in slot 3 of the xyY array.
    QCOMPARE(gNTSC_D65_xyY[3], Y);
}

void TstKelvin::dominantWavelength_data()
{
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("nm");
    QTest::addColumn<double>("duv");
    // The rows are turned into u', v' through the function under test, so each expected wavelength
    // belongs to the same coordinates the call receives.
    const auto xy = [](const char* name, double x, double y, int nm, double duv) {
        QTest::newRow(name) << Convert_xy_to_u(x, y) << Convert_xy_to_v(x, y) << nm << duv;
    };
    // D65 is given directly as the u', v' from the xyToUvp rows.
    QTest::newRow("D65") << 0.19783 << 0.46832 << 572 << 0.10065;
    xy("BT.709 red", 0.64, 0.33, 607, 0.00969);
    xy("BT.709 green", 0.30, 0.60, 554, 0.01780);
    xy("BT.709 blue", 0.15, 0.06, 468, 0.02999);
    xy("illuminant A", 0.44757, 0.40745, 580, 0.03670);
}

void TstKelvin::dominantWavelength()
{
    QFETCH(double, u);
    QFETCH(double, v);
    QFETCH(int, nm);
    QFETCH(double, duv);
    Calc_DominantWavelength_nm_duv(u, v);
    // The wavelength is that of the nearest locus point, and duv is the distance to it.
    QCOMPARE(int(gintDominantWavelength_nm), nm);
    QVERIFY2(near(gdouDominantWavelength_duv, duv, 1e-5), qPrintable(QString::number(gdouDominantWavelength_duv)));
}

void TstKelvin::locusPoints_data()
{
    QTest::addColumn<double>("wavelength");
    QTest::addColumn<int>("nm");
    QTest::addColumn<double>("duv");
    // A point taken from the locus itself must return its own wavelength at zero distance; 385 nm
    // is the exception, whose nearest match is 400 nm at distance 0.00126.
    QTest::newRow("380") << 380.0 << 380 << 0.0;
    QTest::newRow("550") << 550.0 << 550 << 0.0;
    QTest::newRow("720") << 720.0 << 720 << 0.0;
    QTest::newRow("730") << 730.0 << 730 << 0.0;
    QTest::newRow("385 folds back to 400") << 385.0 << 400 << 0.00126;
}

void TstKelvin::locusPoints()
{
    QFETCH(double, wavelength);
    QFETCH(int, nm);
    QFETCH(double, duv);
    double u, v;
    Get_uvp_OfSpectralLocus_nm(wavelength, u, v);
    Calc_DominantWavelength_nm_duv(u, v);
    QCOMPARE(int(gintDominantWavelength_nm), nm);
    QVERIFY2(near(gdouDominantWavelength_duv, duv, 1e-5), qPrintable(QString::number(gdouDominantWavelength_duv)));
}

void TstKelvin::initTwiceIsHarmless()
{
    // A second initialisation must not disturb the tables: the D65 CCT is unchanged and slot 0 of
    // the runtime table still holds 0 for both mired and u.
    InitColorimetryTables();
    InitColorimetryTables();
    Convert_xy_to_CCT_duv(0.3127, 0.3290);
    QCOMPARE(gvarCCT_DegK, 6504.0);
    QCOMPARE(gRobertsonCCTTable.mired[0], 0.0);
    QCOMPARE(gRobertsonCCTTable.u[0], 0.0);
}

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstKelvin)
#include "tst_kelvin.moc"
