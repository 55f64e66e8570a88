// The head's flicker correction ranges (decode, repair, check, loaders) and the
// frequency discount tables with the discount button's caption.
#include "flicker/frmFlickerSigmaTest.h"
#include "flicker/modEIAJ_initialize.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFTcal.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Builds `count` copies of one 16-bit word, high byte first; 64 words make the 128 bytes of one
// group, the length the single-group loader accepts.
QByteArray Words(int count, int word)
{
    QByteArray g;
    for (int m = 0; m < count; ++m) {
        g.append(char(word >> 8));
        g.append(char(word & 0xFF));
    }
    return g;
}

// A table rising by `ratio` from index to index, 1.0 at index 1.
FFTCalTable Rising(double ratio)
{
    // Indexes 0 and 1 both get ratio^0 = 1.0, and each later index is `ratio` times the one
    // before; for ratio 1.04, index 2 is 1.04 and index 3 is 1.0816.
    FFTCalTable t{};
    for (int k = 0; k <= kFFTCalTop; ++k)
        t[k] = std::pow(ratio, std::max(0, k - 1));
    return t;
}

// Looks the button up by object name on each call, so every test gets the main form's current
// button.
QPushButton* DiscountButton() { return MainForm().findChild<QPushButton*>("btnEIAJ_Discount"); }

// Prefix the check puts before each fault it reports, unless the flicker calibration window is
// open.
const QString kNotYet = "The FFT array loaded from the colorimeter is not yet correct.\r\r";

} // namespace

