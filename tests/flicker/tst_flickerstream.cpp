// The flicker stream end to end against the simulated head: the Flicker button, frames
// at the head's rate, the restored waveform, restarts, the correction checks before a
// run and the "T4"-"T6" chain.
#include "flicker/modFFT_run.h"
#include "flicker/modFFTcal.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

const QString kNotLoaded =
    "The FFT correction array is not loaded from the colorimeter.\rAttempting to download the FFT correction array.";

// Amplitude of the component at `hz` in head 0's 256-sample window (1 Hz a bin).
double AmplitudeAt(int hz)
{
    std::complex<double> sum;
    for (int n = 1; n <= 256; ++n)
        sum += gdouFlickerSamples[0][n] * std::polar(1.0, -2 * std::numbers::pi * hz * (n - 1) / 256);
    // A sine of amplitude A sums to A x 256 / 2 in its bin, so doubling the result and dividing by
    // 256 gives A back.
    return 2 * std::abs(sum) / 256;
}

double Mean()
{
    double sum = 0;
    for (int n = 1; n <= 256; ++n)
        sum += gdouFlickerSamples[0][n];
    return sum / 256;
}

} // namespace

class TestFlickerStream : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }

private slots:
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase() { delete head; }
    // Each test starts from a head readied for flicker. cleanup then stops any run, resets the
    // link and runs 50 ms so late replies drain.
    void init() { head->resetForFlicker(); }
    void cleanup()
    {
        gbooFlickerRunning = false;
        ResetLinkState();
        RunFor(50);
    }

    void flickerButtonStreamsAndRestoresTheLight()
    {
        ScriptedMessageSink sink;
        sim().setXYZ(50, 60, 70);
        // The mean level is 20000, with components at 10 Hz and 40 Hz of the given depths.
        sim().setFlickerWaveform(20000, {{10, 0.5}, {40, 0.1}});
        f().btnFlicker->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        QCOMPARE(sim().commands(), (QList<QByteArray>{"X", "X", "T2"}));   // measuring off, then the run's stop
        QVERIFY(gbooFlickerRunning);
        // 44 is the response step the running stream sits in.
        QCOMPARE(geResponseCascadeStep, 44L);

        RunFor(2500);   // 20 frames at 8 a second
        const int sent = sim().flickerFramesSent();
        // 2.5 s at 8 frames a second is 20 frames. The range allows for start-up and timer slack.
        QVERIFY2(sent >= 17 && sent <= 22, qPrintable(QString::number(sent)));
        f().btnHold->click();
        QTRY_VERIFY(!sim().isStreamingFlicker());
        RunFor(300);
        QCOMPARE(sink.count(), 0);

        // The window holds the head's last 256 samples of a frame boundary.
        int last = -1;
        // Frames are 32 samples apart, so frame k's window ends at sample 32k - 1. Starting at k =
        // 8 keeps the first index at 0 or above.
        for (int k = sent; k >= 8 && last < 0; --k) {
            bool all = true;
            for (int n = 1; n <= 256 && all; ++n)
                all = gdouFlickerSamples[0][n] == sim().flickerSample(32 * k - 256 + n - 1);
            if (all)
                last = k;
        }
        // The window must come from the final frame or the one before it.
        QVERIFY2(last >= sent - 1, qPrintable(QString("%1 of %2").arg(last).arg(sent)));

        QCOMPARE(gdou_cor_Y, 60.0);
        // x = X / (X + Y + Z) = 50 / 180.
        QVERIFY(std::abs(gdouRaw_x - 50.0 / 180) < 1e-4);
        QCOMPARE(gintClmtrRange[0], 3);
        QCOMPARE(gintFlickerRangeChangeCountdown[0], 0);
        // The head's damping undone by the factors of its range's group gives back the light.
        const FFTCalTable& group = gdouFFTCalRangeArray[0][1];
        // Range 3 uses group 1, and bin 11 is 10 Hz.
        QCOMPARE(gdouUndampingFactor[0][11], group[11]);
        QVERIFY(group[41] > 4);
        QVERIFY(std::abs(Mean() - 20000) < 1);
        // The undamped amplitude, doubled and divided by the 20000 mean, must give back the depth
        // given to setFlickerWaveform.
        QVERIFY(std::abs(AmplitudeAt(10) * gdouUndampingFactor[0][11] / 20000 * 2 - 0.5) < 0.002);
        QVERIFY(std::abs(AmplitudeAt(40) * gdouUndampingFactor[0][41] / 20000 * 2 - 0.1) < 0.002);
    }

    void bytesWaitingBeforeTheStreamAreDiscarded()
    {
        ScriptedMessageSink sink;
        f().btnFlicker->click();
        RunFor(100);
        // 50 stray bytes arrive between the button press and the stream.
        sim().sendReply(QByteArray(50, 'z'));   // stray bytes while the run waits to start
        QTRY_VERIFY(sim().isStreamingFlicker());
        RunFor(1000);
        QCOMPARE(CountOf(sim().commands(), "T2"), 1);   // every frame kept its markers
        QVERIFY(gbooFlickerRunning);
        QCOMPARE(gdou_cor_Y, 100.0);
        QCOMPARE(sink.count(), 0);
    }

    void aBadFrameInTheStreamRestartsTheRun()
    {
        ScriptedMessageSink sink;
        f().btnFlicker->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        RunFor(400);
        // Byte 43 of the next frame is replaced with '<'.
        sim().corruptNextReply(43, '<');
        QTRY_VERIFY(CountOf(sim().commands(), "T2") == 2);
        // A restart resends the stop "X" followed by a fresh "T2", with no error message.
        QCOMPARE(sim().commands(), (QList<QByteArray>{"X", "X", "T2", "X", "T2"}));
        QVERIFY(gbooFlickerRunning);
        const int before = sim().flickerFramesSent();
        RunFor(500);
        QVERIFY(sim().flickerFramesSent() > before);
        QCOMPARE(sink.count(), 0);
    }

    void measuringColourStopsTheStream()
    {
        ScriptedMessageSink sink;
        f().btnFlicker->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        RunFor(300);
        f().btnMeasure->click();
        QVERIFY(!gbooFlickerRunning);
        // N5 is the colour request, repeated while continuous measuring is on.
        QTRY_VERIFY(gbooContinuousMeasure && CountOf(sim().commands(), "N5") >= 2);
        QVERIFY(!sim().isStreamingFlicker());
        f().btnHold->click();
        QCOMPARE(sink.count(), 0);
    }

    // Hold or Measure pressed while a run waits to start (400 ms) cancel that start.
    void holdOrMeasureBeforeTheRunStartsCancelsIt_data()
    {
        QTest::addColumn<bool>("measure");
        QTest::newRow("hold") << false;
        QTest::newRow("measure") << true;
    }
    void holdOrMeasureBeforeTheRunStartsCancelsIt()
    {
        QFETCH(bool, measure);
        ScriptedMessageSink sink;
        f().btnFlicker->click();
        // The run is only scheduled at this point, not yet started.
        QVERIFY(f().tmrWaitThenRunFFTsubroutine->isActive());
        (measure ? f().btnMeasure : f().btnHold)->click();
        QVERIFY(!f().tmrWaitThenRunFFTsubroutine->isActive());
        RunFor(700);
        QCOMPARE(CountOf(sim().commands(), "T2"), 0);
        QVERIFY(!sim().isStreamingFlicker());
        QVERIFY(!gbooFlickerRunning);
        if (measure) {
            // Colour readings go on, one request after the other.
            QTRY_VERIFY(CountOf(sim().commands(), "N5") >= 3);
            QVERIFY(gbooContinuousMeasure);
            // 41 is the step that continuous colour reading sits in.
            QCOMPARE(geResponseCascadeStep, 41L);
            f().btnHold->click();
        } else {
            QCOMPARE(sim().commands().last(), QByteArray("X"));
            // After Hold the link is idle: nothing awaits a reply and the accumulating timer is
            // stopped.
            QVERIFY(!gbooWaitingForClmtrReply);
            QVERIFY(!f().tmrAccumCommMsg->isActive());
        }
        QCOMPARE(sink.count(), 0);
    }

    // A stream that nobody reads any more is stopped, not collected without end.
    void aStreamNobodyReadsIsStopped()
    {
        ScriptedMessageSink sink;
        f().btnFlicker->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        RunFor(300);
        // The run flag drops while the head keeps sending.
        gbooFlickerRunning = false;
        QTRY_VERIFY(!sim().isStreamingFlicker());
        RunFor(500);
        // Less than one frame is left pending, so bytes are no longer gathered.
        QVERIFY(gstrAccumCommMsg[0].size() < SimHead::FlickerFrameLength);
        QVERIFY(!f().tmrAccumCommMsg->isActive());
        QCOMPARE(sim().commands().last(), QByteArray("X"));
        QCOMPARE(sink.count(), 0);
    }

    void aQVHeadHasNoFlicker()
    {
        ScriptedMessageSink sink;
        // A startup string beginning "QV" marks a head without flicker.
        gstrStartupString = "QV-10   A00012345v01.12aA";
        f().btnFlicker->click();
        RunFor(600);
        QCOMPARE(sink.texts(), QStringList{"Flicker Feature not available on a QV unit."});
        // The QV check runs before anything is sent to the head.
        QVERIFY(sim().commands().isEmpty());
    }

    void flickerButtonSetsTheViewsOptions_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("speed");
        QTest::addColumn<bool>("smoothing");
        QTest::addColumn<bool>("cosine");
        // Sample sizes map to speed buttons: 512 to 5, 256 to 6 and 32 to 9. The size 100 falls
        // back to 6, like 256.
        QTest::newRow("512") << 512 << 5 << true << false;
        QTest::newRow("256") << 256 << 6 << false << true;
        QTest::newRow("32") << 32 << 9 << true << true;
        QTest::newRow("not a size") << 100 << 6 << false << false;
    }
    void flickerButtonSetsTheViewsOptions()
    {
        QFETCH(int, size);
        QFETCH(int, speed);
        QFETCH(bool, smoothing);
        QFETCH(bool, cosine);
        gintFlickerSampleSize = size;
        gbooFlickerSmoothingOn = smoothing;
        gbooFFTcosineOn = cosine;
        geFFT_DisplayMode = 2;
        geFFT_GraphOverlay = 3;
        gstrStartupString = "QV-10   A00012345v01.12aA";   // the options are set before the model check
        ScriptedMessageSink sink;
        f().btnFlicker->click();
        QVERIFY(f().btnMainFFT_speed[speed]->isChecked());
        QCOMPARE(f().btnMainFFT_SmoothingOn->isChecked(), smoothing);
        QCOMPARE(f().btnMainFFT_SmoothingOff->isChecked(), !smoothing);
        QCOMPARE(f().btnMainFFT_CosineOn->isChecked(), cosine);
        QCOMPARE(f().btnMainFFT_CosineOff->isChecked(), !cosine);
        // The button forces the percent-free view (mode 1) and clears any overlay.
        QCOMPARE(geFFT_DisplayMode, 1L);
        QCOMPARE(geFFT_GraphOverlay, 0L);
        // The single message is the QV notice, showing the options were set before it.
        QCOMPARE(sink.count(), 1);
    }

    void correctionMissingOrFailingRestarts_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("messages");
        QByteArray flat;
        // 192 words make 384 bytes, three groups of 128. Every word is 32768, which reads as
        // 1.00000000 and fails the last-value check.
        for (int i = 0; i < 192; ++i)
            flat += QByteArray::fromHex("8000");
        QByteArray fall = SimHead::defaultFlickerCalBlock();
        // Group 1 starts at byte 128. Word 30 there is set to 0xFFFF, breaking the rise.
        fall[128 + 2 * 30] = fall[128 + 2 * 30 + 1] = char(0xFF);   // group 1 falls at 60 Hz
        QTest::newRow("not loaded") << SimHead::defaultFlickerCalBlock() << false << QStringList{};
        QTest::newRow("all words 32768")
            << flat << true
            << QStringList{"The FFT array loaded from the colorimeter is not yet correct.\r\r"
                           "The Last Value of the FFT array, Range# 1,2 is 1.00000000\r"
                           "The Last Value of the FFT array, Range# 3,4 is 1.00000000\r"
                           "The Last Value of the FFT array, Range# 5,6 is 1.00000000\r",
                           kNotLoaded};
        QTest::newRow("a fall") << fall << true
                                << QStringList{"The FFT array loaded from the colorimeter is not yet correct.\r\r"
                                               "FFT array # 1 is not Monotonic.\r",
                                               kNotLoaded};
    }
    void correctionMissingOrFailingRestarts()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, loaded);
        QFETCH(QStringList, messages);
        sim().setFlickerCalBlock(block);
        head->loadFlickerCorrection();
        // The loaded flag is set by hand, so the "not loaded" row checks that the flag alone
        // decides.
        gbooFFT_CalArraysLoaded = loaded;
        ScriptedMessageSink sink;
        f().btnFlicker->click();
        // The program restarts, to read the start-up string again.
        QVERIFY(!gbooStartupStringReceived);
        // Routine 1 is scheduled to run after timWaitThenRun fires.
        QCOMPARE(glngWaitThenRunRoutine, 1L);
        QVERIFY(f().timWaitThenRun->isActive());
        QCOMPARE(sink.texts(), messages);
        RunFor(600);
        QCOMPARE(CountOf(sim().commands(), "T2"), 0);
        ResetLinkState();
    }

    void factoryCalibrationRunsWithoutTheCheck()
    {
        // Every byte 0x80 would fail the check, but calibration mode with signal input skips it.
        sim().setFlickerCalBlock(QByteArray(384, '\x80'));
        head->loadFlickerCorrection();
        gbooFFTcalModeRunning = true;
        gbooCalSignalInput = true;
        ScriptedMessageSink sink;
        ReRunFFT_or_Signal_if_No_QV_and_If_ArraysLoaded_OtherwiseGetFFT_Array();
        QTRY_VERIFY(sim().isStreamingFlicker());
        QCOMPARE(sink.count(), 0);
        gbooCalSignalInput = false;
    }

    void rangesComeByTheT4Chain()
    {
        ClearFFTCalRangeArrays();
        gbooFFT_CalArraysLoaded = false;
        ScriptedMessageSink sink;
        ResetFFTDataAndScheduleRun();
        // Timer step 1 starts the chain.
        QCOMPARE(geFFT_TimerStep, 1L);
        QTRY_VERIFY2(sim().isStreamingFlicker(), qPrintable(sink.texts().join("|") + " / " + sim().commands().join(" ")));
        // One request is sent per group, then the run begins with "X" and "T2".
        QCOMPARE(sim().commands(), (QList<QByteArray>{"X", "T4", "T5", "T6", "X", "T2"}));
        QVERIFY(gbooFFT_CalArraysLoaded);
        const QString take = "do not need to do this.. get fft from startup string";
        const QString rewrite = "re-write to use startup string instead of three FFT string gets.";
        QCOMPARE(sink.texts(), (QStringList{"why do this, when you can get all three fft strings from the startup string?",
                                            take, rewrite, take, rewrite, take, rewrite}));
        const QByteArray block = sim().flickerCalBlock();
        for (int g = 0; g < 3; ++g)
            QVERIFY(gdouFFTCalRangeArray[0][g] == DecodeFFTCalGroup(block.mid(128 * g, 128)));
        QVERIFY(VerifyFFTCalArrays(0));
    }

    void aGarbledRangeReplyStopsTheChain()
    {
        ClearFFTCalRangeArrays();
        gbooFFT_CalArraysLoaded = false;
        // The T5 reply carries 128 bytes followed by a trailer the parser does not accept.
        sim().setReply("T5", "T5" + QByteArray(128, '\x40') + "<0X");
        ScriptedMessageSink sink;
        RequestFFTRatiosFromHead();
        QTRY_VERIFY(sink.texts().contains("Comm Error in Getting the FFT correction array from the colorimeter."));
        RunFor(600);
        // After the error, T6 is never asked for.
        QCOMPARE(sim().commands(), (QList<QByteArray>{"T4", "T5"}));
        QVERIFY(!gbooFFT_CalArraysLoaded);
        // Group 1 stays as ClearFFTCalRangeArrays left it.
        QCOMPARE(gdouFFTCalRangeArray[0][1][3], 0.0);
    }

    void whileMeasuringTheRangesAreNotAskedFor()
    {
        gbooContinuousMeasure = true;
        const FFTCalGroups before = gdouFFTCalRangeArray[0];
        ScriptedMessageSink sink;
        RequestFFTRatiosFromHead();
        QCOMPARE(sink.texts(), (QStringList{"why do this, when you can get all three fft strings from the startup string?",
                                            "Get Ratios from probe?  Turn off measurement routine first"}));
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        // Only "C0" is sent, and no range request follows.
        QCOMPARE(sim().commands(), QList<QByteArray>{"C0"});
        QVERIFY(gdouFFTCalRangeArray[0] == before);
        QVERIFY(!gbooFFT_CalArraysLoaded);
        gbooContinuousMeasure = false;
    }
};

QTEST_MAIN(TestFlickerStream)
#include "tst_flickerstream.moc"
