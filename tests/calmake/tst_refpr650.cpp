// The PR-650 as reference, end to end against the simulated instrument on "Comm2": the
// RTS wake-up as the serial layer records it, the set-up for nits or lux, the serial
// number, the reading's conversion and the maker's reference run into gRef.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/SysInfo.h"
#include "platform/TimeSeam.h"
#include "sim/SimPR650.h"
#include "support/RefClmtrSupport.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <array>
#include <cmath>
#include <memory>

namespace {

using namespace refclmtr;
using xyY = std::array<double, 3>;

// The reference colorimeter's serial port on the main form; the cleanup steps close it through
// this.
SerialPort& Port() { return *MainForm().MSCommRefClmtr; }
FormCalFileMakeGeneral& W() { return FormCalFileMakeGeneralInstance(); }
// Colour names used to build widget names such as "txtRefRed_x"; target colour c uses entry c - 1.
const QStringList kColours = {"White", "Red", "Green", "Blue"};
// Rows of x, y, Y indexed by target colour 1 to 4 (white, red, green, blue); row 0 only pads the
// index, and the measure handler in init falls back to row 1 for any colour outside 1 to 4.
const xyY kTarget[5] = {{0, 0, 0}, {0.3127, 0.3290, 100}, {0.6400, 0.3300, 21.3}, {0.3000, 0.6000, 71.5}, {0.1500, 0.0600, 7.2}};
// Compared as a whole with what the sink received, so it must match character for character,
// including the CR between its sentences.
const QString kNotResponding =
    "A Reference Colorimeter is specified to be used in the Reference Colorimeter Setup Menu,\r"
    "but the Reference Colorimeter is not responding on its comm port.\r"
    "Please verify that the Refrence Colorimeter is powered on, attached to a comm port,\r"
    "and that a comm port is selected for the Reference Colorimeter in the Reference Colorimeter Setup menu.";

} // namespace

// Each slot runs against one SimPR650 whose RTS input follows the reference port's RTS, so the
// hook-up sees a cable-like wake-up.
class TestRefPR650 : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimPR650* sim = nullptr;
    // Replaced by wireRts; the wake-up test reads its recorded changes, so it must record from
    // before the maker opens.
    std::unique_ptr<LineRecorder> lines;
    QList<QPair<QByteArray, qint64>> received;   // bytes as they reached the instrument, stamped
    // The head's in-memory settings, which init clears before every slot.
    MemorySettings& store() { return head->settings(); }

    // The instrument hears the reference port's RTS line, as a cable would carry it.
    void wireRts(bool wired)
    {
        lines.reset();   // one watcher at a time
        // With wired false the recorder still logs every change, but the instrument never hears
        // RTS and so never wakes; the time-out test relies on this.
        lines = std::make_unique<LineRecorder>([this, wired](const SerialLineChange& c) {
            if (wired && c.port == QLatin1String("MSCommRefClmtr") && c.line == QLatin1String("RTS"))
                sim->rtsChanged(c.on);
        });
    }
    // Opens the maker for instrument type 2 on kPort, then waits up to 5 s for the hook-up flag
    // and, separately, for the serial number that later checks read.
    void hookUp()
    {
        OpenMaker(store(), 2, kPort);
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
        QTRY_VERIFY(!gstrRefClmtrSN.isEmpty());
    }

