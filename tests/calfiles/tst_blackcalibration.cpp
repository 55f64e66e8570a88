// The black records and the flash write frame, and the user black calibration window end
// to end against the simulated head: a new black level measured and stored, the refusals,
// the sets in flash and RAM, the coefficients, and the verification on live readings.
#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "calfiles/modBlackCalRecords.h"
#include "calfiles/modFlashWriteFrame.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/HeadFaultTexts.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Message texts are compared whole, so a change to any of them must be made here too; the refusal
// text has a lone CR between its sentences.
const QString kStored = "The new black values were successfully stored to flash.";
const QString kNotStored = "The new black values were not stored.";
const QString kRefusal = "One of the black values is less than 500 or greater than 2500.\r"
                         "Check for truely blackened colorimeter. Values will not be stored to flash.";

// Nineteen counts rising by 37: Counts(520) runs from 520 to 1186 and Counts(1510) from 1510 to
// 2176, inside 500..2500 for every base used here.
SimHead::SimBlackCounts Counts(int first)
{
    SimHead::SimBlackCounts c{};
    for (int i = 0; i < 19; ++i)
        c[i] = quint16(first + 37 * i);
    return c;
}

// Big-endian: Word(0x8001) is the byte 0x80 followed by 0x01.
QByteArray Word(int w) { return QByteArray(1, char(w >> 8)) + char(w & 0xFF); }

} // namespace

// One simulated head serves the whole run and is reset before each test; the window is rebuilt for
// every test.
class TestBlackCalibration : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    std::unique_ptr<formQ_ColorimeterBlackCalibration> w;
    SimHead& sim() { return head->sim(); }

    void Open()
    {
        w = std::make_unique<formQ_ColorimeterBlackCalibration>();
        w->Form_Load();
        w->show();
    }
    QStringList BoxTexts()
    {
        QStringList t;
        for (int i = 1; i <= 19; ++i)
            t << w->BlkCnt[i]->text();
        return t;
    }
    // Waits until the link has no exchange outstanding and the head has nothing to send.
    void WaitIdle()
    {
        // Waits at most five seconds, then processes events for 150 ms more.
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply && !sim().isSending(), 5000);
        RunFor(150);
    }

