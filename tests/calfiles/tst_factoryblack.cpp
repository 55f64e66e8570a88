// The factory black and range window against the simulated head: cold and hot captures,
// the thermal coefficients and their store, the raw-count loop with its range display and
// gain commands, and the thermal intensity count log.
#include "calfiles/frmFactoryBlackAndRangeCal.h"
#include "calfiles/modBlackCalRecords.h"
#include "calfiles/modFlashWriteFrame.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/Clock.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>
#include <memory>

namespace {

const QString kCountsRefusal = "One of the black values is less than 500 or greater than 2500.\r"
                               "Check for truely blackened colorimeter. Values will not be stored to flash.";
const QString kThRefusal = "One of the TH values is below 50 or above 200.\rValues will not be stored to flash.";
const QString kStored = "The new black values were successfully stored to flash.";

// Counts builds a black count set whose 18 channel counts rise in steps of 10 from first, with the
// thermal count at index 18. For example, Counts(600, 1000) gives 600, 610, …, 770 and then 1000.
SimHead::SimBlackCounts Counts(int first, int therm)
{
    // Brace-initialised, so any slot not written below starts at zero.
    SimHead::SimBlackCounts c{};
    for (int i = 0; i < 18; ++i)
        c[i] = quint16(first + 10 * i);
    c[18] = quint16(therm);
    return c;
}

// Reading is one scripted answer to "M6". The defaults give thermistors 120 and 121, error byte
// '0' (shown later as its code 48) and no top bits, which is the range status with every channel
// at 0 B.
SimHead::SimCountsReading Reading(quint8 th1 = 120, quint8 th2 = 121, char error = '0', quint8 top = 0)
{
    SimHead::SimCountsReading r;
    r.th1 = th1;
    r.th2 = th2;
    r.errorByte = error;
    r.topBits = top;
    return r;
}

} // namespace

// Each test gets a fresh window over the one simulated head. The globals the form reads are reset
// in init, so no test's state reaches the next.
class TestFactoryBlack : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Owned here so cleanup can close and destroy the window between tests. Open makes a new one
    // for each test.
    std::unique_ptr<frmFactoryBlackAndRangeCal> w;
    // Used as gstrBaseFilePath, so the log files are written under this directory and are removed
    // with it at the end of the run.
    QTemporaryDir root;
    SimHead& sim() { return head->sim(); }

    // Open creates the form, runs Form_Load and shows it. Globals must be set first:
    // outsideFactoryModeCaptureAndStoreAreDisabled clears gbooFactoryMenusVisible and then reopens
    // the window to see the buttons disabled.
    void Open()
    {
        w = std::make_unique<frmFactoryBlackAndRangeCal>();
        w->Form_Load();
        w->show();
    }
    // WaitIdle polls until no reply is awaited and the sim has nothing left to send, then runs the
    // event loop for another 150 ms so replies and messages already queued are handled. ms bounds
    // the poll; aSetIsOneHeadsReadings passes 15000 after the link has given up.
    void WaitIdle(int ms = 5000)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply && !sim().isSending(), ms);
        RunFor(150);
    }
    // textBlkCnt is indexed from 1, so BoxTexts(4) gives the texts of boxes 1 to 4 and the default
    // 19 includes the thermal box.
    QStringList BoxTexts(int last = 19)
    {
        QStringList t;
        for (int i = 1; i <= last; ++i)
            t << w->textBlkCnt[i]->text();
        return t;
    }
    // Runs the count loop until the head has answered n more "M6", then stops it.
    void Measure(int n)
    {
        // Taken before the click so readings from earlier in the same test can't satisfy the wait.
        const int before = sim().countsReadingsTaken();
        w->btnMeasureCounts->click();
        QTRY_VERIFY_WITH_TIMEOUT(sim().countsReadingsTaken() >= before + n, 30000);
        w->btnStopMeasure->click();
        WaitIdle();
    }

