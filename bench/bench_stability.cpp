// The stability test over a 10,000 s run at 8 readings a second (80,000 readings), each
// handed over through UpdateLongTimeDataView as the main window does. Prints the time per
// reading (graph included) over the whole run and over its last thousand readings, and
// what one whole redraw of the run costs at its end, for comparison.
#include "link/modParse_xyy.h"
#include "BenchSupport.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/MessageSink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
void Report(const char* name, std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double u : us)
        sum += u;
    std::printf("%s: %zu readings, mean %.1f us, 99%% %.1f us, worst %.1f us\n", name, us.size(), sum / double(us.size()),
                us[us.size() * 99 / 100], us.back());
}
} // namespace

int main(int argc, char** argv)
{
    HeadlessBenchRoot root;
    QApplication app(argc, argv);
    ScriptedMessageSink sink;
    gstrBaseFilePath = root.path();
    MainForm();

    frmz_LongStability::Show();
    frmz_LongStability& w = *frmz_LongStability::Instance();
    w.douTestSecondsLong = 10000;
    w.douTestIntervalTime = 5;
    w.intSamplesPerSecond = 8;
    w.booRangeLocked = true;
    w.StartLongStabilityTest();   // no head: the Measure button only says so
    gbooLongStabilityTestRunning = true;
    gintErrByte = 48;

    std::vector<double> us;
    QElapsedTimer t;
    for (long i = 0; gbooLongStabilityTestRunning && i < 100000; ++i) {
        gdou_cor_Y = 100 + 3 * std::sin(double(i) * 0.05) + (i % 997 == 0 ? 20 : 0);
        t.start();
        frmz_LongStability::UpdateLongTimeDataView();
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    Report("whole run", us);
    Report("last 1000 readings", std::vector<double>(us.end() - 1000, us.end()));
    const double lastWorstMs = *std::max_element(us.end() - 1000, us.end()) / 1000.0;

    gdouLongTimeDataCount -= 1;   // as the last sample drew it
    t.start();
    w.RedrawWholeStabilityGraph();
    std::printf("one whole redraw at the end: %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
    std::printf("goal: one reading at the end under 2 ms: %s (worst %.3f ms)\n", lastWorstMs < 2 ? "met" : "NOT met",
                lastWorstMs);
    w.close();
    return lastWorstMs < 2 ? 0 : 1;
}
