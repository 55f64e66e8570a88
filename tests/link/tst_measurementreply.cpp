// Parsing the measurement reply, the status byte and coefficient words, and low-light averaging.
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modLowLightAverage.h"
#include "link/modParse_xyy.h"
#include "link/modQfloat.h"
#include "gamma/frmMeasGamma.h"
#include "flicker/modFFT_run.h"
#include "platform/MessageSink.h"
#include "support/TestSupport.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

namespace {
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// A measurement reply carrying only Y (X = Z = 0) in the measurement number form.
QByteArray ReplyWithY(double y);
}

class TestMeasurementReply : public QObject {
    Q_OBJECT
private slots:
    // MainForm() builds the form once, inside the temporary environment, before any test uses it.
    void initTestCase()
    {
        UseTemporaryEnvironment();
        MainForm();
    }
    // Each test starts unaveraged and with no averaging depth built up, with the gamma window and
    // flicker view closed and the lights warning hidden.
    void init()
    {
        geXYZ_AveragingType = 0;
        gintLowLightAverageCount = 0;
        gbooFrmMeasGammaOpen = false;
        gbooFFT_WindowShowing = false;
        gbooAimingLightsWarningShown = false;
        MainForm().frmQ10LightsErr->hide();
    }

    void exampleReply()
    {
        geXYZ_AveragingType = 1;  // no averaging at this light
        ParseN5ReplyToXYZ_xyY(Hex("4E3552340A40000A38000A033C303E"));
        QCOMPARE(gdouRawX, 328.8125);
        QCOMPARE(gdouRawY, 256.0);
        QCOMPARE(gdouRawZ, 224.0);
        QCOMPARE(gintErrByte, 48);
        QCOMPARE(gintClmtrRange[0], 3);
        // x = X / (X + Y + Z) = 328.8125 / 808.8125, and y = 256 / 808.8125.
        QCOMPARE(gdouRaw_x, 0.40653736187311645);
        QCOMPARE(gdouRaw_y, 0.31651340700100455);
        QCOMPARE(gdouRaw_Y, 256.0);
    }

    void zeroReplyDoesNotDivideByZero()
    {
        // When X + Y + Z is zero, x and y come out as 0 instead of dividing by zero.
        ParseN5ReplyToXYZ_xyY(Hex("4E35000000000000000000033C303E"));
        QCOMPARE(gdouRaw_x, 0.0);
        QCOMPARE(gdouRaw_y, 0.0);
    }

