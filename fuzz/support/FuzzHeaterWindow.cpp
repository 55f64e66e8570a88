/*
 * Keeps one heater window, made and loaded once on the virtual clock. HeaterBoard and LightSource
 * each empty their comm number's in-memory instrument. Only when the window's port is closed do
 * they type that number into the window's box and press its button, so a port opened once stays
 * open across cases.
 */
#include "FuzzHeaterWindow.h"

#include "FuzzHead.h"

#include "factory/FormCalHeaterControl.h"
#include "platform/MemoryDevice.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"

#include <QLineEdit>

namespace fuzz {
namespace {
constexpr int kHeaterComm = 6;
constexpr int kLightSourceComm = 5;
} // namespace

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

MemoryDevice& HeaterBoard()
{
    // Emptied before the port check, so a kept open port reads only this case's bytes.
    MemoryDevice& board = Instrument(kHeaterComm);
    FormCalHeaterControl& w = HeaterWindow();
    if (!w.MSCommColormtrHeaterControl->portOpen()) {
        w.TextCommQHeatControllerNo->setText(QString::number(kHeaterComm));
        w.btnTryHeaterComm_Click();
    }
    return board;
}

MemoryDevice& LightSource()
{
    MemoryDevice& source = Instrument(kLightSourceComm);
    FormCalHeaterControl& w = HeaterWindow();
    if (!w.MSComm_OL462->portOpen()) {
        w.TextSelectOl462Comm->setText(QString::number(kLightSourceComm));
        w.btnSelectOL462Comm_Click();
    }
    return source;
}

} // namespace fuzz