private slots:
    void initTestCase()
    {
        // The C locale keeps number-to-text conversions fixed, so texts such as "0.3127" compare
        // exactly.
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
        gintCalCountdownTickMs = 5;
        sim = new SimPR650;
        // Every slot needs the simulated instrument, so a failed start stops the whole run here,
        // with the simulator's own error as the message.
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    }
    void cleanupTestCase()
    {
        // The recorder goes first so that closing the maker and the port records nothing into a
        // watcher that outlives the instrument.
        lines.reset();
        CloseMaker();
        Port().setPortOpen(false);
        delete sim;
        delete head;
    }
    void init()
    {
        store().values.clear();
        head->reset();
        sim->reset();
        received.clear();
        // Each chunk that reaches the instrument is stamped for the timing checks. On a measure
        // command, the instrument is loaded with the current target's xyY before it answers, so
        // every reading matches the target asked for.
        connect(sim, &SimPatGen::bytesReceived, this, [this](const QByteArray& bytes) {
            received.append({bytes, TimeSeam::NowMs()});
            if (bytes.startsWith("M\r")) {
                // For example, geCalTargetColor 3 picks {0.30, 0.60, 71.5}, while 0 or 5 picks
                // white's row.
                const xyY& t = kTarget[geCalTargetColor >= 1 && geCalTargetColor <= 4 ? geCalTargetColor : 1];
                sim->setxyY(t[0], t[1], t[2]);
            }
        });
        ResetLink(store(), sim->devicePath());
        // Every slot starts wired; only the time-out slot unplugs RTS.
        wireRts(true);
        geVideoSource = 0;
        geToleranceMode = 0;
        gbooFactoryMenusVisible = false;
        gstrStartupString = "Q-10   A00012345v01.12aA";
    }
    void cleanup()
    {
        // Drops every connection from the simulator to this object, both init's handler and any a
        // slot adds, so none carries into the next slot.
        disconnect(sim, nullptr, this, nullptr);
        lines.reset();
        CloseMaker();
        ResetLinkState();
        Port().setPortOpen(false);
        // Restores nit mode, which the lux slot switches on.
        glngPR650LuxMode = 0;
    }

    // The hook-up must toggle exactly four lines: RTS on, DTR on almost at once, RTS off 90 to 600
    // ms later, and RTS on again 90 to 600 ms after that. The first set-up reaches the instrument
    // about 800 ms after the last RTS rise.
    void wakeUpPulseThenSetUpAndSerialNumber()
    {
        ScriptedMessageSink sink;
        hookUp();
        const QList<SerialLineChange>& c = lines->changes;
        QCOMPARE(c.size(), 4);
        const QStringList order = {c[0].line + (c[0].on ? " on" : " off"), c[1].line + (c[1].on ? " on" : " off"),
                                   c[2].line + (c[2].on ? " on" : " off"), c[3].line + (c[3].on ? " on" : " off")};
        QCOMPARE(order, (QStringList{"RTS on", "DTR on", "RTS off", "RTS on"}));
        // All the wake-up timings are measured from the first RTS rise.
        const qint64 t0 = c[0].ms;
        QVERIFY(c[1].ms - t0 < 20);
        // Timers may fire a little early or, on a loaded machine, late.
        QVERIFY2(c[2].ms - t0 >= 90 && c[2].ms - t0 < 600, qPrintable(QString::number(c[2].ms - t0)));
        QVERIFY2(c[3].ms - c[2].ms >= 90 && c[3].ms - c[2].ms < 600, qPrintable(QString::number(c[3].ms - c[2].ms)));
        QVERIFY(!received.isEmpty());
        QCOMPARE(received.first().first, QByteArray("S01,,,,,,,1\r"));
        const qint64 setup = received.first().second - c[3].ms;
        // 800 ms less a coarse timer's 5 % early, less a millisecond between the two clocks.
        QVERIFY2(setup >= 750 && setup < 1400, qPrintable(QString::number(setup)));
        // The hook-up sends a set-up, one measurement, the set-up again, then "D110"; the serial
        // number checked next is taken as "60012345".
        QCOMPARE(sim->commands(), (QList<QByteArray>{"S01,,,,,,,1", "M", "S01,,,,,,,1", "D110"}));
        QCOMPARE(geRefClmtrType, 2L);
        QCOMPARE(gstrRefClmtrModel, QString("PR-650"));
        QCOMPARE(gstrRefClmtrSN, QString("60012345"));
        QCOMPARE(W().textRefModelAndSN->text(), QString("PR-650  SN# 60012345"));
        QCOMPARE(W().mnuRefCormtrSetup->text(), QString("PR650 set up for nit measurement"));
        QCOMPARE(sink.count(), 0);
    }

    // Lux mode 1 turns both set-ups into "S02"; the instrument then reports set-up mode 2, and the
    // menu text names lux.
    void luxSetsUpTwiceForLux()
    {
        ScriptedMessageSink sink;
        glngPR650LuxMode = 1;
        hookUp();
        QCOMPARE(sim->commands(), (QList<QByteArray>{"S02,,,,,,,1", "M", "S02,,,,,,,1", "D110"}));
        QCOMPARE(sim->setupMode(), 2);
        QCOMPARE(W().mnuRefCormtrSetup->text(), QString("PR650 set up for LUX measurement"));
    }

    // With no wake-up, only the first set-up goes out. The time-out then raises one not-responding
    // message within 5 s, leaves the hook-up incomplete and shows "no comm".
    void withoutThePulseTheTimeOutEndsTheHookup()
    {
        ScriptedMessageSink sink;
        wireRts(false);
        OpenMaker(store(), 2, kPort);
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 5000);
        QCOMPARE(sink.texts(), QStringList{kNotResponding});
        QCOMPARE(sim->commands(), QList<QByteArray>{"S01,,,,,,,1"});
        QVERIFY(!gbooRefClmtrHookupComplete);
        QCOMPARE(W().txtRefClmtrCommPort->text(), QString("no comm"));
    }

    // This handler is added alongside init's one. When the measurement arrives, it makes the reply
    // to the next "S01" end in CR CR without a line feed.
    void aSetUpReplyWithoutLineFeedLeavesTheHookupIncomplete()
    {
        ScriptedMessageSink sink;
        // The second set-up's reply: the first is not looked at.
        connect(sim, &SimPatGen::bytesReceived, this, [this](const QByteArray& bytes) {
            if (bytes.startsWith("M\r"))
                sim->setNextReply("S01,,,,,,,1", "00\r\r");
        });
        OpenMaker(store(), 2, kPort);
        // After three commands and an idle accumulator, another 100 ms passes to show that no
        // "D110" follows and no message appears.
        QTRY_COMPARE_WITH_TIMEOUT(sim->commands().size(), 3, 5000);
        QTRY_VERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
        RunFor(100);
        QVERIFY(!gbooRefClmtrHookupComplete);
        QCOMPARE(sim->commands().size(), 3);   // no "D110"
        QCOMPARE(sink.count(), 0);
    }

    // The parse step is driven by hand. The maker opens on port 0, the hook-up flag is forced, the
    // reply is planted, and step 3 is set before the call.
    void aReadingBecomesXYZ()
    {
        ScriptedMessageSink sink;
        OpenMaker(store(), 2, 0);
        gbooRefClmtrHookupComplete = true;
        geCalTargetColor = 1;
        gstrRefClmtrReply = SimPR650::ReadingReply(0.3127, 0.3290, 100);
        QCOMPARE(gstrRefClmtrReply, QByteArray("00,0,100.00000,.3127,.3290\r\n"));
        geRefClmtrNextStep = 3;
        GotRefClmtrCommMsgNowRunNext();
        // Slots 10 to 12 hold white's XYZ. From x .3127, y .3290 and Y 100: X = xY/y = 95.05, and
        // Z = (1 - x - y)Y/y = 0.3583 × 100 / 0.329 = 108.91.
        QCOMPARE(QString::number(gRef[10], 'f', 2), QString("95.05"));
        QCOMPARE(gRef[11], 100.0);
        QCOMPARE(QString::number(gRef[12], 'f', 2), QString("108.91"));
        QCOMPARE(sink.count(), 0);
        // A y of zero and a non-numeric x each give the bare parse message, and gRef[11] keeps 100
        // from the good reading.
        gstrRefClmtrReply = "00,0,100.00000,.3127,.0000\r\n";
        GotRefClmtrCommMsgNowRunNext();
        gstrRefClmtrReply = "00,0,100.00000,abcde,.3290\r\n";
        GotRefClmtrCommMsgNowRunNext();
        QCOMPARE(sink.texts(), (QStringList{"There was an error parsing the PR-650 data", "There was an error parsing the PR-650 data"}));
        QCOMPARE(gRef[11], 100.0);
    }

    // Only code "00" is a reading; a flagged one (a target too dark, the previous data resent)
    // is reported with its code and not taken.
    void theReadingsCodeIsLookedAt_data()
    {
        // Each row gives the reply to one measurement, the exact messages expected, and the Y that
        // must end up in gRef[11], which is 0 when the reading is refused.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<double>("Y");
        QTest::newRow("00") << QByteArray("00,0,100.00000,.3127,.3290\r\n") << QStringList{} << 100.0;
        QTest::newRow("19") << QByteArray("19,0,100.00000,.3127,.3290\r\n")
                            << QStringList{"The PR-650 reported code 19 with its reading; the reading was not used."} << 0.0;
        QTest::newRow("01") << QByteArray("01,0, 50.00000,.3127,.3290\r\n")
                            << QStringList{"The PR-650 reported code 01 with its reading; the reading was not used."} << 0.0;
        // Garbage in the code's place, or a reading without its closing, is said as garbage.
        QTest::newRow("garbage") << QByteArray("\xFF\xFE,0,100.00000,.3127,.3290\r\n")
                                 << QStringList{"There was an error parsing the PR-650 data: it answered "
                                                "'\\xFF\\xFE,0,100.00000,.3127,.3290'; the reading was not used."}
                                 << 0.0;
        // The figures are intact, but "XY" stands where CR LF should end the reply.
        QTest::newRow("no closing") << QByteArray("00,0,100.00000,.3127,.3290XY")
                                    << QStringList{"There was an error parsing the PR-650 data: it answered "
                                                   "'00,0,100.00000,.3127,.3290XY'; the reading was not used."}
                                    << 0.0;
    }
    // After the hook-up, init's handler is dropped so the scripted reply is not overwritten. gRef
    // and white's x box are emptied so that a reading that is taken shows up.
    void theReadingsCodeIsLookedAt()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, messages);
        QFETCH(double, Y);
        ScriptedMessageSink sink;
        hookUp();
        disconnect(sim, nullptr, this, nullptr);
        geCalTargetColor = 1;
        gRef = {};
        W().txtRefWhite_x->clear();
        sim->setNextReply("M", reply);
        SendRefClmtrMsg("M\r", 28, 30, 3);
        // Two "M" commands are awaited because the hook-up already sent one.
        QTRY_VERIFY_WITH_TIMEOUT(sim->commands().count("M") == 2 && !MainForm().tmrCommRefClmtrMsgAccum->isActive(), 5000);
        RunFor(100);
        QCOMPARE(sink.texts(), messages);
        QCOMPARE(gRef[11], Y);
        // The x box is filled, to four decimals, only when the reading is taken.
        QCOMPARE(W().txtRefWhite_x->text(), Y > 0 ? QString("0.3127") : QString());
    }

    // After the hook-up's four commands, a run must send exactly one "M" per target, and each
    // target's XYZ must land in its own three gRef slots.
    void aReferenceRunReadsEachTargetOnce()
    {
        ScriptedMessageSink sink;
        hookUp();
        sim->clearReceived();
        W().btnMeasureTargetsWithRefColorimeter->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), QString("Reference Colorimeter Measurement Completed."), 20000);
        QCOMPARE(sim->commands().mid(4), (QList<QByteArray>{"M", "M", "M", "M"}));
        // First gRef slot for each target colour: white 10, red 1, green 4, blue 7 (entry 0 only
        // pads the index).
        const int firstSlot[5] = {0, 10, 1, 4, 7};
        for (int c = 1; c <= 4; ++c) {
            const auto [x, y, Y] = kTarget[c];
            // For red, X = 0.64 × 21.3 / 0.33 = 41.31 and Z = 0.03 × 21.3 / 0.33 = 1.936; the
            // tolerances scale with Y.
            QVERIFY(std::fabs(gRef[firstSlot[c]] - x * Y / y) < 1e-3 * Y);
            QVERIFY(std::fabs(gRef[firstSlot[c] + 1] - Y) < 1e-6 * Y);
            QVERIFY(std::fabs(gRef[firstSlot[c] + 2] - (1 - x - y) * Y / y) < 1e-3 * Y);
            QCOMPARE(W().findChild<QLineEdit*>("txtRef" + kColours[c - 1] + "_x")->text(), QString::number(x, 'f', 4));
        }
        // A completed run leaves no measurement pending.
        QVERIFY(!gbooPR650MeasPending);
        QCOMPARE(sink.count(), 0);
    }
};

QTEST_MAIN(TestRefPR650)
#include "tst_refpr650.moc"
