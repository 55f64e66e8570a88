// The gamma window's graph page of a 256-step four-colour run redrawn at 1920 x 1080 in
// each graph view, as a resize drag redraws it, and the gamut chart with its background
// and the painted overlap. Goals: the page under 50 ms in every view, the chart under 100 ms.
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

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The slowest of a few runs after a warm-up, in ms.
template <typename F> double WorstMs(F draw)
{
    draw();
    double worst = 0;
    QElapsedTimer t;
    for (int i = 0; i < 10; ++i) {
        t.start();
        draw();
        worst = std::max(worst, double(t.nsecsElapsed()) / 1e6);
    }
    return worst;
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
        if (qEnvironmentVariableIsSet("BENCH_ONLY_VIEW") && qEnvironmentVariableIntValue("BENCH_ONLY_VIEW") != view)
            continue;
        w.SetGammaView(view);
        const double ms = WorstMs([&] {
            page.ClearBackground();
            page.Cls();
            w.ShowTheGammaGraphs(page, 0);
        });
        pass = pass && ms < 50;
        std::printf("graph page, view %ld, 1920 x 1080   %7.2f ms\n", view, ms);
    }

    PictureImage chart(1080, 1080);
    SetCIEChartSurface(kGammaChart, &chart);
    geNTSC_EBU_GamutCompare = 1;
    w.lngStepNearestVideoScroll = 0;
    const double chartMs = WorstMs([&] { w.DrawCIE2(chart, kGammaChart); });
    pass = pass && chartMs < 100;
    std::printf("gamut chart with background and hatching   %7.2f ms\n", chartMs);
    std::printf("%s: goals 50 ms a page, 100 ms the chart\n", pass ? "PASS" : "FAIL");
    w.Form_Unload();
    return pass ? 0 : 1;
}
