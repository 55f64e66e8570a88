#include "mainwindow/afrmMain.h"
#include "platform/QuitOnSignal.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    SetProgramSignalDispositions();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Olvan Colorimeter");
    afrmMain& main = MainForm();
    // Before the window shows: its start-up may hold a message open, and a signal then
    // must still close the program the normal way.
    QuitOnSignals(&main);
    main.show();  // the window's Form_Load runs as it is first shown; Form_Unload when it closes
    if (StartUpOverQuitOnSignal())
        return 0;
    // Start-up timing: announce the shown window and leave at once.
    if (qEnvironmentVariableIsSet("QCOLORIMETER_EXIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, [] {
            std::puts("shown");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return app.exec();
}
