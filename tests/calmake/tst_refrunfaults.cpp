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

#include <QElapsedTimer>
#include <QtTest>
#include <array>
#include <cmath>
#include <memory>

namespace {

using namespace refclmtr;

enum Device { CS2000, PR650, RefHead };
enum Fault { Silent, Vanished, Refusal, Garbage };
enum When { BeforeRun, MidRun, AfterReturn };

SerialPort& Port() { return *MainForm().MSCommRefClmtr; }
FormCalFileMakeGeneral& W() { return FormCalFileMakeGeneralInstance(); }
const QStringList kColours = {"White", "Red", "Green", "Blue"};
const int kFirstSlot[5] = {0, 10, 1, 4, 7};
const QString kCompleted = QStringLiteral("Reference Colorimeter Measurement Completed.");
const QString kNotResponding = QStringLiteral("but the Reference Colorimeter is not responding on its comm port.");

// The reference's X, Y, Z of each target (1 white .. 4 red, green, blue), as every
// instrument is set to read it.
const std::array<double, 3> kTarget[5] = {{0, 0, 0}, {95.05, 100, 108.9}, {41.2, 21.3, 1.9}, {35.8, 71.5, 11.9}, {18.1, 7.2, 95.1}};

long RefType(Device d) { return d == CS2000 ? 4 : d == PR650 ? 2 : 1; }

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

class TestRefRunFaults : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimCS2000* cs = nullptr;
    SimPR650* pr = nullptr;
    SimHead* ref = nullptr;
    std::unique_ptr<LineRecorder> lines;
    Device device = CS2000;
    int readings = 0;            // reading commands the instrument heard since the last arm
    int faultAt = 0;             // the reading command the fault comes with (0: none)
    Fault fault = Silent;
    MemorySettings& store() { return head->settings(); }

    QString devicePath() const
    {
        return device == CS2000 ? cs->devicePath() : device == PR650 ? pr->devicePath() : ref->devicePath();
    }

    // The target the display shows is what the instrument reads.
    void showTarget()
    {
        const auto& t = kTarget[geCalTargetColor >= 1 && geCalTargetColor <= 4 ? geCalTargetColor : 1];
        const double s = t[0] + t[1] + t[2];
        if (device == CS2000)
            cs->setXYZ(t[0], t[1], t[2]);
        else if (device == PR650)
            pr->setxyY(t[0] / s, t[1] / s, t[1]);
        else
            ref->setXYZ(t[0], t[1], t[2]);
    }

    // A reading command reached the instrument: the armed fault comes with the faultAt-th.
    void onReading()
    {
        showTarget();
        if (++readings != faultAt)
            return;
        switch (fault) {
        case Silent:
        case Vanished: break;   // armed with the simulator's own fail-at
        case Refusal:
            if (device == CS2000)
                cs->setNextMeasurementEnd("ER10\r");
            else if (device == PR650)
                pr->setNextReply("M", "19,0,100.00000,.3127,.3290\r\n");
            else
                ref->setErrorByte('E');
            break;
        case Garbage:
            if (device == CS2000)
                cs->setNextReply("MEDR,2,0,01", "OK00,nan,nan,nan,padding...\r");
            else if (device == PR650)
                pr->setNextReply("M", "00,0,#########,#####,#####\r\n");
            else
                ref->corruptNextReply(15, '#');
            break;
        }
    }

    void arm(int at)
    {
        readings = 0;
        faultAt = at;
        if (fault != Silent && fault != Vanished)
            return;
        const auto how = fault == Silent ? SimPatGen::FailAt::Silent : SimPatGen::FailAt::Vanish;
        if (device == CS2000)
            cs->failAtMessage("MEAS,1\r", at, how);
        else if (device == PR650)
            pr->failAtMessage("M\r", at, how);
        else
            ref->failAtCommand("N7", at, fault == Silent ? SimHead::FailAt::Silent : SimHead::FailAt::Vanish);
    }

