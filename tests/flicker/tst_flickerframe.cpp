// The flicker frame parser and the stream step's frame cutting: markers and bounds,
// the embedded reading, the sliding window, range changes and their correction groups.
#include "flicker/modEIAJ_initialize.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFTcal.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QTimer>
#include <QtTest>

namespace {

// The head's reading of X 95, Y 100, Z 109 as a "T2" measurement reply.
QByteArray Reading(int range = 3, char error = '0')
{
    // Each reply starts with the "T2" marker pair and ends with a status byte and an error byte
    // framed by '<' and '>'. The tests set the error byte to '0' for a normal reading, 'L' for
    // aiming lights, or any other letter.
    QByteArray r("T2");
    for (double v : {95.0, 100.0, 109.0})
        r += PackQ_float(2 * v);   // readings travel at half weight
    // The head's status byte carries the range, so a frame's range is chosen here and read back as
    // gintClmtrRange.
    r.append(char(SimHead::statusByteForRange(range)));
    r += '<';
    r += error;
    return r + '>';
}

// A frame whose samples count up from `first`.
QByteArray Frame(int first, int range = 3, char error = '0')
{
    // A frame carries 32 samples. Counting up from `first` makes the newest sample first + 31, so
    // tests can find where each frame landed in the window.
    std::array<quint16, 32> s{};
    for (int j = 0; j < 32; ++j)
        s[j] = quint16(first + j);
    return SimHead::makeFlickerFrame(s, Reading(range, error));
}

// Every entry holds v, so the undamping factor read back at any bin shows which table was
// selected.
FFTCalTable Constant(double v)
{
    FFTCalTable t{};
    t.fill(v);
    return t;
}

} // namespace

class TestFlickerFrame : public QObject {
    Q_OBJECT
    afrmMain& f() { return MainForm(); }

private slots:
    void initTestCase() { UseTemporaryEnvironment(); }
    // Resets the globals that parsing reads or writes, because they persist from one test to the
    // next.
    void init()
    {
        gintFlickerSampleSize = 256;
        geFlickerTestSignal = 0;
        gbooFFTcalModeRunning = false;
        gA = kIdentityMatrix;
        for (int h = 0; h < kFlickerHeads; ++h) {
            // Head h gets the tables 10h+1, 10h+2 and 10h+3, so a factor names both head and
            // group. For example, 32 means head 3, group index 1.
            gdouFFTCalRangeArray[h] = {Constant(10 * h + 1), Constant(10 * h + 2), Constant(10 * h + 3)};
            gintFlickerRangeLastUsed[h] = 0;
            gintFlickerRangeChangeCountdown[h] = 0;
            // -1 marks a sample as never written. Parsing writes raw counts and a refused frame
            // writes 0, so both can be told apart.
            gdouFlickerSamples[h].fill(-1);
        }
    }
    void cleanup()
    {
        // Stops timers that the previous test armed, so they cannot fire into the next one.
        for (QTimer* t : f().findChildren<QTimer*>())
            t->stop();
        gbooFlickerRunning = false;
    }

    void frameLayoutAndTheEmbeddedReading()
    {
        const QByteArray frame = Frame(0x1234);
        // The whole frame is 96 bytes; the stream step cuts frames of this size.
        QCOMPARE(frame.size(), 96);
        QCOMPARE(Parse_NcmdReplyFromFFTstr(frame, 0), Reading());
        ParseFFTString(frame, 0);
        QVERIFY(gbooFFTStringParsedOK);
        // gA is the identity, so the corrected Y equals the raw Y.
        QCOMPARE(gdouRawY, 100.0);
        QCOMPARE(gdou_cor_Y, 100.0);
        // x = X / (X + Y + Z) = 95 / (95 + 100 + 109) = 95 / 304.
        QVERIFY(std::abs(gdouRaw_x - 95.0 / 304) < 1e-6);
        // With a 256-sample window the frame fills slots 225..256: the first sample at 256 - 31
        // and the newest at the top index n.
        QCOMPARE(gdouFlickerSamples[0][256 - 31], double(0x1234));
        QCOMPARE(gdouFlickerSamples[0][256], double(0x1234 + 31));
    }

