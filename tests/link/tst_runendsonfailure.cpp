// Every run that takes reading after reading from an instrument, with the instrument falling
// silent or its port vanishing at a middle step: the run ends as Stop ends it, with one
// message naming the instrument, its controls usable again, and a second run then completes
// (the Delta E test's, Test Q2's and the head scan's second runs are seen stepping on, a
// whole one being some hundreds of readings). End to end through the simulated head,
// CS-2000, PR-650, monochromator and optical power meter on pseudo-terminals.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "calmake/modPR650Scan.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "factory/ClockedInstruments.h"
#include "factory/frmMonochromatorScan.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modRunsOnDevices.h"
#include "link/modWhiteSpec.h"
#include "logging/frmContrastRatio.h"
#include "logging/frmSinglePointDataLogging.h"
#include "logging/frmTestQ1.h"
#include "logging/frmTestQ2.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmMeasPanel.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/SysInfo.h"
#include "platform/TimeSeam.h"
#include "sim/SimCA100.h"
#include "sim/SimCS2000.h"
#include "sim/SimChroma.h"
#include "sim/SimHead.h"
#include "sim/SimHeaterBoard.h"
#include "sim/SimHeadUnderTest.h"
#include "sim/SimLightSource.h"
#include "sim/SimMonochromator.h"
#include "sim/SimOpticalPowerMeter.h"
#include "sim/SimPR650.h"
#include "sim/SimQuantumData.h"
#include "support/HeadFaultTexts.h"
#include "support/RefClmtrSupport.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QMenu>
#include <QSet>
#include <QListWidget>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

using namespace refclmtr;
afrmMain& f() { return MainForm(); }
FormCalFileMakeGeneral& Maker() { return FormCalFileMakeGeneralInstance(); }

const QString kRefSilent =
    "A Reference Colorimeter is specified to be used in the Reference Colorimeter Setup Menu,\r"
    "but the Reference Colorimeter is not responding on its comm port.\r"
    "Please verify that the Refrence Colorimeter is powered on, attached to a comm port,\r"
    "and that a comm port is selected for the Reference Colorimeter in the Reference Colorimeter Setup menu.";
// The reference's port closed under a reading: the instrument is named as gone.
QString RefGone(const QString& instrument)
{
    return "The " + instrument + " on comm port#2 is gone: its port closed (unplugged or switched off).\r"
                                 "Reconnect it, then hook it up again in the Reference Colorimeter Setup menu.";
}
// A bench instrument that did not answer within its second.
QString BenchSilent(const QString& instrument, int port)
{
    return "Inadequate Response from " + instrument + ".\r\rThe Comm Port (Comm Port# " + QString::number(port)
        + ") is OK, but..\rComm Timeout: 1000 milliseconds.\rResponse: \rResponse Length: 0 chrs.";
}
QString BenchGone(const QString& instrument) { return instrument + " Port Not Open, cannot send Msg."; }
constexpr int kMonochromatorPort = 3, kMeterPort = 4, kGeneratorPort = 6;
constexpr long kQuantumData = 3, kChroma = 14;

// How a pattern generator fails: it stops answering, its device goes, it answers a colour with
// garbage, or the user closes its port.
enum class GenFault { Silent, Vanish, Garbage, Disconnect };
QString GenReason(GenFault fault)
{
    switch (fault) {
    case GenFault::Silent: return "not responding";
    case GenFault::Vanish: return "port gone";
    case GenFault::Garbage: return "refused the colour";
    case GenFault::Disconnect: return "port closed";
    }
    return {};
}
QString GenStopped(long source, GenFault fault)
{
    return GetPatGenName(source) + " Pattern Generator: " + GenReason(fault) + ".\rThe test was stopped.";
}

// How an instrument fails: it stops answering, its port vanishes, or (the head) it answers every
// command from then on with an error code or with garbage.
enum class Fault { Silent, Vanish, Refuse, Garbage };
const char* FaultName(Fault fault)
{
    switch (fault) {
    case Fault::Silent: return "silent";
    case Fault::Vanish: return "port vanished";
    case Fault::Refuse: return "error code";
    case Fault::Garbage: return "garbage";
    }
    return "";
}

// One kind of run: how to open its window, break it, see it over and run it again.
struct RunUnderTest {
    std::function<void()> open;
    // At a middle step, or at the run's first reading (the head only).
    std::function<void(Fault fault, bool atFirstReading)> breakAtAMiddleStep;
    std::function<void()> start;
    std::function<bool()> running;
    std::function<void()> verifyEndedAndUsable;
    std::function<void(bool vanished)> mendInstrument;
    std::function<bool()> completed;
    std::function<void()> close;
    QString silentMessage, goneMessage, refusedMessage, garbledMessage;
    QString refusedAtFirstMessage;   // when the first reading's refusal is said otherwise
    QString said(Fault fault, bool atFirstReading) const
    {
        switch (fault) {
        case Fault::Silent: return silentMessage;
        case Fault::Vanish: return goneMessage;
        case Fault::Refuse: return atFirstReading && !refusedAtFirstMessage.isEmpty() ? refusedAtFirstMessage : refusedMessage;
        case Fault::Garbage: return garbledMessage;
        }
        return {};
    }
    int silentWithinMs = 20000;
    // The run drives a lamp or heater: it has ended (and switched them off) before its message
    // waits for the user.
    bool endsBeforeItsMessage = false;
    // The largest luminance the run kept in its lines, records or means.
    std::function<double()> largestKept;
};

// A window's word that its run stopped, and that the colorimeter is why.
bool IsStoppedText(const QString& text, const QString& start)
{
    return text.startsWith(start) && text.contains("colorimeter");
}

void Choose(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

} // namespace

