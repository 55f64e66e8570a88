// The user calibration record: packing, unpacking into the calibration globals, the
// "C" record kind, the recall reply (step 20), the loaded-matrix checks and file 100.
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/frmKelvinCalculator.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <cstring>

// Registers CalMatrix with Qt's meta-type system so it can serve as a QTest data column in
// loadedMatrixChecks_data.
Q_DECLARE_METATYPE(CalMatrix)

namespace {

// The exact text the unpacker is expected to report for a correction matrix with a zero diagonal.
// It is compared whole against the sink's texts, so any change in wording fails the test.
const QString kNullMatrix = QStringLiteral(
    "The correction matrix is the null matrix.. it should have been detected when downloaded and the factory values "
    "substituted.");
// The text expected when the three diagonal entries are neither 0 nor 1 and all six off-diagonal
// entries are zero. In that case the test also expects the display type for calibration to become
// 2.
const QString kMonochrome = QStringLiteral(
    "The downloaded cal file has three on-axis values that are not zero and are not one, but all 6 off-axis values "
    "are zero.. assuming monochrome and setting to monochrome.");

// A local copy of the identity matrix, compared against gA after an unpack or after the factory
// default is loaded.
const CalMatrix kIdentity = kIdentityMatrix;


// To the precision of the head's 3-byte number (15-bit mantissa).
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b)); }

// Compares a[from..to] against b starting at b[offset]. This lets a 1-based global be checked
// against a 0-based std::array: with from 1, to 12 and offset 0, a[1] pairs with b[0] and a[12]
// pairs with b[11].
template <typename A, typename B>
bool AllNear(const A& a, const B& b, int from, int to, int offset = 0)
{
    // Both ends are inclusive. A range with from greater than to compares nothing and passes.
    for (int i = from; i <= to; ++i)
        if (!Near(a[i], b[i - from + offset]))
            return false;
    // Reached only when every pair is within Near's relative tolerance.
    return true;
}

// The file reply: the record, "<", the error byte, ">".
QByteArray Reply(const QByteArray& record) { return record + "<0>"; }

// Every field holds a distinct value, so a swapped or misplaced field in the packed layout shows
// up as a mismatch. The names are shorter than their fields, so the padding is exercised.
SimCalFile SampleFile()
{
    SimCalFile f;
    f.name = "Panel A";
    f.multiSpecName = "M1";
    // The twelve measured targets go to gMeasured[1..12], the five white-spec values to
    // gC_NewCalFile[1..5], and the nine RGB and correction values to gBB and gAA.
    f.measured = {40.1, 21.2, 1.9, 35.7, 71.5, 11.9, 18.1, 7.2, 95.0, 93.9, 99.9, 108.8};
    f.whiteSpec = {90.5, 95.25, 103.75, 0.004, 4.5};
    f.rgbMatrix = {3.2, -1.5, -0.5, -0.97, 1.88, 0.04, 0.056, -0.2, 1.057};
    f.correctionMatrix = {1.02, 0.011, -0.003, 0.005, 0.98, 0.002, -0.001, 0.017, 1.07};
    return f;
}

// A "C" record: nine IEEE binary64 coefficients, least significant byte first.
QByteArray CalManRecord(const std::array<double, 9>& coefficients)
{
    // The name field is 20 bytes, followed by 'x' at byte 20, the kind letter 'C' at byte 21 and
    // two zero bytes at 22 and 23, so the coefficients start at byte 24.
    QByteArray r = QByteArray("CalMan file name    ") + "xC" + QByteArray(2, '\0');
    // Each coefficient's bits are copied out with memcpy rather than through a pointer cast, then
    // appended lowest byte first.
    for (double c : coefficients) {
        quint64 bits;
        std::memcpy(&bits, &c, 8);
        for (int b = 0; b < 8; ++b)
            r.append(char((bits >> (8 * b)) & 0xFF));
    }
    // Pads with zeros to the fixed record size of 128: 24 header bytes plus 9 × 8 coefficient
    // bytes make 96, so 32 zero bytes follow.
    r.append(QByteArray(128 - r.size(), '\0'));
    return r;
}

} // namespace

