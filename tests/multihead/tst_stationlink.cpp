// The station's link and hook-up against simulated heads on pseudo-terminals: one reply
// wait per box, the shared poll driven tick by tick, each head's start-up string and
// calibration file, the port choosers and the port report.
#include "support/StationFixture.h"

#include "flicker/modFFTcal.h"
#include "link/modCommCode.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"
#include "multihead/frmMultiColorimeters.h"
#include "platform/DataRoot.h"
#include "platform/DropDownComboBox.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <cmath>

namespace {
const QString kFactoryName = QStringLiteral("Olvan LCD file      ");

SimCalFile FileOfHead(int k)
{
    SimCalFile f;
    f.name = QStringLiteral("Panel %1").arg(k);
    f.multiSpecName = QStringLiteral("D65");
    f.correctionMatrix = {1 + 0.125 * k, 0.0625, -0.03125, 0.25, 1 - 0.0625 * k, 0.5, 0, 0.125, 1.5};
    return f;
}

QString NameField(const SimCalFile& f) { return SimHead::makeUserCalRecord(f).left(20); }

// How a measuring head fails.
enum class HeadFault { Vanish, Silent, Refuse, Garbage };
const char* FaultName(HeadFault how)
{
    switch (how) {
    case HeadFault::Vanish: return "vanished";
    case HeadFault::Silent: return "silent";
    case HeadFault::Refuse: return "error code";
    case HeadFault::Garbage: return "garbage";
    }
    return "";
}

// The one message that ends box 3 when its head fails so under a colour reading.
QString EndedBoxThreeMessage(HeadFault how)
{
    const QString reselect = QStringLiteral("\rPlease use the menu Setup to reselect the ports");
    switch (how) {
    case HeadFault::Vanish:
        return "Error in tmrAccumCommMsg_Timer.\rI stopped checking responses at Box# 3\rProbable Cause: Box 3, comm 3"
               + reselect;
    case HeadFault::Silent:
        return "No response to the measuring command in time.\rI stopped measuring at Box# 3\rSilent: Box 3, comm 3"
               + reselect;
    case HeadFault::Refuse:
        return "Bad replies to the measuring command.\rI stopped measuring at Box# 3\r"
               "Answered: Box 3, comm 3: error code 'E'" + reselect;
    case HeadFault::Garbage:
        return "Bad replies to the measuring command.\rI stopped measuring at Box# 3\rAnswered: Box 3, comm 3: garbage"
               + reselect;
    }
    return QString();
}

// When a head fails: before the run, in its middle, or in a run after it failed once and was
// hooked up again.
enum class Phase { BeforeTheRun, MidRun, AfterItReturned };
const char* PhaseName(Phase when)
{
    switch (when) {
    case Phase::BeforeTheRun: return "before the run";
    case Phase::MidRun: return "mid-run";
    case Phase::AfterItReturned: return "after it returned";
    }
    return "";
}


// What breaks the run's readings, one row each.
enum class Stale { SecondRun, SlowReplies, ReplyAfterTimeOut, ReplyCrossingHold, HeadLostMidStep, GivenUpBeforeRun };

bool StationIdle(const frmMultiColorimeters& w)
{
    for (int k = 1; k <= kStationBoxes; ++k)
        if (gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[k] && gbooMultiColorPortOpen[k])
            return false;
    return !w.IsAnyExchangeAbandoned();
}

} // namespace

class TestStationLink : public QObject, StationCase {
    Q_OBJECT

    // Head 3 answering again as it did at first, and the layout hooked up again as the user
    // does, through the station's own port reset.
    bool MendHeadThree(frmMultiColorimeters& w, bool vanished, const QList<int>& boxes)
    {
        SimHead& h = fx->head(3);
        if (vanished && !h.start())
            return false;
        h.reset();
        h.setSerial(SimStation::SerialOf(3));
        h.setFlickerWaveform(40000, {{50, 0.2}});
        fx->station().mapPorts(1);   // a vanished head's device is new
        sink->clear();
        HookUpLayout(w, 3, boxes);
        return RunUntilIdle(w);
    }

    // Head 3 fails so: at once (before the run; a vanished head is seen gone by the next tick),
    // or once the run has taken its readings (mid-run).
    void BreakHeadThree(frmMultiColorimeters& w, HeadFault how, bool flicker, bool beforeTheRun)
    {
        SimHead& h = fx->head(3);
        if (how == HeadFault::Vanish) {
            h.vanish();
            QVERIFY(HoldPollUntil(w, [&] { return !w.MSCommMultipleColorimeters[3]->portOpen(); }));
            Tick(w);
            return;
        }
        if (beforeTheRun || !flicker) {
            // Its answer to the run's first command, or to the next reading asked for.
            const SimHead::FailAt at[] = {SimHead::FailAt::Vanish, SimHead::FailAt::Silent, SimHead::FailAt::Refuse,
                                          SimHead::FailAt::Garbage};
            h.failAtCommand(flicker ? "T2" : beforeTheRun ? "N7" : "N5", 1, at[int(how)]);
            return;
        }
        // A stream asks for nothing more: the head's frames go wrong from the next.
        if (how == HeadFault::Silent)
            h.setSilent(true);
        else if (how == HeadFault::Refuse)
            h.setErrorByte('E');
        else
            h.corruptNextReply(1, '~');
    }

    // Every box of the layout shows a value of this run.
    static bool AllShow(frmMultiColorimeters& w, const QList<int>& boxes, bool flicker)
    {
        for (int k : boxes)
            if (flicker ? w.textFreq[k]->text() != QStringLiteral(" 50 Hz") : w.textMultiClmtr_L[k]->text().isEmpty())
                return false;
        return true;
    }

private slots:
    void initTestCase() { MakeStation(); }
    void cleanupTestCase() { EndStation(); }
    void init() { StartStationCase(); }
    void cleanup() { EndStationCase(); }

    void sendToClosedBoxIsRefused()
    {
        frmMultiColorimeters w;
        gintMultiColorExpectedLenB[4] = 7;
        w.SendMultiColorMsg(4, "N7\r", 15, 2, kStepBoxColour);
        QCOMPARE(sink->texts(), QStringList{"error: port not open in sub SendMultiColorMsg"});
        QCOMPARE(gintMultiColorExpectedLenB[4], 7);
        QVERIFY(!BoxWaiting(4));
        QVERIFY(!w.tmrAccumCommMsg->isActive());
    }

