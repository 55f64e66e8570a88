// The two colour-matching table loaders: the 4-nm table scaled per column, the 1-nm table
// with x-bar split at 504 nm, their sum checks and the monochromator's marker rows.
#include "colour/ColourTables.h"
#include "colour/ModLoadXYZforPR650.h"
#include "colour/modLoadCIE_XYZ_forMonochromator.h"
#include "platform/MessageSink.h"

#include <QtTest>
#include <cmath>

class TstCmfLoaders : public QObject {
    Q_OBJECT
private slots:
    // Clearing the marker flag and both tables first means a test that loads nothing cannot pass
    // on rows left by an earlier test's load.
    void init()
    {
        gbooMark400_500nmZero = false;
        gsinCIE_XYZ_4nm = {};
        gdouCIE_XYZ_1nm = {};
    }

    void shippedDataLoadWithoutAMessage_data();
    void shippedDataLoadWithoutAMessage();
    void fourNmTotalsBeforeScaling();
    void fourNmColumnsSumToOneAndEndAt728();
    void spotValues_data();
    void spotValues();
    void oneNmSplitsXbarAt504_data();
    void oneNmSplitsXbarAt504();
    void oneNmTotalsAndEmptyRows();
    void markerRowsBlankedAfterTheCheck();
    void rowWithAWrongSumIsReportedAndStored_data();
    void rowWithAWrongSumIsReportedAndStored();
    void wavelengthOffTheTableThrows();
};

// Three setups: the 4-nm table, the 1-nm table, and the 1-nm table with the marker rows turned on.
void TstCmfLoaders::shippedDataLoadWithoutAMessage_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<bool>("markers");
    QTest::newRow("4 nm") << 4 << false;
    QTest::newRow("1 nm") << 1 << false;
    QTest::newRow("1 nm with marker rows") << 1 << true;
}

// The scripted sink collects every message text; in each of the three setups, loading the shipped
// data must leave it empty.
void TstCmfLoaders::shippedDataLoadWithoutAMessage()
{
    QFETCH(int, table);
    QFETCH(bool, markers);
    gbooMark400_500nmZero = markers;
    ScriptedMessageSink sink;
    if (table == 4)
        LoadCIE_XYZ_4nmTable_ForPR650();
    else
        LoadCIE_XYZ_1nmTable_ForMonochromator();
    QCOMPARE(sink.texts(), QStringList());
}

void TstCmfLoaders::fourNmTotalsBeforeScaling()
{
    LoadCIE_XYZ_4nmTable_ForPR650();
    LoadCIE_XYZ_4nmTable_ForPR650();  // a second load starts its totals afresh
    // Raw column totals over 380 to 728 nm in 4-nm steps, the same sums cmfTotals checks on the
    // table. A second load that added to the first would give about twice these, near 53.4. Index
    // 0 is not a column.
    const double expected[4] = {0, 26.70907, 26.71205, 26.71344};
    for (int c = 1; c <= 3; ++c)
        QVERIFY2(std::fabs(gsinCIE_XYZ_4nmSum[c] - expected[c]) < 2e-5, qPrintable(QString::number(gsinCIE_XYZ_4nmSum[c], 'f', 7)));
}

// After loading, each column is divided by its total, so rows 1 to 101 sum to 1. Row 88 holds 728
// nm, since (728 - 380) / 4 + 1 = 88. Rows 89 to 101, row 0 and column 0 stay zero.
void TstCmfLoaders::fourNmColumnsSumToOneAndEndAt728()
{
    LoadCIE_XYZ_4nmTable_ForPR650();
    for (int c = 1; c <= 3; ++c) {
        double s = 0;
        // Rows 1 to 101 span 380 to 780 nm: (780 - 380) / 4 + 1 = 101.
        for (int row = 1; row <= 101; ++row)
            s += gsinCIE_XYZ_4nm[c][row];
        QVERIFY2(std::fabs(s - 1.0) < 1e-5, qPrintable(QString::number(s, 'f', 8)));
        // 728 nm, the last data row on the grid
        const double v728[4] = {0, CieCmfRowAt(728).xbar, CieCmfRowAt(728).ybar, CieCmfRowAt(728).zbar};
        // Multiplying the stored float by its column total gives back the table value.
        QVERIFY(std::fabs(double(gsinCIE_XYZ_4nm[c][88]) * gsinCIE_XYZ_4nmSum[c] - v728[c]) < 1e-7);
        for (int row = 89; row <= 101; ++row)
            QCOMPARE(gsinCIE_XYZ_4nm[c][row], 0.0f);
        QCOMPARE(gsinCIE_XYZ_4nm[c][0], 0.0f);
    }
    for (int row = 0; row <= 101; ++row)
        QCOMPARE(gsinCIE_XYZ_4nm[0][row], 0.0f);
}

