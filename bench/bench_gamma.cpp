// A 256-step four-colour gamma run against the simulated head at full speed (the head
// unpaced, the link's collecting tick at 1 ms), the display following the window's own
// target: CPU time per reply for handling it (parse, average, log line, a list growing
// past 1,000 lines, the reading display), and for the whole process with the simulated
// head and idle ticks. Goal: under 0.5 ms a reply.
// Then the gamma fit of such a run: seven series of 256 points each (the White + RGB%
// series and the four fields), timed per fit. Goal: under 1 ms.
#include "BenchSupport.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaMath.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "sim/SimDisplay.h"
#include "sim/SimHead.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {
// Runs the whole test on the PC's own target, the display following it; false when it
// does not end in time or a message came up.
// Notes when the link's collecting tick starts.
class TickStart : public QObject {
public:
    std::clock_t at = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Timer)
            at = std::clock();
        return false;
    }
};

bool TimeFullSpeedRun(QApplication& app, double& handlerMsPerReply, double& cpuMsPerReply, int& replies, int& lines)
{
    InMemorySettings settings;
    SetSettingsBackend(&settings);
    ScriptedMessageSink sink;   // any message would spoil the run
    SimHead sim;
    if (!sim.start()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(sim.errorString()));
        return false;
    }
    sim.setPacing(false);
    SaveSetting("Ports", "Comm1", sim.devicePath());
    gintMScommColormtr1PortNo = 1;
    OpenColorimeterCommPort();
    gbooStartupStringReceived = true;
    gbooMatrixLoaded = true;
    gintCalFileNo = 1;
    gA = kIdentityMatrix;
    gD = kIdentityMatrix;
    gC = gdouCurrentlyUsedWhiteSpec = {0, 95.047, 100, 108.883, 0.005, 5};
    MainForm().Calculate_xy_uv_global_spec_values_after_gC_loaded();
    MainForm().tmrAccumCommMsg->setInterval(1);
    geVideoSource = 0;
    giMaxVideoLevel = 256;
    geGammaTestMode = 0;
    settings.values["Settings/geGammaRunAndGraph4ColorsOrWhiteAndRGBpct"] = "1";
    glngNumberOfGammaSteps = 256;
    glngTimeBetweenGammaSteps = 0;
    glngGammaThresholdVidCnt = 1;
    auto w = std::make_unique<frmMeasGamma>();
    w->Form_Load();
    w->show();
    const SimDisplay display;
    std::unique_ptr<QObject> coupling = display.coupleTarget(*w->picGammaTarget, sim);
    // A reply's own share: from the start of the collecting tick that completes it to the
    // next request reaching the head (parse, average, log line, list, reading display).
    TickStart tick;
    MainForm().tmrAccumCommMsg->installEventFilter(&tick);
    replies = 0;
    std::clock_t handling = 0;
    QMetaObject::Connection counting = QObject::connect(&sim, &SimHead::messageReceived, [&](const QByteArray& m) {
        if (!w->booGammaTestRunning || (m != "N5\r" && m != "N6\r"))
            return;
        if (replies++ > 0)
            handling += std::clock() - tick.at;
    });
    QElapsedTimer wall;
    wall.start();
    const std::clock_t cpu0 = std::clock();
    QTimer watch;   // the loop sleeps between events; the check adds next to nothing
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!w->booGammaTestRunning || wall.elapsed() > 600000)
            app.quit();
    });
    watch.start(20);
    w->btnRunGammaRGBW->click();
    app.exec();
    const std::clock_t cpu1 = std::clock();
    QObject::disconnect(counting);
    MainForm().tmrAccumCommMsg->removeEventFilter(&tick);
    handlerMsPerReply = replies > 1 ? 1000.0 * double(handling) / CLOCKS_PER_SEC / (replies - 1) : 0;
    const bool done = !w->booGammaTestRunning;
    MainForm().TurnOffMeasurementProcess();
    lines = w->lstGammaData->count();
    cpuMsPerReply = replies ? 1000.0 * double(cpu1 - cpu0) / CLOCKS_PER_SEC / replies : 0;
    std::printf("256-step four-colour run: %d requests, %d log lines, %.1f s wall; CPU a reply: %.3f ms handling "
                "it (tick to next request), %.3f ms the whole process (simulated head and idle ticks included)\n",
                replies, lines, wall.elapsed() / 1000.0, handlerMsPerReply, cpuMsPerReply);
    coupling.reset();
    w->close();
    w.reset();
    MainForm().If_MSCommColormtr1_IsOpenThenCloseIt();
    MainForm().tmrAccumCommMsg->setInterval(50);
    SetSettingsBackend(nullptr);
    if (sink.count() > 0)
        std::printf("message shown: %s\n", qPrintable(sink.texts().first()));
    return done && sink.count() == 0;
}
} // namespace

int main(int argc, char** argv)
{
    HeadlessBenchRoot root;
    QApplication app(argc, argv);
    double handlerMsPerReply = 0, cpuMsPerReply = 0;
    int replies = 0, lines = 0;
    const bool ran = TimeFullSpeedRun(app, handlerMsPerReply, cpuMsPerReply, replies, lines);
    const bool runOk = ran && replies == 4 * 257 * 5 && lines >= 1000 && handlerMsPerReply < 0.5;
    std::printf("%s: %.3f ms CPU handling a reply, goal 0.5 ms\n", runOk ? "PASS" : "FAIL", handlerMsPerReply);

    glngGammaStepsInData = 256;
    glngGammaThresholdVidCnt = 1;
    gD = kIdentityMatrix;
    for (int s = 0; s <= 256; ++s) {
        const double video = std::max(0, 255 - s);
        gGammaVidCnt[s] = video;
        for (int c = 0; c < kGammaColours; ++c) {
            const double Y = (100 - 10 * c) * std::pow(video / 255.0, 2.0 + 0.1 * c) + 0.05;
            gYGammaVal[c][s] = Y;
            gRpctGammaVal[c][s] = 1.1 * Y;
            gGpctGammaVal[c][s] = 0.9 * Y;
            gBpctGammaVal[c][s] = 0.7 * Y;
        }
    }
    double worst = 0;
    for (long type : {0L, 1L}) {
        CalculateGammaFromIntensityData(type);   // warm up
        const int runs = 2000;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i)
            CalculateGammaFromIntensityData(type);
        const auto t1 = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / runs;
        worst = std::max(worst, us);
        std::printf("gamma fit, test type %ld      %8.1f us per fit (white gamma %.3f)\n", type, us, gYGamma[0]);
    }
    std::printf("%s: worst fit %.1f us, goal 1000 us\n", worst < 1000 ? "PASS" : "FAIL", worst);
    return worst < 1000 && runOk ? 0 : 1;
}
