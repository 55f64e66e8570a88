// Calibration matrices from measured and reference readings, and the white-normalised
// RGB-percent matrix.
#include "calmake/FormCalFileMakeGeneral.h"
#include "link/modCalibCalculations.h"
#include "platform/MessageSink.h"

#include <QLineEdit>
#include "support/TestSupport.h"

#include <QtTest>
#include <cmath>

// Tests the calibration maths: the matrix that turns measured red, green, blue and white readings
// into reference ones, the white adjustment of primaries, the size check before storing, and the
// matrix that normalises the white spec to 100 % RGB. Each test fills shared globals (gMeasured,
// gRef, gB, the white spec, the black text fields), calls one routine and checks the resulting
// matrices, flags and the messages caught by a ScriptedMessageSink. init resets all of that shared
// state before every test, so no test depends on the order they run in. Sets are indexed from 1:
// red at 1–3, green at 4–6, blue at 7–9, white at 10–12.
Q_DECLARE_METATYPE(CalTargetXYZSet)
Q_DECLARE_METATYPE(CalMatrix)

namespace {

// Expected message texts, kept verbatim because the tests compare them exactly.
const QString kSkipped = QStringLiteral("white adjust skipped.. becaues of a divide by zero");
const QString kTooAlike = QStringLiteral(
    "The measured red, green and blue readings are too nearly alike to make a calibration matrix. Measure them again.");

// Red, green, blue and white as one set; white = the sum of the primaries.
CalTargetXYZSet Set(std::array<double, 3> r, std::array<double, 3> g, std::array<double, 3> b)
{
    // Index 0 is never written and stays zero.
    CalTargetXYZSet s{};
    for (int k = 0; k < 3; ++k) {
        s[1 + k] = r[k];
        s[4 + k] = g[k];
        s[7 + k] = b[k];
        // Making white the exact sum of the primaries means no white adjustment is needed for such
        // a set.
        s[10 + k] = r[k] + g[k] + b[k];
    }
    return s;
}

// Applies m to each of the four XYZ triples in turn (t = 0..3 covers red, green, blue, white).
CalTargetXYZSet Times(const CalMatrix& m, const CalTargetXYZSet& s)
{
    CalTargetXYZSet out{};
    for (int t = 0; t < 4; ++t)
        ApplyCalMatrix(m, s[1 + 3 * t], s[2 + 3 * t], s[3 + 3 * t], out[1 + 3 * t], out[2 + 3 * t], out[3 + 3 * t]);
    return out;
}


const CalMatrix kIdentity = Mat({1, 0, 0, 0, 1, 0, 0, 0, 1});
// A display's primaries, roughly BT.709 at 100 cd/m2.
const CalTargetXYZSet kDisplay = Set({41.24, 21.26, 1.93}, {35.76, 71.52, 11.92}, {18.05, 7.22, 95.05});

// Relative tolerance per element: with tol 1e-12 and b[i] = 100, a difference up to about 1.01e-10
// still counts as near.
bool MatrixNear(const CalMatrix& a, const CalMatrix& b, double tol)
{
    for (int i = 1; i <= 9; ++i)
        if (std::fabs(a[i] - b[i]) > tol * (1.0 + std::fabs(b[i])))
            return false;
    return true;
}

void SetBlack(const QString& x, const QString& y, const QString& z)
{
    // The black readings are taken from the form's text fields, so tests set black through the
    // form rather than through a global.
    FormCalFileMakeGeneral& f = FormCalFileMakeGeneralInstance();
    f.TextBlackX->setText(x);
    f.TextBlackY->setText(y);
    f.TextBlackZ->setText(z);
}

}  // namespace

class TstCalibMaths : public QObject {
    Q_OBJECT
private slots:
    void init();

    void fourColourMatrices_data();
    void fourColourMatrices();
    void primariesSummingToTwiceTheWhiteAreScaled();
    void monochrome_data();
    void monochrome();
    void collinearReferencePrimariesSkipTheAdjustment();
    void unusableMeasuredPrimariesAreRefused_data();
    void unusableMeasuredPrimariesAreRefused();
    void blackChangesTheMatrixButNotTheReadings();
    void sizeCheck_data();
    void sizeCheck();
    void specMatrixNormalisesToTheWhite_data();
    void specMatrixNormalisesToTheWhite();
    void specMatrixOverflowFailsQuietly();
    void determinant();
};