private slots:
    void initTestCase() { head = new HeadOnComm1; }
    // The window is destroyed before the head.
    void cleanupTestCase()
    {
        w.reset();
        delete head;
    }
    // Averaging type 2 is the family the verdict rows call Q-10; tests that need another family
    // set it themselves.
    void init()
    {
        head->reset();
        ReadyForColourReadings();
        geXYZ_AveragingType = 2;
        Open();
    }
    // Auto-measure is switched off and ResetLinkState called after every test, whatever the test
    // left running.
    void cleanup()
    {
        if (w)
            w->close();
        w.reset();
        gbooContinuousMeasure = false;
        ResetLinkState();
    }

    // ---- records and frames ----

    void braceFrameCarriesEveryByteUnchanged()
    {
        // Bytes 13, 123 and 125 (CR and the two braces) are placed inside the data to show they
        // are copied as they are. The frame is 1 brace + 128 data bytes + 1 brace + a 3-byte
        // trailer = 133 bytes.
        QByteArray data;
        for (int i = 0; i < 128; ++i)
            data.append(char(i * 2 + 1));
        data[6] = 13;
        data[61] = 123;
        data[62] = 125;
        const QByteArray frame = FrameRecordForFlashWrite(data);
        QCOMPARE(frame.size(), 133);
        QCOMPARE(frame.front(), '{');
        QCOMPARE(frame.mid(1, 128), data);
        QCOMPARE(frame.at(129), '}');
        QCOMPARE(frame.mid(130), QByteArray(FlashWriteTrailer));
        const QByteArray black = BlackStoreFrame();
        QCOMPARE(black.size(), 14);
        QCOMPARE(black.mid(1, 8), QByteArray(BlackStoreGuardCode));
        QVERIFY(black.endsWith('\r'));
        // The user matrix frame has a CR at 3 and data from 5, so 5 + 128 = 133 leaves one byte
        // after the data in its 134.
        const QByteArray user = FrameUserMatrixForFlash(13, data);
        QCOMPARE(user.size(), 134);
        QCOMPARE(user.at(3), '\r');
        QCOMPARE(user.mid(5, 128), data);
    }

    void coefficientWordsRead_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<double>("value");
        // The rows fix a sign bit over a 15-bit magnitude counted in 4096ths: 0x8001 is -1/4096
        // and 0xFFFF is -32767/4096, while 0x8000, with no magnitude, reads as +8 (32768/4096).
        QTest::newRow("0x8000 is +8") << 0x8000 << 8.0;
        QTest::newRow("0x8001") << 0x8001 << -1.0 / 4096;
        QTest::newRow("0x7FFF") << 0x7FFF << 32767.0 / 4096;
        QTest::newRow("0") << 0 << 0.0;
        QTest::newRow("0xFFFF") << 0xFFFF << -32767.0 / 4096;
    }
    void coefficientWordsRead()
    {
        QFETCH(int, word);
        QFETCH(double, value);
        QCOMPARE(BlackThermCoeffFromWord(word), value);
        // The same word read from a reply: word 1 is the two bytes right after the S0 prefix, and
        // 129 blanks fill the rest.
        gstrAccumCommMsg[0] = "S0" + Word(word) + QByteArray(129, ' ');
        QCOMPARE(GetSignedCoeffFromReplyWord(1), value);
    }

    void coefficientsWritten_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("readBack");
        QTest::newRow("0") << 0.0 << QByteArray("\x00\x00", 2) << 0.0;
        // -0.0001 × 4096 ≈ -0.41 comes out as 0, and ±9 is clamped to the high byte 0x7F with or
        // without the sign bit, read back as ±32512/4096 = ±7.9375. 1.5 × 4096 = 6144 = 0x1800,
        // and -0.25 gives magnitude 1024 plus the sign bit, 0x8400.
        QTest::newRow("-0.0001 rounds to 0") << -0.0001 << QByteArray("\x00\x00", 2) << 0.0;
        QTest::newRow("9 clamps") << 9.0 << QByteArray("\x7F\x00", 2) << 7.9375;
        QTest::newRow("-9 clamps") << -9.0 << QByteArray("\xFF\x00", 2) << -7.9375;
        QTest::newRow("1.5") << 1.5 << QByteArray("\x18\x00", 2) << 1.5;
        QTest::newRow("-0.25") << -0.25 << QByteArray("\x84\x00", 2) << -0.25;
    }
    void coefficientsWritten()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, bytes);
        QFETCH(double, readBack);
        const QByteArray w2 = PackBlackThermCoeffWord(value);
        QCOMPARE(w2, bytes);
        QCOMPARE(BlackThermCoeffFromWord(256 * quint8(w2[0]) + quint8(w2[1])), readBack);
        std::array<double, 19> c{};
        c.fill(value);
        const QByteArray block = BuildBlackThermCoeffBlock(c);
        // Every entry holds the value, the word at bytes 34..35 must match the packed word, and
        // bytes 36 to 127 must be 92 blanks.
        QCOMPARE(block.size(), 128);
        QCOMPARE(block.mid(34, 2), bytes);
        QCOMPARE(block.mid(36), QByteArray(92, ' '));
    }

    void rangeStatusBytes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("ranges");
        // Each row fixes the three ranges one status byte decodes to, from 0 giving 1, 1, 1 up to
        // 250 giving 6, 6, 6.
        QTest::newRow("250 all Hi top") << 250 << QList<int>{6, 6, 6};
        QTest::newRow("5") << 5 << QList<int>{1, 3, 5};
        QTest::newRow("0") << 0 << QList<int>{1, 1, 1};
        QTest::newRow("128 red top") << 128 << QList<int>{2, 1, 1};
        QTest::newRow("64+9 green top, red Med") << 73 << QList<int>{3, 2, 1};
    }
    void rangeStatusBytes()
    {
        QFETCH(int, status);
        QFETCH(QList<int>, ranges);
        const std::array<int, 3> got = RangesFromRangeStatusByte(status);
        QCOMPARE((QList<int>{got[0], got[1], got[2]}), ranges);
    }

    // ---- new black level ----

    void newBlackLevelIsStoredToFlash()
    {
        // Counts 1 and 18 sit exactly on 500 and 2500, so both limits must be accepted. The head
        // answers after 600 ms, so the wait text can be checked right after the click, before any
        // reply.
        ScriptedMessageSink sink;
        SimHead::SimBlackCounts counts = Counts(520);
        counts[0] = 500;
        counts[17] = 2500;
        sim().setBlackMeasurement(counts);
        sim().setBlackMeasureDelay(600);
        sim().setPacing(true);
        QTest::mouseClick(w->BtnBlackCalibrate, Qt::LeftButton);
        QCOMPARE(w->editWaitMsg->text(), QString("Black Cal in Process. Please Wait 20 seconds."));
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 8000);
        QCOMPARE(sink.texts(), QStringList{kStored});
        QCOMPARE(w->editWaitMsg->text(), QString("Got Black Cal Response"));
        QCOMPARE(sim().blackFlash(), counts);
        for (int i = 1; i <= 19; ++i)
            QCOMPARE(w->BlkCnt[i]->text(), QString::number(counts[i - 1]));
        WaitIdle();
        // After the B9 measurement and the B7 request, the store frame goes out with one more CR
        // than BlackStoreFrame holds: 14 + 1 = 15 bytes ending in two CRs.
        const QByteArray frame = BlackStoreFrame() + '\r';
        QCOMPARE(sim().messages(), (QList<QByteArray>{"B9\r", "B7\r", frame}));
        QCOMPARE(frame.size(), 15);
        QVERIFY(frame.endsWith("\r\r"));
    }

    void countsOutOfRangeAreRefused_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("count");
        // item is 1-based: it names box BlkCnt[item] and counts[item - 1]. The rows take one count
        // just below the range, one just above, and the thermal count 19 well above it.
        QTest::newRow("499") << 4 << 499;
        QTest::newRow("2501") << 12 << 2501;
        QTest::newRow("thermal 2600") << 19 << 2600;
    }
    void countsOutOfRangeAreRefused()
    {
        QFETCH(int, item);
        QFETCH(int, count);
        ScriptedMessageSink sink;
        SimHead::SimBlackCounts counts = Counts(600);
        counts[item - 1] = quint16(count);
        const SimHead::SimBlackCounts flashBefore = sim().blackFlash();
        sim().setBlackMeasurement(counts);
        w->BtnBlackCalibrate_Click();
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 5000);
        QCOMPARE(sink.texts(), QStringList{kRefusal});
        // A refused set still shows the bad count in its box. Nothing is sent after B9, flash
        // stays as it was, and the head's RAM holds the measured set.
        QCOMPARE(w->BlkCnt[item]->text(), QString::number(count));
        WaitIdle();
        QCOMPARE(sim().commands(), QList<QByteArray>{"B9"});
        QCOMPARE(sim().blackFlash(), flashBefore);
        QCOMPARE(sim().blackRam(), counts);
    }

    void frameReplyOtherThanStoredIsReported()
    {
        ScriptedMessageSink sink;
        // The handler takes over only B7. It acknowledges with B7, then waits for the 15-byte
        // frame and answers <E>; returning false leaves every other command to the simulator.
        sim().setCommandHandler([this](const QByteArray& cmd) {
            if (cmd != "B7")
                return false;
            sim().expectBinary(15, [this](const QByteArray&) { sim().sendReply("<E>"); });
            sim().sendReply("B7");
            return true;
        });
        w->BtnBlackCalibrate_Click();
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 5000);
        QCOMPARE(sink.texts(), QStringList{kNotStored});
    }

    void corruptCountIsRefusedNotStored()
    {
        ScriptedMessageSink sink;
        sim().setBlackMeasurement(Counts(700));
        sim().corruptNextReply(3, 0xFF);   // count 1's high byte: 65280 + low
        w->BtnBlackCalibrate_Click();
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 5000);
        // The corrupted count is far above 2500, so the set is refused before any B7.
        QCOMPARE(sink.texts(), QStringList{kRefusal});
        WaitIdle();
        QCOMPARE(sim().commands(), QList<QByteArray>{"B9"});
    }

    void splitReplyStillCompletes()
    {
        ScriptedMessageSink sink;
        sim().setBlackMeasurement(Counts(800));
        // Whatever splitNextReply(20, 300) does to the next reply, the full set must still reach
        // flash unchanged.
        sim().splitNextReply(20, 300);
        w->BtnBlackCalibrate_Click();
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 5000);
        QCOMPARE(sink.texts(), QStringList{kStored});
        QCOMPARE(sim().blackFlash(), Counts(800));
    }

    // ---- stored values ----

    void flashAndRamSetsFillNineteenBoxes()
    {
        ScriptedMessageSink sink;
        // Different sets in flash and RAM tell the two buttons apart: B4 must bring the flash set
        // and B8 the RAM set, as the command list at the end checks.
        sim().setBlackFlash(Counts(510));
        sim().setBlackRam(Counts(1510));
        w->editWaitMsg->setText("old");
        QTest::mouseClick(w->btnShowBlackROM_Values, Qt::LeftButton);
        // The wait text is cleared at the click, before any reply.
        QVERIFY(w->editWaitMsg->text().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(w->BlkCnt[19]->text(), QString::number(Counts(510)[18]), 5000);
        for (int i = 1; i <= 19; ++i)
            QCOMPARE(w->BlkCnt[i]->text(), QString::number(Counts(510)[i - 1]));
        WaitIdle();
        QTest::mouseClick(w->btnShowBlackRAM_Values, Qt::LeftButton);
        // Box 1 is waited on because its flash value 510 differs from its RAM value 1510, so the
        // wait ends only when the RAM set has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(w->BlkCnt[1]->text(), QString::number(Counts(1510)[0]), 5000);
        for (int i = 1; i <= 19; ++i)
            QCOMPARE(w->BlkCnt[i]->text(), QString::number(Counts(1510)[i - 1]));
        WaitIdle();
        QCOMPARE(sim().commands(), (QList<QByteArray>{"B4", "B8"}));
        QCOMPARE(sink.count(), 0);
    }

    void coefficientsFillEighteenBoxes()
    {
        std::array<double, 19> c{};
        // Odd indices positive, even negative, in steps of 1/32: box 1 shows 0.03125 to four
        // places as 0.0313, and box 18 shows -18/32 = -0.5625. c[3] = 0.0002 is 0.82 of a 4096th
        // and comes back as one step, 1/4096 ≈ 0.000244, shown as 0.0002.
        for (int i = 1; i <= 18; ++i)
            c[i] = (i % 2 ? 1 : -1) * i * 0.03125;
        c[3] = 0.0002;
        sim().setBlackCoeffRecord(BuildBlackThermCoeffBlock(c));
        w->BlkCnt[19]->setText("1234");
        w->editWaitMsg->setText("kept");
        QTest::mouseClick(w->btnShowBlackCoeff_Values, Qt::LeftButton);
        // Only 18 coefficients are shown, so box 19 is emptied, and the wait message stays as it
        // was.
        QTRY_COMPARE_WITH_TIMEOUT(w->BlkCnt[19]->text(), QString(), 5000);
        QCOMPARE(w->BlkCnt[1]->text(), QString("0.0313"));
        QCOMPARE(w->BlkCnt[2]->text(), QString("-0.0625"));
        QCOMPARE(w->BlkCnt[3]->text(), QString("0.0002"));
        QCOMPARE(w->BlkCnt[18]->text(), QString("-0.5625"));
        QCOMPARE(w->editWaitMsg->text(), QString("kept"));
    }

    void lateReplyIsResentByTheLink()
    {
        ScriptedMessageSink sink;
        // The first B4 gets no answer; the link sends B4 a second time and the read completes
        // without any message.
        sim().silenceNextReplies(1);
        w->btnShowBlackROM_Values_Click();
        QTRY_COMPARE_WITH_TIMEOUT(w->BlkCnt[1]->text(), QString::number(sim().blackFlash()[0]), 6000);
        QCOMPARE(sim().commands(), (QList<QByteArray>{"B4", "B4"}));
        QCOMPARE(sink.count(), 0);
    }

    // The head silent or unplugged under the black measurement and under a plain read: the
    // link gives up with its one message and no "Please Wait" stays standing. An unplugged
    // head is said at once, not after the black measurement's 30 s wait.
    void aMeasurementGivenUpLeavesNoWait_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<bool>("vanished");
        for (const char* command : {"B9", "B4"})
            for (bool vanished : {false, true})
                QTest::addRow("%s %s", command, vanished ? "unplugged" : "silent") << QByteArray(command) << vanished;
    }
    void aMeasurementGivenUpLeavesNoWait()
    {
        QFETCH(QByteArray, command);
        QFETCH(bool, vanished);
        ScriptedMessageSink sink;
        // The single vbOK is queued for the one expected message. For a silent head the timer runs
        // every 2 ms so its long waits end within 25 s; an unplugged head must be reported within
        // 5 s at the normal interval.
        sink.queue(vbOK);
        const int tick = MainForm().tmrAccumCommMsg->interval();
        sim().failAtCommand(command, 1, vanished ? SimHead::FailAt::Vanish : SimHead::FailAt::Silent);
        if (!vanished)
            MainForm().tmrAccumCommMsg->setInterval(2);   // the long waits pass sooner
        if (command == "B9") {
            w->BtnBlackCalibrate_Click();
            QCOMPARE(w->editWaitMsg->text(), QString("Black Cal in Process. Please Wait 20 seconds."));
        } else {
            w->btnShowBlackROM_Values_Click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 0, vanished ? 5000 : 25000);
        // The normal interval is restored before the 300 ms check that nothing more is said.
        MainForm().tmrAccumCommMsg->setInterval(tick);
        RunFor(300);   // nothing more is said
        QCOMPARE(sink.texts(), QStringList{vanished ? kHeadPortClosed : kHeadSilent});
        QVERIFY(!gbooWaitingForClmtrReply);
        QVERIFY(!MainForm().tmrAccumCommMsg->isActive());
        // The wait text is asserted only for B9.
        QVERIFY(w->editWaitMsg->text().isEmpty() || command != "B9");
        // B9 must go out exactly once in the B9 rows, without a resend, and never in the B4 rows.
        QCOMPARE(CountOf(sim().commands(), "B9"), command == "B9" ? 1 : 0);
    }

    void autoMeasureIsTurnedOffAndNothingSent()
    {
        ScriptedMessageSink sink;
        // With auto-measure on, the click only switches it off, says so and clears the wait text;
        // nothing may reach the head within 200 ms.
        gbooContinuousMeasure = true;
        w->editWaitMsg->setText("x");
        w->BtnBlackCalibrate_Click();
        QCOMPARE(sink.texts(), QStringList{"Turning Automeasure off. Repress the button."});
        QVERIFY(!gbooContinuousMeasure);
        QVERIFY(w->editWaitMsg->text().isEmpty());
        RunFor(200);
        QVERIFY(sim().messages().isEmpty());
    }

    void repliesAreDroppedWhileTheWindowIsClosed()
    {
        ScriptedMessageSink sink;
        w->close();
        QVERIFY(!gbooFormQ_ColorimeterBlackCalibrationIsOpen);
        // A reply of 38 bytes of value 2 between the B9 and <0> markers is fed through cascade
        // steps 55 to 59 by hand. With the window closed, nothing may be shown or sent.
        gstrAccumCommMsg[0] = "B9" + QByteArray(38, char(2)) + "<0>";
        for (long step : {55, 56, 57, 58, 59}) {
            geResponseCascadeStep = step;
            RunAfterGotResponseCascade();
        }
        RunFor(100);
        QCOMPARE(sink.count(), 0);
        QVERIFY(sim().messages().isEmpty());
    }

    // ---- verification ----

    void verdicts_data()
    {
        // Rows pair a family number with the mean Z. For family 2, 0.0025 is still good and 0.0026
        // fair; family 1 calls 0.0025 poor, family 3 calls it good, and family 0 is judged like
        // family 2.
        QTest::addColumn<long>("family");
        QTest::addColumn<double>("z");
        QTest::addColumn<QString>("verdict");
        const QString good = "Black is well calibrated.";
        const QString fair = "Black is not bad, but could be re-calibrated for highest xy accuracy at low light.";
        const QString poor = "Black should be re-calibrated for better xy accuracy at low light.";
        QTest::newRow("Q-10 good, mean at the limit") << 2L << 0.0025 << good;
        QTest::newRow("Q-10 fair") << 2L << 0.0026 << fair;
        QTest::newRow("Q-10 poor") << 2L << -0.008 << poor;
        QTest::newRow("Q-1 poor") << 1L << 0.0025 << poor;
        QTest::newRow("Q-8 good") << 3L << 0.0025 << good;
        QTest::newRow("unknown family as Q-10") << 0L << 0.0026 << fair;
    }
    void verdicts()
    {
        QFETCH(long, family);
        QFETCH(double, z);
        QFETCH(QString, verdict);
        ScriptedMessageSink sink;
        // Clicking verify starts live readings, so auto-measure is stopped and the link reset,
        // leaving only the 32 readings fed below.
        geXYZ_AveragingType = family;
        w->btnBlackLevelVerify_Click();   // starts the live reading too
        MainForm().StopAutoMeasure();
        ResetLinkState();
        for (int n = 0; n < 32; ++n) {
            // Readings around the mean: the verdict is on the mean of all 32. Z's whole sum
            // in one reading keeps its mean exactly z (a division by 32 is exact).
            const double d = (n % 2 ? 1 : -1) * 0.0001;
            // The alternating ±0.0001 cancels over 32 readings, so X and L average exactly 0.001
            // and 0.002.
            gdou_cor_X = 0.001 + d;
            gsin_cor_L = 0.002 - d;
            gdou_cor_Z = n == 0 ? 32 * z : 0;
            formQ_ColorimeterBlackCalibration::FillBlackLevelVerifyTexts();
        }
        QCOMPARE(glngBlackVerifyCount, 32L);
        QCOMPARE(w->textBlackVerifyMessage->toPlainText(), verdict);
        QCOMPARE(w->textX_BlackVerify->text(), QString("X black = 0.0010 nits"));
        QCOMPARE(w->textY_BlackVerify->text(), QString("Y black = 0.0020 nits"));
        // Once 32 readings are in, the count stays 32, and a new reading with X = 5 leaves the
        // shown X unchanged.
        gdou_cor_X = 5;
        formQ_ColorimeterBlackCalibration::FillBlackLevelVerifyTexts();
        QCOMPARE(glngBlackVerifyCount, 32L);
        QCOMPARE(w->textX_BlackVerify->text(), QString("X black = 0.0010 nits"));
    }

    void verificationAveragesThirtyTwoLiveReadings()
    {
        ScriptedMessageSink sink;
        // With the default family, readings of X 0.001, Y 0.002 and Z 0.0015 must be judged good;
        // the click clears the old message at once.
        sim().setXYZ(0.001, 0.002, 0.0015);
        w->textBlackVerifyMessage->setPlainText("old");
        QTest::mouseClick(w->btnBlackLevelVerify, Qt::LeftButton);
        QVERIFY(w->textBlackVerifyMessage->toPlainText().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(glngBlackVerifyCount, 32L, 10000);
        QCOMPARE(w->textBlackVerifyMessage->toPlainText(), QString("Black is well calibrated."));
        QCOMPARE(w->textY_BlackVerify->text(), QString("Y black = 0.0020 nits"));
        QVERIFY(!gbooContinuousMeasure);
        WaitIdle();
        // One N5 per reading, and auto-measure is off once 32 are in.
        QCOMPARE(CountOf(sim().commands(), "N5"), 32);
        // A 33rd live reading does not reach the window.
        sim().setXYZ(3, 3, 3);
        // A 33rd N5, sent directly with readings of 3, must go out but leave the count and the
        // shown Y unchanged.
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 41);
        WaitIdle();
        QCOMPARE(CountOf(sim().commands(), "N5"), 33);
        QCOMPARE(glngBlackVerifyCount, 32L);
        QCOMPARE(w->textY_BlackVerify->text(), QString("Y black = 0.0020 nits"));
        QCOMPARE(sink.count(), 0);
    }

    // ---- the window ----

    void captionAndLayout()
    {
        QCOMPARE(w->windowTitle().left(28), QString(" Q Colorimeter  Black Calibration").left(28));
        QVERIFY(w->windowTitle().contains("  Black Calibration  v "));
        QVERIFY(gbooFormQ_ColorimeterBlackCalibrationIsOpen);
        // The verify count reads 1000 on opening, not 0.
        QCOMPARE(glngBlackVerifyCount, 1000L);
        // Setting BLACK_CAL_PNG saves a picture of the window to that path.
        if (qEnvironmentVariableIsSet("BLACK_CAL_PNG"))
            w->grab().save(qEnvironmentVariable("BLACK_CAL_PNG"));
        // Any layout problem OverlapsAndCutCaptions lists fails the test and is joined into the
        // failure text.
        const QStringList problems = OverlapsAndCutCaptions(w.get(), {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }

    void menuOpensTheWindowModally()
    {
        w->close();
        w.reset();
        bool seen = false;
        // The callback runs while mnuBlackCalibration_Click is still inside the modal window, so
        // seen is set before the call returns; the open flag must be cleared once the window
        // closes.
        OnNextModal([&seen](QWidget* m) {
            seen = m->inherits("formQ_ColorimeterBlackCalibration") && gbooFormQ_ColorimeterBlackCalibrationIsOpen;
            m->close();
        });
        MainForm().mnuBlackCalibration_Click();
        QVERIFY(seen);
        QVERIFY(!gbooFormQ_ColorimeterBlackCalibrationIsOpen);
    }
};

QTEST_MAIN(TestBlackCalibration)
#include "tst_blackcalibration.moc"
