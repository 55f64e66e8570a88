// The unit under test in the maker against simulated heads: the black check from 80 raw
// readings, the black calibration and its store, a fresh hook-up with its plausibility
// warnings and restart, and the maker's own comm-port menu.
#include "calfiles/modBlackCalRecords.h"
#include "calfiles/modFlashWriteFrame.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/SysInfo.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QMenu>
#include <QtTest>
#include <array>
#include <cmath>
#include <memory>

namespace {

FormCalFileMakeGeneral& W() { return FormCalFileMakeGeneralInstance(); }
using Matrix9 = std::array<double, 9>;

// Compared whole against the sink's texts, so the wording, the spelling and the \r between the two
// sentences must match the program's text character for character.
const QString kRefusal = "One of the black values is less than 500 or greater than 2500.\r"
                         "Check for truely blackened colorimeter. Values will not be stored to flash.";
// Expected on hook-up when more than one of the first three range values equals 6 exactly;
// rangeValueWarnings shows which inputs raise it and in what order it comes.
const QString kTwoSixes = "More than one of the first three range values is exactly 6.";
const QString kRangeOut = "One or more of the first three range values is greater than 7 or less than 5.";

// Builds 19 counts starting at first and rising by 37. Counts(600) runs 600, 637, … up to 600 +
// 37·18 = 1266: all inside the 500 to 2500 black range and none equal to 2000, so a test that
// changes one item sees only the effect of its own change.
SimHead::SimBlackCounts Counts(int first)
{
    SimHead::SimBlackCounts c{};
    for (int i = 0; i < 19; ++i)
        c[i] = quint16(first + 37 * i);
    return c;
}

// Each int becomes one byte through char(v), which keeps the low 8 bits, so 0xC0, 0xE0 and 0xFF go
// in as single raw bytes; QByteArray keeps embedded zero bytes as data.
QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

} // namespace

// Drives the maker's unit-under-test side against a simulated head on Comm1 through HeadOnComm1, a
// second head and a further simulated device, each on its own port, with a message sink per test
// to read what the program reported.
class TestCalMakeUnit : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    std::unique_ptr<SimHead> other;      // a second head, on Comm3
    std::unique_ptr<SimHead> generator;  // the pattern generator's device, on Comm5
    QStringList xTexts, messageTexts;    // what TextCheckBlackX and TextBlackMessage showed, in order
    // The head's simulator: its recorded commands and messages, scripted readings, command handler
    // and flash contents.
    SimHead& sim() { return head->sim(); }
    // The settings map the program reads and writes, such as the port paths under Ports/CommN and
    // the reference type; init clears it before each test.
    QMap<QString, QString>& store() { return head->settings().values; }
    afrmMain& f() { return MainForm(); }

    // Loads, sizes and shows the form, then dismisses the welcome frame so the panels can be used;
    // the two text recorders are attached only after that, so they hold the changes made by the
    // test itself.
    void Open()
    {
        W().Form_Load();
        W().setGeometry(SysInfo::WorkArea());
        W().show();
        W().btnOKWelcomToCal->click();
        xTexts.clear();
        messageTexts.clear();
        connect(W().TextCheckBlackX, &QLineEdit::textChanged, this, [this](const QString& t) { xTexts << t; });
        connect(W().TextBlackMessage, &QLineEdit::textChanged, this, [this](const QString& t) { messageTexts << t; });
    }
    // Clearing the factory flag and showing FrameData first makes close() unload the form: the
    // window tests show that a factory close asks a question and that a close with FrameData
    // hidden only ends the wait and leaves the form loaded.
    void Close()
    {
        if (W().IsLoaded()) {
            gbooFactoryMenusVisible = false;
            W().FrameData->setVisible(true);
            W().close();
        }
    }
    // Waits until no colorimeter reply is awaited and the simulator has nothing left to send, then
    // RunFor(150) gives the steps that follow the last reply time to finish before the test reads
    // results.
    void WaitIdle(int ms = 10000)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply && !sim().isSending(), ms);
        RunFor(150);
    }
    // Scripts count identical readings numbered from 1; only reading errorAt carries the error
    // byte, so errorAt 0 marks none. With 80, 40 and 'L' the fortieth reading carries 'L' and the
    // other 79 carry '0'.
    void ScriptBlackReadings(double x, double y, double z, int count, int errorAt = 0, char error = '0')
    {
        QList<SimReading> script;
        for (int i = 1; i <= count; ++i) {
            SimReading r;
            r.X = x;
            r.Y = y;
            r.Z = z;
            r.errorByte = i == errorAt ? error : '0';
            script << r;
        }
        sim().setReadingScript(script);
    }
    // Ports 2 to 16 first get paths that do not exist, then 1, 3 and 5 are pointed at the three
    // simulated devices; the overrides come after the loop so they win. Only Comm1, Comm3 and
    // Comm5 can therefore open.
    void MapPorts()
    {
        for (int i = 2; i <= 16; ++i)
            store()[QStringLiteral("Ports/Comm%1").arg(i)] = QStringLiteral("/nonexistent/olvan-tty%1").arg(i);
        store()["Ports/Comm1"] = sim().devicePath();
        store()["Ports/Comm3"] = other->devicePath();
        store()["Ports/Comm5"] = generator->devicePath();
    }
    // Closes the colorimeter port, reopens it on the given port and records the number in the
    // global the menu reads; a failing QVERIFY here returns only from this helper, with the
    // failure recorded.
    void MoveHeadTo(int port)
    {
        f().If_MSCommColormtr1_IsOpenThenCloseIt();
        QVERIFY(f().MSCommColormtr1->setCommPort(port));
        QVERIFY(f().MSCommColormtr1->setPortOpen(true));
        gintMScommColormtr1PortNo = port;
    }
    // Hidden straight after the popup so the menu does not stay open into the rest of the test.
    void OpenMenu()
    {
        W().mnuQClmtrCommPortSelect->popup(QPoint(0, 0));  // the entries are tested as it opens
        W().mnuQClmtrCommPortSelect->hide();
    }

