#include "platform/QuitOnSignal.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

extern "C" void WakeOnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

void CloseEverything(QWidget* mainWindow)
{
    // A modal window runs a loop of its own: each is closed as its close box would.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->close())
            break;
    }
    if (mainWindow)
        mainWindow->close();
}
} // namespace

void QuitOnSignals(QWidget* mainWindow, std::function<void()> quit)
{
    if (g_signalPipe[0] >= 0 || ::pipe(g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QPointer<QWidget> window(mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier, window, quit] {
        char buffer[16];
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], buffer, sizeof buffer);
        // Unloading spins the event loop (the heater waits for its "A1"): a second signal
        // meanwhile must not start a second round.
        notifier->setEnabled(false);
        CloseEverything(window);
        if (quit)
            quit();
        else
            QCoreApplication::quit();
        notifier->setEnabled(true);
    });
    struct sigaction action = {};
    action.sa_handler = WakeOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &action, nullptr);
}
