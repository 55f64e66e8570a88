// The maker's reference run against each simulated reference instrument (CS-2000, PR-650, a
// second head) on "Comm2", with each way the instrument can fail (silent, gone, a refusal,
// garbage) before the run, mid-run and again after it came back: one message naming the
// instrument and the reason, the run ended as Stop ends it, nothing kept that was not
// measured, and the next run completes.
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
#include "sim/SimCS2000.h"
#include "sim/SimHead.h"
#include "sim/SimPR650.h"
#include "support/RefClmtrSupport.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <cmath>
#include <memory>

namespace {

using namespace refclmtr;

constexpr RefDevice CS2000 = RefDevice::CS2000, PR650 = RefDevice::PR650, RefHead = RefDevice::Head;
constexpr RefFault Silent = RefFault::Silent, Vanished = RefFault::Vanished, Refusal = RefFault::Refusal,
                   Garbage = RefFault::Garbage;
enum When { BeforeRun, MidRun, AfterReturn };

SerialPort& Port() { return *MainForm().MSCommRefClmtr; }
FormCalFileMakeGeneral& W() { return FormCalFileMakeGeneralInstance(); }
const QStringList kColours = {"White", "Red", "Green", "Blue"};
const QString kCompleted = QStringLiteral("Reference Colorimeter Measurement Completed.");

QLineEdit* Box(const QString& kind, int colour, const QString& e)
{
    return W().findChild<QLineEdit*>("txt" + kind + kColours[colour - 1] + e);
}

QStringList RefTexts()
{
    QStringList t;
    for (int c = 1; c <= 4; ++c)
        for (const char* e : {"_x", "_y", "_L"})
            t << Box("Ref", c, e)->text();
    return t;
}

QStringList StashTexts()
{
    QStringList t;
    for (QLineEdit* box : W().TextStashRef)
        t << box->text();
    return t;
}

} // namespace

class TestRefRunFaults : public QObject, private Bench {
    Q_OBJECT
    std::unique_ptr<ReferenceFaults> faults;
    MemorySettings& store() { return head->settings(); }

    // The instrument answers again under the port's number.
    void comeBack()
    {
        faults->comeBack();
        store().values[QStringLiteral("Ports/Comm%1").arg(kPort)] = faults->devicePath();
    }

    // The second target's reading (for the head, its second of six, so a part-read target is
    // there to be forgotten).
    int midRunReading() const { return faults->device == RefHead ? 6 + 2 : 2; }

    void comeBackAndHookUp()
    {
        comeBack();
        if (faults->fault == Silent || faults->fault == Vanished)
            hookUpAgain();
    }

    // The program's own hook-up, as the window's reconnect does it.
    void hookUpAgain()
    {
        ScriptedMessageSink sink;
        W().TryToConnectRefClmtr();
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
        if (faults->device == PR650)
            QTRY_VERIFY(!gstrRefClmtrSN.isEmpty());
        QTRY_VERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
    }

    // The run ended as Stop ends it: the targets read whole before the fault kept, none after.
    void verifyEndedKeeping(int targetsDone)
    {
        QVERIFY(!gbooCalAutoSequenceOn);
        QVERIFY(W().FrameData->isVisible());
        QVERIFY(W().mnuFile->menuAction()->isVisible());
        QVERIFY(W().btnMeasureTargetsWithRefColorimeter->isEnabled());
        QVERIFY(W().btnBeginQ_ClmtrMeasAutoSequence->isEnabled());
        QVERIFY(!W().windowTitle().contains("Countdown"));
        QVERIFY(!W().tmrTimeAfterColorChange->isActive());
        QVERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
        QVERIFY(!gbooCS2000MeasPending && !gbooPR650MeasPending);
        VerifyRefTargetsKept(targetsDone);
        QCOMPARE(gMeasured, CalTargetXYZSet{});
    }

    // The instruments back to their start, the in-use one with the fault named (not yet armed),
    // and the maker opened for it on the display type (1 colour, 2 monochrome), hooked up.
    void openMakerOn(RefDevice device, RefFault fault, int displayType)
    {
        store().values.clear();
        head->reset();
        cs->reset();
        cs->setMeasureMs(50);
        pr->reset();
        ref->reset();   // its command handler too: the faults' comes after
        ref->setModel("Q-10");
        ref->setSerial("B00054321");
        faults = std::make_unique<ReferenceFaults>(*cs, *pr, *ref);
        faults->device = device;
        faults->fault = fault;
        lines = OpenMakerHookedUp(store(), device, faults->devicePath(), *pr, displayType);
    }