void TstCalibMaths::init()
{
    // 1 selects the colour (four-colour) path; monochrome tests switch to 2.
    geColorOrMonoDisplayTypeForCal = 1;
    // A successful calculation clears this flag and a failed one leaves it true, so it starts true
    // in each test.
    gbooMakeNewMatrixFromMeas = true;
    gAA = gBB = gB = gD = CalMatrix{};
    gRef = gMeasured = CalTargetXYZSet{};
    gdouCurrentlyUsedWhiteSpec = WhiteSpecRecord{};
    // Empty black fields mean no black correction, which the four-colour tests rely on.
    SetBlack(QString(), QString(), QString());
}

void TstCalibMaths::fourColourMatrices_data()
{
    QTest::addColumn<CalTargetXYZSet>("measured");
    QTest::addColumn<CalMatrix>("correction");  // reference = correction x measured
    QTest::newRow("identity") << kDisplay << kIdentity;
    QTest::newRow("general correction")
        << kDisplay << Mat({1.05, 0.02, -0.01, 0.03, 0.97, 0.004, -0.002, 0.015, 1.1});
    QTest::newRow("scaling only") << kDisplay << Mat({2, 0, 0, 0, 0.5, 0, 0, 0, 4});
}

void TstCalibMaths::fourColourMatrices()
{
    // With red + green + blue = white on both sides no white adjustment takes place,
    // so gAA is exactly the correction that links the readings.
    QFETCH(CalTargetXYZSet, measured);
    QFETCH(CalMatrix, correction);
    ScriptedMessageSink sink;
    gMeasured = measured;
    // Building the reference from the measured set makes the wanted gAA known in advance; its
    // white is then also the sum of its primaries because the mapping is linear.
    gRef = Times(correction, measured);
    const CalTargetXYZSet ref = gRef;

    QVERIFY(MakeCalMatrixFromMeasuredAndRef());
    QCOMPARE(sink.count(), 0);
    QVERIFY(MatrixNear(gAA, correction, 1e-12));
    // The flag is cleared only on success.
    QCOMPARE(gbooMakeNewMatrixFromMeas, false);
    QCOMPARE(gMeasured, measured);
    QCOMPARE(gRef, ref);
    // gBB turns each reference primary into 100 % of itself.
    for (int p = 0; p < 3; ++p) {
        // Each reference primary should come out as 100 in its own channel and 0 in the other two.
        double r, g, b;
        ApplyCalMatrix(gBB, ref[1 + 3 * p], ref[2 + 3 * p], ref[3 + 3 * p], r, g, b);
        const double got[3] = {r, g, b};
        for (int c = 0; c < 3; ++c)
            QVERIFY2(std::fabs(got[c] - (c == p ? 100.0 : 0.0)) < 1e-9, qPrintable(QString::number(got[c])));
    }
}

void TstCalibMaths::primariesSummingToTwiceTheWhiteAreScaled()
{
    CalTargetXYZSet s = kDisplay;
    // Halving the white makes the primaries sum to twice the white.
    for (int k = 10; k <= 12; ++k)
        s[k] /= 2.0;
    gdouWhiteAdjustWork = s;
    QVERIFY(WhiteAdjustPrimaries());
    // The test expects each primary component scaled by 2/3, with tolerance relative to its size,
    // while the white entries stay exactly as given.
    for (int i = 1; i <= 9; ++i)
        QVERIFY(std::fabs(gdouWhiteAdjustWork[i] - s[i] * 2.0 / 3.0) < 1e-12 * std::fabs(s[i]));
    for (int i = 10; i <= 12; ++i)
        QCOMPARE(gdouWhiteAdjustWork[i], s[i]);
}

void TstCalibMaths::monochrome_data()
{
    QTest::addColumn<CalTargetXYZSet>("ref");
    QTest::addColumn<CalTargetXYZSet>("measured");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<CalMatrix>("gAA");
    QTest::addColumn<QStringList>("messages");
    CalTargetXYZSet ref{}, meas{};
    // Only the white entries are set, so both sides have all-zero primaries.
    ref[10] = 80, ref[11] = 84, ref[12] = 90;
    meas[10] = 40, meas[11] = 42, meas[12] = 45;
    // Reference white is twice the measured white channel by channel, so the result is diag(2, 2,
    // 2).
    QTest::newRow("diag(2, 2, 2)") << ref << meas << true << Mat({2, 0, 0, 0, 2, 0, 0, 0, 2}) << QStringList();
    CalTargetXYZSet dark = meas;
    // With measured Y at 0 the X entry is already filled in (2) when the calculation fails at Y,
    // and the rest of the matrix stays zero.
    dark[11] = 0;
    QTest::newRow("white measured Y of 0")
        << ref << dark << false << Mat({2, 0, 0, 0, 0, 0, 0, 0, 0})
        << QStringList{"error in function Make_gAA_Temporary_matrix_from_gMeasured_gRef_Monochrome"};
}

