// The damping and roll-off curves drawn through the flicker graph, against the simulated
// head: the stream stops, the curves are drawn at 256 samples, the sample size comes
// back, and the damping display refuses without the head's tables.
#include "flicker/modEIAJ_initialize.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "flicker/modFFTcal.h"
#include "flicker/modFFT_transform.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QRadioButton>
#include <QTimer>
#include <QtTest>

namespace {

void DrawOverlay(long overlay)
{
    if (overlay == 1)
        GraphAnalogDampingCurves();
    else
        GraphEIAJ_DiscountCurve();
}

// Pixels of one colour in the graph's picture.
int PixelsOf(QRgb colour)
{
    const QImage image = MainForm().picFFT->Pic().Image().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

} // namespace

class TestFlickerOverlays : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }

private slots:
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase() { delete head; }
    void init()
    {
        head->resetForFlicker();
        geFFT_DisplayMode = 0;
        geFFT_GraphOverlay = 0;
        gbooFFT_Rolloff_On = true;
        geFFT_Rolloff_Array_Choice = 0;
        BuildFFT_RolloffArray();
    }
    void cleanup()
    {
        gbooFlickerRunning = false;
        gbooFFT_Rolloff_On = false;
        ResetLinkState();
        RunFor(50);
    }

    void curvesStopTheStreamDrawAt256AndGiveTheSizeBack_data()
    {
        QTest::addColumn<long>("overlay");
        QTest::newRow("damping") << 1L;
        QTest::newRow("roll-off") << 2L;
    }
    void curvesStopTheStreamDrawAt256AndGiveTheSizeBack()
    {
        QFETCH(long, overlay);
        ScriptedMessageSink sink;
        gintFlickerSampleSize = 512;
        f().btnFlicker->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        RunFor(300);
        DrawOverlay(overlay);
        QVERIFY(!gbooFlickerRunning);
        QTRY_VERIFY(!sim().isStreamingFlicker());
        QCOMPARE(sim().commands().last(), QByteArray("X"));
        QCOMPARE(gintFlickerSampleSize, 512);
        QCOMPARE(geFFT_GraphOverlay, overlay);
        QVERIFY(!gbooDrawingOverlayCurve);
        QVERIFY(!gvarFFT_NoPeakList);
        QCOMPARE(gintFFT_GraphLastBin, 100);   // 100 Hz across the graph: drawn at 256 samples
        QVERIFY(!f().picFFT->isHidden());
        // The percent view shows each bin against bin 1.
        if (overlay == 2) {
            for (int k : {2, 22, 31, 61, 64})
                QCOMPARE(gdouFlickerSpectrum[k] + 1, gdouFFT_RolloffArray[k] + 1);
        } else {
            const FFTCalTable& blue = gdouFFTCalRangeArray[0][2];
            for (int k : {2, 11, 41, 99})
                QCOMPARE(gdouFlickerSpectrum[k], blue[1] / blue[k]);
        }
        RunFor(600);   // nothing starts again by itself
        QVERIFY(!sim().isStreamingFlicker());
        QCOMPARE(sink.count(), 0);
    }

    void dampingCurvesAreRedGreenAndBlue()
    {
        ScriptedMessageSink sink;
        GraphAnalogDampingCurves();
        QVERIFY(PixelsOf(qRgb(255, 0, 0)) > 100);
        QVERIFY(PixelsOf(qRgb(0, 128, 0)) > 100);
        QVERIFY(PixelsOf(qRgb(0, 0, 255)) > 100);
        QCOMPARE(f().picFFT->Pic().ForeColor, 0L);
        if (!qEnvironmentVariableIsEmpty("FLICKER_OVERLAY_PNG"))
            f().picFFT->Pic().Image().save(qEnvironmentVariable("FLICKER_OVERLAY_PNG"));
        // The roll-off curve after it is drawn in black on a cleared graph.
        GraphEIAJ_DiscountCurve();
        QCOMPARE(PixelsOf(qRgb(255, 0, 0)) + PixelsOf(qRgb(0, 128, 0)) + PixelsOf(qRgb(0, 0, 255)), 0);
        QCOMPARE(sink.count(), 0);
    }

    void aSignalUnitBecomesDB_data()
    {
        QTest::addColumn<long>("overlay");
        QTest::newRow("damping") << 1L;
        QTest::newRow("roll-off") << 2L;
    }
    void aSignalUnitBecomesDB()
    {
        QFETCH(long, overlay);
        geFFT_DisplayMode = 2;
        f().btnSignal->setChecked(true);
        DrawOverlay(overlay);
        QCOMPARE(geFFT_DisplayMode, 1L);
        QVERIFY(f().btn_dB->isChecked());
        // In dB, 0 Hz reads 0 dB against itself and the weights below it.
        QCOMPARE(gdouFlickerSpectrum[1], 0.0);
        if (overlay == 2)
            QCOMPARE(gdouFlickerSpectrum[31], AmplitudeToFlickerDB(gdouFFT_RolloffArray[31]));
    }

    void dampingRefusesWithoutTheTables()
    {
        ScriptedMessageSink sink;
        gintFlickerSampleSize = 512;
        gbooFFT_CalArraysLoaded = false;
        gdouFlickerMagnitude[0].fill(3);
        GraphAnalogDampingCurves();
        QCOMPARE(sink.texts().last(), QString("We have not yet downloaded the damping matrix from the colorimeter."));
        QCOMPARE(gintFlickerSampleSize, 512);
        QVERIFY(!gbooDrawingOverlayCurve);
        QCOMPARE(gdouFlickerMagnitude[0][5], 3.0);
        // The program starts over with the head, reading the tables with its start-up string.
        QVERIFY(!gbooStartupStringReceived);
        QVERIFY(f().timWaitThenRun->isActive());
        ResetLinkState();
    }

    void aNewUnitDrawsTheDampingAgain()
    {
        ScriptedMessageSink sink;
        GraphAnalogDampingCurves();
        gintFlickerSampleSize = 64;
        f().btn_dB->click();
        QCOMPARE(geFFT_GraphOverlay, 1L);
        QCOMPARE(geFFT_DisplayMode, 1L);
        QCOMPARE(gintFlickerSampleSize, 64);
        QVERIFY(PixelsOf(qRgb(0, 0, 255)) > 100);
        QCOMPARE(sink.count(), 0);
    }
};

QTEST_MAIN(TestFlickerOverlays)
#include "tst_flickeroverlays.moc"