    void replyInPiecesIsDispatchedOnceWhole()
    {
        frmMultiColorimeters w;
        SimHead& h = fx->head(5);
        h.setCommandHandler([](const QByteArray& cmd) { return cmd == "P4"; });  // answered by hand below
        HookUpLayout(w, 0, {5});
        QVERIFY(BoxWaiting(5));
        QVERIFY(HoldPollUntil(w, [&] { return h.commands() == QList<QByteArray>{"P4"}; }));
        QByteArray reply = "P4" + h.identification() + h.flickerCalBlock();
        reply += QByteArray(613 - 3 - reply.size(), ' ') + "<0>";
        QCOMPARE(reply.size(), 613);
        // Three pieces, the last with three bytes more than the reply.
        const QList<QByteArray> pieces{reply.left(200), reply.mid(200, 300), reply.mid(500) + "xyz"};
        for (int i = 0; i < pieces.size(); ++i) {
            h.sendReply(pieces[i]);
            QVERIFY(HoldPollUntil(w, [&] { return w.MSCommMultipleColorimeters[5]->inBufferCount() == int(pieces[i].size()); }));
            QCOMPARE(w.labelProbeCommMsg[5]->text(), QStringLiteral("Comm 5"));
            QCOMPARE(Tick(w), i < 2);
            QCOMPARE(BoxWaiting(5), i < 2);
        }
        // Dispatched once: the identity taken, the surplus handed on with the reply.
        QCOMPARE(w.labelProbeCommMsg[5]->text(), QStringLiteral("SN#A00012345  comm 5"));
        QCOMPARE(gstrAccumCommMsg[5].size(), 616);
        QVERIFY(gbooBoxInitialized[5] && gbooBoxCalFileLoaded[5] && gbooBoxFlickerCalLoaded[5]);
        QVERIFY(!Tick(w));
        QCOMPARE(h.commands(), QList<QByteArray>{"P4"});
        QCOMPARE(sink->count(), 0);
    }

    void timeOutOnThirtiethTickLeavesOtherBoxes()
    {
        frmMultiColorimeters w;
        fx->head(3).setSilent(true);
        fx->head(7).splitNextReply(100, 20000);  // the rest comes far too late
        HookUpLayout(w, 3, {1, 3, 5, 7, 9});
        QVERIFY(HoldPollUntil(w, [&] { return fx->head(7).isSending(); }));
        for (int k : {1, 5, 9})
            QVERIFY(HoldPollUntil(w, [&] { return w.MSCommMultipleColorimeters[k]->inBufferCount() >= 613; }));
        QVERIFY(HoldPollUntil(w, [&] { return w.MSCommMultipleColorimeters[7]->inBufferCount() >= 100; }));
        for (int tick = 1; tick <= 29; ++tick) {
            QVERIFY(Tick(w));
            QVERIFY(BoxWaiting(3));
            QVERIFY(BoxWaiting(7));
        }
        QCOMPARE(gintMultiColorTicks[3], 29);
        for (int k : {1, 5, 9})
            QVERIFY(gbooBoxCalFileLoaded[k]);
        QVERIFY(gstrAccumCommMsg[7].size() >= 100);
        // The 30th: both time out; their replies are still taken, to be dropped, until they are in
        // or the line has been quiet as long as each box waits for a reply (its 2-s time-out).
        QVERIFY(Tick(w));
        QElapsedTimer quiet;
        quiet.start();
        for (int k : {3, 7}) {
            QVERIFY(!BoxWaiting(k));
            QCOMPARE(w.labelCalFileMsg[k]->text(), QStringLiteral("comm, but no response to cmd"));
            QVERIFY(!gbooBoxInitialized[k] && !gbooBoxCalFileLoaded[k] && !gbooMeasBtnHasBeenPressed[k]);
            QVERIFY(gbooMultiColorPortOpen[k]);
            QCOMPARE(CountOf(fx->head(k).commands(), "P4"), 1);  // not sent again
        }
        for (int tick = 31; tick <= 59; ++tick)
            QVERIFY(Tick(w));
        QVERIFY(HoldPollUntil(w, [&] { return quiet.elapsed() >= 1700; }));
        QVERIFY(Tick(w));   // still within the boxes' patience, far past 60 ticks
        QVERIFY(w.IsAnyExchangeAbandoned());
        QVERIFY(HoldPollUntil(w, [&] { return quiet.elapsed() >= 2100; }));
        QVERIFY(!Tick(w));   // quiet for longer: nothing else waits
        QVERIFY(!w.IsAnyExchangeAbandoned());
        for (int k : {1, 5, 9})
            QCOMPARE(w.labelCalFileMsg[k]->text(), "cal file: # 0 " + kFactoryName);
        QCOMPARE(sink->count(), 0);
    }

    void pollStopsInColourKeepsRunningInFlicker_data()
    {
        QTest::addColumn<long>("mode");
        QTest::addColumn<bool>("armedWhenIdle");
        QTest::newRow("colour") << 0L << false;
        QTest::newRow("flicker") << 1L << true;
    }
    void pollStopsInColourKeepsRunningInFlicker()
    {
        QFETCH(long, mode);
        QFETCH(bool, armedWhenIdle);
        geMultiColorimeterColorChoice = mode;
        frmMultiColorimeters w;
        HookUpLayout(w, 0, {5});
        QVERIFY(RunUntilIdle(w));
        QCOMPARE(Tick(w), armedWhenIdle);
    }

