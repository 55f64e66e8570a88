// The peak report end to end: the simulated head streams a known light, the program
// corrects, normalises and lists its two lines and judges the stronger one.
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QtTest>

namespace {

// Pixels of the picture that are clearly of one hue: green or red text of the verdict.
int CountHue(const QImage& img, bool green)
{
    int count = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            const int main = green ? c.green() : c.red();
            const int other = green ? std::max(c.red(), c.blue()) : std::max(c.green(), c.blue());
            count += main >= 100 && other < main / 2;
        }
    return count;
}

} // namespace

class TestFlickerPeaks : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }

    // Streams until the window holds the light of one range only and a few frames more.
    void StreamSettled()
    {
        f().btnFlicker->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        QTRY_VERIFY_WITH_TIMEOUT(sim().flickerFramesSent() >= 11, 5000);
        f().btnHold->click();
        QTRY_VERIFY(!sim().isStreamingFlicker());
        RunFor(200);
        QCOMPARE(gintFlickerRangeChangeCountdown[0], 0);
    }

private slots:
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase() { delete head; }
    void init()
    {
        head->resetForFlicker();
        gbooFFTcosineOn = true;
        gbooFlickerSmoothingOn = false;
        gbooFFT_Rolloff_On = false;
        geFlickerTestSignal = 0;
        giFlickerList = 0;
        gbooShowFlickerOKNoPass = true;
        // 20 % at 50 Hz and 5 % at 30 Hz (peak-to-peak over the mean), each damped by the
        // head's own factor for its frequency and range.
        sim().setFlickerWaveform(20000, {{50, 0.20}, {30, 0.05}});
    }
    void cleanup()
    {
        gbooFlickerRunning = false;
        ResetLinkState();
        RunFor(50);
    }

    // Percent flicker is 200 x A x s with s the line over the level: 100 x modulation,
    // so 20 % and 5 %; flicker dB is 20 log10(2 s) = 20 log10(modulation / 2): -20 dB
    // and -32.04 dB. A 5 % limit compares in the dB view as 20 log10(5 / 200) = -32.04 dB.
    void reportOfAKnownLight_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("percentLimit");
        QTest::addColumn<double>("limit");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("pass");
        const QStringList percent{"50 Hz    20%", "30 Hz    5.0%"};
        const QStringList dB{"50 Hz    -20.00 dB", "30 Hz    -32.04 dB"};
        QTest::newRow("percent, limit 5 %") << 0 << true << 5.0 << percent << false;
        QTest::newRow("percent, limit 25 %") << 0 << true << 25.0 << percent << true;
        QTest::newRow("percent, limit -15 dB") << 0 << false << -15.0 << percent << true;
        QTest::newRow("dB, limit 5 %") << 1 << true << 5.0 << dB << false;
        QTest::newRow("dB, limit -19.9 dB") << 1 << false << -19.9 << dB << true;
    }
    void reportOfAKnownLight()
    {
        QFETCH(int, mode);
        QFETCH(bool, percentLimit);
        QFETCH(double, limit);
        QFETCH(QStringList, lines);
        QFETCH(bool, pass);
        ScriptedMessageSink sink;
        geFFT_DisplayMode = mode;
        gbooMaxFlickerPercentMode = percentLimit;
        gdouMaxFlickerValue = limit;
        gbooFlickerPass = !pass;
        StreamSettled();
        QCOMPARE(sink.count(), 0);

        // The search stops below 100 Hz (bin L = 100): two lines, the stronger first.
        QCOMPARE(gintFFT_GraphLastBin, 100);
        QCOMPARE(gintTopFlickerPeakHz[1], 50);
        QCOMPARE(gintTopFlickerPeakHz[2], 30);
        QCOMPARE(glngTopFlickerPeakBin[1], 51L);
        QCOMPARE(glngTopFlickerPeakBin[2], 31L);
        QCOMPARE((QStringList{QString::number(gintTopFlickerPeakHz[1]) + " Hz    " + gstrTopFlickerPeakText[1],
                              QString::number(gintTopFlickerPeakHz[2]) + " Hz    " + gstrTopFlickerPeakText[2]}),
                 lines);
        if (mode == 0) {
            QCOMPARE(glngTopFlickerPeakBin[3], 1L);
            QCOMPARE(gstrTopFlickerPeakText[3], QString());
        } else {
            // Above -80 dB the dB view finds the head's quantisation noise, raised by the
            // correction of the highest frequencies, far below the two lines.
            QVERIFY2(gdouTopFlickerPeak[3] < -70, qPrintable(gstrTopFlickerPeakText[3]));
        }
        QCOMPARE(gbooFlickerPass, pass);

        // On screen: the graph and the peak list, its verdict in green or red.
        QVERIFY(!f().picFFT->isHidden());
        QVERIFY(!f().picPeakList->isHidden());
        const QImage list = f().picPeakList->Pic().Image();
        QCOMPARE(CountHue(list, true) > 0, pass);
        QCOMPARE(CountHue(list, false) > 0, !pass);
    }

    void aLineAtOneHundredHertzIsNotReported()
    {
        ScriptedMessageSink sink;
        geFFT_DisplayMode = 0;
        sim().setFlickerWaveform(20000, {{100, 0.5}, {30, 0.05}});
        StreamSettled();
        QCOMPARE(gintTopFlickerPeakHz[1], 30);
        QCOMPARE(gstrTopFlickerPeakText[1], "5.0%");
        QCOMPARE(glngTopFlickerPeakBin[2], 1L);
    }

    // With the cosine window bin 2 shows bin 3's value: a line in bin 3 is still a line.
    void aLineInTheThirdBinIsListedWithTheCosineWindow_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("hz");
        QTest::newRow("N 32, 16 Hz") << 32 << 16;
        QTest::newRow("N 64, 8 Hz") << 64 << 8;
        QTest::newRow("N 128, 4 Hz") << 128 << 4;
    }
    void aLineInTheThirdBinIsListedWithTheCosineWindow()
    {
        QFETCH(int, samples);
        QFETCH(int, hz);
        ScriptedMessageSink sink;
        const int sampleSize = gintFlickerSampleSize;
        gintFlickerSampleSize = samples;
        geFFT_DisplayMode = 0;
        gbooMaxFlickerPercentMode = true;
        gdouMaxFlickerValue = 5;
        gbooFlickerPass = true;
        sim().setFlickerWaveform(20000, {{double(hz), 0.5}});
        StreamSettled();
        gintFlickerSampleSize = sampleSize;
        QCOMPARE(sink.count(), 0);
        QCOMPARE(glngTopFlickerPeakBin[1], 3L);
        QCOMPARE(gintTopFlickerPeakHz[1], hz);
        QCOMPARE(gstrTopFlickerPeakText[1], QString("50%"));
        QCOMPARE(glngTopFlickerPeakBin[2], 1L);   // the copy in bin 2 is no line of its own
        QVERIFY(!gbooFlickerPass);
        QVERIFY(CountHue(f().picPeakList->Pic().Image(), false) > 0);
    }
};

QTEST_MAIN(TestFlickerPeaks)
#include "tst_flickerpeaks.moc"
