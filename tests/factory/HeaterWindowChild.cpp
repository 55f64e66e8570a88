// The program's main window started as the program starts it, with the heater window then
// opened from it: a process for a test to signal from outside.
// Without arguments: heating on the board of port 6; "heating" is printed once the cycle has begun.
// With "program LINE...": once the head of the colorimeter port is hooked up, the board (port 6)
// and the light source (port 5, its lamp off and shutter closed, as the user answers) are opened
// and the program of those lines is run; "running" is printed then.
#include "factory/FormCalHeaterControl.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/QuitOnSignal.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {

void Say(const char* what)
{
    std::puts(what);
    std::fflush(stdout);
}

void StartHeating(FormCalHeaterControl& w)
{
    w.TextCommQHeatControllerNo->setText("6");
    w.btnTryHeaterComm->click();
    w.Text_th2_max->setText("100");
    w.Text_th2_min->setText("100");
    w.TextThermalTestHours->setText("1");
    w.btnBeginSinusoidalThermalTest->click();
    Say("heating");
}

void RunProgram(FormCalHeaterControl& w, const QStringList& lines)
{
    w.TextCommQHeatControllerNo->setText("6");
    w.btnTryHeaterComm->click();
    {
        ScriptedMessageSink user;   // "No" to "Is the OL462 lamp on now?" and to the shutter's question
        w.TextSelectOl462Comm->setText("5");
        w.btnSelectOL462Comm->click();
    }
    for (const QString& line : lines)
        w.AddItemToListThermalTestControl(line);
    w.btnRunSteppedThermalTest->click();
    Say("running");
}

// Opens the heater window once the head is hooked up (at once when no head is needed).
void OpenHeaterWindow(const QStringList& program)
{
    if (!program.isEmpty() && !(gbooStartupStringReceived && gbooMatrixLoaded)) {
        QTimer::singleShot(100, [program] { OpenHeaterWindow(program); });
        return;
    }
    QTimer::singleShot(0, [program] {
        FormCalHeaterControl* w = FormCalHeaterControl::Instance();
        if (!w)
            return;
        if (program.isEmpty())
            StartHeating(*w);
        else
            RunProgram(*w, program);
    });
    FormCalHeaterControl::ShowModal();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Olvan Colorimeter");
    const QStringList args = QApplication::arguments().mid(1);
    const QStringList program = args.value(0) == "program" ? args.mid(1) : QStringList();
    afrmMain& main = MainForm();
    QuitOnSignals(&main);
    main.show();
    if (StartUpOverQuitOnSignal())
        return 0;
    QTimer::singleShot(0, [program] { OpenHeaterWindow(program); });
    return app.exec();
}
