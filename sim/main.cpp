// qcolorimeter-sim: a simulated colorimeter head on a pseudo-terminal. Prints the
// device path to open as the colorimeter port, then answers until it is killed.
#include "sim/SimHead.h"
#include "sim/SimStation.h"
#include "platform/SettingsStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_quitPipe[2] = {-1, -1};
void OnQuitSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_quitPipe[1], &c, 1);
}

// Ends the event loop on SIGINT and SIGTERM, so what the run changed is put back.
void QuitOnTerminationSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_quitPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
}

// Nine heads for the station on "Comm1".."CommN" while the tool runs.
int RunStation(QCoreApplication& app, int heads)
{
    SimStation station(heads);
    if (!station.isRunning()) {
        QTextStream(stderr) << "qcolorimeter-sim: " << station.errorString() << Qt::endl;
        return 1;
    }
    station.mapPorts(1);
    for (int k = 1; k <= station.count(); ++k)
        std::printf("Comm%d %s\n", k, qPrintable(station.head(k).devicePath()));
    std::fflush(stdout);
    QuitOnTerminationSignals(app);
    const int rc = app.exec();
    station.restorePorts();
    FlushSettings();
    return rc;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qcolorimeter-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated colorimeter head on a pseudo-terminal."));
    parser.addHelpOption();
    const QCommandLineOption modelOpt(QStringLiteral("model"), QStringLiteral("Model text (Q-1, Q-8, Q-10, QV-10...)."),
                                      QStringLiteral("model"), QStringLiteral("Q-10"));
    const QCommandLineOption serialOpt(QStringLiteral("serial"), QStringLiteral("Serial number (9 characters)."),
                                       QStringLiteral("serial"), QStringLiteral("A00012345"));
    const QCommandLineOption xyzOpt(QStringLiteral("xyz"), QStringLiteral("Raw reading X,Y,Z."),
                                    QStringLiteral("X,Y,Z"));
    const QCommandLineOption pacingOpt(QStringLiteral("pacing"), QStringLiteral("Send replies at 9600-baud speed."));
    const QCommandLineOption storeOpt(QStringLiteral("store-as-comm1"),
                                      QStringLiteral("Map \"Comm1\" to this head and store it as the colorimeter port."));
    const QCommandLineOption headsOpt(QStringLiteral("heads"),
                                      QStringLiteral("Start N heads (1..9) mapped to \"Comm1\"..\"CommN\" for this run."),
                                      QStringLiteral("N"));
    parser.addOptions({modelOpt, serialOpt, xyzOpt, pacingOpt, storeOpt, headsOpt});
    parser.process(app);
    if (parser.isSet(headsOpt))
        return RunStation(app, parser.value(headsOpt).toInt());

    SimHead head;
    head.setModel(parser.value(modelOpt));
    head.setSerial(parser.value(serialOpt));
    head.setPacing(parser.isSet(pacingOpt));
    if (parser.isSet(xyzOpt)) {
        const QStringList parts = parser.value(xyzOpt).split(QLatin1Char(','));
        if (parts.size() == 3)
            head.setXYZ(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble());
    }

    // A few files so a fresh program has something to load and list.
    SimCalFile lcd;
    lcd.name = QStringLiteral("Sim LCD");
    lcd.measured = {40, 21, 2, 36, 72, 12, 18, 7, 95, 94, 100, 109};
    head.setUserFile(1, lcd);
    SimCalFile multi = lcd;
    multi.name = QStringLiteral("Sim Multi");
    multi.multiSpecName = QStringLiteral("D65");
    multi.multiSpecCount = 2;
    head.setUserFile(2, multi);
    SimCalFile second = multi;
    second.multiSpecName = QStringLiteral("D93");
    second.multiSpecCount = 0;
    second.whiteSpec = {90, 100, 130, 0.005, 5};
    head.setUserFile(3, second);

    if (!head.start()) {
        QTextStream(stderr) << "qcolorimeter-sim: " << head.errorString() << Qt::endl;
        return 1;
    }
    if (parser.isSet(storeOpt)) {
        SaveSetting(QStringLiteral("Ports"), QStringLiteral("Comm1"), head.devicePath());
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("MScommColormtr1PortNo"), QStringLiteral("1"));
    }
    std::printf("%s\n", qPrintable(head.devicePath()));
    std::fflush(stdout);

    return app.exec();
}
