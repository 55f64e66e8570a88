// The gamma window's graph page of a 256-step four-colour run redrawn at 1920 x 1080 in
// each graph view, as a resize drag redraws it, and the gamut chart with its background
// and the painted overlap, once with the background stroked afresh (a new size) and once
// redrawn over the kept one. Goals: the page under 50 ms in every view, the chart under 100 ms.
#include "BenchSupport.h"
#include "colour/modDrawCIE.h"
#include "colour/modGammaCode.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
struct Timing {
    double median = 0, worst = 0;   // ms
};

// Runs after a warm-up (BENCH_RUNS of them, 10 by default): the goal holds for the
// slowest; the median shows what the load took away.
template <typename F> Timing TimeMs(F draw)
{
    const int runs = qEnvironmentVariableIsSet("BENCH_RUNS") ? std::max(1, qEnvironmentVariableIntValue("BENCH_RUNS")) : 10;
    draw();
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        t.start();
        draw();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("  run %d: %.2f ms\n", i, ms.back());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// BENCH_ONLY_VIEW times one graph view, or the chart alone with 7.
bool Timed(long view)
{
    return !qEnvironmentVariableIsSet("BENCH_ONLY_VIEW") || qEnvironmentVariableIntValue("BENCH_ONLY_VIEW") == view;
}
} // namespace

int main(int argc, char** argv)
{
    HeadlessBenchRoot root;
    QApplication app(argc, argv);
    ScriptedMessageSink sink;
    gstrBaseFilePath = root.path();
    MainForm();
    gD = kIdentityMatrix;
    giMaxVideoLevel = 256;
    geGammaTestMode = 0;

    frmMeasGamma w;
    w.Form_Load();
    w.geGammaRunAndGraph4ColorsOrWhiteAndRGBpct = 1;
    glngGammaStepsInData = glngNumberOfGammaSteps = 256;
    glngGammaThresholdVidCnt = 1;
    const double x[4] = {0.3127, 0.64, 0.30, 0.15}, y[4] = {0.3290, 0.33, 0.60, 0.06};
    for (int s = 0; s <= 256; ++s) {
        const double video = std::max(0, 255 - s);
        gGammaVidCnt[s] = video;
        for (int c = 0; c < kGammaColours; ++c) {
            gYGammaVal[c][s] = (100 - 20 * c) * std::pow(video / 255.0, 2.0 + 0.1 * c) + 0.05;
            g_x_or_u_GammaVal[c][s] = x[c] + 0.002 * std::sin(s * 0.1);
            g_y_or_v_GammaVal[c][s] = y[c] + 0.002 * std::cos(s * 0.1);
        }
    }

    PictureImage page(1920, 1080);
    bool pass = true;
    for (long view = 3; view <= 6; ++view) {   // fonts and glyphs loaded once
        w.SetGammaView(view);
        w.ShowTheGammaGraphs(page, 0);
    }
    for (long view = 3; view <= 6; ++view) {
        if (!Timed(view))
            continue;
        w.SetGammaView(view);
        const Timing ms = TimeMs([&] {
            page.ClearBackground();
            page.Cls();
            w.ShowTheGammaGraphs(page, 0);
            page.Image();   // as the screen takes it
        });
        pass = pass && ms.worst < 50;
        std::printf("graph page, view %ld, 1920 x 1080   %7.2f ms (median %.2f)\n", view, ms.worst, ms.median);
    }

    if (Timed(3)) {
        // A resize drag: each redraw at a size a few pixels off the last.
        w.SetGammaView(3);
        int step = 0;
        const Timing drag = TimeMs([&] {
            ++step;
            page.Resize(1920 - 8 * (step % 2), 1080 - 4 * (step % 3));
            w.ShowTheGammaGraphs(page, 0);
            page.Image();
        });
        pass = pass && drag.worst < 50;
        std::printf("graph page, view 3, resized each time %7.2f ms (median %.2f)\n", drag.worst, drag.median);
    }

    if (Timed(3)) {
        // On a shown picture box, as the window draws it, painted to the screen.
        PictureBox box;
        box.SetBorderStyle(0);
        box.resize(1920, 1080);
        box.show();
        QApplication::processEvents();
        w.SetGammaView(3);
        const Timing shown = TimeMs([&] {
            PictureImage& pic = box.Pic();
            pic.ClearBackground();
            pic.Cls();
            w.ShowTheGammaGraphs(pic, 0);
            box.repaint();
        });
        pass = pass && shown.worst < 50;
        std::printf("graph page, view 3, picture box shown %7.2f ms (median %.2f)\n", shown.worst, shown.median);
    }

    if (Timed(7)) {
        PictureImage chart(1080, 1080);
        SetCIEChartSurface(kGammaChart, &chart);
        geNTSC_EBU_GamutCompare = 1;
        w.lngStepNearestVideoScroll = 0;
        // Registering the picture again drops the kept background: every draw strokes it.
        const Timing fresh = TimeMs([&] {
            SetCIEChartSurface(kGammaChart, &chart);
            w.DrawCIE2(chart, kGammaChart);
            chart.Image();
        });
        const Timing redraw = TimeMs([&] {
            w.DrawCIE2(chart, kGammaChart);
            chart.Image();
        });
        pass = pass && fresh.worst < 100 && redraw.worst < 100;
        std::printf("gamut chart, background drawn afresh  %7.2f ms (median %.2f)\n", fresh.worst, fresh.median);
        std::printf("gamut chart redrawn                   %7.2f ms (median %.2f)\n", redraw.worst, redraw.median);
        SetCIEChartSurface(kGammaChart, &w.picCIE2->Pic());
    }
    std::printf("%s: goals 50 ms a page, 100 ms the chart\n", pass ? "PASS" : "FAIL");
    w.Form_Unload();
    return pass ? 0 : 1;
}
