// Test Q2: loading and unloading, the cycles of 21 readings and their tick clock.
#include "logging/frmTestQ2.h"

#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modHeadReadings.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "link/modSliderCalc.h"
#include "logging/MeasurementReply.h"
#include "logging/frmTestQ1.h"
#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/Clock.h"
#include "platform/DesktopMark.h"

#include <QTimer>
#include <cmath>
#include <limits>
#include <utility>

namespace {
frmTestQ2* g_instance = nullptr;

} // namespace

frmTestQ2* frmTestQ2::Instance() { return g_instance; }

void frmTestQ2::MeterRecordTaken(const MeterRecord& record)
{
    const MinoltaReading& r = record.values;
    txtMinx->setText(GeneralText(r.x));
    txtMiny->setText(GeneralText(r.y));
    txtMinL->setText(GeneralText(r.L));
    if (!booTestRunning || !record.readable || record.arrival < m_meterMark)
        return;
    m_meter = {r.x, r.y, r.L};
    // The meter was alive through the whole cycle: the cycle is kept, the test goes on.
    if (std::exchange(m_cycleAwaitsMeter, false))
        QTimer::singleShot(0, this, Trapped("Q2testCycleKept", [this] {
                               if (booTestRunning)
                                   CycleKept();
                           }));
}

void frmTestQ2::ShowModal() { ShowNewModal(g_instance); }

qint16 frmTestQ2::TicksBetween(qint64 fromMs, qint64 toMs)
{
    const qint64 ticks = std::max<qint64>(0, toMs - fromMs) * 60 / 1000;
    return qint16(std::min<qint64>(ticks, std::numeric_limits<qint16>::max()));
}

frmTestQ2::frmTestQ2(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    setAutoFillBackground(true);
    auto timer = [this](const char* name, int ms, void (frmTestQ2::*handler)()) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(ms);
        connect(t, &QTimer::timeout, this,
                Trapped(QString(name) + "_Timer", [this, handler] { (this->*handler)(); }));
        return t;
    };
    tmrMSecCntClock = timer("tmrMSecCntClock", 1, &frmTestQ2::tmrMSecCntClock_Timer);
    tmrWaitBeforeRun = timer("tmrWaitBeforeRun", 100, &frmTestQ2::tmrWaitBeforeRun_Timer);
    connect(btnBeginTest, &QAbstractButton::clicked, this, Trapped("btnBeginTest_Click", [this] { btnBeginTest_Click(); }));
    connect(btnWriteArray, &QAbstractButton::clicked, this,
            Trapped("btnWriteArray_Click", [this] { btnWriteArray_Click(); }));
}

frmTestQ2::~frmTestQ2()
{
    if (m_loaded)
        Form_Unload();
    if (g_instance == this)
        g_instance = nullptr;
}

void frmTestQ2::Form_Load()
{
    MarkLoaded();
    m_loaded = true;
    g_instance = this;
    gbooFrmTestQ2IsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Test Q2"));
    FormLoadCommonHook();
}

void frmTestQ2::Form_Unload()
{
    m_loaded = false;
    gbooFrmTestQ2IsOpen = false;
    EndTest();
}

void frmTestQ2::PaintBackground(int level)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(level, level, level));
    setPalette(p);
}

// ---- the test ----

void frmTestQ2::btnBeginTest_Click()
{
    // A typed level that is no number is said; the box shows its last good one again.
    if (!ReadTypedBox(txtSUintensityPercent, "the setup level", m_setupPercent)
        || !ReadTypedBox(txtMEASintensityPercent, "the test level", m_measPercent))
        return;
    douSetupLevel = m_setupPercent * 255 / 100;
    const double meas = std::nearbyint(m_measPercent * 255 / 100);
    if (!(meas >= std::numeric_limits<qint16>::min() && meas <= std::numeric_limits<qint16>::max()))
        return;
    intMeasLevel = qint16(meas);
    if (douSetupLevel < 0 || douSetupLevel > 255 || intMeasLevel < 0 || intMeasLevel > 255) {
        ShowText("Need valid setup and meas values.", vbOKOnly);
        return;
    }
    const QString meterMissing = frmTestQ1::MeterNotThereReason();
    if (!meterMissing.isEmpty()) {
        ShowText(frmTestQ1::MeterNotThereText(meterMissing), vbOKOnly);
        return;
    }
    // A second start begins again; a reading still awaited would land in the new test.
    tmrWaitBeforeRun->stop();
    tmrMSecCntClock->stop();
    if (booReplyAwaited)
        MainForm().TurnOffMeasurementProcess();
    booReplyAwaited = false;
    // The live loop's reading would be taken for this test's first one.
    if (gbooContinuousMeasure) {
        MainForm().TurnOffMeasurementProcess();
        m_restoreMeasuring = true;
    }
    for (auto& cycle : douCycleArray)
        for (Reading& r : cycle)
            r.fill(0);
    intCycleNo = 0;
    intMeasNo = 0;
    intBadReplyCount = 0;
    m_cycleAwaitsMeter = false;
    booTestRunning = true;
    txtTestCount->setText("0");
    StartSetupPhase();
}

void frmTestQ2::StartSetupPhase()
{
    m_meter.reset();
    m_meterMark = std::numeric_limits<qint64>::max();
    ShowSetupLevel();
    // What the meter sent before now belongs to the cycle before.
    m_meterMark = frmTestQ1::MeterMark();
    tmrWaitBeforeRun->setInterval(kSetupMs);
    txtTestCount->setText(QString::number(intCycleNo));
    tmrWaitBeforeRun->start();
}

