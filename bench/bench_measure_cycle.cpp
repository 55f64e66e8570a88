// Continuous measuring against the simulated head: readings per second at 9600-baud
// pacing next to the wire limit, and CPU time per reading, the main window's reading
// display and the dot on its big chart included; the chart's background is drawn once
// before the runs and timed on its own. The head runs in this process, so runs without pacing show the CPU
// cost without the head's 1 ms pacing timer, in the display modes of most work.
#include "colour/modDrawCIE.h"
#include "BenchSupport.h"
#include "colour/modKelvin_calcs.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "platform/SettingsStore.h"
#include "sim/SimHead.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {
struct Result {
    double msPerReading;
    double cpuMsPerReading;
};

Result Run(QApplication& app, SimHead& sim, bool pacing, int readings)
{
    sim.setPacing(pacing);
    int count = 0;
    QElapsedTimer wall;
    std::clock_t cpu0 = 0;
    QMetaObject::Connection c = QObject::connect(&sim, &SimHead::messageReceived, [&](const QByteArray& m) {
        if (m != "N5\r")
            return;
        if (count == 0) {
            wall.start();
            cpu0 = std::clock();
        }
        if (count++ == readings) {
            MainForm().TurnOffMeasurementProcess();
            app.quit();
        }
    });
    MainForm().ReRunMeasure();
    app.exec();
    QObject::disconnect(c);
    return {double(wall.elapsed()) / readings, 1000.0 * double(std::clock() - cpu0) / CLOCKS_PER_SEC / readings};
}
} // namespace

int main(int argc, char** argv)
{
    HeadlessBenchRoot root;
    QApplication app(argc, argv);
    const int readings = argc > 1 ? std::atoi(argv[1]) : 200;

    ScriptedMessageSink sink;  // any message would spoil the run
    SimHead sim;
    if (!sim.start()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    SaveSetting("Ports", "Comm1", sim.devicePath());
    gintMScommColormtr1PortNo = 1;
    OpenColorimeterCommPort();
    gbooStartupStringReceived = true;
    gbooMatrixLoaded = true;
    gA = kIdentityMatrix;
    gD = kIdentityMatrix;
    gC = gdouCurrentlyUsedWhiteSpec = {0, 95.047, 100, 108.883, 0.005, 5};
    InitColorimetryTables();
    MainForm().Calculate_xy_uv_global_spec_values_after_gC_loaded();
    sim.setXYZ(95.5, 100, 108);
    geGraphMode = 1;
    MainForm().picCIE->resize(380, 380);
    const std::clock_t bg0 = std::clock();
    MainForm().RedrawCIE_big_or_magnified_graph();
    const double backgroundCpuMs = 1000.0 * double(std::clock() - bg0) / CLOCKS_PER_SEC;

    const Result paced = Run(app, sim, true, readings);
    const Result free = Run(app, sim, false, readings);
    MainForm().opt_KduvY->click();
    const Result freeTc = Run(app, sim, false, readings);
    MainForm().Btn_LHc->click();
    const Result freeLHc = Run(app, sim, false, readings);
    MainForm().opt_nm->click();
    const Result freeNm = Run(app, sim, false, readings);
    const double wireMs = 18 * 10 * 1000.0 / 9600;  // 3 bytes out, 15 in, 10 bits a byte
    std::printf("readings: %d a run\n", readings);
    std::printf("9600-baud pacing: %.2f ms a reading (%.1f readings/s); wire limit %.2f ms (%.1f readings/s); "
                "accumulation tick 50 ms\n",
                paced.msPerReading, 1000.0 / paced.msPerReading, wireMs, 1000.0 / wireMs);
    std::printf("CPU a reading, display included: %.3f ms with pacing, %.3f ms without (program and simulated head "
                "together)\n",
                paced.cpuMsPerReading, free.cpuMsPerReading);
    std::printf("CPU a reading without pacing by view: xyY %.3f ms, Tc duv Y %.3f ms, L*Hc %.3f ms, nm %.3f ms\n",
                free.cpuMsPerReading, freeTc.cpuMsPerReading, freeLHc.cpuMsPerReading, freeNm.cpuMsPerReading);
    std::printf("reading shown: %s | %s | %s\n", qPrintable(MainForm().txbVal1->text()),
                qPrintable(MainForm().txbVal2->text()), qPrintable(MainForm().txbVal3->text()));
    // The chart's own share of a reading: clear to the background, plot the dot.
    MainForm().opt_xyY->click();
    const int plots = 2000;
    const std::clock_t plot0 = std::clock();
    for (int i = 0; i < plots; ++i) {
        Clear_picCIE_Drawing();
        PlotMeasuredPointOn_picCIE();
        (void)MainForm().picCIE->Pic().Image();
    }
    const double plotMs = 1000.0 * double(std::clock() - plot0) / CLOCKS_PER_SEC / plots;
    std::printf("chart: background %.1f ms CPU, drawn once before the runs; clearing to it and plotting the dot "
                "%.3f ms a reading\n",
                backgroundCpuMs, plotMs);
    std::printf("share of a core at the paced reading rate, xyY without the head's pacing timer: %.2f %%\n",
                100.0 * free.cpuMsPerReading / paced.msPerReading);
    std::printf("messages shown: %d\n", sink.count());
    return sink.count() == 0 ? 0 : 1;
}