class TestFlickerTables : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTemporaryEnvironment(); }
    // Runs before each test: both window flags are cleared so the check reports with the prefix,
    // and the accumulation timer is stopped so the loaders do not refuse to work.
    void init()
    {
        gbooFlickerSigmaTestOpen = false;
        gbooCalSignalInput = false;
        MainForm().tmrAccumCommMsg->stop();
        // Every head gets three different rising tables that pass the check, so a test can tell
        // which group a loader wrote and the passing rows start clean.
        for (auto& head : gdouFFTCalRangeArray)
            head = {Rising(1.035), Rising(1.04), Rising(1.045)};
    }

    void allWordsOfOneDecodeToOneAndFailTheCheckAtIndex99()
    {
        // Each word W decodes as 32768 / W, so 32768 gives 1.0 at every index.
        const FFTCalTable v = DecodeFFTCalGroup(Words(64, 32768));
        for (int k = 0; k <= kFFTCalTop; ++k)
            QCOMPARE(v[k], 1.0);
        // An all-ones group 0 fails on its value at index 99; group 0 is reported as "Range# 1,2".
        gdouFFTCalRangeArray[0][0] = v;
        // The sink records each message raised while it exists, with its text and title.
        ScriptedMessageSink sink;
        QVERIFY(!VerifyFFTCalArrays(0));
        QCOMPARE(sink.texts(), QStringList{kNotYet + "The Last Value of the FFT array, Range# 1,2 is 1.00000000\r"});
    }

    // Word m lands on odd index 2m + 1 and each even index is the mean of its neighbours: index 2
    // = (1.0 + 2.0) / 2 = 1.5, index 6 = (index 5 + 1.0) / 2, and index 0 stays 1.0.
    void oddIndexesAreStoredEvenOnesInterpolated()
    {
        QByteArray g = Words(64, 32768);
        // 16384 as word 1 gives index 3 = 32768 / 16384 = 2.0; its low byte is already zero.
        g[2] = char(16384 >> 8);   // W(1): index 3 = 2.0
        g[3] = 0;
        // A zero word is divided as 1e-7 instead of zero, so index 5 becomes 32768 / 1e-7.
        g[4] = 0;                  // W(2) = 0: index 5 is huge
        g[5] = 0;
        const FFTCalTable v = DecodeFFTCalGroup(g);
        QCOMPARE(v[0], 1.0);
        QCOMPARE(v[2], 1.5);
        QCOMPARE(v[3], 2.0);
        QCOMPARE(v[5], 32768 / 1e-7);
        QCOMPARE(v[6], (32768 / 1e-7 + 1) / 2);
    }

    // Index 100 is checked against the line through indexes 98 and 99: in the first row 40 + (40 -
    // 38) = 42, and 45 is more than 2 % off, so 100 becomes 42 and 101 becomes 44. In the second
    // row 42.8 is within 2 % of 42, so it stays and 101 keeps its fill. A value below 1 at 102
    // zeroes everything from 102 to the top.
    void hundredHertzRepairAndTail_data()
    {
        QTest::addColumn<double>("v98");
        QTest::addColumn<double>("v99");
        QTest::addColumn<double>("v100");
        QTest::addColumn<double>("v102");
        QTest::addColumn<double>("want100");
        QTest::addColumn<double>("want101");
        QTest::addColumn<double>("want128");
        QTest::newRow("kink repaired") << 38.0 << 40.0 << 45.0 << 50.0 << 42.0 << 44.0 << 7.0;
        QTest::newRow("within 2 % kept") << 38.0 << 40.0 << 42.8 << 50.0 << 42.8 << 3.0 << 7.0;
        QTest::newRow("tail below 1 zeroed") << 38.0 << 40.0 << 42.0 << 0.9 << 42.0 << 3.0 << 0.0;
    }
    void hundredHertzRepairAndTail()
    {
        QFETCH(double, v98);
        QFETCH(double, v99);
        QFETCH(double, v100);
        QFETCH(double, v102);
        QFETCH(double, want100);
        QFETCH(double, want101);
        QFETCH(double, want128);
        // Filling with 3.0 lets the test see which indexes were left alone; index 101 keeps 3.0
        // unless 100 is replaced.
        FFTCalTable v{};
        v.fill(3.0);
        v[98] = v98;
        v[99] = v99;
        v[100] = v100;
        v[102] = v102;
        // Index 128 is filled with 3.0 but is expected to take this 7.0 from index 127, unless the
        // tail is zeroed.
        v[127] = 7.0;
        FinishFFTCalGroup(v);
        QCOMPARE(v[100], want100);
        QCOMPARE(v[101], want101);
        QCOMPARE(v[128], want128);
        if (v102 < 1)
            for (int k = 102; k <= kFFTCalTop; ++k)
                QCOMPARE(v[k], 0.0);
    }

    // Groups 0, 1 and 2 are reported as "Range# 1,2", "3,4" and "5,6". Index 1 must be exactly
    // 1.0, a value of 150.5 at index 99 fails, and a fall between neighbours fails at 1.2 % but
    // passes at 0.8 %. The monotonic report names the group by its number.
    void checkFindsEachFault_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("report");
        QTest::newRow("first value") << 1 << 1 << 1.0000001
                                     << "The First Value of the FFT array, Range# 3,4 is 1.00000010\r";
        QTest::newRow("value at 99 too high") << 2 << 99 << 150.5
                                              << "The Last Value of the FFT array, Range# 5,6 is 150.50000000\r";
        QTest::newRow("fall of 1.2 %") << 0 << 51 << -1.2 << "FFT array # 0 is not Monotonic.\r";
        QTest::newRow("fall of 0.8 % passes") << 0 << 51 << -0.8 << "";
    }
    void checkFindsEachFault()
    {
        QFETCH(int, group);
        QFETCH(int, index);
        QFETCH(double, value);
        QFETCH(QString, report);
        FFTCalTable& t = gdouFFTCalRangeArray[0][group];
        // With t[50] = 50 and value -1.2, t[51] = 49.4; each later index up to 99 then rises by
        // 0.1 %, so that fall is the only fault.
        if (value < 0) {   // a fall in percent from index - 1 to index
            t[index - 1] = 50.0;
            t[index] = 50.0 * (1 + value / 100);
            for (int k = index + 1; k <= 99; ++k)
                t[k] = t[k - 1] * 1.001;
        } else {
            t[index] = value;
            if (index == 1)
                t[2] = 1.03;
        }
        ScriptedMessageSink sink;
        // The check returns true exactly when it has nothing to report.
        QCOMPARE(VerifyFFTCalArrays(0), report.isEmpty());
        QCOMPARE(sink.texts(), report.isEmpty() ? QStringList{} : QStringList{kNotYet + report});
        // A reported fault is shown under this title.
        if (!report.isEmpty())
            QCOMPARE(sink.shown().at(0).title, QString("FFT array From Probe Load Error"));
    }

    // An all-ones group 0 fails the index 99 check in each call below.
    void checkWordingFollowsTheWindowsOpen()
    {
        gdouFFTCalRangeArray[0][0].fill(1.0);
        ScriptedMessageSink sink;
        // With this flag set, the report is shown without the prefix.
        gbooCalSignalInput = true;    // the flicker calibration window shows the bare report
        QVERIFY(!VerifyFFTCalArrays(0));
        QCOMPARE(sink.texts(), QStringList{"The Last Value of the FFT array, Range# 1,2 is 1.00000000\r"});
        gbooFlickerSigmaTestOpen = true;  // only the check before a run is passed over
        QVERIFY(!VerifyFFTCalArrays(0));
        // With the sigma test window open the check still reports, so two messages are counted.
        QCOMPARE(sink.count(), 2);
        // Head 10 is outside the head numbers the check accepts, so it returns false.
        QVERIFY(!VerifyFFTCalArrays(10));  // no such head
    }

    // Head 9 is the highest number loaded here; 10 is refused in the loader test below.
    void startupBlockLoadsEveryHeadNumber_data()
    {
        QTest::addColumn<int>("head");
        QTest::newRow("main head") << 0;
        QTest::newRow("box 9") << 9;
    }
    void startupBlockLoadsEveryHeadNumber()
    {
        QFETCH(int, head);
        ScriptedMessageSink sink;
        // The 384-byte startup block holds all three groups, 128 bytes each.
        LoadThisStartupBStringToFFTCalRange(SimHead::defaultFlickerCalBlock(), head);
        QCOMPARE(sink.count(), 0);
        for (int g = 0; g < 3; ++g)
            QCOMPARE(gdouFFTCalRangeArray[head][g][1], 1.0);
        // The simulated block's group 2 ends near 60 at index 99, a value the check accepts.
        QVERIFY(std::abs(gdouFFTCalRangeArray[head][2][99] - 60.0) < 0.1);
        QVERIFY(VerifyFFTCalArrays(head));
    }

    // Each call below is refused, and head 0 must be left exactly as it was.
    void loadersRefuseWrongLengthsAndARunningTimer()
    {
        const FFTCalGroups before = gdouFFTCalRangeArray[0];
        ScriptedMessageSink sink;
        LoadThisStartupBStringToFFTCalRange(QByteArray(383, '\x80'), 0);
        // The single-group loader raises a notice about the startup string before it complains
        // about the length.
        LoadThisBStringToFFTCalRange(QByteArray(127, '\x80'), 2);
        // With the accumulation timer running, the loader stops it, reports it, and loads nothing.
        MainForm().tmrAccumCommMsg->start();
        LoadThisStartupBStringToFFTCalRange(QByteArray(384, '\x80'), 0);
        QVERIFY(!MainForm().tmrAccumCommMsg->isActive());
        // A valid block for head 10 is refused with a message naming the head.
        LoadThisStartupBStringToFFTCalRange(QByteArray(384, '\x80'), 10);
        QCOMPARE(sink.texts(), (QStringList{"string length is not 384",
                                            "re-write to use startup string instead of three FFT string gets.",
                                            "string length is not 128", "the accum timer was still on",
                                            "error in sub LoadThisStartupBStringToFFTCalRange\rhead"}));
        QVERIFY(gdouFFTCalRangeArray[0] == before);
    }

    // Range 2 loads group 0, range 4 group 1, range 6 group 2, and any other range also loads
    // group 2; only head 0 is written.
    void oneGroupLoadsByItsRange_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("group");
        QTest::newRow("2") << 2 << 0;
        QTest::newRow("4") << 4 << 1;
        QTest::newRow("6") << 6 << 2;
        QTest::newRow("other") << 9 << 2;
    }
    void oneGroupLoadsByItsRange()
    {
        QFETCH(int, range);
        QFETCH(int, group);
        ScriptedMessageSink sink;
        // 64 words of 16384 decode to 2.0 at every odd index, so the even index 50 also
        // interpolates to 2.0.
        LoadThisBStringToFFTCalRange(Words(64, 16384), range);
        for (int g = 0; g < 3; ++g)
            QCOMPARE(gdouFFTCalRangeArray[0][g][50], g == group ? 2.0 : Rising(1.035 + 0.005 * g)[50]);
    }

    void clearZeroesTheMainHeadOnly()
    {
        // Only head 0 is cleared; its index 0 keeps the 1.0 that init set.
        ClearFFTCalRangeArrays();
        for (int g = 0; g < 3; ++g) {
            QCOMPARE(gdouFFTCalRangeArray[0][g][0], 1.0);  // index 0 is not cleared
            for (int k = 1; k <= kFFTCalTop; ++k)
                QCOMPARE(gdouFFTCalRangeArray[0][g][k], 0.0);
        }
        // Other heads keep their tables.
        QCOMPARE(gdouFFTCalRangeArray[1][0][5], Rising(1.035)[5]);
    }

    void groupOfEachRange()
    {
        // Ranges 1 and 2 map to group 0, 3 and 4 to group 1, and 0 and 5 to 7 to group 2.
        const int want[] = {2, 0, 0, 1, 1, 2, 2, 2};
        for (int r = 0; r <= 7; ++r)
            QCOMPARE(FlickerCorrectionGroup(r), want[r]);
    }

    // ---- discount tables ----

    void discountTables_data()
    {
        // Index i holds the weight for i - 1 Hz. The second curve is the EIAJ curve moved up by
        // ten indexes: EIAJ 22, 31, 61 and 63 match its 32, 41, 71 and 73, and both are 0 from ten
        // past their last nonzero point up to 128.
        QTest::addColumn<long>("choice");
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<QList<double>>("weights");
        QTest::newRow("EIAJ") << 0L << QList<int>{1, 2, 21, 22, 31, 41, 61, 63, 64, 128}
                              << QList<double>{1, 1, 1, 0.970795, 0.707946, 0.501187, 0.01, 0.000316, 0, 0};
        QTest::newRow("second curve") << 1L << QList<int>{1, 31, 32, 41, 71, 73, 74, 128}
                                      << QList<double>{1, 1, 0.970795, 0.707946, 0.01, 0.000316, 0, 0};
    }
    void discountTables()
    {
        QFETCH(long, choice);
        QFETCH(QList<int>, indexes);
        QFETCH(QList<double>, weights);
        geFFT_Rolloff_Array_Choice = choice;
        BuildFFT_RolloffArray();
        for (int i = 0; i < indexes.size(); ++i)
            QCOMPARE(gdouFFT_RolloffArray[indexes[i]], weights[i]);
    }

    // Choice 2 builds a band from the begin and end frequencies. A begin of 150 with an end of 150
    // is stored back as 0 and 100, an end of 0 becomes 100, and a begin of 0 is kept.
    void customBand_data()
    {
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("storedBegin");
        QTest::addColumn<int>("storedEnd");
        QTest::newRow("10-20") << 10 << 20 << 10 << 20;
        QTest::newRow("begin 0") << 0 << 20 << 0 << 20;
        QTest::newRow("begin 150, end 150") << 150 << 150 << 0 << 100;
        QTest::newRow("end 0") << 5 << 0 << 5 << 100;
    }
    void customBand()
    {
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(int, storedBegin);
        QFETCH(int, storedEnd);
        // Filling with 0.5 shows which indexes the build writes.
        gdouFFT_RolloffArray.fill(0.5);
        gintBeginningFFT_CustomDiscount = begin;
        gintEndingFFT_CustomDiscount = end;
        geFFT_Rolloff_Array_Choice = 2;
        BuildFFT_RolloffArray();
        QCOMPARE(gintBeginningFFT_CustomDiscount, storedBegin);
        QCOMPARE(gintEndingFFT_CustomDiscount, storedEnd);
        // 0 Hz, at index 1, is always weighted 1.0.
        QCOMPARE(gdouFFT_RolloffArray[1], 1.0);
        for (int f = 1; f <= 100; ++f)
            QCOMPARE(gdouFFT_RolloffArray[f + 1], (f >= storedBegin && f <= storedEnd) ? 1.0 : 0.0);
        QCOMPARE(gdouFFT_RolloffArray[102], 0.5);  // above 100 Hz the band sets nothing
    }

    // Each known curve names itself in the caption, while the custom curve shows its band from the
    // begin and end as set, so begin 150 reads "150-100". An unknown choice leaves the name empty.
    void captionFollowsTheCurveAndTheSwitch_data()
    {
        QTest::addColumn<long>("choice");
        QTest::addColumn<int>("begin");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("off");
        QTest::newRow("EIAJ") << 0L << 1 << "EIAJ Rolloff On" << "EIAJ Rolloff Off";
        QTest::newRow("second") << 1L << 1 << "Olvan2 Rolloff On" << "Olvan2 Rolloff Off";
        QTest::newRow("custom") << 2L << 1 << "Showing 1-100 Hz" << "Custom Rolloff Off";
        QTest::newRow("custom begin 150") << 2L << 150 << "Showing 150-100 Hz" << "Custom Rolloff Off";
        QTest::newRow("unknown") << 7L << 1 << " Rolloff On" << " Rolloff Off";
    }
    void captionFollowsTheCurveAndTheSwitch()
    {
        QFETCH(long, choice);
        QFETCH(int, begin);
        QFETCH(QString, on);
        QFETCH(QString, off);
        QPushButton* b = DiscountButton();
        geFFT_Rolloff_Array_Choice = choice;
        gintBeginningFFT_CustomDiscount = begin;
        gintEndingFFT_CustomDiscount = 100;
        gbooFFT_Rolloff_On = false;
        // The 0.25 fill shows whether switching on rebuilds the table; every known curve writes
        // something else at index 64.
        gdouFFT_RolloffArray.fill(0.25);
        b->click();
        QVERIFY(gbooFFT_Rolloff_On);
        QCOMPARE(b->text(), on);
        // The caption must fit inside the button with 8 pixels to spare.
        QVERIFY(b->fontMetrics().horizontalAdvance(on) < b->width() - 8);   // the caption fits
        QCOMPARE(gdouFFT_RolloffArray[64] == 0.25, choice == 7);  // an unknown curve leaves the table
        // Refilled so the second click can be checked for leaving the table alone.
        gdouFFT_RolloffArray.fill(0.25);
        b->click();
        QVERIFY(!gbooFFT_Rolloff_On);
        QCOMPARE(b->text(), off);
        QCOMPARE(gdouFFT_RolloffArray[64], 0.25);  // switching off keeps the table
    }

    void lockDisablesTheButton()
    {
        QPushButton* b = DiscountButton();
        // Setting the lock flag and applying it disables the discount button, and clearing the
        // flag enables it again.
        gbooLockFreqRolloffOnMainForm = true;
        LockOrUnlockFreqRolloffOnMainForm();
        QVERIFY(!b->isEnabled());
        gbooLockFreqRolloffOnMainForm = false;
        LockOrUnlockFreqRolloffOnMainForm();
        QVERIFY(b->isEnabled());
    }
};

QTEST_MAIN(TestFlickerTables)
#include "tst_flickertables.moc"