    void windowSlidesByOneFrame_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("64") << 64;
        QTest::newRow("32: each frame replaces the window") << 32;
        QTest::newRow("512") << 512;
        // 1000 is not an accepted size, so FlickerWindowSize falls back to 256.
        QTest::newRow("not a size: 256") << 1000;
    }
    void windowSlidesByOneFrame()
    {
        QFETCH(int, size);
        gintFlickerSampleSize = size;
        const int n = FlickerWindowSize();
        ParseFFTString(Frame(100), 0);
        ParseFFTString(Frame(200), 0);
        // The second frame (200..231) ends at n, and the first frame (100..131) has moved down by
        // 32.
        QCOMPARE(gdouFlickerSamples[0][n], 231.0);
        QCOMPARE(gdouFlickerSamples[0][n - 31], 200.0);
        if (n > 32) {
            QCOMPARE(gdouFlickerSamples[0][n - 32], 131.0);
            QCOMPARE(gdouFlickerSamples[0][n - 63], 100.0);
        }
        if (n > 64)
            QCOMPARE(gdouFlickerSamples[0][n - 64], -1.0);
        if (n < 512)
            QCOMPARE(gdouFlickerSamples[0][n + 1], -1.0);  // nothing written past the window
        // The first frame sets the countdown to n/32 - 1 and the second lowers it by one. For
        // example, 256 gives 8 - 2 = 6, while 32 and 64 clamp at 0.
        QCOMPARE(gintFlickerRangeChangeCountdown[0], std::max(0, n / 32 - 2));
    }

    void countdownAndCorrectionGroup_data()
    {
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("range");
        QTest::addColumn<double>("factor");
        QTest::newRow("main head, range 1") << 0 << 1 << 1.0;
        QTest::newRow("main head, range 6") << 0 << 6 << 3.0;
        QTest::newRow("box 3, range 4: its own group 1") << 3 << 4 << 32.0;
        QTest::newRow("box 9, range 2") << 9 << 2 << 91.0;
    }
    void countdownAndCorrectionGroup()
    {
        QFETCH(int, head);
        QFETCH(int, range);
        QFETCH(double, factor);
        ParseFFTString(Frame(0, range), head);
        QVERIFY(gbooFFTStringParsedOK);
        QCOMPARE(gintClmtrRange[head], range);
        QCOMPARE(gintFlickerRangeLastUsed[head], range);
        QCOMPARE(gdouUndampingFactor[head][1], factor);
        QCOMPARE(gdouUndampingFactor[head][128], factor);
        // 7 = 256/32 - 1: the frames still needed before the window holds only samples of the new
        // range.
        QCOMPARE(gintFlickerRangeChangeCountdown[head], 7);
        // Seven more frames of the same range make eight in all, which brings the countdown to 0.
        for (int i = 2; i <= 8; ++i)
            ParseFFTString(Frame(0, range), head);
        QCOMPARE(gintFlickerRangeChangeCountdown[head], 0);
        // The head changes range: the other group and a new countdown.
        const int other = range <= 2 ? 5 : 1;
        ParseFFTString(Frame(0, other), head);
        // The factor is the table's constant, 10h + 1 + group index.
        QCOMPARE(gdouUndampingFactor[head][64], 10.0 * head + 1 + FlickerCorrectionGroup(other));
        QCOMPARE(gintFlickerRangeChangeCountdown[head], 7);
    }

    void errorByteDecidesOnANewSelection()
    {
        // Nine frames at range 3 run the countdown down to 0, leaving group index 1 selected with
        // factor 2.
        ParseFFTString(Frame(0), 0);
        for (int i = 0; i < 8; ++i)
            ParseFFTString(Frame(0), 0);
        QCOMPARE(gintFlickerRangeChangeCountdown[0], 0);
        // Rewrites head 0's group-1 table so that a fresh selection shows up as 42 while the old
        // factor stays 2.
        gdouFFTCalRangeArray[0][1].fill(42);
        ParseFFTString(Frame(0, 3, 'L'), 0);   // aiming lights: the correction stays
        QCOMPARE(gintFlickerRangeChangeCountdown[0], 0);
        QCOMPARE(gdouUndampingFactor[0][5], 2.0);
        ParseFFTString(Frame(0, 3, 'E'), 0);   // any other error: selected again
        QCOMPARE(gintFlickerRangeChangeCountdown[0], 7);
        QCOMPARE(gdouUndampingFactor[0][5], 42.0);
    }

    void saturationAboveTheLimitOnly_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("saturated");
        QTest::newRow("62500") << 62500 << false;
        QTest::newRow("62501") << 62501 << true;
        QTest::newRow("65535") << 65535 << true;
    }
    void saturationAboveTheLimitOnly()
    {
        QFETCH(int, top);
        QFETCH(bool, saturated);
        // The samples run from top - 31 to top, so the largest count is exactly top. Only counts
        // above 62500 set the saturation flag.
        ParseFFTString(Frame(top - 31), 0);
        QCOMPARE(glngFlickerMaxCount, long(top));
        QCOMPARE(gbooFlickerRangeSaturated, saturated);
    }

    void badOrShortFramesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QByteArray noT = Frame(0), no2 = Frame(0), noEnd = Frame(0);
        // Markers sit at byte 0 ('T') and byte 3 ('2'); "T..2" has both but nothing after them.
        noT[0] = 'N';
        no2[3] = '5';
        noEnd[42] = '<';
        QTest::newRow("first marker") << noT;
        QTest::newRow("second marker") << no2;
        QTest::newRow("end marker") << noEnd;
        // One byte short of the 96-byte frame.
        QTest::newRow("short") << Frame(0).left(95);
        QTest::newRow("markers only") << QByteArray("T..2");
        QTest::newRow("empty") << QByteArray();
    }
    void badOrShortFramesAreRefused()
    {
        QFETCH(QByteArray, frame);
        // Captures messages so the test can check which heads report and which stay silent.
        ScriptedMessageSink sink;
        QVERIFY(!VerifygBstrFFTString(frame));
        gbooFlickerRunning = true;
        // The main head is stopped silently, its window is zeroed and the restart timer is armed.
        ParseFFTString(frame, 0);   // the main head starts over
        QVERIFY(!gbooFFTStringParsedOK);
        QVERIFY(!gbooFlickerRunning);
        QVERIFY(f().tmrWaitThenRunFFTsubroutine->isActive());
        QCOMPARE(gdouFlickerSamples[0][256], 0.0);
        QCOMPARE(sink.count(), 0);

        gstrAccumFlickerMsg[4] = QByteArray(10, 'x');
        // A box's window is left untouched; it only reports, and its stream stays stopped until
        // Run.
        ParseFFTString(frame, 4);   // a box only reports
        QVERIFY(!gbooFFTStringParsedOK);
        QCOMPARE(gdouFlickerSamples[4][256], -1.0);
        QCOMPARE(sink.texts(), QStringList{"multi colorimeter has experienced a parsing data failure on area 4\r"
                                           "the remaining string length is 5\r"
                                           "its flicker stream is stopped: press Run to start it again."});
    }

    void headsOutsideTheArraysAreRefused()
    {
        ScriptedMessageSink sink;
        // Heads -1, 10 and 99 lie outside the arrays, while box 9 is valid. Each one is refused
        // with its own message.
        for (int head : {-1, 10, 99}) {
            ParseFFTString(Frame(0), head);
            QVERIFY(!gbooFFTStringParsedOK);
        }
        QCOMPARE(sink.count(), 3);
        QCOMPARE(sink.texts().first(), "error in subroutine ParseFFTString\rflicker head");
    }

    void correctionAndDiscountByWholeHertz_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("discount");
        QTest::addColumn<QList<int>>("bins");
        QTest::addColumn<QList<int>>("indexes");
        QTest::newRow("256") << 256 << false << QList<int>{1, 2, 128} << QList<int>{1, 2, 128};
        // The table index is floor((bin - 1) * 256 / size) + 1. At 512, bins 2 and 3 give 1 and 2;
        // at 32, bin 3 gives 2 * 8 + 1 = 17.
        QTest::newRow("512") << 512 << true << QList<int>{1, 2, 3, 256} << QList<int>{1, 1, 2, 128};
        QTest::newRow("32") << 32 << true << QList<int>{1, 3, 16} << QList<int>{1, 17, 121};
    }
    void correctionAndDiscountByWholeHertz()
    {
        QFETCH(int, size);
        QFETCH(bool, discount);
        QFETCH(QList<int>, bins);
        QFETCH(QList<int>, indexes);
        gintFlickerSampleSize = size;
        gbooFFT_Rolloff_On = discount;
        for (int k = 0; k <= 128; ++k) {
            // factor[k] = k and roll-off[k] = 1/(k + 1), so each corrected bin shows which index
            // was used.
            gdouUndampingFactor[2][k] = k;
            gdouFFT_RolloffArray[k] = 1.0 / (k + 1);
        }
        gdouFlickerMagnitude[2].fill(3.0);
        CorrectAndDiscountFlickerMagnitudes(2);
        for (int i = 0; i < bins.size(); ++i) {
            const int k = indexes[i];
            QCOMPARE(gdouFlickerMagnitude[2][bins[i]], 3.0 * k * (discount ? 1.0 / (k + 1) : 1.0));
        }
        // Bins above size/2 are not corrected. At size 32, bin 17 keeps its 3.
        if (size < 512)
            QCOMPARE(gdouFlickerMagnitude[2][size / 2 + 1], 3.0);
        // init does not reset the roll-off flag, so the test restores it here.
        gbooFFT_Rolloff_On = false;
    }

    // ---- the stream step cuts frames from what the link collected ----

    void streamStepCutsWholeFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("left");
        QTest::newRow("192 bytes: two frames") << Frame(100) + Frame(200) << 2 << 0;
        // 150 bytes give one whole frame; the 54 remaining bytes wait in the flicker accumulator.
        QTest::newRow("150 bytes: one frame, 54 kept") << Frame(100) + Frame(200).left(54) << 1 << 54;
        QTest::newRow("95 bytes: none") << Frame(100).left(95) << 0 << 95;
    }
    void streamStepCutsWholeFrames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, frames);
        QFETCH(int, left);
        gbooFlickerRunning = true;
        gstrAccumFlickerMsg[0].clear();
        geResponseCascadeStep = 44;
        // The link's new bytes are placed where the stream step collects them. The step then cuts
        // whole 96-byte frames from the flicker accumulator.
        gstrAccumCommMsg[0] = bytes;
        RunAfterGotResponseCascade();
        QCOMPARE(gstrAccumFlickerMsg[0].size(), left);
        // The top slot holds the newest frame's last sample: 131 after Frame(100), 231 after
        // Frame(200).
        QCOMPARE(gdouFlickerSamples[0][256], frames == 0 ? -1.0 : frames == 1 ? 131.0 : 231.0);
        QVERIFY(f().tmrAccumCommMsg->isActive());   // the stream goes on
        QVERIFY(gbooFlickerRunning);
        if (left == 54) {   // the rest of the second frame completes it at the next tick
            // The remaining 42 bytes join the 54 held back to form one whole frame.
            gstrAccumCommMsg[0] = Frame(200).mid(54);
            RunAfterGotResponseCascade();
            QCOMPARE(gdouFlickerSamples[0][256], 231.0);
            QVERIFY(gstrAccumFlickerMsg[0].isEmpty());
        }
    }

    void farBehindTheStreamStopsUnparsed()
    {
        ScriptedMessageSink sink;
        gbooFlickerRunning = true;
        // 9600 waiting bytes plus 480 new ones make 10080, which is over the 10000 limit. The
        // whole backlog is dropped unparsed, and both timers stay stopped, so nothing restarts.
        gstrAccumFlickerMsg[0] = Frame(100).repeated(100);   // 9600 bytes wait
        geResponseCascadeStep = 44;
        gstrAccumCommMsg[0] = Frame(200).repeated(5);        // 480 more: above 10000
        RunAfterGotResponseCascade();
        QCOMPARE(sink.texts(), QStringList{"Long pause in processing flicker data. Please restart Flicker if needed."});
        QCOMPARE(gdouFlickerSamples[0][256], -1.0);   // nothing parsed
        QVERIFY(!gbooFlickerRunning);
        QVERIFY(!f().tmrAccumCommMsg->isActive());
        QVERIFY(!f().tmrWaitThenRunFFTsubroutine->isActive());
    }

    void badMarkerInTheStreamStopsAndRestarts()
    {
        QByteArray bytes = Frame(100) + Frame(200);
        // Byte 96 is the second frame's first marker.
        bytes[96] = 'N';
        gbooFlickerRunning = true;
        gstrAccumFlickerMsg[0].clear();
        geResponseCascadeStep = 44;
        gstrAccumCommMsg[0] = bytes;
        RunAfterGotResponseCascade();
        QVERIFY(!gbooFlickerRunning);
        QVERIFY(!f().tmrAccumCommMsg->isActive());
        // Unlike the backlog case, a bad marker arms the restart timer.
        QVERIFY(f().tmrWaitThenRunFFTsubroutine->isActive());
        // The restart begins at timer step 0 when the calibration arrays are loaded and at step 1
        // otherwise.
        QCOMPARE(geFFT_TimerStep, gbooFFT_CalArraysLoaded ? 0L : 1L);
    }
};

// QTEST_MAIN supplies main(), which runs each private slot as a test, with init and cleanup around
// each one.
QTEST_MAIN(TestFlickerFrame)
#include "tst_flickerframe.moc"