    void nineHeadsLoadTheirOwnFile()
    {
        frmMultiColorimeters w;
        gintCalFileNo = 5;
        for (int k = 1; k <= 9; ++k)
            fx->head(k).setUserFile(5, FileOfHead(k));
        HookUpLayout(w, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        // The nine "P4" go out at once, before any reply is taken.
        for (int k = 1; k <= 9; ++k) {
            QVERIFY(BoxWaiting(k));
            QCOMPARE(w.labelCalFileMsg[k]->text(), QStringLiteral("seeking colorimeter.."));
            QVERIFY(HoldPollUntil(w, [&] { return fx->head(k).commands() == QList<QByteArray>{"P4"}; }));
        }
        QVERIFY(RunUntilIdle(w));
        for (int k = 1; k <= 9; ++k) {
            QCOMPARE(w.labelProbeCommMsg[k]->text(), "SN#" + SimStation::SerialOf(k) + "  comm" + QString(" %1").arg(k));
            QCOMPARE(w.labelCalFileMsg[k]->text(), "cal file: # 5 " + NameField(FileOfHead(k)));
            QCOMPARE(gstrBoxSN[k], SimStation::SerialOf(k));
            QCOMPARE(gintBoxCalFileNo[k], 5);
            QCOMPARE(glngMultiColorNextStep[k], long(kStepBoxIdle));
            QVERIFY(w.cmboCommList[k]->isHidden());
            for (int i = 1; i <= 9; ++i)
                QVERIFY2(qAbs(gdouBoxColorMatrix[k][i] - FileOfHead(k).correctionMatrix[i - 1]) < 1e-3,
                         qPrintable(QString("box %1 element %2").arg(k).arg(i)));
            const QList<QByteArray> cmds = fx->head(k).commands();
            QCOMPARE(cmds.size(), 3);
            QCOMPARE(cmds[1], QByteArray("D1"));
            QCOMPARE(fx->head(k).messages()[2], QByteArray("\x05\r"));
        }
        QCOMPARE(sink->count(), 0);
    }

    void factoryDefaultWithoutAFileFromTheHead_data()
    {
        QTest::addColumn<int>("fileNo");
        QTest::addColumn<bool>("erased");
        QTest::addColumn<int>("asked");   // commands the head gets
        QTest::newRow("file 0") << 0 << false << 1;
        QTest::newRow("erased file") << 7 << true << 3;
        QTest::newRow("built-in gamut file") << 100 << false << 1;
        QTest::newRow("beyond the head's files") << 97 << false << 1;
    }
    void factoryDefaultWithoutAFileFromTheHead()
    {
        QFETCH(int, fileNo);
        QFETCH(bool, erased);
        QFETCH(int, asked);
        frmMultiColorimeters w;
        gintCalFileNo = fileNo;
        fx->head(5).setUserFile(fileNo, FileOfHead(5));
        if (erased)
            fx->head(5).eraseUserFile(fileNo);
        HookUpLayout(w, 0, {5});
        QVERIFY(RunUntilIdle(w));
        QCOMPARE(fx->head(5).commands().size(), asked);
        QCOMPARE(gdouBoxColorMatrix[5], kIdentityMatrix);
        QCOMPARE(gintBoxCalFileNo[5], 0);
        QCOMPARE(gstrBoxCalFileName[5], kFactoryName);
        QCOMPARE(w.labelCalFileMsg[5]->text(), "cal file: # 0 " + kFactoryName);
        QVERIFY(gbooBoxCalFileLoaded[5]);
    }

    // A hook-up reply the head closes with an error code, or garbled, is said once with the
    // box and the port; nothing of it is taken: no serial, no flicker correction, no matrix.
    void aBadHookUpReplyIsSaidAndNothingIsTaken_data()
    {
        QTest::addColumn<int>("fileNo");
        QTest::addColumn<QByteArray>("startupClosing");
        QTest::addColumn<QByteArray>("fileClosing");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("label");
        QTest::newRow("start-up string, error code E") << 0 << QByteArray("<E>") << QByteArray("<0>")
            << QStringLiteral("Box 5, comm 5: start-up string answered with error code 'E'")
            << QStringLiteral("comm, but error code 'E'");
        QTest::newRow("cal file, error code E") << 5 << QByteArray("<0>") << QByteArray("<E>")
            << QStringLiteral("Box 5, comm 5: cal file #5 answered with error code 'E'")
            << QStringLiteral("comm, but error code 'E'");
        QTest::newRow("start-up string without its closing") << 5 << QByteArray("<0~") << QByteArray("<0>")
            << QStringLiteral("Box 5, comm 5: start-up string garbled") << QStringLiteral("comm, but garbled reply");
    }
    void aBadHookUpReplyIsSaidAndNothingIsTaken()
    {
        QFETCH(int, fileNo);
        QFETCH(QByteArray, startupClosing);
        QFETCH(QByteArray, fileClosing);
        QFETCH(QString, said);
        QFETCH(QString, label);
        SimHead& h = fx->head(5);
        gintCalFileNo = fileNo;
        h.setUserFile(5, FileOfHead(5));
        h.setErrorByte(fileClosing.at(1));   // the head's closing of every reply but the start-up string
        h.setReply("P4", "P4" + h.identification() + h.flickerCalBlock() + h.userFileNamesBlock() + startupClosing);
        frmMultiColorimeters w;
        HookUpLayout(w, 0, {5});
        QVERIFY(RunUntilIdle(w));
        QCOMPARE(sink->texts(), QStringList{"Bad replies at hook-up; nothing was taken from them.\rI stopped the "
                                            "hook-up at Box# 5\r" + said
                                            + "\rPlease use the menu Setup to reselect the ports"});
        QCOMPARE(w.labelCalFileMsg[5]->text(), label);
        QVERIFY(!gbooBoxCalFileLoaded[5]);
        QVERIFY(!gstrBoxCalFileName[5].startsWith("Panel 5"));
        QVERIFY(gdouBoxColorMatrix[5][1] != 1 + 0.125 * 5);
        if (startupClosing != "<0>")
            QVERIFY(gstrBoxSN[5].isEmpty() && !gbooBoxInitialized[5] && !gbooBoxFlickerCalLoaded[5]);
        h.reset();
    }

    void boxesWithoutADeviceAreReported()
    {
        frmMultiColorimeters w;
        geMultiColorimeterTestQty = 3;
        for (int k : {1, 5, 9})
            glngMultiColorPortNo[k] = k;
        glngMultiColorPortNo[3] = 12;   // no device under this number
        glngMultiColorPortNo[7] = 0;
        w.Adjust_ComboBoxes_OpenCommPorts_BasedOn_geMultiColorimeterTestQty();
        QCOMPARE(sink->texts(), QStringList{"The Probe Hookup is not complete on Box(s):\rBox 3    Box 7    \r\r"
                                            "Choose each box's port in the list in its area: open Setup, press \"Show Comm Ports "
                                            "on Multi Form and attempt connections\", then pick the port in the box's list."});
        for (int k : {3, 7}) {
            QCOMPARE(w.labelProbeCommMsg[k]->text(), QStringLiteral("Select Comm"));
            QCOMPARE(w.labelCalFileMsg[k]->text(), QStringLiteral("no comm / no response"));
            QCOMPARE(glngMultiColorPortNo[k], 0L);
            QVERIFY(!gbooMultiColorPortOpen[k]);
        }
        QVERIFY(RunUntilIdle(w));
        for (int k : {1, 5, 9})
            QVERIFY(gbooBoxCalFileLoaded[k]);
    }

    void aBoxKeepsItsMatrixWhenAnotherFails()
    {
        frmMultiColorimeters w;
        gintCalFileNo = 5;
        fx->head(1).setUserFile(5, FileOfHead(1));
        HookUpLayout(w, 3, {1, 3, 5, 7, 9});
        QVERIFY(RunUntilIdle(w));
        sink->clear();
        const CalMatrix before = gdouBoxColorMatrix[1];
        w.SeekHeadOnPort(3, 12);
        QCOMPARE(gdouBoxColorMatrix[3], CalMatrix{});
        QCOMPARE(gdouBoxColorMatrix[1], before);
    }

    void portListAndChoice()
    {
        frmMultiColorimeters w;
        gbooFrmMultiColorimetersSetupIsOpen = true;
        HookUpLayout(w, 3, {1, 3, 5, 7, 9});
        QVERIFY(RunUntilIdle(w));
        w.cmboCommList_DropDown(1);
        DropDownComboBox* c = w.cmboCommList[1];
        QCOMPARE(c->count(), 33);
        QCOMPARE(c->itemText(0), QStringLiteral("No Comm"));
        for (int n = 1; n <= 32; ++n) {
            // Its own port is free; the other boxes' ports are held; 10..32 have no device.
            const bool free = n == 1 || (n <= 9 && n % 2 == 0);
            QCOMPARE(c->itemText(n), free ? QString("comm %1").arg(n) : QStringLiteral("----"));
        }
        QVERIFY(w.MSCommMultipleColorimeters[1]->portOpen());
        QCOMPARE(w.MSCommMultipleColorimeters[1]->commPort(), 1);
        QVERIFY(gbooMultiColorPortOpen[1]);

        // "No Comm" and entries above 16 close the box's port.
        for (int entry : {0, 20}) {
            HookUpLayout(w, 3, {1, 3, 5, 7, 9});
            QVERIFY(RunUntilIdle(w));
            fx->head(1).clearMessages();
            w.cmboCommList_Click(1, entry);
            QCOMPARE(c->currentText(), QStringLiteral("port closed"));
            QCOMPARE(w.labelProbeCommMsg[1]->text(), QStringLiteral("Comm Port Closed"));
            QCOMPARE(glngMultiColorPortNo[1], 0L);
            QVERIFY(!w.MSCommMultipleColorimeters[1]->portOpen());
            QVERIFY(!gbooMultiColorPortOpen[1]);
            QVERIFY(!BoxWaiting(1));
        }
        // A free port: the head there is sought.
        w.cmboCommList_Click(1, 4);
        QCOMPARE(glngMultiColorPortNo[1], 4L);
        QVERIFY(BoxWaiting(1));
        QVERIFY(RunUntilIdle(w));
        QCOMPARE(fx->head(4).commands(), QList<QByteArray>{"P4"});
        QCOMPARE(w.labelProbeCommMsg[1]->text(), "SN#" + SimStation::SerialOf(4) + "  comm 4");
        QCOMPARE(sink->count(), 0);
    }

    void portReport()
    {
        frmMultiColorimeters w;
        geMultiColorimeterColorChoice = 1;
        HookUpLayout(w, 3, {1, 3, 5, 7, 9});
        QVERIFY(RunUntilIdle(w));
        Tick(w);
        gbooFFT_is_Active[3] = true;
        gbooMeasBtnHasBeenPressed[5] = true;
        w.tmrAccumCommMsg->start();
        w.mnuTestCommPorts_Click();
        w.tmrAccumCommMsg->stop();
        const QString F = QStringLiteral("false   "), T = QStringLiteral("true    ");
        auto line = [&](const QString& head, bool open, bool meas, bool fft) {
            return head + (open ? " open,    " : " closed,  ") +
                   " gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox=" + F + " gbooMeasBtnHasBeenPressed=" +
                   (meas ? T : F) + " gbooFFT_is_Active=" + (fft ? T : F) +
                   (fft ? " fft run=true   " : " fft run=false  ") + "\r";
        };
        const QString expected = line("Volt Control 0, Comm 1", false, false, false) +
                                 line("Meas. Box 1,  Comm 1", true, false, false) +
                                 line("Meas. Box 2,  Comm 1", false, false, false) +
                                 line("Meas. Box 3,  Comm 3", true, false, true) +
                                 line("Meas. Box 4,  Comm 1", false, false, false) +
                                 line("Meas. Box 5,  Comm 5", true, true, false) + "accum timer running";
        QCOMPARE(sink->texts(), QStringList{expected});
        w.mnuTestCommPorts_Click();
        QVERIFY(sink->texts().last().endsWith("\rmsg accum timer off"));
    }

    void vanishedHeadEndsItsBoxOnly_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("waiting");
        QTest::newRow("box 3 waiting") << 3 << true;
        QTest::newRow("box 7 waiting") << 7 << true;
        QTest::newRow("box 8 idle") << 8 << false;
    }
    void vanishedHeadEndsItsBoxOnly()
    {
        QFETCH(int, box);
        QFETCH(bool, waiting);
        frmMultiColorimeters w;
        gintCalFileNo = 5;   // the other boxes go on to "D1" after the tick
        for (int k = 1; k <= 9; ++k)
            fx->head(k).setUserFile(5, FileOfHead(k));
        HookUpLayout(w, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        if (waiting)
            fx->head(box).setSilent(true);
        QVERIFY(WaitForReplies(w, 300) || waiting);
        // The other heads' replies are in; the box's head disappears.
        fx->head(box).vanish();
        QVERIFY(HoldPollUntil(w, [&] { return !w.MSCommMultipleColorimeters[box]->portOpen(); }));
        bool shownWhileArmed = false;
        ScriptedMessageSink::Answer a;
        a.whileOpen = [&] { shownWhileArmed = w.tmrAccumCommMsg->isActive(); };
        sink->queue(a);
        w.tmrAccumCommMsg->stop();
        w.tmrAccumCommMsg_Timer();
        w.tmrAccumCommMsg->stop();
        const QString text = QString("Error in tmrAccumCommMsg_Timer.\rI stopped checking responses at Box# %1\r"
                                     "Probable Cause: Box %1, comm %1\rPlease use the menu Setup to reselect the ports")
                                 .arg(box);
        QCOMPARE(sink->texts(), QStringList{text});
        QVERIFY(shownWhileArmed);
        QVERIFY(!gbooMultiColorPortOpen[box] && !BoxWaiting(box) && !gbooBoxInitialized[box]);
        // Shown once; the other boxes go on.
        QVERIFY(RunUntilIdle(w));
        QCOMPARE(sink->count(), 1);
        for (int k = 1; k <= 9; ++k)
            if (k != box)
                QVERIFY2(gbooBoxCalFileLoaded[k], qPrintable(QString::number(k)));
        fx->head(box).start();
    }

    // The whole station goes while every head measures: one message names every box and its
    // port, every box ends, and a press of Measure afterwards finds no box still busy.
    void aLostStationIsOneMessageNamingEveryBox()
    {
        frmMultiColorimeters w;
        const QList<int> boxes{1, 2, 3, 4, 5, 6, 7, 8, 9};
        gintCalFileNo = 5;
        for (int k : boxes)
            fx->head(k).setUserFile(5, FileOfHead(k));
        HookUpLayout(w, 6, boxes);
        QVERIFY(RunUntilIdle(w));
        for (int k : boxes)
            fx->head(k).setSilent(true);
        w.btnRunMeas_Click(5);
        QVERIFY(BoxWaiting(1) && BoxWaiting(9));
        for (int k : boxes)
            fx->head(k).vanish();
        QVERIFY(HoldPollUntil(w, [&] {
            for (int k : boxes)
                if (w.MSCommMultipleColorimeters[k]->portOpen())
                    return false;
            return true;
        }));
        sink->clear();
        w.tmrAccumCommMsg->stop();
        w.tmrAccumCommMsg_Timer();
        QVERIFY(RunUntilIdle(w));
        QCOMPARE(sink->texts(),
                 QStringList{"Error in tmrAccumCommMsg_Timer.\rI stopped checking responses at Boxes# 1, 2, 3, 4, 5, 6, 7, "
                             "8, 9.\rProbable Cause: Box 1, comm 1; Box 2, comm 2; Box 3, comm 3; Box 4, comm 4; "
                             "Box 5, comm 5; Box 6, comm 6; Box 7, comm 7; Box 8, comm 8; Box 9, comm 9\r"
                             "Please use the menu Setup to reselect the ports"});
        for (int k : boxes)
            QVERIFY2(!gbooMultiColorPortOpen[k] && !BoxWaiting(k), qPrintable(QString::number(k)));
        sink->clear();
        w.btnRunMeas_Click(5);
        QCOMPARE(sink->countContaining("We are already running a command"), 0);
        for (int k : boxes)
            fx->head(k).start();
    }

    // The whole station falls silent while every head measures: at the time-out one message
    // names every box and its port, every box ends, and hooked up again the station measures.
    void aSilentStationIsOneMessageNamingEveryBox()
    {
        frmMultiColorimeters w;
        const QList<int> boxes{1, 2, 3, 4, 5, 6, 7, 8, 9};
        HookUpLayout(w, 6, boxes);
        QVERIFY(RunUntilIdle(w));
        for (int k : boxes)
            fx->head(k).setSilent(true);
        sink->clear();
        w.btnRunMeas_Click(5);
        QVERIFY(BoxWaiting(1) && BoxWaiting(9));
        QVERIFY(RunUntilIdle(w));
        QCOMPARE(sink->texts(),
                 QStringList{"No response to the measuring command in time.\rI stopped measuring at Boxes# 1, 2, 3, 4, 5, "
                             "6, 7, 8, 9.\rSilent: Box 1, comm 1; Box 2, comm 2; Box 3, comm 3; Box 4, comm 4; "
                             "Box 5, comm 5; Box 6, comm 6; Box 7, comm 7; Box 8, comm 8; Box 9, comm 9\r"
                             "Please use the menu Setup to reselect the ports"});
        for (int k : boxes) {
            QVERIFY2(!BoxWaiting(k) && !gbooMeasBtnHasBeenPressed[k], qPrintable(QString::number(k)));
            QCOMPARE(w.labelCalFileMsg[k]->text(), QStringLiteral("comm, but no response to cmd"));
        }
        QVERIFY(!w.tmrAccumCommMsg->isActive());
        // The heads answer again: hooked up anew, the station measures without a word.
        sink->clear();
        for (int k : boxes) {
            fx->head(k).setSilent(false);
            fx->head(k).setXYZ(50, 40 + k, 50);
        }
        HookUpLayout(w, 6, boxes);
        QVERIFY(RunUntilIdle(w));
        QVERIFY(MeasureUntil(w, [&] { return w.textMultiClmtr_L[9]->text() == QStringLiteral("49.00"); }));
        QCOMPARE(w.textMultiClmtr_L[1]->text(), QStringLiteral("41.00"));
        QCOMPARE(sink->count(), 0);
    }

    // A head that vanishes, falls silent, or answers its readings with an error code or garbage
    // mid-measuring ends alike: grey values kept out of the files, no set verdict resting on
    // them, one message naming the box, its port and why; hooked up again, it measures.
    void aLostHeadsValuesAreStale_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("label");
        QTest::newRow("vanished") << int(HeadFault::Vanish) << "no comm / no response";
        QTest::newRow("silent") << int(HeadFault::Silent) << "comm, but no response to cmd";
        QTest::newRow("error code") << int(HeadFault::Refuse) << "comm, but bad replies to cmd";
        QTest::newRow("garbage") << int(HeadFault::Garbage) << "comm, but bad replies to cmd";
    }
    void aLostHeadsValuesAreStale()
    {
        QFETCH(int, fault);
        QFETCH(QString, label);
        const HeadFault how = HeadFault(fault);
        const QString message = EndedBoxThreeMessage(how);
        const bool vanish = how == HeadFault::Vanish;
        int badReplies = 0;   // readings box 3's head answered with an error code or garbage
        const QMetaObject::Connection counting = connect(&fx->head(3), &SimHead::replyWritten, this, [&](const QByteArray& r) {
            if (r.size() == 15 && (r.at(13) == 'E' || r.at(0) == '~'))
                ++badReplies;
        });
        const auto stopCounting = qScopeGuard([&] { disconnect(counting); });
        gstrBaseFilePath = DataRoot();
        gbooMultiColorimterBU_DataAnd_NG_OK_Visible = true;
        frmMultiColorimeters w;
        const QList<int> boxes{1, 3, 5, 7, 9};
        HookUpLayout(w, 3, boxes);
        QVERIFY(RunUntilIdle(w));
        for (int k : boxes)
            fx->head(k).setXYZ(50, 40 + k, 50);
        QVERIFY(MeasureUntil(w, [&] { return w.booFreshUniformityResult; }));
        const QString y3 = w.textMultiClmtr_L[3]->text();
        QCOMPARE(y3, QStringLiteral("43.00"));
        QVERIFY(w.SetVerdictForFiles() != QStringLiteral(". . ."));   // the set was judged
        if (vanish) {
            fx->head(3).vanish();
            QVERIFY(HoldPollUntil(w, [&] { return !w.MSCommMultipleColorimeters[3]->portOpen(); }));
            Tick(w);
        } else {
            // Box 3 fails in the next round; the others answer it.
            if (how == HeadFault::Silent)
                fx->head(3).setSilent(true);
            else
                fx->head(3).failAtCommand("N7", 1, how == HeadFault::Refuse ? SimHead::FailAt::Refuse : SimHead::FailAt::Garbage);
            QVERIFY(MeasureUntil(w, [&] { return sink->count() > 0; }));
        }
        QCOMPARE(sink->texts(), QStringList{message});
        QCOMPARE(w.labelCalFileMsg[3]->text(), label);
        // Asked again after each bad reading until it was given up, then no more.
        if (how == HeadFault::Refuse || how == HeadFault::Garbage) {
            QCOMPARE(badReplies, kBoxBadReadingsBeforeGivingUp);
            const qsizetype asked = fx->head(3).commands().size();
            QVERIFY(RunUntilIdle(w));
            QCOMPARE(fx->head(3).commands().size(), asked);
        }
        QCOMPARE(w.SetVerdictForFiles(), QStringLiteral(". . ."));
        // Still shown, in grey (a new round cleared the box of a head that failed in it).
        QCOMPARE(w.textMultiClmtr_L[3]->text(), vanish ? y3 : QString());
        for (QLineEdit* t : {w.textMultiClmtr_x[3], w.textMultiClmtr_y[3], w.textMultiClmtr_L[3]})
            QCOMPARE(t->palette().color(QPalette::Text), kBoxStaleColour);
        QVERIFY(w.textMultiClmtr_L[1]->palette().color(QPalette::Text) != kBoxStaleColour);
        // Not this unit's: no record, and the result file leaves the box empty.
        sink->clear();
        w.btnTestBrightnessUniformity_Click();
        QCOMPARE(sink->texts(),
                 QStringList{"The Brightness Uniformity Test does not have complete or fresh data.   No Data Recorded."});
        ScriptedFileDialog dialog;
        const QString path = gstrBaseFilePath + "/lost head.xls";
        dialog.queuePath(path);
        w.mnuSaveToNewExcelFile->trigger();
        const QStringList lines = QString::fromLatin1(ReadFileBytes(path)).split("\r\n");
        QVERIFY(lines.size() >= 6);
        const QStringList fields = lines[5].split('\t');
        QCOMPARE(fields.mid(5, 3), (QStringList{w.textMultiClmtr_x[1]->text(), w.textMultiClmtr_y[1]->text(), "41.00"}));
        QCOMPARE(fields.mid(8, 3), (QStringList{"", "", ""}));
        QCOMPARE(fields[13], QStringLiteral("45.00"));
        // The head back and hooked up again: its box measures, current again.
        MendHeadThree(w, vanish, boxes);
        fx->head(3).setXYZ(50, 43, 50);
        QVERIFY(MeasureUntil(w, [&] { return w.textMultiClmtr_L[3]->text() == QStringLiteral("43.00"); }));
        QVERIFY(!w.IsBoxStale(3));
        QVERIFY(w.textMultiClmtr_L[3]->palette().color(QPalette::Text) != kBoxStaleColour);
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        gbooMultiColorimterBU_DataAnd_NG_OK_Visible = false;
    }

