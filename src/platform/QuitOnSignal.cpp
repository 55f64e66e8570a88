#include "platform/QuitOnSignal.h"

#include "platform/MessageSink.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};
// Set once a signal's close has begun: a second signal then ends the program at once.
volatile sig_atomic_t g_closing = 0;
bool g_startingUp = false;
bool g_quitAfterStartUp = false;
QPointer<QWidget> g_mainWindow;
std::function<void()> g_quit;

extern "C" void WakeOnSignal(int signal)
{
    if (g_closing) {
        // The user insists: no second round of closing, the default action now.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_closing = 1;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// Nobody is there to answer during a signal's close: a message is written to the error
// output and takes its default answer at once, so the close cannot stall on a box.
class UnattendedSink : public MessageSink {
public:
    int show(const QString& text, int buttons, const QString&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::fflush(stderr);
        return DefaultAnswerForButtons(buttons);
    }
};

void CloseModalWindows()
{
    // A modal window runs a loop of its own: each is closed as its close box would.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->close())
            break;
    }
}

void CloseMainAndQuit()
{
    if (g_mainWindow)
        g_mainWindow->close();
    if (g_quit)
        g_quit();
    else
        QCoreApplication::quit();
}

void CloseOnSignal()
{
    static UnattendedSink unattended;
    SetMessageSink(&unattended);
    CloseModalWindows();
    // A main window still loading is closed once its load is over.
    if (g_startingUp)
        g_quitAfterStartUp = true;
    else
        CloseMainAndQuit();
}
} // namespace

void SetProgramSignalDispositions() { ::signal(SIGXFSZ, SIG_IGN); }

void QuitOnSignals(QWidget* mainWindow, std::function<void()> quit)
{
    if (g_signalPipe[0] >= 0 || ::pipe(g_signalPipe) != 0)
        return;
    g_mainWindow = mainWindow;
    g_quit = std::move(quit);
    g_startingUp = true;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        char buffer[16];
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], buffer, sizeof buffer);
        // One close: unloading spins the event loop (the heater waits for its "A1").
        notifier->setEnabled(false);
        CloseOnSignal();
    });
    struct sigaction action = {};
    action.sa_handler = WakeOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &action, nullptr);
}

bool StartUpOverQuitOnSignal()
{
    g_startingUp = false;
    if (!g_quitAfterStartUp)
        return false;
    CloseMainAndQuit();
    return true;
}