class TestRunEndsOnFailure : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    ScriptedMessageSink* sink = nullptr;
    SimCS2000* cs2000 = nullptr;
    SimPR650* pr650 = nullptr;
    std::unique_ptr<LineRecorder> lines;
    std::unique_ptr<frmMeasGamma> gamma;
    std::unique_ptr<frmContrastRatio> contrast;
    std::unique_ptr<frmTestQ2> q2;
    std::unique_ptr<SimCA100> ca100;   // Test Q2's meter, on Test Q1's port
    std::unique_ptr<frmTestQ1> q1;
    SimMonochromator* mono = nullptr;
    SimOpticalPowerMeter* opm = nullptr;
    std::unique_ptr<SimHeadUnderTest> uut;
    std::unique_ptr<frmMonochromatorScan> scan;
    SimLightSource* source = nullptr;
    std::unique_ptr<FormCalHeaterControl> heater;
    SimQuantumData* qd = nullptr;
    SimChroma* chroma = nullptr;
    QMetaObject::Connection generatorWatch;
    QSet<int> levelsAcknowledged;   // white levels the generator said it showed
    QTemporaryDir data;
    SimHead& sim() { return head->sim(); }
    MemorySettings& store() { return head->settings(); }

    // The head back on Comm1 and answering, ready for colour readings.
    void MendHead(bool vanished)
    {
        if (vanished)
            QVERIFY(sim().start());
        head->resetForColour(*sink);
        // The port's device stays named, as the program's own re-opening of the port needs.
        store().values["Ports/Comm1"] = sim().devicePath();
        gstrStartupString = "Q-10   A00012345v01.12aA";
    }
    // A run on the head, broken at the occurrence-th command and mended on Comm1.
    RunUnderTest OnTheHead(const QByteArray& command, int occurrence)
    {
        RunUnderTest r;
        r.breakAtAMiddleStep = [this, command, occurrence](Fault fault, bool atFirstReading) {
            const SimHead::FailAt how[] = {SimHead::FailAt::Silent, SimHead::FailAt::Vanish, SimHead::FailAt::Refuse,
                                           SimHead::FailAt::Garbage};
            sim().failAtCommand(command, atFirstReading ? 1 : occurrence, how[int(fault)]);
        };
        r.mendInstrument = [this](bool vanished) { MendHead(vanished); };
        r.silentMessage = kHeadSilent;
        r.goneMessage = kHeadPortClosed;   // unplugged under the exchange
        r.refusedMessage = kHeadRefused;
        r.garbledMessage = kHeadGarbled;
        return r;
    }
    // The maker's window after a run that stopped short: as a finished run leaves it.
    static void VerifyMakerUsable()
    {
        QVERIFY(Maker().FrameData->isVisible());
        QVERIFY(Maker().mnuFile->menuAction()->isVisible());
        QVERIFY(Maker().btnBeginQ_ClmtrMeasAutoSequence->isEnabled());
        QVERIFY(Maker().btnMeasureTargetsWithRefColorimeter->isEnabled());
        QVERIFY(Maker().btnStoreMatrix->isEnabled());
        QVERIFY(Maker().btnMeasureRed->isEnabled());
        QVERIFY(!gbooCalAutoSequenceOn);
        QVERIFY(!Maker().tmrTimeAfterColorChange->isActive());
        QVERIFY(!f().tmrCommRefClmtrMsgAccum->isActive());
        QVERIFY2(!Maker().windowTitle().contains("Countdown"), qPrintable(Maker().windowTitle()));
    }
    void MendReference(SimPatGen& instrument, bool vanished)
    {
        instrument.resetFaults();
        if (vanished)
            QVERIFY(instrument.start());
        store().values[QStringLiteral("Ports/Comm%1").arg(kPort)] = instrument.devicePath();
        OpenRefClmtrCommPort(kPort);
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
    }

    RunUnderTest MakerUnitRun()
    {
        RunUnderTest r = OnTheHead("N7", 8);
        // The maker says a flagged or garbled reading of the unit itself, naming the target.
        const auto flagged = [](const QString& target) {
            return "The colorimeter flagged a " + target
                + " reading (error byte 'E'). It is not used for the calibration; the measurement stopped. "
                  "Please measure again.";
        };
        r.refusedAtFirstMessage = flagged("White");
        r.refusedMessage = flagged("Red");
        r.garbledMessage = "received garbled data from the measurement colorimeter";
        r.open = [this] { OpenMaker(store(), 0, 0); };
        r.start = [] { Maker().btnBeginQ_ClmtrMeasAutoSequence->click(); };
        r.running = [] { return gbooCalAutoSequenceOn; };
        r.verifyEndedAndUsable = [] { VerifyMakerUsable(); };
        r.completed = [] { return Maker().windowTitle() == "Make Q10 Calibration File Measurement Completed."; };
        r.close = [] { CloseMaker(); };
        return r;
    }
    RunUnderTest MakerReferenceRun(SimPatGen& instrument, long refType, const QByteArray& reading)
    {
        RunUnderTest r;
        r.open = [this, &instrument, refType] {
            ResetLink(store(), instrument.devicePath());
            OpenMaker(store(), refType, kPort);
            QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
        };
        r.breakAtAMiddleStep = [&instrument, reading](Fault fault, bool) {
            instrument.failAtMessage(reading, 2, fault == Fault::Vanish ? SimPatGen::FailAt::Vanish : SimPatGen::FailAt::Silent);
        };
        r.start = [] { Maker().btnMeasureTargetsWithRefColorimeter->click(); };
        r.running = [] { return gbooCalAutoSequenceOn; };
        r.verifyEndedAndUsable = [] {
            VerifyMakerUsable();
            QVERIFY(!gbooRefClmtrHookupComplete);
        };
        r.mendInstrument = [this, &instrument](bool vanished) { MendReference(instrument, vanished); };
        r.completed = [] { return Maker().windowTitle() == "Reference Colorimeter Measurement Completed."; };
        r.close = [] {
            CloseMaker();
            MainForm().MSCommRefClmtr->setPortOpen(false);
        };
        r.silentMessage = kRefSilent;
        r.goneMessage = RefGone(refType == 4 ? "CS-2000" : "PR-650");
        return r;
    }
    // The gamma window's gamma run (mode 0) or intensity sweep (mode 1: three levels, five
    // readings each, broken at the second level).
    RunUnderTest GammaRun(long mode)
    {
        RunUnderTest r = OnTheHead("N5", mode == 0 ? 4 : 7);
        r.open = [this, mode] {
            geGammaTestMode = mode;
            gintVideoIntensityTestBegin = 0;
            gintVideoIntensityTestEnd = 255;
            gintNumberIntensityTestSteps = 3;
            gintNumberOfIntensityTestRepeats = 1;
            gintTimeBetweenIntensityTestSteps = 1;
            store().values["Settings/geGammaRunAndGraph4ColorsOrWhiteAndRGBpct"] = "0";
            for (GammaStepRow& colour : gYGammaVal)
                colour.fill(-99);
            gamma = std::make_unique<frmMeasGamma>();
            gamma->Form_Load();
            gamma->show();
            geVideoSource = 0;
            gintCalFileNo = 1;
            gbooShowRGBpercentInGammaList = false;
            gbooQuickGammaView = false;
            glngNumberOfGammaSteps = glngGammaStepsInData = 2;
        };
        r.start = [this] { gamma->btnRunGammaRGBW->click(); };
        r.running = [this] { return gamma->booGammaTestRunning; };
        r.verifyEndedAndUsable = [this, mode] {
            QVERIFY(gamma->btnRunGammaRGBW->isEnabled());
            QVERIFY(!gamma->btnStopGammaTest->isEnabled());
            QVERIFY(gamma->btnSetColor[1]->isEnabled());
            if (mode == 0)   // a sweep has no gamma graphs
                QVERIFY(gamma->btnShowGammaAnd_xyGraph->isEnabled());
            QVERIFY2(IsStoppedText(gamma->labelExternalVidSelected->text(), "Test stopped: "),
                     qPrintable(gamma->labelExternalVidSelected->text()));
        };
        r.completed = [this] { return !gamma->booGammaTestRunning && gamma->labelExternalVidSelected->text() == "Test Completed."; };
        // Every luminance in the run's table (-99: no data; cleared as the window opens).
        r.largestKept = [] {
            double largest = -99;
            for (const GammaStepRow& colour : gYGammaVal)
                largest = std::max(largest, *std::max_element(colour.begin(), colour.end()));
            return largest;
        };
        r.close = [this] {
            gamma->close();
            gamma.reset();
        };
        return r;
    }
    RunUnderTest StabilityRun()
    {
        RunUnderTest r = OnTheHead("N5", 4);
        r.open = [this] {
            store().values["Settings/Test Seconds Long"] = "1";
            frmz_LongStability::Show();
            frmz_LongStability::Instance()->booRangeLocked = true;
        };
        r.start = [] { frmz_LongStability::Instance()->btnRunTest->click(); };
        r.running = [] { return gbooLongStabilityTestRunning; };
        r.verifyEndedAndUsable = [] {
            frmz_LongStability* w = frmz_LongStability::Instance();
            QVERIFY(w->btnRunTest->isEnabled());
            QVERIFY(!w->tmrTimeBetweenMeasurement->isActive());
            QVERIFY2(IsStoppedText(w->txtPassNoPass->text(), "Stopped: "), qPrintable(w->txtPassNoPass->text()));
        };
        r.completed = [] {
            return !gbooLongStabilityTestRunning && frmz_LongStability::Instance()->txtPassNoPass->text() == "Flicker Count  OK";
        };
        r.largestKept = [] {
            const std::vector<double>& kept = frmz_LongStability::Instance()->douLongTimeData;
            return kept.empty() ? 0.0 : *std::max_element(kept.begin(), kept.end());
        };
        r.close = [] {
            frmz_LongStability::Instance()->close();
            QTRY_VERIFY(!frmz_LongStability::Instance());
        };
        return r;
    }
    RunUnderTest ContrastRun()
    {
        RunUnderTest r = OnTheHead("N5", 5);
        r.open = [this] {
            geVideoSource = 0;
            contrast = std::make_unique<frmContrastRatio>();
            contrast->Form_Load();
            contrast->show();
        };
        r.start = [this] { contrast->btnRunContrastRatioTest->click(); };
        r.running = [this] { return contrast->booPhaseRunning; };
        r.verifyEndedAndUsable = [this] {
            for (QPushButton* b : {contrast->btnRunContrastRatioTest, contrast->btnReRunWhite, contrast->btnReRunBlack})
                QVERIFY(b->isEnabled());
            QVERIFY2(IsStoppedText(contrast->txtCR_OK->text(), "Stopped: "), qPrintable(contrast->txtCR_OK->text()));
        };
        r.completed = [this] { return !contrast->booPhaseRunning && !contrast->txtContrastRatio->text().isEmpty(); };
        r.largestKept = [this] { return std::max(contrast->douWhiteIntensity, contrast->douBlackIntensity); };
        r.close = [this] {
            contrast->close();
            contrast.reset();
        };
        return r;
    }
    // The head back on its device, hooked up again as the user does: its port chosen anew in the
    // comm menu, which reads the start-up string and the calibration file. `display` sets what
    // the head reads from then on.
    void HookUpHeadThroughTheCommMenu(bool vanished, const std::function<void()>& display = {})
    {
        sim().reset();   // the head answers again
        if (display)
            display();
        if (vanished) {
            QVERIFY(sim().start());
            store().values["Ports/Comm1"] = sim().devicePath();   // the device is back
        }
        sim().clearMessages();
        f().mnuMainComm_Click(1);
        // Roomy limits: on a loaded machine the hook-up's pauses and replies stretch.
        QTRY_VERIFY_WITH_TIMEOUT(sim().commands().contains("P4"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(gbooStartupStringReceived && gbooMatrixLoaded && !gbooWaitingForClmtrReply, 30000);
    }
    RunUnderTest DataLoggingRun()
    {
        RunUnderTest r = OnTheHead("N5", 5);
        r.mendInstrument = [this](bool vanished) { HookUpHeadThroughTheCommMenu(vanished); };
        r.open = [] {
            frmSinglePointDataLogging::Show();
            frmSinglePointDataLogging* w = frmSinglePointDataLogging::Instance();
            Choose(w->ComboDataLoggingFrequency, "1 Sec");
            Choose(w->ComboDataLoggingTime, "10 Sec");
        };
        r.start = [] { frmSinglePointDataLogging::Instance()->btnBeginRecordingSamples->click(); };
        r.running = [] { return frmSinglePointDataLogging::Instance()->gbooLoggingRunning; };
        r.verifyEndedAndUsable = [] {
            frmSinglePointDataLogging* w = frmSinglePointDataLogging::Instance();
            QVERIFY(!w->tmrSinglePointDataLoggingTimer->isActive());
            QCOMPARE(w->shpMeasIndicator->fillColor(), frmSinglePointDataLogging::kIndicatorStopped);
            QVERIFY(w->btnBeginRecordingSamples->isEnabled());
        };
        r.completed = [] {
            frmSinglePointDataLogging* w = frmSinglePointDataLogging::Instance();
            return !w->gbooLoggingRunning && w->TextLogTimeRemaining->text() == "0" && w->LogLines()->count() >= 10;
        };
        r.largestKept = [] {
            const std::array<double, 3>& max = frmSinglePointDataLogging::Instance()->gdouLogMax;
            return *std::max_element(max.begin(), max.end());
        };
        r.close = [] {
            frmSinglePointDataLogging::Instance()->close();
            QTRY_VERIFY(!frmSinglePointDataLogging::Instance());
        };
        return r;
    }

    RunUnderTest DeltaE_Run()
    {
        RunUnderTest r = OnTheHead("N5", 12);   // a reading of the second or third patch
        r.open = [] {
            geMeasPanelTestMode = 1;
            frmMeasPanel::Show();   // measuring runs while the panel is open
        };
        r.start = [] {
            // After a failed link the user measures again, as the panel's opening does.
            if (MainForm().IsMeasuringStoppedAndHeadFree())
                MainForm().MeasureButtonActivated();
            frmMeasPanel::Instance()->btnBeginDeltaE_test->click();
        };
        r.running = [] { return frmMeasPanel::Instance()->lngDeltaE_PatchNo != 0; };
        r.verifyEndedAndUsable = [] {
            frmMeasPanel* w = frmMeasPanel::Instance();
            QCOMPARE(w->btnBeginDeltaE_test->text(), QString("Delta E Test"));
            QVERIFY(w->btnBeginDeltaE_test->isEnabled());
        };
        // A whole test takes some 250 readings: the second run is seen stepping past its fourth patch.
        r.completed = [] { return frmMeasPanel::Instance()->lngDeltaE_PatchNo > 4; };
        r.largestKept = [] {
            double largest = 0;
            for (const frmMeasPanel::DeltaE_Row& row : frmMeasPanel::Instance()->gdou_RGBxyY_ForDeltaE_test)
                largest = std::max(largest, row[5]);
            return largest;
        };
        r.close = [] { frmMeasPanel::Unload(); };
        return r;
    }


    RunUnderTest TestQ2Run()
    {
        RunUnderTest r = OnTheHead("N5", 5);   // in the first cycle's readings
        r.open = [this] {
            // The CA-100 streaming to Test Q1's port, whose link hands its readings over: a fresh
            // one each time, as a meter left streaming for minutes into a port nobody opened
            // would have filled the terminal.
            ca100 = std::make_unique<SimCA100>();
            QVERIFY(ca100->start());
            store().values["Ports/Comm5"] = ca100->devicePath();
            q1 = std::make_unique<frmTestQ1>();
            q1->Form_Load();
            q1->btnCommSetup->click();
            QTRY_VERIFY_WITH_TIMEOUT(!q1->txtMinL->text().isEmpty(), 10000);
            q2 = std::make_unique<frmTestQ2>();
            q2->Form_Load();
            q2->show();
            q2->txtSUintensityPercent->setText("20");
            q2->txtMEASintensityPercent->setText("80");
        };
        r.start = [this] { q2->btnBeginTest->click(); };
        r.running = [this] { return q2->booTestRunning; };
        r.verifyEndedAndUsable = [this] {
            QVERIFY(!q2->tmrWaitBeforeRun->isActive());
            QVERIFY(!q2->tmrMSecCntClock->isActive());
            QVERIFY(!q2->booReplyAwaited);
            QVERIFY(q2->btnBeginTest->isEnabled());
            QVERIFY(q2->btnWriteArray->isEnabled());
        };
        // Eleven cycles of five seconds and 21 readings: the second run is seen in its second cycle.
        r.completed = [this] { return q2->booTestRunning && q2->intCycleNo >= 1; };
        r.largestKept = [this] {
            double largest = 0;
            for (const auto& cycle : q2->douCycleArray)
                for (const frmTestQ2::Reading& reading : cycle)
                    largest = std::max(largest, reading[7]);   // the head's Y
            return largest;
        };
        r.close = [this] {
            q2->close();
            q2.reset();
            q1->close();
            q1.reset();
        };
        return r;
    }

    // The monochromator window with both bench instruments hooked up and the scan range in its boxes.
    void OpenScanWindow(const QString& end)
    {
        store().values[QStringLiteral("Ports/Comm%1").arg(kMonochromatorPort)] = mono->devicePath();
        store().values[QStringLiteral("Ports/Comm%1").arg(kMeterPort)] = opm->devicePath();
        store().values["Settings/gMonochromatorCommPortNo"] = QString::number(kMonochromatorPort);
        store().values["Settings/gOPMCommPortNo"] = QString::number(kMeterPort);
        scan = std::make_unique<frmMonochromatorScan>();
        scan->Form_Load();
        scan->show();
        // Both hook-ups are exchanges with the bench instruments: a loaded machine stretches them.
        // The rows are about the scans, not the hook-up (the scan window's own tests are): one that
        // did not come about is said in the log and pressed again, as a user would.
        const auto hookedUp = [this] {
            return scan->btnConnectMonochromatorComm->text() == "Monochr OK"
                   && scan->btnConnectOPMComm->text() == "OPM OK";
        };
        const auto state = [this] {
            // Why the device does not open, asked of the serial layer directly.
            QString opening = "not tried";
            if (!scan->MSCommMonochromator->portOpen()) {
                QSerialPort probe(mono->devicePath());
                opening = probe.open(QIODevice::ReadWrite) ? "opens" : probe.errorString();
            }
            return QStringLiteral("%1 / %2 / monochromator port %3, its device %4 %5 (%6) / said: %7")
                .arg(scan->btnConnectMonochromatorComm->text(), scan->btnConnectOPMComm->text(),
                     scan->MSCommMonochromator->portOpen() ? "open" : "closed",
                     SerialPort::IsHeldByProgram(mono->devicePath()) ? "held" : "not held", mono->devicePath(),
                     opening, sink->texts().join(" | "));
        };
        if (!QTest::qWaitFor(hookedUp, 15000)) {
            qWarning("bench hook-up not done at the window's opening: %s", qPrintable(state()));
            sink->clear();
            if (scan->btnConnectMonochromatorComm->text() != "Monochr OK")
                scan->btnConnectMonochromatorComm->click();
            if (scan->btnConnectOPMComm->text() != "OPM OK")
                scan->btnConnectOPMComm->click();
            QTRY_VERIFY2_WITH_TIMEOUT(hookedUp(), qPrintable(state()), 15000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(ScanLinksIdle(), 15000);
        scan->TextBeginScan_nm->setText("350");
        scan->TextEndScan_nm->setText(end);
        scan->TextStepsize->setText("8");
    }
    bool ScanLinksIdle() const
    {
        return !scan->TimerMonochromatorMsgAccum->isActive() && !scan->TimerOPM_MsgAccum->isActive();
    }
    // A reference-diode scan over the range in the boxes, as its button starts one.
    void StartDiodeScan()
    {
        scan->MonochromatorScanMode = 1;
        scan->BeginScan();
    }
    bool DiodeScanDone() const
    {
        return scan->MonochromatorScanMode == 4 && ScanLinksIdle() && scan->TextDone->text() == "Done with Ref Diode";
    }
    void VerifyScanEndedAndUsable()
    {
        QCOMPARE(scan->MonochromatorScanMode, 4L);
        QVERIFY(ScanLinksIdle());
        QVERIFY(!scan->booScanAfterHookup);
        QCOMPARE(scan->TextDone->text(), QString("Abandoned"));
        for (QPushButton* b : {scan->btnRefDiodeScan, scan->btnQColorimeterScan, scan->btnHaltOPM_Data})
            QVERIFY(b->isEnabled());
    }
    // The bench instrument answering again; one that vanished on a new terminal, hooked up anew.
    void MendBench(SimBenchPort& instrument, int port, QPushButton* connect, bool vanished)
    {
        instrument.reset();
        if (!vanished)
            return;
        QVERIFY(instrument.start());
        store().values[QStringLiteral("Ports/Comm%1").arg(port)] = instrument.devicePath();
        connect->click();
        QTRY_VERIFY(ScanLinksIdle());
    }
    void CloseScanWindow()
    {
        scan->close();
        scan.reset();
        uut.reset();
    }
    // A reference-diode scan of three lit points broken at its second by the monochromator or the meter.
    RunUnderTest DiodeScanRun(bool meter)
    {
        RunUnderTest r;
        r.open = [this] { OpenScanWindow("366"); };
        r.breakAtAMiddleStep = [this, meter](Fault fault, bool) {
            const auto how = fault == Fault::Vanish ? SimBenchPort::FailAt::Vanish : SimBenchPort::FailAt::Silent;
            if (meter)
                opm->failAtCommand("DATA?", 8, how);   // the dark point takes six
            else
                mono->failAtCommand("SHUTTER O", 2, how);
        };
        r.start = [this] { StartDiodeScan(); };
        r.running = [this] { return scan->MonochromatorScanMode != 4; };
        r.verifyEndedAndUsable = [this] { VerifyScanEndedAndUsable(); };
        r.mendInstrument = [this, meter](bool vanished) {
            if (meter)
                MendBench(*opm, kMeterPort, scan->btnConnectOPMComm, vanished);
            else
                MendBench(*mono, kMonochromatorPort, scan->btnConnectMonochromatorComm, vanished);
        };
        r.completed = [this] { return DiodeScanDone(); };
        r.close = [this] { CloseScanWindow(); };
        const QString instrument = meter ? "OPM" : "Monochromator";
        r.silentMessage = BenchSilent(instrument, meter ? kMeterPort : kMonochromatorPort);
        r.goneMessage = BenchGone(instrument);
        return r;
    }
    // The head under test on the bench, scanned after a diode scan of the same begin and step.
    RunUnderTest HeadScanRun()
    {
        RunUnderTest r = OnTheHead("N5", 8);   // the dark point takes six
        r.open = [this] {
            uut = std::make_unique<SimHeadUnderTest>(sim(), *mono);
            uut->setChannels([](double nm) { return nm / 1000; }, [](double nm) { return nm / 2000; },
                             [](double nm) { return nm / 4000; });
            // A diode scan too short for a grid that holds the head's factory matrix (rows 7 to 16).
            OpenScanWindow("366");
            StartDiodeScan();
            QTRY_VERIFY_WITH_TIMEOUT(DiodeScanDone(), 60000);
            scan->TextEndScan_nm->setText("750");
        };
        r.start = [this] { scan->btnQColorimeterScan->click(); };
        r.running = [this] { return scan->MonochromatorScanMode == 2 || scan->booScanAfterHookup; };
        r.verifyEndedAndUsable = [this] { VerifyScanEndedAndUsable(); };
        const auto mendHead = r.mendInstrument;
        r.mendInstrument = [this, mendHead](bool vanished) {
            mendHead(vanished);
            uut.reset();   // the mended head on the bench again
            uut = std::make_unique<SimHeadUnderTest>(sim(), *mono);
        };
        // Some fifty points of six readings: the second run is seen past its third lit point.
        r.completed = [this] { return scan->MonochromatorScanMode == 2 && scan->lngScanPoint >= 5; };
        r.close = [this] { CloseScanWindow(); };
        return r;
    }


    // A thermal program of one Log Routine A line: ten head readings in colour and ten in
    // counts, each followed by the light source's status, appended to the head's log.
    RunUnderTest ThermalProgramRun()
    {
        RunUnderTest r = OnTheHead("N5", 4);
        r.endsBeforeItsMessage = true;
        r.open = [this] {
            store().values["Ports/Comm5"] = source->devicePath();
            heater = std::make_unique<FormCalHeaterControl>();
            heater->Form_Load();
            heater->show();
            OpenLightSourcePort(*heater, *source);
            const auto answered = [this] { return !heater->TimerAccumulateOL463MsgComm->isActive(); };
            heater->btnOL465_DisableAperture_Acmd->click();
            QTRY_VERIFY(source->apertureFrozen() && answered());
            heater->btnToggleLamp->click();
            QTRY_VERIFY(source->lampOn() && answered());
            // A log with its header already: the routine only reads.
            QVERIFY(QDir().mkpath(FormCalHeaterControl::ThermalTestFolder()));
            QVERIFY(WriteFileBytes(FormCalHeaterControl::LogRoutineAFilePath(), "ThermTestA\r\n"));
            heater->AddItemToListThermalTestControl("Log Olvan Routine A");
        };
        r.start = [this] { heater->btnRunSteppedThermalTest->click(); };
        r.running = [this] { return heater->booSteppedThermalTestRunning; };
        r.verifyEndedAndUsable = [this] {
            QVERIFY(!heater->TimerThermalTestSecondClick->isActive());
            for (QWidget* b : std::initializer_list<QWidget*>{heater->btnRunSteppedThermalTest, heater->btnToggleLamp,
                                                               heater->btnSelectOL462Comm, heater->btnTryHeaterComm})
                QVERIFY(b->isEnabled());
            QVERIFY(heater->ListStatus->findItems("Test is Done", Qt::MatchExactly).isEmpty());
            QTRY_VERIFY(!source->lampOn());   // the program ends dark
        };
        // The broken run said nothing of being done.
        r.completed = [this] {
            return !heater->booSteppedThermalTestRunning
                && heater->ListStatus->findItems("Test is Done", Qt::MatchExactly).size() == 1;
        };
        r.close = [this] {
            heater->close();
            heater.reset();
        };
        return r;
    }


    // The set-up window's four-colour spectral scan on the PR-650, broken at its second colour.
    RunUnderTest PR650ScanRun()
    {
        RunUnderTest r = MakerReferenceRun(*pr650, 2, "M5\r");
        r.silentWithinMs = 40000;   // the instrument is given 30 s for a scan
        const auto openMaker = r.open;
        r.open = [this, openMaker] {
            SimPR650::Spectrum light{};
            light.fill(0.01);
            pr650->setSpectrum(light);
            openMaker();
            RefClmtrSetupInstance().Form_Load();
            RefClmtrSetupInstance().show();
        };
        r.start = [] { RefClmtrSetupInstance().BtnPR650_4color_SpectralScan->click(); };
        r.running = [] { return gePR650ScanStep != 5; };
        const auto makerEnded = r.verifyEndedAndUsable;
        r.verifyEndedAndUsable = [makerEnded] {
            makerEnded();
            frmCalFileMakeRefClmtrSetup& s = RefClmtrSetupInstance();
            QVERIFY(!s.TimerPauseThenSendPR650ScanCmd->isActive());
            QVERIFY(!gbooPR650MeasPending);
            QVERIFY(s.BtnPR650_1color_SpectralScan->isEnabled());
            QVERIFY(s.BtnPR650_4color_SpectralScan->isEnabled());
        };
        r.completed = [] {
            return gePR650ScanStep == 5 && RefClmtrSetupInstance().btnSavePR650ScanToTextFile->isEnabled()
                && !MainForm().tmrCommRefClmtrMsgAccum->isActive();
        };
        const auto closeMaker = r.close;
        r.close = [closeMaker] {
            RefClmtrSetupInstance().close();
            closeMaker();
        };
        return r;
    }

    SimPatGen& Generator(long source) { return source == kChroma ? static_cast<SimPatGen&>(*chroma) : *qd; }
    // The generator on Comm6, hooked up through the program's own connect, as its set-up
    // window's Connect does.
    void HookUpGenerator(long source)
    {
        SimPatGen& g = Generator(source);
        g.resetFaults();
        if (!g.isRunning())
            QVERIFY(g.start());
        store().values[QStringLiteral("Ports/Comm%1").arg(kGeneratorPort)] = g.devicePath();
        geVideoSource = source;
        geChromaPattern = 0;
        giVPGCommPortNo = kGeneratorPort;
        gbooVidHookupOnStartup = false;
        ConnectPatternGenerator();
        QTRY_VERIFY(gbooVidHookupOnStartup);   // the hook-up's reply kept the settings
        QTRY_VERIFY(!MainForm().tmrPatGenCommMsgAccum->isActive());
        gbooVidHookupOnStartup = false;
        // The white levels shown and answered "ok;" (a Quantum Data answers none: shown is taken).
        levelsAcknowledged.clear();
        disconnect(generatorWatch);
        if (source == kChroma)
            generatorWatch = connect(chroma, &SimPatGen::replyWritten, this, [this](const QByteArray& reply) {
                if (reply == "ok;")
                    levelsAcknowledged.insert(chroma->shown()[1]);
            });
        else
            generatorWatch = connect(qd, &SimPatGen::colourShown, this,
                                     [this](int, int green, int) { levelsAcknowledged.insert(green); });
    }
    // The generator fails at its colour-th colour from now; 0: before the run starts.
    void BreakGenerator(long source, GenFault fault, int colour)
    {
        SimPatGen& g = Generator(source);
        const QByteArray colourEnd = source == kChroma ? "dummy;" : "FRGB";
        if (fault == GenFault::Disconnect) {
            if (colour == 0) {
                DisconnectPatternGeneratorCommPort();
                return;
            }
            // The user closes the port as that colour arrives.
            auto seen = std::make_shared<int>(0);
            connect(&g, &SimPatGen::colourShown, this, [seen, colour] {
                if (++*seen == colour)
                    QTimer::singleShot(0, [] { DisconnectPatternGeneratorCommPort(); });
            });
            return;
        }
        if (colour == 0 && fault == GenFault::Vanish) {
            g.vanish();
            QTRY_VERIFY(!gbooVPGCommPortOpen);   // seen gone, and nothing said: no run was on it
            return;
        }
        const auto how = fault == GenFault::Silent   ? SimPatGen::FailAt::Silent
                         : fault == GenFault::Vanish ? SimPatGen::FailAt::Vanish
                                                     : SimPatGen::FailAt::Garbage;
        g.failAtMessage(colourEnd, std::max(colour, 1), how);
    }
    // A run on the generator: the head's run, its colours through the generator.
    RunUnderTest OnTheGenerator(RunUnderTest r, long source)
    {
        const auto open = r.open;
        r.open = [this, open, source] {
            open();
            HookUpGenerator(source);
        };
        r.mendInstrument = [this, source](bool) { HookUpGenerator(source); };
        return r;
    }

    RunUnderTest Run(const QString& name)
    {
        if (name == "maker unit")
            return MakerUnitRun();
        if (name == "maker CS-2000")
            return MakerReferenceRun(*cs2000, 4, "MEDR");
        if (name == "maker PR-650") {
            RunUnderTest r = MakerReferenceRun(*pr650, 2, "M\r");
            r.silentWithinMs = 40000;   // the instrument is given 30 s for a reading
            return r;
        }
        if (name == "gamma")
            return GammaRun(0);
        if (name == "intensity")
            return GammaRun(1);
        if (name == "stability")
            return StabilityRun();
        if (name == "contrast")
            return ContrastRun();
        if (name == "Delta E")
            return DeltaE_Run();
        if (name == "Test Q2")
            return TestQ2Run();
        if (name == "diode scan, monochromator")
            return DiodeScanRun(false);
        if (name == "diode scan, power meter")
            return DiodeScanRun(true);
        if (name == "head scan")
            return HeadScanRun();
        if (name == "thermal program")
            return ThermalProgramRun();
        if (name == "PR-650 spectral scan")
            return PR650ScanRun();
        return DataLoggingRun();
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
        gintCalCountdownTickMs = 5;
        gstrBaseFilePath = data.path();
        gbooMainFormLoaded = true;
        cs2000 = new SimCS2000;
        QVERIFY(cs2000->start());
        cs2000->setMeasureMs(300);
        pr650 = new SimPR650;
        QVERIFY(pr650->start());
        // The PR-650 hears the reference port's RTS line, as a cable would carry it.
        mono = new SimMonochromator;
        opm = new SimOpticalPowerMeter;
        opm->setBeam(mono);
        source = new SimLightSource;
        QVERIFY(source->start());
        qd = new SimQuantumData;
        chroma = new SimChroma;
        lines = std::make_unique<LineRecorder>([this](const SerialLineChange& c) {
            if (c.port == QLatin1String("MSCommRefClmtr") && c.line == QLatin1String("RTS"))
                pr650->rtsChanged(c.on);
        });
    }
    void cleanupTestCase()
    {
        lines.reset();
        CloseMaker();
        MainForm().MSCommRefClmtr->setPortOpen(false);
        f().TurnOffMeasurementProcess();
        delete cs2000;
        delete pr650;
        delete opm;
        delete mono;
        delete source;
        DisconnectPatternGeneratorCommPort();
        delete qd;
        delete chroma;
        ca100.reset();
        delete sink;
        delete head;
    }
    void init()
    {
        MendHead(!sim().isRunning());   // a row that failed may have left it gone
        gbooFactoryMenusVisible = false;
        geVideoSource = 0;
        geToleranceMode = 0;
        geRefClmtrType = 0;
        for (SimPatGen* instrument : {static_cast<SimPatGen*>(cs2000), static_cast<SimPatGen*>(pr650)})
            if (!instrument->isRunning())
                QVERIFY(instrument->start());
        cs2000->reset();
        cs2000->setMeasureMs(300);
        pr650->reset();
        // Fresh terminals: nothing an earlier row's bench instruments said is waiting.
        for (SimBenchPort* instrument : {static_cast<SimBenchPort*>(mono), static_cast<SimBenchPort*>(opm)}) {
            if (instrument->isRunning())
                instrument->vanish();
            QVERIFY(instrument->start());
            instrument->reset();
        }
        source->reset();
    }
    void cleanup()
    {
        // Whatever a failed row left open.
        if (gbooFrmCalFileMakeRefClmtrSetupIsOpen)
            RefClmtrSetupInstance().close();
        CloseMaker();
        MainForm().MSCommRefClmtr->setPortOpen(false);
        if (gamma)
            gamma->close();
        gamma.reset();
        if (contrast)
            contrast->close();
        contrast.reset();
        if (frmz_LongStability* w = frmz_LongStability::Instance())
            w->close();
        if (frmSinglePointDataLogging* w = frmSinglePointDataLogging::Instance())
            w->close();
        frmMeasPanel::Unload();
        if (q2)
            q2->close();
        q2.reset();
        if (q1)
            q1->close();
        q1.reset();
        if (scan)
            scan->close();
        scan.reset();
        uut.reset();
        if (heater)
            heater->close();
        heater.reset();
        disconnect(generatorWatch);
        DisconnectPatternGeneratorCommPort();
        for (SimPatGen* g : {static_cast<SimPatGen*>(qd), static_cast<SimPatGen*>(chroma)}) {
            g->disconnect(this);
            g->resetFaults();
        }
        geVideoSource = 0;
        f().TurnOffMeasurementProcess();
        ResetLinkState();
        RunFor(20);
    }

    // Every run the program registers on a device is broken here (or, for the stores and the
    // live reading, in the tests named), so a run added to the table cannot go untried.
    void everyRegisteredRunIsTried()
    {
        const QMultiMap<QString, QString> tried{
            {"colorimeter", "calibration-file maker"},  // maker unit
            {"colorimeter", "gamma"},                    // gamma, intensity
            {"colorimeter", "stability"},
            {"colorimeter", "contrast"},
            {"colorimeter", "data logging"},
            {"colorimeter", "Test Q2"},
            // Elsewhere: tst_testq1 (aHeadFaultEndsTestQ1WithTheLinksMessageOnly, aMeterFaultEndsTheRun).
            {"colorimeter", "Test Q1"},
            {"CA-100", "Test Q1"},
            {"CA-100", "Test Q2"},
            {"colorimeter", "Delta E"},
            {"colorimeter", "monochromator scan"},       // head scan
            {"colorimeter", "thermal program"},
            // Elsewhere: tst_savecalfile, tst_factorycal, tst_devicestores, tst_blackcalibration.
            {"colorimeter", "calibration store"},
            {"colorimeter", "flicker calibration store"},
            {"colorimeter", "device store"},
            {"colorimeter", "live reading"},
            {"colorimeter", "QC test"},                  // tst_multipoint aFailingHeadStoresNothingForThePoint
            {"colorimeter", "black measurement"},
            {"colorimeter", "count log"},                // tst_factoryblack aSetIsOneHeadsReadings
            // aHeaterOrSourceFaultEndsTheProgram (thermal program and cycle).
            {"heater board", "thermal program or cycle"},
            {"light source", "thermal program"},
            // Elsewhere: tst_monochromatorscan; the diode scan rows and aBenchInstrumentFaultEndsTheScan below.
            {"monochromator", "monochromator scan"},
            {"power meter", "monochromator scan"},
            // Every fault of the three instruments and of the PR-650's scan in
            // aReferenceFaultEndsTheMakersRun.
            {"reference colorimeter", "calibration-file maker"},
            {"reference colorimeter", "PR-650 spectral scan"},
            {"pattern generator", "gamma"},              // gamma, intensity
            {"pattern generator", "contrast"},
            {"pattern generator", "Delta E"},
        };
        for (const RunOnDevice& r : RunsOnDevices()) {
            const QString device = RunDeviceName(r.device), run = QString::fromLatin1(r.run);
            QVERIFY2(!device.isEmpty(), run.toLatin1());
            QVERIFY2(tried.contains(device, run), qPrintable(run + " on the " + device + " is never broken"));
        }
    }

    void aBrokenRunEndsAsStopEndsIt_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("atFirstReading");
        const QStringList onTheHead{"maker unit", "gamma",   "intensity", "stability", "contrast", "data logging",
                                    "Delta E",    "Test Q2", "head scan", "thermal program"};
        for (const char* run : {"maker unit", "maker CS-2000", "maker PR-650", "gamma", "intensity", "stability",
                                "contrast", "data logging", "Delta E", "Test Q2", "diode scan, monochromator",
                                "diode scan, power meter", "head scan", "thermal program", "PR-650 spectral scan"}) {
            for (Fault fault : {Fault::Silent, Fault::Vanish})
                QTest::addRow("%s, %s", run, FaultName(fault)) << QString(run) << int(fault) << false;
            if (!onTheHead.contains(run))
                continue;
            for (Fault fault : {Fault::Refuse, Fault::Garbage})
                for (bool atFirst : {true, false})
                    QTest::addRow("%s, %s, %s", run, FaultName(fault), atFirst ? "from its first reading" : "mid-run")
                        << QString(run) << int(fault) << atFirst;
        }
    }
    void aBrokenRunEndsAsStopEndsIt()
    {
        QFETCH(QString, run);
        QFETCH(int, fault);
        QFETCH(bool, atFirstReading);
        const Fault how = Fault(fault);
        const bool vanish = how == Fault::Vanish;
        RunUnderTest r = Run(run);
        r.open();
        sink->clear();
        bool runningAtMessage = false;
        // The user takes the message as read; Cancel would ask for the details.
        sink->queue({vbOK, 0, [&] { runningAtMessage = r.running(); }});
        r.breakAtAMiddleStep(how, atFirstReading);
        r.start();
        QVERIFY(r.running());
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, r.silentWithinMs);
        QTRY_VERIFY2(!r.running(), qPrintable(sink->texts().join(" | ")));
        RunFor(500);   // nothing more is said, nothing more is asked
        const QStringList said = sink->texts();
        QVERIFY2(said == QStringList{r.said(how, atFirstReading)}, qPrintable(said.join(" | ")));
        QVERIFY(!(r.endsBeforeItsMessage && runningAtMessage));
        r.verifyEndedAndUsable();
        QVERIFY(!r.running());

        r.mendInstrument(vanish);
        sink->clear();
        r.start();
        QTRY_VERIFY_WITH_TIMEOUT(r.completed(), 30000);
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        r.close();
    }

    // The head gone quiet, or its port gone, before a run on it begins: the run does not start, or
    // ends at its first reading, with one message naming the colorimeter and why, and nothing
    // kept; hooked up again through the comm menu, a second run completes. (A head answering the
    // first reading with an error code or garbage is the "from its first reading" rows above.)
    void aRunNeedsItsHeadBeforeItBegins_data()
    {
        AddHeadSilentAndGoneRows({"maker unit", "gamma", "intensity", "stability", "contrast", "data logging", "Delta E",
                                  "Test Q2", "head scan", "thermal program"});
    }
    void aRunNeedsItsHeadBeforeItBegins()
    {
        QFETCH(QString, run);
        QFETCH(bool, vanished);
        RunUnderTest r = Run(run);
        r.open();
        sink->clear();
        sink->queue(vbOK);
        if (vanished) {
            sim().vanish();
            QTRY_VERIFY_WITH_TIMEOUT(!f().MSCommColormtr1->portOpen(), 10000);
        } else {
            sim().setSilent(true);
        }
        r.start();
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, r.silentWithinMs);
        QTRY_VERIFY2(!r.running(), qPrintable(sink->texts().join(" | ")));
        RunFor(500);   // nothing more is said, nothing more is asked
        const QStringList said = sink->texts();
        QVERIFY2(said == QStringList{vanished ? kHeadGone : kHeadSilent}, qPrintable(said.join(" | ")));
        QVERIFY(!r.running());
        VerifyNothingKept(run, r);
        // These do not begin on a head whose port is gone: there is no run to have ended.
        const bool neverBegun =
            vanished && (run == "stability" || run == "contrast" || run == "data logging" || run == "thermal program");
        if (run == "head scan")
            VerifyHeadScanNotBegun();
        else if (!neverBegun)
            r.verifyEndedAndUsable();
        QVERIFY(!QTest::currentTestFailed());

        HookUpHeadAgain(run, vanished);
        sink->clear();
        r.start();
        QTRY_VERIFY2_WITH_TIMEOUT(r.completed(), qPrintable(HeadRunState(r)), 60000);
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        r.close();
    }

    // The link gave up on the head while it was measuring live, and said so; a run asked for
    // then does not take a held value: one message, nothing kept, the run ended and usable; once
    // the head is hooked up again through the comm menu the run completes.
    void aRunAfterTheLinkGaveUpKeepsNothing_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("fault");
        for (const char* run : {"gamma", "intensity", "stability", "contrast", "data logging", "Delta E", "Test Q2"})
            for (Fault fault : {Fault::Silent, Fault::Refuse, Fault::Garbage})
                QTest::addRow("%s, %s, after the link gave up", run, FaultName(fault)) << QString(run) << int(fault);
    }
    void aRunAfterTheLinkGaveUpKeepsNothing()
    {
        QFETCH(QString, run);
        QFETCH(int, fault);
        RunUnderTest r = Run(run);
        r.open();
        sink->clear();
        sink->queue(vbOK);   // each message taken as read (Cancel would ask for the details)
        sink->queue(vbOK);
        if (!gbooContinuousMeasure)
            f().MeasureButtonActivated();
        const SimHead::FailAt how = fault == int(Fault::Silent)   ? SimHead::FailAt::Silent
                                    : fault == int(Fault::Refuse) ? SimHead::FailAt::Refuse
                                                                  : SimHead::FailAt::Garbage;
        sim().failAtCommand("N5", 1, how);
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, 40000);
        RunFor(500);
        QVERIFY2(sink->count() == 1, qPrintable(sink->texts().join(" | ")));
        sink->clear();
        sink->queue(vbOK);
        // As the user starts it: the test's own start of Delta E measures first, which the
        // user's Measure button does only on a head hooked up.
        if (run == "Delta E")
            frmMeasPanel::Instance()->btnBeginDeltaE_test->click();
        else
            r.start();
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, r.silentWithinMs);
        QTRY_VERIFY2(!r.running(), qPrintable(sink->texts().join(" | ")));
        RunFor(500);
        QVERIFY2(sink->count() == 1, qPrintable(sink->texts().join(" | ")));
        QVERIFY2(sink->texts().first().contains("olorimeter"), qPrintable(sink->texts().first()));
        VerifyNothingKept(run, r);
        QVERIFY(!QTest::currentTestFailed());

        HookUpHeadAgain(run, false);
        sink->clear();
        r.start();
        QTRY_VERIFY2_WITH_TIMEOUT(r.completed(), qPrintable(HeadRunState(r)), 60000);
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        r.close();
    }

