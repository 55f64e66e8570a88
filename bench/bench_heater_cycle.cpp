// The default sinusoidal cycle (3 h, th2 200 to 50, one cycle) against the simulated
// heater board on the virtual clock: 10 800 polls, each with its reply, plot and relay
// decision. Prints the wall time and the resident memory after each simulated hour, which
// should stay flat.
#include "BenchSupport.h"
#include "factory/FormCalHeaterControl.h"
#include "platform/MessageSink.h"
#include "platform/SettingsStore.h"
#include "platform/TimeSeam.h"
#include "sim/SimHeaterBoard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    HeadlessBenchRoot root;
    QApplication app(argc, argv);
    InMemorySettings settings;
    SetSettingsBackend(&settings);
    ScriptedMessageSink sink;
    TimeSeam::UseVirtualClock(true);

    SimHeaterBoard board;
    if (!board.start()) {
        std::fprintf(stderr, "heater board: %s\n", qPrintable(board.errorString()));
        return 1;
    }
    SaveSetting("Ports", "Comm6", board.devicePath());
    {
        FormCalHeaterControl w;
        w.Form_Load();
        w.TextCommQHeatControllerNo->setText("6");
        w.btnTryHeaterComm_Click();
        QElapsedTimer wall;
        wall.start();
        w.BeginTh2ControlledCycle();
        for (int hour = 1; hour <= 3; ++hour) {
            TimeSeam::AdvanceUntil([&] { return !w.booTh2ControlRunning || w.lngElapsedSec >= hour * 3600; },
                                   3700LL * 1000 * 2);
            board.clearLog();
            std::printf("hour %d: %lld ms wall, poll %ld, RSS %ld kB\n", hour, wall.elapsed(), w.lngElapsedSec,
                        ResidentKb());
        }
        TimeSeam::AdvanceUntil([&] { return !w.booTh2ControlRunning && w.intHeaterOffTries == 0; }, 60'000);
        const bool ended = sink.countContaining("Test is complete") == 1;
        std::printf("10800-poll cycle: %lld ms wall (goal < 30000), ended: %s, messages: %d\n", wall.elapsed(),
                    ended ? "yes" : "no", sink.count());
    }
    SetSettingsBackend(nullptr);
    return 0;
}