void TstCalibMaths::monochrome()
{
    QFETCH(CalTargetXYZSet, ref);
    QFETCH(CalTargetXYZSet, measured);
    QFETCH(bool, ok);
    QFETCH(CalMatrix, gAA);
    QFETCH(QStringList, messages);
    ScriptedMessageSink sink;
    geColorOrMonoDisplayTypeForCal = 2;
    ::gRef = ref;
    gMeasured = measured;
    QVERIFY(VerifyCalValuesLargeEnoughToStore());  // R, G, B are not size-checked
    // Any messages from the size check are dropped so only the matrix step's messages are
    // compared.
    sink.clear();
    QCOMPARE(MakeCalMatrixFromMeasuredAndRef(), ok);
    QCOMPARE(::gAA, gAA);
    QCOMPARE(sink.texts(), messages);
    if (ok) {
        QCOMPARE(gBB, CalMatrix{});  // all-zero reference primaries give an all-zero gBB
        QCOMPARE(gbooMakeNewMatrixFromMeas, false);
    } else {
        QCOMPARE(gbooMakeNewMatrixFromMeas, true);
    }
}

void TstCalibMaths::collinearReferencePrimariesSkipTheAdjustment()
{
    ScriptedMessageSink sink;
    // Chromaticities (0.5, 0.25), (0.25, 0.5) and their midpoint: exactly on one line.
    gRef = Set({2, 1, 1}, {1, 2, 1}, {3, 3, 2});
    // The white (7, 6, 5) is not the sum (6, 6, 4) of the primaries, so an adjustment would be
    // attempted for the reference.
    gRef[10] = 7, gRef[11] = 6, gRef[12] = 5;
    gMeasured = kDisplay;
    QVERIFY(MakeCalMatrixFromMeasuredAndRef());
    // Once for the readings as they are and once without black.
    QCOMPARE(sink.texts(), (QStringList{kSkipped, kSkipped}));
    // gAA maps each white-adjusted measured primary onto the unadjusted reference one.
    gdouWhiteAdjustWork = gMeasured;
    QVERIFY(WhiteAdjustPrimaries());
    for (int p = 0; p < 3; ++p) {
        double x, y, z;
        ApplyCalMatrix(gAA, gdouWhiteAdjustWork[1 + 3 * p], gdouWhiteAdjustWork[2 + 3 * p],
                       gdouWhiteAdjustWork[3 + 3 * p], x, y, z);
        QVERIFY(std::fabs(x - gRef[1 + 3 * p]) < 1e-9);
        QVERIFY(std::fabs(y - gRef[2 + 3 * p]) < 1e-9);
        QVERIFY(std::fabs(z - gRef[3 + 3 * p]) < 1e-9);
    }
}

void TstCalibMaths::unusableMeasuredPrimariesAreRefused_data()
{
    QTest::addColumn<CalTargetXYZSet>("measured");
    QTest::addColumn<CalTargetXYZSet>("ref");
    QTest::addColumn<QStringList>("messages");
    // A monochrome display measured as a colour one: one chromaticity for all three.
    QTest::newRow("singular: one chromaticity")
        << Set({30, 32, 35}, {60, 64, 70}, {15, 16, 17.5}) << kDisplay << QStringList{kSkipped, kTooAlike};
    // Blue all but the mixture of red and green: the white adjustment still runs.
    QTest::newRow("nearly singular")
        << Set({41.24, 21.26, 1.93}, {35.76, 71.52, 11.92}, {38.5, 46.39, 6.925 + 1e-5}) << kDisplay
        << QStringList{kTooAlike};
    QTest::newRow("blue reads nothing") << Set({41.24, 21.26, 1.93}, {35.76, 71.52, 11.92}, {0, 0, 0}) << kDisplay
                                        << QStringList{"error in function Make_gAA_Temporary_matrix_from_gMeasured_gRef_FourColor"};
    // Reference about 1e303 times the display and measured about 1e-8 times it gives a ratio near
    // 1e311, beyond the largest double (about 1.8e308).
    CalTargetXYZSet huge = kDisplay;
    for (int i = 1; i <= 12; ++i)
        huge[i] *= 1e303;
    CalTargetXYZSet tiny = kDisplay;
    for (int i = 1; i <= 12; ++i)
        tiny[i] *= 1e-8;
    QTest::newRow("result overflows") << tiny << huge
                                      << QStringList{"error in sub Create_gAA_Matrix_from_Invert_X_XC_Matrix_XYZ_format"};
}

