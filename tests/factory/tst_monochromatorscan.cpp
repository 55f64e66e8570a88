// The monochromator scan window: the monochromator and power-meter links against their
// simulators (pseudo-terminals on the virtual clock), the head under test through the
// program's head link and the simulated head, the settings and the grid file.
#include "factory/frmMonochromatorScan.h"
#include "colour/modLoadCIE_XYZ_forMonochromator.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/TextGrid.h"
#include "platform/TimeSeam.h"
#include "sim/SimHead.h"
#include "sim/SimMonochromator.h"
#include "sim/SimOpticalPowerMeter.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

namespace {

// Encodes a double in the head's four-byte float form by normalising the magnitude into [0.5, 1)
// and counting the exponent. Example: 3 halves to 1.5 (e=1), then to 0.75 (e=2), so the bytes are
// 0, 2, 0xC0, 0x00, because 0.75 * 65536 = 49152 = 0xC000, and 49152 / 65536 * 2^2 = 3.
QByteArray Float4(double v)
{
    // Sign byte, exponent, 16-bit fraction: v = fraction / 65536 * 2^exponent.
    if (v == 0)
        return QByteArray(4, '\0');
    // The sign goes in its own byte, so the loops only ever see the magnitude.
    const bool negative = v < 0;
    double m = std::fabs(v);
    int e = 0;
    // Halving while the value is at least 1 raises the exponent by one each time, so 8 takes four
    // steps to reach 0.5 and gives e=4.
    while (m >= 1) {
        m /= 2;
        ++e;
    }
    // Doubling while the value is below 0.5 lowers the exponent, so 0.1 ends at 0.8 with e=-3.
    while (m < 0.5) {
        m *= 2;
        --e;
    }
    // With m in [0.5, 1), the fraction lies in the upper half of the 16-bit range.
    const int frac = int(std::lround(m * 65536));
    QByteArray b;
    b += char(negative ? 1 : 0);
    // Only the low byte of the exponent is kept, so a negative exponent wraps: -3 becomes 0xFD.
    b += char(e & 0xFF);
    b += char(frac >> 8);
    b += char(frac & 0xFF);
    return b;
}

// Builds the head's reply to "P1": the tag, the model-and-serial text space-padded to 128
// characters, and the "<0>" ending. The hook-up test expects the window to show the first seven
// characters as the model and the rest as the serial.
QByteArray P1Reply(const QByteArray& modelAndSerial = "Q-10   A00012345")
{
    // leftJustified pads short text and leaves longer text whole, so a record over 128 characters
    // would lengthen the reply.
    return "P1" + modelAndSerial.leftJustified(128, ' ') + "<0>";
}

// Builds the reply to "Q0": nine encoded floats (36 bytes), padded with zero bytes to 128, between
// the tag and "<0>".
QByteArray Q0Reply(const std::array<double, 9>& m)
{
    QByteArray record;
    for (double v : m)
        record += Float4(v);
    return "Q0" + record.leftJustified(128, '\0') + "<0>";
}

// Row-major: entries 0, 4 and 8 are the diagonal, which the hook-up test reads as elements 1, 5
// and 9 of the window's one-based arrays.
constexpr std::array<double, 9> kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

} // namespace

// Qt runs each private slot in declaration order, with init before and cleanup after each one. The
// head fixture and both simulators live across all slots, while the window and the message sink
// are rebuilt for each.
class TestMonochromatorScan : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Answers on a pseudo-terminal whose path is mapped to port 3; it is restarted by init if a
    // slot stopped it.
    SimMonochromator* mono = nullptr;
    // Reads its beam from the monochromator simulator, so its current follows the wavelength the
    // monochromator was moved to.
    SimOpticalPowerMeter* opm = nullptr;
    // Records each message the window would show and hands out queued answers; it is replaced in
    // init, so counts start from zero.
    std::unique_ptr<ScriptedMessageSink> sink;
    // The window under test; cleanup destroys it before the sink.
    std::unique_ptr<frmMonochromatorScan> w;
    // What the simulated head returns for "Q0"; a slot may change it before a hook-up, and init
    // restores the identity.
    std::array<double, 9> headMatrix = kIdentity;
    // What the simulated head returns for "P1"; init restores it.
    QByteArray headRecord = "Q-10   A00012345";

    // The settings store belongs to the head fixture: values are what the window reads and saves,
    // and writes logs each save, so a slot can count them.
    MemorySettings& settings() { return head->settings(); }
    void MapInstruments()
    {
        // Ports 3 and 4 lead to the simulators; port 9 leads to a path with no device, so opening
        // it fails.
        settings().values["Ports/Comm3"] = mono->devicePath();
        settings().values["Ports/Comm4"] = opm->devicePath();
        settings().values["Ports/Comm9"] = "/nonexistent/ttyNone";
    }
    // The window reads the two port numbers from settings when it loads, so they must be written
    // before Form_Load. The defaults 3 and 4 match MapInstruments.
    void Load(const QString& monoPort = "3", const QString& opmPort = "4")
    {
        settings().values["Settings/gMonochromatorCommPortNo"] = monoPort;
        settings().values["Settings/gOPMCommPortNo"] = opmPort;
        w = std::make_unique<frmMonochromatorScan>();
        w->Form_Load();
    }
    // Loaded with both instruments hooked up; logs emptied.
    void LoadHookedUp()
    {
        Load();
        // Hook-up runs on the virtual clock and, as the hook-up slot shows, starts only after 250
        // ms, so the clock must be advanced for it.
        QVERIFY(TimeSeam::AdvanceUntil(
            [this] { return w->btnConnectMonochromatorComm->text() == "Monochr OK" && w->btnConnectOPMComm->text() == "OPM OK"; },
            5000));
        // Clearing the logs leaves only the commands of the slot's own actions for comparison.
        mono->clearLog();
        opm->clearLog();
    }
    // Both accumulation timers stopped means neither link is waiting for a reply; slots use this
    // as "everything has settled".
    bool LinksIdle() const { return !w->TimerMonochromatorMsgAccum->isActive() && !w->TimerOPM_MsgAccum->isActive(); }
    // Types the wavelength and presses the set button, then runs the virtual clock for up to 60 s
    // until both links are idle. A refused entry sends nothing, so the wait ends at once.
    void MoveTo(const QString& nm)
    {
        w->Text_nm->setText(nm);
        w->btnSetToThis_nm->click();
        TimeSeam::AdvanceUntil([this] { return LinksIdle(); }, 60000);
    }
    void HeadAnswersRecords()
    {
        // The handler reads headRecord and headMatrix when each command arrives, so a value
        // changed after this call still reaches the next reply.
        head->sim().setCommandHandler([this](const QByteArray& cmd) {
            if (cmd == "P1")
                head->sim().sendReply(P1Reply(headRecord));
            else if (cmd == "Q0")
                head->sim().sendReply(Q0Reply(headMatrix));
            else
                return false;
            // Returning false for any other command leaves that command to the simulator's own
            // handling.
            return true;
        });
    }
    // The head's link runs on the wall clock.
    bool WaitHead(const std::function<bool()>& done, int realMs = 20000)
    {
        // The head's timers run on real time, so this polls with qWait, letting events and timers
        // run. It returns done() once more, so a wait that ran out reads as false in QVERIFY.
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < realMs)
            QTest::qWait(5);
        return done();
    }

