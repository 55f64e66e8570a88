// The CS-2000 as reference, end to end against the simulated instrument on "Comm2": the
// hook-up chain with its checks and status, one reading's three replies, the maker's
// reference run into gRef with the stash of earlier runs, and "RMTS,0" at closing.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modWhiteSpec.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/SysInfo.h"
#include "sim/SimCS2000.h"
#include "support/RefClmtrSupport.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <array>
#include <cmath>

namespace {

using namespace refclmtr;
using XYZ = std::array<double, 3>;
using Optics = QList<int>;

// The reference colorimeter's serial port as the main form holds it; cleanup and the closing test
// check and close it through here.
SerialPort& Port() { return *MainForm().MSCommRefClmtr; }
FormCalFileMakeGeneral& W() { return FormCalFileMakeGeneralInstance(); }
// Indexed by geCalTargetColor minus one, so colour 1 is "White" and 4 is "Blue"; Box builds widget
// names from these.
const QStringList kColours = {"White", "Red", "Green", "Blue"};
// The reference's readings of the four targets, by geCalTargetColor 1..4.
const XYZ kTarget[5] = {{0, 0, 0}, {95.05, 100, 108.9}, {41.2, 21.3, 1.9}, {35.8, 71.5, 11.9}, {18.1, 7.2, 95.1}};
// Every command of a full hook-up, in the order the instrument must hear them; the failure test
// compares against a prefix of this list, so it must stay in order.
const QList<QByteArray> kChain = {"RMTS,1", "SCMS,1,06000", "NDFR", "LNSR", "UCCR", "STSR", "IDDR"};

// Builds the box's object name, for example Box("Ref", 2, "_x") looks up "txtRefRed_x"; findChild
// gives nullptr when no box has that name, so a wrong kind or suffix fails at the text() call.
QLineEdit* Box(const QString& kind, int colour, const QString& e)
{
    return W().findChild<QLineEdit*>("txt" + kind + kColours[colour - 1] + e);
}

} // namespace

// End-to-end tests against one simulated CS-2000 kept for the whole test case; init and cleanup
// bring the instrument, the link and the maker back to a blank state around each test.
class TestRefCS2000 : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimCS2000* sim = nullptr;
    // Set per run by the reference-run tests so that readings from different runs differ and a
    // stashed run can be told apart from a later one.
    double scale = 1;   // readings of a run are the targets times this
    MemorySettings& store() { return head->settings(); }

    // Opens the maker with reference type 4 on kPort, which closing later saves as RefClmtrType
    // "4", then waits until the whole command chain has run.
    void hookUp()
    {
        OpenMaker(store(), 4, kPort);
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
    }