    // The instrument answers again; a vanished one is plugged in anew under a new path.
    void comeBack()
    {
        faultAt = 0;
        if (device == CS2000) {
            if (fault == Vanished)
                QVERIFY(cs->start());
            cs->resetFaults();
            cs->setMeasureMs(50);
        } else if (device == PR650) {
            if (fault == Vanished)
                QVERIFY(pr->start());
            pr->resetFaults();
        } else {
            if (fault == Vanished)
                QVERIFY(ref->start());
            ref->setSilent(false);
            ref->setErrorByte('0');
        }
        store().values[QStringLiteral("Ports/Comm%1").arg(kPort)] = devicePath();
    }

    // The second target's reading (for the head, its second of six, so a part-read target is
    // there to be forgotten).
    int midRunReading() const { return device == RefHead ? 6 + 2 : 2; }

    void comeBackAndHookUp()
    {
        comeBack();
        if (fault == Silent || fault == Vanished)
            hookUpAgain();
    }

    // The program's own hook-up, as the window's reconnect does it.
    void hookUpAgain()
    {
        ScriptedMessageSink sink;
        W().TryToConnectRefClmtr();
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
        if (device == PR650)
            QTRY_VERIFY(!gstrRefClmtrSN.isEmpty());
        QTRY_VERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
    }

    // Until the one message, advancing the link's own clock past an unanswered reading's
    // time-out once the instrument heard the command it stays silent on.
    void waitForTheMessage(ScriptedMessageSink& sink)
    {
        QElapsedTimer clock;
        clock.start();
        while (sink.count() == 0 && clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (fault == Silent && faultAt > 0 && readings >= faultAt && MainForm().tmrCommRefClmtrMsgAccum->isActive())
                giRefClmtrTickCount = std::max(giRefClmtrTickCount, 20 * giRefClmtrTimeoutSec);
        }
        RunFor(300);   // nothing more follows
    }

    QString reasonOf(Fault f) const
    {
        switch (f) {
        case Silent: return kNotResponding;
        case Vanished: return QStringLiteral("is gone");
        case Refusal:
            return device == CS2000 ? QStringLiteral("ER10") : device == PR650 ? QStringLiteral("code 19")
                                                                              : QStringLiteral("flagged");
        case Garbage:
            return device == CS2000 ? QStringLiteral("could not be read")
                : device == PR650   ? QStringLiteral("error parsing")
                                    : QStringLiteral("garbled");
        }
        return {};
    }
    QString nameOf() const
    {
        // The silent instrument is named as the link's message names it.
        if (fault == Silent)
            return QStringLiteral("Reference Colorimeter");
        return device == CS2000 ? QStringLiteral("CS-2000") : device == PR650 ? QStringLiteral("PR-650")
                                                                             : QStringLiteral("reference colorimeter");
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
        for (int c = 1; c <= 4; ++c) {
            for (int k = 0; k < 3; ++k) {
                const double want = c <= targetsDone ? kTarget[c][k] : 0.0;
                QVERIFY2(std::fabs(gRef[kFirstSlot[c] + k] - want) <= 2e-3 * std::max(1.0, want),
                         qPrintable(QString("target %1, %2: %3, not %4").arg(c).arg(k).arg(gRef[kFirstSlot[c] + k]).arg(want)));
            }
            QCOMPARE(Box("Ref", c, "_x")->text().isEmpty(), c > targetsDone);
        }
        QCOMPARE(gMeasured, CalTargetXYZSet{});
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
                QVERIFY(std::fabs(gRef[kFirstSlot[c] + k] - kTarget[c][k]) <= 2e-3 * std::max(1.0, kTarget[c][k]));
    }