void TstCmfLoaders::spotValues_data()
{
    QTest::addColumn<int>("nm");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::newRow("380") << 380 << 0.00136 << 0.00003 << 0.00645;
    QTest::newRow("390") << 390 << 0.00423 << 0.00012 << 0.02005;
    QTest::newRow("555") << 555 << 0.51205 << 1.0 << 0.00575;
    QTest::newRow("600") << 600 << 1.0622 << 0.631 << 0.0008;
    QTest::newRow("700") << 700 << 0.01135 << 0.0041 << 0.0;
    QTest::newRow("730") << 730 << 0.00144 << 0.00052 << 0.0;
}

// In the 1-nm table, column 5 holds the whole x-bar, columns 1 and 2 hold it split, column 3 y-bar
// and column 4 z-bar. Of the sample rows, only 380, 600 and 700 lie on the 4-nm grid at or below
// 728, so only they are also checked in the 4-nm table.
void TstCmfLoaders::spotValues()
{
    QFETCH(int, nm);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    LoadCIE_XYZ_1nmTable_ForMonochromator();
    QCOMPARE(gdouCIE_XYZ_1nm[5][nm], x);
    QCOMPARE(gdouCIE_XYZ_1nm[1][nm] + gdouCIE_XYZ_1nm[2][nm], x);
    QCOMPARE(gdouCIE_XYZ_1nm[3][nm], y);
    QCOMPARE(gdouCIE_XYZ_1nm[4][nm], z);
    if ((nm - 380) % 4 == 0 && nm <= 728) {
        // The 4-nm table holds the same value over its column total.
        LoadCIE_XYZ_4nmTable_ForPR650();
        // For example, 600 nm gives (600 - 380) / 4 + 1 = 56.
        const int row = (nm - 380) / 4 + 1;
        const double v[4] = {0, x, y, z};
        for (int c = 1; c <= 3; ++c)
            QVERIFY(std::fabs(double(gsinCIE_XYZ_4nm[c][row]) * gsinCIE_XYZ_4nmSum[c] - v[c]) < 1e-6);
    }
}

void TstCmfLoaders::oneNmSplitsXbarAt504_data()
{
    QTest::addColumn<int>("nm");
    QTest::addColumn<bool>("longWave");
    QTest::newRow("380") << 380 << false;
    QTest::newRow("503") << 503 << false;
    QTest::newRow("504") << 504 << true;
    QTest::newRow("505") << 505 << true;
    QTest::newRow("730") << 730 << true;
}

// Below 504 nm the x-bar goes into column 2, and from 504 on into column 1. The other column is
// zero, and column 5 always holds the whole value. 503 and 504 sit on either side of the split.
void TstCmfLoaders::oneNmSplitsXbarAt504()
{
    QFETCH(int, nm);
    QFETCH(bool, longWave);
    LoadCIE_XYZ_1nmTable_ForMonochromator();
    const double x = CieCmfRowAt(nm).xbar;
    QVERIFY(x > 0);
    QCOMPARE(gdouCIE_XYZ_1nm[1][nm], longWave ? x : 0.0);
    QCOMPARE(gdouCIE_XYZ_1nm[2][nm], longWave ? 0.0 : x);
    QCOMPARE(gdouCIE_XYZ_1nm[5][nm], x);
}

// The sums run over all 1001 indices, yet they equal the table's 380-730 totals. So the rows
// outside that range and column 0 add nothing. Columns 1 and 2 together give the same x total as
// column 5.
void TstCmfLoaders::oneNmTotalsAndEmptyRows()
{
    LoadCIE_XYZ_1nmTable_ForMonochromator();
    double s[6] = {};
    for (int nm = 0; nm <= 1000; ++nm)
        for (int c = 0; c <= 5; ++c)
            s[c] += gdouCIE_XYZ_1nm[c][nm];
    QCOMPARE(s[0], 0.0);
    QVERIFY(std::fabs(s[1] + s[2] - 106.83514) <= 1e-6);
    QVERIFY(std::fabs(s[5] - 106.83514) <= 1e-6);
    QVERIFY(std::fabs(s[3] - 106.84852) <= 1e-6);
    QVERIFY(std::fabs(s[4] - 106.84504) <= 1e-6);
    for (int nm : {0, 1, 379, 731, 1000})
        for (int c = 1; c <= 5; ++c)
            QCOMPARE(gdouCIE_XYZ_1nm[c][nm], 0.0);
}