    // A reading held while its reply is on its way: Run at once measures anew, and the held
    // reply is neither shown nor taken for the new reading's (which would be read out of step).
    void aHeldReadingsReplyIsNotTheNextRunsReading()
    {
        frmMultiColorimeters w;
        HookUpLayout(w, 0, {5});
        QVERIFY(RunUntilIdle(w));
        SimHead& h = fx->head(5);
        h.setXYZ(50, 45, 50);
        w.btnRunMeas_Click(5);
        QVERIFY(TickUntil(w, [&] { return w.textMultiClmtr_L[5]->text() == QStringLiteral("45.00"); }));
        // The "N5" just sent is answered in two pieces; Hold comes between them.
        h.setXYZ(50, 60, 50);
        h.splitNextReply(5, 100);
        QVERIFY(HoldPollUntil(w, [&] { return w.MSCommMultipleColorimeters[5]->inBufferCount() >= 5; }));
        QStringList shown;
        connect(w.textMultiClmtr_L[5], &QLineEdit::textChanged, this, [&](const QString& t) { shown << t; });
        w.btnHold_Click(5);
        h.setXYZ(50, 70, 50);
        const qsizetype asked = h.commands().size();
        QVERIFY(MeasureUntil(w, [&] { return w.textMultiClmtr_L[5]->text() == QStringLiteral("70.00"); }));
        QCOMPARE(shown.first(), QString());   // cleared by the press
        QVERIFY2(!shown.contains(QStringLiteral("60.00")), qPrintable(shown.join(" | ")));
        QCOMPARE(h.commands().mid(asked, 1), QList<QByteArray>{"N7"});
        QCOMPARE(CountOf(h.commands().mid(asked), "N7"), 1);   // not asked again: no bad reading
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
    }

