// The program's main window started as the program starts it, with the heater window then
// opened from it and heating on the board of port 6: a process for a test to signal from
// outside. "heating" is printed once the cycle has begun.
#include "factory/FormCalHeaterControl.h"
#include "mainwindow/afrmMain.h"
#include "platform/QuitOnSignal.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Olvan Colorimeter");
    afrmMain& main = MainForm();
    QuitOnSignals(&main);
    main.show();
    if (StartUpOverQuitOnSignal())
        return 0;
    QTimer::singleShot(0, [] {
        QTimer::singleShot(0, [] {
            FormCalHeaterControl* w = FormCalHeaterControl::Instance();
            if (!w)
                return;
            w->TextCommQHeatControllerNo->setText("6");
            w->btnTryHeaterComm->click();
            w->Text_th2_max->setText("100");
            w->Text_th2_min->setText("100");
            w->TextThermalTestHours->setText("1");
            w->btnBeginSinusoidalThermalTest->click();
            std::puts("heating");
            std::fflush(stdout);
        });
        FormCalHeaterControl::ShowModal();
    });
    return app.exec();
}