void TstCalibMaths::unusableMeasuredPrimariesAreRefused()
{
    QFETCH(CalTargetXYZSet, measured);
    QFETCH(CalTargetXYZSet, ref);
    QFETCH(QStringList, messages);
    ScriptedMessageSink sink;
    gMeasured = measured;
    gRef = ref;
    // A recognisable gBB shows that a refused calculation leaves it untouched.
    gBB = Mat({7, 7, 7, 7, 7, 7, 7, 7, 7});
    QVERIFY(!MakeCalMatrixFromMeasuredAndRef());
    QCOMPARE(sink.texts(), messages);
    QCOMPARE(gMeasured, measured);
    QCOMPARE(gRef, ref);
    QCOMPARE(gBB, Mat({7, 7, 7, 7, 7, 7, 7, 7, 7}));  // nothing new to store
    QCOMPARE(gbooMakeNewMatrixFromMeas, true);
}

void TstCalibMaths::blackChangesTheMatrixButNotTheReadings()
{
    ScriptedMessageSink sink;
    const CalMatrix correction = Mat({1.05, 0.02, -0.01, 0.03, 0.97, 0.004, -0.002, 0.015, 1.1});
    gMeasured = kDisplay;
    gRef = Times(correction, kDisplay);
    for (int i = 1; i <= 12; ++i)
        gRef[i] += 0.2;  // the reference sees some flare the unit does not
    const CalTargetXYZSet meas = gMeasured, ref = gRef;
    QVERIFY(MakeCalMatrixFromMeasuredAndRef());
    const CalMatrix withoutBlack = gAA;

    // The Y field carries extra text around the number; the test expects 0.27 to be read from it.
    SetBlack("0.31", "Y=0.27 cd/m2", "0.45");
    QVERIFY(MakeCalMatrixFromMeasuredAndRef());
    QCOMPARE(sink.count(), 0);
    QCOMPARE(gdouRawMeasBlackY, 0.27);
    // The true black is the raw black through the first-pass matrix, the one made
    // without black above.
    double x, y, z;
    ApplyCalMatrix(withoutBlack, 0.31, 0.27, 0.45, x, y, z);
    QCOMPARE(gdouTrueBlackX, x);
    QCOMPARE(gdouTrueBlackY, y);
    QCOMPARE(gdouTrueBlackZ, z);
    QVERIFY(!MatrixNear(gAA, withoutBlack, 1e-6));
    // Black is applied to working copies only; the stored readings must match exactly.
    QCOMPARE(gMeasured, meas);  // bit for bit
    QCOMPARE(gRef, ref);
}

void TstCalibMaths::sizeCheck_data()
{
    QTest::addColumn<long>("displayType");
    QTest::addColumn<CalTargetXYZSet>("ref");
    QTest::addColumn<CalTargetXYZSet>("measured");
    QTest::addColumn<QString>("message");
    CalTargetXYZSet m = kDisplay;
    // Only the Z of red is tiny (0.001); one small component still passes.
    m[1] = 30, m[2] = 15, m[3] = 0.001;
    QTest::newRow("one small component passes") << 1L << kDisplay << m << QString();
    CalTargetXYZSet r = kDisplay;
    // Blue with X and Y at 0.01 fails although its Z is 50.
    r[7] = 0.01, r[8] = 0.01, r[9] = 50;
    QTest::newRow("blue reference too small") << 1L << r << kDisplay
                                              << "The blue reference value is too small. The file is not stored in the colorimeter.";
    CalTargetXYZSet both = r;
    // Red and blue both fail here; only the red message is expected, showing red is checked and
    // reported first.
    both[1] = both[2] = 0;
    QTest::newRow("red is checked first") << 1L << both << kDisplay
                                          << "The red reference value is too small. The file is not stored in the colorimeter.";
    CalTargetXYZSet w = kDisplay;
    w[10] = w[11] = 0.019;
    QTest::newRow("white measured") << 1L << kDisplay << w
                                    << "The white measured value is too small. The file is not stored in the colorimeter.";
    // The same failing primaries pass with display type 2, because monochrome checks only what it
    // uses.
    QTest::newRow("monochrome skips the primaries") << 2L << both << kDisplay << QString();
}

