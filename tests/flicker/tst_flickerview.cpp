// The main window's flicker view against the simulated head: what it shows and hides with
// the menus, its option and unit buttons, the locks, and the factory calibration entry.
#include "flicker/modEIAJ_initialize.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/Twips.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>

// Drives the main window against one simulated head on comm 1, created once for the whole case.
class TestFlickerView : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }

    // Every widget of the flicker view; each must show in flicker mode and hide again after
    // Measure.
    QList<QWidget*> FlickerViewParts()
    {
        return {f().picFFT, f().picPeakList, f().frameFFT_menu, f().shpOuterBezel, f().shpMidBezel, f().shpInnerBezel};
    }

private slots:
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase() { delete head; }
    // Before each test the head is reset for flicker, every option button is unlocked, the unit is
    // dB (mode 1), no overlay is up and the test signal is off.
    void init()
    {
        head->resetForFlicker();
        gbooShowRangeLockOnMainForm = false;
        gbooShowFFT_rateOnMainForm = gbooShowFFT_cosineOnMainForm = gbooShowFFT_smoothingOnMainForm = true;
        geFFT_DisplayMode = 1;
        geFFT_GraphOverlay = 0;
        geFlickerTestSignal = 0;
    }
    // After each test the window watcher and link state are reset and events run briefly, so
    // nothing queued by one test leaks into the next.
    void cleanup()
    {
        SetWindowRequestWatcher({});
        gbooFlickerRunning = false;
        ResetLinkState();
        RunFor(50);
    }

    void theViewComesWithFlickerAndGoesWithMeasure_data()
    {
        QTest::addColumn<bool>("rangeLock");
        QTest::addColumn<double>("sizeFactor");
        QTest::newRow("range lock hidden") << false << 1.0;
        QTest::newRow("range lock shown, larger window") << true << 1.25;
    }
    void theViewComesWithFlickerAndGoesWithMeasure()
    {
        QFETCH(bool, rangeLock);
        QFETCH(double, sizeFactor);
        // The range-lock flag decides whether the range selector shows; the size factor scales the
        // menu frame's stored position.
        gbooShowRangeLockOnMainForm = rangeLock;
        gsinSizeFactor = sizeFactor;
        gintFFT_MenuFrameTop = 1670;   // as the window's load sets them
        gintFFT_MenuFrameLeft = 7500;
        ScriptedMessageSink sink;
        // Starting with the Tc read-out up lets the test check that flicker mode hides it.
        gbooTduv2Showing = true;
        f().showTduv2(true);
        f().btnFlicker->click();
        // QTRY waits until the simulated head streams flicker frames.
        QTRY_VERIFY(sim().isStreamingFlicker());
        for (QWidget* w : FlickerViewParts())
            QVERIFY2(!w->isHidden(), qPrintable(w->objectName()));
        // The small Tc read-out goes with the colour view, its caption too; a new size lays
        // the charts out again (as the rescale pass does) but keeps them hidden under the graph.
        f().SizeAndPositionMainFormPicBoxesForMfgOr3GraphCal();
        for (QWidget* w : {(QWidget*)f().LabelTduv2, (QWidget*)f().TextDegK_or_x, (QWidget*)f().Text_duv_or_y,
                           (QWidget*)f().picCIE, (QWidget*)f().pic_CIE_Magnified, (QWidget*)f().picColorBar,
                           (QWidget*)f().PicSmallYColorBar, (QWidget*)f().frameColorTestButtons})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        // The range selector shows in flicker mode only when its flag is set.
        QCOMPARE(f().FrameRangeSelect->isHidden(), !rangeLock);
        // The stored top and left are multiplied by the size factor; for 1.25, 1670 becomes
        // 2087.5.
        QCOMPARE(TopOf(f().frameFFT_menu), float(gintFFT_MenuFrameTop * sizeFactor));
        QCOMPARE(LeftOf(f().frameFFT_menu), float(gintFFT_MenuFrameLeft * sizeFactor));
        QVERIFY(f().mnuSaveEntireFlickerFile->isVisible());
        QVERIFY(!f().mnuCalibrate->menuAction()->isVisible());
        QVERIFY(f().txbVal1->isHidden());
        QVERIFY(f().btn_dB->isChecked());
        QVERIFY(f().CbxPercent->isHidden());
        // When the variable names a file, the first row waits for the view to draw and saves a
        // picture of the window.
        if (!qEnvironmentVariableIsEmpty("FLICKER_VIEW_PNG") && !rangeLock) {
            RunFor(1500);
            f().grab().save(qEnvironmentVariable("FLICKER_VIEW_PNG"));
        }

        // Measure must set a running test signal back to 0.
        geFlickerTestSignal = 3;
        RunFor(300);   // frames coming: no command is outstanding
        // Measure hides the flicker view and the range selector, swaps the save and calibrate
        // menus back, and shows the colour read-outs.
        f().btnMeasure->click();
        for (QWidget* w : FlickerViewParts())
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        QVERIFY(f().FrameRangeSelect->isHidden());
        QVERIFY(!f().mnuSaveEntireFlickerFile->isVisible());
        QVERIFY(f().mnuCalibrate->menuAction()->isVisible());
        QVERIFY(!f().txbVal1->isHidden());
        QVERIFY(!f().LabelTduv2->isHidden() && !f().TextDegK_or_x->isHidden());
        QCOMPARE(geFlickerTestSignal, 0L);
        // Hold stops the measurement and the factor is restored, because both are shared with the
        // tests that follow.
        f().btnHold->click();
        gsinSizeFactor = 1.0;
        // No message may have been raised in the whole row; on failure the texts are printed
        // joined.
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join("|")));
    }

    void aSampleSizeButtonClearsTheWindowAtOnce_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("size");
        // Buttons 5 to 9 choose 512, 256, 128, 64 and 32 samples.
        QTest::newRow("512") << 5 << 512;
        QTest::newRow("128") << 7 << 128;
        QTest::newRow("64") << 8 << 64;
        QTest::newRow("32") << 9 << 32;
    }
    void aSampleSizeButtonClearsTheWindowAtOnce()
    {
        QFETCH(int, index);
        QFETCH(int, size);
        ScriptedMessageSink sink;
        f().btnFlicker->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        // After 1.3 s of streaming, sample 256 holds a count.
        RunFor(1300);
        QVERIFY(gdouFlickerSamples[0][256] != 0);
        // A size button clears the samples, the magnitudes and the spectrum at once.
        f().btnMainFFT_speed[index]->click();
        QCOMPARE(gintFlickerSampleSize, size);
        QVERIFY(std::all_of(gdouFlickerSamples[0].begin(), gdouFlickerSamples[0].end(), [](double s) { return s == 0; }));
        QVERIFY(std::all_of(gdouFlickerMagnitude[0].begin(), gdouFlickerMagnitude[0].end(), [](double m) { return m == 0; }));
        QVERIFY(std::all_of(gdouFlickerSpectrum.begin(), gdouFlickerSpectrum.end(), [](double m) { return m == 0; }));
        // The stream goes on with the new length: after one frame only its last 32 samples hold counts.
        const int frames = sim().flickerFramesSent();
        QTRY_VERIFY(sim().flickerFramesSent() >= frames + 1);
        RunFor(60);
        QVERIFY(gbooFlickerRunning);
        QVERIFY(gdouFlickerSamples[0][size] != 0);
        if (size > 64)
            QCOMPARE(gdouFlickerSamples[0][1], 0.0);
        QTRY_VERIFY(gdouFlickerSamples[0][1] != 0);   // filled after N / 32 frames
        // The head received "T2" only once in the whole test, so changing the size does not send
        // it again.
        QCOMPARE(CountOf(sim().commands(), "T2"), 1);
        QCOMPARE(sink.count(), 0);
    }

    // The sample-size options read as plain text, without quotation marks.
    void sampleSizeCaptions()
    {
        const QStringList expected{"512 samples, 2 seconds", "256 samples, 1 second", "128 samples, 0.5 second",
                                   "64 samples, 0.25 second", "32 samples, 0.125 second"};
        for (int i = 5; i <= 9; ++i)
            QCOMPARE(f().btnMainFFT_speed[i]->text(), expected[i - 5]);
    }

    // The cosine and smoothing buttons set their settings without sending the head any command.
    void optionButtonsSetTheirSettings()
    {
        f().btnMainFFT_CosineOff->click();
        QVERIFY(!gbooFFTcosineOn);
        f().btnMainFFT_CosineOn->click();
        QVERIFY(gbooFFTcosineOn);
        f().btnMainFFT_SmoothingOn->click();
        QVERIFY(gbooFlickerSmoothingOn);
        f().btnMainFFT_SmoothingOff->click();
        QVERIFY(!gbooFlickerSmoothingOn);
        QVERIFY(sim().commands().isEmpty());
    }

    void locksDisableButKeepTheButtonsOnView()
    {
        // Clearing the show flags and applying them disables the option buttons but keeps them on
        // view.
        gbooShowFFT_rateOnMainForm = gbooShowFFT_cosineOnMainForm = gbooShowFFT_smoothingOnMainForm = false;
        ShowOrHideFFT_rateButtons();
        ShowOrHideFFT_FFT_cosineBtnsOnMainForm();
        ShowOrHideFFT_FFT_smoothingBtnsOnMainForm();
        const QList<QRadioButton*> locked = {f().btnMainFFT_speed[5], f().btnMainFFT_speed[6], f().btnMainFFT_speed[7],
                                             f().btnMainFFT_speed[8], f().btnMainFFT_speed[9],
                                             f().btnMainFFT_CosineOn, f().btnMainFFT_CosineOff,
                                             f().btnMainFFT_SmoothingOn, f().btnMainFFT_SmoothingOff};
        for (QRadioButton* b : locked)
            QVERIFY2(!b->isEnabled() && !b->isHidden(), qPrintable(b->objectName()));
        gintFlickerSampleSize = 256;
        // A click on a disabled button leaves the size at 256.
        QTest::mouseClick(f().btnMainFFT_speed[8], Qt::LeftButton);
        QCOMPARE(gintFlickerSampleSize, 256);
        gbooShowFFT_rateOnMainForm = gbooShowFFT_cosineOnMainForm = gbooShowFFT_smoothingOnMainForm = true;
        ShowOrHideFFT_rateButtons();
        ShowOrHideFFT_FFT_cosineBtnsOnMainForm();
        ShowOrHideFFT_FFT_smoothingBtnsOnMainForm();
        for (QRadioButton* b : locked)
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    }

    // Percent is mode 0, dB mode 1 and signal mode 2; the full-scale box shows only in percent. It
    // has 7 entries and starts at "100%".
    void unitButtonsSetTheUnitAndTheFullScaleBox()
    {
        ScriptedMessageSink sink;
        f().btnPercent->click();
        QCOMPARE(geFFT_DisplayMode, 0L);
        QVERIFY(!f().CbxPercent->isHidden());
        f().btnSignal->click();
        QCOMPARE(geFFT_DisplayMode, 2L);
        QVERIFY(f().CbxPercent->isHidden());
        f().btn_dB->click();
        QCOMPARE(geFFT_DisplayMode, 1L);
        QVERIFY(f().CbxPercent->isHidden());
        QCOMPARE(f().CbxPercent->count(), 7);
        QCOMPARE(f().CbxPercent->currentText(), QString("100%"));
        QCOMPARE(f().CbxPercent->itemText(5), QString("200%"));
        // Choosing a full scale switches to percent and checks its button.
        f().CbxPercent->setCurrentIndex(1);   // choosing a full scale shows the percent view
        QCOMPARE(geFFT_DisplayMode, 0L);
        QVERIFY(f().btnPercent->isChecked());
        // Choosing another scale while already in percent must not raise a message.
        f().CbxPercent->setCurrentIndex(4);
        QCOMPARE(sink.count(), 0);
    }

    // The unit buttons redraw the last spectrum, or the overlay that is up.
    void aNewUnitRedrawsWhatIsShown()
    {
        // The EIAJ discount curve is built and set as overlay 2, with 512 samples and empty
        // magnitudes. The percent click then draws the curve over bins up to 100, with each bin's
        // value equal to its table weight, and leaves the sample size at 512.
        ScriptedMessageSink sink;
        gbooFFT_Rolloff_On = true;
        geFFT_Rolloff_Array_Choice = 0;
        BuildFFT_RolloffArray();
        gintFlickerSampleSize = 512;
        geFFT_GraphOverlay = 2;
        gdouFlickerMagnitude[0].fill(0);
        f().btnPercent->click();
        // The discount curve again, drawn at 256 samples: the weights relative to 0 Hz.
        QCOMPARE(geFFT_GraphOverlay, 2L);
        QCOMPARE(gintFlickerSampleSize, 512);
        QCOMPARE(gintFFT_GraphLastBin, 100);
        QCOMPARE(gdouFlickerSpectrum[31], gdouFFT_RolloffArray[31]);
        // The signal view drops the overlay and shows the last window again.
        f().btnSignal->click();
        QCOMPARE(geFFT_GraphOverlay, 0L);
        QCOMPARE(geFFT_DisplayMode, 2L);
        // The signal view has no peak list.
        QVERIFY(gvarFFT_NoPeakList);
        // Discounting is switched off again, since the flag carries into later tests.
        gbooFFT_Rolloff_On = false;
        QCOMPARE(sink.count(), 0);
    }

    void factoryCalibrationEntry_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("messages");
        // Opening the factory calibration at 512 samples drops the size to 256 with one message;
        // at 256 nothing is said.
        QTest::newRow("512 samples") << 512 << QStringList{"resetting flicker sample size to 256"};
        QTest::newRow("256 samples") << 256 << QStringList{};
    }
    void factoryCalibrationEntry()
    {
        QFETCH(int, size);
        QFETCH(QStringList, messages);
        ScriptedMessageSink sink;
        // Starts a measurement and waits until the head has received "N5".
        f().ReRunMeasure();
        QTRY_VERIFY(CountOf(sim().commands(), "N5") >= 1);
        gintFlickerSampleSize = size;
        QStringList asked;
        bool scheduled = false;
        // Records the first modal window, notes whether the run timer was already set when it
        // opened, and closes it so the menu trigger returns.
        OnNextModal([&](QWidget* w) {
            asked << w->objectName() + (w->isModal() ? " (modal)" : "");
            scheduled = f().tmrWaitThenRunFFTsubroutine->isActive();
            w->close();
        });
        f().mnuCalFFT->trigger();
        // The calibration window opens modally, with the flicker run already scheduled and
        // continuous measuring stopped.
        QCOMPARE(asked, QStringList{"frmFFTcal (modal)"});
        QVERIFY(scheduled);
        QVERIFY(!gbooContinuousMeasure);
        QCOMPARE(gintFlickerSampleSize, 256);
        QCOMPARE(sink.texts().mid(0, messages.size()), messages);
        // The size message appears exactly once when the size was reset, and never otherwise.
        QCOMPARE(sink.countContaining("resetting flicker sample size"), messages.size());
        // Once the window closes, the scheduled run starts the flicker stream; Hold then stops it.
        QTRY_VERIFY(sim().isStreamingFlicker());
        f().btnHold->click();
    }
};

QTEST_MAIN(TestFlickerView)
#include "tst_flickerview.moc"
