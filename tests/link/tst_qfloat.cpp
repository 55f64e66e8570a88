// The head's 3- and 4-byte numbers and the tolerant text-to-number conversion.
#include "link/modQfloat.h"
#include "platform/MessageSink.h"

#include <QLocale>
#include <QtTest>
#include <cmath>

namespace {
// Turns hex text into raw bytes, so each row can state the head's bytes just as they are written.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
}  // namespace

// Each test slot with a matching _data slot runs once per row that the _data slot adds, and reads
// that row's columns with QFETCH.
class TstQfloat : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and puts the default locale back to C, because the safeCDbl
    // and tryCDblSetsFlag rows call QLocale::setDefault; without this, a de_DE default would carry
    // into whichever test runs next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void packWorkedExamples_data();
    void packWorkedExamples();
    void unpackReaders_data();
    void unpackReaders();
    void packRoundTripKeepsFifteenBits_data();
    void packRoundTripKeepsFifteenBits();
    void packOutsideRange_data();
    void packOutsideRange();
    void shortInputsReportAndGiveZero_data();
    void shortInputsReportAndGiveZero();
    void headFloat4_data();
    void headFloat4();
    void safeCDbl_data();
    void safeCDbl();
    void tryCDblSetsFlag_data();
    void tryCDblSetsFlag();
};

void TstQfloat::packWorkedExamples_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("readBack");
    QTest::newRow("1.0") << 1.0 << hex("400001") << 1.0;
    QTest::newRow("-2.5") << -2.5 << hex("D00002") << -2.5;
    QTest::newRow("0.5") << 0.5 << hex("400000") << 0.5;
    QTest::newRow("8.0") << 8.0 << hex("400004") << 8.0;
    QTest::newRow("100.0") << 100.0 << hex("640007") << 100.0;
    QTest::newRow("0.001") << 0.001 << hex("4189F7") << 0.0009999871253967285;
    QTest::newRow("123.456") << 123.456 << hex("7B7507") << 123.45703125;
    QTest::newRow("0.99999 mantissa rounds to 1.0") << 0.99999 << hex("400001") << 1.0;
    QTest::newRow("-0.0371") << -0.0371 << hex("CBFBFC") << -0.03709983825683594;
    QTest::newRow("0") << 0.0 << hex("000000") << 0.0;
    QTest::newRow("-0") << -0.0 << hex("000000") << 0.0;
    // The range ends themselves: 2^-128 and the largest mantissa at +128.
    QTest::newRow("smallest 2^-128") << std::ldexp(1.0, -128) << hex("400081") << std::ldexp(1.0, -128);
    QTest::newRow("largest") << std::ldexp(32767.0 / 32768.0, 128) << hex("7FFF80")
                             << std::ldexp(32767.0 / 32768.0, 128);
}

// Checks four things: ok is set, the bytes match (compared as upper-case hex so a failure prints
// readable text), the input variable is left unchanged, and the local sink records no message.
void TstQfloat::packWorkedExamples()
{
    QFETCH(double, value);
    QFETCH(QByteArray, bytes);
    QFETCH(double, readBack);
    ScriptedMessageSink sink;
    const double before = value;
    bool ok = false;
    const QByteArray packed = PackQ_float(value, &ok);
    QVERIFY(ok);
    QCOMPARE(packed.toHex().toUpper(), bytes.toHex().toUpper());
    QCOMPARE(UnpackQ_float(packed), readBack);
    QCOMPARE(value, before);
    QCOMPARE(sink.count(), 0);
}

// In every row the measurement reader gives exactly half of UnpackQ_float. The exponent byte 0x80
// counts as +128 while 0x81 counts as -127. A sign bit with a zero mantissa reads as 0, and bytes
// past the third are ignored.
void TstQfloat::unpackReaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("headFloat3");
    QTest::addColumn<double>("measurement");
    QTest::newRow("40 00 01") << hex("400001") << 1.0 << 0.5;
    QTest::newRow("52 34 0A") << hex("52340A") << 657.625 << 328.8125;
    QTest::newRow("exponent 0x80 is +128") << hex("400080") << std::ldexp(1.0, 127) << std::ldexp(1.0, 126);
    QTest::newRow("exponent 0x81 is -127") << hex("400081") << std::ldexp(1.0, -128) << std::ldexp(1.0, -129);
    QTest::newRow("negative zero mantissa") << hex("800080") << 0.0 << 0.0;
    QTest::newRow("only the first three bytes") << hex("400001FFFF") << 1.0 << 0.5;
}