void TstCalibMaths::sizeCheck()
{
    QFETCH(long, displayType);
    QFETCH(CalTargetXYZSet, ref);
    QFETCH(CalTargetXYZSet, measured);
    QFETCH(QString, message);
    ScriptedMessageSink sink;
    geColorOrMonoDisplayTypeForCal = displayType;
    gRef = ref;
    gMeasured = measured;
    // The check returns true exactly when no message is expected.
    QCOMPARE(VerifyCalValuesLargeEnoughToStore(), message.isEmpty());
    QCOMPARE(sink.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TstCalibMaths::specMatrixNormalisesToTheWhite_data()
{
    QTest::addColumn<CalMatrix>("B");
    QTest::addColumn<CalMatrix>("D");
    QTest::addColumn<bool>("hundreds");
    // D is unused in this row; only the mapping of the white to 100 % is checked.
    QTest::newRow("general") << Mat({0.9, -0.2, -0.15, -0.39, 0.81, 0.002, 0.025, -0.065, 0.36}) << CalMatrix{}
                             << true;
    // Row 1 times (95, 100, 109) is exactly 0: it is divided by 0.0001 instead.
    QTest::newRow("row product 0") << Mat({20, -19, 0, 0, 1, 0, 0, 0, 1})
                                   << Mat({20e6, -19e6, 0, 0, 1, 0, 0, 0, 100.0 / 109.0}) << false;
}

void TstCalibMaths::specMatrixNormalisesToTheWhite()
{
    QFETCH(CalMatrix, B);
    QFETCH(CalMatrix, D);
    QFETCH(bool, hundreds);
    ScriptedMessageSink sink;
    // Entries 95, 100, 109 are the white XYZ used by the normalisation, as the checks below show.
    gdouCurrentlyUsedWhiteSpec = {0, 95, 100, 109, 0.005, 5};
    gB = B;
    // Set false first so the check proves the call sets it.
    gbooLast_gD_CalcOK = false;
    QVERIFY(Verify_gD_CanBeCreatedFrom_gBB_gCC());
    QVERIFY(gbooLast_gD_CalcOK);
    QCOMPARE(sink.count(), 0);
    if (hundreds) {
        double r, g, b;
        ApplyCalMatrix(gD, 95, 100, 109, r, g, b);
        QVERIFY(std::fabs(r - 100) < 1e-12 && std::fabs(g - 100) < 1e-12 && std::fabs(b - 100) < 1e-12);
    } else {
        QVERIFY(MatrixNear(gD, D, 1e-12));
    }
}

void TstCalibMaths::specMatrixOverflowFailsQuietly()
{
    ScriptedMessageSink sink;
    // Row 1 times the white is 1e-10, so 1e300 x 100 / 1e-10 overflows.
    gdouCurrentlyUsedWhiteSpec = {0, 1, 1, 1, 0.005, 5};
    // 1e300 − 1e300 + 1e-10 leaves 1e-10, and 1e300 × 100 / 1e-10 is about 1e312.
    gB = Mat({1e300, -1e300, 1e-10, 0, 1, 0, 0, 0, 1});
    gD = kIdentity;
    // The lower routine reports nothing and keeps the previous gD; only the wrapper called after
    // it shows a message.
    QVERIFY(!ApplySpecMatrixToWhiteSpec());
    QCOMPARE(gbooLast_gD_CalcOK, false);
    QCOMPARE(sink.count(), 0);
    QCOMPARE(gD, kIdentity);
    QVERIFY(!Verify_gD_CanBeCreatedFrom_gBB_gCC());
    QCOMPARE(sink.texts(), QStringList{"error in function Verify_gD_CanBeCreatedFrom_gBB_gCC"});
}

void TstCalibMaths::determinant()
{
    // Cases: identity gives 1, a diagonal gives the product 2·3·4 = 24, rows in arithmetic
    // progression give 0, and swapping two rows gives −1.
    QCOMPARE(Determinant3x3(1, 0, 0, 0, 1, 0, 0, 0, 1), 1.0);
    QCOMPARE(Determinant3x3(2, 0, 0, 0, 3, 0, 0, 0, 4), 24.0);
    QCOMPARE(Determinant3x3(1, 2, 3, 4, 5, 6, 7, 8, 9), 0.0);
    QCOMPARE(Determinant3x3(0, 1, 0, 1, 0, 0, 0, 0, 1), -1.0);
}

QTEST_MAIN(TstCalibMaths)
#include "tst_calibmaths.moc"