void frmTestQ2::ShowSetupLevel()
{
    PaintBackground(int(std::nearbyint(douSetupLevel)));
    txtRGBvalue->setText(GeneralText(douSetupLevel));
    tmrMSecCntClock->stop();
}

void frmTestQ2::tmrWaitBeforeRun_Timer()
{
    tmrWaitBeforeRun->stop();
    if (!booTestRunning)
        return;
    if (!m_meter) {
        // No reading of the meter in this cycle yet: the set-up grey stays until one comes (the
        // meter link ends the test when none does).
        tmrWaitBeforeRun->setInterval(frmTestQ1::kMeterFrameMs);
        tmrWaitBeforeRun->start();
        return;
    }
    intMeasNo = 0;
    ShowMeasLevelAndStartClock();
    SendReadingCmd();
}

void frmTestQ2::ShowMeasLevelAndStartClock()
{
    PaintBackground(intMeasLevel);
    txtRGBvalue->setText(QString::number(intMeasLevel));
    tmrMSecCntClock->stop();
    intMSecCount = 0;
    txtCnt->setText("0");
    m_switchMs = MonotonicMs();
    tmrMSecCntClock->setInterval(1);
    tmrMSecCntClock->start();
}

void frmTestQ2::tmrMSecCntClock_Timer()
{
    // The count is read from the steady clock: timer events come as often as the platform
    // delivers them, a sixtieth of a second does not change.
    intMSecCount = TicksBetween(m_switchMs, MonotonicMs());
    txtCnt->setText(QString::number(intMSecCount));
}

void frmTestQ2::SendReadingCmd()
{
    booReplyAwaited = true;
    SendCmdToColorimeterAndSetResponseCascade("N5", 15, 54);
}

void frmTestQ2::Q2testComeToHereAfterOlvan_xyYvaluesGot()
{
    if (g_instance)
        g_instance->TakeReading();
}

void frmTestQ2::TakeReading()
{
    if (!booTestRunning || !booReplyAwaited)
        return;   // a reply of a test that has ended
    booReplyAwaited = false;
    const QByteArray& reply = gstrAccumCommMsg[0];
    if (!IsMeasurementReplyWhole()) {
        // A garbled reply is no reading: answered as the live reading does.
        if (++intBadReplyCount >= kMostBadReplies) {
            ReportRepeatedBadReadings();   // ends the test through the runs on the head
            return;
        }
        PurgeAndSendRawMsgToColorimeter("C\r");
        SendReadingCmd();
        return;
    }
    intBadReplyCount = 0;
    ParseN5ReplyToXYZ_xyY(reply);
    MainForm().MatrixMultiplyAndPrintxyYToScreen();
    if (IsFlaggedErrorByte(gintErrByte)) {
        SendReadingCmd();   // no reading: the head is asked again (the link gives up on a few in a row)
        return;
    }
    txtOlvanx->setText(GeneralText(gdouRaw_x));
    txtOlvany->setText(GeneralText(gdouRaw_y));
    txtOlvanL->setText(GeneralText(gdouRaw_Y));
    intMSecCount = TicksBetween(m_switchMs, MonotonicMs());
    // The meter's latest reading of this cycle (the switch waited for one), never its texts read back.
    const std::array<double, 3>& m = m_meter.value();
    const Reading r{intMSecCount * 1000.0 / 60, double(intCycleNo), double(intMeasNo), gdouRaw_x, m[0], gdouRaw_y, m[1],
                    gdouRaw_Y, m[2], double(gintErrByte)};
    douCycleArray[size_t(intCycleNo)][size_t(intMeasNo)] = r;
    ++intMeasNo;
    txtTimeCount->setText(QString::number(intMeasNo));
    if (intMeasNo < kReadings) {
        SendReadingCmd();
        return;
    }
    // Its readings were paired with the meter's latest record: the cycle is kept only once a
    // record comes after its last reading, so a meter that fell silent in it leaves it out.
    m_meterMark = std::numeric_limits<qint64>::max();
    m_cycleAwaitsMeter = true;
    m_meterMark = frmTestQ1::MeterMark();
}

void frmTestQ2::CycleKept()
{
    txtTestCount->setText(QString::number(intCycleNo));
    if (intCycleNo < kLastCycle) {
        ++intCycleNo;
        StartSetupPhase();
        return;
    }
    ShowSetupLevel();
    ShowText("The " + QString::number(10) + " sets have been taken.. now store them please.", vbOKOnly);
    EndTest();
}

bool frmTestQ2::RunEndedByTheMeter(const QString&)
{
    frmTestQ2* w = Instance();
    if (!w || !w->booTestRunning)
        return false;
    // The cycle under way paired its readings with records the meter may have stopped after.
    w->douCycleArray[size_t(w->intCycleNo)] = {};
    w->EndTest();
    return true;
}

bool frmTestQ2::RunEndedByTheLink(const QString&)
{
    frmTestQ2* w = Instance();
    if (!w || !w->booTestRunning)
        return false;
    w->m_restoreMeasuring = false;
    w->booReplyAwaited = false;
    w->EndTest();
    return true;
}

void frmTestQ2::EndTest()
{
    m_cycleAwaitsMeter = false;
    tmrMSecCntClock->stop();
    tmrWaitBeforeRun->stop();
    const bool awaited = booReplyAwaited;
    booTestRunning = false;
    booReplyAwaited = false;
    if (awaited)
        MainForm().TurnOffMeasurementProcess();   // its reply is not ours any more
    if (m_restoreMeasuring) {
        m_restoreMeasuring = false;
        MainForm().ReRunMeasure();
    }
}