void TstQfloat::unpackReaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, headFloat3);
    QFETCH(double, measurement);
    QCOMPARE(UnpackQ_float(bytes), headFloat3);
    QCOMPARE(UnpackQ_floatMeasurement(bytes), measurement);
}

// The values span from near the small end to near the large end of the range, in both signs, and
// include ones that cannot be held exactly.
void TstQfloat::packRoundTripKeepsFifteenBits_data()
{
    QTest::addColumn<double>("value");
    for (double v : {1e-30, -3.3e-7, 0.0123, 1.0 / 3.0, 95.0, 109.0, -4567.89, 6.02e23, 1e38})
        QTest::newRow(qPrintable(QString::number(v))) << v;
}

// Packs without the ok pointer and checks the result is always three bytes long.
void TstQfloat::packRoundTripKeepsFifteenBits()
{
    QFETCH(double, value);
    const QByteArray packed = PackQ_float(value);
    QCOMPARE(packed.size(), 3);
    const double back = UnpackQ_float(packed);
    // A fifteen-bit mantissa allows an error of at most one part in 32768 of the value.
    QVERIFY2(std::fabs(back - value) <= std::fabs(value) / 32768.0,
             qPrintable(QString::number(back, 'g', 17)));
    const int high = static_cast<unsigned char>(packed[0]) & 0x7F;
    QVERIFY(high >= 0x40);  // normalised mantissa in [0.5, 1)
}

void TstQfloat::packOutsideRange_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("bytes");
    // Below 2^-128 the exponent byte would wrap to a large positive exponent.
    QTest::newRow("1e-40 packs as zero") << 1e-40 << true << hex("000000");
    QTest::newRow("-1e-40 packs as zero") << -1e-40 << true << hex("000000");
    QTest::newRow("just below 2^-128") << std::ldexp(0.9, -128) << true << hex("000000");
    QTest::newRow("far below") << 1e-300 << true << hex("000000");
    QTest::newRow("denormal") << 5e-324 << true << hex("000000");
    // 2^128 is 0.5 × 2^129, one step past the largest exponent, so it is refused with empty bytes,
    // just as larger values, infinity and NaN are.
    QTest::newRow("2^128 refused") << std::ldexp(1.0, 128) << false << QByteArray();
    QTest::newRow("-1e39 refused") << -1e39 << false << QByteArray();
    QTest::newRow("1e300 refused") << 1e300 << false << QByteArray();
    QTest::newRow("infinity refused") << double(INFINITY) << false << QByteArray();
    QTest::newRow("nan refused") << double(NAN) << false << QByteArray();
}

// ok starts as the opposite of the expected result, so the comparison proves PackQ_float wrote it.
// A value too small to pack is accepted silently and reads back as 0. A refused value raises
// exactly one message.
void TstQfloat::packOutsideRange()
{
    QFETCH(double, value);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, bytes);
    ScriptedMessageSink sink;
    bool ok = !accepted;
    const QByteArray packed = PackQ_float(value, &ok);
    QCOMPARE(ok, accepted);
    QCOMPARE(packed, bytes);
    if (accepted) {
        QCOMPARE(sink.count(), 0);
        QCOMPARE(UnpackQ_float(packed), 0.0);
    } else {
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("bad q_string conversion")});
    }
}

// The reader column chooses the function under test: 0 is UnpackQ_float, 1 is
// UnpackQ_floatMeasurement, and 2 is Convert_qfloat_String2Real.
void TstQfloat::shortInputsReportAndGiveZero_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("HeadFloat3 of 2 bytes") << 0 << hex("4000") << "error in function UnpackQ_float";
    QTest::newRow("measurement of 0 bytes") << 1 << QByteArray() << "error in function UnpackQ_float";
    QTest::newRow("HeadFloat4 of 3 bytes") << 2 << hex("0002C0") << "error in Convert_qfloat_String2Real";
}

