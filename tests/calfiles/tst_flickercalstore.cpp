// The factory flicker calibration window against the simulated head: the erase on
// opening, the ratio grab per range from the live stream, the refusals, and the store of
// the three groups with "T7"-"T9", each followed at once by its frame.
#include "calfiles/modFlashWriteFrame.h"
#include "flicker/frmFFTcal.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFTcal.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

// Drives the factory flicker calibration window against a simulated colorimeter head and checks
// what reaches the wire. Each test opens a fresh window, whose load erases the PC's three ratio
// groups to 1.0. Helpers start the flicker stream: a first click only queues a restart, which the
// test performs by hand. They then change the head's range, wait for the window to refill and grab
// one ratio group. The store tests check T7, T8 and T9, each followed by its packed 128-byte group
// frame, along with refusals that send nothing, a split reply and a head that stops answering.
// Program globals are reset in init and cleanup.
const QString kAllThree = "you need to acquire all three range matrices first.. I did not write to head";

// A group that passes the check: 1.0 at entry 1, rising 4 % an entry.
FFTCalTable RisingGroup(double step = 1.04)
{
    // Entry 0 stays zero and entries 1 to kFFTCalTop follow step^(k-1): with 1.04, entry 1 is 1.0,
    // entry 2 is 1.04 and entry 3 is 1.0816.
    FFTCalTable t{};
    for (int k = 1; k <= kFFTCalTop; ++k)
        t[k] = std::pow(step, k - 1);
    return t;
}

} // namespace