private slots:
    void initTestCase()
    {
        // The head fixture is built before the virtual clock is switched on, and the instrument
        // simulators after it.
        head = new HeadOnComm1;
        TimeSeam::UseVirtualClock(true);
        mono = new SimMonochromator;
        opm = new SimOpticalPowerMeter;
        // The meter's reading follows the light the monochromator sends out, which the bench-light
        // slot checks against the spectrum.
        opm->setBeam(mono);
        QVERIFY(mono->start());
        QVERIFY(opm->start());
    }
    // Teardown runs in reverse: the simulators go first, then the virtual clock and the fixed wall
    // time set by the grid-file slot, and the head last.
    void cleanupTestCase()
    {
        delete opm;
        delete mono;
        TimeSeam::UseVirtualClock(false);
        SetFixedClock(QDateTime());
        delete head;
    }
    void init()
    {
        head->reset();
        // A slot may make a simulator vanish, so it is started again before it is reset.
        if (!mono->isRunning())
            QVERIFY(mono->start());
        if (!opm->isRunning())
            QVERIFY(opm->start());
        mono->reset();
        opm->reset();
        // Settings are emptied and the ports remapped, so each slot starts as a first run with the
        // instruments still reachable on 3 and 4.
        settings().values.clear();
        settings().writes.clear();
        MapInstruments();
        headMatrix = kIdentity;
        headRecord = "Q-10   A00012345";
        HeadAnswersRecords();
        // The window keeps state in globals that outlive it. Clearing the serial lets the
        // closed-window slot see that it stays empty, and the 400–500 nm flag is returned to No.
        gstrUUT_SN.clear();
        gbooMark400_500nmZero = false;
        sink = std::make_unique<ScriptedMessageSink>();
    }
    void cleanup()
    {
        w.reset();
        sink.reset();
        // Dropping the head handler stops replies from reaching a window that no longer exists.
        head->sim().setCommandHandler({});
        // 25 s is past the longest link time-out any slot expects (20000 ms), so late replies land
        // before the next slot starts.
        TimeSeam::Advance(25000);  // whatever a simulator still had to say
    }

    void firstStartOpensNothingAndClosingSavesTheSixKeys()
    {
        // With no stored keys, every box takes its default and port 0 means "open nothing".
        settings().values.clear();
        w = std::make_unique<frmMonochromatorScan>();
        w->Form_Load();
        QVERIFY(gbooFrmMonochromatorScanIsOpen);
        QCOMPARE(w->TextBeginScan_nm->text(), QString("350"));
        QCOMPARE(w->TextEndScan_nm->text(), QString("750"));
        QCOMPARE(w->TextStepsize->text(), QString("20"));
        QCOMPARE(w->TextMonochromatorComm->text(), QString("0"));
        QCOMPARE(w->TextOPMComm->text(), QString("0"));
        QCOMPARE(w->TextGrat1Correction->text(), QString("0.2 nm"));
        QCOMPARE(w->TextGrat2Correction->text(), QString("-1.2 nm"));
        QVERIFY(w->btnClr400_500nmNo->isChecked());
        // Two seconds is well past the 250 ms hook-up delay, so a port that was going to open
        // would have opened by now.
        TimeSeam::Advance(2000);
        QVERIFY(!w->MSCommMonochromator->portOpen());
        QVERIFY(!w->MSCommOPM->portOpen());
        QCOMPARE(sink->texts(), QStringList{});
        w->TextStepsize->setText("4");
        // The Yes button sets the 400–500 nm flag, which is saved as the text "True".
        w->btnClr400_500nmYes->click();
        w->Form_Unload();
        QVERIFY(!gbooFrmMonochromatorScanIsOpen);
        QCOMPARE(settings().values.value("Settings/gMonochromatorCommPortNo"), QString("0"));
        QCOMPARE(settings().values.value("Settings/gOPMCommPortNo"), QString("0"));
        QCOMPARE(settings().values.value("Settings/TextBeginScan_nm"), QString("350"));
        QCOMPARE(settings().values.value("Settings/TextEndScan_nm"), QString("750"));
        QCOMPARE(settings().values.value("Settings/TextStepsize"), QString("4"));
        QCOMPARE(settings().values.value("Settings/gbooMark400_500nmZero"), QString("True"));
        // Exactly six writes: each of the six keys is saved once on unload, and nothing else is
        // written.
        QCOMPARE(settings().writes.size(), 6);
    }

    void hookupAfter250msBothInstrumentsOk()
    {
        Load();
        // At 200 ms, still before the hook-up delay, neither simulator has received anything.
        TimeSeam::Advance(200);
        QVERIFY(mono->log().isEmpty());
        QVERIFY(opm->log().isEmpty());
        QVERIFY(TimeSeam::AdvanceUntil([this] { return w->btnConnectOPMComm->text() == "OPM OK"; }, 3000));
        QVERIFY(TimeSeam::AdvanceUntil([this] { return w->btnConnectMonochromatorComm->text() == "Monochr OK"; }, 3000));
        QCOMPARE(mono->commands(), QList<QByteArray>{"WAVE?"});
        QCOMPARE(opm->commands(), QList<QByteArray>{"DATA?"});
        // Both instruments are asked in the same virtual millisecond, at 250 ms or later.
        QCOMPARE(mono->log().first().atMs, opm->log().first().atMs);
        QVERIFY(mono->log().first().atMs >= 250);
        QCOMPARE(w->MSCommOPM->lineRecord().settings, QString("4800,n,8,1"));
        QCOMPARE(w->MSCommMonochromator->lineRecord().settings, QString("9600,n,8,1"));
        QCOMPARE(sink->texts(), QStringList{});
        w->Form_Unload();
        // Ports that opened are saved as the numbers in use.
        QCOMPARE(settings().values.value("Settings/gMonochromatorCommPortNo"), QString("3"));
        QCOMPARE(settings().values.value("Settings/gOPMCommPortNo"), QString("4"));
        QVERIFY(!w->MSCommMonochromator->portOpen());
    }

    void moveSequence_data()
    {
        QTest::addColumn<QString>("nm");
        QTest::addColumn<QList<QByteArray>>("expected");
        // Each move opens the shutter, picks the grating and filter, moves, then reads back. Up to
        // 504 nm grating 1 is used and its 0.2 nm correction is subtracted (504 gives 503.800);
        // above 504 grating 2's -1.2 nm makes the sent value 1.2 higher (504.01 gives 505.210).
        // Filter 1 serves up to 670 nm and filter 2 above it.
        QTest::newRow("550") << "550" << QList<QByteArray>{"SHUTTER O", "GRAT 2", "FILTER 1", "GOWAVE 551.200", "WAVE?"};
        QTest::newRow("504") << "504" << QList<QByteArray>{"SHUTTER O", "GRAT 1", "FILTER 1", "GOWAVE 503.800", "WAVE?"};
        QTest::newRow("504.01") << "504.01"
                                << QList<QByteArray>{"SHUTTER O", "GRAT 2", "FILTER 1", "GOWAVE 505.210", "WAVE?"};
        QTest::newRow("670") << "670" << QList<QByteArray>{"SHUTTER O", "GRAT 2", "FILTER 1", "GOWAVE 671.200", "WAVE?"};
        QTest::newRow("670.5") << "670.5"
                               << QList<QByteArray>{"SHUTTER O", "GRAT 2", "FILTER 2", "GOWAVE 671.700", "WAVE?"};
        QTest::newRow("450") << "450" << QList<QByteArray>{"SHUTTER O", "GRAT 1", "FILTER 1", "GOWAVE 449.800", "WAVE?"};
        QTest::newRow("600") << "600" << QList<QByteArray>{"SHUTTER O", "GRAT 2", "FILTER 1", "GOWAVE 601.200", "WAVE?"};
        QTest::newRow("1000 before a scan")
            << "1000" << QList<QByteArray>{"SHUTTER O", "GRAT 2", "FILTER 2", "GOWAVE 1001.200", "WAVE?"};
    }
    void moveSequence()
    {
        QFETCH(QString, nm);
        QFETCH(QList<QByteArray>, expected);
        LoadHookedUp();
        MoveTo(nm);
        QCOMPARE(mono->commands(), expected);
        QCOMPARE(sink->texts(), QStringList{});
        // Mode 4 is what a manual move leaves behind, the same value checked after a scan ends.
        QCOMPARE(w->MonochromatorScanMode, 4L);
        // Each command went only after the reply to the one before: the move's own time first.
        const auto& log = mono->log();
        // Times must strictly increase, because each command waits for the reply to the one before
        // it.
        for (int i = 1; i < log.size(); ++i)
            QVERIFY(log[i].atMs > log[i - 1].atMs);
        // The read-back after GOWAVE (index 3) waits at least as long as the simulator needs to
        // move from its starting 500 nm to where it ended.
        QVERIFY(log[4].atMs - log[3].atMs >= SimMonochromator::MoveMs(mono->wave() - 500));
        QVERIFY(mono->shutterOpen());
        // The simulator's light is at the wavelength typed, not at the corrected value sent.
        QCOMPARE(mono->lightNm(), nm.toDouble());
        QVERIFY(w->TextMonochromatorResponse->text().contains("+chr(13)+chr(10) ;     "));
    }

    void movesAgainstTheScanRange_data()
    {
        QTest::addColumn<QString>("nm");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("gowave");
        QTest::addColumn<double>("targetOpen");
        // These rows bound the tolerance at the range edges. 349.995 is close enough to 350 to
        // move there with the shutter open (349.995 - 0.2 = 349.795). 349.98 is not, so the move
        // goes to 350 (349.800 sent) with the shutter shut and no open target. 750.01 is still
        // accepted.
        QTest::newRow("349.995 opens there") << "349.995" << QByteArray("SHUTTER O") << QByteArray("GOWAVE 349.795")
                                             << 349.995;
        QTest::newRow("349.98 shuts at 350") << "349.98" << QByteArray("SHUTTER C") << QByteArray("GOWAVE 349.800")
                                             << 0.0;
        QTest::newRow("750.01 still inside") << "750.01" << QByteArray("SHUTTER O") << QByteArray("GOWAVE 751.210")
                                             << 750.01;
    }
    void movesAgainstTheScanRange()
    {
        QFETCH(QString, nm);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, gowave);
        QFETCH(double, targetOpen);
        LoadHookedUp();
        // The range globals are set directly, as a finished diode scan would leave them.
        gdouMinScan_nm = 350;
        gdouMaxScan_nm = 750;
        MoveTo(nm);
        QCOMPARE(mono->commands().value(0), first);
        QCOMPARE(mono->commands().value(3), gowave);
        QCOMPARE(w->douTargetOpen_nm, targetOpen);
        QCOMPARE(sink->texts(), QStringList{});
    }

    void moveAboveTheRangeSendsNothing_data()
    {
        QTest::addColumn<double>("max");
        QTest::addColumn<QString>("nm");
        QTest::newRow("750.05 over 750") << 750.0 << "750.05";
        QTest::newRow("1000.05 before a scan") << 1000.0 << "1000.05";
    }
    void moveAboveTheRangeSendsNothing()
    {
        QFETCH(double, max);
        QFETCH(QString, nm);
        LoadHookedUp();
        // A minimum below each maximum keeps the entry under test from being refused on the low
        // side.
        gdouMinScan_nm = max == 750 ? 350 : 200;
        gdouMaxScan_nm = max;
        // A sentinel value: a refused move must leave the set wavelength unchanged.
        w->douMonochromatorSet_nm = 123;
        MoveTo(nm);
        QCOMPARE(sink->texts(), QStringList{"nm must be < gdouMaxScan_nm"});
        QVERIFY(mono->commands().isEmpty());
        QCOMPARE(w->douMonochromatorSet_nm, 123.0);
    }

    void wrongEchoOrLongReplyTimesOutOnTick400()
    {
        LoadHookedUp();
        // The simulator answers GOWAVE with a different echo. The window treats this as an
        // inadequate reply and reports it after its 20000 ms time-out.
        mono->setWrongEcho("GOWAVE", "GOWAVE 551.000");
        MoveTo("550");
        QCOMPARE(sink->count(), 1);
        const QString text = sink->texts().value(0);
        QVERIFY(text.startsWith("Inadequate Response from Monochromator.\r\r"));
        QVERIFY(text.contains("The Comm Port (Comm Port# 3) is OK, but..\r"));
        QVERIFY(text.contains("Comm Timeout: 20000 milliseconds.\r"));
        QVERIFY(text.contains("Response: GOWAVE 551.000\n\r"));
        QVERIFY(text.endsWith("Response Length: 15 chrs."));
        // After a bad echo, no read-back follows the move.
        QCOMPARE(mono->commands().size(), 4);  // no "WAVE?" after it

        sink->clear();
        mono->clearLog();
        // A WAVE? reply of 17 characters also counts as inadequate.
        mono->setWaveReplyLength(17);
        const qint64 sentAt = TimeSeam::NowMs();
        MoveTo("450");
        QCOMPARE(sink->count(), 1);
        QVERIFY(sink->texts().value(0).contains("Comm Timeout: 20000 milliseconds."));
        QVERIFY(sink->texts().value(0).endsWith("Response Length: 17 chrs."));
        // The message comes within the 20000 ms time-out, plus 100 ms for ticks, of the last
        // command the simulator logged.
        QVERIFY(TimeSeam::NowMs() - mono->log().last().atMs <= 20000 + 100);
        QVERIFY(TimeSeam::NowMs() > sentAt);
    }