// With the flag on, the rows at 398, 502, 606 and 710 nm are zero in every column, and every other
// row keeps its table values.
void TstCmfLoaders::markerRowsBlankedAfterTheCheck()
{
    gbooMark400_500nmZero = true;
    LoadCIE_XYZ_1nmTable_ForMonochromator();
    for (int nm = 380; nm <= 730; ++nm) {
        const bool marker = nm == 398 || nm == 502 || nm == 606 || nm == 710;
        const CieCmfRow& r = CieCmfRowAt(nm);
        QCOMPARE(gdouCIE_XYZ_1nm[5][nm], marker ? 0.0 : r.xbar);
        QCOMPARE(gdouCIE_XYZ_1nm[3][nm], marker ? 0.0 : r.ybar);
        QCOMPARE(gdouCIE_XYZ_1nm[4][nm], marker ? 0.0 : r.zbar);
        if (marker)
            QCOMPARE(gdouCIE_XYZ_1nm[1][nm] + gdouCIE_XYZ_1nm[2][nm], 0.0);
    }
    // Changing the choice and loading again rebuilds the rows.
    gbooMark400_500nmZero = false;
    LoadCIE_XYZ_1nmTable_ForMonochromator();
    QCOMPARE(gdouCIE_XYZ_1nm[3][502], CieCmfRowAt(502).ybar);
}

// 0.00136 + 0.00003 + 0.00645 = 0.00784 is the 380-nm row's written sum; 0.00785 is off by one in
// the fifth decimal.
void TstCmfLoaders::rowWithAWrongSumIsReportedAndStored_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<double>("sum");
    QTest::addColumn<bool>("reported");
    QTest::newRow("4 nm, sum as written") << 4 << 0.00784 << false;
    QTest::newRow("4 nm, one unit off") << 4 << 0.00785 << true;
    QTest::newRow("1 nm, sum as written") << 1 << 0.00784 << false;
    QTest::newRow("1 nm, one unit off") << 1 << 0.00785 << true;
}

// The row is stored whether or not its sum is reported. The 4-nm row goes raw into row 1, and its
// y-bar is added to the cleared total. The 1-nm x-bar at 380 lands in column 2, since 380 is below
// the 504 split.
void TstCmfLoaders::rowWithAWrongSumIsReportedAndStored()
{
    QFETCH(int, table);
    QFETCH(double, sum);
    QFETCH(bool, reported);
    ScriptedMessageSink sink;
    if (table == 4) {
        gsinCIE_XYZ_4nmSum = {};
        StoreCIE_XYZ_4nmRow(380, 0.00136f, 0.00003f, 0.00645f, float(sum));
        QCOMPARE(gsinCIE_XYZ_4nm[1][1], 0.00136f);
        QCOMPARE(gsinCIE_XYZ_4nm[3][1], 0.00645f);
        QCOMPARE(gsinCIE_XYZ_4nmSum[2], 0.00003f);
    } else {
        StoreCIE_XYZ_1nmRow_SplitX(380, 0.00136, 0.00003, 0.00645, sum);
        QCOMPARE(gdouCIE_XYZ_1nm[2][380], 0.00136);
        QCOMPARE(gdouCIE_XYZ_1nm[4][380], 0.00645);
    }
    QCOMPARE(sink.texts(), reported ? QStringList{"380nm does not sum correctly."} : QStringList());
}

// 784 lies past the last 4-nm row (780), 382 lies off the 4-nm step, and 1001 lies past the 1-nm
// table's last index of 1000. Each throws std::out_of_range and writes no message.
void TstCmfLoaders::wavelengthOffTheTableThrows()
{
    ScriptedMessageSink sink;
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, StoreCIE_XYZ_4nmRow(784, 0, 0, 0, 0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, StoreCIE_XYZ_4nmRow(382, 0, 0, 0, 0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, StoreCIE_XYZ_1nmRow_SplitX(1001, 0, 0, 0, 0));
    QCOMPARE(sink.count(), 0);
}

QTEST_MAIN(TstCmfLoaders)
#include "tst_cmfloaders.moc"
