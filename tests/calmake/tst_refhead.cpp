// A second head of the line as reference, end to end against a second simulated head on
// "Comm2": identity with its lines off, the stored matrix chosen by number (identity,
// a user file, a blank file, a bad reply, numbers out of range), and the maker's reference
// run of six readings per target through that matrix, garbled readings refused.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modSN_Recognize.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/SysInfo.h"
#include "sim/SimHead.h"
#include "support/RefClmtrSupport.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <array>
#include <cmath>
#include <memory>

namespace {

using namespace refclmtr;
using XYZ = std::array<double, 3>;

SerialPort& Port() { return *MainForm().MSCommRefClmtr; }
FormCalFileMakeGeneral& W() { return FormCalFileMakeGeneralInstance(); }
// Index 0 is never used. Indices 1 to 4 hold the XYZ the simulated head reports while
// geCalTargetColor is 1 to 4. The handler in init uses entry 1 for any other colour.
const XYZ kTarget[5] = {{0, 0, 0}, {95, 100, 108}, {41, 21, 2}, {36, 71, 12}, {18, 7, 95}};
// Row-major 3x3 stored in user file 5. The code under test keeps it 1-based in gdouRefClmtrMatrix,
// so slot k is compared with kMatrix[k-1].
const std::array<double, 9> kMatrix{1.02, 0.01, -0.02, 0.0, 0.98, 0.01, 0.015, 0.0, 1.05};

} // namespace

// Each slot opens the maker against the simulated reference head and waits on globals, widgets and
// the commands the head received. init and cleanup restore the shared state between slots.
class TestRefHead : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Simulated reference head on the second port; commands() lists what it received, in order.
    SimHead* ref = nullptr;
    // Records RTS/DTR changes. It is recreated in init so only the current slot's changes are
    // counted.
    std::unique_ptr<LineRecorder> lines;
    // geCalTargetColor at each N7 the head receives, to check the order and count of readings per
    // target.
    QList<long> readColours;
    MemorySettings& store() { return head->settings(); }

    // The matrix number must be in the settings before OpenMaker reads them. Type 1 is the
    // reference head, as in the link tests' data rows.
    void hookUp(int matrixNo)
    {
        store().values["Settings/giRefClmtrMatrixNo"] = QString::number(matrixNo);
        OpenMaker(store(), 1, kPort);
    }
    // Counts every occurrence of cmd since the last reset, not just the first.
    int count(const QByteArray& cmd) const { return int(ref->commands().count(cmd)); }