    // One run with the fault on the at-th reading command: one message, the run ended.
    void runFailsAt(int at)
    {
        ScriptedMessageSink sink;
        arm(at);
        W().btnMeasureTargetsWithRefColorimeter->click();
        waitForTheMessage(sink);
        QCOMPARE(sink.count(), 1);
        const QString text = sink.texts().value(0);
        QVERIFY2(text.contains(nameOf()) && text.contains(reasonOf(fault)), qPrintable(text));
        const int perTarget = device == RefHead ? 6 : 1;
        verifyEndedKeeping((at - 1) / perTarget);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
        gintCalCountdownTickMs = 2;
        cs = new SimCS2000;
        pr = new SimPR650;
        ref = new SimHead;
        QVERIFY(cs->start() && pr->start() && ref->start());
    }
    void cleanupTestCase()
    {
        lines.reset();
        CloseMaker();
        Port().setPortOpen(false);
        delete cs;
        delete pr;
        delete ref;
        delete head;
    }
    void cleanup()
    {
        disconnect(cs, nullptr, this, nullptr);
        disconnect(pr, nullptr, this, nullptr);
        ref->setCommandHandler({});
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
        const char* kinds[] = {"silent", "gone", "refusal", "garbage"};
        const char* whens[] = {"before the run", "mid-run", "after it came back"};
        for (int d : {CS2000, PR650, RefHead})
            for (int k : {Silent, Vanished, Refusal, Garbage})
                for (int w : {BeforeRun, MidRun, AfterReturn})
                    QTest::addRow("%s, %s, %s", devices[d], kinds[k], whens[w]) << d << k << w;
    }
    void aFailingReferenceEndsTheRun()
    {
        QFETCH(int, dev);
        QFETCH(int, kind);
        QFETCH(int, when);
        device = Device(dev);
        fault = Fault(kind);
        faultAt = 0;
        store().values.clear();
        head->reset();
        cs->reset();
        cs->setMeasureMs(50);
        pr->reset();
        ref->reset();
        ref->setModel("Q-10");
        ref->setSerial("B00054321");
        ResetLink(store(), devicePath());
        geVideoSource = 0;
        geToleranceMode = 0;
        gbooFactoryMenusVisible = false;
        gdouRefClmtrMatrix = kIdentityMatrix;
        gstrStartupString = "Q-10   A00012345v01.12aA";
        // The PR-650 hears the port's RTS line; every instrument reads the target on view.
        lines = std::make_unique<LineRecorder>([this](const SerialLineChange& c) {
            if (device == PR650 && c.line == QLatin1String("RTS"))
                pr->rtsChanged(c.on);
        });
        connect(cs, &SimPatGen::bytesReceived, this, [this](const QByteArray& b) {
            if (device == CS2000 && b.contains("MEAS,1\r"))
                onReading();
        });
        connect(pr, &SimPatGen::bytesReceived, this, [this](const QByteArray& b) {
            if (device == PR650 && b == "M\r" && gbooPR650MeasPending)
                onReading();
        });
        ref->setCommandHandler([this](const QByteArray& cmd) {
            if (cmd == "N7")
                onReading();
            return false;
        });

        {
            ScriptedMessageSink sink;
            OpenMaker(store(), RefType(device), kPort);
            QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
            if (device == PR650)
                QTRY_VERIFY(!gstrRefClmtrSN.isEmpty());
            QTRY_VERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
        }
        // A good run first, so that what a failed run must not touch holds something.
        runCompletes();
        if (QTest::currentTestFailed())
            return;

        if (when == BeforeRun && fault == Vanished) {
            // Gone while idle: the run does not start, nothing is stashed, cleared or sent.
            const QStringList refBefore = RefTexts(), stashBefore = StashTexts();
            const CalTargetXYZSet gRefBefore = gRef;
            ScriptedMessageSink sink;
            if (device == CS2000)
                cs->vanish();
            else if (device == PR650)
                pr->vanish();
            else
                ref->vanish();
            QTRY_VERIFY_WITH_TIMEOUT(!Port().portOpen(), 5000);
            readings = 0;
            W().btnMeasureTargetsWithRefColorimeter->click();
            RunFor(300);
            QCOMPARE(sink.count(), 1);
            QVERIFY2(sink.texts()[0].contains(nameOf()) && sink.texts()[0].contains("is gone"), qPrintable(sink.texts()[0]));
            QCOMPARE(readings, 0);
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
};

QTEST_MAIN(TestRefRunFaults)
#include "tst_refrunfaults.moc"
