// The flicker-meter settings dialog against the simulated head: what opening it does and
// does not do, each control's setting or main-window control, the band and limit checks,
// the range lock's "J8" (also while frames stream), test signals and explanations.
#include "flicker/frmSetupFlickermeter.h"
#include "flicker/modEIAJ_initialize.h"
#include "flicker/modFFT_run.h"
#include "link/modCommCode.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/frmExplaination.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using Dialog = frmSetupFlickermeter;

// The dialog made and loaded as the menu makes it, without the modal loop.
std::unique_ptr<Dialog> LoadedDialog()
{
    // Form_Load is called directly instead of through the modal loop, so each test can press
    // controls and read them back; the unique_ptr destroys the dialog when the test ends.
    auto d = std::make_unique<Dialog>();
    d->Form_Load();
    return d;
}

QAbstractButton* Button(Dialog& d, const QString& name)
{
    auto* b = d.findChild<QAbstractButton*>(name);
    // A missing control ends the whole run with its name, so a renamed button fails loudly instead
    // of giving a null pointer to click.
    if (!b)
        qFatal("no control %s", qPrintable(name));
    return b;
}

} // namespace

// One simulated head on the first port serves all tests; init resets it for flicker and restores
// the default settings before each test, and cleanup stops any run.
class TestFlickerSetup : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }

    // The baseline the tests' expectations rest on: a refused limit is expected to stay 1, and a
    // band left alone shows as "Showing 1-100 Hz".
    void DefaultFlickerSettings()
    {
        gintFlickerSampleSize = 256;
        gbooFlickerSmoothingOn = false;
        gbooFFTcosineOn = true;
        gbooShowRangeLockOnMainForm = false;
        gbooLockFreqRolloffOnMainForm = false;
        gbooFFT_Rolloff_On = false;
        geFFT_Rolloff_Array_Choice = 0;
        gintBeginningFFT_CustomDiscount = 1;
        gintEndingFFT_CustomDiscount = 100;
        gdouMaxFlickerValue = 1;
        gbooMaxFlickerPercentMode = true;
        gbooShowFlickerOKNoPass = true;
        geFFT_DisplayMode = 1;
        giFlickerList = 0;
        giFlickerAveragingMode = 0;
        gbooShowFFT_rateOnMainForm = gbooShowFFT_cosineOnMainForm = gbooShowFFT_smoothingOnMainForm = true;
        geFlickerTestSignal = 0;
        // Starts false so the damping-curve case can prove that drawing it shows the flicker view.
        gbooFFT_WindowShowing = false;
    }

