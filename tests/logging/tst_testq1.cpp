// Test Q1 against a simulated CA-100 and the simulated head, each on a pseudo-terminal:
// the port buttons, the receive table, the grey-level runs on the fixed clock, the no-data
// stop, the run limits and the file; the meter's faults under Test Q1's and Test Q2's runs
// (the counting meter names the frame of every kept value) and the head's under Test Q1's.
#include "link/FormMyMessageBox.h"
#include "link/modHeadReadings.h"
#include "logging/frmTestQ1.h"
#include "logging/frmTestQ2.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/AppVersion.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "sim/SimCA100.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/HeadFaultTexts.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <functional>
#include <memory>

namespace {
afrmMain& f() { return MainForm(); }
const QDateTime kMoment(QDate(2026, 3, 14), QTime(6, 0));   // serial 46095.25
const QString kNoData = "xyY data not valid for 5 seconds.. did xyY measurement stop?";

// How the CA-100 fails, and what the meter link says of it.
enum class MeterFault { Vanish, Silent, Garble, Unclosed };
const char* MeterFaultName(MeterFault fault)
{
    switch (fault) {
    case MeterFault::Vanish: return "meter vanishes";
    case MeterFault::Silent: return "meter stops streaming";
    case MeterFault::Garble: return "meter garbles";
    case MeterFault::Unclosed: return "meter's records lose their closing";
    }
    return "";
}
QString MeterReason(MeterFault fault)
{
    switch (fault) {
    case MeterFault::Vanish: return "port gone";
    case MeterFault::Silent: return "no reading in 3 seconds";
    case MeterFault::Garble:
    case MeterFault::Unclosed: return "garbled readings";
    }
    return {};
}
QString MeterStopped(const QString& reason) { return "CA-100 on comm port 5: " + reason + ".\rThe test was stopped."; }
QString MeterNotStarted(const QString& reason)
{
    return "CA-100 on comm port 5: " + reason
        + ".\rThe test was not started. Hook the meter up with \"Min Com 1 Setup\" in Test Q1, then start it again.";
}
enum class When { BeforeTheRun, MidRun, AfterItReturned };
const char* WhenName(When when)
{
    switch (when) {
    case When::BeforeTheRun: return "before the run";
    case When::MidRun: return "mid-run";
    case When::AfterItReturned: return "after it returned";
    }
    return "";
}
} // namespace

