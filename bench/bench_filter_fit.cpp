// The analysis at the end of a head scan: a 4-nm scan from 350 to 750 nm of a head whose
// filters lie near the CIE functions, judged against them, the best-fit matrix searched
// (101 x 101 pairs for each of three rows) and every grid cell written. It holds the
// window thread, so the goal is under 50 ms. The save dialog is cancelled and no
// monochromator is connected (its message is answered at once); neither is timed apart.
#include "BenchSupport.h"
#include "colour/modLoadCIE_XYZ_forMonochromator.h"
#include "factory/frmMonochromatorScan.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/TimeSeam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    HeadlessBenchRoot root;
    QApplication app(argc, argv);
    InMemorySettings store;
    SetSettingsBackend(&store);
    ScriptedMessageSink sink;
    ScriptedFileDialog dialog;
    TimeSeam::UseVirtualClock(true);

    frmMonochromatorScan w;
    w.Form_Load();
    w.TimerTryHookupCommAfterPause->stop();
    gdouMinScan_nm = 350;
    gdouMaxScan_nm = 750;
    gdouScanStep_nm = 4;
    w.MSFlexGrid->SetRows(106);
    for (int nm = 350; nm <= 750; nm += 4) {
        const size_t n = size_t(nm);
        const double x = gdouCIE_XYZ_1nm[5][n], y = gdouCIE_XYZ_1nm[3][n], z = gdouCIE_XYZ_1nm[4][n];
        gdouQ_X[n] = x - 0.01 * y;
        gdouQ_Y[n] = y + 0.02 * z;
        gdouQ_Z[n] = z - 0.015 * x;
        w.douFilterX[n] = 100 * gdouQ_X[n];
        w.douFilterY[n] = 100 * gdouQ_Y[n];
        w.douFilterZ[n] = 100 * gdouQ_Z[n];
        w.douFilterX2[n] = nm < 504 ? 0.15 * gdouQ_Z[n] : 0;
    }
    std::vector<double> ms;
    for (int run = 0; run < 10; ++run) {
        dialog.queueCancel();
        QElapsedTimer t;
        t.start();
        w.ScaleCIE_to_XYZ_and_PrintToMSFlexGrid();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("analysis of a 4-nm scan with its grid writes: median %.1f ms, worst %.1f ms (goal < 50 ms)\n",
                ms[ms.size() / 2], ms.back());
    std::printf("best matrix: %.3f %.3f %.3f / %.3f %.3f %.3f / %.3f %.3f %.3f; %s\n", w.douBestMatrix[1],
                w.douBestMatrix[2], w.douBestMatrix[3], w.douBestMatrix[4], w.douBestMatrix[5], w.douBestMatrix[6],
                w.douBestMatrix[7], w.douBestMatrix[8], w.douBestMatrix[9], qPrintable(w.TextDone->text()));
    w.Form_Unload();
    SetSettingsBackend(nullptr);
    return 0;
}