private slots:
    void initTestCase()
    {
        // The C locale fixes the number formats compared below, such as "7.9900" and "100.5" in
        // the log, whatever the machine's settings.
        QLocale::setDefault(QLocale::c());
        // One simulated head serves the whole run; init resets it rather than making a new one.
        head = new HeadOnComm1;
        gstrBaseFilePath = root.path();
    }
    void cleanupTestCase()
    {
        w.reset();
        delete head;
    }
    void init()
    {
        // In the startup string, mid(7, 9) is the serial "A00012345", which the log file name is
        // built from.
        head->reset();
        gbooFactoryMenusVisible = true;
        gbooContinuousMeasure = false;
        gbooMeasCountsRunning = false;
        // Zero thermistor values are what coldCaptureBeforeAnyReadingRefuses relies on when no
        // count reading has come in.
        gintTh1 = gintTh2 = 0;
        gstrStartupString = "Q-10   A00012345v01.12aA";
        Open();
    }
    void cleanup()
    {
        // The loop flag is global, so it is cleared here as well as in init.
        gbooMeasCountsRunning = false;
        if (w)
            w->close();
        w.reset();
        // This undoes link flags and any fixed clock a test left behind; an empty QDateTime is
        // passed for the clock.
        ResetLinkState();
        SetFixedClock(QDateTime());
    }

    // ---- cold and hot captures ----

    void coldCaptureBeforeAnyReadingRefuses()
    {
        ScriptedMessageSink sink;
        const SimHead::SimBlackCounts flash = sim().blackFlash();
        w->btnMeasBlackToRAM->click();
        // Checked straight after the click, before any reply, so the wait text must be set at
        // once.
        QCOMPARE(w->editWaitMsg->text(), QString("Black Cal in Process. Please Wait 20 seconds."));
        WaitIdle();
        // No count reading has set gintTh1 or gintTh2, which init left at 0, below the limit of
        // 50.
        QCOMPARE(sink.texts(), QStringList{kThRefusal});
        QCOMPARE(sim().commands(), QList<QByteArray>{"B9"});
        QCOMPARE(sim().blackFlash(), flash);
        QCOMPARE(w->editWaitMsg->text(), QString("Got Black Cal Response"));
        // The error byte is shown as its character code and the character itself: '0' is 48.
        QCOMPARE(w->textErrByte->text(), QString(" 48 <0>"));
    }

    void coldCaptureThermistorLimits_data()
    {
        QTest::addColumn<int>("th1");
        QTest::addColumn<int>("th2");
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<QString>("message");
        // 50 and 200 sit on the limits and pass; the next two rows are one step outside.
        QTest::newRow("50 and 200 pass") << 50 << 200 << 600 << kStored;
        QTest::newRow("49 refuses") << 49 << 120 << 600 << kThRefusal;
        QTest::newRow("201 refuses") << 120 << 201 << 600 << kThRefusal;
        // The thermistors are fine here, but a first count of 2600 is over the 2500 limit.
        QTest::newRow("counts out of range") << 120 << 120 << 2600 << kCountsRefusal;
    }
    void coldCaptureThermistorLimits()
    {
        QFETCH(int, th1);
        QFETCH(int, th2);
        QFETCH(int, firstCount);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        // One count reading sets the thermistor values that the cold capture then checks.
        sim().setCountsScript({Reading(quint8(th1), quint8(th2))});
        Measure(1);
        SimHead::SimBlackCounts cold = Counts(600, 1000);
        // Only the first channel changes, so the count limit is probed by a single value.
        cold[0] = quint16(firstCount);
        sim().setBlackMeasurement(cold);
        // Cleared so that messages() starts at this capture: "B9" at 0, "B7" at 1 and the store
        // frame at 2.
        sim().clearMessages();
        w->btnMeasBlackToRAM->click();
        WaitIdle();
        QCOMPARE(sink.texts(), QStringList{message});
        if (message == kStored) {
            QCOMPARE(sim().commands().mid(0, 2), (QList<QByteArray>{"B9", "B7"}));
            QCOMPARE(sim().messages().at(2), BlackStoreFrame() + '\r');
            QCOMPARE(sim().blackFlash(), cold);
        } else {
            QCOMPARE(sim().commands(), QList<QByteArray>{"B9"});
        }
        // The counts reach the boxes and the RAM array even when storing is refused. RAM is
        // 1-based, so index 19 holds Counts' thermal slot 18.
        QCOMPARE(w->textBlkCnt[1]->text(), QString::number(firstCount));
        QCOMPARE(w->lngBlackCntRAM[19], 1000L);
    }

    // A hot capture only fills RAM: one "B9", flash unchanged and no message.
    void hotCaptureStoresNothing()
    {
        ScriptedMessageSink sink;
        sim().setBlackMeasurement(Counts(700, 1500));
        const SimHead::SimBlackCounts flash = sim().blackFlash();
        w->btnCaptureHotBlackToRAM->click();
        WaitIdle();
        QCOMPARE(sim().commands(), QList<QByteArray>{"B9"});
        QCOMPARE(sim().blackFlash(), flash);
        QCOMPARE(w->lngBlackCntRAM[1], 700L);
        QCOMPARE(sink.count(), 0);
    }

    // ---- coefficients ----

    // Hot minus cold over the thermal count difference, stored as sign-and-magnitude words
    // of 1/4096 and read back with "S0".
    void coefficientsMadeAndStored()
    {
        ScriptedMessageSink sink;
        // The thermal counts differ by 1100 - 1000 = 100, the divisor for every coefficient.
        // Channel 4 stays 630 in both sets and gives 0.
        SimHead::SimBlackCounts cold = Counts(600, 1000), hot = Counts(600, 1100);
        cold[2] = 1500;
        hot[0] = 700;                // (700 - 600) / 100 = 1
        hot[1] = 610 + 799;          // 7.99: 32727 / 4096 = 0x7FD7
        hot[2] = 1500 - 799;         // -7.99: the sign bit over the same magnitude
        sim().setBlackFlash(cold);
        sim().setBlackMeasurement(hot);
        w->btnCaptureHotBlackToRAM->click();
        WaitIdle();
        // Recalling flash loads the cold set into lngBlackCntFlash; the "no cold set" row shows
        // the make step refuses without it.
        w->btnRecallFlashBlackMatrix2->click();
        WaitIdle();
        QCOMPARE(w->lngBlackCntFlash[19], 1000L);
        sim().clearMessages();
        w->btnMakeAndStore40CMatrix->click();
        WaitIdle();
        QCOMPARE(BoxTexts(4), (QStringList{"1.0000", "7.9900", "-7.9900", "0.0000"}));
        QCOMPARE(sim().commands().first(), QByteArray("S5"));
        // messages()[0] is the "S5" command and [1] the frame that follows it.
        const QByteArray frame = sim().messages().at(1);
        // One brace, 128 record bytes, one brace, FlashWriteTrailer and "\r" make 134, so the
        // trailer takes 3 bytes.
        QCOMPARE(frame.size(), 134);
        QCOMPARE(frame.left(1), QByteArray("{"));
        // Words are sent high byte first: 1.0 is 4096 (0x1000), and -7.99 differs from 7.99 only
        // in bit 15.
        QCOMPARE(frame.mid(1, 8), QByteArray("\x10\x00\x7F\xD7\xFF\xD7\x00\x00", 8));
        // 18 coefficients of 2 bytes fill bytes 1 to 36. The rest of the 128-byte record, bytes 37
        // to 128, is space padding.
        QCOMPARE(frame.mid(37, 92), QByteArray(92, ' '));
        QCOMPARE(frame.mid(129), QByteArray("}") + FlashWriteTrailer + '\r');
        // The head keeps exactly the 128 bytes between the braces.
        QCOMPARE(sim().blackCoeffRecord(), frame.mid(1, 128));
        QCOMPARE(sink.texts(), QStringList{"The Coeff Matrix was stored in the head."});
        // "S0" reads the stored words back as they were made.
        w->btnRecallFlashCoeffMatrix->click();
        WaitIdle();
        QCOMPARE(BoxTexts(4), (QStringList{"1.0000", "7.9900", "-7.9900", "0.0000"}));
        // There is no coefficient for the thermal channel, so box 19 is left empty after the
        // recall.
        QVERIFY(w->textBlkCnt[19]->text().isEmpty());
    }

    // A head that answers the frame with "<1>" keeps its old record; nothing claims the store.
    void aRefusedCoefficientFrameIsReported()
    {
        ScriptedMessageSink sink;
        // 4 + 32 + 92 bytes make a full 128-byte record that differs from what this hot set would
        // produce, so an overwrite would show.
        const QByteArray old = QByteArray("\x7F\x33\xFF\x33", 4) + QByteArray(32, '\0') + QByteArray(92, ' ');
        sim().setBlackCoeffRecord(old);
        sim().setBlackCoeffStoreRefused(true);
        sim().setBlackFlash(Counts(600, 1000));
        // With a thermal difference of 1500 - 1000 = 500, channel 1 gives (400 - 600) / 500.
        SimHead::SimBlackCounts hot = Counts(600, 1500);
        hot[0] = 400;   // -0.4
        sim().setBlackMeasurement(hot);
        w->btnCaptureHotBlackToRAM->click();
        WaitIdle();
        w->btnRecallFlashBlackMatrix2->click();
        WaitIdle();
        w->btnMakeAndStore40CMatrix->click();
        WaitIdle();
        // The frame was still sent; the refusal comes only from the head's reply.
        QVERIFY(sim().commands().contains("S5"));
        QCOMPARE(sim().blackCoeffRecord(), old);
        QCOMPARE(sink.texts(), QStringList{"The Coeff Matrix was not stored."});
    }

    void coefficientRefusals_data()
    {
        QTest::addColumn<bool>("recallCold");
        QTest::addColumn<int>("hotTherm");
        QTest::addColumn<QList<int>>("coldFirst");   // the first counts of the cold set
        QTest::addColumn<QList<int>>("hotFirst");    // and of the hot one
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("message");
        const QString beyondWord = "One or more coeff values < -7.9998 or > 7.9998, more than the head holds.. not storing";
        // Without a recall, no cold set is loaded, so the form asks for both sets before computing
        // anything.
        QTest::newRow("no cold set") << false << 1500 << QList<int>{600} << QList<int>{1100} << QStringList{}
                                     << "Must first recall hot and cold values.";
        // A hot thermal count of 1000 equals the cold one, which would make the divisor zero.
        QTest::newRow("equal thermal counts") << true << 1000 << QList<int>{600} << QList<int>{1100} << QStringList{}
                                              << "Hot and cold therm values are the same! Cannot make coefficients.";
        // (7000 - 600) / (1500 - 1000) = 12.8 is past the ±10 check, which comes before the word
        // check: 12.8 is shown but never sent.
        QTest::newRow("12.8 is out of range") << true << 1500 << QList<int>{600} << QList<int>{7000}
                                              << QStringList{"12.8000"} << "One or more coeff values < -10 or > 10.. not storing";
        // d = 100: 920, -970, 800 and 1000 counts apart are more than the word's 32767 / 4096.
        QTest::newRow("beyond the word") << true << 1100 << QList<int>{600, 1610, 620, 630}
                                         << QList<int>{1520, 640, 1420, 1630}
                                         << QStringList{"9.2000", "-9.7000", "8.0000", "10.0000"} << beyondWord;
        // (1200 - 2000) / 100 = -8.0, and 8 × 4096 = 32768 is one past the 32767 a word's
        // magnitude holds.
        QTest::newRow("just beyond the word") << true << 1100 << QList<int>{600, 610, 2000} << QList<int>{600, 610, 1200}
                                              << QStringList{"0.0000", "0.0000", "-8.0000"} << beyondWord;
    }
    void coefficientRefusals()
    {
        QFETCH(bool, recallCold);
        QFETCH(int, hotTherm);
        QFETCH(QList<int>, coldFirst);
        QFETCH(QList<int>, hotFirst);
        QFETCH(QStringList, shown);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        SimHead::SimBlackCounts cold = Counts(600, 1000), hot = Counts(600, hotTherm);
        // Only the leading counts are replaced; the rest keep Counts' steps of 10.
        for (int i = 0; i < coldFirst.size(); ++i)
            cold[size_t(i)] = quint16(coldFirst[i]);
        for (int i = 0; i < hotFirst.size(); ++i)
            hot[size_t(i)] = quint16(hotFirst[i]);
        // The record is read before the run so it can be checked unchanged at the end.
        const QByteArray record = sim().blackCoeffRecord();
        sim().setBlackFlash(cold);
        sim().setBlackMeasurement(hot);
        w->btnCaptureHotBlackToRAM->click();
        WaitIdle();
        if (recallCold) {
            w->btnRecallFlashBlackMatrix2->click();
            WaitIdle();
        }
        // Cleared so the "S5" check sees only the make-and-store step.
        sim().clearMessages();
        w->btnMakeAndStore40CMatrix->click();
        WaitIdle();
        QCOMPARE(sink.texts(), QStringList{message});
        QVERIFY(!sim().commands().contains("S5"));
        QCOMPARE(sim().blackCoeffRecord(), record);
        // Rows refused before any coefficient is computed have nothing shown to check.
        if (!shown.isEmpty())
            QCOMPARE(BoxTexts(int(shown.size())), shown);
    }

    // The head measures black for about 20 s before it answers "B9": the link waits for it
    // instead of sending "B9" again every 2 s and giving up mid-measurement.
    void aSlowBlackMeasurementIsAwaited_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("cold capture") << "btnMeasBlackToRAM";
        QTest::newRow("hot capture") << "btnCaptureHotBlackToRAM";
    }
    void aSlowBlackMeasurementIsAwaited()
    {
        QFETCH(QString, button);
        ScriptedMessageSink sink;
        // A 5 s delay spans more than one resend interval of the link.
        sim().setBlackMeasureDelay(5000);
        sim().setBlackMeasurement(Counts(700, 1500));
        w->findChild<QPushButton*>(button)->click();
        // A second message ends the wait early on failure instead of running out the 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(w->lngBlackCntRAM[1] == 700 || sink.count() > 1, 20000);
        WaitIdle();
        QCOMPARE(sim().commands().first(), QByteArray("B9"));
        // Exactly one "B9": a resend during the measurement would show up here.
        QCOMPARE(CountOf(sim().commands(), "B9"), 1);
        QCOMPARE(w->lngBlackCntRAM[1], 700L);
        QVERIFY(!sink.texts().join('\n').contains("not responding"));
    }

    void outsideFactoryModeCaptureAndStoreAreDisabled()
    {
        // Factory mode is read when the window opens, so the window is closed and reopened after
        // the flag changes.
        w->close();
        gbooFactoryMenusVisible = false;
        Open();
        for (QPushButton* b : {w->btnMeasBlackToRAM, w->btnMakeAndStore40CMatrix, w->btnWriteRangeMatrixToHead,
                               w->btnCaptureHotBlackToRAM})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // Recalling black from flash stays available outside factory mode.
        QVERIFY(w->btnRecallFlashBlackMatrix2->isEnabled());
        QVERIFY(w->windowTitle().startsWith("Factory Calibration  v "));
    }

    // ---- raw counts ----

    void rangeStatusShown_data()
    {
        QTest::addColumn<QByteArray>("gainCmd");
        QTest::addColumn<int>("top");
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<QString>("greenNumber");
        QTest::newRow("status 0") << QByteArray("J1") << 0 << QStringList{" 0 B", " 0 B", " 0 B"} << " 1";
        QTest::newRow("status 68") << QByteArray("H2") << 64 << QStringList{" 0 B", " 1 T", " 0 B"} << " 4";
        QTest::newRow("status 250") << QByteArray("J5") << 224 << QStringList{" 2 T", " 2 T", " 2 T"} << " 6";
    }
    void rangeStatusShown()
    {
        QFETCH(QByteArray, gainCmd);
        QFETCH(int, top);
        QFETCH(QStringList, ranges);
        QFETCH(QString, greenNumber);
        ScriptedMessageSink sink;
        // All gains start at zero, so each row begins from the same state before its range
        // command.
        sim().setGains({0, 0, 0});
        sim().setCountsScript({Reading(120, 121, '0', quint8(top))});
        w->SendRangeCmd(gainCmd, gainCmd.startsWith('J') ? 5 : 0);
        WaitIdle();
        Measure(1);
        QCOMPARE((QStringList{w->textRedRange->text(), w->textGreenRange->text(), w->textBlueRange->text()}), ranges);
        QCOMPARE(w->textGreenRangeNumber->text(), greenNumber);
        // These are the sim's default counts, the same values that appear in the log line checked
        // in logWritesTenSetsThenEnds.
        QCOMPARE(w->textRedCntHi->text(), QString(" 2000"));
        QCOMPARE(w->textBlueCntLo->text(), QString(" 1200"));
        QCOMPARE(w->textThermCnt->text(), QString(" 1500"));
        QCOMPARE(w->textTh1->text(), QString(" 120"));
        // This box puts two spaces before the character, unlike textErrByte's single space.
        QCOMPARE(w->textErrByte2->text(), QString(" 48  <0>"));
        QCOMPARE(gintTh2, 121);
        QCOMPARE(sink.count(), 0);
    }

    void aimingLightsOnEveryReading()
    {
        ScriptedMessageSink sink;
        sim().setCountsScript({Reading(120, 121, 'L')});
        Measure(3);
        // Each reading with error byte 'L' raises one message, so three readings give at least
        // three.
        QVERIFY(sink.count() >= 3);
        for (const QString& t : sink.texts())
            QCOMPARE(t, QString("Colorimeter aiming lights are on."));
        QCOMPARE(w->textErrByte2->text(), QString(" 76  <L>"));
    }

    void stopLetsAtMostOneMoreReply()
    {
        ScriptedMessageSink sink;
        w->btnMeasureCounts->click();
        QTRY_VERIFY_WITH_TIMEOUT(sim().countsReadingsTaken() >= 3, 10000);
        w->btnStopMeasure->click();
        // A reply already in flight when stop is pressed may still arrive, but no more than one.
        const int atStop = sim().countsReadingsTaken();
        RunFor(600);
        QVERIFY(sim().countsReadingsTaken() <= atStop + 1);
        // After that allowance, the count must stay fixed for a further 400 ms.
        const int after = sim().countsReadingsTaken();
        RunFor(400);
        QCOMPARE(sim().countsReadingsTaken(), after);
        QVERIFY(!gbooWaitingForClmtrReply);
    }

    void gainCommands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("cmd");
        QTest::newRow("red Med") << "btnRedMed" << QByteArray("G2");
        QTest::newRow("blue Hi") << "btnBlueHi" << QByteArray("I3");
        QTest::newRow("all Med") << "btnAllMed" << QByteArray("J3");
        QTest::newRow("freeze") << "btnFreezeRange" << QByteArray("J7");
        QTest::newRow("auto") << "btnUnfreezeRange" << QByteArray("J8");
    }
    void gainCommands()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, cmd);
        ScriptedMessageSink sink;
        w->findChild<QPushButton*>(button)->click();
        WaitIdle();
        QCOMPARE(sim().commands(), QList<QByteArray>{cmd});
        // Only "J" commands have their reply shown in textResponse.
        if (cmd.startsWith('J'))
            QCOMPARE(w->textResponse->text(), QString(cmd + "<0>"));
        QCOMPARE(sink.count(), 0);
    }

    // ---- count log ----

    void logNeedsTheLoop()
    {
        ScriptedMessageSink sink;
        // With the loop not running, the log button only warns, and the log flag stays off.
        w->btnLogRawCounts->click();
        QCOMPARE(sink.texts(), QStringList{"Begin measuring before logging."});
        QVERIFY(!w->booLogRawCounts);
    }

    void logWritesTenSetsThenEnds()
    {
        ScriptedMessageSink sink;
        QFile::remove(frmFactoryBlackAndRangeCal::ThermalIntensityLogPath());
        SetFixedClock(QDateTime(QDate(2026, 12, 13), QTime(3, 4, 5)));
        QList<SimHead::SimCountsReading> script;
        // th1 alternates between 100 and 101, so each set of ten averages to 100.5. The 110
        // readings are more than the ten sets need.
        for (int i = 0; i < 110; ++i) {
            SimHead::SimCountsReading r = Reading(quint8(100 + i % 2), 120);
            script << r;
        }
        sim().setCountsScript(script);
        w->btnMeasureCounts->click();
        w->btnLogRawCounts->click();
        // The log switches itself off after ten sets; the loop keeps running until stop is
        // pressed.
        QTRY_VERIFY_WITH_TIMEOUT(!w->booLogRawCounts, 60000);
        w->btnStopMeasure->click();
        WaitIdle();
        QVERIFY2(w->TextLogAverageMsg->text().endsWith(" done"), qPrintable(w->TextLogAverageMsg->text()));
        const QByteArray text = ReadFileBytes(frmFactoryBlackAndRangeCal::ThermalIntensityLogPath());
        const QList<QByteArray> lines = text.split('\n');
        // The file holds three heading lines, ten set lines and a blank line, and split adds the
        // empty piece after the last '\n'.
        QCOMPARE(lines.size(), 3 + 10 + 1 + 1);
        for (int i = 0; i < lines.size() - 1; ++i)
            QVERIFY(lines[i].endsWith('\r'));
        QVERIFY(lines[0].startsWith("Procedure: Cover the Q10."));
        QCOMPARE(lines[2], QByteArray("Time,th1, th2,ThermCnt,RedLo,RedHi,GreenLo,GreenHi,BlueLo,BlueHi\r"));
        // The time comes from the fixed clock as M/D/YYYY h:mm:ss AM. The counts are the averages
        // of the scripted readings.
        QCOMPARE(lines[3], QByteArray("12/13/2026 3:04:05 AM,100.5,120,1500,1000,2000,1100,2100,1200,2200\r"));
        QCOMPARE(lines[13], QByteArray("\r"));
        QVERIFY(frmFactoryBlackAndRangeCal::ThermalIntensityLogPath().endsWith("Thermal Intensity Test Data/SN_A00012345.csv"));
        QCOMPARE(sink.count(), 0);
    }

    void logStops_data()
    {
        QTest::addColumn<int>("at");       // reading (1-based) that differs
        QTest::addColumn<char>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("range change at 7") << 7 << '0' << "there was a range change so logging is stopped";
        QTest::newRow("error byte L") << 4 << 'L' << "errByte is 76 so logging is stopped";
    }
    void logStops()
    {
        QFETCH(int, at);
        QFETCH(char, error);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        QFile::remove(frmFactoryBlackAndRangeCal::ThermalIntensityLogPath());
        QList<SimHead::SimCountsReading> script;
        for (int i = 1; i <= 20; ++i)
            script << Reading(120, 121, i == at ? error : '0', i == at && error == '0' ? 64 : 0);
        sim().setCountsScript(script);
        w->btnMeasureCounts->click();
        w->btnLogRawCounts->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->booLogRawCounts, 20000);
        w->btnStopMeasure->click();
        WaitIdle();
        QVERIFY(sink.texts().contains(message));
        // A log stopped before its first set is done leaves no file.
        QVERIFY(!QFile::exists(frmFactoryBlackAndRangeCal::ThermalIntensityLogPath()));
    }

    // The head falls silent with six readings of a set in: the link gives up, and the set and
    // the log end there. Another head hooked up logs sets of its own readings only.
    void aSetIsOneHeadsReadings()
    {
        ScriptedMessageSink sink;
        QFile::remove(frmFactoryBlackAndRangeCal::ThermalIntensityLogPath());
        SetFixedClock(QDateTime(QDate(2026, 12, 13), QTime(3, 4, 5)));
        QList<SimHead::SimCountsReading> first;
        for (int i = 0; i < 10; ++i)
            first << Reading(100, 120);
        sim().setCountsScript(first);
        w->btnMeasureCounts->click();
        w->btnLogRawCounts->click();
        // Six readings into the first set, the head is silenced.
        QTRY_VERIFY_WITH_TIMEOUT(w->lngLogReadingNo >= 6, 20000);
        sim().setSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 0, 20000);
        QVERIFY(!w->booLogRawCounts);
        const QString firstHeadLog = frmFactoryBlackAndRangeCal::ThermalIntensityLogPath();
        // The first set never finished, so nothing was written for the first serial.
        QVERIFY(!QFile::exists(firstHeadLog));
        WaitIdle(15000);

        // Another head on the port: its start-up string, then counts of its own (th1 150).
        sim().setSilent(false);
        sim().setSerial("B00077777");
        // Reading the startup string again picks up the new serial at mid(7, 9).
        MainForm().GetStartupStringAndColorMatrix();
        QTRY_VERIFY_WITH_TIMEOUT(gstrStartupString.mid(7, 9) == "B00077777", 10000);
        WaitIdle();
        // The path is taken after the new startup string, so it names the second head's serial.
        const QString secondHeadLog = frmFactoryBlackAndRangeCal::ThermalIntensityLogPath();
        QFile::remove(secondHeadLog);
        QList<SimHead::SimCountsReading> second;
        for (int i = 0; i < 30; ++i)
            second << Reading(150, 120);
        sim().setCountsScript(second);
        sink.clear();
        w->btnMeasureCounts->click();
        // The user starts the log again where it stopped (a log left on goes on by itself).
        if (!w->booLogRawCounts)
            w->btnLogRawCounts->click();
        // One finished set is enough to check that its readings came only from the second head.
        QTRY_VERIFY_WITH_TIMEOUT(w->lngLogSetNo >= 1, 20000);
        w->btnStopMeasure->click();
        WaitIdle();
        const QList<QByteArray> lines = ReadFileBytes(secondHeadLog).split('\n');
        QVERIFY(lines.size() >= 4);
        // th1 of ten readings of the second head: 150, never (6 x 100 + 4 x 150) / 10 = 120.
        QCOMPARE(lines[3].split(',').value(1), QByteArray("150"));
        // The first serial still has no file, so the partial set was not carried over into it.
        QVERIFY(!QFile::exists(firstHeadLog));
        QCOMPARE(sink.count(), 0);
    }

    void logFileNameIsSafe_data()
    {
        QTest::addColumn<QString>("startup");
        QTest::addColumn<QString>("name");
        QTest::newRow("ordinary") << "Q-10   A00012345v01" << "SN_A00012345.csv";
        // The nine serial characters are "../x\y/zz": each slash and backslash becomes '_'.
        QTest::newRow("slashes") << "Q-10   ../x\\y/zzv01" << "SN_.._x_y_zz.csv";
        // The tab inside the serial becomes '_' as well.
        QTest::newRow("control") << QString("Q-10   AB") + QChar(9) + "CDEFGv" << "SN_AB_CDEFGv.csv";
    }
    void logFileNameIsSafe()
    {
        QFETCH(QString, startup);
        QFETCH(QString, name);
        gstrStartupString = startup;
        const QString path = frmFactoryBlackAndRangeCal::ThermalIntensityLogPath();
        QCOMPARE(QFileInfo(path).fileName(), name);
        // The file always goes in "Thermal Intensity Test Data" under gstrBaseFilePath.
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(gstrBaseFilePath).filePath("Thermal Intensity Test Data"));
    }

    void silentHeadEndsTheLoopWithTheLinksReport()
    {
        ScriptedMessageSink sink;
        sim().setSilent(true);
        w->btnMeasureCounts->click();
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 0, 15000);
        // Four "M6" are sent in all before the link reports the head silent and clears its wait
        // flag.
        QCOMPARE(CountOf(sim().commands(), "M6"), 4);
        QVERIFY(!gbooWaitingForClmtrReply);
    }

    void repliesAreDroppedWhileClosed()
    {
        ScriptedMessageSink sink;
        w->close();
        // The command goes straight to the link after the window is closed; the reply is read but
        // must raise nothing.
        SendCmdToColorimeterAndSetResponseCascade("B9", kBlackCountReplyLen, 69);
        WaitIdle();
        QCOMPARE(sim().commands(), QList<QByteArray>{"B9"});
        QCOMPARE(sink.count(), 0);
    }

    void layout()
    {
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Setting FACTORYBLACK_PNG saves a picture of the window; the check below runs either way.
        const QString png = qEnvironmentVariable("FACTORYBLACK_PNG");
        if (!png.isEmpty())
            w->grab().save(png);
        // Any overlapping widgets or cut-off captions are listed and fail the test with their
        // names.
        const QStringList faults = OverlapsAndCutCaptions(w.get(), {});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }
};

// QTEST_MAIN supplies main and the application object that the widgets need.
QTEST_MAIN(TestFactoryBlack)
#include "tst_factoryblack.moc"