class TestQ1 : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    ScriptedMessageSink* sink = nullptr;
    std::unique_ptr<SimCA100> ca;
    std::unique_ptr<frmTestQ1> win;
    std::unique_ptr<frmTestQ2> q2;
    QTemporaryDir data;
    // Frames the meter had sent when each step (row, step) or Test Q2 cycle began.
    QMap<QPair<int, int>, int> framesAtStep;
    QMap<int, int> framesAtCycle;
    // The head's newest request when the step's level was painted.
    long headMarkAtStep = 0;
    int accumTick = 0;   // the link's own collecting interval
    frmTestQ1& w() { return *win; }

    void Open()
    {
        win = std::make_unique<frmTestQ1>();
        w().Form_Load();
        w().show();
        connect(w().txtRGBvalue, &QLineEdit::textChanged, this, [this](const QString& level) {
            if (level.isEmpty())
                return;
            framesAtStep[{w().intMinTestRow, w().intVideoStep}] = ca->framesSent();
            headMarkAtStep = HeadStepMark();
        });
    }
    // Test Q2 on top of Test Q1, as its button shows it (here not modal).
    void OpenQ2()
    {
        q2 = std::make_unique<frmTestQ2>();
        q2->Form_Load();
        q2->show();
        connect(q2->txtTestCount, &QLineEdit::textChanged, this, [this](const QString& cycle) {
            if (cycle == QString::number(q2->intCycleNo) && !framesAtCycle.contains(q2->intCycleNo))
                framesAtCycle[q2->intCycleNo] = ca->framesSent();
        });
    }
    void CloseWindow()
    {
        if (q2 && q2->isVisible())
            q2->close();
        q2.reset();
        if (win && win->isVisible())
            win->close();
        win.reset();
    }
    // The window's port opened on the meter, which has sent a readable record.
    void OpenWithMeter()
    {
        Open();
        HookUpMeter();
    }
    void HookUpMeter()
    {
        w().txtMinL->clear();
        w().btnCommSetup->click();
        QTRY_VERIFY_WITH_TIMEOUT(w().txtMinL->text().toDouble() > 0 && frmTestQ1::MeterNotThereReason().isEmpty(), 10000);
    }
    // The port opened on a meter that sends only what the test gives it. Frames it sent while no
    // port was open wait in the terminal: taken in, then emptied by opening again.
    void OpenOnQuietMeter()
    {
        ca->setSilent(true);
        Open();
        w().btnCommSetup->click();
        w().tmrMinTestAccum_Timer();
        w().btnCommSetup->click();
    }
    // The port opened on a meter that streams one reading.
    void OpenWithSteadyMeter()
    {
        ca->setScript({{0.312, 0.329, 123}});
        Open();
        w().btnCommSetup->click();
        QVERIFY(frmTestQ1::MeterNotThereReason().isEmpty());
    }
    // The steady meter's record of the step's level, sent and taken in at once rather than
    // waited for (a record already waiting is of the level before).
    void FreshMeterValue()
    {
        for (int i = 0; i < 3 && !w().stepMeter; ++i) {
            ca->sendText(SimCA100::Frame({0.312, 0.329, 123}) + "P1");
            w().tmrMinTestAccum_Timer();
        }
        QVERIFY(WaitUntil([this] { return w().stepMeter.has_value(); }));
    }
    void MapPort(const QString& path) { head->settings().values["Ports/Comm5"] = path; }
    QColor Background()
    {
        const QImage image = w().grab().toImage();
        return image.pixelColor(image.width() - 3, image.height() - 3);
    }
    // The CA-100's bytes reach the port and the receive tick takes them, once.
    void ReceiveOnce(const QByteArray& text)
    {
        const int before = w().MinTestComm->inBufferCount();
        ca->sendText(text);
        QTRY_COMPARE(w().MinTestComm->inBufferCount(), before + int(text.size()));
        w().tmrMinTestAccum_Timer();
    }
    // The main window shows a reading of a request asked after the step's level was painted.
    void WaitForHeadReadingOfTheStep()
    {
        QVERIFY(WaitUntil([this] { return gbooNewReadingShown && IsReadingOfRequestAfter(headMarkAtStep); }));
    }
    // Polls every millisecond rather than QTRY's 50: runs of hundreds of levels wait at each.
    static bool WaitUntil(const std::function<bool()>& seen, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!seen() && t.elapsed() < ms)
            QTest::qWait(1);
        return seen();
    }
    // One tick of the level timer once the head has shown a reading of the step and the meter
    // sent one.
    void TickAfterReading()
    {
        WaitForHeadReadingOfTheStep();
        FreshMeterValue();
        w().tmrVideoStabalize_Timer();
    }
    // The main window measuring live, its exchanges collected every 2 ms so that runs of
    // hundreds of levels pass sooner.
    void MeasureLiveAndFast()
    {
        f().tmrAccumCommMsg->setInterval(2);
        f().ReRunMeasure();
    }
    // Ticks a run on to its end.
    void RunToEnd()
    {
        while (w().tmrVideoStabalize->isActive() || w().tmrMinOneSec->isActive()) {
            if (w().tmrVideoStabalize->isActive())
                TickAfterReading();
            else
                w().tmrMinOneSec_Timer();
            if (QTest::currentTestFailed())
                return;
        }
    }
    QStringList StoredLines(const QString& path)
    {
        ScriptedFileDialog dialog;
        dialog.queuePath(path);
        w().btnWriteArray->click();
        QStringList lines = QString::fromUtf8(ReadFileBytes(path)).split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // ---- the meter's faults ----
    void BreakMeter(MeterFault how)
    {
        switch (how) {
        case MeterFault::Vanish: ca->vanish(); break;
        case MeterFault::Silent: ca->setSilent(true); break;
        case MeterFault::Garble: ca->setGarbled(true); break;
        case MeterFault::Unclosed: ca->setUnclosed(true); break;
        }
    }
    // The meter back and hooked up again as the user does it.
    void MendMeter(MeterFault how)
    {
        switch (how) {
        case MeterFault::Vanish:
            QVERIFY(ca->start());
            MapPort(ca->devicePath());
            break;
        case MeterFault::Silent: ca->setSilent(false); break;
        case MeterFault::Garble: ca->setGarbled(false); break;
        case MeterFault::Unclosed: ca->setUnclosed(false); break;
        }
        HookUpMeter();
    }
    void StartRun(bool testQ2)
    {
        framesAtStep.clear();
        framesAtCycle.clear();
        w().txtRGBvalue->clear();
        if (testQ2) {
            q2->txtTestCount->clear();
            q2->btnBeginTest->click();
        } else {
            w().btn100quickMeas->click();
        }
    }
    bool Running(bool testQ2) { return testQ2 ? q2->booTestRunning : w().booRunning; }
    // A level recorded (Test Q1), or the first cycle's readings begun once the meter has read its
    // set-up grey (Test Q2).
    void StepOn(bool testQ2)
    {
        if (!testQ2) {
            QTRY_VERIFY_WITH_TIMEOUT(w().intVideoStep >= 2, 20000);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(q2->HasMeterReadingOfThisCycle(), 10000);
        if (q2->tmrWaitBeforeRun->isActive())   // the five seconds are up
            q2->tmrWaitBeforeRun_Timer();
        QVERIFY(q2->booReplyAwaited || q2->intMeasNo > 0);
    }
    void VerifyRunEnded(bool testQ2)
    {
        if (testQ2) {
            QVERIFY(!q2->tmrWaitBeforeRun->isActive() && !q2->tmrMSecCntClock->isActive());
            QVERIFY(!q2->booReplyAwaited);
            QVERIFY(q2->btnBeginTest->isEnabled());
        } else {
            QVERIFY(!w().tmrVideoStabalize->isActive() && !w().tmrMinOneSec->isActive());
            QVERIFY(w().btn100quickMeas->isEnabled() && w().btnBeginTest->isEnabled());
        }
    }
    // Every meter value kept is a frame sent after its step or cycle began (the counting meter's
    // Y is the frame's number).
    void VerifyKeptFresh(bool testQ2)
    {
        if (testQ2) {
            for (int c = 0; c < frmTestQ2::kCycles; ++c)
                for (const frmTestQ2::Reading& r : q2->douCycleArray[size_t(c)]) {
                    if (r[6] == 0)
                        continue;
                    QVERIFY2(framesAtCycle.contains(c) && r[8] > framesAtCycle[c],
                             qPrintable(QStringLiteral("cycle %1: frame %2 kept, %3 sent before it began")
                                            .arg(c).arg(r[8]).arg(framesAtCycle.value(c, -1))));
                    QCOMPARE(r[6], 0.329);
                }
            return;
        }
        for (int row = 1; row <= frmTestQ1::kRows; ++row)
            for (int step = 1; step <= frmTestQ1::kSteps; ++step) {
                const auto& values = w().douMinTestArray[size_t(row)];
                const size_t c = size_t(6 * step - 4);
                if (values[c + 3] == 0)
                    continue;
                const QPair<int, int> at{row, step};
                QVERIFY2(framesAtStep.contains(at) && values[c + 5] > framesAtStep[at],
                         qPrintable(QStringLiteral("row %1 step %2: frame %3 kept, %4 sent before it began")
                                        .arg(row).arg(step).arg(values[c + 5]).arg(framesAtStep.value(at, -1))));
                QCOMPARE(values[c + 3], 0.329);
            }
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        ca = std::make_unique<SimCA100>();
        QVERIFY(ca->start());
        gstrBaseFilePath = data.path();
        SetFixedClock(kMoment);
        accumTick = f().tmrAccumCommMsg->interval();
    }
    void cleanupTestCase()
    {
        CloseWindow();
        SetFixedClock({});
        ca.reset();
        delete sink;
        delete head;
    }
    void init()
    {
        // A row that failed may have left either gone.
        if (!head->sim().isRunning())
            QVERIFY(head->sim().start());
        head->reset();
        if (!ca->isRunning())
            QVERIFY(ca->start());
        ca->reset();
        sink->clear();
        ReadyForColourReadings();
        MapPort(ca->devicePath());
        framesAtStep.clear();
        framesAtCycle.clear();
    }
    void cleanup()
    {
        CloseWindow();
        f().TurnOffMeasurementProcess();
        f().tmrAccumCommMsg->setInterval(accumTick);
        RunFor(20);
    }

    // --- the window ---

    void loadingAndLayout()
    {
        Open();
        QVERIFY(gbooFrmTestQ1IsOpen);
        QCOMPARE(w().objectName(), QString("frmTestQ1"));
        QCOMPARE(w().windowTitle(), "Test Q1  v " + AppVersionText());
        QCOMPARE(w().btnBeginTest->text(), QString("Run 300*20m Test (100 hr)"));
        QCOMPARE(w().frameMin->title(), QString("Min"));
        for (QTimer* t : {w().tmrMinTestAccum, w().tmrVideoStabalize, w().tmrMinOneSec})
            QVERIFY(!t->isActive());
        QCOMPARE(OverlapsAndCutCaptions(&w(), {"frameMin"}), QStringList());
        w().close();
        QVERIFY(!gbooFrmTestQ1IsOpen);
    }

    // --- the CA-100's port ---

    void portButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("paintsWhite");
        QTest::newRow("Min Com 1 Setup") << "btnCommSetup" << "9600,E,7,2" << true;
        QTest::newRow("9600 e 7 2") << "btn9600e72" << "9600,E,7,2" << false;
        QTest::newRow("9600 n 8 1") << "btn9600_n81" << "9600,n,8,1" << false;
    }
    void portButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, settings);
        QFETCH(bool, paintsWhite);
        ca->setScript({{0.312, 0.329, 123}});
        Open();
        const QColor before = Background();
        w().findChild<QPushButton*>(button)->click();
        QVERIFY(w().MinTestComm->portOpen());
        QCOMPARE(w().MinTestComm->commPort(), 5);
        const SerialLineRecord& line = w().MinTestComm->lineRecord();
        QCOMPARE(line.settings, settings);
        QVERIFY(line.dtr && line.rts);
        QVERIFY(w().tmrMinTestAccum->isActive());
        QCOMPARE(Background(), paintsWhite ? QColor(255, 255, 255) : before);
        QTRY_COMPARE_WITH_TIMEOUT(w().txtMinx->text(), QString("0.312"), 5000);
        QCOMPARE(w().txtMiny->text(), QString("0.329"));
        QCOMPARE(w().txtMinL->text(), QString("123"));
        QCOMPARE(sink->count(), 0);
        w().close();
        QVERIFY(!w().MinTestComm->portOpen());
    }

    void portThatCannotOpen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Min Com 1 Setup") << "btnCommSetup";
        QTest::newRow("9600 e 7 2") << "btn9600e72";
        QTest::newRow("9600 n 8 1") << "btn9600_n81";
    }
    void portThatCannotOpen()
    {
        QFETCH(QString, button);
        MapPort(data.path() + "/no-such-terminal");
        Open();
        w().findChild<QPushButton*>(button)->click();
        QCOMPARE(sink->texts(), QStringList{"Com not opening on comm port 5"});
        QVERIFY(!w().MinTestComm->portOpen());
        QVERIFY(!w().tmrMinTestAccum->isActive());
    }

    void commandsReachTheCA100()
    {
        Open();
        w().btn9600e72->click();
        w().btnF1->click();
        w().btnF0->click();
        w().btnSendP1ToMinolta->click();
        QTRY_COMPARE(ca->receivedBytes(), QByteArray("F1F0P1\r"));
    }

    // --- the receive table ---

    void receiveTable_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("bufferAfter");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("L");
        QTest::newRow("17 characters not searched") << QByteArray("P1 312 329 0123\rP") << "P1 312 329 0123\rP" << "" << "" << "";
        QTest::newRow("18: the whole buffer") << QByteArray("P1 312 329 0123\rP1") << "" << "0.312" << "0.329" << "123";
        QTest::newRow("text before skipped") << QByteArray("12 0123\rxyP1 400 410 2000\rP1") << "" << "0.4" << "0.41" << "2000";
        QTest::newRow("text after dropped") << QByteArray("P1 312 329 0123\rP1 400 400 0400\r") << "" << "0.312" << "0.329"
                                            << "123";
        QTest::newRow("letters give 0") << QByteArray("P1 abc 329 abcd\rP1") << "" << "0" << "0.329" << "0";
        QTest::newRow("P1 without P after it") << QByteArray("P1 312 329 0123\rQ1 312 329") << "P1 312 329 0123\rQ1 312 329"
                                               << "" << "" << "";
    }
    void receiveTable()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, bufferAfter);
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QString, L);
        OpenOnQuietMeter();
        w().btnHalt->click();   // the test ticks the receive timer itself
        QVERIFY(!w().tmrMinTestAccum->isActive());
        ReceiveOnce(text);
        QCOMPARE(w().strMinTestAccum, bufferAfter);
        // The displays show the buffer as it was before the search.
        QCOMPARE(w().Text3->text(), QString::fromLatin1(text));
        QCOMPARE(w().Text2->text(), QString::number(text.size()));
        QCOMPARE(w().Text1[1]->text(), QString(text.at(0)));
        QCOMPARE(w().Text1[17]->text(), QString(text.at(16)));
        QCOMPARE(w().txtMinx->text(), x);
        QCOMPARE(w().txtMiny->text(), y);
        QCOMPARE(w().txtMinL->text(), L);
        QCOMPARE(sink->count(), 0);
    }

    void streamWithoutP1KeepsItsLatestCharacters()
    {
        OpenOnQuietMeter();
        w().btnHalt->click();
        const QByteArray noise = QByteArray("0123456789abcdef").repeated(20);   // 320 characters
        ReceiveOnce(noise);
        QCOMPARE(w().strMinTestAccum, QString::fromLatin1(noise.right(256)));
        QCOMPARE(w().Text1[23]->text(), QString(noise.at(320 - 256 + 22)));
        // A record after the noise is still found.
        ReceiveOnce("P1 312 329 0123\rP1");
        QCOMPARE(w().txtMinx->text(), QString("0.312"));
        QVERIFY(w().strMinTestAccum.isEmpty());
    }

    void splitFrameStopAndVanish()
    {
        ca->setScript({{0.300, 0.310, 50}});
        Open();
        w().btnCommSetup->click();
        ca->splitNextFrame(7, 120);
        QTRY_COMPARE_WITH_TIMEOUT(w().txtMinx->text(), QString("0.3"), 5000);
        w().txtMinx->clear();
        // A frame cut short and then silence: nothing more is parsed.
        ca->stopInNextFrame(9);
        RunFor(600);
        w().txtMinx->clear();
        RunFor(400);
        QVERIFY(w().txtMinx->text().isEmpty());
        // The instrument disappears with no run on it: nothing is said then, but the port is seen
        // gone, and a run does not start on it.
        ca->vanish();
        QTRY_VERIFY_WITH_TIMEOUT(!w().MinTestComm->portOpen(), 10000);
        QCOMPARE(sink->count(), 0);
        w().btn100quickMeas->click();
        QCOMPARE(sink->texts(), QStringList{MeterNotStarted("port gone")});
        QVERIFY(!w().booRunning);
        QVERIFY(!w().tmrVideoStabalize->isActive());
        w().close();
        QVERIFY(ca->start());
    }

    void testQ2BoxesFollowWhileItIsOpen()
    {
        ca->setScript({{0.312, 0.329, 123}});
        Open();
        frmTestQ2 q2;
        w().btnCommSetup->click();
        QTRY_COMPARE_WITH_TIMEOUT(w().txtMinx->text(), QString("0.312"), 5000);
        QVERIFY(q2.txtMinx->text().isEmpty());   // not loaded: not written
        q2.Form_Load();
        ca->setScript({{0.400, 0.410, 7}});
        QTRY_COMPARE_WITH_TIMEOUT(q2.txtMinx->text(), QString("0.4"), 5000);
        QCOMPARE(q2.txtMiny->text(), QString("0.41"));
        QCOMPARE(q2.txtMinL->text(), QString("7"));
        q2.close();
        QVERIFY(!gbooFrmTestQ2IsOpen);
    }

    void repeatButtonShowsTestQ2Modally()
    {
        Open();
        QString seen;
        bool modal = false, flagged = false;
        OnNextModal([&](QWidget* q2) {
            seen = q2->objectName();
            modal = q2->isModal();
            flagged = gbooFrmTestQ2IsOpen && frmTestQ2::Instance();
            q2->close();
        });
        w().btnMeas_5_at_ea_meas->click();
        QCOMPARE(seen, QString("frmTestQ2"));
        QVERIFY(modal && flagged);
        QVERIFY(!gbooFrmTestQ2IsOpen);
        QVERIFY(!frmTestQ2::Instance());
    }

    // --- runs ---

    void greyLevelsOfOneRow()
    {
        head->sim().setXYZ(30, 32, 40);
        OpenWithSteadyMeter();
        f().ReRunMeasure();
        w().btn100quickMeas->click();
        const int levels[] = {255, 228, 201, 173, 146, 119, 92, 64, 37, 10};
        for (int s = 1; s <= 10; ++s) {
            QCOMPARE(frmTestQ1::GreyLevelOfStep(s), levels[s - 1]);
            QCOMPARE(w().txtRGBvalue->text(), QString::number(levels[s - 1]));
            QCOMPARE(Background(), QColor(levels[s - 1], levels[s - 1], levels[s - 1]));
            QVERIFY(w().tmrVideoStabalize->isActive());
            QCOMPARE(w().tmrVideoStabalize->interval(), 1000);
            // Readings arrive, but the level is recorded only when its second is up (and never
            // before the meter has read it).
            WaitForHeadReadingOfTheStep();
            QCOMPARE(w().douMinTestArray[1][size_t(6 * s - 4)], 0.0);
            FreshMeterValue();
            w().tmrVideoStabalize_Timer();
            const auto& row = w().douMinTestArray[1];
            const size_t c = size_t(6 * s - 4);
            QVERIFY(row[c] > 0.2);
            QCOMPARE(row[c + 1], 0.312);
            QVERIFY(row[c + 2] > 0.2);
            QCOMPARE(row[c + 3], 0.329);
            QVERIFY(row[c + 4] > 1);
            QCOMPARE(row[c + 5], 123.0);
        }
        QCOMPARE(w().douMinTestArray[1][1], 46095.25);
        QCOMPARE(w().txtTestCount->text(), QString("1"));
        QCOMPARE(Background(), QColor(255, 255, 255));
        QVERIFY(!w().tmrVideoStabalize->isActive());
        QVERIFY(w().tmrMinOneSec->isActive());
        // Quick run: the next row one second later.
        w().tmrMinOneSec_Timer();
        QCOMPARE(w().intMinTestRow, 2);
        QCOMPARE(w().txtRGBvalue->text(), QString("255"));
        QVERIFY(w().tmrVideoStabalize->isActive());
        QCOMPARE(sink->count(), 0);
    }

    void readingBetweenChecksIsTakenAtTheNextSecond()
    {
        head->sim().setSilent(true);
        OpenWithSteadyMeter();
        w().btn100quickMeas->click();
        w().tmrVideoStabalize_Timer();
        QCOMPARE(w().intNoDataCount, qint16(1));
        QVERIFY(w().tmrVideoStabalize->isActive());
        QCOMPARE(w().douMinTestArray[1][2], 0.0);
        head->sim().setSilent(false);
        f().ReRunMeasure();
        TickAfterReading();
        QCOMPARE(w().intNoDataCount, qint16(0));
        QVERIFY(w().douMinTestArray[1][2] > 0);
        QCOMPARE(w().intVideoStep, qint16(2));
    }

    // The main window not measuring: no head reading comes, and the sixth check ends the run.
    // (A head that fails while it measures is the link's to report: see the head-fault table.)
    void noHeadReadingStopsAtTheSixthCheck()
    {
        OpenWithMeter();
        w().btnBeginTest->click();
        for (int check = 1; check <= 5; ++check) {
            w().tmrVideoStabalize_Timer();
            QVERIFY(w().tmrVideoStabalize->isActive());
        }
        QCOMPARE(sink->count(), 0);
        w().tmrVideoStabalize_Timer();
        QCOMPARE(sink->texts(), QStringList{kNoData});
        QVERIFY(!w().tmrVideoStabalize->isActive());
        QVERIFY(!w().tmrMinOneSec->isActive());
        QCOMPARE(w().intNoDataCount, qint16(0));
        QCOMPARE(w().douMinTestArray[1][2], 0.0);
        QVERIFY(!w().booRunning);
    }

    void quickRunEndsAfterRow99()
    {
        OpenWithSteadyMeter();
        MeasureLiveAndFast();
        w().btn100quickMeas->click();
        RunToEnd();
        QCOMPARE(sink->texts(), QStringList{"Array Size Limit (100 elements) has been Reached."});
        QCOMPARE(w().intMinTestRow, 100);
        QCOMPARE(w().txtTestCount->text(), QString("99"));
        QCOMPARE(w().douMinTestArray[99][1], 46095.25);
        QCOMPARE(w().douMinTestArray[100][1], 0.0);
        QVERIFY(!w().booRunning);
    }

    void longRunWaits1200SecondsAndEndsAfterRow299()
    {
        OpenWithSteadyMeter();
        MeasureLiveAndFast();
        w().btnBeginTest->click();
        for (int s = 1; s <= 10; ++s)
            TickAfterReading();
        for (int tick = 1; tick <= 1200; ++tick) {
            w().tmrMinOneSec_Timer();
            QVERIFY(w().tmrMinOneSec->isActive());
        }
        QCOMPARE(w().txtTimeCount->text(), QString("20.00"));
        QVERIFY(!w().tmrVideoStabalize->isActive());
        w().tmrMinOneSec_Timer();   // the 1201st second
        QVERIFY(!w().tmrMinOneSec->isActive());
        QVERIFY(w().tmrVideoStabalize->isActive());
        QCOMPARE(w().txtRGBvalue->text(), QString("255"));
        RunToEnd();
        QCOMPARE(sink->texts(), QStringList{"Array Size Limit (300 elements) has been Reached."});
        QCOMPARE(w().intMinTestRow, 300);
        QVERIFY(w().douMinTestArray[299][1] > 0);
        QCOMPARE(w().douMinTestArray[300][1], 0.0);
    }

    void secondStartBeginsAgain()
    {
        OpenWithSteadyMeter();
        MeasureLiveAndFast();
        w().btnBeginTest->click();
        for (int s = 1; s <= 10; ++s)
            TickAfterReading();
        QVERIFY(w().tmrMinOneSec->isActive());
        w().btn100quickMeas->click();
        QVERIFY(!w().tmrMinOneSec->isActive());
        QVERIFY(w().tmrVideoStabalize->isActive());
        QCOMPARE(w().intMinTestRow, 1);
        QCOMPARE(w().douMinTestArray[1][1], 0.0);
        QVERIFY(!w().booLongRun);
    }

    // --- freshness: a run keeps only what the meter sent after its step began ---

    void aRecordBegunBeforeTheStepIsNotKept()
    {
        OpenOnQuietMeter();
        f().ReRunMeasure();
        ca->sendText("P1 300 310 0050\rP1");
        QTRY_COMPARE(w().txtMinL->text(), QString("50"));
        ca->sendText("P1 312 329 0");   // half a frame, before the run
        QTRY_COMPARE(w().strMinTestAccum, QString("P1 312 329 0"));
        w().btn100quickMeas->click();
        ca->sendText("123\rP1");
        QTRY_VERIFY(w().strMinTestAccum.isEmpty());
        QCOMPARE(w().txtMinL->text(), QString("123"));   // shown, but of the level before
        QVERIFY(!w().stepMeter);
        WaitForHeadReadingOfTheStep();
        w().tmrVideoStabalize_Timer();
        QCOMPARE(w().douMinTestArray[1][2], 0.0);
        QCOMPARE(w().intVideoStep, qint16(1));
        // A record wholly after the level's start is taken.
        ca->sendText("P1 400 410 0124\rP1");
        QTRY_VERIFY(w().stepMeter);
        w().tmrVideoStabalize_Timer();
        QCOMPARE(w().douMinTestArray[1][3], 0.4);
        QCOMPARE(w().douMinTestArray[1][7], 124.0);
        QCOMPARE(w().intVideoStep, qint16(2));
        QCOMPARE(sink->count(), 0);
    }

    // A slow head (900 ms a reading) whose screen follows the painted level, its Y the level's
    // number: the reading shown a second after a paint mostly answers a request asked before it,
    // and is of the level before. Each level keeps the Y of its own level.
    void aHeadReadingOfTheLevelBeforeIsNotKept()
    {
        head->sim().setXYZ(0.95, 1, 1.09);   // before the run: Y = 1, no level's
        OpenWithSteadyMeter();
        connect(w().txtRGBvalue, &QLineEdit::textChanged, this, [this](const QString& level) {
            const double v = level.toDouble();
            if (v > 0)
                head->sim().setXYZ(0.95 * v, v, 1.09 * v);
        });
        head->sim().setReplyDelay(900);
        const auto quick = qScopeGuard([this] { head->sim().setReplyDelay(0); });
        f().ReRunMeasure();
        w().btn100quickMeas->click();
        QTRY_VERIFY_WITH_TIMEOUT(w().intVideoStep >= 4 || !w().booRunning, 30000);
        const auto& row = w().douMinTestArray[1];
        const int levels[] = {255, 228, 201};
        // A step's columns begin at 6s - 4 (head x, meter x, head y, meter y, head Y, meter Y).
        for (int s = 1; s <= 3; ++s)
            QCOMPARE(row[size_t(6 * s - 4) + 4], double(levels[s - 1]));
        QCOMPARE(sink->count(), 0);
    }

    // The CA-100 vanishes, stops streaming or garbles its records before a run, under one, or
    // under one after it came back (hooked up again through "Min Com 1 Setup"): a run does not
    // start on it, or ends as its end does, with one message naming the meter and why; every
    // value kept was sent after its step (Test Q1) or cycle (Test Q2) began, and the next run
    // after the meter returned keeps only fresh values.
    void aMeterFaultEndsTheRun_data()
    {
        QTest::addColumn<bool>("testQ2");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("when");
        for (bool testQ2 : {false, true})
            for (MeterFault fault : {MeterFault::Vanish, MeterFault::Silent, MeterFault::Garble})
                for (When when : {When::BeforeTheRun, When::MidRun, When::AfterItReturned})
                    QTest::addRow("%s, %s, %s", testQ2 ? "Test Q2" : "Test Q1", MeterFaultName(fault), WhenName(when))
                        << testQ2 << int(fault) << int(when);
        // Records without their closing are pieced from two frames: mid-run only, a slow row.
        for (bool testQ2 : {false, true})
            QTest::addRow("%s, %s, %s", testQ2 ? "Test Q2" : "Test Q1", MeterFaultName(MeterFault::Unclosed),
                          WhenName(When::MidRun))
                << testQ2 << int(MeterFault::Unclosed) << int(When::MidRun);
    }
    void aMeterFaultEndsTheRun()
    {
        QFETCH(bool, testQ2);
        QFETCH(int, fault);
        QFETCH(int, when);
        const MeterFault how = MeterFault(fault);
        const QString reason = MeterReason(how);
        ca->setCounting(true);
        ca->setScript({{0.312, 0.329, 1}});
        if (!testQ2)
            f().ReRunMeasure();   // Test Q1 takes the main window's live readings
        OpenWithMeter();
        if (testQ2)
            OpenQ2();
        for (int round = 0; round < (When(when) == When::AfterItReturned ? 2 : 1); ++round) {
            if (round > 0)
                MendMeter(how);
            sink->clear();
            if (When(when) == When::BeforeTheRun) {
                BreakMeter(how);
                // Seen, and nothing said: no run was on it.
                QTRY_VERIFY_WITH_TIMEOUT(frmTestQ1::MeterNotThereReason() == reason, 20000);
                QCOMPARE(sink->count(), 0);
                StartRun(testQ2);
                QCOMPARE(sink->texts(), QStringList{MeterNotStarted(reason)});
                QVERIFY(!Running(testQ2));
                if (testQ2)
                    QCOMPARE(q2->douCycleArray[0][0][5], 0.0);
                else
                    QCOMPARE(w().douMinTestArray[1][2], 0.0);
            } else {
                StartRun(testQ2);
                StepOn(testQ2);
                BreakMeter(how);
                QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, 20000);
                QTRY_VERIFY(!Running(testQ2));
                RunFor(500);   // nothing more is said
                QCOMPARE(sink->texts(), QStringList{MeterStopped(reason)});
                VerifyRunEnded(testQ2);
            }
            VerifyKeptFresh(testQ2);
        }
        MendMeter(how);
        sink->clear();
        StartRun(testQ2);
        StepOn(testQ2);
        if (testQ2)
            QTRY_VERIFY_WITH_TIMEOUT(q2->intCycleNo >= 1, 20000);
        VerifyKeptFresh(testQ2);
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
    }

    // The head fails under a run: the link's one message, and Test Q1 ended by it, so its own
    // "no data" message cannot follow.
    void aHeadFaultEndsTestQ1WithTheLinksMessageOnly_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("said");
        QTest::newRow("silent") << int(SimHead::FailAt::Silent) << kHeadSilent;
        QTest::newRow("port vanished") << int(SimHead::FailAt::Vanish) << kHeadPortClosed;
        QTest::newRow("error code") << int(SimHead::FailAt::Refuse) << kHeadRefused;
        QTest::newRow("garbage") << int(SimHead::FailAt::Garbage) << kHeadGarbled;
    }
    void aHeadFaultEndsTestQ1WithTheLinksMessageOnly()
    {
        QFETCH(int, how);
        QFETCH(QString, said);
        f().ReRunMeasure();
        OpenWithMeter();
        w().btn100quickMeas->click();
        QTRY_VERIFY_WITH_TIMEOUT(w().intVideoStep >= 2, 20000);
        sink->queue(vbOK);   // the message taken as read; Cancel would ask for the details
        head->sim().failAtCommand("N5", 2, SimHead::FailAt(how));
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, 30000);
        QVERIFY(!w().booRunning);
        QVERIFY(!w().tmrVideoStabalize->isActive() && !w().tmrMinOneSec->isActive());
        RunFor(500);
        QVERIFY2(sink->texts() == QStringList{said}, qPrintable(sink->texts().join(" | ")));
    }

    // --- the file ---

    void storeBeforeAnyRun()
    {
        Open();
        const QString path = data.path() + "/empty.xls";
        const QStringList lines = StoredLines(path);
        QCOMPARE(lines.size(), 301);
        QCOMPARE(lines[0], QString("time\t100% q1 x, min x, q1 y, min y, q1 Y, min Y ... 10% q1 x, min x, q1 y, min y, "
                                   "q1 Y, min Y"));
        QCOMPARE(lines[1], QString("0\t").repeated(61));
        QCOMPARE(lines[300], QString("0\t").repeated(61));
    }

    void storeAfterRows()
    {
        // The head reads X, Y, Z = 31.25, 33, 35.75: x = 0.3125, y = 0.33, Y = 33.
        head->sim().setXYZ(31.25, 33, 35.75);
        OpenWithSteadyMeter();
        MeasureLiveAndFast();
        w().btn100quickMeas->click();
        for (int s = 1; s <= 10; ++s)
            TickAfterReading();
        ScriptedFileDialog dialog;
        dialog.queuePath(data.path() + "/MinTest.xls");
        w().btnWriteArray->click();
        QCOMPARE(dialog.asked().size(), 1);
        QCOMPARE(dialog.asked()[0].proposedPath, gstrBaseFilePath + "/DataBase/MinTest.xls");
        QCOMPARE(dialog.asked()[0].filter,
                 QString("Tab Delimited Excel Text Files (*.xls*);;Text Files (*.txt*);;All Files (*.*)"));
        const QByteArray bytes = ReadFileBytes(data.path() + "/MinTest.xls");
        QVERIFY(bytes.endsWith("\t\r\n"));
        const QStringList lines = QString::fromUtf8(bytes).split("\r\n");
        QCOMPARE(lines.size(), 302);   // 301 lines and the empty text after the last CR LF
        const QStringList row1 = lines[1].split('\t');
        QCOMPARE(row1.size(), 62);
        QCOMPARE(row1[0], QString("46095.25"));
        QCOMPARE(row1.mid(1, 6), (QStringList{"0.3125", "0.312", "0.33", "0.329", "33", "123"}));
        QCOMPARE(row1[60], QString("123"));
        QCOMPARE(row1[61], QString());
        QCOMPARE(lines[2], QString("0\t").repeated(61));
        // An existing file is replaced only on Yes.
        sink->queue(vbNo);
        dialog.queuePath(data.path() + "/MinTest.xls");
        FreshMeterValue();   // the meter alive for the next run
        w().btn100quickMeas->click();   // a fresh, empty array
        w().btnWriteArray->click();
        QCOMPARE(sink->texts(), QStringList{"That file already exists. Overwrite it?"});
        QCOMPARE(ReadFileBytes(data.path() + "/MinTest.xls"), bytes);
        sink->queue(vbYes);
        dialog.queuePath(data.path() + "/MinTest.xls");
        w().btnWriteArray->click();
        QVERIFY(ReadFileBytes(data.path() + "/MinTest.xls").contains("\r\n0\t0\t"));
        dialog.queueCancel();
        w().btnWriteArray->click();
        QCOMPARE(sink->count(), 2);
    }

    void failedStoreSaysSo()
    {
        Open();
        // The chosen file is a folder: nothing can be written, and the user is told which file.
        const QString folder = data.path() + "/AFolder.xls";
        QVERIFY(QDir().mkpath(folder));
        ScriptedFileDialog dialog;
        dialog.queuePath(folder);
        sink->queue(vbYes);
        w().btnWriteArray->click();
        QCOMPARE(sink->texts(), (QStringList{"That file already exists. Overwrite it?",
                                             "error storing tab delimited database in q1test\rThe file could not be "
                                             "written to " + folder + ": " + qt_error_string(EISDIR)}));
        QVERIFY(QFileInfo(folder).isDir());
    }
};

QTEST_MAIN(TestQ1)
#include "tst_testq1.moc"
