// A stepped thermal program of four hours against the simulated heater board, light source
// and head: "Set deg F: 70", "Wait: 2 hrs", "Log Olvan Routine A", "Set deg F: 90",
// "Wait: 2 hrs", "Log Olvan Routine A". The heater and light source run on the virtual
// clock, the head's link on the wall clock. Prints the wall time to "Test is Done" (goal:
// under 30 s) and the resident memory at each line, which should stay flat.
#include "BenchSupport.h"
#include "factory/FormCalHeaterControl.h"
#include "link/modCommCode.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/SettingsStore.h"
#include "platform/TimeSeam.h"
#include "sim/SimHead.h"
#include "sim/SimHeaterBoard.h"
#include "sim/SimLightSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QByteArray Word(int v) { return QByteArray(1, char(v >> 8)) + char(v & 0xFF); }
} // namespace

int main(int argc, char** argv)
{
    HeadlessBenchRoot root;
    QApplication app(argc, argv);
    InMemorySettings store;
    SetSettingsBackend(&store);
    ScriptedMessageSink sink;
    TimeSeam::UseVirtualClock(true);

    SimHead head;
    SimHeaterBoard board;
    SimLightSource source;
    if (!head.start() || !board.start() || !source.start()) {
        std::fprintf(stderr, "simulators did not start\n");
        return 1;
    }
    head.setCommandHandler([&head](const QByteArray& cmd) {
        if (cmd == "P1")
            head.sendReply("P1" + QByteArray("Q-10   A00012345").leftJustified(128, ' ') + "<0>");
        else if (cmd == "Q0")
            head.sendReply("Q0" + QByteArray(128, '\0') + "<0>");
        else if (cmd == "B8")
            head.sendReply("B8" + QByteArray(38, '\1') + "<0>");
        else if (cmd == "S0")
            head.sendReply("S0" + QByteArray(128, '\0') + "<0>");
        else if (cmd == "M6")
            head.sendReply(Word(1000).repeated(7) + QByteArray("\x78\x82\x00<0>", 6));
        else
            return false;
        return true;
    });
    store.values["Ports/Comm1"] = head.devicePath();
    store.values["Ports/Comm5"] = source.devicePath();
    store.values["Ports/Comm6"] = board.devicePath();
    gintMScommColormtr1PortNo = 1;
    MainForm();
    OpenColorimeterCommPort();
    gstrStartupString = "Q-10   A00012345v01.12aA";
    source.setFL(50);
    {
        FormCalHeaterControl w;
        w.Form_Load();
        w.TextCommQHeatControllerNo->setText("6");
        w.btnTryHeaterComm_Click();
        w.TextSelectOl462Comm->setText("5");
        w.btnSelectOL462Comm_Click();
        for (const char* line : {"Set deg F: 70", "Wait: 2 hrs", "Log Olvan Routine A", "Set deg F: 90", "Wait: 2 hrs",
                                 "Log Olvan Routine A"})
            w.AddItemToListThermalTestControl(line);
        QElapsedTimer wall;
        wall.start();
        w.btnRunSteppedThermalTest_Click();
        long lastLine = -2;
        while (w.booSteppedThermalTestRunning && wall.elapsed() < 120'000) {
            // Waits pass on the virtual clock; the head's link needs the wall clock's events.
            TimeSeam::Advance(w.TimerThermalTestSecondClick->isActive() ? 1000 : 50);
            app.processEvents(QEventLoop::AllEvents, 2);
            if (w.lngThermalTestLineIndex != lastLine) {
                lastLine = w.lngThermalTestLineIndex;
                std::printf("line %ld at %lld ms wall, RSS %ld kB\n", lastLine, wall.elapsed(), ResidentKb());
            }
        }
        const bool done = w.ListStatus->count() > 0 && w.ListStatus->item(w.ListStatus->count() - 1)->text() == "Test is Done";
        std::printf("4-hour stepped program: %lld ms wall (goal < 30000), done: %s, messages: %d, RSS %ld kB\n",
                    wall.elapsed(), done ? "yes" : "no", sink.count(), ResidentKb());
        for (const QString& t : sink.texts())
            std::printf("  message: %s\n", qPrintable(t));
    }
    SetSettingsBackend(nullptr);
    return 0;
}
