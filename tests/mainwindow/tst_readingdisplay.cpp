// The main window's reading display, display-mode buttons and white-spec verdict, driven
// through the window's own procedures and read back through its controls.
#include "colour/modDrawCIE.h"
#include "colour/modKelvin_calcs.h"
#include "link/modHeadReadings.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "link/frmSetupQColorimeter.h"
#include "mainwindow/afrmMain.h"
#include "platform/Controls.h"
#include "platform/ForeColor.h"
#include "platform/MessageSink.h"
#include "platform/Shape.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <cmath>
#include <limits>

// Registers CalMatrix with Qt's meta-type system, so valueTexts_data can add a CalMatrix column
// and valueTexts can QFETCH it back from each row.
Q_DECLARE_METATYPE(CalMatrix)

namespace {

// The white spec used throughout: entries 1 to 3 are the white's X, Y and Z, as hueOnTheAxes reads
// them. Entry 4 is the chromaticity tolerance that chartRule overrides. With Y = 100 and the 5 in
// entry 5, chartRule expects readings of 95 and 105 to fail on luminance and 104.99 to pass.
const WhiteSpecRecord kD65{0, 95.047, 100, 108.883, 0.005, 5};
// Raw readings that are not numbers or are infinite; the rows that use them expect "---" rather
// than a converted value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Maps a view-mode number to its radio button, so geViewMode values and buttons can be compared
// one to one; mode must lie in 0 to 6.
QRadioButton* ModeButton(afrmMain& f, int mode)
{
    // The order follows geViewMode: 0 xyY, 1 u'v'Y, 2 RGB, 3 Tc duv Y, 4 nm, 5 L*a*b*, 6 L*Hc, as
    // the captions checked in valueTexts and modeButtonsSetCaptionsAndCharts bear out.
    return std::array<QRadioButton*, 7>{f.opt_xyY, f.opt_uvY, f.opt_RGB, f.opt_KduvY, f.opt_nm, f.opt_Lab,
                                        f.Btn_LHc}[mode];
}

} // namespace

// Each case sets the globals the window reads, calls one of its procedures, and reads the result
// back from the controls. init restores every global a case may change.
class TestReadingDisplay : public QObject {
    Q_OBJECT
    afrmMain& f() { return MainForm(); }

    // Chooses a display mode as a user would, before the window counts as loaded, so
    // the choice itself shows nothing.
    void ChooseMode(int mode)
    {
        // With the loaded flag down, a click changes the mode, captions and charts but draws no
        // values. Cases that want the redraw raise the flag themselves afterwards, as
        // toleranceModeSwitchesTheView and modeButtonWhileMeasuringOnlyEmpties do.
        gbooMainFormLoaded = false;
        ModeButton(f(), mode)->click();
        // Checks that the click really reached geViewMode, so the case's later checks rest on the
        // intended mode.
        QCOMPARE(geViewMode, long(mode));
    }
    // Feeds one reading in the form the head's reply leaves it: the raw X, Y, Z globals, then the
    // parsed note, then the display procedure.
    void Show(double X, double Y, double Z)
    {
        gdouRawX = X;
        gdouRawY = Y;
        gdouRawZ = Z;
        NoteHeadReadingParsed();   // as the reply's parser does before the values are shown
        // Multiplies the raw values by gA before showing them. With the half matrix, the doubled
        // reading 190.094, 200, 217.766 therefore shows exactly as D65 does.
        f().MatrixMultiplyAndPrintxyYToScreen();
    }
    // The three value boxes, in screen order; in the RGB mode that order is R, B, G.
    QStringList Texts() { return {f().txbVal1->text(), f().txbVal2->text(), f().txbVal3->text()}; }
    QStringList Captions() { return {f().lblVal1->text(), f().lblVal2->text(), f().lblVal3->text()}; }

private slots:
    void initTestCase()
    {
        // Gives the run its own settings and files, so nothing from another run changes the
        // results.
        UseTemporaryEnvironment();
        // US English makes the decimal point a dot and the digit grouping a comma, as in
        // "1,234.5". The expected texts hold only under this locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Loads the colorimetry tables before any case converts a reading.
        InitColorimetryTables();
    }
    void init()
    {
        gbooMainFormLoaded = false;
        gbooContinuousMeasure = false;
        gbooStartupPauseOver = false;
        // Identity matrices let the raw XYZ of a row reach the display unchanged.
        gA = kIdentityMatrix;
        gD = kIdentityMatrix;
        // The spec from the cal file and the spec in use both start as D65; specValidity zeroes
        // one or the other of them.
        gC = gdouCurrentlyUsedWhiteSpec = kD65;
        // Chromaticity is shown only from Y = 0.2 upward; chromaticityColour and the black rows of
        // valueTexts test the two sides of this value.
        gdouMinY_ForShowing_xy = 0.2;
        // Precision 1: chromaticity gets three decimals and Y = 100 one decimal, as in "0.313" and
        // "100.0".
        gintDispPrecisionVal = 1;
        gbooShowBlackYnegative = false;
        gboo_fLmode = false;
        gdouLuminanceUnitFactor = 1.0;
        // RGB style 1 shows percentages; style 0 shows fractions, as the two RGB rows of
        // valueTexts show.
        geRGBmode = 1;
        // Graph mode 1 is the big chart, the one labForcesTheBigChart expects L*a*b* to force.
        geGraphMode = 1;
        // Tolerance mode 0 is the box and 1 the circle, as the rows of chartRule use them.
        geToleranceMode = 0;
        // With this false, marks shows that MarkNoPass only turns the text red and leaves it
        // unchanged.
        gbooPositiveY_SinceHookup = true;
        f().SetNits_fL_to_fL(false);
        // Derives the spec's x, y and u', v' from the D65 values just set, so the verdict cases
        // compare against D65.
        f().Calculate_xy_uv_global_spec_values_after_gC_loaded();
        // Going through u'v'Y first means the xyY choice is a real switch, so each case starts
        // from xyY with the xy chart type.
        ChooseMode(1);
        ChooseMode(0);
    }

    // Raw XYZ x matrix x view mode: the value boxes' texts, captions and unit label.
    void valueTexts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<CalMatrix>("matrix");
        QTest::addColumn<QList<double>>("raw");        // X, Y, Z
        QTest::addColumn<QList<int>>("options");      // precision, RGB style, fL
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("unit");            // "" when the unit label is hidden

