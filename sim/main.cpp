// qcolorimeter-sim: a simulated colorimeter head on a pseudo-terminal. Prints the
// device path to open as the colorimeter port, then answers until it is killed.
#include "sim/SimHead.h"
#include "sim/SimPortKeys.h"
#include "sim/SimStation.h"
#include "platform/QuitOnSignal.h"
#include "platform/SettingsStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

int g_quitPipe[2] = {-1, -1};

void QuitOnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_quitPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so what the tool changed is put back.
void QuitCleanlyOnSignals(QCoreApplication& app)
{
    if (::pipe(g_quitPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    std::signal(SIGTERM, QuitOnSignal);
    std::signal(SIGINT, QuitOnSignal);
    std::signal(SIGHUP, QuitOnSignal);
}

// Says a refused settings write and what it leaves; false then. The store left the earlier
// file whole.
bool SettingsWritten(const QString& otherwise)
{
    QString failure;
    if (FlushSettings(&failure))
        return true;
    QTextStream(stderr) << "qcolorimeter-sim: " << failure << "\n" << "qcolorimeter-sim: " << otherwise << Qt::endl;
    return false;
}
// A settings file that did not parse in full is said as the program says it: the tool's own
// save writes it back without the damaged lines, and the program would then find nothing to say.
void SayDamagedSettingsFile()
{
    const QString report = TakeSettingsFileReport();
    if (!report.isEmpty())
        QTextStream(stderr) << "qcolorimeter-sim: " << QString(report).replace(QLatin1Char('\r'), QLatin1Char('\n'))
                            << Qt::endl;
}

const QString kNotMapped = QStringLiteral("The settings file was left as it was: the program will not find the heads.");
const QString kStillMapped = QStringLiteral("The settings file still names the heads' terminals.");

// "Comm1" and the colorimeter port name this head for the tool's run only: a pseudo-
// terminal's number is handed to another program once the head is gone. The machine's
// devices get back the numbers the head's key pushed them from. Written through the
// program's own settings store, so a full disk leaves the user's file whole, and is said.
class CommPortLease {
public:
    explicit CommPortLease(const QString& devicePath)
    {
        m_ports.take();
        for (const auto& [section, key] : kKeys)
            if (HasSetting(section, key))
                m_earlier.insert(section + "/" + key, GetSetting(section, key));
        SaveSetting(QStringLiteral("Ports"), QStringLiteral("Comm1"), devicePath);
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("MScommColormtr1PortNo"), QStringLiteral("1"));
        m_taken = SettingsWritten(kNotMapped);
        if (!m_taken)
            putBack();   // nothing of the lease is written later either
    }
    bool taken() const { return m_taken; }
    // False when the earlier keys could not be written back (said).
    bool end()
    {
        if (!m_taken)
            return true;
        m_taken = false;
        putBack();
        return SettingsWritten(kStillMapped);
    }

private:
    void putBack()
    {
        m_ports.putBack();   // reads the program's writes since, and writes
        for (const auto& [section, key] : kKeys) {
            const QString name = section + "/" + key;
            if (m_earlier.contains(name))
                SaveSetting(section, key, m_earlier.value(name));
            else
                RemoveSetting(section, key);
        }
    }
    static inline const std::pair<QString, QString> kKeys[] = {{"Ports", "Comm1"}, {"Settings", "MScommColormtr1PortNo"}};
    SimPortKeys m_ports;
    QMap<QString, QString> m_earlier;
    bool m_taken = false;
};

// Nine heads for the station on "Comm1".."CommN", box k on "Comm k", while the tool runs.
int RunStation(QCoreApplication& app, int heads)
{
    SimStation station(heads);
    if (!station.isRunning()) {
        QTextStream(stderr) << "qcolorimeter-sim: " << station.errorString() << Qt::endl;
        return 1;
    }
    station.mapPorts(1);
    station.mapBoxPorts(1);
    // The program may be started as soon as the devices are printed.
    if (!SettingsWritten(kNotMapped)) {
        station.restorePorts();
        return 1;
    }
    for (int k = 1; k <= station.count(); ++k)
        std::printf("Comm%d %s\n", k, qPrintable(station.head(k).devicePath()));
    std::fflush(stdout);
    QuitCleanlyOnSignals(app);
    const int rc = app.exec();
    station.restorePorts();
    return SettingsWritten(kStillMapped) ? rc : 1;
}
} // namespace

int main(int argc, char** argv)
{
    SetProgramSignalDispositions();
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
                                      QStringLiteral("Map \"Comm1\" to this head and make it the colorimeter port "
                                                     "until the tool ends."));
    const QCommandLineOption headsOpt(QStringLiteral("heads"),
                                      QStringLiteral("Start N heads (1..9) mapped to \"Comm1\"..\"CommN\", station box k on \"Comm k\", "
                                                     "for this run."),
                                      QStringLiteral("N"));
    parser.addOptions({modelOpt, serialOpt, xyzOpt, pacingOpt, storeOpt, headsOpt});
    parser.process(app);
    if (parser.isSet(headsOpt) || parser.isSet(storeOpt))
        SayDamagedSettingsFile();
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
    QuitCleanlyOnSignals(app);
    std::unique_ptr<CommPortLease> lease;
    if (parser.isSet(storeOpt)) {
        lease = std::make_unique<CommPortLease>(head.devicePath());
        if (!lease->taken())
            return 1;   // the program would not find the head
    }
    std::printf("%s\n", qPrintable(head.devicePath()));
    std::fflush(stdout);

    const int rc = app.exec();
    return lease && !lease->end() ? 1 : rc;
}