private:
    // Each run with its head silent, and with its head's port vanished.
    static void AddHeadSilentAndGoneRows(std::initializer_list<const char*> runs)
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<bool>("vanished");
        for (const char* run : runs)
            for (bool vanished : {false, true})
                QTest::addRow("%s, %s", run, FaultName(vanished ? Fault::Vanish : Fault::Silent)) << QString(run) << vanished;
    }
    // The head hooked up again through the comm menu, which takes the head's own calibration
    // file: the gamma window's RGB% needs the user's file chosen again.
    void HookUpHeadAgain(const QString& run, bool vanished, const std::function<void()>& display = {})
    {
        HookUpHeadThroughTheCommMenu(vanished, display);
        if (run == "gamma" || run == "intensity")
            gintCalFileNo = 1;
    }
    // What a run that did not complete was doing: for its failure's message.
    QString HeadRunState(const RunUnderTest& r)
    {
        return QStringLiteral("running %1, awaiting %2, step %3 | head heard: ")
                   .arg(r.running())
                   .arg(gbooWaitingForClmtrReply)
                   .arg(geResponseCascadeStep)
            + QString::fromLatin1(sim().commands().join(' ').right(200)) + " | said: " + sink->texts().join(" | ");
    }
    // A run that never took a reading left nothing in its lines, tables, records or log.
    void VerifyNothingKept(const QString& run, const RunUnderTest& r)
    {
        if (r.largestKept)
            QVERIFY2(r.largestKept() <= 0, qPrintable(QString::number(r.largestKept())));
        if (run == "data logging")
            QVERIFY(frmSinglePointDataLogging::Instance()->LogLines()->count() <= 1);   // its heading at most
        else if (run == "thermal program")
            QCOMPARE(ReadFileBytes(FormCalHeaterControl::LogRoutineAFilePath()), QByteArray("ThermTestA\r\n"));
        else if (run == "head scan")   // the diode's columns stay
            for (int row = 0; row < scan->MSFlexGrid->Rows(); ++row)
                for (int col = 0; col < scan->MSFlexGrid->Cols(); ++col)
                    QVERIFY2(col == 1 || col == 2 || scan->MSFlexGrid->TextMatrix(row, col).isEmpty(),
                             qPrintable(QStringLiteral("%1, %2").arg(row).arg(col)));
    }
    // A head scan that could not hook up its head never began: the window is as its diode scan
    // left it, with nothing awaited.
    void VerifyHeadScanNotBegun()
    {
        QVERIFY2(DiodeScanDone(), qPrintable(scan->TextDone->text()));
        QVERIFY(!scan->booScanAfterHookup);
        QVERIFY(scan->btnQColorimeterScan->isEnabled() && scan->btnRefDiodeScan->isEnabled());
    }

