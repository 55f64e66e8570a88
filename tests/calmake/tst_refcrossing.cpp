// The maker's reference run on slow instruments (readings of seconds, commands taken in turn,
// the display's colour changing at every target so a borrowed reading shows) when something
// crosses a reading on its way: the close box, a reply late past the link's time-out, the
// port opened again on the same device. The reply owed is dropped, never taken by the next
// request; the instrument never holds two commands at once; the next run reads each target
// itself. And a line the instrument lets go sooner after a reading's request than it can
// measure, owed to a request the link no longer awaits: no part of the reading.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "calmake/modCommRefClmtr.h"
#include "calmake/modPR650Scan.h"
#include "colour/frmKelvinCalculator.h"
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
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace refclmtr;

enum Crossing { CloseBox, LateReply, PortAgain };
const QString kCompleted = QStringLiteral("Reference Colorimeter Measurement Completed.");
FormCalFileMakeGeneral& W() { return FormCalFileMakeGeneralInstance(); }

// The target on view, as the display shows it when a reading begins.
std::array<double, 3> OnView()
{
    return kRefTarget[geCalTargetColor >= 1 && geCalTargetColor <= 4 ? geCalTargetColor : 1];
}

// A spectrum peaking at the wavelength, each scan its own.
SimPR650::Spectrum Peak(double nm)
{
    SimPR650::Spectrum s{};
    for (int i = 0; i < 101; ++i)
        s[size_t(i)] = 1e-4 + 0.01 * std::exp(-std::pow((380 + 4 * i - nm) / 20, 2));
    return s;
}

// The scan held is the instrument's spectrum: point i (from 1) is its value at 376 + 4i nm,
// times 100000, to the four figures the instrument writes.
bool ScanHeldIs(const SimPR650::Spectrum& s)
{
    for (int i = 1; i <= 101; ++i) {
        const double want = s[size_t(i - 1)] * 100000;
        if (std::fabs(gsinPR650ScanByColour[0][size_t(i)] - want) > 1e-3 * want)
            return false;
    }
    return true;
}

} // namespace

class TestRefCrossing : public QObject, private Bench {
    Q_OBJECT
    RefDevice device = RefDevice::CS2000;
    int readingsHeard = 0;   // reading commands the instrument heard
    int headMostHeld = 0;    // the reference head: commands held at once
    MemorySettings& store() { return head->settings(); }

    QString devicePath() const
    {
        return device == RefDevice::CS2000 ? cs->devicePath() : device == RefDevice::PR650 ? pr->devicePath() : ref->devicePath();
    }
    int mostHeld() const
    {
        return device == RefDevice::CS2000 ? cs->mostHeld() : device == RefDevice::PR650 ? pr->mostHeld() : headMostHeld;
    }
    // Readings per target: the head averages six.
    int perTarget() const { return device == RefDevice::Head ? 6 : 1; }

    void openSlow(RefDevice d)
    {
        device = d;
        readingsHeard = headMostHeld = 0;
        store().values.clear();
        head->reset();
        cs->reset();
        pr->reset();
        ref->reset();
        ref->setModel("Q-10");
        ref->setSerial("B00054321");
        // Slow as on a dim display, each reading of the target on view when it begins.
        cs->setTakesInTurn(true);
        cs->setMeasureMs(1500);
        cs->setDisplay(OnView);
        pr->setMeasureMs(1500);
        pr->setDisplay([] {
            const auto t = OnView();
            const double s = t[0] + t[1] + t[2];
            return std::array<double, 3>{t[0] / s, t[1] / s, t[1]};
        });
        ref->setReplyDelay(250);
        connect(cs, &SimPatGen::bytesReceived, this, [this](const QByteArray& b) { readingsHeard += int(b.count("MEAS,1\r")); });
        connect(pr, &SimPatGen::bytesReceived, this, [this](const QByteArray& b) { readingsHeard += int(b.count("M\r")); });
        ref->setCommandHandler([this](const QByteArray& cmd) {
            if (cmd == "N7") {
                ++readingsHeard;
                // A reply still waiting to go out is a command the head holds besides this one.
                headMostHeld = std::max(headMostHeld, ref->isSending() ? 2 : 1);
                const auto t = OnView();
                ref->setXYZ(t[0], t[1], t[2]);
            }
            return false;
        });

        lines = OpenMakerHookedUp(store(), device, devicePath(), *pr, 1);
    }

    // Until the instrument heard the first reading command of the target and the reading has
    // been on its way a while.
    void waitIntoTheReadingOf(int target)
    {
        const int heard = (target - 1) * perTarget() + 1;
        QTRY_VERIFY_WITH_TIMEOUT(readingsHeard >= heard, 20000);
        RunFor(device == RefDevice::Head ? 100 : 500);
    }

    void hookUpAgain()
    {
        ScriptedMessageSink sink;
        W().TryToConnectRefClmtr();
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 10000);
        if (device == RefDevice::PR650)
            QTRY_VERIFY_WITH_TIMEOUT(gstrRefClmtrSN == QLatin1String("60012345"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!MainForm().tmrCommRefClmtrMsgAccum->isActive(), 10000);
    }

private slots:
    void initTestCase() { QVERIFY(start()); }
    void cleanupTestCase() { stop(); }
    void cleanup()
    {
        disconnect(cs, nullptr, this, nullptr);
        disconnect(pr, nullptr, this, nullptr);
        ref->setCommandHandler({});
        if (gbooFrmCalFileMakeRefClmtrSetupIsOpen)
            RefClmtrSetupInstance().close();
        lines.reset();
        CloseMaker();
        ResetLinkState();
        MainForm().MSCommRefClmtr->setPortOpen(false);
    }