    // Each of the station's runs (colour readings, flicker streams) with one head failing in each
    // way, before the run, mid-run, or after it had failed once and was hooked up again: one
    // message naming its box, port and why; its reading or stream ended as Hold ends it and the
    // head asked nothing more; the other heads measure on; hooked up again, it measures.
    void aStationRunEndsOnEveryFault_data()
    {
        QTest::addColumn<bool>("flicker");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("phase");
        for (bool flicker : {false, true})
            for (HeadFault how : {HeadFault::Vanish, HeadFault::Silent, HeadFault::Refuse, HeadFault::Garbage})
                for (Phase when : {Phase::BeforeTheRun, Phase::MidRun, Phase::AfterItReturned})
                    QTest::addRow("%s, %s, %s", flicker ? "flicker" : "colour", FaultName(how), PhaseName(when))
                        << flicker << int(how) << int(when);
    }
    void aStationRunEndsOnEveryFault()
    {
        QFETCH(bool, flicker);
        QFETCH(int, fault);
        QFETCH(int, phase);
        const HeadFault how = HeadFault(fault);
        const Phase when = Phase(phase);
        const bool vanish = how == HeadFault::Vanish;
        // A garbled frame ends the stream at once and is said by the frame parser; the box keeps
        // its state, and Run starts the stream again.
        const bool garbledFrame = flicker && how == HeadFault::Garbage;
        // Each message is read a while, the station going on under it, as at the real station.
        sink->holdEachOpen(kStationMessageHeldOpenMs);
        geMultiColorimeterColorChoice = flicker ? 1 : 0;
        frmMultiColorimeters w;
        const QList<int> boxes{1, 3, 5, 7, 9};
        for (int k : boxes) {
            fx->head(k).setXYZ(50, 40 + k, 50);
            fx->head(k).setFlickerWaveform(40000, {{50, 0.2}});
        }
        HookUpLayout(w, 3, boxes);
        QVERIFY(RunUntilIdle(w));
        const int rounds = when == Phase::AfterItReturned ? 2 : 1;
        for (int round = 1; round <= rounds; ++round) {
            sink->clear();
            const bool beforeTheRun = when == Phase::BeforeTheRun;
            if (beforeTheRun)
                BreakHeadThree(w, how, flicker, true);
            w.btnRunMeas_Click(5);
            if (!beforeTheRun) {
                QVERIFY(TickUntil(w, [&] { return AllShow(w, boxes, flicker); }, 400, 100));
                BreakHeadThree(w, how, flicker, false);
            }
            QVERIFY(TickUntil(w, [&] { return sink->count() > 0; }, 120, 100));
            TickUntil(w, [] { return false; }, 5, 100);   // a stream's "X" reaches the head
            const qsizetype asked = fx->head(3).commands().size();
            if (flicker && !vanish)
                QCOMPARE(fx->head(3).commands().last(), QByteArray("X"));
            const int framesOfOne = fx->head(1).flickerFramesSent();
            const qsizetype askedOne = fx->head(1).commands().size();
            TickUntil(w, [] { return false; }, 10, 100);   // nothing more is said or asked
            if (garbledFrame)
                QVERIFY2(sink->count() == 1 && sink->texts().first().startsWith(
                             "multi colorimeter has experienced a parsing data failure on area 3"),
                         qPrintable(sink->texts().join(" | ")));
            else if (vanish && beforeTheRun)   // lost before the Run, which says it measures it not
                QCOMPARE(sink->texts(), (QStringList{EndedBoxThreeMessage(how),
                                                     "Not measured at Box# 3\rComm given up: Box 3, comm 3\r"
                                                     "Please use the menu Setup to reselect the ports"}));
            else
                QCOMPARE(sink->texts(), QStringList{EndedBoxThreeMessage(how)});
            QVERIFY(!BoxWaiting(3) && !gbooFFT_is_Active[3]);
            QCOMPARE(fx->head(3).commands().size(), asked);
            if (how != HeadFault::Vanish && how != HeadFault::Silent)
                QVERIFY(HoldPollUntil(w, [&] { return !fx->head(3).isStreamingFlicker(); }));
            if (vanish && beforeTheRun)   // the run cleared what the box showed
                QVERIFY(w.textMultiClmtr_L[3]->text().isEmpty() && w.TextFFTval[3]->text().isEmpty());
            else
                QCOMPARE(w.IsBoxStale(3), !garbledFrame);
            QCOMPARE(gbooBoxInitialized[3], garbledFrame);
            // The other heads measure on.
            if (flicker)
                QVERIFY(HoldPollUntil(w, [&] { return fx->head(1).flickerFramesSent() > framesOfOne; }));
            else
                QVERIFY(fx->head(1).commands().size() > askedOne);
            QVERIFY(gbooMeasBtnHasBeenPressed[1]);
            w.btnHold_Click(5);
            QVERIFY(RunUntilIdle(w));
            QVERIFY(MendHeadThree(w, vanish, boxes));
            fx->head(3).setXYZ(50, 60, 50);
        }
        // A run after the head returned measures it, without a word.
        sink->clear();
        QVERIFY(MeasureUntil(w, [&] { return AllShow(w, boxes, flicker) && !w.IsBoxStale(3); }, 400, 100));
        if (!flicker)
            QCOMPARE(w.textMultiClmtr_L[3]->text(), QStringLiteral("60.00"));
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        geMultiColorimeterColorChoice = 0;
    }