private slots:
    // The maker's reference run on each reference instrument, and the set-up window's
    // four-colour scan on the PR-650, with the instrument silent, gone, refusing a reading or
    // answering garbage: before the run, mid-run, and again after it came back and was hooked
    // up through the set-up window's own button. One message naming the instrument and why,
    // the run ended as Stop ends it, nothing kept that was not read in the run, the windows
    // usable, and the next run completes.
private:
    std::unique_ptr<SimHead> refHead;   // a second head as the reference
    std::unique_ptr<ReferenceFaults> refFaults;

    RunUnderTest ReferenceRun(bool scan)
    {
        RunUnderTest r;
        r.open = [this, scan] {
            ResetLink(store(), refFaults->devicePath());
            OpenMaker(store(), RefType(refFaults->device), kPort);
            QTRY_VERIFY_WITH_TIMEOUT(ReferenceIdle() && gbooRefClmtrHookupComplete, 10000);
            if (scan) {
                RefClmtrSetupInstance().Form_Load();
                RefClmtrSetupInstance().show();
            }
        };
        if (scan) {
            r.start = [] { RefClmtrSetupInstance().BtnPR650_4color_SpectralScan->click(); };
            r.running = [] { return gePR650ScanStep != 5; };
            r.completed = [] {
                return gePR650ScanStep == 5 && RefClmtrSetupInstance().btnSavePR650ScanToTextFile->isEnabled() && ReferenceIdle();
            };
        } else {
            r.start = [] { Maker().btnMeasureTargetsWithRefColorimeter->click(); };
            r.running = [] { return gbooCalAutoSequenceOn; };
            r.completed = [] { return Maker().windowTitle() == "Reference Colorimeter Measurement Completed." && ReferenceIdle(); };
        }
        // Readings done (targets or colours) before the fault.
        r.verifyEndedAndUsable = [this, scan] {
            VerifyMakerUsable();
            QVERIFY(!gbooCS2000MeasPending && !gbooPR650MeasPending);
            const bool lost = refFaults->fault == RefFault::Silent || refFaults->fault == RefFault::Vanished;
            QCOMPARE(gbooRefClmtrHookupComplete, !lost);   // an instrument that answered stays hooked up
            const int done = (refFaults->faultAt - 1) / refFaults->perTarget();
            if (!scan) {
                VerifyRefTargetsKept(done);
                return;
            }
            frmCalFileMakeRefClmtrSetup& s = RefClmtrSetupInstance();
            QVERIFY(!s.TimerPauseThenSendPR650ScanCmd->isActive());
            QVERIFY(s.BtnPR650_1color_SpectralScan->isEnabled() && s.BtnPR650_4color_SpectralScan->isEnabled());
            QVERIFY(!s.btnSavePR650ScanToTextFile->isEnabled());
            for (int column = 0; column < 4; ++column) {
                const auto& points = gsinPR650ScanByColour[size_t(column)];
                const bool held = std::any_of(points.begin() + 1, points.end(), [](float v) { return v != 0; });
                QVERIFY2(held == (column < done), qPrintable(QString("colour %1").arg(column)));
            }
        };
        r.close = [scan] {
            if (scan)
                RefClmtrSetupInstance().close();
            CloseMaker();
            MainForm().MSCommRefClmtr->setPortOpen(false);
        };
        return r;
    }
    static bool ReferenceIdle()
    {
        return !MainForm().tmrCommRefClmtrMsgAccum->isActive() && !MainForm().TimerRefClmtrStartupDelay->isActive()
            && (geRefClmtrType != 2 || !gstrRefClmtrSN.isEmpty());
    }
    // The instrument back under the port's number and hooked up as the user does: the set-up
    // window's hook-up button (the window then closed again unless it was open).
    void MendReferenceInTheSetup()
    {
        refFaults->comeBack();
        store().values[QStringLiteral("Ports/Comm%1").arg(kPort)] = refFaults->devicePath();
        gstrRefClmtrSN.clear();
        frmCalFileMakeRefClmtrSetup& s = RefClmtrSetupInstance();
        const bool wasOpen = gbooFrmCalFileMakeRefClmtrSetupIsOpen;
        if (!wasOpen) {
            s.Form_Load();
            s.show();
        }
        QVERIFY(s.btnHookupRefClmtr->isVisible() && s.btnHookupRefClmtr->isEnabled());
        s.btnHookupRefClmtr->click();
        QTRY_VERIFY2_WITH_TIMEOUT(gbooRefClmtrHookupComplete && ReferenceIdle(),
                                  qPrintable(QStringLiteral("hooked up %1, port %2, step %3, startup %4, SN '%5', said: %6 | %7")
                                                 .arg(gbooRefClmtrHookupComplete)
                                                 .arg(MainForm().MSCommRefClmtr->portOpen())
                                                 .arg(geRefClmtrNextStep)
                                                 .arg(giPR650StartupState)
                                                 .arg(gstrRefClmtrSN, sink->texts().join(" | "),
                                                      QString::fromLatin1(pr650->commands().join(' ')))),
                                  40000);
        if (!wasOpen)
            s.close();
    }
    // One run with the fault at the at-th reading command: one message, the run ended.
    void ReferenceRunFailsAt(const RunUnderTest& r, RefFault fault, int at)
    {
        sink->clear();
        sink->queue(vbOK);
        refFaults->arm(fault, at);
        r.start();
        QVERIFY(r.running());
        WaitForTheMessage(*sink, *refFaults, 60000);
        QTRY_VERIFY2(!r.running(), qPrintable(sink->texts().join(" | ")));
        RunFor(500);   // nothing more is said, nothing more is asked
        VerifyReferenceSaidOnce();
        r.verifyEndedAndUsable();
    }
    void VerifyReferenceSaidOnce()
    {
        const QStringList said = sink->texts();
        QVERIFY2(said.size() == 1, qPrintable(said.join(" | ")));
        const char* const names[] = {"CS-2000", "PR-650", "reference colorimeter head"};
        switch (refFaults->fault) {
        case RefFault::Silent: QCOMPARE(said[0], kRefSilent); break;
        case RefFault::Vanished: QCOMPARE(said[0], RefGone(names[int(refFaults->device)])); break;
        default:
            QVERIFY2(said[0].contains(refFaults->name()) && said[0].contains(refFaults->reason()), qPrintable(said[0]));
        }
    }

