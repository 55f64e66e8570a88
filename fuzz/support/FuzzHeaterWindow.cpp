#include "FuzzHeaterWindow.h"

#include "factory/FormCalHeaterControl.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "platform/TimeSeam.h"
#include "sim/SimHeaterBoard.h"
#include "sim/SimLightSource.h"

namespace fuzz {

FormCalHeaterControl& HeaterWindow()
{
    static FormCalHeaterControl* w = [] {
        TimeSeam::UseVirtualClock(true);
        auto* window = new FormCalHeaterControl;
        window->Form_Load();
        return window;
    }();
    return *w;
}

SimHeaterBoard& SilentHeaterBoard()
{
    static SimHeaterBoard* board = [] {
        auto* b = new SimHeaterBoard;
        b->start();
        return b;
    }();
    FormCalHeaterControl& w = HeaterWindow();
    SaveSetting("Ports", "Comm6", board->devicePath());
    if (!w.MSCommColormtrHeaterControl->portOpen()) {
        w.TextCommQHeatControllerNo->setText("6");
        w.btnTryHeaterComm_Click();
    }
    board->reset();
    board->setSilent(true);
    return *board;
}

SimLightSource& SilentLightSource()
{
    static SimLightSource* source = [] {
        auto* s = new SimLightSource;
        s->start();
        return s;
    }();
    FormCalHeaterControl& w = HeaterWindow();
    SaveSetting("Ports", "Comm5", source->devicePath());
    if (!w.MSComm_OL462->portOpen()) {
        w.TextSelectOl462Comm->setText("5");
        w.btnSelectOL462Comm_Click();
    }
    source->reset();
    source->setSilent(true);
    return *source;
}

} // namespace fuzz