        // The matrices, white and captions shared by many rows.
        const CalMatrix I = kIdentityMatrix;
        const CalMatrix half = Mat({0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5});
        const QList<double> d65{95.047, 100, 108.883};
        const QStringList xyY{"x", "y", "Y"};
        // For D65, x = 95.047 / 303.93 = 0.3127, shown as "0.313". The chromaticity boxes pad with
        // three blanks and the luminance box with two.
        QTest::newRow("xyY") << 0 << I << d65 << QList<int>{1, 1, 0}
                             << QStringList{"0.313   ", "0.329   ", "100.0  "} << xyY << "cd/m2";
        QTest::newRow("xyY through a matrix") << 0 << half << QList<double>{190.094, 200, 217.766} << QList<int>{1, 1, 0}
                                              << QStringList{"0.313   ", "0.329   ", "100.0  "} << xyY << "cd/m2";
        // Precision 2 adds a fourth decimal to chromaticity and a second to Y. Precision 0 in the
        // next row keeps three decimals on chromaticity and drops Y's.
        QTest::newRow("xyY, two extra decimals") << 0 << I << d65 << QList<int>{2, 1, 0}
                                                 << QStringList{"0.3127   ", "0.3290   ", "100.00  "} << xyY << "cd/m2";
        QTest::newRow("xyY, no extra decimal") << 0 << I << d65 << QList<int>{0, 1, 0}
                                               << QStringList{"0.313   ", "0.329   ", "100  "} << xyY << "cd/m2";
        // In fL, 100 cd/m2 / 3.4262591 = 29.186, shown as "29.19", and the unit label reads "fL"
        // followed by two blanks.
        QTest::newRow("fL") << 0 << I << d65 << QList<int>{1, 1, 1}
                            << QStringList{"0.313   ", "0.329   ", "29.19  "} << xyY << "fL  ";
        // x = 1234.5 / 3703.5 = 0.333, and Y gets the comma grouping from the locale set in
        // initTestCase.
        QTest::newRow("digit grouping") << 0 << I << QList<double>{1234.5, 1234.5, 1234.5} << QList<int>{1, 1, 0}
                                        << QStringList{"0.333   ", "0.333   ", "1,234.5  "} << xyY << "cd/m2";
        // The number of Y decimals depends on the value itself: 50 shows two decimals, 50.1 one,
        // and 2 three. Y = 50.1 also moves y to 50.1 / 150.1 = 0.334.
        QTest::newRow("luminance 50") << 0 << I << QList<double>{50, 50, 50} << QList<int>{1, 1, 0}
                                      << QStringList{"0.333   ", "0.333   ", "50.00  "} << xyY << "cd/m2";
        QTest::newRow("luminance 50.1") << 0 << I << QList<double>{50, 50.1, 50} << QList<int>{1, 1, 0}
                                        << QStringList{"0.333   ", "0.334   ", "50.1  "} << xyY << "cd/m2";
        QTest::newRow("luminance 2") << 0 << I << QList<double>{2, 2, 2} << QList<int>{1, 1, 0}
                                     << QStringList{"0.333   ", "0.333   ", "2.000  "} << xyY << "cd/m2";
        // No light: Y = 0 is below the 0.2 threshold, so x and y read "---" with five blanks,
        // while Y still shows "0.000".
        QTest::newRow("black") << 0 << I << QList<double>{0, 0, 0} << QList<int>{1, 1, 0}
                               << QStringList{"---     ", "---     ", "0.000  "} << xyY << "cd/m2";
        QTest::newRow("below the threshold") << 0 << I << QList<double>{0.1, 0.1, 0.1} << QList<int>{1, 1, 0}
                                             << QStringList{"---     ", "---     ", "0.100  "} << xyY << "cd/m2";
        // u' = 4x / (-2x + 12y + 3) = 1.2508 / 6.3226 = 0.198, and v' = 9y / 6.3226 = 0.468.
        QTest::newRow("u'v'Y") << 1 << I << d65 << QList<int>{1, 1, 0}
                               << QStringList{"0.198   ", "0.468   ", "100.0  "} << QStringList{"u'", "v'", "Y"} << "cd/m2";
        QTest::newRow("Tc duv Y") << 3 << I << d65 << QList<int>{1, 1, 0}
                                  << QStringList{"6500   ", "0.003   ", "100.0  "} << QStringList{"Tc", "duv", "Y"} << "cd/m2";
        // Unlike x and y in the "below the threshold" row, Tc and duv are still shown when Y = 0.1
        // is under the threshold.
        QTest::newRow("Tc duv Y below the threshold") << 3 << I << QList<double>{0.095047, 0.1, 0.108883}
                                                      << QList<int>{1, 1, 0} << QStringList{"6500   ", "0.003   ", "0.100  "}
                                                      << QStringList{"Tc", "duv", "Y"} << "cd/m2";
        // The duv of illuminant A rounds to zero but keeps its sign, "-0.000".
        QTest::newRow("Tc of illuminant A") << 3 << I << QList<double>{109.85, 100, 35.585} << QList<int>{1, 1, 0}
                                            << QStringList{"2860   ", "-0.000   ", "100.0  "} << QStringList{"Tc", "duv", "Y"}
                                            << "cd/m2";
        // x = 0.1, y = 0.05 is far from the Planckian locus, so Tc and duv read "---"; Y = 5 shows
        // two decimals.
        QTest::newRow("Tc off the chart") << 3 << I << QList<double>{10, 5, 85} << QList<int>{1, 1, 0}
                                          << QStringList{"---     ", "---     ", "5.00  "} << QStringList{"Tc", "duv", "Y"}
                                          << "cd/m2";
        // With the identity matrix the reading 50, 80, 20 shows as 50.0%, 20.0%, 80.0%: box 2
        // takes the third raw value and box 3 the second. The unit label is hidden.
        QTest::newRow("RGB percent") << 2 << I << QList<double>{50, 80, 20} << QList<int>{1, 1, 0}
                                     << QStringList{"50.0%  ", "20.0%  ", "80.0%  "} << QStringList{"R%", "B%", "G%"} << "";
        // The fractions divide by the sum 150: 50 / 150 = 0.333, 20 / 150 = 0.133 and 80 / 150 =
        // 0.533.
        QTest::newRow("RGB fractions") << 2 << I << QList<double>{50, 80, 20} << QList<int>{1, 0, 0}
                                       << QStringList{"0.333  ", "0.133  ", "0.533  "} << QStringList{"Rfr", "Bfr", "Gfr"}
                                       << "";
        // These values sum to 0, and every box reads "---" instead of a quotient by zero.
        QTest::newRow("RGB fractions of no light") << 2 << I << QList<double>{0.5, -0.5, 0} << QList<int>{1, 0, 0}
                                                   << QStringList{"---     ", "---     ", "---     "}
                                                   << QStringList{"Rfr", "Bfr", "Gfr"} << "";
        // Y / Yw = 0.5 gives f = 0.7937, so L* = 116 x 0.7937 - 16 = 76.07. a* = 500 x (0.8073 -
        // 0.7937) = 6.78, and b* = 200 x (0.7937 - 0.7715) = 4.44.
        QTest::newRow("L*a*b*") << 5 << I << QList<double>{50, 50, 50} << QList<int>{1, 1, 0}
                                << QStringList{"76.07  ", "6.78  ", "4.44  "} << QStringList{"L*", "a*", "b*"} << "";
        QTest::newRow("L*a*b* of the white") << 5 << I << d65 << QList<int>{1, 1, 0}
                                             << QStringList{"100.00  ", "0.00  ", "0.00  "} << QStringList{"L*", "a*", "b*"}
                                             << "";
        // The same reading in polar form: H = atan2(4.44, 6.78) = 33.23 degrees, and c =
        // sqrt(6.78^2 + 4.44^2) = 8.10.
        QTest::newRow("L*Hc") << 6 << I << QList<double>{50, 50, 50} << QList<int>{1, 1, 0}
                              << QStringList{"76.07  ", "33.23  ", "8.10  "} << QStringList{"L*", "H", "c"} << "";
        QTest::newRow("L*Hc of the white") << 6 << I << d65 << QList<int>{1, 1, 0}
                                           << QStringList{"100.00  ", "0.00  ", "0.00  "} << QStringList{"L*", "H", "c"} << "";
        // A single non-number among X, Y and Z blanks all three boxes, even though Y = 10 on its
        // own is a valid value.
        QTest::newRow("not a number") << 0 << I << QList<double>{kNaN, 10, 10} << QList<int>{1, 1, 0}
                                      << QStringList{"---     ", "---     ", "---     "} << xyY << "cd/m2";
        QTest::newRow("infinite") << 0 << I << QList<double>{kInf, kInf, kInf} << QList<int>{1, 1, 0}
                                  << QStringList{"---     ", "---     ", "---     "} << xyY << "cd/m2";
        // A luminance too large for its box reads "---", while the chromaticity, 1/3, is still
        // shown.
        QTest::newRow("too wide") << 0 << I << QList<double>{1e300, 1e300, 1e300} << QList<int>{1, 1, 0}
                                  << QStringList{"0.333   ", "0.333   ", "---     "} << xyY << "cd/m2";
        // With X not a number, only the first two boxes read "---" here; the third shows "0.00".
        QTest::newRow("L*a*b* not a number") << 5 << I << QList<double>{kNaN, 50, 50} << QList<int>{1, 1, 0}
                                             << QStringList{"---     ", "---     ", "0.00  "}
                                             << QStringList{"L*", "a*", "b*"} << "";
    }
    void valueTexts()
    {
        QFETCH(int, mode);
        QFETCH(CalMatrix, matrix);
        QFETCH(QList<double>, raw);
        QFETCH(QList<int>, options);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, captions);
        QFETCH(QString, unit);
        // The options go in before the mode is chosen, so the mode's captions and unit label are
        // set with them in force.
        gintDispPrecisionVal = options[0];
        geRGBmode = options[1];
        f().SetNits_fL_to_fL(options[2] == 1);
        ChooseMode(mode);
        // The matrix goes in after the mode and just before the reading, so the reading passes
        // through it.
        gA = matrix;
        Show(raw[0], raw[1], raw[2]);
        QCOMPARE(Texts(), texts);
        QCOMPARE(Captions(), captions);
        // The unit label is hidden exactly in the modes whose rows give an empty unit (RGB and
        // L*a*b*).
        QCOMPARE(f().lbl_fL_cd->isHidden(), unit.isEmpty());
        if (!unit.isEmpty())
            QCOMPARE(f().lbl_fL_cd->text(), unit);
        // Show must leave the flag that says a reading reached the display.
        QCOMPARE(gbooNewReadingShown, true);
    }

    // The grey colour from the threshold up to five times it; hidden below it.
    void chromaticityColour_data()
    {
        QTest::addColumn<double>("Y");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<long>("colour");
        // From the 0.2 threshold up to 1.0, five times the threshold, the chromaticity text is
        // grey. At 1.0 it takes the normal button-text colour. Below the threshold the boxes are
        // hidden, and the colour column is unused.
        QTest::newRow("just below") << 0.1999 << false << 0L;
        QTest::newRow("at the threshold") << 0.2 << true << kSysScrollBar;
        QTest::newRow("between") << 0.9 << true << kSysScrollBar;
        QTest::newRow("five times") << 1.0 << true << kSysButtonText;
    }
    void chromaticityColour()
    {
        QFETCH(double, Y);
        QFETCH(bool, shown);
        QFETCH(long, colour);
        // A shown reading first, so the hidden row proves that a low Y actively hides the markers
        // and boxes rather than leaving them as they were.
        Show(10, 10, 10);   // a normal reading first
        Show(Y, Y, Y);
        QCOMPARE(gbooChromaticityShown, shown);
        QCOMPARE(f().shpVal1Slider->isHidden(), !shown);
        QCOMPARE(f().shpVal2Slider->isHidden(), !shown);
        if (shown) {
            for (QWidget* w : {(QWidget*)f().txbVal1, (QWidget*)f().txbVal2, (QWidget*)f().TextDegK_or_x,
                               (QWidget*)f().Text_duv_or_y})
                QCOMPARE(ForeColor(w), colour);
            QCOMPARE(f().txbVal1->text(), QString("0.333   "));
        } else {
            // Below the threshold the box holds the not-shown text instead of a number.
            QCOMPARE(f().txbVal1->text(), kNotShownText);
        }
    }

    void colourTemperatureRounding_data()
    {
        QTest::addColumn<double>("cct");
        QTest::addColumn<double>("duv");
        QTest::addColumn<QString>("K");
        QTest::addColumn<QString>("D");
        // Tc rounds to the nearest ten kelvin with halves going up: 6544 gives 6540 and 6545 gives
        // 6550. duv rounds to three decimals, so -0.0049 gives -0.005.
        QTest::newRow("6544 K") << 6544.0 << 0.0032 << "6540   " << "0.003   ";
        QTest::newRow("6545 K") << 6545.0 << -0.0049 << "6550   " << "-0.005   ";
        // The accepted range is open at both ends: 501 and 49999 show as 500 and 50000, while 500
        // and 50000 themselves give "---".
        QTest::newRow("501 K") << 501.0 << 0.0 << "500   " << "0.000   ";
        QTest::newRow("500 K") << 500.0 << 0.0 << "---     " << "---     ";
        QTest::newRow("50000 K") << 50000.0 << 0.0 << "---     " << "---     ";
        QTest::newRow("49999 K") << 49999.0 << 0.0 << "50000   " << "0.000   ";
        // A duv of magnitude 1, the 99990 K cap and the 999 duv returned for parallel lines are
        // all refused, and both texts read "---".
        QTest::newRow("duv 1") << 6500.0 << 1.0 << "---     " << "---     ";
        QTest::newRow("duv -1") << 6500.0 << -1.0 << "---     " << "---     ";
        QTest::newRow("cap") << 99990.0 << 0.0 << "---     " << "---     ";
        QTest::newRow("parallel lines") << 6500.0 << 999.0 << "---     " << "---     ";
    }
    void colourTemperatureRounding()
    {
        QFETCH(double, cct);
        QFETCH(double, duv);
        QFETCH(QString, K);
        QFETCH(QString, D);
        QString k, d;
        // The call returns true only when it wrote numbers. Every "---" pair starts with "-", so
        // those rows expect false.
        QCOMPARE(ColourTemperatureTexts(cct, duv, k, d), !K.startsWith("-"));
        QCOMPARE(k, K);
        QCOMPARE(d, D);
    }

    // The secondary read-out is written in every mode.
    void colourTemperatureReadout()
    {
        // L*a*b* does not use Tc in its boxes, yet the secondary read-out still gets Tc and duv
        // with their " K" and " duv" suffixes.
        ChooseMode(5);
        Show(95.047, 100, 108.883);
        QCOMPARE(f().TextDegK_or_x->text(), QString("6500   K"));
        QCOMPARE(f().Text_duv_or_y->text(), QString("0.003   duv"));
        // The off-locus reading turns both suffixed read-outs to "---".
        Show(10, 5, 85);
        QCOMPARE(f().TextDegK_or_x->text(), QString("---     K"));
        QCOMPARE(f().Text_duv_or_y->text(), QString("---     duv"));
    }

    void smallNegativesBecomeZero_data()
    {
        QTest::addColumn<bool>("keepNegative");
        QTest::addColumn<double>("raw");
        QTest::addColumn<double>("shown");
        // Negatives of -0.005 become 0 unless gbooShowBlackYnegative is set; -0.01 and below stay,
        // so -0.01 itself is kept.
        QTest::newRow("-0.005") << false << -0.005 << 0.0;
        QTest::newRow("-0.01 stays") << false << -0.01 << -0.01;
        QTest::newRow("-0.02 stays") << false << -0.02 << -0.02;
        QTest::newRow("-0.005 kept") << true << -0.005 << -0.005;
    }
    void smallNegativesBecomeZero()
    {
        QFETCH(bool, keepNegative);
        QFETCH(double, raw);
        QFETCH(double, shown);
        gbooShowBlackYnegative = keepNegative;
        Show(raw, raw, raw);
        QCOMPARE(gdou_cor_X, shown);
        QCOMPARE(gdou_cor_Y, shown);
        QCOMPARE(gdou_cor_Z, shown);
        QCOMPARE(gsin_cor_L, shown);
        // Even with all three values negative, x stays a proportion: -0.01 / -0.03 = 1/3.
        QVERIFY(gsin_cor_x >= 0 && gsin_cor_x <= 1);
    }

    // The hue is the full-circle angle in every quadrant.
    void hueAngle_data()
    {
        QTest::addColumn<QList<double>>("raw");
        QTest::addColumn<QStringList>("texts");
        // Y = 40 of Yw = 100 gives L* = 69.47 in every row. Only the signs of a* and b* change,
        // and the hue goes round 0 to 360 rather than -180 to 180.
        QTest::newRow("a* > 0, b* > 0") << QList<double>{40, 40, 20} << QStringList{"69.47  ", "79.42  ", "34.25  "};
        QTest::newRow("a* < 0, b* > 0") << QList<double>{30, 40, 20} << QStringList{"69.47  ", "129.72  ", "43.77  "};
        QTest::newRow("a* < 0, b* < 0") << QList<double>{20, 40, 80} << QStringList{"69.47  ", "205.00  ", "78.35  "};
        QTest::newRow("a* > 0, b* < 0") << QList<double>{60, 40, 70} << QStringList{"69.47  ", "337.35  ", "65.57  "};
    }
    void hueAngle()
    {
        QFETCH(QList<double>, raw);
        QFETCH(QStringList, texts);
        ChooseMode(6);
        Show(raw[0], raw[1], raw[2]);
        QCOMPARE(Texts(), texts);
    }

    void hueOnTheAxes()
    {
        double t = 0, r = 0;
        // On an axis the hue is 0, 90, 180 or 270 degrees and L and c are kept.
        struct Case { double a, b, H; };
        // One case per axis direction, then a* < 0 again with b* given as -0.0. Each case must
        // yield its axis angle exactly, give or take 1e-6.
        for (Case c : {Case{10, 0, 0}, Case{0, 10, 90}, Case{-10, 0, 180}, Case{0, -10, 270}, Case{-10, -0.0, 180}}) {
            // X, Z giving the wanted a*, b* at Y = Yw (f(Y/Yw) = 1).
            const double fx = 1 + c.a / 500, fz = 1 - c.b / 200;
            // Y = Yw = 100 makes L* = 100, and since one of a* and b* is 0, c is the other's
            // magnitude, 10.
            double X = fx * fx * fx * kD65[1], Y = 100, Z = fz * fz * fz * kD65[3];
            f().ConvertXYZ_to_Lab_and_LHc(X, Y, Z);
            QVERIFY2(std::fabs(gdouLHc_H - c.H) < 1e-6, qPrintable(QString::number(gdouLHc_H)));
            QVERIFY(std::fabs(gdouLHc_L - 100) < 1e-9);
            QVERIFY(std::fabs(gdouLHc_c - 10) < 1e-6);
        }
        // Above the threshold the true cube root is used: 8 gives 2.
        t = 8;
        f().CubeRootForLab(t, r);
        QCOMPARE(r, 2.0);
        // At the threshold 0.008856 itself, the linear branch 7.787 t + 16/116 applies, not the
        // cube root.
        t = 0.008856;
        f().CubeRootForLab(t, r);
        QCOMPARE(r, 7.787 * 0.008856 + 16.0 / 116.0);
        // A white of 0 gives zeros.
        gdouCurrentlyUsedWhiteSpec[2] = 0;
        double X = 50, Y = 50, Z = 50;
        f().ConvertXYZ_to_Lab_and_LHc(X, Y, Z);
        QCOMPARE(QList<double>({gdouL_star, gdou_a_star, gdou_b_star, gdouLHc_L, gdouLHc_H, gdouLHc_c}),
                 QList<double>({0, 0, 0, 0, 0, 0}));
    }

    // Switching to fL while idle redraws the last reading; the stored Y stays in cd/m2.
    void footLambertsRedisplayAtOnce()
    {
        // Switching units redraws the last reading at once: 100 cd/m2 becomes 29.19 fL, and the
        // spec caption follows.
        Show(50, 100, 50);
        QCOMPARE(f().txbVal3->text(), QString("100.0  "));
        f().SetNits_fL_to_fL(true);
        QCOMPARE(f().txbVal3->text(), QString("29.19  "));
        QCOMPARE(f().LabelMainFormWhiteSpec3->text(), QString("Y fL"));
        // Only the display is scaled; the stored luminance and the unit factor 1 / 3.4262591 keep
        // the reading itself in cd/m2.
        QCOMPARE(gsin_cor_L, 100.0);
        QCOMPARE(gdouLuminanceUnitFactor, 1 / 3.4262591);
        f().SetNits_fL_to_fL(false);
        QCOMPARE(f().txbVal3->text(), QString("100.0  "));
        QCOMPARE(f().LabelMainFormWhiteSpec3->text(), QString("Y cd/m2"));
    }

    void specChromaticity()
    {
        ScriptedMessageSink sink;
        f().Calculate_xy_uv_global_spec_values_after_gC_loaded();
        // The spec's x is Xw / (Xw + Yw + Zw) = 95.047 / 303.93.
        QCOMPARE(gsin_x_spec, 95.047 / 303.93);
        QCOMPARE(gsin_u_spec, Convert_xy_to_u(gsin_x_spec, gsin_y_spec));
        // With an all-zero spec in use, the calculation warns once and switches continuous
        // measuring off.
        gdouCurrentlyUsedWhiteSpec = {0, 0, 0, 0, 0.005, 5};
        gbooContinuousMeasure = true;
        f().Calculate_xy_uv_global_spec_values_after_gC_loaded();
        QCOMPARE(sink.texts(), QStringList{"White Point or Color Spec of the Cal Matrix is not yet loaded. Press Measure "
                                           "to Download from the Colorimeter."});
        QVERIFY(!gbooContinuousMeasure);
    }

    // ---- verdict ----

    void marks()
    {
        // Without a positive Y since hook-up, MarkNoPass only recolours the text and does not
        // clear the pass flag's text.
        f().txtPassNoPass->setText("old");
        gbooPositiveY_SinceHookup = false;
        f().MarkNoPass();
        QCOMPARE(f().txtPassNoPass->text(), QString("old"));   // only turned red
        QCOMPARE(ForeColor(f().txtPassNoPass), kNoPassColour);
        QVERIFY(!gbooMarkedPass);
        gbooPositiveY_SinceHookup = true;
        // The luminance markers are set to another colour first, so the check shows that MarkPass
        // paints both of them 0xFF00.
        f().shpVal3Slider->setFillColor(255);
        f().MarkPass();
        QCOMPARE(f().txtPassNoPass->text(), QString("Good White Balance"));
        QCOMPARE(ForeColor(f().txtPassNoPass), 0x8000L);
        QCOMPARE(f().shpVal3Slider->fillColor(), 0xFF00L);
        QCOMPARE(f().shpVal3Slider2->fillColor(), 0xFF00L);
        QVERIFY(gbooMarkedPass);
        // No pass writes the red 0xFF text but leaves the markers as MarkPass set them.
        f().MarkNoPass();
        QCOMPARE(f().txtPassNoPass->text(), QString("Not Balanced White"));
        QCOMPARE(ForeColor(f().txtPassNoPass), 0xFFL);
        QCOMPARE(f().shpVal3Slider->fillColor(), 0xFF00L);   // the luminance markers keep theirs
    }

    // The chart rule: strictly inside the box or circle and within the Y tolerance.
    void chartRule_data()
    {
        QTest::addColumn<long>("toleranceMode");
        QTest::addColumn<double>("dx");    // chromaticity offset from the spec, x (or u')
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("Y");
        QTest::addColumn<long>("dot");
        QTest::addColumn<QString>("text");
        const double t = 0.0625;   // exact in binary, so the boundary is exact
        // The chromaticity half-width is t, and Y must lie strictly within 5 percent of 100. The
        // dot colour follows chromaticity alone, while the text needs both, so Y = 105 keeps a
        // 0x8000 dot with the "Not Balanced White" text.
        QTest::newRow("on the spec") << 0L << 0.0 << 0.0 << 100.0 << 0x8000L << "Good White Balance";
        QTest::newRow("inside the box") << 0L << 0.0 << -0.0624 << 104.99 << 0x8000L << "Good White Balance";
        QTest::newRow("x on the box edge") << 0L << t << 0.0 << 100.0 << 0xFFL << "Not Balanced White";
        QTest::newRow("y on the box edge") << 0L << 0.0 << -t << 100.0 << 0xFFL << "Not Balanced White";
        QTest::newRow("Y at the tolerance") << 0L << 0.0 << 0.0 << 105.0 << 0x8000L << "Not Balanced White";
        QTest::newRow("Y at minus the tolerance") << 0L << 0.0 << 0.0 << 95.0 << 0x8000L << "Not Balanced White";
        QTest::newRow("circle, inside") << 1L << 0.05 << 0.0 << 100.0 << 0x8000L << "Good White Balance";
        // The point 0.05, 0.05 lies inside the box, but at sqrt(0.005) = 0.0707 it is outside the
        // circle of radius 0.0625.
        QTest::newRow("circle, corner of the box") << 1L << 0.05 << 0.05 << 100.0 << 0xFFL << "Not Balanced White";
        QTest::newRow("circle, on the edge") << 1L << t << 0.0 << 100.0 << 0xFFL << "Not Balanced White";
        // Tolerance mode 2 gives no shape: the result is 0 and the text is left alone whatever the
        // reading.
        QTest::newRow("no tolerance shape") << 2L << 1.0 << 1.0 << 0.0 << 0L << "untouched";
    }
    void chartRule()
    {
        QFETCH(long, toleranceMode);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, Y);
        QFETCH(long, dot);
        QFETCH(QString, text);
        // Entry 4 of the spec in use is the tolerance that chartRule_data calls t.
        gdouCurrentlyUsedWhiteSpec[4] = 0.0625;
        geToleranceMode = toleranceMode;
        // The xy and u'v' pairs get the same values, so the same offset is seen whichever pair the
        // tolerance mode uses.
        gsin_x_spec = gsin_u_spec = 0.3125;
        gsin_y_spec = gsin_v_spec = 0.3125;
        gsin_cor_x = gsin_cor_u = 0.3125 + dx;
        gsin_cor_y = gsin_cor_v = 0.3125 + dy;
        gsin_cor_L = Y;
        f().txtPassNoPass->setText("untouched");
        // Starts false, so a passing row proves the call set it.
        gboo_xy_Pass = false;
        QCOMPARE(PassFailColorOfReading(), dot);
        QCOMPARE(f().txtPassNoPass->text(), text);
        // gboo_xy_Pass is checked only when a shape exists, and it follows the dot colour, not the
        // text.
        if (dot != 0)
            QCOMPARE(gboo_xy_Pass, dot == 0x8000);
    }

    void specValidity_data()
    {
        QTest::addColumn<int>("zeroInFile");      // index of gC set to 0, or 0
        QTest::addColumn<int>("zeroInUse");       // index of the spec in use set to 0, or 0
        QTest::addColumn<bool>("pauseOver");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("stops");
        QTest::addColumn<bool>("nameCleared");
        const QStringList notCommunicating{"The Colorimeter is not yet communicating on a comm port.  Verify the "
                                           "connections,\rand the comm port selection and press the Measure button."};
        QTest::newRow("valid") << 0 << 0 << true << true << QStringList{} << false << false;
        // A zero tolerance in the cal file's spec reports that the colorimeter is not
        // communicating and stops measuring, but only after the start-up pause. During the pause
        // the same spec is refused silently.
        QTest::newRow("file tolerance 0") << 4 << 0 << true << false << notCommunicating << true << false;
        QTest::newRow("file tolerance 0 in the pause") << 4 << 0 << false << false << QStringList{} << false << false;
        // A zero Y in the spec in use is refused without a message. After the pause it also stops
        // measuring and clears the cal file name.
        QTest::newRow("spec in use 0") << 0 << 2 << true << false << QStringList{} << true << true;
        QTest::newRow("spec in use 0 in the pause") << 0 << 2 << false << false << QStringList{} << false << false;
    }
    void specValidity()
    {
        QFETCH(int, zeroInFile);
        QFETCH(int, zeroInUse);
        QFETCH(bool, pauseOver);
        QFETCH(bool, valid);
        QFETCH(QStringList, messages);
        QFETCH(bool, stops);
        QFETCH(bool, nameCleared);
        ScriptedMessageSink sink;
        if (zeroInFile)
            gC[zeroInFile] = 0;
        if (zeroInUse)
            gdouCurrentlyUsedWhiteSpec[zeroInUse] = 0;
        gbooStartupPauseOver = pauseOver;
        gbooContinuousMeasure = true;
        // A non-empty name lets the case see whether the check clears it.
        f().txtCurrentMainFormCalFileName->setText("Panel A");
        QCOMPARE(f().AreSpecValuesValid(), valid);
        QCOMPARE(sink.texts(), messages);
        QCOMPARE(gbooContinuousMeasure, !stops);
        QCOMPARE(f().txtCurrentMainFormCalFileName->text().isEmpty(), nameCleared);
    }

    // The chromaticity view follows the tolerance shape; other views stay and redisplay.
    void toleranceModeSwitchesTheView_data()
    {
        QTest::addColumn<int>("fromMode");
        QTest::addColumn<long>("toleranceMode");
        QTest::addColumn<int>("toMode");
        QTest::addColumn<bool>("shownAgain");
        // Choosing the circle while xyY is shown switches to u'v'Y, and the box while u'v'Y
        // switches back to xyY. Both redraw the reading. The box while xyY changes nothing and
        // draws nothing; RGB and L*a*b* stay and redraw.
        QTest::newRow("circle while xyY") << 0 << 1L << 1 << true;
        QTest::newRow("box while u'v'Y") << 1 << 0L << 0 << true;
        QTest::newRow("box while xyY") << 0 << 0L << 0 << false;
        QTest::newRow("circle while RGB") << 2 << 1L << 2 << true;
        QTest::newRow("circle while L*a*b*") << 5 << 1L << 5 << true;
    }
    void toleranceModeSwitchesTheView()
    {
        QFETCH(int, fromMode);
        QFETCH(long, toleranceMode);
        QFETCH(int, toMode);
        QFETCH(bool, shownAgain);
        ChooseMode(fromMode);
        // Redrawing needs the window to count as loaded; the box is emptied first, so any text
        // seen afterwards comes from the redraw.
        gbooMainFormLoaded = true;
        Show(50, 80, 20);
        f().txbVal1->clear();
        geToleranceMode = toleranceMode;
        f().PrintToleranceMode();
        QCOMPARE(geViewMode, long(toMode));
        QVERIFY(ModeButton(f(), toMode)->isChecked());
        QCOMPARE(!f().txbVal1->text().isEmpty(), shownAgain);
        gbooMainFormLoaded = false;
    }

    void luxInTheFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fLBefore");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("fLAfter");
        // A blank followed by "lux", in any case, sets the unit to Lux and turns fL off.
        // "PanelLux" without the blank keeps cd/m2, and a plain name keeps fL as it was.
        QTest::newRow(" Lux") << "Panel Lux" << true << "Lux" << false;
        QTest::newRow(" LUX") << "Panel LUX" << false << "Lux" << false;
        QTest::newRow(" lux") << "A lux meter" << false << "Lux" << false;
        QTest::newRow("Lux without a blank") << "PanelLux" << false << "cd/m2" << false;
        QTest::newRow("plain, fL kept") << "Panel A" << true << "fL  " << true;
    }
    void luxInTheFileName()
    {
        QFETCH(QString, name);
        QFETCH(bool, fLBefore);
        QFETCH(QString, unit);
        QFETCH(bool, fLAfter);
        f().SetNits_fL_to_fL(fLBefore);
        f().WriteThisStringInto_txtCurrentMainFormCalFileName(name);
        QCOMPARE(f().txtCurrentMainFormCalFileName->text(), name);
        QCOMPARE(f().lbl_fL_cd->text(), unit);
        QCOMPARE(gboo_fLmode, fLAfter);
    }

    void panelCaptions()
    {
        // Type 2 gives the Color Spec wording on every caption; type 1 gives the White Spec
        // wording.
        geColorOrMonoDisplayTypeForCal = 2;
        f().SetWhitePoint_or_ColorSpec_Captions();
        QCOMPARE(f().LabelWhitePointLearn->text(), QString("Learn New Color Spec"));
        QCOMPARE(f().LabelLargeWhiteSpec->text(), QString("Color Spec"));
        QCOMPARE(f().btnPrintCurrentlyUsedWhiteValues->text(), QString("Tell Current Color Spec"));
        QCOMPARE(f().BtnLearnWhiteSpec->text(), QString("New Temporary Color"));
        QCOMPARE(f().btnUseWhiteSpecFromHead->text(), QString("Restore Cal File Spec"));
        QVERIFY(f().LabelExplainTempWhitePoint->text().startsWith("A Temporary Color Spec Value is useful"));
        QVERIFY(f().LabelExplainTempWhitePoint->text().endsWith("will load the normal Cal File Color Spec."));
        geColorOrMonoDisplayTypeForCal = 1;
        f().SetWhitePoint_or_ColorSpec_Captions();
        QCOMPARE(f().LabelWhitePointLearn->text(), QString("Learn New White Spec"));
        QCOMPARE(f().LabelExplainTempWhitePoint->text(),
                 QString("A Temporary White Spec Value is useful for field adjustment in making other displays match "
                         "a reference display.   With the Test Panel Menu Item or other method, create a 100% White "
                         "Field on the Reference Display. The measurement taken by pressing the button below will be "
                         "used as a temporary 100% White Spec. The Restore button will load the normal Cal File White "
                         "Spec."));
    }

    void whiteSpecBoxes()
    {
        // While the white spec is locked, typing into its boxes marks nothing as edited.
        gbooWhiteSpecUnlockedForEdit = false;
        gbooWhiteSpecFieldEdited = {};
        f().TextWhiteSpec3->setText("90");
        QVERIFY(!gbooWhiteSpecFieldEdited[3]);
        gbooWhiteSpecUnlockedForEdit = true;
        f().TextWhiteSpecTolerance1->setText("0.01");
        f().TextWhiteSpecFileName->setText("Mine");
        // Once unlocked, only the tolerance box's entry 4 and the file-name flag are marked.
        QCOMPARE(gbooWhiteSpecFieldEdited, (std::array<bool, 6>{false, false, false, false, true, false}));
        QVERIFY(gbooWhiteSpecFileNameEdited);
        // In the Tc panel a new temperature resets duv, locked or not.
        gbooWhiteSpecUnlockedForEdit = false;
        // The Tc mode shows the spec as Tc and duv, display mode 1.
        ChooseMode(3);
        QCOMPARE(geWhiteSpecDisplayMode, 2L - 1);
        f().TextWhiteSpec2->setText("0.0050");
        // A new temperature resets duv to "0.000" even while locked, and the locked duv box takes
        // no focus.
        f().TextWhiteSpec1->setText("5000");
        QCOMPARE(f().TextWhiteSpec2->text(), QString("0.000"));
        QCOMPARE(f().TextWhiteSpec2->focusPolicy(), Qt::NoFocus);
        gbooWhiteSpecUnlockedForEdit = true;
        ChooseMode(0);
        QCOMPARE(f().TextWhiteSpec2->focusPolicy(), Qt::StrongFocus);
        // In the xyY panel a new x makes the y box read 0.3290, the D65 spec's y: 100 / 303.93.
        f().TextWhiteSpec1->setText("0.31");
        QCOMPARE(f().TextWhiteSpec2->text(), QString("0.3290"));
        gbooWhiteSpecUnlockedForEdit = false;
    }

    // ---- display-mode buttons ----

    void modeButtonsSetCaptionsAndCharts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<long>("rgbStyle");
        QTest::addColumn<long>("chartBefore");
        QTest::addColumn<QStringList>("specCaptions");
        QTest::addColumn<QStringList>("sliderCaptions");
        QTest::addColumn<long>("chartAfter");
        QTest::addColumn<long>("specDisplay");
        // The chart type follows the mode and, for some modes, the previous chart. RGB fractions
        // and Tc keep u'v' when coming from it, and Tc, nm and RGB percent coming from a*b* take
        // the xy chart. L*a*b* and L*Hc always take a*b*, their slider captions following the
        // previous xy or u'v' choice.
        QTest::newRow("xyY") << 0 << 1L << 2L << QStringList{"x", "y", "Y"} << QStringList{"x", "y", "Y", "Y"} << 0L << 0L;
        QTest::newRow("u'v'Y") << 1 << 1L << 0L << QStringList{"x", "y", "Y"} << QStringList{"u'", "v'", "Y", "Y"} << 1L << 0L;
        QTest::newRow("RGB percent from a*b*") << 2 << 1L << 2L << QStringList{"Xw", "Yw", "Zw"}
                                               << QStringList{"R/G", "B/G", "G%", "G%"} << 0L << 2L;
        QTest::newRow("RGB fractions") << 2 << 0L << 1L << QStringList{"x", "y", "Y"}
                                       << QStringList{"Rfr", "Bfr", "Gfr", "Gfr"} << 1L << 0L;
        QTest::newRow("Tc on u'v'") << 3 << 1L << 1L << QStringList{"Tc", "duv", "Y"} << QStringList{"u'", "v'", "Y", "Y"}
                                    << 1L << 1L;
        QTest::newRow("Tc from a*b*") << 3 << 1L << 2L << QStringList{"Tc", "duv", "Y"} << QStringList{"x", "y", "Y", "Y"}
                                      << 0L << 1L;
        QTest::newRow("nm from a*b*") << 4 << 1L << 2L << QStringList{"Xw", "Yw", "Zw"} << QStringList{"x", "y", "Y", "Y"}
                                      << 0L << 2L;
        QTest::newRow("L*a*b*") << 5 << 1L << 0L << QStringList{"Xw", "Yw", "Zw"} << QStringList{"x", "y", "Y", "Y"} << 2L << 2L;
        QTest::newRow("L*Hc") << 6 << 1L << 1L << QStringList{"Xw", "Yw", "Zw"} << QStringList{"u'", "v'", "Y", "Y"}
                              << 2L << 2L;
    }
    void modeButtonsSetCaptionsAndCharts()
    {
        QFETCH(int, mode);
        QFETCH(long, rgbStyle);
        QFETCH(long, chartBefore);
        QFETCH(QStringList, specCaptions);
        QFETCH(QStringList, sliderCaptions);
        QFETCH(long, chartAfter);
        QFETCH(long, specDisplay);
        // xyY saves the xy chart type (0) and u'v'Y the u'v' type (1); L*a*b* afterwards gives
        // type 2.
        ChooseMode(chartBefore == 1 ? 1 : 0);   // the saved chart type
        if (chartBefore == 2)
            ChooseMode(5);
        QCOMPARE(geCurrentCIExy_uv_ab_graph_mode, chartBefore);
        geRGBmode = rgbStyle;
        ChooseMode(mode);
        QCOMPARE(geCurrentCIExy_uv_ab_graph_mode, chartAfter);
        QCOMPARE(geWhiteSpecDisplayMode, specDisplay);
        QCOMPARE((QStringList{f().LabelMainFormWhiteSpec1->text(), f().LabelMainFormWhiteSpec2->text(),
                              f().LabelMainFormWhiteSpec3->text()}),
                 specCaptions);
        QCOMPARE((QStringList{f().lblSliderVal1->text(), f().lblSliderVal2->text(), f().lblSliderVal3->text(),
                              f().lblSlider2Val3->text()}),
                 sliderCaptions);
    }

    void labForcesTheBigChart()
    {
        // The magnified chart is graph mode 2.
        f().btn_CIE_MagnifiedChart->click();
        QCOMPARE(geGraphMode, 2L);
        // L*a*b* forces the big chart and hides the other three chart buttons. Returning to xyY
        // shows them again but stays on the big chart.
        ChooseMode(5);
        QCOMPARE(geGraphMode, 1L);
        QVERIFY(f().btn_CIE_BigChart->isChecked());
        for (QWidget* b : {(QWidget*)f().btn_CIE_MagnifiedChart, (QWidget*)f().btn_CIE_BarChart, (QWidget*)f().btnCIE_ThreeChart})
            QVERIFY(b->isHidden());
        ChooseMode(0);
        for (QWidget* b : {(QWidget*)f().btn_CIE_MagnifiedChart, (QWidget*)f().btn_CIE_BarChart, (QWidget*)f().btnCIE_ThreeChart})
            QVERIFY(!b->isHidden());
        QCOMPARE(geGraphMode, 1L);
        // The button of the chosen mode is the one drawn in bold.
        QVERIFY(f().opt_xyY->font().bold());
        QVERIFY(!f().opt_uvY->font().bold());
        ChooseMode(1);
        QVERIFY(f().opt_uvY->font().bold());
        QVERIFY(!f().opt_xyY->font().bold());
    }

    // The chosen display mode reads bold, and no other, whether a click or the code (the
    // start-up's restore, the setup) chose it.
    void chosenModeReadsBold()
    {
        for (int mode = 0; mode < 7; ++mode) {
            for (bool byCode : {false, true}) {
                // Starting from another mode makes each choice a real change: xyY starts from Tc,
                // every other mode from xyY.
                ChooseMode(mode == 0 ? 3 : 0);
                // Selecting through the code path with an empty callback must set the bold font
                // just as a click does.
                if (byCode)
                    SelectOption(ModeButton(f(), mode), [] {});
                else
                    ModeButton(f(), mode)->click();
                for (int i = 0; i < 7; ++i)
                    QVERIFY2(ModeButton(f(), i)->font().bold() == (i == mode),
                             qPrintable(QStringLiteral("mode %1, button %2").arg(mode).arg(i)));
            }
        }
    }

    // While measuring a mode button relabels and empties the boxes; the next reading fills them.
    void modeButtonWhileMeasuringOnlyEmpties()
    {
        // The reading shown before measuring starts, which is what the RGB redraw later shows.
        Show(50, 80, 20);
        gbooMainFormLoaded = true;
        gbooContinuousMeasure = true;
        // While measuring continuously, a mode button sets the new captions but empties the boxes
        // rather than converting the old reading.
        f().opt_uvY->click();
        QCOMPARE(Texts(), (QStringList{"", "", ""}));
        QCOMPARE(Captions(), (QStringList{"u'", "v'", "Y"}));
        gbooContinuousMeasure = false;
        // Once measuring stops, a mode button converts the last reading at once.
        f().opt_RGB->click();
        QCOMPARE(Texts(), (QStringList{"50.0%  ", "20.0%  ", "80.0%  "}));   // redisplayed at once
        gbooMainFormLoaded = false;
    }

    void verdictBoxDoubleClickOpensTheSetupWindow()
    {
        ScriptedMessageSink sink;
        QString opened;
        // Records the class of the next modal window and closes it, so the double-click does not
        // block the case.
        OnNextModal([&](QWidget* w) {
            opened = w->metaObject()->className();
            w->close();
        });
        QTest::mouseDClick(f().txtPassNoPass, Qt::LeftButton);
        QCOMPARE(opened, QString("frmSetupQColorimeter"));
        // Closing the setup window clears its open flag.
        QVERIFY(!gbooFrmSetupQColorimeterIsOpen);
    }

    void secondaryReadoutAndColourView()
    {
        f().showTduv2(false);
        QVERIFY(f().LabelTduv2->isHidden() && f().TextDegK_or_x->isHidden() && f().Text_duv_or_y->isHidden());
        f().showTduv2(true);
        QVERIFY(!f().LabelTduv2->isHidden() && !f().TextDegK_or_x->isHidden() && !f().Text_duv_or_y->isHidden());
        // Hides the value boxes, unit label, mode frame, spec frame, verdict and chart together.
        f().HideColorMeasurementDisplay();
        for (QWidget* w : {(QWidget*)f().txbVal1, (QWidget*)f().lbl_fL_cd, (QWidget*)f().frmDispMode,
                           (QWidget*)f().FrameWhiteSpec, (QWidget*)f().txtPassNoPass, (QWidget*)f().picCIE})
            QVERIFY(w->isHidden());
        gbooShowOKwindow = true;
        geGraphMode = 1;
        ChooseMode(5);
        // A stale text lets the case see that showing the display empties the boxes.
        f().txbVal1->setText("stale");
        f().ShowColorMeasurementDisplay();
        QVERIFY(f().txbVal1->text().isEmpty() && !f().txbVal1->isHidden());
        // In L*a*b* the display comes back without the luminance unit; in xyY it comes back with
        // it.
        QVERIFY(f().lbl_fL_cd->isHidden());   // no luminance unit in L*a*b*
        for (QWidget* w : {(QWidget*)f().frmDispMode, (QWidget*)f().txtPassNoPass, (QWidget*)f().picCIE,
                           (QWidget*)f().frameColorTestButtons})
            QVERIFY(!w->isHidden());
        ChooseMode(0);
        f().ShowColorMeasurementDisplay();
        QVERIFY(!f().lbl_fL_cd->isHidden());
        gbooShowOKwindow = false;
    }
};

QTEST_MAIN(TestReadingDisplay)
#include "tst_readingdisplay.moc"