private slots:
    void aReferenceFaultEndsTheMakersRun_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("when");
        const char* const whens[] = {"before the run", "mid-run", "after it returned"};
        for (const char* run : {"maker CS-2000", "maker PR-650", "maker second head", "PR-650 spectral scan"})
            for (Fault fault : {Fault::Silent, Fault::Vanish, Fault::Refuse, Fault::Garbage})
                for (int when = 0; when < 3; ++when)
                    QTest::addRow("%s, %s, %s", run, FaultName(fault), whens[when]) << QString(run) << int(fault) << when;
    }
    void aReferenceFaultEndsTheMakersRun()
    {
        QFETCH(QString, run);
        QFETCH(int, fault);
        QFETCH(int, when);
        const RefFault how = RefFault(fault);   // in the order of Fault
        const bool scan = run == "PR-650 spectral scan";
        if (!refHead)
            refHead = std::make_unique<SimHead>();
        if (!refHead->isRunning())
            QVERIFY(refHead->start());
        refHead->reset();   // its command handler too: the faults' comes after
        refHead->setModel("Q-10");
        refHead->setSerial("B00054321");
        cs2000->setMeasureMs(50);
        SimPR650::Spectrum light{};
        light.fill(0.01);
        pr650->setSpectrum(light);
        gdouRefClmtrMatrix = kIdentityMatrix;
        refFaults = std::make_unique<ReferenceFaults>(*cs2000, *pr650, *refHead);
        const auto dropFaults = qScopeGuard([this] { refFaults.reset(); });
        refFaults->device = run == "maker CS-2000" ? RefDevice::CS2000 : run == "maker second head" ? RefDevice::Head : RefDevice::PR650;
        refFaults->scan = scan;
        // The second target's (colour's) reading; the head's second of six, a target read in part.
        const int midRun = refFaults->perTarget() + 1 + (refFaults->device == RefDevice::Head ? 1 : 0);
        RunUnderTest r = ReferenceRun(scan);
        r.open();
        if (QTest::currentTestFailed())
            return;

        if (when == 0 && how == RefFault::Vanished) {
            // Gone while idle: the run does not start, nothing is measured, cleared or kept.
            const CalTargetXYZSet refBefore = gRef;
            const auto scanBefore = gsinPR650ScanByColour;
            refFaults->vanish();
            QTRY_VERIFY_WITH_TIMEOUT(!MainForm().MSCommRefClmtr->portOpen(), 10000);
            sink->clear();
            sink->queue(vbOK);
            r.start();
            QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, 10000);
            RunFor(700);   // nothing more is said, nothing is sent for
            VerifyReferenceSaidOnce();
            QCOMPARE(refFaults->readings, 0);
            QVERIFY(!r.running());
            QCOMPARE(gRef, refBefore);
            QVERIFY(gsinPR650ScanByColour == scanBefore);
            VerifyMakerUsable();
        } else {
            ReferenceRunFailsAt(r, how, when == 0 ? 1 : midRun);
        }
        if (QTest::currentTestFailed())
            return;
        MendReferenceInTheSetup();
        if (when == 2) {
            ReferenceRunFailsAt(r, how, midRun);
            if (QTest::currentTestFailed())
                return;
            MendReferenceInTheSetup();
        }
        if (QTest::currentTestFailed())
            return;
        sink->clear();
        r.start();
        QTRY_VERIFY_WITH_TIMEOUT(r.completed(), 60000);
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        if (!scan)
            VerifyRefTargetsKept(4);
        r.close();
    }

    // Runs whose colours go out through an external generator, the generator failing before the
    // run or at a middle colour: the run ends as Stop ends it with one message naming the
    // generator and why, nothing is saved, no row stands for a level the generator did not
    // take, and hooked up again through its Connect the generator serves a second run. A
    // Quantum Data answers no colour, so it can only be seen gone or closed.
    void aFailingGeneratorEndsItsRun_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<long>("source");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("colour");
        // Every fault of each generator before the run and at a middle colour (the contrast run
        // shows two); its refusal is the garbage a Chroma answers. A port the user closed before
        // a gamma, intensity or contrast run is no fault: the run asks for a connection.
        const struct {
            const char* run;
            int midColour;
        } runs[] = {{"Delta E", 3}, {"gamma", 3}, {"intensity", 3}, {"contrast", 2}};
        const QList<GenFault> chromaFaults{GenFault::Silent, GenFault::Vanish, GenFault::Garbage, GenFault::Disconnect};
        const QList<GenFault> quantumDataFaults{GenFault::Vanish, GenFault::Disconnect};
        for (const auto& row : runs)
            for (long source : {kQuantumData, kChroma})
                for (GenFault fault : source == kChroma ? chromaFaults : quantumDataFaults)
                    for (int colour : {0, row.midColour})
                        if (colour != 0 || fault != GenFault::Disconnect || QByteArray(row.run) == "Delta E")
                                QTest::addRow("%s, %s, %s, %s", row.run, qPrintable(GetPatGenName(source)),
                                          qPrintable(GenReason(fault)), colour == 0 ? "before the run" : "mid-run")
                                << QString(row.run) << source << int(fault) << colour;
    }
    void aFailingGeneratorEndsItsRun()
    {
        QFETCH(QString, run);
        QFETCH(long, source);
        QFETCH(int, fault);
        QFETCH(int, colour);
        const GenFault how = GenFault(fault);
        RunUnderTest r = OnTheGenerator(Run(run), source);
        ScriptedFileDialog dialogs;   // answers Cancel, and tells whether a save was offered
        r.open();
        sink->clear();
        sink->queue(vbOK);
        BreakGenerator(source, how, colour);
        r.start();
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, 10000);
        QTRY_VERIFY(!r.running());
        RunFor(500);   // nothing more is said, nothing more is sent for
        QVERIFY2(sink->texts() == QStringList{GenStopped(source, how)}, qPrintable(sink->texts().join("\n | ")));
        QVERIFY(!MainForm().tmrPatGenCommMsgAccum->isActive());
        QVERIFY(dialogs.asked().isEmpty());
        QVERIFY(!gbooFrmVidPatGenCommSetupIsOpen);
        if (run == "Delta E") {
            frmMeasPanel* w = frmMeasPanel::Instance();
            QCOMPARE(w->btnBeginDeltaE_test->text(), QString("Delta E Test"));
            QVERIFY(w->btnBeginDeltaE_test->isEnabled());
            QVERIFY(QDir(gstrBaseFilePath + "/VozEzizo DeltaE Test").entryList(QDir::Files).isEmpty());
        } else if (run == "contrast") {
            for (QPushButton* b : {contrast->btnRunContrastRatioTest, contrast->btnReRunWhite, contrast->btnReRunBlack})
                QVERIFY(b->isEnabled());
            if (colour != 0) {   // a run that never began has no verdict
                QCOMPARE(contrast->txtCR_OK->text(), "Stopped: pattern generator " + GenReason(how));
                QVERIFY(contrast->txtContrastRatio->text().isEmpty());
            }
        } else {
            QVERIFY(gamma->btnRunGammaRGBW->isEnabled());
            QVERIFY(!gamma->btnStopGammaTest->isEnabled());
            if (colour != 0 || how != GenFault::Vanish)   // a run that never began has no verdict
                QCOMPARE(gamma->labelExternalVidSelected->text(), "Test stopped: pattern generator " + GenReason(how) + ".");
            // Each row logged was measured at a level the generator had taken.
            if (run == "gamma")
                for (long s = 0; s < gamma->lngGammaStepIndex; ++s)
                    QVERIFY2(levelsAcknowledged.contains(int(gGammaVidCnt[s])), qPrintable(QString::number(gGammaVidCnt[s])));
        }

        r.mendInstrument(true);
        sink->clear();
        r.start();
        QTRY_VERIFY_WITH_TIMEOUT(r.completed(), 30000);
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        r.close();
    }

