// The flicker settings chosen in the settings dialog survive a restart: the main window's
// exit writes them and its next load reads them back onto the flicker view's controls.
#include "flicker/frmSetupFlickermeter.h"
#include "flicker/modFFT_run.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>

// Each setting lives in a global, so the test resets every one of them to the opposite of the
// dialog's choice before the second load; a value that comes back right can then only have come
// from the settings the exit wrote.
class TestFlickerSettings : public QObject {
    Q_OBJECT
    afrmMain& f() { return MainForm(); }

private slots:
    // Runs once before the test: a first load and unload in a temporary environment, so the test's
    // own load finds the data folders already made.
    void initTestCase()
    {
        UseTemporaryEnvironment();
        // This store and sink are locals, so whatever this first load and unload write or say ends
        // with this function and does not reach the test below.
        MemorySettings store;
        ScriptedMessageSink sink;
        f().Form_Load();   // the first load makes the data folders
        f().Form_Unload();
    }

    void dialogChoicesSurviveARestart()
    {
        // One store spans both loads in this test, so the second Form_Load reads back what
        // Form_Unload wrote.
        MemorySettings store;
        ScriptedMessageSink sink;
        f().Form_Load();
        {
            // The dialog sits in its own block so it is gone before Form_Unload writes the
            // settings.
            frmSetupFlickermeter d;
            d.Form_Load();
            // Every click picks a choice away from the defaults reset below, so a setting that is
            // not written or not read fails its check.
            for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
                     d.btnFlickerSample64, d.btnFlickerSmoothingYes, d.btnFlickerCosineFilterNo,
                     d.btnShowFFT_rateOnMainFormNo, d.btnEnableFlickerCosineOnMainFormNo,
                     d.btnShowFFT_smoothingOnMainFormNo, d.BtnLockFreqRolloffOnMainFormYes, d.BtnCustomFFT_Array_on,
                     d.btnRangeLockShowYes, d.BtnShowIntegratedFlicker[1], d.BtnPP_FlickerAveraging[6],
                     d.btnNoFlickerOKNoPassJudgement, d.btnGoNoGo_dB, d.btnPercentFromSetupTest})
                b->click();
            // The band and limit are typed rather than clicked; btnClose takes them over, the
            // limit of -30 as dB because btnGoNoGo_dB was clicked.
            d.TextBeginningCustomFFT_Discount->setText("5");
            d.TextEndingCustomFFT_Discount->setText("60");
            d.textMaxFlickerAllowed->setText("-30");
            d.btnClose->click();
        }
        // All typed values are in range, so the dialog says nothing.
        QCOMPARE(sink.count(), 0);
        f().Form_Unload();

        // Everything forgotten, then read back.
        gintFlickerSampleSize = 256;
        // These mirror the dialog's choices, each set to the other value.
        gbooFlickerSmoothingOn = false;
        gbooFFTcosineOn = true;
        gbooShowFFT_rateOnMainForm = gbooShowFFT_cosineOnMainForm = gbooShowFFT_smoothingOnMainForm = true;
        gbooLockFreqRolloffOnMainForm = false;
        gbooFFT_Rolloff_On = false;
        geFFT_Rolloff_Array_Choice = 0;
        gintBeginningFFT_CustomDiscount = 1;
        gintEndingFFT_CustomDiscount = 100;
        gbooShowRangeLockOnMainForm = false;
        giFlickerList = 0;
        giFlickerAveragingMode = 0;
        gbooShowFlickerOKNoPass = true;
        gbooMaxFlickerPercentMode = true;
        gdouMaxFlickerValue = 1;
        geFFT_DisplayMode = 1;
        f().Form_Load();
        // 64 comes from btnFlickerSample64, not from the 256 set above.
        QCOMPARE(gintFlickerSampleSize, 64);
        QVERIFY(gbooFlickerSmoothingOn);
        QVERIFY(!gbooFFTcosineOn);
        QVERIFY(!gbooShowFFT_rateOnMainForm && !gbooShowFFT_cosineOnMainForm && !gbooShowFFT_smoothingOnMainForm);
        QVERIFY(gbooLockFreqRolloffOnMainForm);
        QVERIFY(gbooFFT_Rolloff_On);
        // Choice 2 is the custom array chosen by BtnCustomFFT_Array_on.
        QCOMPARE(geFFT_Rolloff_Array_Choice, 2L);
        QCOMPARE(gintBeginningFFT_CustomDiscount, 5);
        QCOMPARE(gintEndingFFT_CustomDiscount, 60);
        QVERIFY(gbooShowRangeLockOnMainForm);
        QCOMPARE(giFlickerList, 1);
        QCOMPARE(giFlickerAveragingMode, 6);
        QVERIFY(!gbooShowFlickerOKNoPass);
        QVERIFY(!gbooMaxFlickerPercentMode);
        QCOMPARE(gdouMaxFlickerValue, -30.0);
        // btnPercentFromSetupTest gives 0, although 1 was set before the load.
        QCOMPARE(geFFT_DisplayMode, 0L);
        // ... and the main window's controls follow them.
        QVERIFY(!f().btnMainFFT_speed[8]->isEnabled());
        // The main window's cosine and smoothing controls are disabled because the dialog chose
        // not to show them there.
        QVERIFY(!f().btnMainFFT_CosineOn->isEnabled());
        QVERIFY(!f().btnMainFFT_SmoothingOn->isEnabled());
        // The locked roll-off disables the main window's button, whose caption shows the custom
        // band typed as 5 and 60.
        QVERIFY(!f().btnEIAJ_Discount->isEnabled());
        QCOMPARE(f().btnEIAJ_Discount->text(), QString("Showing 5-60 Hz"));
        // The sink is checked after this unload, so the second exit must also say nothing.
        f().Form_Unload();
        QCOMPARE(sink.count(), 0);
    }
};

QTEST_MAIN(TestFlickerSettings)
#include "tst_flickersettings.moc"