    void runCompletes()
    {
        ScriptedMessageSink sink;
        W().setWindowTitle(QString());
        W().btnMeasureTargetsWithRefColorimeter->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), kCompleted, 20000);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(" | ")));
        for (int c = 1; c <= 4; ++c)
            for (int k = 0; k < 3; ++k)
                QVERIFY(std::fabs(gRef[RefTargetSlot(c) + k] - kRefTarget[c][k]) <= 2e-3 * std::max(1.0, kRefTarget[c][k]));
    }

    // One run with the fault on the at-th reading command: one message, the run ended.
    void runFailsAt(int at)
    {
        ScriptedMessageSink sink;
        faults->arm(faults->fault, at);
        W().btnMeasureTargetsWithRefColorimeter->click();
        WaitForTheMessage(sink, *faults);
        QCOMPARE(sink.count(), 1);
        const QString text = sink.texts().value(0);
        QVERIFY2(text.contains(faults->name()) && text.contains(faults->reason()), qPrintable(text));
        verifyEndedKeeping((at - 1) / faults->perTarget());
    }

private slots:
    void initTestCase() { QVERIFY(start()); }
    void cleanupTestCase() { stop(); }
    void cleanup()
    {
        faults.reset();
        lines.reset();
        CloseMaker();
        ResetLinkState();
        Port().setPortOpen(false);
    }

    void aFailingReferenceEndsTheRun_data()
    {
        QTest::addColumn<int>("dev");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("when");
        const char* devices[] = {"CS-2000", "PR-650", "second head"};
        // A short reply: whole, but shorter than awaited (the head's replies have one length).
        const char* kinds[] = {"silent", "gone", "refusal", "garbage", "short reply"};
        const char* whens[] = {"before the run", "mid-run", "after it came back"};
        for (int d = 0; d < 3; ++d)
            for (int k = 0; k < 5; ++k)
                for (int w : {BeforeRun, MidRun, AfterReturn})
                    if (!(RefDevice(d) == RefHead && RefFault(k) == RefFault::ShortReply))
                        QTest::addRow("%s, %s, %s", devices[d], kinds[k], whens[w]) << d << k << w;
    }
    void aFailingReferenceEndsTheRun()
    {
        QFETCH(int, dev);
        QFETCH(int, kind);
        QFETCH(int, when);
        openMakerOn(RefDevice(dev), RefFault(kind), 1);
        if (QTest::currentTestFailed())
            return;
        // A good run first, so that what a failed run must not touch holds something.
        runCompletes();
        if (QTest::currentTestFailed())
            return;

        if (when == BeforeRun && faults->fault == Vanished) {
            // Gone while idle: the run does not start, nothing is stashed, cleared or sent.
            const QStringList refBefore = RefTexts(), stashBefore = StashTexts();
            const CalTargetXYZSet gRefBefore = gRef;
            ScriptedMessageSink sink;
            faults->vanish();
            QTRY_VERIFY_WITH_TIMEOUT(!Port().portOpen(), 5000);
            W().btnMeasureTargetsWithRefColorimeter->click();
            RunFor(300);
            QCOMPARE(sink.count(), 1);
            QVERIFY2(sink.texts()[0].contains(faults->name()) && sink.texts()[0].contains("is gone"), qPrintable(sink.texts()[0]));
            QCOMPARE(faults->readings, 0);
            QCOMPARE(RefTexts(), refBefore);
            QCOMPARE(StashTexts(), stashBefore);
            QCOMPARE(gRef, gRefBefore);
            QVERIFY(!gbooCalAutoSequenceOn);
            QVERIFY(W().FrameData->isVisible());
            QVERIFY(W().btnMeasureTargetsWithRefColorimeter->isEnabled());
        } else {
            runFailsAt(when == BeforeRun ? 1 : midRunReading());
        }
        if (QTest::currentTestFailed())
            return;
        comeBackAndHookUp();
        if (when == AfterReturn) {
            runFailsAt(midRunReading());
            if (QTest::currentTestFailed())
                return;
            comeBackAndHookUp();
        }
        runCompletes();
    }

    // A monochrome display's reference run reads white once and ends as a colour run does: the
    // data frame and every button back, white kept and nothing else, no message.
    void aMonochromeRunReadsWhiteAndEnds_data()
    {
        QTest::addColumn<int>("dev");
        QTest::newRow("CS-2000") << int(CS2000);
        QTest::newRow("PR-650") << int(PR650);
        QTest::newRow("second head") << int(RefHead);
    }
    void aMonochromeRunReadsWhiteAndEnds()
    {
        QFETCH(int, dev);
        openMakerOn(RefDevice(dev), Silent, 2);
        if (QTest::currentTestFailed())
            return;
        ScriptedMessageSink sink;
        W().btnMeasureTargetsWithRefColorimeter->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), kCompleted, 20000);
        RunFor(300);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(" | ")));
        QCOMPARE(faults->readings, faults->perTarget());
        verifyEndedKeeping(1);
    }
};

QTEST_MAIN(TestRefRunFaults)
#include "tst_refrunfaults.moc"