private:
    // Where a bench instrument breaks: failing from its first command (or gone) before the scan
    // starts, at a middle point, or at a middle point again after it failed so once and was mended.
    enum class BenchWhen { BeforeTheRun, MidRun, AfterItReturned };
    static const char* BenchWhenName(BenchWhen when)
    {
        switch (when) {
        case BenchWhen::BeforeTheRun: return "before the run";
        case BenchWhen::MidRun: return "mid-run";
        case BenchWhen::AfterItReturned: return "after it returned";
        }
        return "";
    }
    // The diode scan, or the head scan after one, with the bench instrument mended through the
    // window's own connect button when it vanished.
    RunUnderTest BenchScanRun(bool headScan, bool meter)
    {
        RunUnderTest r = headScan ? HeadScanRun() : DiodeScanRun(meter);
        r.mendInstrument = [this, meter](bool vanished) {
            if (meter)
                MendBench(*opm, kMeterPort, scan->btnConnectOPMComm, vanished);
            else
                MendBench(*mono, kMonochromatorPort, scan->btnConnectMonochromatorComm, vanished);
        };
        return r;
    }
    // Before the run the instrument fails from its first command on (or is gone, and the
    // window has seen its port close); mid-run at the second lit point of the scan: the
    // monochromator's refusal is a wrong echo of the move itself.
    void BreakBench(bool meter, Fault fault, bool beforeTheRun)
    {
        SimBenchPort& instrument = meter ? static_cast<SimBenchPort&>(*opm) : *mono;
        const SimBenchPort::FailAt how[] = {SimBenchPort::FailAt::Silent, SimBenchPort::FailAt::Vanish,
                                            SimBenchPort::FailAt::Refuse, SimBenchPort::FailAt::Garbage};
        if (beforeTheRun && fault == Fault::Vanish) {
            instrument.vanish();
            SerialPort* port = meter ? scan->MSCommOPM : scan->MSCommMonochromator;
            QTRY_VERIFY_WITH_TIMEOUT(!port->portOpen(), 10000);
        } else if (beforeTheRun) {
            instrument.failAtCommand("", 1, how[int(fault)]);
        } else if (meter) {
            opm->failAtCommand("DATA?", 8, how[int(fault)]);   // the dark point takes six
        } else if (fault == Fault::Refuse) {
            mono->failAtCommand("GOWAVE", 3, how[int(fault)]);   // the dark point's and the first lit one's
        } else {
            mono->failAtCommand("SHUTTER O", 2, how[int(fault)]);
        }
    }
    // The one message: the link's time-out names what the instrument answered; a meter reading
    // that is no number is said by the reading's handler.
    static QString BenchSaid(bool meter, Fault fault, bool beforeTheRun)
    {
        const QString instrument = meter ? "OPM" : "Monochromator";
        if (fault == Fault::Silent)
            return BenchSilent(instrument, meter ? kMeterPort : kMonochromatorPort);
        if (fault == Fault::Vanish)
            return BenchGone(instrument);
        const QByteArray answer = fault == Fault::Garbage ? SimBenchPort::kGarbage
                                  : meter                 ? QByteArray(SimOpticalPowerMeter::kRefusal) + "\r\n"
                                  : beforeTheRun          ? QByteArray("SHUTTER\n")   // the dark point's "SHUTTER C"
                                                          : QByteArray("GOWAVE\n");
        // The meter refuses a reading with its overflow value, which is no reading either.
        if (meter && fault == Fault::Refuse)
            return "The OPM answered its overflow value " + QString::fromLatin1(answer.trimmed())
                + ": the current is past its range and was not read. Perhaps the OPM Range Select needs to be "
                  "adjusted.\r\rerror in subroutine OPM_ReadingGotSoProcessIt.";
        if (meter)
            return "The OPM's reply is no number: " + QString::fromLatin1(answer.trimmed())
                + "\r\rerror in subroutine OPM_ReadingGotSoProcessIt.";
        const int waitedMs = fault == Fault::Refuse && !beforeTheRun ? 20000 : 1000;   // a move is given 20 s
        return "Inadequate Response from Monochromator.\r\rThe Comm Port (Comm Port# 3) is OK, but..\rComm Timeout: "
            + QString::number(waitedMs) + " milliseconds.\rResponse: " + QString::fromLatin1(answer)
            + "\rResponse Length: " + QString::number(answer.size()) + " chrs.";
    }
    // Nothing is kept for the point under way when the instrument failed, nor beyond it.
    void VerifyNothingKeptPastTheBreak(bool headScan)
    {
        if (headScan) {
            const double nm = scan->douScanNow_nm;
            for (size_t n = 0; n < gdouQ_X.size(); ++n)
                if (double(n) >= nm - 0.5)
                    QVERIFY2(gdouQ_X[n] == 0 && gdouQ_Y[n] == 0 && gdouQ_Z[n] == 0, qPrintable(QString::number(n)));
            return;
        }
        for (size_t i = size_t(std::max(0L, scan->lngScanPoint)); i < scan->douRefDiodeResponse.size(); ++i)
            QVERIFY2(scan->douRefDiodeResponse[i] == 0, qPrintable(QString::number(i)));
    }