private slots:
    // The C locale makes number texts use a point, as in the "1.00000" the black check compares.
    // Both extra simulators must start, since the port tests map Comm3 and Comm5 to them; the
    // fixed work area gives the form a known geometry for the layout checks.
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
        other = std::make_unique<SimHead>();
        generator = std::make_unique<SimHead>();
        QVERIFY(other->start());
        QVERIFY(generator->start());
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
    }
    // The form is closed while the head still exists; the head is deleted last, after the other
    // two simulators.
    void cleanupTestCase()
    {
        Close();
        other.reset();
        generator.reset();
        delete head;
    }
    // Puts every global the maker reads back to a known value before Open: reference type 0 in
    // both store and global, video source 0, xy units, no pattern generator port, no port counted
    // slow to open, and the start-up string the hook-up test expects to see as model and serial
    // number. Each test then starts with the form open and the welcome frame dismissed.
    void init()
    {
        store().clear();
        store()["Settings/RefClmtrType"] = "0";
        head->reset();
        other->reset();
        gbooFactoryMenusVisible = false;
        geRefClmtrType = 0;
        geVideoSource = 0;
        geToleranceMode = 0;
        gbooVPGCommPortOpen = false;
        giVPGCommPortNo = 0;
        gintCommPortOpenTime.fill(0);
        gstrStartupString = "Q-10   A00012345v01.12aA";
        geXYZ_AveragingType = 2;
        ReadyForColourReadings();
        Open();
    }
    // The command handler is removed first so one test's custom replies cannot answer the next
    // test's commands; the pattern generator port opened by the menu test is closed and its flag
    // cleared.
    void cleanup()
    {
        sim().setCommandHandler({});
        Close();
        f().MSCommPatGen->setPortOpen(false);
        gbooVPGCommPortOpen = false;
        ResetLinkState();
    }

    // ---- black check ----

    void checkBlackScalesBy80ReadingsAndTheDiagonal_data()
    {
        QTest::addColumn<double>("raw");
        QTest::addColumn<Matrix9>("matrix");
        QTest::addColumn<double>("tolerance");  // 0: the texts read exactly 1.00000
        // Values the head's number formats carry exactly.
        QTest::newRow("exact") << 1.0 / 128 << Matrix9{129.0 / 128, 0, 0, 0, 241.0 / 128, 0, 0, 0, 240.0 / 128}
                               << 0.0;
        // 0.01 and 1.29 reach the program as near as the formats allow.
        QTest::newRow("0.01 at 1.29") << 0.01 << Matrix9{1.29, 0.2, 0.1, 0.3, 2.41, 0.4, 0.5, 0.6, 2.40}
                                      << 3e-5;
    }
    // Each row sends 80 equal readings and expects X, Y and Z each to come out at 1 although the
    // three diagonal entries differ, so each channel's result depends on its own diagonal entry.
    void checkBlackScalesBy80ReadingsAndTheDiagonal()
    {
        QFETCH(double, raw);
        QFETCH(Matrix9, matrix);
        QFETCH(double, tolerance);
        ScriptedMessageSink sink;
        ScriptBlackReadings(raw, raw, raw, 80);
        sim().setFactoryMatrix(matrix);
        // A copy of gA, compared at the end to show the check leaves the global matrix as it was.
        const CalMatrix a = gA;
        // Both boxes are seeded with "old" so the click can be seen to empty them; xTexts is
        // cleared after seeding so the recorded changes begin with the click.
        W().TextBlackMessage->setText("old");
        W().TextCheckBlackX->setText("old");
        xTexts.clear();
        W().btnCheckBlack->click();
        // Checked before any wait: the click empties the message box synchronously, before the
        // head has replied.
        QVERIFY(W().TextBlackMessage->text().isEmpty());
        // 80 readings, each a command and its reply, need more than the default 10 s.
        WaitIdle(20000);
        // One N5 per reading, then a single Q0 as the very last command, after the 80th.
        QCOMPARE(CountOf(sim().commands(), "N5"), 80);
        QCOMPARE(sim().commands().last(), QByteArray("Q0"));
        QCOMPARE(CountOf(sim().commands(), "Q0"), 1);
        // The count runs down in the X box, then the means replace it.
        QStringList countdown;
        // The expected countdown, 79 down to 0: one value per reading received.
        for (int n = 79; n >= 0; --n)
            countdown << QString::number(n);
        QCOMPARE(xTexts.mid(1, 80), countdown);   // the first change empties the box
        for (QLineEdit* box : {W().TextCheckBlackX, W().TextCheckBlackY, W().TextCheckBlackZ}) {
            // A row with zero tolerance must read exactly "1.00000"; the other row must lie within
            // its tolerance and still show five decimals, seven characters such as "0.99999".
            if (tolerance == 0) {
                QCOMPARE(box->text(), QString("1.00000"));
            } else {
                QVERIFY2(std::fabs(box->text().toDouble() - 1) < tolerance, qPrintable(box->text()));
                QCOMPARE(box->text().size(), 7);
            }
        }
        // The text is rounded to five decimals, so the kept mean may differ from it by less than
        // 1e-5.
        QVERIFY(std::fabs(W().douCheckBlackSumX - W().TextCheckBlackX->text().toDouble()) < 1e-5);  // the mean kept
        QCOMPARE(gA, a);  // no global changes
        // The countdown counter is back at 0 after the last reading.
        QCOMPARE(glngCheckBlackCountDown, 0L);
        QCOMPARE(sink.count(), 0);
    }

    // The error byte on reading 40 stops the run there: exactly 40 N5 commands, no closing Q0,
    // "Error" in X and "# " plus the byte in Y, no message box, and the button enabled again.
    void anErrorByteEndsTheCheck()
    {
        ScriptedMessageSink sink;
        ScriptBlackReadings(0.01, 0.01, 0.01, 80, 40, 'L');
        W().btnCheckBlack->click();
        WaitIdle(20000);
        QCOMPARE(CountOf(sim().commands(), "N5"), 40);
        QVERIFY(!sim().commands().contains("Q0"));
        QCOMPARE(W().TextCheckBlackX->text(), QString("Error"));
        QCOMPARE(W().TextCheckBlackY->text(), QString("# L"));
        QCOMPARE(sink.count(), 0);
        QVERIFY(W().btnCheckBlack->isEnabled());
    }

    // A zero on the diagonal is reported; the boxes never show a division by zero.
    void zeroDiagonalIsReported_data()
    {
        QTest::addColumn<int>("zeroAt");
        QTest::newRow("m1") << 0;
        QTest::newRow("m5") << 4;
        QTest::newRow("m9") << 8;
    }
    // Each row starts from the identity matrix with one diagonal entry set to 0; the expected
    // outcome is a single sink text naming the load routine, "0" in X, and Y and Z left empty.
    void zeroDiagonalIsReported()
    {
        QFETCH(int, zeroAt);
        ScriptedMessageSink sink;
        ScriptBlackReadings(0.01, 0.01, 0.01, 80);
        std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
        m[zeroAt] = 0;
        sim().setFactoryMatrix(m);
        W().btnCheckBlack->click();
        WaitIdle(20000);
        QCOMPARE(sink.texts(), QStringList{"error in GotUUTColorMatrix_LoadToGlobalsIn_FormCalFileMakeGeneral\runusable factory matrix diagonal"});
        QCOMPARE(W().TextCheckBlackX->text(), QString("0"));
        QVERIFY(W().TextCheckBlackY->text().isEmpty());
        QVERIFY(W().TextCheckBlackZ->text().isEmpty());
    }

    // ---- black calibration ----

    void calibrateBlackStoresToFlash()
    {
        ScriptedMessageSink sink;
        sim().setBlackMeasurement(Counts(600));
        W().btnBlackLevelCalibrate->click();
        // Shown synchronously by the click, before any reply.
        QCOMPARE(W().TextBlackMessage->text(), QString("Wait 20 sec"));
        WaitIdle();
        QCOMPARE(sim().commands().mid(0, 2), (QList<QByteArray>{"B9", "B7"}));
        QCOMPARE(sim().messages().at(2), BlackStoreFrame() + '\r');
        // The recorder sees every change of the message box, so this is the whole sequence from
        // the click to the store.
        QCOMPARE(messageTexts, (QStringList{"Wait 20 sec", "Got Black Response", "stored to flash"}));
        QCOMPARE(sim().blackFlash(), Counts(600));
        QCOMPARE(sink.count(), 0);
    }

    // The handler takes only B7 and returns false for every other command, so the simulator
    // answers those itself. For B7 it echoes "B7", reads exactly the frame's length of binary
    // data, then answers "<2>" instead of an acceptance, so nothing is stored and the program
    // quotes the reply.
    void frameNotAcceptedIsNotStored()
    {
        ScriptedMessageSink sink;
        sim().setCommandHandler([this](const QByteArray& cmd) {
            if (cmd != "B7")
                return false;
            sim().sendReply("B7");
            sim().expectBinary(int(BlackStoreFrame().size()), [this](const QByteArray&) { sim().sendReply("<2>"); });
            return true;
        });
        W().btnBlackLevelCalibrate->click();
        WaitIdle();
        QCOMPARE(W().TextBlackMessage->text(), QString("not stored"));
        QCOMPARE(sink.texts(), QStringList{"The new black values were not stored. Reply was '<2>'."});
    }

    // Each row puts one count just outside 500 to 2500, 2600 above and 499 below, at item 4, item
    // 0 and item 18, the last of the 19.
    void countsOutOfRangeAreRefused_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("count");
        QTest::newRow("2600 black") << 4 << 2600;
        QTest::newRow("499 black") << 0 << 499;
        QTest::newRow("2600 thermal") << 18 << 2600;
    }
    // The flash is copied before the click, so equality afterwards shows nothing was written; only
    // B9 is sent, no B7 follows, and the message box stays at the measurement step.
    void countsOutOfRangeAreRefused()
    {
        QFETCH(int, item);
        QFETCH(int, count);
        ScriptedMessageSink sink;
        SimHead::SimBlackCounts c = Counts(600);
        c[item] = quint16(count);
        sim().setBlackMeasurement(c);
        const SimHead::SimBlackCounts flash = sim().blackFlash();
        W().btnBlackLevelCalibrate->click();
        WaitIdle();
        QCOMPARE(sink.texts(), QStringList{kRefusal});
        QCOMPARE(sim().commands(), QList<QByteArray>{"B9"});
        QCOMPARE(W().TextBlackMessage->text(), QString("Got Black Response"));
        QCOMPARE(sim().blackFlash(), flash);
    }

    // The head measures black for about 20 s: "B9" is sent once and awaited through 30 s of
    // silence (600 ticks of the link; the ticks are shortened here), then a silent head is
    // reported; a head unplugged meanwhile is reported as gone. Either way the wait is cleared
    // and the buttons stay usable.
    void aLostHeadEndsTheCalibrationWithTheLinksReport_data()
    {
        QTest::addColumn<bool>("unplugged");
        QTest::addColumn<QString>("report");
        QTest::newRow("silent") << false << "The Colorimeter is not responding (on Comm Port 1).";
        QTest::newRow("unplugged") << true << "Comm Port 1";
    }
    void aLostHeadEndsTheCalibrationWithTheLinksReport()
    {
        QFETCH(bool, unplugged);
        QFETCH(QString, report);
        ScriptedMessageSink sink;
        // The link's tick is shortened to 5 ms and restored before the checks: at 5 ms the 600
        // ticks of silence take about 3 s rather than 30 s.
        const int tick = f().tmrAccumCommMsg->interval();
        f().tmrAccumCommMsg->setInterval(5);
        if (unplugged) {
            // Unplugged while it measures, as a real head takes seconds to measure black.
            sim().setBlackMeasureDelay(20000);
            W().btnBlackLevelCalibrate->click();
            // Waits until B9 has reached the simulator, so the head vanishes while it measures
            // rather than before the command arrives.
            QTRY_COMPARE_WITH_TIMEOUT(CountOf(sim().commands(), "B9"), 1, 5000);
            sim().vanish();
            QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 0, 10000);
        } else {
            sim().setSilent(true);
            W().btnBlackLevelCalibrate->click();
            // Four times the ordinary time-out of silence: no resend, no report.
            QTRY_VERIFY_WITH_TIMEOUT(gintClmtrSilentTicks >= 4 * kClmtrTimeoutTicks, 10000);
            // Still a single B9 at this point: nothing was resent during the long silence.
            QCOMPARE(CountOf(sim().commands(), "B9"), 1);
            QCOMPARE(sink.count(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 0, 30000);
        }
        f().tmrAccumCommMsg->setInterval(tick);
        // Both rows send B9 exactly once; after the report the wait flag is clear, the message box
        // is empty and the three buttons can be used again.
        QCOMPARE(CountOf(sim().commands(), "B9"), 1);
        QVERIFY2(sink.texts().first().contains(report), qPrintable(sink.texts().first()));
        QVERIFY(!gbooWaitingForClmtrReply);
        QCOMPARE(W().TextBlackMessage->text(), QString());
        for (QPushButton* b : {W().btnBlackLevelCalibrate, W().btnCheckBlack, W().btnFreshQClmtrHookup})
            QVERIFY(b->isEnabled());
    }

    // ---- fresh hook-up ----

    void newHookupForgetsTheUnitAndStartsAgain()
    {
        ScriptedMessageSink sink;
        gbooPositiveY_SinceHookup = true;
        gbooCalFileStoredSoNextRunIsQC = true;
        gB = gD = kIdentityMatrix;
        gMeasured.fill(3.0);
        W().FillInMeasQ_Clmtr_SN_etc_Texts();
        W().txtMeasWhite_x->setText("0.3127");
        W().TextCheckBlackX->setText("1.0");
        W().TextBlackMessage->setText("stored to flash");
        W().btnFreshQClmtrHookup->click();
        // The title marks the new hook-up at once, before any command reaches the head.
        QCOMPARE(W().windowTitle(), QString("Make Calibration File    New Hookup"));
        for (const CalMatrix* m : {&gA, &gB, &gD})
            QCOMPARE(*m, CalMatrix{});
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(gC[i], 0.0);
        for (int i = 1; i <= 12; ++i)
            QCOMPARE(gMeasured[i], 0.0);
        QVERIFY(!gbooStartupStringReceived && !gbooMatrixLoaded && !gbooPositiveY_SinceHookup);
        QVERIFY(!gbooCalFileStoredSoNextRunIsQC);
        for (QLineEdit* box : {W().textQclmtrModelSN, W().textMeasQ_ClmtrMatrixFileName, W().txtMeasWhite_x,
                               W().TextCheckBlackX, W().TextBlackMessage})
            QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
        // While the hook-up is on its way no run starts on the zeroed matrices.
        const QList<QPushButton*> runButtons{W().btnBeginQ_ClmtrMeasAutoSequence, W().btnMeasureTargetsWithRefColorimeter,
                                             W().btnMeasureWhite, W().btnMeasureRed, W().btnStoreMatrix,
                                             W().btnFreshQClmtrHookup};
        // The list includes the hook-up button itself, so a second hook-up cannot start while one
        // is under way.
        for (QPushButton* b : runButtons)
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        f().tmrStartupPause->start(0);   // as after the start-up pause
        QTRY_VERIFY_WITH_TIMEOUT(sim().commands().contains("P4"), 6000);
        // The hook-up chain sends Q1, B4, S0 and P4, in that order.
        QCOMPARE(sim().commands().mid(0, 4), (QList<QByteArray>{"Q1", "B4", "S0", "P4"}));
        // The unit's start-up string and file are read anew, and the maker shows them.
        QTRY_VERIFY_WITH_TIMEOUT(gbooMatrixLoaded, 6000);
        QVERIFY(gbooStartupStringReceived);
        // Matches the start-up string set in init: its first seven characters "Q-10   " and the
        // serial "A00012345" that follows them.
        QTRY_COMPARE(W().textQclmtrModelSN->text(), QString("Q-10   ") + "    SN# " + "A00012345");
        for (QPushButton* b : runButtons)
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        QCOMPARE(sink.count(), 0);
    }

    // Each row holds three 3-byte range values; six and seven are the byte groups rangeValueBytes
    // pairs with 6.0 and 7.0. The rows show that 5 and 7 themselves raise nothing, that two sixes
    // and an out-of-range value each raise their own text, and that when both apply the two-sixes
    // text comes first.
    void rangeValueWarnings_data()
    {
        QTest::addColumn<QByteArray>("values");   // three range values, 3 bytes each
        QTest::addColumn<QStringList>("messages");
        const QByteArray six = Bytes({0xC0, 0, 3}), seven = Bytes({0xE0, 0, 3});
        QTest::newRow("6, 6, 5.5") << six + six + SimHead::makeRangeValue(5.5) << QStringList{kTwoSixes};
        QTest::newRow("6, 4.9, 7") << six + SimHead::makeRangeValue(4.9) + seven << QStringList{kRangeOut};
        QTest::newRow("6, 6, 0.375") << six + six + Bytes({0xC0, 0, 0xFF}) << QStringList{kTwoSixes, kRangeOut};
        QTest::newRow("5, 7, 6") << SimHead::makeRangeValue(5) + seven + six << QStringList{};
        QTest::newRow("7.01") << six + SimHead::makeRangeValue(7.01) + six << QStringList{kTwoSixes, kRangeOut};
    }
    void rangeValueWarnings()
    {
        QFETCH(QByteArray, values);
        QFETCH(QStringList, messages);
        ScriptedMessageSink sink;
        // Nine zero bytes come before the three values, so these sit at offsets 9 to 17 of the
        // record the head returns.
        sim().setRangeRecord(QByteArray(9, '\0') + values);
        W().btnFreshQClmtrHookup->click();
        // The warnings are read only after S0 has gone out and the link is idle, so every warning
        // of the chain has had its chance to appear.
        QTRY_VERIFY_WITH_TIMEOUT(sim().commands().contains("S0"), 5000);
        WaitIdle();
        QCOMPARE(sink.texts(), messages);
        QCOMPARE(sim().commands().mid(0, 3), (QList<QByteArray>{"Q1", "B4", "S0"}));
    }

    // Pairs byte groups with the values ConvertRangeValueString2Real must return; a group of only
    // two bytes gives 0.
    void rangeValueBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("value");
        QTest::newRow("C0 00 03") << Bytes({0xC0, 0, 3}) << 6.0;
        QTest::newRow("E0 00 03") << Bytes({0xE0, 0, 3}) << 7.0;
        QTest::newRow("exponent FF") << Bytes({0x80, 0, 0xFF}) << 0.25;
        QTest::newRow("exponent 80") << Bytes({0x80, 0, 0x80}) << std::ldexp(0.5, -128);
        QTest::newRow("short") << Bytes({0xC0, 0}) << 0.0;
    }
    void rangeValueBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(double, value);
        QCOMPARE(ConvertRangeValueString2Real(bytes), value);
        // makeRangeValue is checked against the same bytes only for values of 1 and more; the
        // round trip is not checked for the smaller values.
        if (value >= 1)
            QCOMPARE(SimHead::makeRangeValue(value), bytes);
    }

    // The rows place the limits: eleven counts of 2000 warn and ten do not; one bad count does not
    // warn and two do; 10 and 4000 count as good while 9 and 4001 are bad. The "both" row shows
    // the 2000 text coming before the bad-value text; both texts carry two spaces after "has".
    void blackCountWarnings_data()
    {
        QTest::addColumn<int>("twoThousands");
        QTest::addColumn<QList<int>>("badCounts");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("eleven of 2000") << 11 << QList<int>{} << QStringList{"The black matrix has  11 values of 2000."};
        QTest::newRow("ten of 2000") << 10 << QList<int>{} << QStringList{};
        QTest::newRow("one count of 5") << 0 << QList<int>{5} << QStringList{};
        QTest::newRow("two counts of 5") << 0 << QList<int>{5, 5} << QStringList{"The black matrix has  2 bad values."};
        QTest::newRow("10 and 4000 inside") << 0 << QList<int>{10, 4000, 10} << QStringList{};
        QTest::newRow("9 and 4001") << 0 << QList<int>{9, 4001} << QStringList{"The black matrix has  2 bad values."};
        QTest::newRow("both") << 12 << QList<int>{0, 65535, 0}
                              << QStringList{"The black matrix has  12 values of 2000.", "The black matrix has  3 bad values."};
    }
    // The 2000s fill items from 0 upwards and the bad counts from item 18 downwards, so they never
    // overlap in these rows; the rest keep the Counts(600) values, which are neither 2000 nor
    // outside 10 to 4000. The counts go into the head's flash and are checked during a fresh
    // hook-up.
    void blackCountWarnings()
    {
        QFETCH(int, twoThousands);
        QFETCH(QList<int>, badCounts);
        QFETCH(QStringList, messages);
        ScriptedMessageSink sink;
        SimHead::SimBlackCounts c = Counts(600);
        for (int i = 0; i < twoThousands; ++i)
            c[i] = 2000;
        for (int i = 0; i < badCounts.size(); ++i)
            c[18 - i] = quint16(badCounts[i]);
        sim().setBlackFlash(c);
        W().btnFreshQClmtrHookup->click();
        QTRY_VERIFY_WITH_TIMEOUT(sim().commands().contains("S0"), 5000);
        WaitIdle();
        QCOMPARE(sink.texts(), messages);
    }

    // A reply that is late, in pieces or garbled still ends the chain as the link decides.
    void hookupRepliesInPiecesOrGarbled()
    {
        ScriptedMessageSink sink;
        sim().splitNextReply(40, 300);
        sim().setCommandHandler([this](const QByteArray& cmd) {
            if (cmd == "B4")
                sim().corruptNextReply(19, 0xFF);   // 255 in the high byte of count 9
            return false;
        });
        W().btnFreshQClmtrHookup->click();
        QTRY_VERIFY_WITH_TIMEOUT(sim().commands().contains("S0"), 5000);
        WaitIdle();
        QCOMPARE(sink.texts(), QStringList{});   // one bad count is no warning
    }

    // With the maker closed the reply to Q1 is dropped: no further command follows, so the
    // simulator sees only Q1, and nothing is reported.
    void hookupRepliesAreDroppedWhileTheMakerIsClosed()
    {
        ScriptedMessageSink sink;
        Close();
        SendCmdToColorimeterAndSetResponseCascade("Q1", kRangeRecordReplyLen, 84);
        WaitIdle();
        QCOMPARE(sim().commands(), QList<QByteArray>{"Q1"});
        QCOMPARE(sink.count(), 0);
    }

    // Steps 5-8 and 79 reach the maker even while it is closed.
    void blackCalibrationStepsReachAClosedMaker()
    {
        ScriptedMessageSink sink;
        Close();
        // Started directly at B9 without any click; the chain still sends B7 and stores, and it
        // writes to the closed form's message box while the open flag stays false.
        SendCmdToColorimeterAndSetResponseCascade("B9", kBlackCountReplyLen, 6);
        WaitIdle();
        QCOMPARE(sim().commands().mid(0, 2), (QList<QByteArray>{"B9", "B7"}));
        QCOMPARE(W().TextBlackMessage->text(), QString("stored to flash"));
        QVERIFY(!gbooFormCalFileMakeGeneralIsOpen);
    }

    // ---- comm-port menu ----

    void portMenuTestsTagsAndReopens()
    {
        ScriptedMessageSink sink;
        MapPorts();
        MoveHeadTo(3);
        QVERIFY(f().MSCommPatGen->setCommPort(5));
        QVERIFY(f().MSCommPatGen->setPortOpen(true));   // held by the program: it cannot be test-opened
        gbooVPGCommPortOpen = true;
        giVPGCommPortNo = 5;
        geVideoSource = 3;
        gintCommPortOpenTime[2] = 2;    // a missing device keeps its recorded time
        gintCommPortOpenTime[9] = 2;    // past port 8: never marked
        gintCommPortOpenTime[16] = 3;
        // Opening the menu ends continuous measuring.
        gbooContinuousMeasure = true;
        OpenMenu();
        QVERIFY(!gbooContinuousMeasure);
        QVERIFY(W().mnuQComm[1]->isEnabled());   // the first head's port is free now
        QVERIFY(W().mnuQComm[3]->isEnabled());
        // Disabled: the ports without a device, the generator's held Comm5, and Comm9 to Comm16.
        for (int i : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
            QVERIFY2(!W().mnuQComm[i]->isEnabled(), qPrintable(QString::number(i)));
        QVERIFY(f().MSCommColormtr1->portOpen());
        QCOMPARE(f().MSCommColormtr1->commPort(), 3);
        QCOMPARE(W().mnuQComm[3]->text(), QString("Comm 3 Q-10"));
        QCOMPARE(W().mnuQComm[5]->text(), QString("Comm 5 Quantum Data VG801/802"));
        QCOMPARE(W().mnuQComm[2]->text(), QString("Comm 2 - port slow to open: 2 sec"));
        QCOMPARE(W().mnuQComm[9]->text(), QString("Comm 9"));
        QCOMPARE(W().mnuQComm[16]->text(), QString("Comm 16"));
        QCOMPARE(W().mnuQComm[1]->text(), QString("Comm 1"));
        // Only the head's current port is checked; entry 0 is not.
        for (int i = 0; i <= 16; ++i)
            QCOMPARE(W().mnuQComm[i]->isChecked(), i == 3);
        QCOMPARE(gintCommPortOpenTime[1], 0);   // a pseudo-terminal opens at once
        QCOMPARE(gintCommPortOpenTime[2], 2);
        QCOMPARE(sink.count(), 0);
    }

    // A recorded 3 s open time keeps Comm3 disabled, with its note and its time unchanged, even
    // though a device is mapped there; the head's own Comm1 stays enabled and its port is open
    // after the scan.
    void aSlowPortIsNeverTriedAgain()
    {
        ScriptedMessageSink sink;
        MapPorts();
        gintCommPortOpenTime[3] = 3;
        OpenMenu();
        QVERIFY(!W().mnuQComm[3]->isEnabled());
        QCOMPARE(gintCommPortOpenTime[3], 3);
        QCOMPARE(W().mnuQComm[3]->text(), QString("Comm 3 - port slow to open: 3 sec"));
        QVERIFY(W().mnuQComm[1]->isEnabled());
        QVERIFY(f().MSCommColormtr1->portOpen());   // the head on Comm1 is back on its port
        QCOMPARE(sink.count(), 0);
    }

    // With the port closed and the number -1, entry 0 is checked, the main form shows that no
    // colorimeter is attached and the scan leaves the port closed; Comm 1 gets no model tag
    // although a head is mapped there.
    void noHeadPortSaysNoColorimeter()
    {
        ScriptedMessageSink sink;
        MapPorts();
        f().If_MSCommColormtr1_IsOpenThenCloseIt();
        gintMScommColormtr1PortNo = -1;
        OpenMenu();
        QVERIFY(W().mnuQComm[0]->isChecked());
        QCOMPARE(f().txtCurrentMainFormCalFileName->text(), QString("No Colorimeter"));
        QCOMPARE(f().txtCurrentMainFormCalFileNo->text(), QString("--"));
        QVERIFY(!f().MSCommColormtr1->portOpen());
        QCOMPARE(W().mnuQComm[1]->text(), QString("Comm 1"));
        QCOMPARE(sink.count(), 0);
    }

    // Choosing an entry only moves the port: nothing reaches the head on Comm3 until the
    // calibration, whose B9 then goes there, with nothing sent to the head on Comm1.
    void choosingAnEntryMovesTheHead()
    {
        ScriptedMessageSink sink;
        MapPorts();
        OpenMenu();
        W().mnuQComm[3]->trigger();
        QCOMPARE(gintMScommColormtr1PortNo, 3);
        QVERIFY(f().MSCommColormtr1->portOpen());
        QCOMPARE(f().MSCommColormtr1->commPort(), 3);
        QVERIFY(W().mnuQComm[3]->isChecked());
        QVERIFY(other->commands().isEmpty());   // nothing is sent by the choice
        W().btnBlackLevelCalibrate->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().TextBlackMessage->text(), QString("stored to flash"), 5000);
        QCOMPARE(other->commands().first(), QByteArray("B9"));
        QVERIFY(sim().commands().isEmpty());
        QCOMPARE(sink.count(), 0);
    }

    // The last port is a port like the others: chosen, and reopened after the scan.
    void portSixteenIsAPortLikeTheOthers()
    {
        ScriptedMessageSink sink;
        MapPorts();
        store()["Ports/Comm16"] = other->devicePath();
        W().mnuQComm[16]->trigger();
        QCOMPARE(gintMScommColormtr1PortNo, 16);
        QVERIFY(f().MSCommColormtr1->portOpen());
        OpenMenu();
        QVERIFY(f().MSCommColormtr1->portOpen());
        QCOMPARE(f().MSCommColormtr1->commPort(), 16);
        QVERIFY(W().mnuQComm[16]->isChecked());
        QCOMPARE(W().mnuQComm[16]->text(), QString("Comm 16 Q-10"));
        QCOMPARE(sink.count(), 0);
    }

    // Comm6 maps to a path that does not exist, so the choice reports through the sink, leaves the
    // port closed and unchecked, and the head does not count as hooked up.
    void choosingAPortThatDoesNotOpen()
    {
        ScriptedMessageSink sink;
        MapPorts();
        W().mnuQComm[6]->trigger();
        QCOMPARE(sink.texts(), QStringList{"error in sub mnuQComm_Click\rport did not open"});
        QVERIFY(!f().MSCommColormtr1->portOpen());
        QVERIFY(!W().mnuQComm[6]->isChecked());
        QVERIFY(!gbooClmtrHookedUp);
    }

    // Entry 0 sets the port number to 0, leaves the port closed and checks the entry, with no
    // message.
    void choosingNoPort()
    {
        ScriptedMessageSink sink;
        W().mnuQComm[0]->trigger();
        QCOMPARE(gintMScommColormtr1PortNo, 0);
        QVERIFY(!f().MSCommColormtr1->portOpen());
        QVERIFY(W().mnuQComm[0]->isChecked());
        QCOMPARE(sink.count(), 0);
    }

    // The black panel after a check, looked at as a person would.
    void layoutAfterACheck()
    {
        ScriptedMessageSink sink;
        ScriptBlackReadings(0.01, 0.01, 0.01, 80);
        W().btnCheckBlack->click();
        WaitIdle(20000);
        QVERIFY(QTest::qWaitForWindowExposed(&W()));
        const QString png = qEnvironmentVariable("CALMAKE_PNG");
        if (!png.isEmpty())
            W().grab().save(png + "_unit.png");
        const QStringList faults = OverlapsAndCutCaptions(&W(), {"Picture60percentOfScreenForCal", "menuBar"});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }
};

QTEST_MAIN(TestCalMakeUnit)
#include "tst_calmakeunit.moc"