// One simulated head serves every test. init resets it and the calibration globals before each
// test, so no test depends on the order in which the tests run.
class TestUserCalRecord : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // The simulated head behind the port; tests store user files in it and read back the commands
    // it received.
    SimHead& sim() { return head->sim(); }
    // The main window into which the unpacker writes file names, numbers and button text.
    afrmMain& f() { return MainForm(); }

private slots:
    // Created once and deleted in cleanupTestCase; init only resets it.
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase() { delete head; }
    // Puts every global the unpacker reads or writes back to a known value. File number 10 keeps
    // clear of the special handling that files 95, 96 and 100 get in the tests below.
    void init()
    {
        head->reset();
        head->settings().values.clear();
        gbooFirstStartupMatrixPending = false;
        gbooTempWhiteSpecActive = false;
        gbooDefaultWhiteSpecSettingRead = false;
        gbooFactoryMenusVisible = false;
        // The factory name is padded to 20 characters. The blank-file messages embed it as is,
        // which is why several spaces appear before "Cal File" in them.
        gstrMakerName = "Olvan";
        gstrFactoryCalFileName = "Olvan LCD file      ";
        geCurrentCIExy_uv_ab_graph_mode = 0;
        gA = gB = gD = {};
        gC = {};
        gintMultiSpecQty = 0;
        gintCalFileNo = 10;
        // Display type 1 is the starting value; loadedMatrixChecks expects it to change only for a
        // monochrome matrix.
        geColorOrMonoDisplayTypeForCal = 1;
    }

    // The packer's layout is the simulated head's own encoder's, and what it packs unpacks
    // to the same names, flags and values.
    void packThenUnpackGivesTheRecordBack()
    {
        // Captures any message box text; a good round trip must raise none.
        ScriptedMessageSink sink;
        const SimCalFile file = SampleFile();
        // The globals are indexed from 1 and the sample arrays from 0, hence the i - 1.
        for (int i = 1; i <= 12; ++i)
            gMeasured[i] = file.measured[i - 1];
        for (int i = 1; i <= 5; ++i)
            gC_NewCalFile[i] = file.whiteSpec[i - 1];
        for (int i = 1; i <= 9; ++i) {
            gBB[i] = file.rgbMatrix[i - 1];
            gAA[i] = file.correctionMatrix[i - 1];
        }
        // Tolerance mode 1 and a count of 3 together produce the flags byte 0x07 checked at byte
        // 22 below.
        geNewCalFileToleranceMode = 1;
        gintMultiSpecQtyNewCalFile = 3;

        const QByteArray record = PackUserMatrix("Panel A", "M1");
        QCOMPARE(record.size(), 128);
        // The sim's encoder takes the count and the u'v' flag from the file, so these are set to
        // match the globals the packer read.
        SimCalFile expected = file;
        expected.multiSpecCount = 3;
        expected.uvTolerance = true;
        // Comparing against the sim's own encoder ties the packer's layout to the one the
        // simulated head produces.
        QCOMPARE(record, SimHead::makeUserCalRecord(expected));
        // The name is padded to 16 characters and the multi-spec name to 4, followed by two '/'
        // bytes and the flags byte.
        QCOMPARE(record.left(23), QByteArray("Panel A         M1  //\x07"));

        gintCalFileNo = 10;
        // The unpacker receives the full reply, including the "<0>" trailer.
        UnpackCalStringToGlobalMatrices(Reply(record));
        QCOMPARE(sink.count(), 0);
        QCOMPARE(gstrCalFileName, QString("Panel A         M1  "));
        QCOMPARE(gintMultiSpecQty, 3);
        // The flags byte sets both the file's tolerance mode and the mode in use.
        QCOMPARE(geCalFileToleranceMode, 1L);
        QCOMPARE(geToleranceMode, 1L);
        // Type 0 is the user record kind, against 1 for the "C" kind.
        QCOMPARE(geCalFileType, 0L);
        QVERIFY(AllNear(gMeasuredFromHead, file.measured, 1, 12));
        QVERIFY(AllNear(gC, file.whiteSpec, 1, 5));
        QVERIFY(AllNear(gB, file.rgbMatrix, 1, 9));
        QVERIFY(AllNear(gA, file.correctionMatrix, 1, 9));
        // Only bytes 101 to 127 of the record, plus the three trailer bytes, are kept: 27 + 3 = 30
        // bytes, the size recallReplies checks.
        QCOMPARE(gstrCalMatrixBytes, record.mid(101) + "<0>");
        QCOMPARE(gdouCurrentlyUsedWhiteSpec, gC);
        // A successful unpack leaves the file number unchanged.
        QCOMPARE(gintCalFileNo, 10);
        // gD follows the spec in use: the white spec gives 100, 100, 100.
        for (int r = 1; r <= 3; ++r)
            QVERIFY(Near(gD[MatIdx(r, 1)] * gC[1] + gD[MatIdx(r, 2)] * gC[2] + gD[MatIdx(r, 3)] * gC[3], 100));
    }

    // Each row gives a name, a spec count, a tolerance mode, the expected first 23 bytes (empty
    // when the packer refuses) and the expected message.
    void packNamesAreCutOrRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::addColumn<long>("toleranceMode");
        QTest::addColumn<QByteArray>("head");     // first 23 bytes, empty when refused
        QTest::addColumn<QString>("message");
        // Only the first 16 characters of a 20-character name are kept. The empty multi-spec name
        // becomes four spaces, and count 0 with box tolerance gives the flags byte 0.
        QTest::newRow("20 characters cut to 16")
            << "ABCDEFGHIJKLMNOPQRST" << 0 << 0L << QByteArray("ABCDEFGHIJKLMNOP    //\x00", 23) << QString();
        // A non-ASCII character makes the packer return an empty record and show the conversion
        // message.
        QTest::newRow("accented letter") << QString::fromUtf8("Caf\u00e9") << 0 << 0L << QByteArray()
                                         << "Bad matrix name conversion. Exiting PackUserMatrix";
        // A character with code 0 is refused in the same way.
        QTest::newRow("code 0") << QString(QChar(0)) + "x" << 0 << 0L << QByteArray()
                                << "Bad matrix name conversion. Exiting PackUserMatrix";
        // A count of 3 with u'v' tolerance packs to 0x07, as in the round trip.
        QTest::newRow("count 3, u'v'") << "A" << 3 << 1L << QByteArray("A" + QByteArray(19, ' ') + "//\x07") << QString();
        // A count of 4 is refused with the multi-spec message.
        QTest::newRow("count 4") << "A" << 4 << 0L << QByteArray() << "Multi Spec value is not correct";
        // Tolerance mode 2 has no bit in the flags byte, so it is refused with the same message.
        QTest::newRow("a*b* chart kind has no tolerance bit") << "A" << 0 << 2L << QByteArray()
                                                              << "Multi Spec value is not correct";
    }
    void packNamesAreCutOrRefused()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        QFETCH(long, toleranceMode);
        QFETCH(QByteArray, head);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        gMeasured = {};
        // Index 0 is unused. The spec and identity matrices are valid, so only the name, count or
        // tolerance can cause a refusal.
        gC_NewCalFile = {0, 95, 100, 109, 0.005, 5};
        gBB = kIdentity;
        gAA = kIdentity;
        gintMultiSpecQtyNewCalFile = count;
        geNewCalFileToleranceMode = toleranceMode;
        const QByteArray record = PackUserMatrix(name, "");
        // An empty expected head means the row expects a refusal.
        if (head.isEmpty()) {
            QVERIFY(record.isEmpty());
            QCOMPARE(sink.texts(), QStringList{message});
        } else {
            QCOMPARE(record.size(), 128);
            QCOMPARE(record.left(23), head);
            QCOMPARE(sink.count(), 0);
        }
    }

    // Each row gives the file number, the flags byte written at byte 22, the chart mode before the
    // unpack, and the expected count, tolerance and chart mode after it.
    void flagsByteAndFileNumberGiveTheSpecCount_data()
    {
        QTest::addColumn<int>("fileNo");
        QTest::addColumn<int>("flags");
        QTest::addColumn<long>("chartBefore");
        QTest::addColumn<int>("count");
        QTest::addColumn<long>("tolerance");
        QTest::addColumn<long>("chartAfter");
        // Taken together the rows read bit 0 as the u'v' tolerance and bits 1 and 2 as the count:
        // 5 gives count 2 with tolerance 1, and 4 gives count 2 with tolerance 0.
        QTest::newRow("5: count 2, circle, xy chart to u'v'") << 10 << 5 << 0L << 2 << 1L << 1L;
        QTest::newRow("255: count 3, circle") << 10 << 255 << 0L << 3 << 1L << 1L;
        // A box tolerance moves a u'v' chart back to the xy chart.
        QTest::newRow("even: box, u'v' chart to xy") << 10 << 4 << 1L << 2 << 0L << 0L;
        // The a*b* chart (mode 2) is left alone whatever the tolerance.
        QTest::newRow("a*b* chart stays") << 10 << 3 << 2L << 1 << 1L << 2L;
        // Near the top of the file range the count is cut so the set ends at file 96: file 96
        // keeps 1 and file 95 keeps 2, whatever the flags byte asks for.
        QTest::newRow("file 96, count 3 keeps 1") << 96 << 6 << 0L << 1 << 0L << 0L;
        QTest::newRow("file 96, count 2 keeps 1") << 96 << 4 << 0L << 1 << 0L << 0L;
        QTest::newRow("file 95, count 3 keeps 2") << 95 << 6 << 0L << 2 << 0L << 0L;
    }
    void flagsByteAndFileNumberGiveTheSpecCount()
    {
        QFETCH(int, fileNo);
        QFETCH(int, flags);
        QFETCH(long, chartBefore);
        QFETCH(int, count);
        QFETCH(long, tolerance);
        QFETCH(long, chartAfter);
        ScriptedMessageSink sink;
        // Starts from the sim encoder's record and replaces only the flags byte.
        QByteArray record = SimHead::makeUserCalRecord(SampleFile());
        record[22] = char(flags);
        gintCalFileNo = fileNo;
        geCurrentCIExy_uv_ab_graph_mode = chartBefore;
        UnpackCalStringToGlobalMatrices(Reply(record));
        QCOMPARE(gintMultiSpecQty, count);
        QCOMPARE(geToleranceMode, tolerance);
        QCOMPARE(geCalFileToleranceMode, tolerance);
        QCOMPARE(geCurrentCIExy_uv_ab_graph_mode, chartAfter);
        QCOMPARE(sink.count(), 0);
    }

    // Each row gives a coefficient and the value the decoder is expected to return.
    void calManCoefficientsDecode_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("decoded");
        QTest::newRow("1") << 1.0 << 1.0;
        QTest::newRow("-2.5") << -2.5 << -2.5;
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("1.0084292") << 1.0084292 << 1.0084292;
        // The three least significant bytes are taken as zero.
        QTest::newRow("0.1") << 0.1 << 0.09999999999990905;
    }
    // Builds the eight bytes lowest first, as CalManRecord does. The comparison is relative within
    // 1e-9, or absolute for magnitudes below 1.
    void calManCoefficientsDecode()
    {
        QFETCH(double, value);
        QFETCH(double, decoded);
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        QByteArray bytes;
        for (int b = 0; b < 8; ++b)
            bytes.append(char((bits >> (8 * b)) & 0xFF));
        QVERIFY(std::fabs(DecodeCalManCoefficient(bytes) - decoded) < 1e-9 * std::max(1.0, std::fabs(decoded)));
    }

    // The "C" record with the identity: identity correction, the default spec and RGB
    // matrix, the xy chart, and the button naming the record kind.
    void calManRecordLoadsItsMatrixAndTheDefaults()
    {
        // The globals are preset away from their defaults (u'v' chart, circle tolerance, count 3,
        // a measured value) so the test can see that the "C" record resets each one.
        ScriptedMessageSink sink;
        geCurrentCIExy_uv_ab_graph_mode = 1;
        geToleranceMode = 1;
        gintMultiSpecQty = 3;
        gMeasuredFromHead[4] = 7;
        // Identity coefficients in row order.
        UnpackCalStringToGlobalMatrices(Reply(CalManRecord({1, 0, 0, 0, 1, 0, 0, 0, 1})));
        QCOMPARE(gA, kIdentity);
        // Index 0 of the record is 0; the spec is 95, 100, 109 with tolerances 0.005 and 5.
        QCOMPARE(gC, (WhiteSpecRecord{0, 95, 100, 109, 0.005, 5}));
        QCOMPARE(gB, DefaultRGBMatrix);
        QCOMPARE(geCurrentCIExy_uv_ab_graph_mode, 0L);
        QCOMPARE(geToleranceMode, 0L);
        QCOMPARE(geCalFileType, 1L);
        QCOMPARE(gintMultiSpecQty, 0);
        // The measured targets are cleared entirely, including the 7 set above.
        QCOMPARE(gMeasuredFromHead, CalTargetXYZSet{});
        QCOMPARE(gintCalFileNo, 10);
        // The temporary-white button shows which record kind was loaded.
        QCOMPARE(f().btnTemporaryWhite->text(), QString("White Spec: Default. (CalMan File)"));
        QCOMPARE(sink.count(), 0);
    }

    // Each row gives a correction matrix, the messages expected, the display type for calibration
    // afterwards and the file number afterwards.
    void loadedMatrixChecks_data()
    {
        QTest::addColumn<CalMatrix>("matrix");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<long>("displayType");
        QTest::addColumn<int>("fileNoAfter");
        // All three diagonal entries are off 0 and 1 and every off-diagonal entry is zero, so the
        // matrix is treated as monochrome and the display type becomes 2.
        QTest::newRow("monochrome diag(1.2, 0.9, 1.1)") << Mat({1.2, 0, 0, 0, 0.9, 0, 0, 0, 1.1}) << QStringList{kMonochrome}
                                                        << 2L << 10;
        // One diagonal entry equal to 1 is enough to keep the colour type, with no message.
        QTest::newRow("one diagonal element exactly 1") << Mat({1, 0, 0, 0, 1.2, 0, 0, 0, 1.1}) << QStringList{} << 1L
                                                        << 10;
        // Non-zero off-diagonal entries keep the colour type.
        QTest::newRow("colour") << Mat({1.02, 0.01, 0, 0, 0.98, 0, 0, 0, 1.07}) << QStringList{} << 1L << 10;
        // The null matrix is reported first, then the factory default takes over.
        QTest::newRow("null diagonal") << Mat({0, 0.2, 0, 0, 0, 0, 0, 0, 0}) << QStringList{kNullMatrix} << 1L << 0;
    }
    void loadedMatrixChecks()
    {
        QFETCH(CalMatrix, matrix);
        QFETCH(QStringList, messages);
        QFETCH(long, displayType);
        QFETCH(int, fileNoAfter);
        ScriptedMessageSink sink;
        SimCalFile file = SampleFile();
        // The matrix is indexed 1 to 9 and the file's array 0 to 8.
        for (int i = 1; i <= 9; ++i)
            file.correctionMatrix[i - 1] = matrix[i];
        UnpackCalStringToGlobalMatrices(Reply(SimHead::makeUserCalRecord(file)));
        QCOMPARE(sink.texts(), messages);
        QCOMPARE(geColorOrMonoDisplayTypeForCal, displayType);
        QCOMPARE(gintCalFileNo, fileNoAfter);
        // File number 0 means the factory default was loaded: identity, default RGB, count 1 and
        // the factory name.
        if (fileNoAfter == 0) {
            QCOMPARE(gA, kIdentity);
            QCOMPARE(gB, DefaultRGBMatrix);
            QCOMPARE(gintMultiSpecQty, 1);
            QCOMPARE(gstrCalFileName, gstrFactoryCalFileName);
        }
    }

    // Blank, unknown and empty records: each leaves the factory default, never a matrix of zeros.
    void recordsWithoutAMatrixGiveTheFactoryDefault_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("message");
        // 'X' at byte 21 is not a known kind letter. Bytes 101 to 127 are zeroed as well.
        QByteArray unknown = SimHead::makeUserCalRecord(SampleFile());
        unknown[21] = 'X';
        for (int i = 101; i < 128; ++i)
            unknown[i] = 0;
        // An erased file reads as 0xFF throughout.
        QTest::newRow("erased") << QByteArray(128, char(0xFF))
                                << "Blank File Encountered, loading factory default Olvan LCD file       Cal File";
        // A record of all zero bytes is reported as blank in the same way.
        QTest::newRow("zeros") << QByteArray(128, '\0')
                               << "Blank File Encountered, loading factory default Olvan LCD file       Cal File";
        QTest::newRow("unknown kind") << unknown << "Unknown CalFileType encountered.";
    }
    void recordsWithoutAMatrixGiveTheFactoryDefault()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        // Starting from count 0 shows that the 1 seen afterwards comes from the fallback.
        gintMultiSpecQty = 0;
        UnpackCalStringToGlobalMatrices(Reply(record));
        QCOMPARE(sink.texts(), QStringList{message});
        QCOMPARE(gintCalFileNo, 0);
        QCOMPARE(gA, kIdentity);
        QCOMPARE(gB, DefaultRGBMatrix);
        QCOMPARE(gintMultiSpecQty, 1);
        // After the fallback the type is the user kind, not the "C" kind.
        QCOMPARE(geCalFileType, 0L);
        // The matrix-loaded flag is raised even though the fallback replaced the record.
        QVERIFY(gbooMatrixLoaded);
    }

    // With factory menus visible and auto-select display type 3, a blank file still falls back to
    // file 0 but shows no message.
    void factoryModeForOneDisplayTypeIsSilentAboutBlankFiles()
    {
        ScriptedMessageSink sink;
        gbooFactoryMenusVisible = true;
        geOlvanAutoSelectCalDisplayType = 3;
        UnpackCalStringToGlobalMatrices(Reply(QByteArray(128, char(0xFF))));
        // init does not reset the auto-select display type, so it is put back to 12 here by hand.
        geOlvanAutoSelectCalDisplayType = 12;
        gbooFactoryMenusVisible = false;
        QCOMPARE(sink.count(), 0);
        QCOMPARE(gintCalFileNo, 0);
    }

    // File number 100 does not take its values from the record: even an erased record yields the
    // built-in matrices, name and spec, with no message, and the file number stays 100.
    void file100IsTheBuiltInGamutFile()
    {
        ScriptedMessageSink sink;
        gintCalFileNo = 100;
        // The chart starts as u'v' so the test can see that file 100 switches it to xy.
        geCurrentCIExy_uv_ab_graph_mode = 1;
        UnpackCalStringToGlobalMatrices(Reply(QByteArray(128, char(0xFF))));
        QCOMPARE(gA, Mat({1.0084292, 0.0030332, 0.0114222, 0.0059842, 1.0223392, 0.0000316, -0.0162744, 0.041766,
                          1.0109192}));
        QCOMPARE(gB, Mat({0.949035645, -0.225112915, -0.158218384, -0.387939453, 0.814849854, 0.002060652,
                          0.024963379, -0.064819336, 0.362319946}));
        QCOMPARE(gstrCalFileName, QString("102% Gamut LCD"));
        QCOMPARE(gC, (WhiteSpecRecord{0, 95, 100, 109, 0.005, 5}));
        // The count is 0 here, unlike the 1 the blank-file fallback sets.
        QCOMPARE(gintMultiSpecQty, 0);
        QCOMPARE(gintCalFileNo, 100);
        QCOMPARE(geCurrentCIExy_uv_ab_graph_mode, 0L);
        // The shown name is padded to 16 characters.
        QCOMPARE(f().txtCurrentMainFormCalFileName->text(), QString("102% Gamut LCD  "));
        QCOMPARE(f().txtCurrentMainFormCalFileNo->text(), QString("100"));
        QCOMPARE(sink.count(), 0);
    }

    // Step 20 over the wire: the recall window's request of a file.
    void recallReplies_data()
    {
        // Each row gives the stored record (empty for an erased file), the reply byte to corrupt
        // (0 for none), the expected message and the file number afterwards.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("corruptAt");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("fileNoAfter");
        const QByteArray good = SimHead::makeUserCalRecord(SampleFile());
        QByteArray noMarker = good;
        // Byte 20 is the first '/' after the two name fields.
        noMarker[20] = 'x';
        QTest::newRow("good") << good << 0 << QString() << 7;
        QTest::newRow("erased") << QByteArray() << 0 << "Using Factory Default Olvan LCD file       for a Blank Matrix" << 0;
        QTest::newRow("no record marker") << noMarker << 0 << "Using Factory Default Olvan LCD file       for a Blank Matrix"
                                          << 0;
        // In the 131-byte reply (128 record bytes plus "<0>"), position 129 is the error byte
        // between '<' and '>'.
        QTest::newRow("comm error") << good << 129
                                    << "Comm Error in Getting Matrix. Loading Factory Default Olvan LCD file       Cal File."
                                    << 0;
    }
    void recallReplies()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, corruptAt);
        QFETCH(QString, message);
        QFETCH(int, fileNoAfter);
        ScriptedMessageSink sink;
        // For the erased row nothing is stored, so file 7 stays as the reset left it.
        if (!stored.isEmpty())
            sim().setUserFile(7, stored);
        gintCalFileNo = 7;
        // "old" lets the test tell a cleared buffer (fallback) from a replaced one (success).
        gstrCalMatrixBytes = "old";
        // The text command is sent first, and its reply is awaited before the binary file request
        // goes out.
        SendCmdToColorimeterAndSetResponseCascade("D1", 2, 12);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        // Corruption is armed only after the first reply, so it falls on the file reply.
        if (corruptAt)
            sim().corruptNextReply(corruptAt);
        // Requests file 7 as a single byte, expecting 131 reply bytes, handled as step 20.
        SendBinaryCmdToColorimeterAndSetResponseCascade(QByteArray(1, char(7)), 131, 20);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        QCOMPARE(sink.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(gintCalFileNo, fileNoAfter);
        if (fileNoAfter == 0) {
            QCOMPARE(gA, kIdentity);
            QVERIFY(gstrCalMatrixBytes.isEmpty());
        } else {
            QVERIFY(AllNear(gA, SampleFile().correctionMatrix, 1, 9));
            // 27 record bytes from offset 101 plus the 3-byte trailer.
            QCOMPARE(gstrCalMatrixBytes.size(), 30);
        }
        // Only the two requests reach the head, because the sample file's spec count is 0 and so
        // no further files are fetched.
        QCOMPARE(sim().commands().size(), 2);  // a count-0 file asks for nothing more
    }
};

// Runs the test class as a standalone QTest program; the moc include below supplies its generated
// meta-object code.
QTEST_MAIN(TestUserCalRecord)
#include "tst_usercalrecord.moc"