private slots:
    // The monochromator scan's bench instruments failing every way: before the scan, at a
    // middle point, and again after they came back. One message naming the instrument and what
    // it did, the scan ended as "Stop Meas." ends it with nothing kept past the break, and the
    // mended instrument serves the next scan. The head scan reads the head, not the meter: its
    // meter rows are left out (its head's faults are the runs table's "head scan" rows).
    void aBenchInstrumentFaultEndsTheScan_data()
    {
        QTest::addColumn<bool>("headScan");
        QTest::addColumn<bool>("meter");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("when");
        for (bool headScan : {false, true})
            for (bool meter : {false, true}) {
                if (headScan && meter)
                    continue;
                for (Fault fault : {Fault::Silent, Fault::Vanish, Fault::Refuse, Fault::Garbage})
                    for (BenchWhen when : {BenchWhen::BeforeTheRun, BenchWhen::MidRun, BenchWhen::AfterItReturned})
                        QTest::addRow("%s, %s, %s, %s", headScan ? "head scan" : "diode scan",
                                      meter ? "power meter" : "monochromator", FaultName(fault), BenchWhenName(when))
                            << headScan << meter << int(fault) << int(when);
            }
    }
    void aBenchInstrumentFaultEndsTheScan()
    {
        QFETCH(bool, headScan);
        QFETCH(bool, meter);
        QFETCH(int, fault);
        QFETCH(int, when);
        const Fault how = Fault(fault);
        const BenchWhen at = BenchWhen(when);
        RunUnderTest r = BenchScanRun(headScan, meter);
        r.open();
        if (QTest::currentTestFailed())
            return;
        for (int round = at == BenchWhen::AfterItReturned ? 2 : 1; round > 0; --round) {
            sink->clear();
            sink->queue(vbOK);
            BreakBench(meter, how, at == BenchWhen::BeforeTheRun);
            if (QTest::currentTestFailed())
                return;
            mono->clearLog();
            r.start();
            // A move's wrong echo is waited out for its 20 s.
            QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, 60000);
            QTRY_VERIFY_WITH_TIMEOUT(!r.running(), 10000);
            RunFor(500);   // nothing more is said, nothing more is asked
            QVERIFY2(sink->texts() == QStringList{BenchSaid(meter, how, at == BenchWhen::BeforeTheRun)},
                     qPrintable(sink->texts().join(" | ")));
            r.verifyEndedAndUsable();
            VerifyNothingKeptPastTheBreak(headScan);
            if (at == BenchWhen::BeforeTheRun && how == Fault::Vanish)   // nothing moved for a scan that cannot be read
                QVERIFY2(mono->commands().isEmpty(), mono->commands().join(' ').constData());
            if (QTest::currentTestFailed())
                return;
            sink->clear();
            r.mendInstrument(how == Fault::Vanish);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));   // hooked up without a word
        }
        r.start();
        QTRY_VERIFY_WITH_TIMEOUT(r.completed(), 90000);
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        r.close();
    }

    // Data logging begun after the head's port vanished and choosing its port again found no
    // head (the port is none): one message, nothing logged; the head back, a run logs.
    void dataLoggingNeedsAHeadPort()
    {
        RunUnderTest r = DataLoggingRun();
        r.open();
        sim().vanish();
        store().values["Ports/Comm1"] = data.filePath("gone");   // no device behind the number now
        f().mnuMainComm_Click(1);   // the port cannot be opened: silently none
        QCOMPARE(gintMScommColormtr1PortNo, -1);
        RunFor(300);
        sink->clear();
        r.start();
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, 10000);
        RunFor(500);   // nothing more is said
        QCOMPARE(sink->texts(), QStringList{"You will need to choose a color device or port in the menu '"
                                            + f().mnuHeadingMainComm->title() + "'"});
        QVERIFY(!r.running());
        frmSinglePointDataLogging* w = frmSinglePointDataLogging::Instance();
        QCOMPARE(w->LogLines()->count(), 0);
        QVERIFY(!w->tmrSinglePointDataLoggingTimer->isActive());
        QVERIFY(w->btnBeginRecordingSamples->isEnabled());

        HookUpHeadThroughTheCommMenu(true);
        sink->clear();
        r.start();
        QTRY_VERIFY2_WITH_TIMEOUT(r.completed(), qPrintable(QStringLiteral("lines %1 left %2 run %3 cont %4 wait %5 qty %6 | ").arg(w->LogLines()->count()).arg(w->TextLogTimeRemaining->text()).arg(w->gbooLoggingRunning).arg(gbooContinuousMeasure).arg(gbooWaitingForClmtrReply).arg(gintMultiSpecQty) + QString::fromLatin1(sim().commands().join(" ").right(200)) + " | " + sink->texts().join(" | ")), 30000);
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        r.close();
    }

private:
    // The heater window's runs on the virtual clock, through the simulated heater board
    // ("Comm6") and light source ("Comm5"): a stepped program that heats, lights the lamp and
    // asks the source's status after each of its waits, or a sinusoidal cycle of the board alone.
    enum class HeaterDevice { Board, Source };
    std::unique_ptr<SimHeaterBoard> board;

    void OpenHeaterWindow(bool program)
    {
        // One board for the rows: a terminal number freed and taken again at once may still be
        // locked by another test program's port.
        if (!board)
            board = std::make_unique<SimHeaterBoard>();
        for (SimClockedPty* instrument : {static_cast<SimClockedPty*>(board.get()), static_cast<SimClockedPty*>(source)})
            if (!instrument->isRunning())
                QVERIFY(instrument->start());
        board->reset();
        source->reset();
        sink->clear();
        source->setFL(50);
        store().values["Ports/Comm5"] = source->devicePath();
        store().values["Ports/Comm6"] = board->devicePath();
        heater = std::make_unique<FormCalHeaterControl>();
        heater->Form_Load();
        heater->show();
        OpenHeaterPort(*heater);
        for (int tries = 0; tries < 3 && !heater->MSCommColormtrHeaterControl->portOpen(); ++tries) {
            // Its terminal's number still locked by another test program's port: another terminal.
            auto fresh = std::make_unique<SimHeaterBoard>();
            QVERIFY(fresh->start());
            board = std::move(fresh);
            store().values["Ports/Comm6"] = board->devicePath();
            OpenHeaterPort(*heater);
        }
        OpenLightSourcePort(*heater, *source);
        QVERIFY2(heater->MSCommColormtrHeaterControl->portOpen() && heater->MSComm_OL462->portOpen(),
                 qPrintable(sink->texts().join(" | ")));
        if (program) {
            for (const char* line : {"Set deg F: 91.9    (th2 = 100)", "OL462 Lamp On", "Wait: 20 sec", "Wait: 20 sec",
                                     "Wait: 20 sec"})
                heater->AddItemToListThermalTestControl(line);
        } else {
            heater->Text_th2_max->setText("100");
            heater->Text_th2_min->setText("100");
            heater->TextThermalTestHours->setText("0.02");   // 72 s
        }
    }
    void StartHeaterRun(bool program)
    {
        if (program)
            heater->btnRunSteppedThermalTest->click();
        else
            heater->btnBeginSinusoidalThermalTest->click();
    }
    bool HeaterRunning(bool program) const
    {
        return program ? heater->booSteppedThermalTestRunning : heater->booTh2ControlRunning;
    }
    // The element powered and, in a program, the lamp lit and a wait counting down.
    bool HeaterRunUnderWay(bool program)
    {
        TimeSeam::Settle();
        return board->powerOn() && (!program || (source->lampOn() && heater->TimerThermalTestSecondClick->isActive()));
    }
    void BreakHeaterDevice(HeaterDevice device, Fault fault)
    {
        if (device == HeaterDevice::Board) {
            switch (fault) {
            case Fault::Silent: board->setSilent(true); break;
            case Fault::Vanish: board->vanish(); break;
            case Fault::Refuse: board->setErrorCode('1'); break;
            case Fault::Garbage: board->setWrongEcho("#\x9f"); break;
            }
            return;
        }
        switch (fault) {
        case Fault::Silent: source->setSilent(true); break;
        case Fault::Vanish: source->vanish(); break;
        case Fault::Refuse: source->setNakEverything(true); break;
        case Fault::Garbage: source->setGarbage(true); break;
        }
    }
    // The device answering again (what it left switched on switched off by hand, as the
    // message asked) and hooked up anew with the window's own "Comm" button.
    void MendHeaterDevice(HeaterDevice device)
    {
        if (device == HeaterDevice::Board) {
            if (!board->isRunning()) {
                QVERIFY(board->start());
                store().values["Ports/Comm6"] = board->devicePath();
            }
            board->reset();
            OpenHeaterPort(*heater);
            QVERIFY2(heater->MSCommColormtrHeaterControl->portOpen(), qPrintable(sink->texts().join(" | ")));
            return;
        }
        if (!source->isRunning()) {
            QVERIFY(source->start());
            store().values["Ports/Comm5"] = source->devicePath();
        }
        source->reset();
        source->setFL(50);
        OpenLightSourcePort(*heater, *source);
        QVERIFY2(heater->MSComm_OL462->portOpen(), qPrintable(sink->texts().join(" | ")));
    }
    // How the one message begins: the device and the reason.
    static QString HeaterFaultSaid(bool program, HeaterDevice device, Fault fault, bool beforeTheRun)
    {
        if (device == HeaterDevice::Board) {
            switch (fault) {
            case Fault::Silent: return "comm timeout while waiting for Heater Comm reply.";
            case Fault::Vanish:
                if (beforeTheRun)   // a program does not start; the cycle's first poll finds no port
                    return program ? "Need to open comm port for Heater." : "Heater Control Q Colorimeter Board Comm Port not open yet.";
                return "The heater board is gone: its port closed (unplugged or switched off).";
            case Fault::Refuse: return "The heater board refused \"A";   // the poll's or a relay's
            case Fault::Garbage: return "th2 reading not valid, heating/cooling turned off.";
            }
        }
        switch (fault) {
        case Fault::Silent: return "Timeout occured waiting for response from OL462.";
        case Fault::Vanish:
            return beforeTheRun ? "Need to open comm port for OL462"
                                : "The light source is gone: its port closed (unplugged or switched off).";
        case Fault::Refuse: return "The light source refused 6 requests in a row (NAK): the exchange was given up.";
        case Fault::Garbage: return "The light source answered with garbage:";
        }
        return {};
    }

