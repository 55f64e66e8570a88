// The data logging window end to end with the simulated head: opening and its settings,
// runs and their pacing, the serial number, the range buttons and the layouts.
#include "colour/modKelvin_calcs.h"
#include "flicker/modFFT_run.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "logging/frmSinglePointDataLogging.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/AppVersion.h"
#include "platform/MessageSink.h"
#include "platform/Twips.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

namespace {
// f() and w() keep the tests short. w() dereferences the window's Instance() with no check, so
// every test calls it only after Open() has confirmed that the instance exists.
afrmMain& f() { return MainForm(); }
frmSinglePointDataLogging& w() { return *frmSinglePointDataLogging::Instance(); }

// Picks an entry by its visible text, then emits activated() by hand. setCurrentIndex() alone does
// not emit activated(), so the window's reaction to a pick would not run without the emit. If the
// text is missing from the combo, the check fails and names that text.
void Choose(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// Keeps only the commands that start with 'J', in the order they were sent. The range tests
// compare these whole sequences, such as J7 followed by J8.
QList<QByteArray> RangeCommands(const QList<QByteArray>& commands)
{
    QList<QByteArray> out;
    for (const QByteArray& c : commands)
        if (c.startsWith('J'))
            out.append(c);
    return out;
}
} // namespace

// One simulated head and one message sink are shared by every test function. init() resets the
// head before each test, and cleanup() closes the window and stops measuring after each test, so
// every test starts with the window closed.
class TestDataLogWindow : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Collects the texts the window would show the user as messages. The tests compare these texts
    // to check refusals and to check that nothing was said.
    ScriptedMessageSink* sink = nullptr;
    // Becomes gstrBaseFilePath in initTestCase(). Because of this, the default export paths can be
    // predicted as data.path() plus a fixed folder and file name.
    QTemporaryDir data;
    SimHead& sim() { return head->sim(); }

    // Goes through the static Show() entry point, then checks both the instance and the global
    // open flag, since later checks read either one.
    void Open()
    {
        frmSinglePointDataLogging::Show();
        QVERIFY(frmSinglePointDataLogging::Instance());
        QVERIFY(gbooFrmSinglePointDataLoggingIsOpen);
    }
    // Closes the window only if one exists. QTRY_VERIFY then processes events until Instance()
    // becomes null, because the instance is not cleared the moment close() returns.
    void CloseWindow()
    {
        if (frmSinglePointDataLogging::Instance()) {
            w().close();
            QTRY_VERIFY(!frmSinglePointDataLogging::Instance());
        }
    }

private slots:
    // Runs once, before any test. It sets up the locale, the colorimetry tables, the head, the
    // sink and the base path before any window is opened, and it marks the main form as loaded.
    void initTestCase()
    {
        // Fixes the default locale, so that any locale-dependent number text is formatted the same
        // way on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        InitColorimetryTables();
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        gstrBaseFilePath = data.path();
        gbooMainFormLoaded = true;
    }
    // The window is closed and measuring is stopped before the sink and the head are deleted, so
    // nothing is still talking to either of them when they go.
    void cleanupTestCase()
    {
        CloseWindow();
        f().TurnOffMeasurementProcess();
        delete sink;
        delete head;
    }
    // Puts the head back into colour mode with the shared sink and clears both flicker flags. Each
    // test therefore opens the colour log unless it sets those flags itself before Open().
    // Clicking opt_xyY sets the main window's value captions, which the log window copies.
    void init()
    {
        head->resetForColour(*sink);
        gbooFFT_WindowShowing = false;
        gbooFlickerRunning = false;
        geFFT_DisplayMode = 1;
        geViewMode = 0;
        f().opt_xyY->click();
    }
    // Leaves no window open and no measurement running. RunFor(20) follows so that the next test's
    // init() starts after those events.
    void cleanup()
    {
        CloseWindow();
        f().TurnOffMeasurementProcess();
        RunFor(20);
    }

    // --- opening ---