// A short input never throws or reads past its end here: the reader gives 0 and raises exactly one
// message, which names the function.
void TstQfloat::shortInputsReportAndGiveZero()
{
    QFETCH(int, reader);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    ScriptedMessageSink sink;
    const double v = reader == 0   ? UnpackQ_float(bytes)
                     : reader == 1 ? UnpackQ_floatMeasurement(bytes)
                                   : Convert_qfloat_String2Real(bytes);
    QCOMPARE(v, 0.0);
    QCOMPARE(sink.texts(), QStringList{message});
}

// In the four-byte form any nonzero first byte means negative, as both 01 and FF show. Unlike the
// three-byte form, an exponent byte of 0x80 counts as -128 here.
void TstQfloat::headFloat4_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("value");
    QTest::newRow("3.0") << hex("0002C000") << 3.0;
    QTest::newRow("-3.0") << hex("0102C000") << -3.0;
    QTest::newRow("sign byte FF") << hex("FF02C000") << -3.0;
    QTest::newRow("0.25, exponent -1") << hex("00FF8000") << 0.25;
    QTest::newRow("625.0") << hex("000A9C40") << 625.0;
    QTest::newRow("exponent 0x80 is -128") << hex("00808000") << std::ldexp(0.5, -128);
    QTest::newRow("exponent 0x7F is +127") << hex("007F8000") << std::ldexp(0.5, 127);
}

void TstQfloat::headFloat4()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, value);
    QCOMPARE(Convert_qfloat_String2Real(bytes), value);
}

// The shared rows run under both locales and show that Safe_CDbl skips leading text and trailing
// units, and gives 0 when no number is found.
void TstQfloat::safeCDbl_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    for (const char* loc : {"C", "de_DE"}) {
        const QString l = QString::fromLatin1(loc);
        // The lambda returns a pointer because deducing auto drops the reference. If it returned
        // by value, the streamed columns would go into a copy instead of the row QTest registered.
        // The locale prefix keeps the row names unique across the two passes.
        const auto row = [&](const char* name) {
            return &QTest::newRow(qPrintable(l + QLatin1String(": ") + QLatin1String(name)));
        };
        *row("12.5") << l << "12.5" << 12.5;
        *row("Y=12.5 cd/m2") << l << "Y=12.5 cd/m2" << 12.5;
        *row("x12.5") << l << "x12.5" << 12.5;
        *row("abc") << l << "abc" << 0.0;
        *row("empty") << l << "" << 0.0;
        *row("+7") << l << "+7" << 7.0;
        *row("-0.25") << l << "-0.25" << -0.25;
        *row("double minus") << l << "x--5" << 0.0;
        *row("only letters and blanks") << l << "cd / m" << 0.0;
        *row("infinity is no number") << l << "inf" << 0.0;
    }
    // The locale's own decimal comma on a comma locale; on the C locale a comma text
    // is not a number and the last attempt (which only turns "." into ",") cannot help.
    QTest::newRow("de_DE: 12,5") << "de_DE" << "12,5" << 12.5;
    QTest::newRow("de_DE: Y=0,3127") << "de_DE" << "Y=0,3127" << 0.3127;
    QTest::newRow("C: 12,5") << "C" << "12,5" << 0.0;
    QTest::newRow("C: leading blanks") << "C" << "  3.5" << 3.5;
}

// The locale set here stays in force until cleanup restores C.
void TstQfloat::safeCDbl()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, value);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(Safe_CDbl(text), value);
}

// TryCDbl is stricter than Safe_CDbl. Under de_DE it rejects "12.5", and an overflowing text gives
// false and 0 instead of a value.
void TstQfloat::tryCDblSetsFlag_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("C 12.5") << "C" << "12.5" << true << 12.5;
    QTest::newRow("de 12.5 rejected") << "de_DE" << "12.5" << false << 0.0;
    QTest::newRow("de 12,5") << "de_DE" << "12,5" << true << 12.5;
    QTest::newRow("C abc") << "C" << "abc" << false << 0.0;
    QTest::newRow("C overflow") << "C" << "1e999" << false << 0.0;
}

// gbooCDblOK starts as the opposite of the expected flag, so the test shows TryCDbl sets it in
// both directions.
void TstQfloat::tryCDblSetsFlag()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    QLocale::setDefault(QLocale(locale));
    gbooCDblOK = !ok;
    QCOMPARE(TryCDbl(text), value);
    QCOMPARE(gbooCDblOK, ok);
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstQfloat)
#include "tst_qfloat.moc"