private slots:
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase() { delete head; }
    void init()
    {
        head->resetForFlicker();
        DefaultFlickerSettings();
    }
    void cleanup()
    {
        // The run flag and link state are cleared, then 50 ms of event loop let pending timers and
        // replies drain before the next test.
        gbooFlickerRunning = false;
        ResetLinkState();
        RunFor(50);
    }

    // One row hides the range lock with range 3 chosen, the other shows it with auto range (0); in
    // both the main window's range choice must survive the opening.
    void openingSendsNothingAndStartsNoRun_data()
    {
        QTest::addColumn<bool>("rangeLockShown");
        QTest::addColumn<long>("rangeButton");   // the main window's range option chosen before
        QTest::newRow("range lock hidden") << false << 3L;
        QTest::newRow("range lock shown") << true << 0L;
    }
    void openingSendsNothingAndStartsNoRun()
    {
        QFETCH(bool, rangeLockShown);
        QFETCH(long, rangeButton);
        gbooShowRangeLockOnMainForm = rangeLockShown;
        f().btnRangeSelect[rangeButton]->setChecked(true);
        ScriptedMessageSink sink;
        bool sawDialog = false;
        // Runs while the dialog is modal: it checks the open flag and the instance, then waits 700
        // ms so a run that starts late would still be caught.
        OnNextModal([&](QWidget* w) {
            auto* d = qobject_cast<Dialog*>(w);
            sawDialog = d && gbooFrmSetupFlickermeterIsOpen && Dialog::Instance() == d;
            RunFor(700);   // longer than the wait before a run's first request
            w->close();
        });
        // trigger returns only after the modal loop ends, so the checks below see the dialog
        // closed.
        f().mnuSetupFlickerMeter->trigger();
        QVERIFY(sawDialog);
        // Closing must clear both the open flag and the instance pointer.
        QVERIFY(!gbooFrmSetupFlickermeterIsOpen);
        QVERIFY(Dialog::Instance() == nullptr);
        // On failure the sent commands are printed, space separated.
        QVERIFY2(sim().commands().isEmpty(), qPrintable(sim().commands().join(' ')));
        QVERIFY(!gbooFlickerRunning);
        QVERIFY(!f().tmrWaitThenRunFFTsubroutine->isActive());
        QVERIFY(f().btnRangeSelect[rangeButton]->isChecked());
        QCOMPARE(geFlickerTestSignal, 0L);
        QCOMPARE(sink.count(), 0);
    }

    // Every stored setting is set away from the defaults, and each named radio button must then be
    // checked; the name is the failure message.
    void openingShowsTheStoredState()
    {
        gintFlickerSampleSize = 64;
        gbooFlickerSmoothingOn = true;
        gbooFFTcosineOn = false;
        gbooShowFFT_rateOnMainForm = false;
        gbooShowFFT_cosineOnMainForm = false;
        gbooLockFreqRolloffOnMainForm = true;
        gbooFFT_Rolloff_On = true;
        geFFT_Rolloff_Array_Choice = 2;
        gintBeginningFFT_CustomDiscount = 10;
        gintEndingFFT_CustomDiscount = 20;
        gdouMaxFlickerValue = 2.5;
        gbooMaxFlickerPercentMode = false;
        giFlickerList = 1;
        giFlickerAveragingMode = 7;
        ScriptedMessageSink sink;
        auto d = LoadedDialog();
        // The title carries the program's version numbers from the build.
        QCOMPARE(d->windowTitle(), QStringLiteral("Setup Flickermeter  v %1.%2.%3")
                                       .arg(QCOLORIMETER_VERSION_MAJOR).arg(QCOLORIMETER_VERSION_MINOR)
                                       .arg(QCOLORIMETER_VERSION_PATCH));
        for (const char* name : {"btnFlickerSample64", "btnFlickerSmoothingYes", "btnFlickerCosineFilterNo",
                                 "btnShowFFT_rateOnMainFormNo", "btnEnableFlickerCosineOnMainFormNo",
                                 "btnShowFFT_smoothingOnMainFormYes", "BtnLockFreqRolloffOnMainFormYes",
                                 "BtnCustomFFT_Array_on", "btnRangeLockShowNo", "btnYesFlickerOKNoPassJudgement",
                                 "btnGoNoGo_dB", "BtnShowIntegratedFlicker_1", "BtnPP_FlickerAveraging_7",
                                 "BtnFFT_test_0", "BtnInverseFlickerChoiceNo"})
            QVERIFY2(Button(*d, name)->isChecked(), name);
        // Compared exactly, with its leading space.
        QCOMPARE(d->textMaxFlickerAllowed->text(), QString(" 2.5"));
        QCOMPARE(d->TextBeginningCustomFFT_Discount->text(), QString("10"));
        QCOMPARE(d->TextEndingCustomFFT_Discount->text(), QString("20"));
        // The band boxes show because choice 2 is custom, the averaging frame because list mode 1
        // is chosen, the limit frame because the OK/No-pass judgement is on.
        QVERIFY(!d->TextBeginningCustomFFT_Discount->isHidden());
        QVERIFY(!d->FrameFlickerAverageMode->isHidden());
        QVERIFY(!d->FrameLimitSpec->isHidden());
        // The re-applied settings reach the main window's controls.
        QVERIFY(f().btnMainFFT_speed[8]->isChecked());
        QVERIFY(!f().btnMainFFT_speed[8]->isEnabled());
        // The cosine window is off and hidden from the main window, so On is disabled and Off
        // checked.
        QVERIFY(!f().btnMainFFT_CosineOn->isEnabled() && f().btnMainFFT_CosineOff->isChecked());
        // Smoothing is still shown on the main window (the default), so its button stays enabled.
        QVERIFY(f().btnMainFFT_SmoothingOn->isEnabled() && f().btnMainFFT_SmoothingOn->isChecked());
        QVERIFY(!f().btnEIAJ_Discount->isEnabled());
        QCOMPARE(f().btnEIAJ_Discount->text(), QString("Showing 10-20 Hz"));
        // The roll-off table is rebuilt from the band 10-20: bin k holds k-1 Hz, so bin 11 (10 Hz)
        // is the first weight of 1 and bin 10 (9 Hz) gets 0.
        QCOMPARE(gdouFFT_RolloffArray[11], 1.0);
        QCOMPARE(gdouFFT_RolloffArray[10], 0.0);
        d->close();
        // Closing takes the shown " 2.5" back over, leaving the limit as it was.
        QCOMPARE(gdouMaxFlickerValue, 2.5);
        QCOMPARE(sink.count(), 0);
        QVERIFY(sim().commands().isEmpty());
    }

    // The cases run in order on one dialog and each one's state carries into the next: the second
    // btn200percent finds the percent view already chosen, and the damping curves come last
    // because they show the flicker view.
    void eachControlSetsItsSettingOrPressesTheMainWindow()
    {
        ScriptedMessageSink sink;
        auto d = LoadedDialog();
        int sizeBefore = 0;
        struct Case {
            const char* button;
            std::function<bool()> done;
        };
        const QList<Case> cases = {
            {"btnFlickerSample512", [&] { return gintFlickerSampleSize == 512 && f().btnMainFFT_speed[5]->isChecked(); }},
            {"btnFlickerSample32", [&] { return gintFlickerSampleSize == 32 && f().btnMainFFT_speed[9]->isChecked(); }},
            {"btnShowFFT_rateOnMainFormNo", [&] { return !gbooShowFFT_rateOnMainForm && !f().btnMainFFT_speed[6]->isEnabled(); }},
            {"btnShowFFT_rateOnMainFormYes", [&] { return gbooShowFFT_rateOnMainForm && f().btnMainFFT_speed[6]->isEnabled(); }},
            {"btnEIAJ_on", [&] { return gbooFFT_Rolloff_On && geFFT_Rolloff_Array_Choice == 0
                                         && f().btnEIAJ_Discount->text() == "EIAJ Rolloff On"
                                         && d->TextBeginningCustomFFT_Discount->isHidden(); }},
            {"BtnOlvan2EIAJStd", [&] { return geFFT_Rolloff_Array_Choice == 1 && f().btnEIAJ_Discount->text() == "Olvan2 Rolloff On"; }},
            {"BtnCustomFFT_Array_on", [&] { return geFFT_Rolloff_Array_Choice == 2 && !d->TextEndingCustomFFT_Discount->isHidden()
                                                    && f().btnEIAJ_Discount->text() == "Showing 1-100 Hz"; }},
            {"btnEIAJ_off", [&] { return !gbooFFT_Rolloff_On && f().btnEIAJ_Discount->text() == "Custom Rolloff Off"
                                          && d->TextBeginningCustomFFT_Discount->isHidden(); }},
            {"BtnLockFreqRolloffOnMainFormYes", [&] { return gbooLockFreqRolloffOnMainForm && !f().btnEIAJ_Discount->isEnabled(); }},
            {"BtnLockFreqRolloffOnMainFormNo", [&] { return !gbooLockFreqRolloffOnMainForm && f().btnEIAJ_Discount->isEnabled(); }},
            {"btnFlickerCosineFilterNo", [&] { return !gbooFFTcosineOn && f().btnMainFFT_CosineOff->isChecked(); }},
            {"btnFlickerCosineFilterYes", [&] { return gbooFFTcosineOn && f().btnMainFFT_CosineOn->isChecked(); }},
            {"btnEnableFlickerCosineOnMainFormNo", [&] { return !gbooShowFFT_cosineOnMainForm && !f().btnMainFFT_CosineOn->isEnabled(); }},
            {"btnEnableFlickerCosineOnMainFormYes", [&] { return gbooShowFFT_cosineOnMainForm && f().btnMainFFT_CosineOff->isEnabled(); }},
            {"btnFlickerSmoothingYes", [&] { return gbooFlickerSmoothingOn && f().btnMainFFT_SmoothingOn->isChecked(); }},
            {"btnFlickerSmoothingNo", [&] { return !gbooFlickerSmoothingOn && f().btnMainFFT_SmoothingOff->isChecked(); }},
            {"btnShowFFT_smoothingOnMainFormNo", [&] { return !gbooShowFFT_smoothingOnMainForm && !f().btnMainFFT_SmoothingOff->isEnabled(); }},
            {"btnShowFFT_smoothingOnMainFormYes", [&] { return gbooShowFFT_smoothingOnMainForm && f().btnMainFFT_SmoothingOn->isEnabled(); }},
            {"btnRangeLockShowYes", [&] { return gbooShowRangeLockOnMainForm && f().FrameRangeSelect->isHidden(); }},
            {"BtnShowIntegratedFlicker_1", [&] { return giFlickerList == 1 && !d->FrameFlickerAverageMode->isHidden(); }},
            {"BtnShowIntegratedFlicker_2", [&] { return giFlickerList == 2 && d->FrameFlickerAverageMode->isHidden(); }},
            {"BtnShowIntegratedFlicker_0", [&] { return giFlickerList == 0 && d->FrameFlickerAverageMode->isHidden(); }},
            {"BtnPP_FlickerAveraging_7", [&] { return giFlickerAveragingMode == 7 && gintPP_FlickerAverageCount == 0; }},
            {"btnNoFlickerOKNoPassJudgement", [&] { return !gbooShowFlickerOKNoPass && d->FrameLimitSpec->isHidden(); }},
            {"btnYesFlickerOKNoPassJudgement", [&] { return gbooShowFlickerOKNoPass && !d->FrameLimitSpec->isHidden(); }},
            {"btn200percent", [&] { return f().CbxPercent->currentText() == "200%" && geFFT_DisplayMode == 0
                                             && !f().CbxPercent->isHidden(); }},
            {"btn_dB_fromTestSetup", [&] { return geFFT_DisplayMode == 1 && f().CbxPercent->isHidden(); }},
            {"btnPercentFromSetupTest", [&] { return geFFT_DisplayMode == 0 && !f().CbxPercent->isHidden(); }},
            {"btn_sig_fromTestSetup", [&] { return geFFT_DisplayMode == 2 && geFFT_GraphOverlay == 0; }},
            {"btn200percent", [&] { return geFFT_DisplayMode == 0; }},   // chosen already: still the percent view
            {"BtnInverseFlickerChoiceYes", [&] { return true; }},
            // Drawn at 256 samples from the head's tables; N comes back. Last: it shows the flicker view.
            {"btnGraphTheAnalogDampingCurves", [&] { return geFFT_GraphOverlay == 1 && gintFlickerSampleSize == sizeBefore
                                                         && sizeBefore != 256 && gbooFFT_WindowShowing; }},
        };
        for (const Case& c : cases) {
            // Before every click the average count is set to 5 and the overlay to 2, so the
            // averaging case (count 0) and the signal-view case (overlay 0) prove the click reset
            // them.
            gintPP_FlickerAverageCount = 5;
            geFFT_GraphOverlay = 2;
            // Taken just before the click, so the damping case can check the sample size came back
            // to this value and was not 256.
            sizeBefore = gintFlickerSampleSize;
            Button(*d, c.button)->click();
            // The button's name is the failure message.
            QVERIFY2(c.done(), c.button);
        }
        d->close();
        QCOMPARE(sink.count(), 0);
    }

    // With the flicker view showing, turning the range lock on shows the main window's range
    // frame; in the cases above the view was hidden and so was the frame.
    void showingTheRangeLockFollowsTheFlickerView()
    {
        auto d = LoadedDialog();
        gbooFFT_WindowShowing = true;
        d->btnRangeLockShowYes->click();
        QVERIFY(!f().FrameRangeSelect->isHidden());
        d->close();
        // Hidden again so later tests start with the frame hidden.
        f().FrameRangeSelect->hide();
    }

    // Turning the range lock off selects auto range on the main window and sends "J8" once; the
    // 300 ms afterwards prove it is not sent again.
    void hideOffSendsAutoRange()
    {
        gbooShowRangeLockOnMainForm = true;
        f().FrameRangeSelect->show();
        ScriptedMessageSink sink;
        auto d = LoadedDialog();
        QVERIFY(sim().messages().isEmpty());
        d->btnRangeLockShowNo->click();
        QVERIFY(!gbooShowRangeLockOnMainForm);
        QVERIFY(f().FrameRangeSelect->isHidden());
        QVERIFY(f().btnRangeSelect[0]->isChecked());
        // Raw messages are compared, carriage return included.
        QTRY_COMPARE(sim().messages(), (QList<QByteArray>{"J8\r"}));
        QTRY_VERIFY(sim().autoRange());
        RunFor(300);
        QCOMPARE(sim().messages().size(), 1);
        d->close();
        QCOMPARE(sink.count(), 0);
    }

    // "J8" sent alone ends the stream (the head stops on any command): nothing waits for
    // the old exchange, nothing resends "T2", and the input stays empty.
    void hideOffWhileFramesStreamEndsTheRunCleanly_data()
    {
        // Row data: the main window's range button chosen before the run and the commands the head
        // should then receive.
        QTest::addColumn<int>("rangeButton");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::newRow("auto range") << 0 << QList<QByteArray>{"J8"};
        // Switching a locked range off sends "J8" twice.
        QTest::newRow("locked range") << 3 << QList<QByteArray>{"J8", "J8"};
    }
    void hideOffWhileFramesStreamEndsTheRunCleanly()
    {
        QFETCH(int, rangeButton);
        QFETCH(QList<QByteArray>, commands);
        gbooShowRangeLockOnMainForm = true;
        f().btnRangeSelect[rangeButton]->setChecked(true);
        ScriptedMessageSink sink;
        f().btnFlicker->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        RunFor(400);
        // Cleared so only what the click sends is compared.
        sim().clearMessages();
        auto d = LoadedDialog();
        d->btnRangeLockShowNo->click();
        QTRY_COMPARE(sim().commands(), commands);
        QVERIFY(!gbooFlickerRunning);
        // No exchange is left waiting for a reply and the message accumulation timer is stopped.
        QVERIFY(!gbooWaitingForClmtrReply);
        QVERIFY(!f().tmrAccumCommMsg->isActive());
        // Past the link's time-out: no resend, no stream, nothing piling up.
        RunFor(2600);
        QCOMPARE(sim().commands(), commands);
        QVERIFY(!sim().isStreamingFlicker());
        // No bytes of the ended stream stay buffered.
        QVERIFY(gstrAccumCommMsg[0].isEmpty());
        QVERIFY(sim().autoRange());
        d->close();
        QCOMPARE(sink.count(), 0);
    }

    // Rows: one stray answer, and two back to back.
    void aStrayAnswerAtAFrameBoundaryIsDropped_data()
    {
        QTest::addColumn<int>("answers");
        QTest::newRow("one") << 1;
        QTest::newRow("two in a row") << 2;
    }
    void aStrayAnswerAtAFrameBoundaryIsDropped()
    {
        QFETCH(int, answers);
        ScriptedMessageSink sink;
        f().btnFlicker->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        RunFor(300);
        // A head that streams on: its answer comes between two frames.
        gintAutoRangeAnswersPending = answers;
        sim().appendToNextReply(QByteArray("J8<0>").repeated(answers));
        RunFor(700);
        // Each stray answer is consumed.
        QCOMPARE(gintAutoRangeAnswersPending, 0);
        QCOMPARE(sim().commands(), (QList<QByteArray>{"X", "X", "T2"}));   // no parsing failure, no new run
        // The run is still going after the stray answers.
        QVERIFY(gbooFlickerRunning);
        QCOMPARE(sink.count(), 0);
    }

    // Each row gives the typed band and limit, the go/no-go unit, the values expected after
    // closing, the messages expected in order and the roll-off button's caption.
    void customBandAndLimitAreChecked_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<int>("beginHz");
        QTest::addColumn<int>("endHz");
        QTest::addColumn<double>("maxFlicker");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("caption");   // written before the table corrects the band
        const QString kBegin = "Beginning Custom FFT Hz value must be between 1 and 100 Hz";
        const QString kEnd = "Ending Custom FFT Hz value must be between 0 and 100 Hz";
        const QString kLimit = "The maximum flicker value of zero or negative percent is not legal and will be changed to .001%";
        const QString all = "Showing 1-100 Hz";
        // An ending below the beginning is accepted as typed and shown as "80-20".
        QTest::newRow("accepted") << "80" << "20" << "5" << true << 80 << 20 << 5.0 << QStringList{} << "Showing 80-20 Hz";
        // A beginning of 0 or 150 is refused and ends as 1, while the ending of 50 is kept.
        QTest::newRow("beginning 0") << "0" << "50" << "5" << true << 1 << 50 << 5.0 << QStringList{kBegin}
                                     << "Showing 1-50 Hz";
        QTest::newRow("beginning 150") << "150" << "50" << "5" << true << 1 << 50 << 5.0 << QStringList{kBegin}
                                       << "Showing 1-50 Hz";
        // A negative ending is refused and ends as 100.
        QTest::newRow("ending -1") << "10" << "-1" << "5" << true << 10 << 100 << 5.0 << QStringList{kEnd}
                                   << "Showing 10-100 Hz";
        // An ending of 0 passes here; the discount table then takes it as 100.
        QTest::newRow("ending 0, fraction") << "12.7" << "0" << "5" << true << 12 << 100 << 5.0 << QStringList{}
                                            << "Showing 12-0 Hz";
        // Words are refused by their boxes, each edge keeping its last value (an ending of 0
        // is not read from a word).
        QTest::newRow("text") << "abc" << "xyz" << "5" << true << 1 << 100 << 5.0
                              << QStringList{RefusedTypedText("abc", "the beginning custom FFT Hz"),
                                             RefusedTypedText("xyz", "the ending custom FFT Hz")}
                              << all;
        // Both edges out of range give both messages, beginning first, and the band stays 1-100.
        QTest::newRow("both wrong") << "101" << "101" << "5" << true << 1 << 100 << 5.0 << QStringList{kBegin, kEnd}
                                    << all;
        // A percent limit of 0 or less becomes 0.001 with a message.
        QTest::newRow("percent -2") << "1" << "100" << "-2" << true << 1 << 100 << 0.001 << QStringList{kLimit} << all;
        QTest::newRow("percent 0") << "1" << "100" << "0" << true << 1 << 100 << 0.001 << QStringList{kLimit} << all;
        // In dB a negative limit is legal and kept.
        QTest::newRow("dB -2") << "1" << "100" << "-2" << false << 1 << 100 << -2.0 << QStringList{} << all;
        // The number is read out of the surrounding space and percent sign.
        QTest::newRow("junk around a number") << "1" << "100" << " 3.5%" << true << 1 << 100 << 3.5 << QStringList{}
                                              << all;
        // A limit the reader refuses is said by its box and the limit kept.
        for (const QString limit : {"1,500", "abc"})
            QTest::addRow("limit %s", qPrintable(limit))
                << "1" << "100" << limit << true << 1 << 100 << 1.0
                << QStringList{"\"" + limit + "\" in the maximum flicker allowed is not a number (type it without group "
                               "separators). The maximum flicker allowed keeps its last value."}
                << all;
    }
    // Custom band on, band and limit typed, unit clicked; nothing is taken over until btnClose.
    void customBandAndLimitAreChecked()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, limit);
        QFETCH(bool, percent);
        QFETCH(int, beginHz);
        QFETCH(int, endHz);
        QFETCH(double, maxFlicker);
        QFETCH(QStringList, messages);
        QFETCH(QString, caption);
        ScriptedMessageSink sink;
        auto d = LoadedDialog();
        d->BtnCustomFFT_Array_on->click();
        d->TextBeginningCustomFFT_Discount->setText(begin);
        d->TextEndingCustomFFT_Discount->setText(end);
        d->textMaxFlickerAllowed->setText(limit);
        (percent ? d->btnGoNoGoPercent : d->btnGoNoGo_dB)->click();
        QCOMPARE(gdouMaxFlickerValue, 1.0);   // taken over when the dialog closes
        d->btnClose->click();
        QVERIFY(!gbooFrmSetupFlickermeterIsOpen);
        // Messages are compared in the order shown.
        QCOMPARE(sink.texts(), messages);
        QCOMPARE(gintBeginningFFT_CustomDiscount, beginHz);
        QCOMPARE(gintEndingFFT_CustomDiscount, endHz);
        QCOMPARE(gdouMaxFlickerValue, maxFlicker);
        QCOMPARE(gbooMaxFlickerPercentMode, percent);
        // The band is applied: the discount is rebuilt with it.
        QCOMPARE(f().btnEIAJ_Discount->text(), caption);
    }

    // The flicker limit typed in each desktop's way: taken, or said and the limit kept.
    void typedLimit_data() { AddTypedTextRows("value", std::nan("")); }
    // Rows come from AddTypedTextRows, with NaN marking a text the box should refuse; the locale
    // is put back to US English before any check so a failing check cannot leave it changed for
    // later tests.
    void typedLimit()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        ScriptedMessageSink sink;
        QLocale::setDefault(QLocale(locale));
        auto d = LoadedDialog();
        d->textMaxFlickerAllowed->setText(typed);
        d->btnGoNoGo_dB->click();
        d->btnClose->click();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A refused text gives its one message and leaves the default limit of 1.
        if (std::isnan(value)) {
            QCOMPARE(sink.texts(), QStringList{RefusedTypedText(typed, "the maximum flicker allowed")});
            QCOMPARE(gdouMaxFlickerValue, 1.0);
        } else {
            QCOMPARE(sink.texts(), QStringList{});
            QCOMPARE(gdouMaxFlickerValue, value);
        }
    }

    // Run Flicker takes the typed band at once: bin 11 (10 Hz) is weighted 1 and bin 22 (21 Hz) 0,
    // past the ending of 20.
    void runFlickerAppliesTheBandAndStarts()
    {
        ScriptedMessageSink sink;
        auto d = LoadedDialog();
        d->BtnCustomFFT_Array_on->click();
        d->TextBeginningCustomFFT_Discount->setText("10");
        d->TextEndingCustomFFT_Discount->setText("20");
        d->btnRunFlicker->click();
        QCOMPARE(gintBeginningFFT_CustomDiscount, 10);
        QCOMPARE(gdouFFT_RolloffArray[11], 1.0);
        QCOMPARE(gdouFFT_RolloffArray[22], 0.0);
        QVERIFY(!gbooFrmSetupFlickermeterIsOpen);   // cleared by the band, the dialog stays
        QTRY_VERIFY(sim().isStreamingFlicker());
        QVERIFY(gbooFlickerRunning);
        d->close();
        QCOMPARE(sink.count(), 0);
    }

    // Choosing a test signal resets its sweep to 0 and starts a run; a second signal starts
    // another, so "T2" is sent twice; closing the dialog turns the signal off while the run goes
    // on.
    void aTestSignalStartsARunAndClosingTurnsItOff()
    {
        ScriptedMessageSink sink;
        auto d = LoadedDialog();
        gsinTestSignalSweep = 7;
        d->BtnFFT_test[1]->click();
        QCOMPARE(geFlickerTestSignal, 1L);
        QCOMPARE(gsinTestSignalSweep, 0.0f);
        QTRY_VERIFY(sim().isStreamingFlicker());
        RunFor(500);
        QVERIFY(gbooFlickerRunning);
        QCOMPARE(geFlickerTestSignal, 1L);
        d->BtnFFT_test[4]->click();   // another signal starts a new run
        QCOMPARE(geFlickerTestSignal, 4L);
        QTRY_COMPARE(CountOf(sim().commands(), "T2"), 2);
        d->close();
        QCOMPARE(geFlickerTestSignal, 0L);
        QVERIFY(gbooFlickerRunning);   // the run goes on without the signal
        QCOMPARE(sink.count(), 0);
    }

    // Hold in the dialog clears the test signal and stops the run and the stream.
    void holdStopsTheRunAndTheSignal()
    {
        ScriptedMessageSink sink;
        auto d = LoadedDialog();
        d->BtnFFT_test[2]->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        d->btnHoldFromFlickerTest->click();
        QCOMPARE(geFlickerTestSignal, 0L);
        QVERIFY(!gbooFlickerRunning);
        QTRY_VERIFY(!sim().isStreamingFlicker());
        d->close();
        QCOMPARE(sink.count(), 0);
    }

    // With the roll-off off, the curve button only says so and draws nothing; once it is on the
    // button draws the roll-off overlay (2) with no new message, so the count stays 1.
    void discountCurveNeedsTheDiscountOn()
    {
        ScriptedMessageSink sink;
        auto d = LoadedDialog();
        d->btnGraphEIAJ_discount->click();
        QCOMPARE(sink.texts(), QStringList{"The Frequency Discount Rolloff is off. No higher frequencies are discounted."});
        QCOMPARE(geFFT_GraphOverlay, 0L);
        d->btnEIAJ_on->click();
        d->btnGraphEIAJ_discount->click();
        QCOMPARE(geFFT_GraphOverlay, 2L);
        QCOMPARE(sink.count(), 1);
        d->close();
    }

    // Each row pairs an explain button with the topic it should set.
    void explainButtonsOpenTheirTopics_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<long>("topic");
        QTest::newRow("flicker list") << "btnShowExplainationOfTopThreeFlickerList" << long(ExplainFlickerList);
        QTest::newRow("inverse") << "btnShowInverseFlickerExplaination" << long(ExplainInverseFlicker);
        QTest::newRow("smoothing") << "btnFlickerSmoothingExplaination" << long(ExplainFlickerSmoothing);
        QTest::newRow("roll-off") << "btnFreqRolloffExplain" << long(ExplainFreqRolloff);
        QTest::newRow("test signal") << "btnFFT_TestExplain" << long(ExplainSignalInjectionTest);
        QTest::newRow("cosine") << "btnFlickerCosineExplaination" << long(ExplainCosineSmoothing);
        QTest::newRow("range lock") << "btnRangeLockExplain" << long(ExplainRangeLock);
        QTest::newRow("methods") << "btnExplainFlickerMeasMethods" << long(ExplainFlickerMeasMethods);
    }
    void explainButtonsOpenTheirTopics()
    {
        QFETCH(QString, button);
        QFETCH(long, topic);
        auto d = LoadedDialog();
        QString shown;
        // Runs while the explanation window is modal and keeps its text before closing it.
        OnNextModal([&](QWidget* w) {
            if (auto* x = qobject_cast<frmExplaination*>(w))
                shown = x->txtExplain->toPlainText();
            w->close();
        });
        Button(*d, button)->click();
        QCOMPARE(geExplainationText, topic);
        QVERIFY(!shown.isEmpty());
        // Line ends are changed from CRLF to LF to match the text box's plain text.
        QCOMPARE(shown, ExplainationText(topic).replace("\r\n", "\n"));
        d->close();
    }

    // The object name lets the loop below find the dialog the way the main window's exit does;
    // closing it this way still takes the typed 7 over and clears the open flag.
    void theMainWindowsExitClosesTheDialog()
    {
        ScriptedMessageSink sink;
        auto d = LoadedDialog();
        d->setObjectName("frmSetupFlickermeter");
        d->show();
        d->textMaxFlickerAllowed->setText("7");
        gdouMaxFlickerValue = 1;
        // What the exit does with the windows it finds open.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "frmSetupFlickermeter")
                top->close();
        QVERIFY(!gbooFrmSetupFlickermeterIsOpen);
        QCOMPARE(gdouMaxFlickerValue, 7.0);
        QVERIFY(d->isHidden());
    }

    // The averaging frame and the custom band boxes are shown first, so the layout is checked with
    // those frames visible.
    void nothingOverlapsAndNoCaptionIsCut()
    {
        auto d = LoadedDialog();
        d->BtnShowIntegratedFlicker[1]->click();
        d->BtnCustomFFT_Array_on->click();
        d->show();
        // A short wait lets the shown dialog lay itself out before it is measured.
        QTest::qWait(50);
        const QStringList problems = OverlapsAndCutCaptions(d.get(), {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        // When the variable is set, the dialog's picture is saved to the file it names.
        if (!qEnvironmentVariableIsEmpty("FLICKER_SETUP_PNG"))
            d->grab().save(qEnvironmentVariable("FLICKER_SETUP_PNG"));
        d->close();
    }
};

// QTEST_MAIN supplies main for this test class; the moc include after it builds the class's slots.
QTEST_MAIN(TestFlickerSetup)
#include "tst_flickersetup.moc"