private slots:
    // Runs once: the head on Comm1, the work area and the simulator are created here and freed in
    // cleanupTestCase.
    void initTestCase()
    {
        // A C default locale keeps any locale-aware number formatting in the code under test
        // matching the dot-decimal strings the tests expect.
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
        // A short countdown tick keeps each reference run inside the 20-second waits used below.
        gintCalCountdownTickMs = 5;
        sim = new SimCS2000;
        // If the simulator cannot start, the whole test case stops here with the simulator's own
        // error text.
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    }
    // The maker closes first, while the port and the simulator still exist, so its closing
    // commands have somewhere to go before both are torn down.
    void cleanupTestCase()
    {
        CloseMaker();
        Port().setPortOpen(false);
        delete sim;
        delete head;
    }
    // Each test starts from empty settings and a fresh simulator, with the link pointed at the
    // simulator's device path.
    void init()
    {
        store().values.clear();
        head->reset();
        sim->reset();
        sim->setMeasureMs(300);   // "001": the end message comes well after the start's reply
        scale = 1;
        // Supplies the reading for each data request: the target on view, times scale; a
        // geCalTargetColor outside 1..4 falls back to white, so index 0 of kTarget is never used.
        connect(sim, &SimPatGen::bytesReceived, this, [this](const QByteArray& bytes) {
            // The reading asked for is the target on view.
            if (bytes.contains("MEDR")) {
                const XYZ& t = kTarget[geCalTargetColor >= 1 && geCalTargetColor <= 4 ? geCalTargetColor : 1];
                sim->setXYZ(t[0] * scale, t[1] * scale, t[2] * scale);
            }
        });
        // Points the link at the simulator before any hook-up; tests that skip hookUp still rely
        // on this.
        ResetLink(store(), sim->devicePath());
        geVideoSource = 0;
        geToleranceMode = 0;
        gbooFactoryMenusVisible = false;
        gstrStartupString = "Q-10   A00012345v01.12aA";
    }
    // Disconnecting here also removes handlers that tests add, such as the one in
    // closingDuringAReadingDropsIt that captures a local counter by reference and must not outlive
    // it.
    void cleanup()
    {
        disconnect(sim, nullptr, this, nullptr);
        CloseMaker();
        ResetLinkState();
        Port().setPortOpen(false);
    }

    // ---- hook-up

    void hookupReadsOpticsAndIdentity_data()
    {
        // Four values passed to setOptics; from the rows, the third is the user calibration number
        // and the fourth picks the aperture stop (0 gives 1.0, 1 gives 0.2, 2 gives 0.1 degree).
        QTest::addColumn<Optics>("optics");
        QTest::addColumn<QString>("status");
        QTest::newRow("bare") << Optics{0, 0, 0, 0}
                              << "Status:\rNo Neutral D Filter\rNo Close Up Lens\rNo User Cal\r1.0 degree aperture stop";
        QTest::newRow("all fitted") << Optics{1, 1, 5, 1}
                                    << "Status:\rYes Neutral D Filter\rYes Close Up Lens\rYes User Cal# 5\r0.2 degree aperture stop";
        QTest::newRow("small aperture") << Optics{0, 0, 12, 2}
                                        << "Status:\rNo Neutral D Filter\rNo Close Up Lens\rYes User Cal# 12\r0.1 degree aperture stop";
    }
    // One hook-up must send the whole chain, leave the instrument in remote, fill model and
    // serial, and report the optics as one status message.
    void hookupReadsOpticsAndIdentity()
    {
        QFETCH(Optics, optics);
        QFETCH(QString, status);
        ScriptedMessageSink sink;
        sim->setOptics(optics[0], optics[1], optics[2], optics[3]);
        hookUp();
        QCOMPARE(sim->commands(), kChain);
        QVERIFY(sim->remote());
        QCOMPARE(W().textRefModelAndSN->text(), QString("Minolta CS-2000 SN#10012345"));
        QCOMPARE(gstrRefClmtrModel, QString("CS2000"));
        QCOMPARE(gstrRefClmtrSN, QString("10012345"));
        QCOMPARE(W().txtRefClmtrCommPort->text(), QString("on comm port#2"));
        QCOMPARE(sink.texts(), QStringList{status});
        // The user calibration number read during hook-up is kept as a long, 5 for the "all
        // fitted" row.
        QCOMPARE(glngCS2000UserCalNo, long(optics[2]));
    }

    // The simulator has the ND filter fitted, yet a bare "OK00" filter reply gives 0; the close-up
    // lens, answered normally, still reads 1.
    void aFilterReplyWithoutItsDigitGivesZero()
    {
        ScriptedMessageSink sink;
        sim->setOptics(1, 1, 0, 0);
        sim->setNextReply("NDFR", "OK00\r\r");
        hookUp();
        QCOMPARE(glngCS2000NDFilter, 0L);
        QCOMPARE(glngCS2000CloseUpLens, 1L);
    }

    // One row per command: that command alone gets an error reply and the expected message is the
    // only one shown.
    void eachFailedCheckStopsTheChain_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("RMTS") << QByteArray("RMTS,1") << QByteArray("ER10\r") << "CS2000 does not say OK to the Set Remote command.";
        QTest::newRow("SCMS") << QByteArray("SCMS,1,06000") << QByteArray("ER10\r") << "CS2000 SCMS set to 60Hz response not good";
        QTest::newRow("NDFR") << QByteArray("NDFR") << QByteArray("ER10\r") << "CS2000 ALFR response not good";
        QTest::newRow("LNSR") << QByteArray("LNSR") << QByteArray("ER10\r") << "CS2000 LNSR response not good";
        QTest::newRow("UCCR") << QByteArray("UCCR") << QByteArray("ER10\r") << "CS2000 UCCR response not good";
        QTest::newRow("STSR") << QByteArray("STSR") << QByteArray("ER10\r") << "CS2000 STSR response not good";
        QTest::newRow("IDDR without OK") << QByteArray("IDDR") << QByteArray("ER00,CS-2000\r") << "CS2000 does not say OK to the IDDR command.";
        QTest::newRow("IDDR, CR after the fifth comma") << QByteArray("IDDR") << QByteArray("OK00,A,B,C,D,\r")
                                                        << "Error in sub GotCS2000_Ref_Clmtr_StartupStringNowUseIt";
    }
    // After the failing reply nothing more is sent, the hook-up stays incomplete and the message
    // timer is stopped.
    void eachFailedCheckStopsTheChain()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        sim->setNextReply(command, reply);
        OpenMaker(store(), 4, kPort);
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 5000);
        // A pause after the message gives any command wrongly sent afterwards time to show up in
        // the simulator's list.
        RunFor(100);
        QCOMPARE(sink.texts(), QStringList{message});
        // For "NDFR", indexOf gives 2 and mid(0, 3) expects exactly "RMTS,1", "SCMS,1,06000" and
        // "NDFR".
        QCOMPARE(sim->commands(), kChain.mid(0, kChain.indexOf(command) + 1));
        QVERIFY(!gbooRefClmtrHookupComplete);
        QVERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
    }

    // Fewer than five commas: the serial number follows the last one found; with none, the
    // search's start (the first character) stands in for the comma.
    void anIdentityWithFewerCommasTakesTheLastOne_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("serial");
        QTest::newRow("two commas") << QByteArray("OK00,CS-2000,SN77\r") << "SN77";
        // With no comma the serial starts one character in, so "OK00CS2000SN1234" gives
        // "K00CS2000SN1234".
        QTest::newRow("no comma") << QByteArray("OK00CS2000SN1234\r") << "K00CS2000SN1234";
    }
    void anIdentityWithFewerCommasTakesTheLastOne()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, serial);
        ScriptedMessageSink sink;
        sim->setNextReply("IDDR", reply);
        hookUp();
        QCOMPARE(gstrRefClmtrSN, serial);
    }

    // ---- one reading

    void aMeasuringTimeArmsItsWait()
    {
        ScriptedMessageSink sink;
        hookUp();
        sink.clear();
        sim->setMeasureMs(3000);   // "003"
        SendRefClmtrMsg("MEAS,1\r", 9, 10, 19);
        QTRY_COMPARE_WITH_TIMEOUT(geRefClmtrNextStep, 20L, 3000);
        QCOMPARE(giRefClmtrTimeoutSec, 8);
        QCOMPARE(sim->commands().last(), QByteArray("MEAS,1"));
        // The armed wait is stopped so it cannot fire into the next test.
        MainForm().tmrCommRefClmtrMsgAccum->stop();
        QCOMPARE(sink.count(), 0);
    }

    void readingRepliesAreChecked_data()
    {
        QTest::addColumn<long>("step");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("MEAS without OK") << 19L << QByteArray("ER00,003\r") << "No 'OK' in the returned CS2000 MEAS cmd msg. The CS-2000 answered 'ER00,003'.";
        QTest::newRow("MEAS without CR") << 19L << QByteArray("OK00,003") << "No chr(13) in the returned CS2000 MEAS cmd msg. The CS-2000 answered 'OK00,003'.";
        QTest::newRow("ready without OK") << 20L << QByteArray("ER00\r") << "No 'OK' in the returned CS2000 MEAS Is Ready cmd msg. The CS-2000 answered 'ER00'.";
        QTest::newRow("data without OK") << 21L << QByteArray("ER00,1,2,3\r") << "No 'OK' in the returned CS2000MeasurementParse. The CS-2000 answered 'ER00,1,2,3'.";
        // Whole, but without the seconds the measurement takes: no start of one.
        QTest::newRow("MEAS without its time") << 19L << QByteArray("OK00\r") << "No measuring time in the returned CS2000 MEAS cmd msg. The CS-2000 answered 'OK00'.";
        // Garbage is quoted as the bytes that came.
        QTest::newRow("data in garbage") << 21L << QByteArray("\xb1\x02K\r") << "No 'OK' in the returned CS2000MeasurementParse. The CS-2000 answered '\\xB1\\x02K'.";
    }
    // Drives the reply handler directly: the reply text and the step awaiting it are set by hand
    // and the handler runs once, with no instrument involved; steps 19, 20 and 21 are the MEAS
    // reply, the ready report and the data.
    void readingRepliesAreChecked()
    {
        QFETCH(long, step);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        OpenMaker(store(), 0, 0);
        gstrRefClmtrReply = reply;
        geRefClmtrNextStep = step;
        GotRefClmtrCommMsgNowRunNext();
        QCOMPARE(sink.texts(), QStringList{message});
    }

    // The handler is called by hand with a data line cut short and no carriage return; the rest
    // must come from the port within the wait.
    void dataWithoutItsCarriageReturnIsLookedAtOnceMore()
    {
        ScriptedMessageSink sink;
        hookUp();
        sink.clear();
        // Red is on view, so the completed reading lands in gRef[1..3], red's slots.
        geCalTargetColor = 2;
        // The rest arrives within the 100 ms: the reading is taken.
        gstrRefClmtrReply = "OK00,41.2000,21.3";
        geRefClmtrNextStep = 21;
        GotRefClmtrCommMsgNowRunNext();
        sim->sendRaw("000,1.9000\r");
        QTRY_COMPARE(gRef[1], 41.2);
        QCOMPARE(gRef[2], 21.3);
        QCOMPARE(gRef[3], 1.9);
        QCOMPARE(sink.count(), 0);
        // Nothing more arrives: reported.
        gstrRefClmtrReply = "OK00,41.2000,21.3";
        GotRefClmtrCommMsgNowRunNext();
        QTRY_COMPARE(sink.count(), 1);
        QCOMPARE(sink.texts(), QStringList{"No 'cr' in the returned CS2000MeasurementParse, maybe missing data as well. The CS-2000 answered 'OK00,41.2000,21.3'."});
    }

    // A reading line shorter than the one awaited is whole at its carriage return: judged at
    // once, never waited out as a silence.
    void aShortReadingIsJudgedNotWaitedOut()
    {
        ScriptedMessageSink sink;
        hookUp();
        sink.clear();
        geCalTargetColor = 1;
        // gRef cleared so the comparison below proves the short line put nothing in it.
        gRef = {};
        sim->setNextReply("MEDR,2,0,01", "OK00,41.2\r");
        SendRefClmtrMsg("MEAS,1\r", 9, 10, 19);
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 0, 20000);
        QCOMPARE(sink.texts(), QStringList{"The CS-2000 reading could not be read (garbled data); it was not used. "
                                           "The CS-2000 answered 'OK00,41.2'."});
        QCOMPARE(gRef, CalTargetXYZSet{});
    }

    // Numbers so large their sum overflows are a garbled reading: nothing reaches gRef or the boxes.
    void anOverflowingReadingIsAnError()
    {
        ScriptedMessageSink sink;
        hookUp();
        sink.clear();
        // The handler from init is removed, so the scripted reply below is not changed by setXYZ.
        disconnect(sim, nullptr, this, nullptr);
        geCalTargetColor = 1;
        gRef = {};
        // The red-free white boxes are captured so the check below shows a rejected reading leaves
        // them as they were.
        const QStringList before = {Box("Ref", 1, "_x")->text(), Box("Ref", 1, "_y")->text(), Box("Ref", 1, "_L")->text()};
        sim->setNextReply("MEDR,2,0,01", "OK00,1.00e308,1.00e308,1.00e308\r");
        SendRefClmtrMsg("MEAS,1\r", 9, 10, 19);
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 0, 5000);
        QCOMPARE(sink.texts(), QStringList{"The CS-2000 reading could not be read (garbled data); it was not used. "
                                           "The CS-2000 answered 'OK00,1.00e308,1.00e308,1.00e308'."});
        QCOMPARE(gRef, CalTargetXYZSet{});
        QCOMPARE((QStringList{Box("Ref", 1, "_x")->text(), Box("Ref", 1, "_y")->text(), Box("Ref", 1, "_L")->text()}), before);
    }

    // ---- the maker's reference run

    void aReferenceRunReadsEachTargetOnce()
    {
        ScriptedMessageSink sink;
        hookUp();
        sink.clear();
        W().btnMeasureTargetsWithRefColorimeter->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), QString("Reference Colorimeter Measurement Completed."), 20000);
        // Exactly one measurement and one data request per target: no target read twice.
        QCOMPARE(sim->measurementsDone(), 4);
        QCOMPARE(sim->commands().count("MEDR,2,0,01"), 4);
        // Where each colour's X sits in gRef, Y and Z following: white 10..12, red 1..3, green
        // 4..6, blue 7..9; slot 0 is unused.
        const int firstSlot[5] = {0, 10, 1, 4, 7};
        for (int c = 1; c <= 4; ++c) {
            for (int k = 0; k < 3; ++k)
                QVERIFY2(std::fabs(gRef[firstSlot[c] + k] - kTarget[c][k]) < 1e-9, qPrintable(kColours[c - 1]));
            // Chromaticity x is X over X+Y+Z: white gives 95.05 / 303.95, shown as "0.3127"; the
            // luminance box is Y with two decimals, "100.00 nit".
            const double s = kTarget[c][0] + kTarget[c][1] + kTarget[c][2];
            QCOMPARE(Box("Ref", c, "_x")->text(), QString::number(kTarget[c][0] / s, 'f', 4));
            QCOMPARE(Box("Ref", c, "_L")->text(), QString::number(kTarget[c][1], 'f', 2) + " nit");
        }
        // A reference run writes only gRef; the measured set stays empty.
        QCOMPARE(gMeasured, CalTargetXYZSet{});
        QVERIFY(W().btnMeasureTargetsWithRefColorimeter->isEnabled());
        QCOMPARE(sink.count(), 0);
    }

    // Each run's start stashes the boxes of the run before it, so three more runs after a
    // run leave it in 24-35, and a fourth drops it.
    void threeRunsAreStashedAndAFourthDropsTheFirst()
    {
        ScriptedMessageSink sink;
        hookUp();
        sink.clear();
        QList<QStringList> runs;
        auto refTexts = [] {
            QStringList t;
            for (int c = 1; c <= 4; ++c)
                for (const char* e : {"_x", "_y", "_L"})
                    t << Box("Ref", c, e)->text();
            return t;
        };
        // Twelve stash boxes from an offset, in the same colour-then-x, y, L order as refTexts.
        auto stash = [](int from) {
            QStringList t;
            for (int i = from; i < from + 12; ++i)
                t << W().TextStashRef[i]->text();
            return t;
        };
        // Five runs with scale 1 to 5; clicking stashes at once, so at run 4's start the three
        // earlier runs sit newest first at 0, 12 and 24.
        for (int run = 1; run <= 5; ++run) {
            scale = run;
            W().setWindowTitle(QString());
            W().btnMeasureTargetsWithRefColorimeter->click();
            if (run == 4) {
                QCOMPARE(stash(24), runs[0]);
                QCOMPARE(stash(12), runs[1]);
                QCOMPARE(stash(0), runs[2]);
            }
            QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), QString("Reference Colorimeter Measurement Completed."), 20000);
            runs << refTexts();
        }
        // After run 5 started, run 1 is gone and runs 2, 3 and 4 fill 24, 12 and 0.
        QCOMPARE(stash(24), runs[1]);
        QCOMPARE(stash(12), runs[2]);
        QCOMPARE(stash(0), runs[3]);
        for (int i = 0; i < 36; ++i)
            QVERIFY(W().TextStashRef[i]->text() != runs[0][2]);   // the first run's white Y
        // The white reference's time, hours, minutes and seconds without leading zeros.
        QVERIFY(QRegularExpression("^\\d{1,2}:\\d{1,2}:\\d{1,2}$").match(W().TextStashRef[36]->text()).hasMatch());
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(" | ")));
    }

    // Closing the maker while the second target is being read stops the run; the reading in
    // flight is dropped, whichever of its three replies is awaited.
    void closingDuringAReadingDropsIt_data()
    {
        QTest::addColumn<QByteArray>("closeAt");
        QTest::newRow("measuring") << QByteArray("MEAS,1");
        QTest::newRow("data asked for") << QByteArray("MEDR,2,0,01");
    }
    void closingDuringAReadingDropsIt()
    {
        QFETCH(QByteArray, closeAt);
        ScriptedMessageSink sink;
        hookUp();
        sink.clear();
        // Counts commands that begin with the chosen command and a carriage return; the second
        // such command belongs to the second target, red.
        int n = 0;
        connect(sim, &SimPatGen::bytesReceived, this, [&](const QByteArray& bytes) {
            if (bytes.startsWith(closeAt + '\r') && ++n == 2)
                QTimer::singleShot(0, &W(), [] { W().close(); });
        });
        W().btnMeasureTargetsWithRefColorimeter->click();
        QTRY_COMPARE_WITH_TIMEOUT(n, 2, 10000);
        RunFor(1500);   // the instrument finishes the reading and reports it
        // Closing while a run is under way ends the run but keeps the maker loaded, with its data
        // frame and the start button usable.
        QVERIFY(W().IsLoaded());
        QVERIFY(!gbooCalAutoSequenceOn);
        QVERIFY(W().FrameData->isVisible());
        QVERIFY(W().btnMeasureTargetsWithRefColorimeter->isEnabled());
        QVERIFY(!W().windowTitle().contains("Countdown"));
        // The first target kept, the second's reading nowhere.
        QVERIFY(std::fabs(gRef[10] - kTarget[1][0]) < 1e-9);
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(gRef[k], 0.0);
        QVERIFY(Box("Ref", 2, "_x")->text().isEmpty());
        // Only two MEAS commands: no third target was started after the close.
        QCOMPARE(sim->commands().count("MEAS,1"), 2);
        QCOMPARE(sink.count(), 0);
        // The next run reads all four.
        W().btnMeasureTargetsWithRefColorimeter->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), QString("Reference Colorimeter Measurement Completed."), 20000);
        // A full second run fills red, its X now at gRef[1].
        QVERIFY(std::fabs(gRef[1] - kTarget[2][0]) < 1e-9);
        QCOMPARE(sink.count(), 0);
    }

    // Closing sends "RMTS,0", closes the port and saves the reference type and port number, 4 and
    // 2.
    void closingTheMakerTakesTheInstrumentOutOfRemote()
    {
        ScriptedMessageSink sink;
        hookUp();
        CloseMaker();
        QTRY_VERIFY(sim->commands().contains("RMTS,0"));
        QVERIFY(!Port().portOpen());
        QCOMPARE(store().values.value("Settings/RefClmtrType"), QString("4"));
        QCOMPARE(store().values.value("Settings/RefClmtrCommPortNumber"), QString("2"));
    }
};

QTEST_MAIN(TestRefCS2000)
#include "tst_refcs2000.moc"