private slots:
    // The short countdown tick (5 ms) lets whole reference runs finish inside the 10 and 20 second
    // waits below.
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
        gintCalCountdownTickMs = 5;
        ref = new SimHead;
        QVERIFY2(ref->start(), qPrintable(ref->errorString()));
    }
    // The recorder goes first, then the maker, then the port; the simulated head is deleted before
    // the head it feeds.
    void cleanupTestCase()
    {
        lines.reset();
        CloseMaker();
        Port().setPortOpen(false);
        delete ref;
        delete head;
    }
    // Every slot starts with model Q-10, serial B00054321, file 5 holding kMatrix and file 7
    // erased, so the matrix numbers 0, 5 and 7 give identity, a stored file and a blank file.
    void init()
    {
        store().values.clear();
        head->reset();
        ref->reset();
        ref->setModel("Q-10");
        ref->setSerial("B00054321");
        SimCalFile file;
        file.name = "Ref LCD";
        file.correctionMatrix = kMatrix;
        ref->setUserFile(5, file);
        ref->eraseUserFile(7);
        readColours.clear();
        // On each N7 the handler logs the current target and sets the XYZ the head will report for
        // it.
        ref->setCommandHandler([this](const QByteArray& cmd) {
            if (cmd == "N7") {
                readColours << geCalTargetColor;
                const XYZ& t = kTarget[geCalTargetColor >= 1 && geCalTargetColor <= 4 ? geCalTargetColor : 1];
                ref->setXYZ(t[0], t[1], t[2]);
            }
            return false;
        });
        ResetLink(store(), ref->devicePath());
        lines = std::make_unique<LineRecorder>();
        geVideoSource = 0;
        geToleranceMode = 0;
        gbooFactoryMenusVisible = false;
        // The matrix is reset to identity so a matrix loaded in an earlier slot cannot satisfy the
        // identity checks here.
        gdouRefClmtrMatrix = kIdentityMatrix;
        gstrStartupString = "Q-10   A00012345v01.12aA";
    }
    // The handler is dropped first because a slot's handler can capture a reference to that slot's
    // local variable.
    void cleanup()
    {
        ref->setCommandHandler({});
        lines.reset();
        CloseMaker();
        ResetLinkState();
        Port().setPortOpen(false);
    }

    // Number 0 needs no file request, so P4 is the only command. RTS and then DTR are switched
    // off, slot 0 is named after the factory file, and no message appears.
    void matrixZeroIsTheIdentityAfterTheIdentity()
    {
        ScriptedMessageSink sink;
        hookUp(0);
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
        QCOMPARE(ref->commands(), QList<QByteArray>{"P4"});
        QCOMPARE(lines->changes.size(), 2);
        QCOMPARE(lines->changes[0].line + (lines->changes[0].on ? " on" : " off"), QString("RTS off"));
        QCOMPARE(lines->changes[1].line + (lines->changes[1].on ? " on" : " off"), QString("DTR off"));
        QCOMPARE(W().textRefModelAndSN->text(), gstrRefClmtrModel + "SN#  " + gstrRefClmtrSN);
        QCOMPARE(gstrRefClmtrSN, QString("B00054321"));
        QCOMPARE(gstrRefClmtrTenNames.size(), 200);
        QCOMPARE(gdouRefClmtrMatrix, kIdentityMatrix);
        QCOMPARE(W().textRefClmtrMatrixNumberName->text(), "0:  " + gstrFactoryCalFileName);
        QCOMPARE(sink.count(), 0);
    }

    // A stored file costs exactly one D1 request. Its nine values come back within 1e-3 of kMatrix
    // and its name shows as "5:  Ref LCD".
    void aStoredFileCorrectsTheReadings()
    {
        ScriptedMessageSink sink;
        hookUp(5);
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
        QTRY_VERIFY(W().textRefClmtrMatrixNumberName->text().startsWith("5:  Ref LCD"));
        QCOMPARE(count("D1"), 1);
        for (int k = 1; k <= 9; ++k)
            QVERIFY2(std::fabs(gdouRefClmtrMatrix[k] - kMatrix[k - 1]) < 1e-3, qPrintable(QString::number(k)));
        QCOMPARE(sink.count(), 0);
    }

    // A blank file gives one message, hook-up complete, the identity and number 0. The second half
    // enters step 16 directly with 131 bytes lacking "<". Slot 2 is first set to 0.5, so the
    // identity comparison proves the matrix was reloaded.
    void aBlankFileOrABadReplyLoadsTheIdentity()
    {
        ScriptedMessageSink sink;
        hookUp(7);
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 5000);
        QCOMPARE(sink.texts(), QStringList{"Using Factory Default Value " + gstrFactoryCalFileName + " for a Blank Matrix"});
        QVERIFY(gbooRefClmtrHookupComplete);
        QCOMPARE(gdouRefClmtrMatrix, kIdentityMatrix);
        QCOMPARE(giRefClmtrMatrixNo, 0);
        // A file reply without its "<": the comm-error message, the identity.
        sink.clear();
        gdouRefClmtrMatrix[2] = 0.5;
        gstrRefClmtrReply = QByteArray(131, 'A');
        geRefClmtrNextStep = 16;
        GotRefClmtrCommMsgNowRunNext();
        QCOMPARE(sink.texts(), QStringList{"Comm Error in Getting Matrix. Loading factory default " + gstrFactoryCalFileName + " Cal File."});
        QCOMPARE(gdouRefClmtrMatrix, kIdentityMatrix);
        QVERIFY(gbooRefClmtrHookupComplete);
    }

    void aNumberOutOfRangeAsksForNothing_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("97") << 97;
        QTest::newRow("negative") << -3;
    }
    // For 97 and -3 only P4 goes out. Once the accumulation timer stops, the next 100 ms must add
    // no command, and the hook-up stays incomplete.
    void aNumberOutOfRangeAsksForNothing()
    {
        QFETCH(int, number);
        ScriptedMessageSink sink;
        hookUp(number);
        QTRY_COMPARE_WITH_TIMEOUT(ref->commands(), QList<QByteArray>{"P4"}, 5000);
        QTRY_VERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
        RunFor(100);
        QCOMPARE(ref->commands(), QList<QByteArray>{"P4"});
        QVERIFY(!gbooRefClmtrHookupComplete);
    }

    // A hook-up reply without its echo or its closing is garbage: said, nothing taken from it,
    // nothing asked after it, the hook-up not complete.
    void aGarbledHookupReplyIsSaidAndNotTaken_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("position");   // the byte turned to '#'
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::newRow("start-up string without its echo") << QByteArray("P4") << 1 << QList<QByteArray>{"P4"};
        QTest::newRow("start-up string without its closing") << QByteArray("P4") << 613 << QList<QByteArray>{"P4"};
        QTest::newRow("file request without its echo") << QByteArray("D1") << 2 << QList<QByteArray>{"P4", "D1"};
    }
    // The handler corrupts one byte of the reply to the chosen command. The expected command list
    // shows nothing is sent after the garbled reply, and a garbled P4 leaves the serial number
    // empty.
    void aGarbledHookupReplyIsSaidAndNotTaken()
    {
        QFETCH(QByteArray, command);
        QFETCH(int, position);
        QFETCH(QList<QByteArray>, commands);
        ScriptedMessageSink sink;
        ref->setCommandHandler([this, command, position](const QByteArray& cmd) {
            if (cmd == command)
                ref->corruptNextReply(position, quint8('#'));
            return false;
        });
        hookUp(5);
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 5000);
        QTRY_VERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
        RunFor(100);
        QCOMPARE(sink.texts(), QStringList{"received garbled data from the reference colorimeter"});
        QCOMPARE(ref->commands(), commands);
        QVERIFY(!gbooRefClmtrHookupComplete);
        if (command == "P4")
            QVERIFY(gstrRefClmtrSN.isEmpty());
    }

    // Targets 1 to 4 are read six times each in order, 24 N7 in all. firstSlot gives where each
    // colour's XYZ starts in gRef: colour 1 at 10, 2 at 1, 3 at 4, 4 at 7. For colour 1,
    // t=(95,100,108) gives X = 1.02*95 + 0.01*100 - 0.02*108 = 95.74. The tolerance is 0.2% of the
    // value, or 2e-3 absolute below 1.
    void aReferenceRunReadsSixTimesPerTargetThroughTheMatrix()
    {
        ScriptedMessageSink sink;
        hookUp(5);
        QTRY_VERIFY_WITH_TIMEOUT(W().textRefClmtrMatrixNumberName->text().startsWith("5:"), 5000);
        ref->clearMessages();
        W().btnMeasureTargetsWithRefColorimeter->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), QString("Reference Colorimeter Measurement Completed."), 20000);
        QCOMPARE(count("N7"), 24);
        QList<long> expected;
        for (long c = 1; c <= 4; ++c)
            for (int i = 0; i < 6; ++i)
                expected << c;
        QCOMPARE(readColours, expected);
        const int firstSlot[5] = {0, 10, 1, 4, 7};
        const CalMatrix& M = gdouRefClmtrMatrix;
        for (int c = 1; c <= 4; ++c) {
            const XYZ& t = kTarget[c];
            const double want[3] = {M[1] * t[0] + M[2] * t[1] + M[3] * t[2], M[4] * t[0] + M[5] * t[1] + M[6] * t[2],
                                    M[7] * t[0] + M[8] * t[1] + M[9] * t[2]};
            for (int k = 0; k < 3; ++k)
                QVERIFY2(std::fabs(gRef[firstSlot[c] + k] - want[k]) < 2e-3 * std::max(1.0, want[k]),
                         qPrintable(QString("%1 %2: %3 %4").arg(c).arg(k).arg(gRef[firstSlot[c] + k]).arg(want[k])));
        }
        // A reference run measures with the reference head only, so the unit's measured set stays
        // empty.
        QCOMPARE(gMeasured, CalTargetXYZSet{});
        QCOMPARE(sink.count(), 0);
    }

    // The third reading's reply is corrupted at byte 15. There is one message, no fourth N7 within
    // 200 ms, and both start buttons are enabled again.
    void aGarbledReadingStopsTheRun()
    {
        ScriptedMessageSink sink;
        hookUp(0);
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
        int readings = 0;
        ref->setCommandHandler([this, &readings](const QByteArray& cmd) {
            if (cmd == "N7" && ++readings == 3)
                ref->corruptNextReply(15, '#');
            return false;
        });
        W().btnMeasureTargetsWithRefColorimeter->click();
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 10000);
        QCOMPARE(sink.texts(), QStringList{"received garbled data from the reference colorimeter"});
        RunFor(200);
        QCOMPARE(readings, 3);
        QVERIFY(W().btnMeasureTargetsWithRefColorimeter->isEnabled());
        QVERIFY(W().btnBeginQ_ClmtrMeasAutoSequence->isEnabled());
    }

    // Display type 2 in the settings gives a six-reading run, all sent to the reference head; the
    // unit head's N7 count stays the same.
    void aMonochromeRunReadsWhiteFromTheReferenceHead()
    {
        ScriptedMessageSink sink;
        store().values["Settings/geColorOrMonoDisplayTypeForCal"] = "2";
        hookUp(0);
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
        const int unitReadings = int(head->sim().commands().count("N7"));
        W().btnMeasureTargetsWithRefColorimeter->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), QString("Reference Colorimeter Measurement Completed."), 10000);
        QCOMPARE(count("N7"), 6);
        QCOMPARE(int(head->sim().commands().count("N7")), unitReadings);
        // Y of kTarget[1] is 100, which the handler reports for target 1 or any colour outside 1
        // to 4. The identity matrix leaves it at 100. gRef[2], colour 2's Y, stays 0 because no
        // colour target is read.
        QVERIFY(std::fabs(gRef[11] - 100) < 0.2);
        QCOMPARE(gRef[2], 0.0);
        QCOMPARE(sink.count(), 0);
    }
};

QTEST_MAIN(TestRefHead)
#include "tst_refhead.moc"