    void shortOrEmptyReplyIsReportedNotCrashing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("echo only") << QByteArray("N5");
        QTest::newRow("no error byte") << Hex("4E3552340A40000A38000A033C");
    }
    void shortOrEmptyReplyIsReportedNotCrashing()
    {
        QFETCH(QByteArray, reply);
        ScriptedMessageSink sink;
        ParseN5ReplyToXYZ_xyY(reply);
        QCOMPARE(sink.texts(), QStringList{"error in subroutine ParseN5ReplyToXYZ_xyY\rreply too short"});
    }

    void aimingLightsOnlyForTheQ10Family()
    {
        // Differs from the good reply only in its second-last byte, which is read as the error
        // byte.
        const QByteArray lights = Hex("4E3552340A40000A38000A033C4C3E");
        // Family 3 ignores that error byte. Family 2 shows the warning once and zeroes the
        // reading, and a clean reply hides the warning and clears its flag.
        geXYZ_AveragingType = 3;
        ParseN5ReplyToXYZ_xyY(lights);
        QVERIFY(MainForm().frmQ10LightsErr->isHidden());
        QCOMPARE(gdouRawY, 256.0);

        geXYZ_AveragingType = 2;
        ParseN5ReplyToXYZ_xyY(lights);
        QVERIFY(!MainForm().frmQ10LightsErr->isHidden());
        QCOMPARE(gdouRawX + gdouRawY + gdouRawZ, 0.0);
        const QPoint at = MainForm().frmQ10LightsErr->pos();
        MainForm().frmQ10LightsErr->move(at + QPoint(5, 5));
        ParseN5ReplyToXYZ_xyY(lights);  // shown once: not moved again
        QCOMPARE(MainForm().frmQ10LightsErr->pos(), at + QPoint(5, 5));

        ParseN5ReplyToXYZ_xyY(Hex("4E3552340A40000A38000A033C303E"));
        QVERIFY(MainForm().frmQ10LightsErr->isHidden());
        QVERIFY(!gbooAimingLightsWarningShown);
    }

    void developmentListing()
    {
        gbooDevelopmentListShown = true;
        geXYZ_AveragingType = 1;
        ParseN5ReplyToXYZ_xyY(Hex("4E3552340A40000A38000A033C303E"));
        gbooDevelopmentListShown = false;
        QListWidget* list = MainForm().ListDevelopment;
        // Items 7, 11 and 20 hold the raw X bytes, the X value and the error byte, and the list
        // always ends with the hint line.
        QCOMPARE(list->item(7)->text(), QString("X= Bytes 2,3,4:   82  52  10 "));
        QCOMPARE(list->item(11)->text(), QString("X= 328.8125"));
        QCOMPARE(list->item(20)->text(), QString("Error Byte: 48 = '0' (OK)"));
        QCOMPARE(list->item(list->count() - 1)->text(), QString("Select menu item again to hide this list."));
    }

    void rangeFromStatusByte_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("range");
        // Status bytes 70 and 198 both give range 6.
        for (auto [b, r] : {std::pair{0, 1}, {3, 3}, {64, 2}, {67, 4}, {70, 6}, {198, 6}})
            QTest::newRow(qPrintable(QString::number(b))) << b << r;
    }
    void rangeFromStatusByte()
    {
        QFETCH(int, status);
        QFETCH(int, range);
        QCOMPARE(GetRangeFromStatusByte(status), range);
    }

    void signedCoefficientWords_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<double>("value");
        QTest::newRow("1") << Hex("1000") << 1.0;
        QTest::newRow("-1") << Hex("9000") << -1.0;
        // The rows fit a top sign bit over a magnitude in units of 1/4096: 1000 is 4096/4096, FFFF
        // is minus 32767/4096, and 8000, a negative zero, reads +8.
        QTest::newRow("32768 reads +8") << Hex("8000") << 8.0;
        QTest::newRow("FFFF") << Hex("FFFF") << -7.999755859375;
    }
    void signedCoefficientWords()
    {
        QFETCH(QByteArray, word);
        QFETCH(double, value);
        gstrAccumCommMsg[0] = "K1" + word + "<0>";
        QCOMPARE(GetSignedCoeffFromReplyWord(1), value);
        ScriptedMessageSink sink;
        // A word past the end of the reply is reported once and gives 0.
        QCOMPARE(GetSignedCoeffFromReplyWord(5), 0.0);  // past the reply: reported, not read
        QCOMPARE(sink.count(), 1);
    }

    void rangeCommandIsPaddedToTwenty()
    {
        const QByteArray j3 = PadRangeCmd("J3");
        QCOMPARE(j3.size(), 20);
        QCOMPARE(j3, QByteArray("J3") + QByteArray(18, ' '));
    }

    // Depth grows one reading at a time to the band's depth; the box shows from 4 readings.
    void lowLightDepthForTheQ10Family()
    {
        geXYZ_AveragingType = 2;
        QLineEdit* box = MainForm().txtAverageCnt;
        // Family 2: Y of 10 is not averaged, and after three readings at 6 the depth is 2 with the
        // box still hidden.
        ParseN5ReplyToXYZ_xyY(ReplyWithY(10));
        QCOMPARE(gintLowLightAverageCount, 0);
        ParseN5ReplyToXYZ_xyY(ReplyWithY(6));
        ParseN5ReplyToXYZ_xyY(ReplyWithY(6));
        ParseN5ReplyToXYZ_xyY(ReplyWithY(6));
        QCOMPARE(gintLowLightAverageCount, 2);
        QVERIFY(box->isHidden());
        // Fresh average at 3: depth 8.
        gintLowLightAverageCount = 0;
        for (int i = 0; i < 10; ++i)
            ParseN5ReplyToXYZ_xyY(ReplyWithY(3));
        QCOMPARE(gintLowLightAverageCount, 8);
        gintLowLightAverageCount = 0;
        // Below the lowest band the depth grows by one per reading up to 32. The box shows from 4
        // readings, and its time is depth divided by 8 seconds: 4 gives 0.5 and 32 gives 4.0.
        for (int i = 1; i <= 32; ++i) {
            ParseN5ReplyToXYZ_xyY(ReplyWithY(1.5));
            QCOMPARE(gintLowLightAverageCount, i);
            if (i < 4)
                QVERIFY(box->isHidden());
            if (i == 4)
                QCOMPARE(box->text(), QString("(ave 0.5 sec)"));
        }
        QCOMPARE(box->text(), QString("(ave 4.0 sec)"));
        QVERIFY(!box->isHidden());
    }

    void lowLightLimitsPerFamily_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("depth");   // count after 40 steady readings
        QTest::newRow("Q-1 at 0.04 no averaging") << 1 << 0.04 << 0;
        QTest::newRow("Q-1 below 0.04 depth 32") << 1 << 0.039 << 32;
        QTest::newRow("Q-8 between 8 and 16 depth 2") << 3 << 12.0 << 2;
        QTest::newRow("Q-8 at 4 depth 32") << 3 << 4.0 << 32;
        QTest::newRow("Q-10 exactly 8 no averaging") << 2 << 8.0 << 0;
        // An unknown family (0) uses the same limits as family 2: Y of 3 gives depth 8.
        QTest::newRow("unknown model like Q-10") << 0 << 3.0 << 8;
    }
    void lowLightLimitsPerFamily()
    {
        QFETCH(int, family);
        QFETCH(double, y);
        QFETCH(int, depth);
        geXYZ_AveragingType = family;
        for (int i = 0; i < 40; ++i)
            ParseN5ReplyToXYZ_xyY(ReplyWithY(y));
        QCOMPARE(gintLowLightAverageCount, depth);
    }

    void jumpRestartsTheAverage()
    {
        geXYZ_AveragingType = 2;
        for (int i = 0; i < 32; ++i)
            ParseN5ReplyToXYZ_xyY(ReplyWithY(1.0));
        QCOMPARE(gintLowLightAverageCount, 32);
        // A 5% jump restarts the average, and the new reading is shown as it came.
        ParseN5ReplyToXYZ_xyY(ReplyWithY(1.05));
        QCOMPARE(gintLowLightAverageCount, 0);
        QCOMPARE(gdouRawY, gdouRawY_BeforeAveraging);  // the single new reading is shown
        // Small noise stays averaged.
        for (int i = 0; i < 8; ++i)
            ParseN5ReplyToXYZ_xyY(ReplyWithY(i % 2 ? 1.05 : 1.0505));
        QVERIFY(gintLowLightAverageCount > 1);
    }

    void gammaWindowOpenLeavesReadingsAlone()
    {
        geXYZ_AveragingType = 2;
        gbooFrmMeasGammaOpen = true;
        // With the gamma window open, readings are never averaged.
        for (int i = 0; i < 5; ++i)
            ParseN5ReplyToXYZ_xyY(ReplyWithY(1.0));
        QCOMPARE(gintLowLightAverageCount, 0);
    }

    void flickerViewHidesTheBox()
    {
        geXYZ_AveragingType = 2;
        gbooFFT_WindowShowing = true;
        for (int i = 0; i < 8; ++i)
            ParseN5ReplyToXYZ_xyY(ReplyWithY(1.0));
        // The flicker view still averages but keeps the box hidden.
        QCOMPARE(gintLowLightAverageCount, 8);
        QVERIFY(MainForm().txtAverageCnt->isHidden());
    }
};

namespace {
// Declared earlier in the same namespace so the tests above can call it. The X and Z fields are
// zero bytes, so only Y is nonzero.
QByteArray ReplyWithY(double y)
{
    // Pack with the calibration-record form at twice the value: the reading form is worth half.
    QByteArray r = "N5" + QByteArray(3, '\0') + PackQ_float(2 * y, nullptr) + QByteArray(3, '\0');
    return r + QByteArray("\x03<0>", 4);
}
}

QTEST_MAIN(TestMeasurementReply)
#include "tst_measurementreply.moc"