class TestFlickerCalStore : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Created in init and destroyed in cleanup, so every test starts from a window whose load has
    // just erased the tables.
    std::unique_ptr<frmFFTcal> w;
    SimHead& sim() { return head->sim(); }

    void Open()
    {
        // Form_Load is called by hand before show; the opening checks rely on its erase and mode
        // settings being in place.
        w = std::make_unique<frmFFTcal>();
        w->Form_Load();
        w->show();
    }
    // Equal modulation at every whole frequency the 256-sample window resolves.
    void StreamAllFrequencies()
    {
        QList<SimFlickerComponent> c;
        for (int hz = 1; hz <= 127; ++hz)
            c.append({double(hz), 0.05});
        // Every component has the same 0.05 depth, so differences between the grabbed ratios come
        // only from the head's range-dependent damping, which CheckGroupUndoesDamping compares
        // against.
        sim().setFlickerWaveform(30000, c);
    }
    void StartStream()
    {
        // After the erase the program reads the head's tables again (a restart) first.
        QTest::mouseClick(w->StartFFTbtn, Qt::LeftButton);
        // The first click after the erase must not start the stream; it only queues wait-then-run
        // routine 1.
        QVERIFY(!gbooFlickerRunning);
        QCOMPARE(glngWaitThenRunRoutine, 1L);
        // The timer is stopped and the routine cleared so the program's own restart cannot run
        // alongside the one the test performs next.
        MainForm().timWaitThenRun->stop();
        glngWaitThenRunRoutine = 0;
        // The head as the start-up leaves it: tables loaded from its start-up string.
        head->resetForFlicker();
        StreamAllFrequencies();
        // The calibration mode flag is set again before the second click, which must start the
        // stream within five seconds.
        gbooFFTcalModeRunning = true;
        QTest::mouseClick(w->StartFFTbtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(gbooFlickerRunning && sim().isStreamingFlicker(), 5000);
    }
    // Sets the head to a range, lets the window refill, and grabs.
    void GrabAt(int range)
    {
        if (!gbooFlickerRunning)   // the operator starts the stream again when it has stopped
            QTest::mouseClick(w->StartFFTbtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(gbooFlickerRunning && sim().isStreamingFlicker(), 5000);
        // Changing the status byte is how the simulated head reports a new range; the program's
        // range for channel 0 must follow before anything else is awaited.
        sim().setStatusByte(SimHead::statusByteForRange(range));
        QTRY_COMPARE_WITH_TIMEOUT(gintClmtrRange[0], range, 5000);
        const int frames = sim().flickerFramesSent();
        // Twelve more frames after the range change, then the change countdown reaching zero, so
        // the grab uses only samples taken at the new range.
        QTRY_VERIFY_WITH_TIMEOUT(sim().flickerFramesSent() >= frames + 12, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(gintFlickerRangeChangeCountdown[0], 0, 5000);
        QTest::mouseClick(w->btnGrabFlickCal, Qt::LeftButton);
        // The grab click turns ratio use off, sets display mode 0 and raises the one-shot grab
        // flag at once; the stream clears the flag once it has taken the ratios, after which use
        // is back on and the button shows it.
        QVERIFY(!gbooUseFlickerCal);
        QCOMPARE(geFFT_DisplayMode, 0L);
        QVERIFY(gbooGrabOneFlickerCalRatio);
        QTRY_VERIFY_WITH_TIMEOUT(!gbooGrabOneFlickerCalRatio, 5000);
        QVERIFY(gbooUseFlickerCal);
        QVERIFY(w->btnUseFlickerCal->isChecked());
    }
    // The group's ratios undo the head's damping relative to 1 Hz.
    void CheckGroupUndoesDamping(int range)
    {
        // Ranges 2, 4 and 6 use groups 0, 1 and 2 (range 4 is group 1 in ratioBytes), so this
        // reads the group the grab at this range filled.
        const FFTCalTable& g = gdouFFTCalRangeArray[0][FlickerCorrectionGroup(range)];
        QCOMPARE(g[1], 1.0);
        const double at1Hz = sim().flickerCorrectionFactor(range, 1);
        for (int k = 2; k <= 99; ++k) {
            // Entry k is compared with the factor at k-1 Hz over the 1 Hz factor, so entry 2
            // should be 1.0 like entry 1, and entry 11 is the 10 Hz factor over the 1 Hz one; each
            // must agree within 2 %.
            const double want = sim().flickerCorrectionFactor(range, k - 1) / at1Hz;
            QVERIFY2(std::fabs(g[k] / want - 1) < 0.02,
                     qPrintable(QString("range %1 entry %2: %3, want %4").arg(range).arg(k).arg(g[k]).arg(want)));
        }
    }
    void WaitIdle()
    {
        // Both the program's pending reply and the head's own output must be done; the extra 150
        // ms lets trailing events settle before a caller clears the head's log.
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply && !sim().isSending(), 5000);
        RunFor(150);
    }

private slots:
    // One simulated head serves every test; init resets it rather than recreating it.
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase()
    {
        w.reset();
        delete head;
    }
    void init()
    {
        head->resetForFlicker();
        // Zeroes the per-frequency ratios so a grab's result cannot come from an earlier test.
        gdouFlickerCalRatio.fill(0);
        Open();
    }
    void cleanup()
    {
        // Measurement is turned off before the window closes so no stream runs into the next test;
        // the grab flag and link state are cleared because a failing test can leave them set.
        MainForm().TurnOffMeasurementProcess();
        if (w)
            w->close();
        w.reset();
        gbooGrabOneFlickerCalRatio = false;
        ResetLinkState();
    }

    void ratioBytes_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("hi");
        QTest::addColumn<int>("lo");
        // The rows agree with a 16-bit word of 32768 divided by the factor, high byte first: 1.0
        // gives 32768 = 128*256+0, 3.0 gives 10923 = 42*256+171, and 0.25 would give 131072, which
        // is held at 65535, that is 255,255.
        QTest::newRow("1.0") << 1.0 << 128 << 0;
        QTest::newRow("0.25 at the limit") << 0.25 << 255 << 255;
        QTest::newRow("3.0") << 3.0 << 42 << 171;
        // A zero factor is taken as 1e-7, so its word is far past the top and is held at 255,255
        // like 0.25.
        QTest::newRow("0 taken as 1e-7") << 0.0 << 255 << 255;
        QTest::newRow("2.0") << 2.0 << 64 << 0;
    }
    void ratioBytes()
    {
        QFETCH(double, factor);
        QFETCH(int, hi);
        QFETCH(int, lo);
        // Group 1 is the one BuildFlickerCalRatioString(4) packs.
        FFTCalTable& g = gdouFFTCalRangeArray[0][1];
        g = RisingGroup();
        g[7] = factor;
        g[8] = 99;   // even entries are not sent
        const QByteArray data = BuildFlickerCalRatioString(4);
        // 64 two-byte words for the odd entries 1, 3, 5 and on; entry 7 is the fourth word, at
        // bytes 6 and 7.
        QCOMPARE(data.size(), 128);
        QCOMPARE(quint8(data[6]), quint8(hi));
        QCOMPARE(quint8(data[7]), quint8(lo));
        // Entry 1 of a RisingGroup is 1.0, so the first word's high byte is 128.
        QCOMPARE(quint8(data[0]), quint8(128));
        const QByteArray frame = PackFlickerCalRatioBytes(data);
        // The frame wraps the data in braces and appends the flash-write trailer, with nothing
        // changed in between.
        QCOMPARE(frame, "{" + data + "}" + QByteArray(FlashWriteTrailer));
    }

    void openingErasesAndSetsCalibrationMode()
    {
        // All of these are the state Form_Load leaves: calibration signal input on, 256 samples,
        // smoothing and cosine off, display mode 1, ratio use on, and the PC's tables erased to
        // 1.0 with the loaded flag cleared.
        QVERIFY(gbooCalSignalInput);
        QVERIFY(gbooFFTcalModeRunning);
        QCOMPARE(gintFlickerSampleSize, 256);
        QVERIFY(!gbooFlickerSmoothingOn);
        QVERIFY(!gbooFFTcosineOn);
        QCOMPARE(geFFT_DisplayMode, 1L);
        QVERIFY(gbooUseFlickerCal);
        QVERIFY(w->btnUseFlickerCal->isChecked());
        QVERIFY(!gbooFFT_CalArraysLoaded);
        QCOMPARE(gintFlickerRangeLastUsed[0], 100);
        for (const FFTCalTable& g : gdouFFTCalRangeArray[0])
            for (int k = 1; k <= kFFTCalTop; ++k)
                QCOMPARE(g[k], 1.0);
        QCOMPARE(w->txtGotRange2->text(), QString("erased 2"));
        QCOMPARE(w->txtGotRange4->text(), QString("erased 4"));
        QCOMPARE(w->txtGotRange6->text(), QString("erased 6"));
        QVERIFY(w->windowTitle().startsWith("Flicker Calibration  v "));
        // The query button writes the current ratio-use flag into its text box, so it reads true
        // before No Correction is clicked and false after.
        w->btnWhatIsUseFlicker_Click();
        QCOMPARE(w->txt_gbooUseFlicker->text(), QString("true"));
        w->btnNoFlickCorrection->click();
        QVERIFY(!gbooUseFlickerCal);
        w->btnWhatIsUseFlicker_Click();
        QCOMPARE(w->txt_gbooUseFlicker->text(), QString("false"));
        // Closing the window clears both calibration flags again.
        w->close();
        QVERIFY(!gbooCalSignalInput);
        QVERIFY(!gbooFFTcalModeRunning);
    }

    void grabsAtRangesTwoFourSixThenStore()
    {
        // The scripted sink collects every message box text instead of showing it.
        ScriptedMessageSink sink;
        StreamAllFrequencies();
        // The stream is running when this returns, and GrabAt changes range three times without
        // stopping it.
        StartStream();
        for (int range : {2, 4, 6}) {
            GrabAt(range);
            CheckGroupUndoesDamping(range);
        }
        QCOMPARE(w->txtGotRange2->text(), QString("got range 2"));
        QCOMPARE(w->txtGotRange4->text(), QString("got range 4"));
        QCOMPARE(w->txtGotRange6->text(), QString("got range 6"));
        QVERIFY(gbooGotFlickerCalRange2 && gbooGotFlickerCalRange4 && gbooGotFlickerCalRange6);

        // The stream still runs: refused.
        sink.clear();
        QTest::mouseClick(w->btnStoreAllRatios, Qt::LeftButton);
        QCOMPARE(sink.texts(), QStringList{"Store Ratios? Turn off measurement routine first"});
        QCOMPARE(w->Text8->text(), QString("not sent"));

        QTest::mouseClick(w->btnStopFFT, Qt::LeftButton);
        // The head must be idle and its log cleared, so the log below holds only the store's
        // traffic.
        WaitIdle();
        sim().clearMessages();
        sink.clear();
        // The expected frames are built from the PC's groups before the click, so they are exactly
        // what the grabs left.
        const QByteArray g2 = BuildFlickerCalRatioString(2), g4 = BuildFlickerCalRatioString(4),
                         g6 = BuildFlickerCalRatioString(6);
        QTest::mouseClick(w->btnStoreAllRatios, Qt::LeftButton);
        // The status box changes on the click itself, before any reply; the final text appears
        // after the head answers the last frame.
        QCOMPARE(w->Text8->text(), QString("sending T7+data"));
        QTRY_COMPARE_WITH_TIMEOUT(w->Text8->text(), QString("got T9 response"), 5000);
        QCOMPARE(sink.count(), 0);
        const QList<QByteArray> wire = sim().messages();
        // Each command is followed at once by its group's frame, and the next command goes only
        // after that frame.
        const QList<QByteArray> want = {"T7\r", PackFlickerCalRatioBytes(g2) + '\r', "T8\r",
                                        PackFlickerCalRatioBytes(g4) + '\r', "T9\r", PackFlickerCalRatioBytes(g6) + '\r'};
        QCOMPARE(wire, want);
        // 134 bytes: 128 data bytes, two braces, the trailer and the carriage return.
        QCOMPARE(wire[1].size(), 134);
        QCOMPARE(sim().flickerGroupsStored(), 3);
        // The head holds the three groups back to back in range order 2, 4, 6.
        QCOMPARE(sim().flickerCalBlock(), g2 + g4 + g6);
        // What the head now holds reads back as the grabbed factors.
        head->loadFlickerCorrection();
        QVERIFY(VerifyFFTCalArrays(0));
    }

    void grabAtAnOddRangeStoresNothing()
    {
        ScriptedMessageSink sink;
        StreamAllFrequencies();
        StartStream();
        sink.clear();
        const FFTCalGroups before = gdouFFTCalRangeArray[0];
        // A grab at range 3 still passes every step of GrabAt but stores nothing: one message, the
        // groups unchanged, and each label still shows its erase.
        GrabAt(3);
        QCOMPARE(sink.texts(), QStringList{"Range Must be 2,4, or 6. No Array Value Stored."});
        QVERIFY(gdouFFTCalRangeArray[0] == before);
        QCOMPARE(w->txtGotRange2->text(), QString("erased 2"));
        QCOMPARE(w->txtGotRange4->text(), QString("erased 4"));
        QCOMPARE(w->txtGotRange6->text(), QString("erased 6"));
        QVERIFY(!gbooGotFlickerCalRange4);
    }

    void storeRefusals_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("message");
        // Each row sets up one refusal; every row must show exactly one message containing its
        // text, set the status to not sent, and put nothing on the wire.
        QTest::newRow("ranges 2 and 4 only") << 0 << kAllThree;
        QTest::newRow("erased group fails the check") << 1 << QString("The Last Value of the FFT array, Range# 5,6 is");
        QTest::newRow("measuring on") << 2 << QString("Store Ratios? Turn off measurement routine first");
        QTest::newRow("reply timer on") << 3 << QString("the accum timer was still on.. I did not write to head");
    }
    void storeRefusals()
    {
        QFETCH(int, refusal);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        // All groups are made to pass the value check, so only the row's own condition can refuse.
        for (FFTCalTable& g : gdouFFTCalRangeArray[0])
            g = RisingGroup();
        gbooGotFlickerCalRange2 = gbooGotFlickerCalRange4 = true;
        // Only row 0 lacks range 6.
        gbooGotFlickerCalRange6 = refusal != 0;
        if (refusal == 1)
            w->EraseFFTCalArraysInPC(), gbooGotFlickerCalRange2 = gbooGotFlickerCalRange4 = gbooGotFlickerCalRange6 = true;
        if (refusal == 2)
            gbooContinuousMeasure = true;
        if (refusal == 3)
            MainForm().tmrAccumCommMsg->start();
        // A prior text shows that the refusal overwrites the status box.
        w->Text8->setText("old");
        w->btnStoreAllRatios_Click();
        QCOMPARE(sink.count(), 1);
        QVERIFY2(sink.texts()[0].contains(message), qPrintable(sink.texts()[0]));
        QCOMPARE(w->Text8->text(), QString("not sent"));
        if (refusal == 3)
            QVERIFY(!MainForm().tmrAccumCommMsg->isActive());
        // Cleared before the wait, so no measurement traffic reaches the log checked next.
        gbooContinuousMeasure = false;
        RunFor(200);
        QVERIFY(sim().messages().isEmpty());
    }

    void storeWithTablesSetAndSplitReply()
    {
        ScriptedMessageSink sink;
        // Steps 1.035, 1.037 and 1.039 make the three groups differ, so a group sent in the wrong
        // place would show.
        for (int g = 0; g < 3; ++g)
            gdouFFTCalRangeArray[0][g] = RisingGroup(1.035 + 0.002 * g);
        // Factors whose words hold the bytes 125, 123 and 13, which go unchanged.
        FFTCalTable& g = gdouFFTCalRangeArray[0][0];
        g = {};
        // 32768/(125*256+123) is the factor whose word is 125,123 at entry 3, and
        // 32768/(123*256+13) gives 123,13 at entry 5, matching the byte check below.
        const double start[] = {1, 1.01, 32768.0 / (125 * 256 + 123), 1.03, 32768.0 / (123 * 256 + 13), 1.05};
        for (int k = 1; k <= kFFTCalTop; ++k)
            g[k] = k <= 6 ? start[k - 1] : 1.05 * std::pow(1.04, k - 6);
        gbooGotFlickerCalRange2 = gbooGotFlickerCalRange4 = gbooGotFlickerCalRange6 = true;
        sim().splitNextReply(2, 300);   // T7's reply in two pieces
        w->btnStoreAllRatios_Click();
        // Each group's "<0>" is judged, the split one included.
        QTRY_COMPARE_WITH_TIMEOUT(CountOf(sim().commands(), "T9"), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w->Text8->text(), QString("got T9 response"), 5000);
        QCOMPARE(sink.count(), 0);
        // Bytes 2 to 5 of group 0 are entries 3 and 5, the words set above.
        const QByteArray g2 = sim().flickerCalBlock().left(128);
        QCOMPARE(g2.mid(2, 4), QByteArray("\x7D\x7B\x7B\x0D", 4));
        QCOMPARE(sim().flickerGroupsStored(), 3);
        // Six messages mean no command or frame was resent despite the split reply.
        QCOMPARE(sim().messages().size(), 6);
    }

    // The head stores range 2, then falls silent after "T8": every resend repeats "T8" with
    // its frame, and when the link gives up the window says which ranges the head holds, and
    // that range 4, sent unanswered, may be among them.
    void silentAfterT8SaysWhatWasStored()
    {
        ScriptedMessageSink sink;
        for (int g = 0; g < 3; ++g)
            gdouFFTCalRangeArray[0][g] = RisingGroup(1.035 + 0.002 * g);
        gbooGotFlickerCalRange2 = gbooGotFlickerCalRange4 = gbooGotFlickerCalRange6 = true;
        // Taken before the store, so the untouched part of the head's block can be compared
        // afterwards.
        const QByteArray oldBlock = sim().flickerCalBlock();
        const QByteArray g2 = BuildFlickerCalRatioString(2), g4 = BuildFlickerCalRatioString(4);
        // "T8" is taken with its frame each time, and never answered.
        sim().setCommandHandler([this](const QByteArray& cmd) {
            if (cmd != "T8")
                return false;
            // Swallows the 133-byte frame that follows T8 without answering, so the link keeps
            // resending both.
            sim().expectBinary(133, [](const QByteArray&) {});
            return true;
        });
        w->btnStoreAllRatios_Click();
        // Twenty seconds allow for every resend of T8 before the link gives up.
        QTRY_COMPARE_WITH_TIMEOUT(w->Text8->text(), QString("stored: 2; may not have been stored: 4; not stored: 6"), 20000);
        sim().setCommandHandler({});
        const QList<QByteArray> wire = sim().messages();
        QList<QByteArray> want = {"T7\r", PackFlickerCalRatioBytes(g2) + '\r'};
        // The link sends T8 and its frame kClmtrMaxSends times in all; T9 never goes out.
        for (int send = 0; send < kClmtrMaxSends; ++send)
            want << "T8\r" << PackFlickerCalRatioBytes(g4) + '\r';
        QCOMPARE(wire, want);
        // Only group 0 was written; the head's bytes after the first 128 are those it had before.
        QCOMPARE(sim().flickerCalBlock(), g2 + oldBlock.mid(128));
        QCOMPARE(w->Text8->text(), QString("stored: 2; may not have been stored: 4; not stored: 6"));
        // The store ends before the head's silence is reported; what it stored is said once.
        const QString stored("The flicker ratio store stopped. Ranges stored in the head: 2. Range 4 may not have been "
                             "stored: the colorimeter did not confirm it. Ranges not stored: 6.");
        // The summary appears exactly once and is the first message, ahead of any report about the
        // silent link.
        QCOMPARE(sink.texts().count(stored), 1);
        QVERIFY2(sink.texts().first() == stored, qPrintable(sink.texts().join(" | ").left(400)));
    }

    void lookedAt()
    {
        // Setting FFT_CAL_PNG saves a picture of the window for inspection.
        if (qEnvironmentVariableIsSet("FFT_CAL_PNG"))
            w->grab().save(qEnvironmentVariable("FFT_CAL_PNG"));
        // Any overlap or clipped caption listed by the layout check fails the test.
        const QStringList problems = OverlapsAndCutCaptions(w.get(), {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }

    void menuOpensTheWindowModally()
    {
        ScriptedMessageSink sink;
        // The window from init is closed first so the menu creates its own.
        w->close();
        w.reset();
        // Starting at 128 lets the check inside the dialog show that opening sets 256.
        gintFlickerSampleSize = 128;
        bool seen = false;
        OnNextModal([&seen](QWidget* m) {
            // Checked while the modal window is up, since closing clears the calibration signal
            // flag.
            seen = m->inherits("frmFFTcal") && gbooCalSignalInput && gintFlickerSampleSize == 256;
            m->close();
        });
        MainForm().mnuCalFFT_Click();
        QVERIFY(seen);
        QVERIFY(!gbooCalSignalInput);
    }
};

QTEST_MAIN(TestFlickerCalStore)
#include "tst_flickercalstore.moc"