    // Every value a station run shows answers a request that run sent after it began, however
    // the replies come: a Run right after a finished one, replies slower than the poll, a reply
    // after its time-out, a reply crossing Hold, a head lost mid-step, heads the link gave up on
    // before the Run. A head that failed is said once, and the next Run is right.
    void aRunShowsOnlyReadingsOfItsOwnRequests_data()
    {
        QTest::addColumn<int>("stale");
        QTest::newRow("second run right after a finished one") << int(Stale::SecondRun);
        QTest::newRow("replies slower than the poll") << int(Stale::SlowReplies);
        QTest::newRow("reply after its time-out") << int(Stale::ReplyAfterTimeOut);
        QTest::newRow("reply crossing Hold") << int(Stale::ReplyCrossingHold);
        QTest::newRow("head lost mid-step") << int(Stale::HeadLostMidStep);
        QTest::newRow("link given up before Run") << int(Stale::GivenUpBeforeRun);
    }
    void aRunShowsOnlyReadingsOfItsOwnRequests()
    {
        QFETCH(int, stale);
        const Stale how = Stale(stale);
        const QString reselect = QStringLiteral("\rPlease use the menu Setup to reselect the ports");
        frmMultiColorimeters w;
        const QList<int> boxes{1, 3, 5, 7, 9};
        HookUpLayout(w, 3, boxes);
        QVERIFY(RunUntilIdle(w));
        fx->station().traceReadings(true);
        ShownReadings shown(w, fx->station(), boxes);
        SimHead& h3 = fx->head(3);
        QList<int> failed;          // heads that fail in the row
        QStringList said;           // what the station must say, in order
        if (how == Stale::SlowReplies)
            for (int k : boxes)
                fx->head(k).setReplyDelay(300 + 75 * (k - 1) / 2);   // 300 to 600 ms
        if (how == Stale::GivenUpBeforeRun) {
            failed = {3, 7};
            h3.setSilent(true);
            fx->head(7).setSilent(true);
            said << "No response to the measuring command in time.\rI stopped measuring at Boxes# 3, 7.\r"
                    "Silent: Box 3, comm 3; Box 7, comm 7" + reselect;
        }
        // The boxes whose heads have not failed.
        const auto working = [&] {
            QList<int> b;
            for (int k : boxes)
                if (!failed.contains(k))
                    b << k;
            return b;
        };

        shown.pressRun(w);
        QTRY_VERIFY_WITH_TIMEOUT(shown.allShown(working()) && sink->count() == said.size(), 30000);
        switch (how) {
        case Stale::SecondRun:
        case Stale::GivenUpBeforeRun:
            break;
        case Stale::SlowReplies:
            QTRY_VERIFY_WITH_TIMEOUT(shown.valuesShownIn(9) >= 3, 30000);
            break;
        case Stale::ReplyAfterTimeOut: {
            // Head 3's next reading comes 1.5 s late; the poll, ticked at once, times its box out
            // before, and box 3's port is chosen again while that reply is still to come.
            h3.setReplyDelay(1500);
            const int asked = fx->station().readingRequests(3);
            int repliesOut = 0;
            const QMetaObject::Connection counting =
                connect(&h3, &SimHead::replyWritten, this, [&](const QByteArray&) { ++repliesOut; });
            const auto stopCounting = qScopeGuard([&] { disconnect(counting); });
            QVERIFY(TickUntil(w, [&] { return fx->station().readingRequests(3) > asked; }, 60, 20));
            const int before = repliesOut;
            QVERIFY(TickUntil(w, [&] { return sink->count() > 0; }, 40, 0));
            QCOMPARE(repliesOut, before);   // the late reply is not out yet
            said << "No response to the measuring command in time.\rI stopped measuring at Box# 3\rSilent: Box 3, comm 3"
                        + reselect;
            h3.setReplyDelay(0);
            w.cmboCommList_Click(3, 3);
            QTRY_VERIFY_WITH_TIMEOUT(repliesOut > before && gbooBoxCalFileLoaded[3], 30000);
            QCOMPARE(w.labelProbeCommMsg[3]->text(), "SN#" + SimStation::SerialOf(3) + "  comm 3");
            break;
        }
        case Stale::ReplyCrossingHold: {
            // Head 3 answers its next reading 1.8 s late, after the poll's time-out; Hold comes
            // while it is on its way.
            h3.setReplyDelay(1800);
            const int asked = fx->station().readingRequests(3);
            QTRY_VERIFY_WITH_TIMEOUT(fx->station().readingRequests(3) > asked, 30000);
            break;
        }
        case Stale::HeadLostMidStep: {
            failed = {3};
            h3.setReplyDelay(1000);
            const int asked = fx->station().readingRequests(3);
            QTRY_VERIFY_WITH_TIMEOUT(fx->station().readingRequests(3) > asked, 30000);
            h3.vanish();
            said << "Error in tmrAccumCommMsg_Timer.\rI stopped checking responses at Box# 3\rProbable Cause: Box 3, comm 3"
                        + reselect;
            QTRY_VERIFY_WITH_TIMEOUT(sink->count() == said.size(), 30000);
            break;
        }
        }
        // Hold, and Run again at once.
        shown.pressHold(w);
        if (how == Stale::ReplyCrossingHold)
            h3.setReplyDelay(0);
        shown.pressRun(w);
        if (!failed.isEmpty())
            said << (failed.size() == 1 ? "Not measured at Box# 3\rComm given up: Box 3, comm 3" + reselect
                                        : "Not measured at Boxes# 3, 7.\rComm given up: Box 3, comm 3; Box 7, comm 7"
                                              + reselect);
        QTRY_VERIFY_WITH_TIMEOUT(shown.allShown(working()) && shown.valuesShownIn(1) >= 2, 30000);
        for (int k : failed) {
            QVERIFY(w.textMultiClmtr_L[k]->text().isEmpty());   // nothing of before, nothing logged
            QVERIFY(!w.TakeBU_Set().Y[k]);
        }
        shown.pressHold(w);
        QTRY_VERIFY_WITH_TIMEOUT(StationIdle(w), 30000);
        QCOMPARE(sink->texts(), said);
        QVERIFY2(shown.stale().isEmpty(), qPrintable(shown.stale().join("\n")));
        // The failed heads back and hooked up again: the next Run measures them, without a word.
        if (failed.isEmpty())
            return;
        for (int k : failed) {
            if (how == Stale::HeadLostMidStep)
                QVERIFY(fx->head(k).start());
            fx->head(k).reset();
            fx->head(k).setSerial(SimStation::SerialOf(k));
        }
        fx->station().mapPorts(1);
        sink->clear();
        HookUpLayout(w, 3, boxes);
        QVERIFY(RunUntilIdle(w));
        shown.pressRun(w);
        QTRY_VERIFY_WITH_TIMEOUT(shown.allShown(boxes), 30000);
        shown.pressHold(w);
        QTRY_VERIFY_WITH_TIMEOUT(StationIdle(w), 30000);
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        QVERIFY2(shown.stale().isEmpty(), qPrintable(shown.stale().join("\n")));
    }

    void headWithoutFlickerCorrectionIsMarked()
    {
        frmMultiColorimeters w;
        HookUpLayout(w, 0, {5});
        QVERIFY(WaitForReplies(w));
        MainForm().tmrAccumCommMsg->start();   // the main head's collection still running
        Tick(w);
        MainForm().tmrAccumCommMsg->stop();
        QCOMPARE(sink->texts(), QStringList{"the accum timer was still on"});
        QVERIFY(gbooBoxInitialized[5]);
        QVERIFY(!gbooBoxFlickerCalLoaded[5]);
        QVERIFY(gbooBoxCalFileLoaded[5]);
    }
};

QTEST_MAIN(TestStationLink)
#include "tst_stationlink.moc"