private slots:
    // The heater window's stepped program (board and source) and sinusoidal cycle (board), the
    // device silent, gone, refusing (the source's NAK, the board's error reply) or answering
    // garbage before the run, mid-run, or mid-run again after it returned and was hooked up
    // anew: the run ends as End ends it; when the one message naming the device and the reason
    // shows, the element is off and the lamp dark wherever the device still answers (else the
    // message says what may still be on); the controls are usable and, mended, a run completes.
    void aHeaterOrSourceFaultEndsTheProgram_data()
    {
        QTest::addColumn<bool>("program");
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("phase");   // 0 before the run, 1 mid-run, 2 mid-run after it returned
        for (bool program : {true, false})
            for (HeaterDevice device : {HeaterDevice::Board, HeaterDevice::Source}) {
                if (!program && device == HeaterDevice::Source)
                    continue;   // the cycle drives the board alone
                for (Fault fault : {Fault::Silent, Fault::Vanish, Fault::Refuse, Fault::Garbage})
                    for (int phase : {0, 1, 2})
                        QTest::addRow("%s, %s, %s, %s", program ? "thermal program" : "thermal cycle",
                                      device == HeaterDevice::Board ? "heater board" : "light source",
                                      FaultName(fault),
                                      phase == 0 ? "before the run" : phase == 1 ? "mid-run" : "after it returned")
                            << program << int(device) << int(fault) << phase;
            }
    }
    void aHeaterOrSourceFaultEndsTheProgram()
    {
        QFETCH(bool, program);
        QFETCH(int, device);
        QFETCH(int, fault);
        QFETCH(int, phase);
        const HeaterDevice where = HeaterDevice(device);
        const Fault how = Fault(fault);
        TimeSeam::UseVirtualClock(true);
        const auto wallClock = qScopeGuard([this] {
            if (heater)
                heater->close();
            heater.reset();
            TimeSeam::UseVirtualClock(false);
            if (!source->isRunning())   // the head's thermal program rows use it
                source->start();
            source->reset();
        });
        OpenHeaterWindow(program);
        const QString reason = HeaterFaultSaid(program, where, how, phase == 0);
        sink->clear();

        for (int round = 0; round < (phase == 2 ? 2 : 1); ++round) {
            if (round > 0)
                MendHeaterDevice(where);
            sink->clear();
            // The element and the lamp as they stand when the message shows.
            bool heaterOnAtMessage = true, lampOnAtMessage = true;
            sink->queue(ScriptedMessageSink::Answer{vbOK, 0, [&] {
                                                        TimeSeam::Settle();
                                                        heaterOnAtMessage = board->powerOn();
                                                        lampOnAtMessage = source->lampOn();
                                                    }});
            if (phase == 0) {
                BreakHeaterDevice(where, how);
                if (how == Fault::Vanish) {   // the port sees its device gone, as an idle window does
                    SerialPort* port = where == HeaterDevice::Board ? heater->MSCommColormtrHeaterControl : heater->MSComm_OL462;
                    QTRY_VERIFY_WITH_TIMEOUT(!port->portOpen(), 10000);
                }
                StartHeaterRun(program);
            } else {
                StartHeaterRun(program);
                QVERIFY(HeaterRunning(program));
                QVERIFY(TimeSeam::AdvanceUntil([&] { return HeaterRunUnderWay(program); }, 60'000));
                QVERIFY(sink->count() == 0);
                BreakHeaterDevice(where, how);
            }
            QVERIFY2(TimeSeam::AdvanceUntil([&] { return sink->count() > 0; }, 120'000), "no message");
            TimeSeam::Advance(10'000);   // nothing more is said
            const QStringList said = sink->texts();
            QVERIFY2(said.size() == 1 && said[0].startsWith(reason), qPrintable(said.join(" | ")));
            const QString text = said[0];
            if (program && !text.startsWith("Need to open"))
                QVERIFY2(text.contains("The thermal test program was stopped."), qPrintable(text));
            // Switched off before the message where the device still answers; else the message says so.
            if (where == HeaterDevice::Board) {
                QVERIFY2(!heaterOnAtMessage || text.contains("Heat may be ON"), qPrintable(text));
                QVERIFY2(!lampOnAtMessage && !text.contains("lamp"), qPrintable(text));
            } else {
                QVERIFY2(!heaterOnAtMessage && !text.contains("Heat may be ON"), qPrintable(text));
                QVERIFY2(!lampOnAtMessage || text.contains("the lamp may still be on"), qPrintable(text));
            }
            // Ended as End ends it, nothing more asked of either device, the controls usable.
            QVERIFY(!HeaterRunning(program));
            QVERIFY(!heater->booTh2ControlRunning);
            QVERIFY(!heater->TimerCalHeater->isActive());
            QVERIFY(!heater->TimerThermalTestSecondClick->isActive());
            QVERIFY(!heater->TimerAccumulateOL463MsgComm->isActive() && !heater->TimerPauseAndAskForDataAgain->isActive());
            QVERIFY(heater->ListStatus->findItems("Test is Done", Qt::MatchExactly).isEmpty());
            for (QWidget* b : std::initializer_list<QWidget*>{heater->btnRunSteppedThermalTest, heater->btnBeginSinusoidalThermalTest,
                                                               heater->btnToggleLamp, heater->btnSelectOL462Comm,
                                                               heater->btnTryHeaterComm})
                QVERIFY(b->isEnabled());
        }

        MendHeaterDevice(where);
        sink->clear();
        StartHeaterRun(program);
        QVERIFY(HeaterRunning(program));
        QVERIFY(TimeSeam::AdvanceUntil([&] { return !HeaterRunning(program); }, 600'000));
        TimeSeam::Advance(5000);
        if (program) {
            QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
            QCOMPARE(heater->ListStatus->findItems("Test is Done", Qt::MatchExactly).size(), 1);
        } else {
            QCOMPARE(sink->texts(), QStringList{"Test is complete, turned off heating/cooling."});
        }
        QVERIFY(!board->powerOn());
        QVERIFY(!source->lampOn());
    }

    // The head fell silent under a run and answers again: the next run logs neither the reading
    // from before the silence nor a re-hook-up's redisplay of the zeroed values.
    // Readings the head flags in its error byte (fewer in a row than the link gives up on) are
    // no readings: the run goes on to its end and keeps nothing of them in its lines, records or
    // means. The flagged ones read ten times brighter than the display.
    void aFlaggedReadingIsNotKept_data()
    {
        QTest::addColumn<QString>("run");
        for (const char* run : {"data logging", "Test Q2", "stability", "contrast", "Delta E"})
            QTest::newRow(run) << QString(run);
    }
    void aFlaggedReadingIsNotKept()
    {
        QFETCH(QString, run);
        RunUnderTest r = Run(run);
        QVERIFY(r.largestKept);
        r.open();
        if (run == "data logging")   // every reading a line
            Choose(frmSinglePointDataLogging::Instance()->ComboDataLoggingFrequency, "fast");
        sink->clear();
        int readings = 0;
        r.start();
        // The sixth and seventh readings from here are flagged: past the contrast run's settling.
        const QMetaObject::Connection flagging = connect(&sim(), &SimHead::messageReceived, this, [&](const QByteArray& message) {
            if (message.trimmed() != "N5")
                return;
            ++readings;
            if (readings == 6) {
                sim().setErrorByte('E');
                sim().setXYZ(950, 1000, 1090);
            } else if (readings == 8) {
                sim().setErrorByte('0');
                sim().setXYZ(95, 100, 109);
            }
        });
        const auto stopFlagging = qScopeGuard([&] { disconnect(flagging); });
        QTRY_VERIFY_WITH_TIMEOUT(r.completed(), 30000);
        QVERIFY(readings > 8);
        const double kept = r.largestKept();
        QVERIFY2(kept > 50 && kept < 200, qPrintable(QString::number(kept)));
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        r.close();
    }

    void aReturnedHeadsRunLogsOnlyNewReadings()
    {
        RunUnderTest r = DataLoggingRun();
        r.open();
        frmSinglePointDataLogging* w = frmSinglePointDataLogging::Instance();
        Choose(w->ComboDataLoggingFrequency, "fast");
        sim().setXYZ(20, 30, 40);
        sink->clear();
        sink->queue(vbOK);
        r.breakAtAMiddleStep(Fault::Silent, false);
        r.start();
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, 20000);
        QTRY_VERIFY(!r.running());
        const QString before = f().txbVal3->text();
        QVERIFY(!before.isEmpty());

        // A re-hook-up starts from zeroed values and shows them: a redisplay, not a reading. Every
        // reading of the returned head is of the new display.
        HookUpHeadThroughTheCommMenu(false, [this] { sim().setXYZ(60, 70, 80); });
        sink->clear();
        w->btnBeginRecordingSamples->click();
        QTRY_VERIFY_WITH_TIMEOUT(w->LogLines()->count() >= 4, 20000);
        w->btnStopRecordingSamples->click();
        const QString now = f().txbVal3->text();
        QVERIFY(now != before);
        for (int i = 1; i < w->LogLines()->count(); ++i) {
            const QString line = w->LogLines()->line(i);
            QVERIFY2(line.contains(QStringLiteral("\t") + now + "\t") && !line.contains("---"), qPrintable(line));
        }
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        r.close();
    }

    // A run broken by its head (silent or gone) while the display read ten times brighter, the
    // display changed and the head hooked up again through the comm menu: the next run keeps
    // only readings of the new display, nothing from before the break.
    void aReturnedHeadsRunKeepsOnlyNewReadings_data()
    {
        AddHeadSilentAndGoneRows({"data logging", "stability", "contrast", "Delta E", "Test Q2", "gamma", "intensity"});
    }
    void aReturnedHeadsRunKeepsOnlyNewReadings()
    {
        QFETCH(QString, run);
        QFETCH(bool, vanished);
        RunUnderTest r = Run(run);
        QVERIFY(r.largestKept);
        r.open();
        sim().setXYZ(950, 1000, 1090);
        sink->clear();
        sink->queue(vbOK);
        r.breakAtAMiddleStep(vanished ? Fault::Vanish : Fault::Silent, false);
        r.start();
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, r.silentWithinMs);
        QTRY_VERIFY2(!r.running(), qPrintable(sink->texts().join(" | ")));
        QCOMPARE(sink->texts(), QStringList{vanished ? kHeadPortClosed : kHeadSilent});

        HookUpHeadAgain(run, vanished, [this] { sim().setXYZ(95, 100, 109); });
        sink->clear();
        r.start();
        QTRY_VERIFY2_WITH_TIMEOUT(r.completed(), qPrintable(HeadRunState(r)), 60000);
        const double kept = r.largestKept();
        QVERIFY2(kept > 50 && kept < 200, qPrintable(QString::number(kept)));
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        r.close();
    }
};

// The table of broken runs is one function of some thirty end-to-end runs: on a busy machine it
// outlasts the default five-minute watchdog of a test function.
static const bool kWatchdogForTheRunsTable = qputenv("QTEST_FUNCTION_TIMEOUT", "900000");

QTEST_MAIN(TestRunEndsOnFailure)
#include "tst_runendsonfailure.moc"