    void firstOpeningTakesTheDefaults()
    {
        // A first opening with no stored settings. The pause, the total time and the remaining
        // time must all agree: "2 Sec" gives 2 seconds, and "2 Min" gives 120 seconds and shows as
        // "2 Min".
        Open();
        QCOMPARE(w().objectName(), QString("frmSinglePointDataLogging"));
        QCOMPARE(w().windowTitle(), "Color Data Logging  v " + AppVersionText());
        QCOMPARE(w().geShow_xyY_xy_or_Y_only, 1L);
        QVERIFY(w().btnShow_xy_and_Y->isChecked());
        QCOMPARE(w().ComboDataLoggingFrequency->currentText(), QString("2 Sec"));
        QCOMPARE(w().glngSamplePauseSec, 2L);
        QCOMPARE(w().TextPauseBetweenSamples->text(), QString("2 Sec"));
        QCOMPARE(w().ComboDataLoggingTime->currentText(), QString("2 Min"));
        QCOMPARE(w().glngLoggingTimeSec, 120L);
        QCOMPARE(w().TextLogTimeRemaining->text(), QString("2 Min"));
        QVERIFY(w().btnSetupForEngineering->isChecked());
        QVERIFY(!w().btnBeginRecordingSamples->isHidden());
        QVERIFY(w().gbooShowPassNoPassInLogging && !w().TextPassNoPass->isHidden());
        // The default export paths are the base path plus "Data Log Color/MyData" or "Data Log
        // Flicker/MyData".
        QCOMPARE(w().gUserDefaultColorExportFile, data.path() + "/Data Log Color/MyData");
        QCOMPARE(w().gUserDefaultFlickerExportFile, data.path() + "/Data Log Flicker/MyData");
        QCOMPARE(w().geLoggedDataType, kLoggedNone);
        // The labels are copied from the main window's value captions, which init() set by
        // clicking opt_xyY.
        QCOMPARE(w().Label_x->text(), f().lblVal1->text());
        QCOMPARE(w().Label_L->text(), f().lblVal3->text());
        // The set-up frame stays hidden until the menu, the pause box or
        // ShowDataLoggingSetupFrame() shows it.
        QVERIFY(w().FrameDataLoggingSetup->isHidden());
        // Colour: the main window is asked to measure.
        QTRY_VERIFY(sim().commands().contains("N5"));
        QVERIFY(gbooContinuousMeasure);
    }

    // Both flicker flags are set before Open(), so the window opens as the flicker log, with its
    // own title and with all colour readouts and the verdict hidden.
    void flickerOpeningHidesTheReadingAndAsksNothing()
    {
        gbooFFT_WindowShowing = true;
        gbooFlickerRunning = true;   // the stream runs already
        Open();
        QCOMPARE(w().windowTitle(), "Flicker Logging  v " + AppVersionText());
        for (QWidget* c : std::initializer_list<QWidget*>{w().Label_x, w().Label_y, w().Label_L, w().Text_x,
                                                           w().Text_y, w().Text_L, w().TextPassNoPass})
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
        // Gives any delayed command 100 ms to appear. The stream is already running, so the
        // opening must send nothing to the head.
        RunFor(100);
        QVERIFY(sim().commands().isEmpty());
    }