    void aCrossedReadingIsNeverBorrowed_data()
    {
        QTest::addColumn<int>("dev");
        QTest::addColumn<int>("crossing");
        const char* devices[] = {"CS-2000", "PR-650", "second head"};
        const char* crossings[] = {"close box, then a new run at once", "reply late past the time-out",
                                   "port opened again while a reply comes"};
        for (int d = 0; d < 3; ++d)
            for (int c : {CloseBox, LateReply, PortAgain})
                QTest::addRow("%s, %s", devices[d], crossings[c]) << d << c;
    }
    void aCrossedReadingIsNeverBorrowed()
    {
        QFETCH(int, dev);
        QFETCH(int, crossing);
        openSlow(RefDevice(dev));
        if (QTest::currentTestFailed())
            return;
        {
            ScriptedMessageSink sink;
            W().btnMeasureTargetsWithRefColorimeter->click();
            // Red is on view: a reply borrowed from it would show as red in another target.
            waitIntoTheReadingOf(2);
            if (QTest::currentTestFailed())
                return;
            if (crossing == CloseBox) {
                W().close();
                QVERIFY(W().isVisible());   // a run under way: closing ends the run only
                QVERIFY(!gbooCalAutoSequenceOn);
                QCOMPARE(sink.count(), 0);
            } else if (crossing == LateReply) {
                // The link's own clock moved past the reading's time-out; the reply still comes,
                // while the message is open.
                sink.holdEachOpen(2500);
                giRefClmtrTickCount = std::max(giRefClmtrTickCount, 20 * giRefClmtrTimeoutSec);
                QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 5000);
                QVERIFY2(sink.texts()[0].contains("not responding"), qPrintable(sink.texts()[0]));
                RunFor(300);
                QCOMPARE(sink.count(), 1);
            }
        }
        if (crossing == LateReply || crossing == PortAgain)
            hookUpAgain();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!gbooCalAutoSequenceOn);

        // The next run at once: each target read by a request of its own step.
        ScriptedMessageSink sink;
        W().setWindowTitle(QString());
        W().btnMeasureTargetsWithRefColorimeter->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), kCompleted, 30000);
        RunFor(300);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(" | ")));
        VerifyRefTargetsKept(4);
        QVERIFY2(mostHeld() <= 1, qPrintable(QString("the instrument held %1 commands at once").arg(mostHeld())));
    }

    // The PR-650 scans from the setup window; the status is asked in the pause before the scan's
    // request. The instrument takes commands in turn and lets the status go the given time after
    // it heard it: before the scan's request is due, or after. The scan's request waits for the
    // status owed to the earlier request, so that line is never read as part of the scan: the
    // scan is the instrument's own, whole, with no message, and the next scan is right too.
    void aRequestOverOneOnItsWayWaitsForItsReply_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::newRow("PR-650 scan, the status let go before the scan is asked") << 200;
        QTest::newRow("PR-650 scan, the status let go after the scan is due") << 1200;
    }
    void aRequestOverOneOnItsWayWaitsForItsReply()
    {
        QFETCH(int, afterMs);
        openSlow(RefDevice::PR650);
        if (QTest::currentTestFailed())
            return;
        pr->setMeasureMs(SimPR650::kQuickestReadingMs);
        pr->setDisplay({});
        frmCalFileMakeRefClmtrSetup& setup = RefClmtrSetupInstance();
        setup.Form_Load();
        setup.show();
        ScriptedMessageSink sink;
        connect(pr, &SimPatGen::bytesReceived, this, [this, afterMs](const QByteArray& b) {
            if (!b.contains("D120\r"))
                return;
            QTimer::singleShot(afterMs, pr, [this] {
                pr->setHolding(false);
                pr->release();
            });
        });
        pr->setSpectrum(Peak(552));
        setup.BtnPR650_1color_SpectralScan->click();
        QVERIFY(setup.TimerPauseThenSendPR650ScanCmd->isActive());
        pr->setHolding(true);
        setup.btnPR650Code120->click();
        QTRY_VERIFY_WITH_TIMEOUT(gePR650ScanStep == 5 && gbooPR650ScanLoaded, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(!MainForm().tmrCommRefClmtrMsgAccum->isActive(), 3000);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(" | ")));
        QVERIFY(ScanHeldIs(Peak(552)));

        // The next scan, of another spectrum, is its own.
        pr->setSpectrum(Peak(612));
        gbooPR650ScanLoaded = false;
        setup.BtnPR650_1color_SpectralScan->click();
        QTRY_VERIFY_WITH_TIMEOUT(gePR650ScanStep == 5 && gbooPR650ScanLoaded, 8000);
        RunFor(300);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(" | ")));
        QVERIFY(ScanHeldIs(Peak(612)));
        QCOMPARE(pr->commands().count("M5"), 2);
        QVERIFY2(mostHeld() <= 1, qPrintable(QString("the instrument held %1 commands at once").arg(mostHeld())));
    }
};

QTEST_MAIN(TestRefCrossing)
#include "tst_refcrossing.moc"