private:
    // A reference diode scan over a few points, as its button starts one.
    void StartShortDiodeScan()
    {
        // 500 to 508 by 4 gives three points: 500, 504 and 508.
        w->TextBeginScan_nm->setText("500");
        w->TextEndScan_nm->setText("508");
        w->TextStepsize->setText("4");
        w->MonochromatorScanMode = 1;
        w->BeginScan();
        QCOMPARE(w->TextDone->text(), QString("Working"));
    }

private slots:
    // A fault of either instrument ends the scan as "Halt" does, with one message; the next
    // scan completes.
    void scanEndsOnAnInstrumentFault_data()
    {
        // Each row injects one fault and gives the text the single message must start with.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("garbled meter reply") << "meter"
                                             << "The OPM's reply is no number: 1.2#4X67E-0?\r\r"
                                                "error in subroutine OPM_ReadingGotSoProcessIt.";
        // The meter's overflow value is no reading.
        QTest::newRow("meter overflow") << "overflow"
                                        << "The OPM answered its overflow value +9.900000E+37: the current is past its "
                                           "range and was not read.";
        QTest::newRow("wrong GOWAVE echo") << "echo" << "Inadequate Response from Monochromator.";
    }
    void scanEndsOnAnInstrumentFault()
    {
        QFETCH(QString, fault);
        QFETCH(QString, said);
        LoadHookedUp();
        if (fault == "meter")
            opm->setFixedReply(QByteArray("1.2#4X67E-0?"));
        else if (fault == "overflow")
            opm->setFixedReply(QByteArray("+9.900000E+37"));
        else
            mono->setWrongEcho("GOWAVE", "GOWAVE 9");
        StartShortDiodeScan();
        // The wait runs until the message is shown and both links are idle; the extra 25 s then
        // checks that no second message follows.
        QVERIFY(TimeSeam::AdvanceUntil([this] { return sink->count() > 0 && LinksIdle(); }, 60'000));
        TimeSeam::Advance(25'000);
        QCOMPARE(sink->count(), 1);
        QVERIFY2(sink->texts().value(0).startsWith(said), qPrintable(sink->texts().value(0)));
        QCOMPARE(w->TextDone->text(), QString("Abandoned"));
        // An abandoned scan ends in mode 4, the same as after a manual move.
        QCOMPARE(w->MonochromatorScanMode, 4L);

        // Removing the meter's fixed reply lets the second scan run to its end with no message.
        opm->setFixedReply(std::nullopt);
        sink->clear();
        StartShortDiodeScan();
        QVERIFY(TimeSeam::AdvanceUntil([this] { return w->TextDone->text() != "Working" && LinksIdle(); }, 120'000));
        QVERIFY2(sink->texts().isEmpty(), qPrintable(sink->texts().join(" | ")));
        QCOMPARE(w->TextDone->text(), QString("Done with Ref Diode"));
    }

    void meterReplyOf11CharactersTimesOutAfter20Ticks()
    {
        LoadHookedUp();
        // A 9-character value plus CR LF is 11 characters, which the link does not take as a whole
        // reply, so it waits out the meter's 1000 ms time-out.
        opm->setFixedReply(QByteArray("-1.234E-6"));  // 9 + CR LF
        qint64 shownAt = -1;
        ScriptedMessageSink::Answer a;
        // whileOpen records the virtual time at which the message box appears.
        a.whileOpen = [&shownAt] { shownAt = TimeSeam::NowMs(); };
        sink->queue(a);
        const qint64 sentAt = TimeSeam::NowMs();
        w->btnGetOPM_Data->click();
        TimeSeam::AdvanceUntil([this] { return LinksIdle(); }, 5000);
        QCOMPARE(sink->count(), 1);
        const QString text = sink->texts().value(0);
        QVERIFY(text.startsWith("Inadequate Response from OPM.\r\r"));
        QVERIFY(text.contains("(Comm Port# 4)"));
        QVERIFY(text.contains("Comm Timeout: 1000 milliseconds."));
        QVERIFY(text.endsWith("Response Length: 11 chrs."));
        // The message appears exactly at the time-out: 1000 ms after the click on the virtual
        // clock.
        QCOMPARE(shownAt - sentAt, 1000);
        QCOMPARE(w->TextOPMTimeEllapsed->text(), QString("1.000"));
    }

    void singleMeterReadings_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        const QString bad = "error in subroutine OPM_Single_ReadingGotSoProcessIt.";
        // Readings are shown in micro-units: -1.500000E-06 times 1e6 gives -1.5. Surrounding
        // spaces do not stop a 17-character reply from parsing. Text that is not a number,
        // infinity and the meter's ±9.9E+37 overflow value all leave the box empty with a message,
        // and the overflow message also suggests the range select.
        QTest::newRow("-1.5") << QByteArray("-1.500000E-06") << "-1.5" << QString();
        QTest::newRow("17 characters") << QByteArray("  -2.500000E-06  ") << "-2.5" << QString();
        QTest::newRow("not a number") << QByteArray("Err -222 data") << "" << bad;
        QTest::newRow("infinity") << QByteArray("inf         ") << "" << bad;
        const QString overflow = "The OPM answered its overflow value %1: the current is past its range and was not "
                                 "read. Perhaps the OPM Range Select needs to be adjusted.\r\r" + bad;
        QTest::newRow("overflow") << QByteArray("+9.900000E+37") << "" << overflow.arg("+9.900000E+37");
        QTest::newRow("negative overflow") << QByteArray("-9.9000E+37 ") << "" << overflow.arg("-9.9000E+37");
    }
    void singleMeterReadings()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        LoadHookedUp();
        // The box is cleared first, so an empty result shows that a rejected reading wrote
        // nothing.
        w->TextOPM_Data->clear();
        opm->setFixedReply(reply);
        w->btnGetOPM_Data->click();
        TimeSeam::AdvanceUntil([this] { return LinksIdle(); }, 5000);
        QCOMPARE(w->TextOPM_Data->text(), shown);
        QCOMPARE(sink->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    }

    void meterReplyAcrossTwoTicksIsReadWhole()
    {
        LoadHookedUp();
        // The first 12 characters just before a tick, the rest just after: read at 12
        // characters it would be a million times too much.
        opm->setFixedReply(QByteArray("-1.234567E-06"));
        // The delay and the split put the reply's first 12 characters just before a tick and the
        // rest after it.
        opm->setReplyDelayMs(35);
        opm->splitNextReply(12, 20);
        w->btnGetOPM_Data->click();
        TimeSeam::AdvanceUntil([this] { return LinksIdle(); }, 5000);
        QCOMPARE(sink->texts(), QStringList{});
        QCOMPARE(w->TextOPM_Data->text(), QString("-1.234567"));
        QVERIFY(w->TextOPM_Response->text().endsWith("  -1.234567E-06\r\n"));
        // Without its line end, a reply is taken once a tick brings nothing more.
        opm->setReplyDelayMs(0);
        opm->setFixedReply(QByteArray("-2.000000E-06"));
        // Cutting the reply at 13 characters drops its CR LF, so only a tick that brings nothing
        // more can end it.
        opm->cutNextReply(13);
        w->btnGetOPM_Data->click();
        TimeSeam::AdvanceUntil([this] { return LinksIdle(); }, 5000);
        QCOMPARE(w->TextOPM_Data->text(), QString("-2"));
        QCOMPARE(sink->texts(), QStringList{});
        // The second argument says whether the last tick added nothing. A reply ending in CR LF is
        // complete either way, and a reply without it is complete only when that flag is set. A
        // 9-character value with CR LF stays incomplete even with the flag set.
        QVERIFY(frmMonochromatorScan::MeterReplyComplete("-1.234567E-06\r\n", false));
        QVERIFY(!frmMonochromatorScan::MeterReplyComplete("-1.234567E-0", false));
        QVERIFY(frmMonochromatorScan::MeterReplyComplete("-1.234567E-0", true));
        QVERIFY(!frmMonochromatorScan::MeterReplyComplete("-1.234E-6\r\n", true));
    }

    void theMeterReadsTheBenchLight()
    {
        LoadHookedUp();
        MoveTo("550");
        w->btnGetOPM_Data->click();
        TimeSeam::AdvanceUntil([this] { return LinksIdle(); }, 5000);
        // The meter's current is the negative of the bench spectrum times the reference diode's
        // calibration at 550 nm, plus the simulator's dark current, shown times 1e6. It is
        // compared with a relative tolerance of 1e-5.
        const double expected = (-BenchSpectrum(550) * RefDiodeCalAt(550) + SimOpticalPowerMeter::kDarkAmps) * 1e6;
        QVERIFY(std::fabs(w->TextOPM_Data->text().toDouble() - expected) < 1e-5 * std::fabs(expected));
        QCOMPARE(RefDiodeCalAt(300), 0.06029);
        // Calibration is interpolated linearly between table points 10 nm apart: 305 nm lies
        // halfway from 0.06029 to 0.07634, which gives 0.068315. Below 300 nm it is 0.
        QCOMPARE(RefDiodeCalAt(305), 0.06029 + (0.07634 - 0.06029) * 5 / 10);
        QCOMPARE(RefDiodeCalAt(1100), 0.06874);
        QCOMPARE(RefDiodeCalAt(299), 0.0);
    }

    void portBoxesAndClosedPorts_data()
    {
        QTest::addColumn<QString>("monoBox");
        QTest::addColumn<QString>("opmBox");
        QTest::addColumn<QStringList>("messages");
        // Port 0 opens nothing and says nothing. Non-digit text, port 9 with no device, and
        // out-of-range numbers each give one message per instrument.
        QTest::newRow("zero stays silent") << "0" << "0" << QStringList{};
        QTest::newRow("x3") << "x3" << "x3"
                            << QStringList{"Invalid characters in the Monochromator Comm port choice box.",
                                           "Invalid characters in the Reference Comm port choice box."};
        QTest::newRow("no device for 9")
            << "9" << "9"
            << QStringList{"That Monochromator Port Number is not available.", "That OPM Port Number is not available."};
        QTest::newRow("out of range") << "40" << "-2"
                                      << QStringList{"That Monochromator Port Number is not available.",
                                                     "That OPM Port Number is not available."};
    }
    void portBoxesAndClosedPorts()
    {
        QFETCH(QString, monoBox);
        QFETCH(QString, opmBox);
        QFETCH(QStringList, messages);
        Load(monoBox, opmBox);
        // The boxes are filled again after loading, so the hook-up that fires within the next
        // second reads them.
        w->TextMonochromatorComm->setText(monoBox);
        w->TextOPMComm->setText(opmBox);
        TimeSeam::Advance(1000);
        QCOMPARE(sink->texts(), messages);
        sink->clear();
        w->btnAskWave->click();
        w->btnGetOPM_Data->click();
        // With both ports closed, each send is refused at once with a message; no clock advance is
        // needed.
        QCOMPARE(sink->texts(), (QStringList{"Monochromator Port Not Open, cannot send Msg.",
                                             "OPM Port Not Open, cannot send Msg."}));
        w->Form_Unload();
        // A number the port cannot take leaves the recorded one; a failed open records 0.
        QCOMPARE(settings().values.value("Settings/gMonochromatorCommPortNo"), monoBox == "40" ? monoBox : "0");
    }

    void nmBoxAndAskWave()
    {
        LoadHookedUp();
        // Non-numeric text is refused before anything is sent.
        MoveTo("abc");
        QCOMPARE(sink->texts(), QStringList{"Invalid chr in nm box."});
        QVERIFY(mono->commands().isEmpty());
        w->btnAskWave->click();
        TimeSeam::AdvanceUntil([this] { return LinksIdle(); }, 5000);
        QCOMPARE(mono->commands(), QList<QByteArray>{"WAVE?"});
        // The simulator starts at 500 nm, so its first read-back shows 500.000.
        QVERIFY(w->TextMonochromatorResponse->text().startsWith("   500.000 nm+chr(13)+chr(10) ;     "));
    }

    // Its port is gone, not "OK, but..": the message says so at once.
    void vanishedMonochromatorSaysItsPortIsNotOpen()
    {
        LoadHookedUp();
        w->Text_nm->setText("600");
        w->btnSetToThis_nm->click();
        // The device disappears right after the move starts. Within 900 ms the link reports a
        // closed port instead of waiting out its 20000 ms time-out.
        mono->vanish();
        QVERIFY(TimeSeam::AdvanceUntil([this] { return LinksIdle(); }, 900));
        QCOMPARE(sink->texts(), QStringList{"Monochromator Port Not Open, cannot send Msg."});
    }

    void testFrameFoldsAndOpens()
    {
        Load("0", "0");
        // These four controls sit below the fold and are hidden while the frame is folded.
        const QList<QWidget*> belowFold = {w->btnSetToThis_nm, w->btnAskWave, w->btnGetOPM_Data, w->btnHideTestFrame};
        auto shown = [&belowFold] {
            int n = 0;
            for (QWidget* c : belowFold)
                n += c->isHidden() ? 0 : 1;
            return n;
        };
        // Folded, the frame ends exactly where the first hidden control begins.
        QCOMPARE(w->FrameTest->height(), w->btnSetToThis_nm->y());
        QCOMPARE(shown(), 0);
        QVERIFY(!w->Text_nm->isHidden());
        // A click 4 px in from the frame's top-right corner opens it.
        QTest::mouseClick(w->FrameTest, Qt::LeftButton, {}, QPoint(w->FrameTest->width() - 4, 4));
        // Opened, the frame reaches down to the bottom edge of the hide button.
        QCOMPARE(w->FrameTest->height(), w->btnHideTestFrame->geometry().bottom() + 1);
        QCOMPARE(shown(), 4);
        w->btnHideTestFrame->click();
        QCOMPARE(w->FrameTest->height(), w->btnSetToThis_nm->y());
        QCOMPARE(shown(), 0);
    }

    void layoutFoldedAndOpen()
    {
        Load("0", "0");
        w->show();
        // Screenshots are saved only when the screenshot folder variable is set; the layout checks
        // run either way.
        if (!qEnvironmentVariableIsEmpty("OLVAN_SHOT_DIR"))
            w->grab().save(qEnvironmentVariable("OLVAN_SHOT_DIR") + "/monochromator_folded.png");
        // An empty joined list means no widgets overlap and no caption is cut, whether the frame
        // is folded or open.
        QCOMPARE(OverlapsAndCutCaptions(w.get(), {}).join('|'), QString());
        w->FrameTest_Click();
        QCOMPARE(OverlapsAndCutCaptions(w.get(), {}).join('|'), QString());
        if (!qEnvironmentVariableIsEmpty("OLVAN_SHOT_DIR"))
            w->grab().save(qEnvironmentVariable("OLVAN_SHOT_DIR") + "/monochromator_open.png");
    }

    // ---- The head under test ----

    void hookupReadsModelSerialAndInvertsTheMatrix()
    {
        // Ports 0 keep the instruments out of the way; the head is reached through its own link.
        Load("0", "0");
        w->btnHookupQColorimeter->click();
        // Element 9 of the inverted matrix is the last to be filled, so once it has text the whole
        // hook-up is done.
        QVERIFY(WaitHead([this] { return !w->TextInvertedFactoryMatrix[9]->text().isEmpty(); }));
        QCOMPARE(w->textUUT_Model->text(), QString("Q-10   "));
        QCOMPARE(w->strUUT_Model, QString("Q-10   "));
        QCOMPARE(w->textUUT_SN->text(), QString("A00012345"));
        QCOMPARE(gstrUUT_SN, QString("A00012345"));
        // The arrays are one-based, 1 to 9, row-major. The grid holds the inverted matrix in
        // column 0, rows 8 to 16, under its label in row 7.
        for (int i = 1; i <= 9; ++i) {
            const QString one = (i == 1 || i == 5 || i == 9) ? "1.000000" : "0.000000";
            QCOMPARE(w->TextAMatrixFromHead[i]->text(), one);
            QCOMPARE(w->TextInvertedFactoryMatrix[i]->text(), one);
            QCOMPARE(w->MSFlexGrid->TextMatrix(i + 7, 0), one);
        }
        QCOMPARE(w->MSFlexGrid->TextMatrix(7, 0), QString("Factory Matrix:"));
        // "Hello" means the hook-up alone started no scan.
        QCOMPARE(w->TextDone->text(), QString("Hello"));  // no scan after a plain hook-up
        QCOMPARE(sink->texts(), QStringList{});
    }

    void inverseOfAGeneralMatrix()
    {
        Load("0", "0");
        // Entry 0 is unused; entries 1 to 9 form the rows [2 0 1], [1 3 0], [0 1 4], whose
        // determinant is 2·12 - 0 + 1·1 = 25, so the inverse exists.
        w->douUUTFactoryMatrix = {0, 2, 0, 1, 1, 3, 0, 0, 1, 4};
        w->InvertUUTFactoryMatrix();
        // M x inverse = identity.
        const auto& m = w->douUUTFactoryMatrix;
        const auto& v = w->douUUTFactoryMatrixInverse;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                double s = 0;
                for (int k = 0; k < 3; ++k)
                    s += m[size_t(3 * r + k + 1)] * v[size_t(3 * k + c + 1)];
                QVERIFY(std::fabs(s - (r == c ? 1 : 0)) < 1e-12);
            }
    }

    void singularMatrixGivesTheMessageAndZeros()
    {
        Load("0", "0");
        // The first two rows are equal, so the determinant is 0 and no inverse exists.
        headMatrix = {1, 2, 3, 1, 2, 3, 4, 5, 7};
        w->btnHookupQColorimeter->click();
        QVERIFY(WaitHead([this] { return !w->TextInvertedFactoryMatrix[9]->text().isEmpty(); }));
        QCOMPARE(sink->texts(), QStringList{"cannot invert this  Q Colorimeter  Factory Matrix"});
        for (int i = 1; i <= 9; ++i)
            QCOMPARE(w->TextInvertedFactoryMatrix[i]->text(), QString("0.000000"));
        // The matrix read from the head is still shown; element 6 is row 2, column 3, which is 3.
        QCOMPARE(w->TextAMatrixFromHead[6]->text(), QString("3.000000"));
    }

    void scanQColorimeterClearsFirstAndEndsInBeginScan()
    {
        Load("0", "0");
        // The diode-scan entries at (0,1) and (3,2) must survive the clearing, while the head's
        // entries at (3,5) and (12,0) must not.
        w->MSFlexGrid->SetTextMatrix(0, 1, "diode");
        w->MSFlexGrid->SetTextMatrix(3, 2, "0.1234");
        w->MSFlexGrid->SetTextMatrix(3, 5, "old");
        w->MSFlexGrid->SetTextMatrix(12, 0, "old");
        gsinUUTColorMatrix[4] = 7;
        w->textUUT_SN->setText("old");
        head->sim().setSilent(true);
        // Yes answers the question about scanning with no diode scan done yet; the sink is then
        // cleared so later checks see only the link's messages.
        sink->queue(vbYes);  // no diode scan yet: scan anyway
        w->btnQColorimeterScan->click();
        sink->clear();
        // Cleared before the head answers.
        QCOMPARE(w->textUUT_SN->text(), QString());
        QCOMPARE(gsinUUTColorMatrix[4], 0.0);
        QCOMPARE(w->MSFlexGrid->TextMatrix(3, 5), QString());
        QCOMPARE(w->MSFlexGrid->TextMatrix(12, 0), QString());
        QCOMPARE(w->MSFlexGrid->TextMatrix(0, 1), QString("diode"));
        QCOMPARE(w->MSFlexGrid->TextMatrix(3, 2), QString("0.1234"));
        // A silent head: the link reports it, and no scan starts.
        QVERIFY(WaitHead([this] { return sink->count() > 0 && !gbooWaitingForClmtrReply; }, 30000));
        QCOMPARE(w->TextDone->text(), QString("Hello"));
        QCOMPARE(w->MonochromatorScanMode, 4L);
        sink->clear();
        head->sim().setSilent(false);
        // Resetting the head fixture is followed by a fresh install of the record handler, as init
        // does.
        head->reset();
        HeadAnswersRecords();
        sink->queue(vbYes);
        w->btnQColorimeterScan->click();
        // The scan begins (its headers written) and, no monochromator being on a port, ends
        // at its first move as "Stop Meas." ends it instead of waiting for good.
        QVERIFY(WaitHead([this] { return w->TextDone->text() == "Abandoned"; }));
        QCOMPARE(w->MSFlexGrid->TextMatrix(3, 0), QString("Q SN:"));
        QCOMPARE(w->MonochromatorScanMode, 4L);
        // Exactly one closed-port message, and it is the last shown.
        QCOMPARE(sink->countContaining("Port Not Open"), 1);
        QCOMPARE(sink->texts().last(), QString("Monochromator Port Not Open, cannot send Msg."));
        QCOMPARE(w->textUUT_SN->text(), QString("A00012345"));
    }

    // "Scan Q Colorimeter" pressed as soon as "Done with Ref Diode" shows, while the
    // monochromator (taking commands in turn) still moves back to the start: the head scan
    // waits for that move, then begins, with no time-out said.
    void headScanPressedDuringTheReturnWaitsForIt()
    {
        LoadHookedUp();
        w->TextBeginScan_nm->setText("350");
        w->TextEndScan_nm->setText("750");
        // 350 to 750 by 100 gives five points.
        w->TextStepsize->setText("100");
        w->MonochromatorScanMode = 1;
        w->BeginScan();
        QVERIFY(TimeSeam::AdvanceUntil([this] { return w->TextDone->text() == "Done with Ref Diode"; }, 600'000));
        QVERIFY(w->TimerMonochromatorMsgAccum->isActive());   // on its way back, 400 nm
        // Log entries from this index on are the ones sent after the diode scan finished.
        const qsizetype atDone = mono->log().size();
        w->btnQColorimeterScan->click();
        // The head's records come on the wall clock, the move still under way.
        QVERIFY(WaitHead([this] {
            return head->sim().commands().contains("Q0") && !gbooWaitingForClmtrReply && !w->textUUT_SN->text().isEmpty();
        }));
        RunFor(100);   // the matrix taken, the scan asked to begin
        // The failure text carries the status box and every message, so a failed wait shows why.
        QVERIFY2(TimeSeam::AdvanceUntil([] { return gbooWaitingForClmtrReply && geResponseCascadeStep == 42; }, 60'000),
                 qPrintable(w->TextDone->text() + " | " + sink->texts().join(" | ")));
        QVERIFY(WaitHead([this] { return head->sim().commands().contains("N5"); }));
        // Two more virtual seconds give a wrongly raised time-out the chance to appear before the
        // sink is checked.
        TimeSeam::Advance(2000);
        QVERIFY2(sink->texts().isEmpty(), qPrintable(sink->texts().join(" | ")));
        QCOMPARE(w->TextDone->text(), QString("Working"));
        // The head scan's first command went out once the return's last answer was in.
        QList<QByteArray> after;
        for (qsizetype i = atDone; i < mono->log().size(); ++i)
            after << mono->log().at(i).line;
        // The head scan's first monochromator command is SHUTTER C. It must follow the return
        // move's single read-back directly, so the scan never cut into the move.
        const qsizetype firstOfScan = after.indexOf("SHUTTER C");
        QVERIFY2(firstOfScan > 0, qPrintable(QString::fromLatin1(after.join(" | "))));
        QCOMPARE(after.at(firstOfScan - 1), QByteArray("WAVE?"));
        QCOMPARE(int(after.mid(0, firstOfScan).count("WAVE?")), 1);
        // Halting stops the running scan before cleanup tears the window down.
        w->btnHaltOPM_Data_Click();
    }

    void hookupReplyForAClosedWindowIsDropped()
    {
        // No window exists here: cleanup destroyed the last one and this slot builds none.
        QVERIFY(!frmMonochromatorScan::Instance());
        gbooFrmMonochromatorScanIsOpen = false;
        // The head's P1 and Q0 replies are fed straight into the response cascade at the steps
        // that handle them, as if they had arrived.
        gstrAccumCommMsg[0] = P1Reply();
        geResponseCascadeStep = 80;
        RunAfterGotResponseCascade();
        geResponseCascadeStep = 81;
        gstrAccumCommMsg[0] = Q0Reply(kIdentity);
        RunAfterGotResponseCascade();
        // With the window closed, the replies change nothing: no serial is stored, no message is
        // shown and no further command goes to the head.
        QCOMPARE(gstrUUT_SN, QString());
        QCOMPARE(sink->texts(), QStringList{});
        QVERIFY(head->sim().commands().isEmpty());
    }

    // ---- The grid file ----

    void proposedNameAndCancel()
    {
        Load("0", "0");
        // A fixed wall time makes the proposed name predictable: date and time to the minute, the
        // serial, then three two-digit fields that read 00 while nothing is set.
        SetFixedClock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 31)));
        gstrUUT_SN = "A00012345";
        ScriptedFileDialog dialog;
        dialog.queueCancel();
        w->btnSaveGridToExcel->click();
        QCOMPARE(dialog.asked().size(), 1);
        const QString proposed = dialog.asked().value(0).proposedPath;
        QCOMPARE(QFileInfo(proposed).fileName(), QString("2024_03_05___09_07_A00012345 00 00 00"));
        QCOMPARE(QDir::cleanPath(QFileInfo(proposed).absolutePath()), QDir::cleanPath(DataPath("Monochromator Scans")));
        // Proposing a name also creates the scans folder if it was missing.
        QVERIFY(QFileInfo(DataPath("Monochromator Scans")).isDir());
        QCOMPARE(dialog.asked().value(0).filter, QString("Tab Delimited Text Files (*.xls*)"));
        QCOMPARE(sink->texts(), QStringList{});
        // What the head said of its serial cannot lead the file elsewhere.
        gstrUUT_SN = QString("A/0\\1") + QChar(9) + "2345";
        w->douBestMismatchX = 0.034;
        w->douBestMismatchY = 0.125;
        // With mismatches 0.034 and 0.125, the first two fields become "03" and "012".
        QCOMPARE(w->ProposedGridFileName(), QString("2024_03_05___09_07_A_0_1_2345 03 012 00"));
    }

    void gridFileWrittenWithATabAfterEveryCell()
    {
        Load("0", "0");
        const QString folder = DataPath("Monochromator Scans");
        // The folder is rebuilt empty, so no earlier file makes a save ask about overwriting.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        w->MSFlexGrid->SetRows(3);
        w->MSFlexGrid->SetCols(4);
        w->MSFlexGrid->SetTextMatrix(0, 1, "sn A1");
        w->MSFlexGrid->SetTextMatrix(2, 3, "0.12345");
        ScriptedFileDialog dialog;
        const struct {
            QString chosen;
            QString written;
        } cases[] = {{"scan1", "scan1.xls"}, {"scan1.txt", "scan1.txt"}, {"my.dir/scan2", "my.dir/scan2.xls"}};
        QDir().mkpath(folder + "/my.dir");
        for (const auto& c : cases) {
            dialog.queuePath(folder + "/" + c.chosen);
            w->btnSaveGridToExcel->click();
            QCOMPARE(ReadFileBytes(folder + "/" + c.written),
                     QByteArray("\tsn A1\t\t\t\r\n\t\t\t\t\r\n\t\t\t0.12345\t\r\n"));
        }
        QCOMPARE(sink->texts(), QStringList{});
        // Overwriting asks; only Yes writes.
        for (int answer : {vbNo, vbCancel, vbYes}) {
            WriteFileBytes(folder + "/scan1.xls", "before");
            sink->clear();
            sink->queue(answer);
            dialog.queuePath(folder + "/scan1");
            w->btnSaveGridToExcel->click();
            QCOMPARE(sink->texts(), QStringList{"That file already exists. Overwrite it?"});
            QCOMPARE(sink->shown().value(0).buttons, int(vbYesNoCancel));
            QCOMPARE(ReadFileBytes(folder + "/scan1.xls") == "before", answer != vbYes);
        }
        sink->clear();
        // A folder that does not exist makes the write fail, which gives one message.
        dialog.queuePath(folder + "/no such folder/scan3");
        w->btnSaveGridToExcel->click();
        QCOMPARE(sink->count(), 1);
        // The real reason first, then the routine; no guess ahead of it.
        QVERIFY2(sink->texts()[0].startsWith(WriteFailureText("The grid", folder + "/no such folder/scan3.xls", "")),
                 qPrintable(sink->texts()[0]));
        QVERIFY2(sink->texts()[0].endsWith("\r\rerror in subroutine SaveGridToExcel."), qPrintable(sink->texts()[0]));
        QVERIFY2(!sink->texts()[0].contains("Probably"), qPrintable(sink->texts()[0]));
    }

    // "Scan Q Colorimeter" asks about the best matrix only for a scan none of whose points
    // lies on 350 nm + 4 nm steps.
    void bestFitGridReached_data()
    {
        // A point meets the grid when its offset from 350 nm is a multiple of 4 and it lies within
        // the scan. 400 by 4 always sits 2 off the grid. 401 by 8 always has an odd offset. 300 by
        // 3 reaches 354 (offset 4) before 360. 700 by 0.2 reaches 702 (offset 352). A zero step
        // meets nothing.
        QTest::addColumn<double>("begin");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("end");
        QTest::addColumn<bool>("reached");
        QTest::newRow("350 by 4") << 350.0 << 4.0 << 750.0 << true;
        QTest::newRow("350 by 2") << 350.0 << 2.0 << 750.0 << true;
        QTest::newRow("350 by 1") << 350.0 << 1.0 << 750.0 << true;
        QTest::newRow("350 by 6") << 350.0 << 6.0 << 750.0 << true;
        QTest::newRow("350 by 0.5") << 350.0 << 0.5 << 750.0 << true;
        QTest::newRow("352 by 2: 354 next") << 352.0 << 2.0 << 750.0 << true;
        QTest::newRow("400 by 4: 402 mod 4 never") << 400.0 << 4.0 << 600.0 << false;
        QTest::newRow("401 by 8") << 401.0 << 8.0 << 750.0 << false;
        QTest::newRow("300 by 10: 350 met") << 300.0 << 10.0 << 750.0 << true;
        QTest::newRow("300 by 3: 354 met") << 300.0 << 3.0 << 360.0 << true;
        QTest::newRow("300 by 3, ends before 350") << 300.0 << 3.0 << 349.0 << false;
        QTest::newRow("351 by 20, past 750 only") << 351.0 << 20.0 << 1000.0 << false;
        QTest::newRow("700 by 0.2") << 700.0 << 0.2 << 710.0 << true;
        QTest::newRow("no step") << 350.0 << 0.0 << 750.0 << false;
    }
    void bestFitGridReached()
    {
        QFETCH(double, begin);
        QFETCH(double, step);
        QFETCH(double, end);
        QFETCH(bool, reached);
        // The check is static, so it needs no window.
        QCOMPARE(frmMonochromatorScan::ScanMeetsBestFitGrid(begin, step, end), reached);
    }
};

// QTEST_MAIN creates the application object and runs every private slot in declaration order.
QTEST_MAIN(TestMonochromatorScan)
#include "tst_monochromatorscan.moc"