    // Each row stores one bad value under one key: an index out of range, a negative index, a word
    // where a number belongs, or the combo's own text in place of its index. The test that follows
    // expects every field to open on its default anyway.
    void damagedSettingsStartOnTheDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("pause index beyond the list") << "gintLoggingFrequencyIndex" << "12";
        QTest::newRow("pause index negative") << "gintLoggingFrequencyIndex" << "-1";
        QTest::newRow("pause index text") << "gintLoggingFrequencyIndex" << "fast";
        QTest::newRow("time index beyond the list") << "gintLoggingTimeIndex" << "15";
        QTest::newRow("time index text") << "gintLoggingTimeIndex" << "2 Min";
        QTest::newRow("access 2") << "geLoggingSetupAccess" << "2";
        QTest::newRow("access text") << "geLoggingSetupAccess" << "Production";
        QTest::newRow("view 3") << "geShow_xyY_xy_or_Y_only" << "3";
        QTest::newRow("view text") << "geShow_xyY_xy_or_Y_only" << "xy";
        QTest::newRow("pass text") << "gbooShowPassNoPassInLogging" << "Maybe";
    }
    // The expected defaults are frequency index 2 (2 seconds), time index 3 (120 seconds), access
    // 0 (engineering), view 1 (xy and Y) and the verdict shown. The combos and radio buttons must
    // match the fields.
    void damagedSettingsStartOnTheDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        head->settings().values["Settings/" + key] = stored;
        Open();
        QCOMPARE(w().gintLoggingFrequencyIndex, 2);
        QCOMPARE(w().glngSamplePauseSec, 2L);
        QCOMPARE(w().ComboDataLoggingFrequency->currentIndex(), 2);
        QCOMPARE(w().gintLoggingTimeIndex, 3);
        QCOMPARE(w().glngLoggingTimeSec, 120L);
        QCOMPARE(w().ComboDataLoggingTime->currentIndex(), 3);
        QCOMPARE(w().geLoggingSetupAccess, 0L);
        QVERIFY(w().btnSetupForEngineering->isChecked());
        QCOMPARE(w().geShow_xyY_xy_or_Y_only, 1L);
        QVERIFY(w().btnShow_xy_and_Y->isChecked());
        QVERIFY(w().gbooShowPassNoPassInLogging);
        QVERIFY(w().btnYesShowPass->isChecked());
    }

    // Stored values: view 0 is Y only, frequency index 11 is a 3600-second pause, and time index
    // 14 is 864000 seconds, which is 10 days (10 × 86400). Access 1 is production, which hides
    // Begin, and "False" hides the verdict. The export path comes back exactly as it was written.
    void storedSettingsAreRestored()
    {
        auto& v = head->settings().values;
        v["Settings/geShow_xyY_xy_or_Y_only"] = "0";
        v["Settings/gintLoggingFrequencyIndex"] = "11";
        v["Settings/geLoggingSetupAccess"] = "1";
        v["Settings/gbooShowPassNoPassInLogging"] = "False";
        v["Settings/gintLoggingTimeIndex"] = "14";
        v["Settings/gUserDefaultColorExportFile"] = "/tmp/x/Colour.xls";
        Open();
        QVERIFY(w().btnShowY_only->isChecked());
        QVERIFY(!w().gbooShow_xy && w().gbooShowY);
        QVERIFY(w().Text_x->isHidden() && !w().Text_L->isHidden());
        QCOMPARE(w().glngSamplePauseSec, 3600L);   // "60 Min"
        QCOMPARE(w().glngLoggingTimeSec, 864000L);
        QVERIFY(w().btnSetupForProduction->isChecked());
        QVERIFY(w().btnBeginRecordingSamples->isHidden());
        QVERIFY(w().btnNoDoNotShowPass->isChecked() && w().TextPassNoPass->isHidden());
        QCOMPARE(w().gUserDefaultColorExportFile, QString("/tmp/x/Colour.xls"));
    }

    // The choices map back to stored indices: "5 Hr" is time index 9, "10 Sec" is frequency index
    // 4, xy only is view 2, and production is access 1. The export paths are written even though
    // this test never changed them, which makes seven writes.
    void closingSendsAutoRangeAndWritesTheSevenKeys()
    {
        Open();
        Choose(w().ComboDataLoggingTime, "5 Hr");
        Choose(w().ComboDataLoggingFrequency, "10 Sec");
        w().btnShow_xy_only->click();
        w().btnNoDoNotShowPass->click();
        w().btnSetupForProduction->click();
        // Measuring is stopped and given 50 ms before the command log and the write log are
        // cleared, so only what the close itself sends and writes is checked.
        f().TurnOffMeasurementProcess();
        RunFor(50);
        sim().clearMessages();
        head->settings().writes.clear();
        w().close();
        QVERIFY(!gbooFrmSinglePointDataLoggingIsOpen);
        // QTRY is needed because the range commands are sent after a delay. Closing sends J7 and
        // then J8, the same pair the AutoRange button sends in rangeButtons.
        QTRY_COMPARE(RangeCommands(sim().commands()), (QList<QByteArray>{"J7", "J8"}));
        const auto& v = head->settings().values;
        QCOMPARE(v["Settings/gintLoggingTimeIndex"], QString("9"));
        QCOMPARE(v["Settings/gintLoggingFrequencyIndex"], QString("4"));
        QCOMPARE(v["Settings/geShow_xyY_xy_or_Y_only"], QString("2"));
        QCOMPARE(v["Settings/gbooShowPassNoPassInLogging"], QString("False"));
        QCOMPARE(v["Settings/geLoggingSetupAccess"], QString("1"));
        QCOMPARE(v["Settings/gUserDefaultColorExportFile"], data.path() + "/Data Log Color/MyData");
        QCOMPARE(v["Settings/gUserDefaultFlickerExportFile"], data.path() + "/Data Log Flicker/MyData");
        QCOMPARE(head->settings().writes.size(), 7);
    }

    // The serial link is closed before the window closes. Closing must then show no message and
    // must leave the main window's range-change timer stopped.
    void closingWithTheHeadGoneSaysNothing()
    {
        Open();
        f().TurnOffMeasurementProcess();
        f().If_MSCommColormtr1_IsOpenThenCloseIt();
        w().close();
        QVERIFY(!gbooFrmSinglePointDataLoggingIsOpen);
        // 400 ms is longer than the 200 ms delay seen in rangeButtons, so a deferred range command
        // would have had time to fire.
        RunFor(400);
        QVERIFY2(sink->texts().isEmpty(), qPrintable(sink->texts().join("\n")));
        QVERIFY(!f().tmrWaitThenRunRangeChangeCmd->isActive());
    }

    // --- runs ---

    void sampleLimit_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("pause");
        QTest::addColumn<long>("expected");
        QTest::addColumn<bool>("starts");
        QTest::newRow("10 Day fast") << "10 Day" << "fast" << 6912000L << false;
        QTest::newRow("12 Hr 1 Sec") << "12 Hr" << "1 Sec" << 43200L << false;
        QTest::newRow("24 Hr 5 Sec") << "24 Hr" << "5 Sec" << 17280L << true;
        QTest::newRow("60 Min fast") << "60 Min" << "fast" << 28800L << true;
    }
    // The set-up frame's Close and the Begin button apply the same limit and give the same
    // message. On a refusal, the frame stays open and the logging timer never starts.
    void sampleLimit()
    {
        QFETCH(QString, time);
        QFETCH(QString, pause);
        QFETCH(long, expected);
        QFETCH(bool, starts);
        Open();
        Choose(w().ComboDataLoggingTime, time);
        Choose(w().ComboDataLoggingFrequency, pause);
        QCOMPARE(w().TellMeExpectedSampleCount(), expected);
        const QString message = "The Test is too long or the time between samples is too short - there will be "
                                + QString::number(expected)
                                + " samples - more than 32767 measurements. Please increase the time between "
                                  "measurements or reduce the test time.";
        // The set-up frame's Close refuses the same counts.
        w().ShowDataLoggingSetupFrame();
        // The sink is cleared before each click, so each comparison sees only that click's
        // message.
        sink->clear();
        w().btnDataLoggingSetupClose->click();
        // The frame closes only when the count is allowed.
        QCOMPARE(w().FrameDataLoggingSetup->isHidden(), starts);
        QCOMPARE(sink->texts(), starts ? QStringList() : QStringList{message});
        sink->clear();
        // Begin refuses with the same message. When it is allowed, the indicator switches to the
        // running colour.
        w().btnBeginRecordingSamples->click();
        QCOMPARE(w().gbooLoggingRunning, starts);
        QCOMPARE(sink->texts(), starts ? QStringList() : QStringList{message});
        if (!starts) {
            QVERIFY(!w().FrameDataLoggingSetup->isHidden());
            QVERIFY(!w().tmrSinglePointDataLoggingTimer->isActive());
        } else {
            QCOMPARE(w().shpMeasIndicator->fillColor(), frmSinglePointDataLogging::kIndicatorRunning);
        }
    }

    // The remaining-time format, traced from the rows. Up to 60 s it shows plain seconds: 60 is
    // "60". 61 becomes minutes:seconds, "1:1". 3600 stays in that form as "60:0". 3725 becomes
    // hours:minutes:seconds, "1:2:5", with no padding. 86401 gives days first with padded hours
    // and minutes: "1:00:00:1". 0 gives "0".
    void remainingTime_data()
    {
        QTest::addColumn<long>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("3725") << 3725L << "1:2:5";
        QTest::newRow("61") << 61L << "1:1";
        QTest::newRow("60") << 60L << "60";
        QTest::newRow("3600") << 3600L << "60:0";
        QTest::newRow("86401") << 86401L << "1:00:00:1";
        QTest::newRow("0") << 0L << "0";
    }
    // Remaining time is the total minus samples × pause. With two samples at 5 s, setting the
    // total to seconds + 10 leaves exactly `seconds`. When that reaches 0, the run ends, the timer
    // stops and the indicator shows the stopped colour.
    void remainingTime()
    {
        QFETCH(long, seconds);
        QFETCH(QString, shown);
        Open();
        Choose(w().ComboDataLoggingFrequency, "5 Sec");
        w().btnBeginRecordingSamples->click();
        QVERIFY(w().gbooLoggingRunning);
        w().glngLoggingTimeSec = seconds + 10;   // two samples of 5 s already logged
        w().gintSampleCount = 2;
        w().UpdateTestTimeRemaining();
        QCOMPARE(w().TextLogTimeRemaining->text(), shown);
        QCOMPARE(w().gbooLoggingRunning, seconds > 0);
        QCOMPARE(w().tmrSinglePointDataLoggingTimer->isActive(), seconds > 0);
        QCOMPARE(w().shpMeasIndicator->fillColor(), seconds > 0 ? frmSinglePointDataLogging::kIndicatorRunning
                                                                : frmSinglePointDataLogging::kIndicatorStopped);
    }

    // Each fast sample counts as 1/8 s, so 80 samples are 10 s. 60 − 10 = 50, which is 60 or less
    // and so shows as plain seconds.
    void fastPauseCountsAnEighthOfASecondPerSample()
    {
        Open();
        Choose(w().ComboDataLoggingTime, "60 Sec");
        Choose(w().ComboDataLoggingFrequency, "fast");
        w().btnBeginRecordingSamples->click();
        w().gintSampleCount = 80;   // 10 s
        w().UpdateTestTimeRemaining();
        QCOMPARE(w().TextLogTimeRemaining->text(), QString("50"));
    }

    // The timer slot is called directly instead of waiting for the timer. With a 5 Sec pause, the
    // tick count runs 1, 2, 3, 4 and returns to 0 on every fifth call, when the step runs. The
    // timer stays active all the way through.
    void theStepRunsOnEveryFifthTick()
    {
        Open();
        Choose(w().ComboDataLoggingFrequency, "5 Sec");
        w().btnBeginRecordingSamples->click();
        QTimer* timer = w().tmrSinglePointDataLoggingTimer;
        QVERIFY(timer->isActive());
        QCOMPARE(w().glngPauseTickCount, 0L);
        for (int tick = 1; tick <= 12; ++tick) {
            w().tmrSinglePointDataLoggingTimer_Timer();
            QCOMPARE(w().glngPauseTickCount, long(tick % 5));   // the step starts the count again
            QVERIFY(timer->isActive());
        }
        // Stop ends the run at once: the timer is inactive, the flag is cleared and the indicator
        // shows the stopped colour.
        w().btnStopRecordingSamples->click();
        QVERIFY(!timer->isActive());
        QVERIFY(!w().gbooLoggingRunning);
        QCOMPARE(w().shpMeasIndicator->fillColor(), frmSinglePointDataLogging::kIndicatorStopped);
    }

    // Begin prints the headers and Stop ends the run. A line and a count are then planted by hand.
    void continueKeepsTheLogAndClearEmptiesIt()
    {
        Open();
        w().btnBeginRecordingSamples->click();
        w().btnStopRecordingSamples->click();
        const int lines = w().LogLines()->count();
        QCOMPARE(w().geLoggedDataType, 3L);   // the start printed the headers
        w().LogLines()->append("a line");
        w().gintSampleCount = 7;
        // Continue keeps both the planted line at its index and the count. The count is checked
        // with >= because a step may already have added to it.
        w().btnContinueRecordingSamples->click();
        QVERIFY(w().gbooLoggingRunning);
        QVERIFY(w().gintSampleCount >= 7);
        QVERIFY(w().LogLines()->count() >= lines + 1);
        QCOMPARE(w().LogLines()->line(lines), QString("a line"));
        // Clear empties the log and its header, resets the data type so the next step prints a
        // fresh header, blanks the sample count and restores the full remaining time, "2 Min".
        w().btnClearData->click();
        QCOMPARE(w().LogLines()->count(), 0);
        QCOMPARE(w().ListBoxDataLogHeader->count(), 0);
        QCOMPARE(w().geLoggedDataType, kLoggedNone);   // the next step prints a new header
        QVERIFY(w().TextNumberOfSamples->text().isEmpty());
        QCOMPARE(w().TextLogTimeRemaining->text(), QString("2 Min"));
    }

    // A single reading during a run ends the run. The timer stays active with the single-reading
    // flag set, so the timer still delivers that one reading.
    void singleReadingEndsARun()
    {
        Open();
        w().btnBeginRecordingSamples->click();
        w().btnLogSingle_xyY_or_Flicker_Measurement->click();
        QVERIFY(!w().gbooLoggingRunning);
        QVERIFY(w().gbooLogSinglePending);
        QVERIFY(w().tmrSinglePointDataLoggingTimer->isActive());
    }

    // --- serial number ---

    void incrementSN_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty") << "" << " 1";
        QTest::newRow("no digits") << "ABC" << "ABC 1";
        QTest::newRow("leading zeros") << "ABC0099" << "ABC100";
        QTest::newRow("first run only") << "A12-B34" << "A13-B34";
        QTest::newRow("digits first") << "12X" << "13X";
        QTest::newRow("grows") << "X9" << "X10";
        QTest::newRow("90 characters") << QString(88, 'A') + "19" << QString(88, 'A') + "20";
    }
    // After an increment, the whole text is selected and no message is shown.
    void incrementSN()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        Open();
        w().TextSN_ForLog->setText(before);
        w().btnIncrementSN->click();
        QCOMPARE(w().TextSN_ForLog->text(), after);
        QCOMPARE(w().TextSN_ForLog->selectedText(), after);
        QVERIFY(sink->texts().isEmpty());
    }

    // 89 letters plus "12" is 91 characters, so 90 is the largest length accepted. The text is
    // left unchanged and a message is shown.
    void overlongSN_IsRefused()
    {
        Open();
        const QString sn = QString(89, 'A') + "12";
        w().TextSN_ForLog->setText(sn);
        w().btnIncrementSN->click();
        QCOMPARE(sink->texts(), QStringList{"The SN is too long (90 characters maximum allowed)"});
        QCOMPARE(w().TextSN_ForLog->text(), sn);
    }

    // Return is sent to the serial number box itself. It must ask for one single reading and start
    // no run.
    void enterInTheSN_BoxLogsASingleReading()
    {
        Open();
        QVERIFY(!w().gbooLogSinglePending);
        QTest::keyClick(w().TextSN_ForLog, Qt::Key_Return);
        QVERIFY(w().gbooLogSinglePending);
        QVERIFY(!w().gbooLoggingRunning);
        QVERIFY(w().tmrSinglePointDataLoggingTimer->isActive());
        QVERIFY(!frmSinglePointDataLogging::Instance()->isHidden());   // Enter did not close it
    }

    // While the window is hidden, SetFocusOnAndSelectSN_Text() still selects the text but leaves
    // focus where it was. Once the window is shown, the same call moves focus to the serial number
    // box.
    void aHiddenWindowAsksForNoFocus()
    {
        Open();
        w().btnClearData->setFocus();
        QCOMPARE(w().focusWidget(), static_cast<QWidget*>(w().btnClearData));
        w().hide();
        w().TextSN_ForLog->setText("AB12");
        w().SetFocusOnAndSelectSN_Text();
        QCOMPARE(w().focusWidget(), static_cast<QWidget*>(w().btnClearData));
        QCOMPARE(w().TextSN_ForLog->selectedText(), QString("AB12"));
        w().show();
        w().SetFocusOnAndSelectSN_Text();
        QCOMPARE(w().focusWidget(), static_cast<QWidget*>(w().TextSN_ForLog));
    }

    // The set-up frame opens from the menu. It must not cover any active control, and all the
    // commands above it stay enabled.
    void setupFrameOpensFromTheMenuAndThePauseBox()
    {
        Open();
        w().mnuDataLoggingSetup->trigger();
        QVERIFY(!w().FrameDataLoggingSetup->isHidden());
        // Centred across, over the log: the commands above it stay usable during a run.
        const QRect frame = w().FrameDataLoggingSetup->geometry();
        QVERIFY(qAbs(frame.center().x() - w().rect().center().x()) <= 1);
        QCOMPARE(frame.top(), w().ListBoxDataLogHeader->y());
        QVERIFY(w().rect().contains(frame));
        QCOMPARE(ActiveControlsUnder(w().FrameDataLoggingSetup), QStringList{});
        for (QWidget* command : std::initializer_list<QWidget*>{
                 w().TextSN_ForLog, w().btnLogSingle_xyY_or_Flicker_Measurement, w().btnClearData,
                 w().btnBeginRecordingSamples, w().btnStopRecordingSamples, w().btnDataLoggingClose})
            QVERIFY2(command->isEnabled(), qPrintable(command->objectName()));
        // The log lists take input again once the frame is closed.
        w().btnDataLoggingSetupClose->click();
        QVERIFY(w().FrameDataLoggingSetup->isHidden());
        QVERIFY(w().ListBoxDataLog->isEnabled() && w().ListBoxDataLogHeader->isEnabled());
        // A mouse click on the pause box reopens the frame, and focus goes to the serial number
        // box rather than staying on the pause box.
        QTest::mouseClick(w().TextPauseBetweenSamples, Qt::LeftButton);
        QVERIFY(!w().FrameDataLoggingSetup->isHidden());
        QCOMPARE(w().focusWidget(), static_cast<QWidget*>(w().TextSN_ForLog));
    }

    // --- range buttons ---

    void rangeButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("second");
        for (int k = 1; k <= 6; ++k)
            QTest::addRow("Range %d Lock", k) << QString("btnRange%1").arg(k) << QByteArray("J") + QByteArray::number(k);
        QTest::newRow("Lock Present Range") << "btnAutoRangeOff" << QByteArray("J7");
        QTest::newRow("AutoRange") << "btnAutoRangeOn" << QByteArray("J8");
    }
    // Flicker mode is set so that the range frame shows. The saturation field is given a nonzero
    // value so that its reset to 0 can be seen.
    void rangeButtons()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, second);
        gbooFFT_WindowShowing = true;
        gbooFlickerRunning = true;
        Open();
        QVERIFY(!w().FrameRangeSelect->isHidden());
        w().gintPeakRangeSaturation = 57;
        sim().clearMessages();
        w().findChild<QPushButton*>(button)->click();
        QCOMPARE(w().gintPeakRangeSaturation, 0);
        // The click stops continuous measuring and the flicker stream at once, but it sends the
        // range commands only later.
        QVERIFY(!gbooContinuousMeasure && !gbooFlickerRunning);
        QVERIFY(RangeCommands(sim().commands()).isEmpty());   // 200 ms later
        QTRY_COMPARE(RangeCommands(sim().commands()), (QList<QByteArray>{"J7", second}));
        // After the commands are sent, measuring must not start again by itself, and no N5 may
        // follow.
        RunFor(100);
        QVERIFY(!gbooContinuousMeasure);
        QVERIFY(!sim().commands().contains("N5"));
    }

    // --- display controls ---

    void choosePassSpecOpensTheLearning()
    {
        f().DeactivateTempWhiteSpecFeature();
        f().show();
        Open();
        w().btnSelectNewWhitePoint->click();
        QVERIFY(!f().FrameLearnWhitePoint->isHidden());
        QVERIFY(gbooTempWhiteSpecActive);
        QCOMPARE(f().focusWidget(), static_cast<QWidget*>(f().btnUnlockWhiteForEdit));
        f().btnWhitePointLearnDone->click();
        f().DeactivateTempWhiteSpecFeature();
        f().hide();
    }

    // The verdict box follows the show/hide pair both ways.
    void hideDropsTheVerdict()
    {
        Open();
        w().btnNoDoNotShowPass->click();
        QVERIFY(!w().gbooShowPassNoPassInLogging);
        QVERIFY(w().TextPassNoPass->isHidden());
        w().btnYesShowPass->click();
        QVERIFY(w().gbooShowPassNoPassInLogging);
        QVERIFY(!w().TextPassNoPass->isHidden());
    }

    // View codes: Y only is 0, xy and Y is 1, xy only is 2. Each flag says which readouts stay
    // visible.
    void colourViews_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<long>("view");
        QTest::addColumn<bool>("xy");
        QTest::addColumn<bool>("Y");
        QTest::newRow("Y only") << "btnShowY_only" << 0L << false << true;
        QTest::newRow("xy only") << "btnShow_xy_only" << 2L << true << false;
        QTest::newRow("xy and Y") << "btnShow_xy_and_Y" << 1L << true << true;
    }
    // Choosing any view restarts the statistics. The count goes to 0, the minimum starts at
    // 9999999, the maximum at −9999999 and the average at 0, so the first new sample replaces both
    // extremes.
    void colourViews()
    {
        QFETCH(QString, option);
        QFETCH(long, view);
        QFETCH(bool, xy);
        QFETCH(bool, Y);
        Open();
        // View 1 is already the default, so the test switches to xy only first. That way the click
        // is a real change.
        if (view == 1)
            w().btnShow_xy_only->click();
        w().gintSampleCount = 5;
        w().gdouLogMin = {1, 2, 3};
        w().gdouLogMax = {1, 2, 3};
        w().gdouLogAve = {1, 2, 3};
        w().findChild<QRadioButton*>(option)->click();
        QCOMPARE(w().geShow_xyY_xy_or_Y_only, view);
        QCOMPARE(w().gbooShow_xy, xy);
        QCOMPARE(w().gbooShowY, Y);
        QCOMPARE(w().gintSampleCount, 0L);
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(w().gdouLogMin[k], 9999999.0);
            QCOMPARE(w().gdouLogMax[k], -9999999.0);
            QCOMPARE(w().gdouLogAve[k], 0.0);
        }
        QCOMPARE(w().Text_x->isHidden(), !xy);
        QCOMPARE(w().Label_y->isHidden(), !xy);
        QCOMPARE(w().Text_L->isHidden(), !Y);
    }

    // --- layouts ---

    void layouts_data()
    {
        QTest::addColumn<bool>("flicker");
        QTest::addColumn<bool>("production");
        QTest::newRow("colour, engineering") << false << false;
        QTest::newRow("colour, production") << false << true;
        QTest::newRow("flicker, engineering") << true << false;
        QTest::newRow("flicker, production") << true << true;
    }
    // The window's width is the right edge of its rightmost control plus 200 twips. That control
    // is the range frame in flicker engineering and the single-reading button in the other three
    // layouts. The range frames show only in flicker engineering, and Continue is hidden in
    // production.
    void layouts()
    {
        QFETCH(bool, flicker);
        QFETCH(bool, production);
        gbooFFT_WindowShowing = flicker;
        gbooFlickerRunning = flicker;
        Open();
        if (production)
            w().btnSetupForProduction->click();
        QCOMPARE(w().geLoggingSetupAccess, production ? 1L : 0L);
        QWidget* right = flicker && !production ? static_cast<QWidget*>(w().FrameRangeSelect)
                                                : static_cast<QWidget*>(w().btnLogSingle_xyY_or_Flicker_Measurement);
        QVERIFY(qAbs(w().width() - (right->x() + right->width() + 200 / kTwipsPerPixel)) <= 1);
        // The range frames belong to the flicker log.
        QCOMPARE(w().FrameRangeSelect->isHidden(), production || !flicker);
        QCOMPARE(w().FrameRangeInformation->isHidden(), production || !flicker);
        QCOMPARE(w().btnContinueRecordingSamples->isHidden(), production);
        QVERIFY(!w().btnStopRecordingSamples->isHidden() && !w().btnClearData->isHidden());
        QVERIFY(!w().btnIncrementSN->isHidden());
        RunFor(20);
        QStringList found = OverlapsAndCutCaptions(&w(), {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        // A screenshot of each layout is saved to the temporary folder so it can be looked at.
        w().grab().save(QString("%1/datalog_%2_%3.png").arg(QDir::tempPath(), flicker ? "flicker" : "colour",
                                                             production ? "production" : "engineering"));
        w().ShowDataLoggingSetupFrame();
        found = OverlapsAndCutCaptions(w().FrameDataLoggingSetup, {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        const QRect frame = w().FrameDataLoggingSetup->geometry();
        QVERIFY(w().rect().contains(frame));
        // It lies over the log alone, which takes no input while it shows.
        found = OverlapsAndCutCaptions(&w(), {"ListBoxDataLogHeader", "ListBoxDataLog"});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        QCOMPARE(ActiveControlsUnder(w().FrameDataLoggingSetup), QStringList{});
        w().grab().save(QString("%1/datalog_setup_%2_%3.png").arg(QDir::tempPath(), flicker ? "flicker" : "colour",
                                                                   production ? "production" : "engineering"));
    }

    // The window is cut to 100 px below the log header, so the frame must reach down over the
    // command row. Whatever lies under it is disabled, as Stop is here, and is enabled again when
    // the frame closes.
    void setupFrameInAShortWindowLeavesNothingActiveUnderIt()
    {
        Open();
        w().resize(w().width(), w().ListBoxDataLogHeader->y() + 100);
        w().ShowDataLoggingSetupFrame();
        QWidget* frame = w().FrameDataLoggingSetup;
        QVERIFY(w().rect().contains(frame->geometry()));
        QCOMPARE(ActiveControlsUnder(frame), QStringList{});
        QVERIFY(!w().btnStopRecordingSamples->isEnabled());   // under it now
        w().btnDataLoggingSetupClose->click();
        QVERIFY(w().btnStopRecordingSamples->isEnabled());
    }

    // The list grows with the window. Its height is the window height, minus the list's top, minus
    // 500 twips, minus 24 × 15 twips, minus 120 twips, converted to pixels, to within 1 px.
    void aShortWindowKeepsTheListHeight()
    {
        Open();
        QWidget* list = w().ListBoxDataLog;
        w().resize(w().width(), w().height() + 60);
        // Down to the message line (500 twips under the list, 24 pixels tall) and a margin of
        // 120 twips above the window's foot.
        QVERIFY(qAbs(list->height() - (HeightOf(&w()) - TopOf(list) - 500 - 24 * 15 - 120) / kTwipsPerPixel) <= 1);
        const int height = list->height();
        // Too short for any list: it keeps its height.
        w().resize(w().width(), list->y() + 50);
        QCOMPARE(list->height(), height);
        QVERIFY(qAbs(w().TextSaveDataToFileMsgBox->y() - (list->y() + height + 500 / kTwipsPerPixel)) <= 1);
    }
};

// QTEST_MAIN creates the application and runs every private slot, with init() and cleanup() around
// each test function. The moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(TestDataLogWindow)
#include "tst_datalogwindow.moc"
