// A signal (logout, shutdown, Ctrl+C) sent from outside to a running program: with the
// heater window open and the element heating, the windows close the normal way, the board
// gets its "A1" where it answers, a silent board does not hold the close up, a second
// signal is not ignored, and a signal during the start-up message still closes the
// program; each time the settings file is written. After a SIGTERM, the program started
// again on the same devices runs right. Under a file-size limit the program is
// not ended by its first write past it.
#include "factory/LogRoutineARecords.h"
#include "mainwindow/afrmMain.h"
#include "platform/FileWrites.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "sim/SimHeaterBoard.h"
#include "sim/SimLightSource.h"
#include "support/FileSizeLimit.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {
const QString kSettingsFile = "/config/Olvan/Olvan Colorimeter.ini";
}

class TestQuitOnSignal : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimHeaterBoard> board;

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("OLVAN_DATA_ROOT", dir->path() + "/OLVAN");
        env.insert("XDG_CONFIG_HOME", dir->path() + "/config");
        env.insert("HOME", dir->path());
        return env;
    }
    QString SettingsPath() const { return dir->path() + kSettingsFile; }
    // The program's keys in its settings file.
    QStringList WrittenKeys() const
    {
        QSettings s(SettingsPath(), QSettings::IniFormat);
        return s.allKeys();
    }
    void Start(QProcess& p, const QString& program)
    {
        p.setProcessEnvironment(Environment());
        p.start(QCoreApplication::applicationDirPath() + "/" + program, {});
        QVERIFY2(p.waitForStarted(10'000), qPrintable(program));
    }
    // The main window with the heater window open on the board, started on the data root
    // the first start makes (its one message answered here).
    void StartHeating(QProcess& p)
    {
        MakeDataRoot();
        {
            QSettings s(SettingsPath(), QSettings::IniFormat);
            s.setValue("Ports/Comm6", board->devicePath());
        }
        Start(p, "factory_heaterwindowchild");
    }
    // The data root as the first start leaves it, made here (its one message answered).
    void MakeDataRoot()
    {
        qputenv("OLVAN_DATA_ROOT", QFile::encodeName(dir->path() + "/OLVAN"));
        ScriptedMessageSink answerAll;
        gstrBaseFilePath = MainForm().FindDataRootFolder();
        MainForm().CheckOrArrangeFilesAndFolders();
    }
    // Whether the running program catches (or ignores) the signal, as the system has it.
    static bool Disposition(QProcess& p, const QByteArray& field, int signal)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field + ":"))
                return (line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
        return false;
    }
    // The one Log Routine A file under the data root, or where it would be.
    QString LogRoutineAFile() const
    {
        QDirIterator it(dir->path() + "/OLVAN", {"ThermTestA*"}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : dir->path() + "/OLVAN/no ThermTestA file";
    }
    // The event loop runs meanwhile: the simulated board answers.
    static bool Ends(QProcess& p, int ms) { return QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, ms); }
    static void Signal(QProcess& p, int signal) { ::kill(pid_t(p.processId()), signal); }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        board = std::make_unique<SimHeaterBoard>();
        QVERIFY(board->start());
    }
    void cleanup()
    {
        board.reset();
        dir.reset();
    }

    void heatingProgramClosesOnSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("boardSilent");
        QTest::newRow("SIGTERM, board answering") << int(SIGTERM) << false;
        QTest::newRow("SIGINT, board answering") << int(SIGINT) << false;
        QTest::newRow("SIGHUP, board answering") << int(SIGHUP) << false;
        QTest::newRow("SIGTERM, board silent") << int(SIGTERM) << true;
    }
    void heatingProgramClosesOnSignal()
    {
        QFETCH(int, signal);
        QFETCH(bool, boardSilent);
        QProcess p;
        StartHeating(p);
        QVERIFY2(QTest::qWaitFor([&] { return board->powerOn() || p.state() == QProcess::NotRunning; }, 40'000),
                 qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        QVERIFY(board->powerOn());
        board->setSilent(boardSilent);
        board->clearLog();
        Signal(p, signal);
        QVERIFY2(Ends(p, 15'000), "the program still runs");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QList<QByteArray> sent = board->commands();
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.last(), QByteArray("A1"));
        QVERIFY(!board->powerOn());  // a silent board still took the command
        if (boardSilent) {
            // Three tries of the switch-off; a poll ("A0") already under way when the log was
            // cleared may reach the board too, before them.
            QCOMPARE(sent.count(QByteArray("A1")), 3);
            QCOMPARE(sent.mid(sent.indexOf(QByteArray("A1"))), (QList<QByteArray>{"A1", "A1", "A1"}));
            QVERIFY(p.readAllStandardError().contains("Heater did not confirm OFF. Switch it off by hand."));
        }
        const QStringList keys = WrittenKeys();
        QVERIFY2(keys.contains("Settings/MSCommColormtrHeaterControlPortNo"), qPrintable(keys.join(" ")));
        QVERIFY2(keys.contains("Settings/geViewMode"), qPrintable(keys.join(" ")));
        if (!boardSilent)
            return;
        // The program started again on the same board, answering again, heats; the next signal
        // switches it off, confirmed.
        board->setSilent(false);
        board->clearLog();
        QProcess next;
        StartHeating(next);
        QVERIFY2(QTest::qWaitFor([&] { return board->powerOn() || next.state() == QProcess::NotRunning; }, 40'000),
                 qPrintable(QString::fromLocal8Bit(next.readAllStandardError())));
        Signal(next, SIGTERM);
        QVERIFY2(Ends(next, 15'000), "the program still runs");
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(board->commands().last(), QByteArray("A1"));
        QVERIFY(!board->powerOn());
        const QByteArray nextSaid = next.readAllStandardError();
        QVERIFY2(nextSaid.isEmpty(), nextSaid.constData());
    }

    // Signalled while a program's Log Routine A reads the head (each reading named by its
    // request, taking 0.4 s), or while the source takes 1.5 s to answer the program's "OL462 Lamp
    // On": the ended run asks the head nothing more and writes no log line, and its one message
    // (on the error output) comes once the board confirmed "A1" and the lamp is off. The program
    // started again on the same devices then runs the routine right: its ten readings answer its
    // own ten requests, taken with the lamp lit, the heater never powered, the lamp off at its end.
    void programEndedBySignal_data()
    {
        QTest::addColumn<bool>("lampOnItsWay");
        QTest::addColumn<QString>("message");
        const QString stopped = QStringLiteral(" The thermal test program was stopped. The heater is off.");
        QTest::newRow("reading the head")
            << false
            << "The heater window was closed during the thermal test program: its lamp-off line was sent." + stopped;
        QTest::newRow("lamp command on its way")
            << true
            << "The heater window was closed while the light source was answering \"OL462 Lamp On\": the lamp is "
               "switched off after it."
                   + stopped;
    }
    void programEndedBySignal()
    {
        QFETCH(bool, lampOnItsWay);
        QFETCH(QString, message);
        SimHead head;
        QVERIFY(head.start());
        int n5Asked = 0;
        int n5AtFirstM6 = -1;   // of the run after the restart: its last reading's request
        head.setCommandHandler([&](const QByteArray& cmd) {
            if (cmd == "N5") {
                ++n5Asked;
                head.setXYZ(50, 1000 + n5Asked, 25);
                head.delayNextReply(400);
                return false;
            }
            if (cmd == "M6" && n5AtFirstM6 == 0)
                n5AtFirstM6 = n5Asked;
            return AnswerLogRoutineARecord(head, cmd);
        });
        const auto readingsAsked = [&] { return int(head.commands().count("N5") + head.commands().count("M6")); };
        SimLightSource source;
        QVERIFY(source.start());
        source.setFL(50);
        if (lampOnItsWay)
            source.setReplyDelayMs(1500);
        MakeDataRoot();
        {
            QSettings s(SettingsPath(), QSettings::IniFormat);
            s.setValue("Ports/Comm1", head.devicePath());
            s.setValue("Ports/Comm5", source.devicePath());
            s.setValue("Ports/Comm6", board->devicePath());
            s.setValue("Settings/MScommColormtr1PortNo", "1");
        }
        QProcess p;
        p.setProcessEnvironment(Environment());
        // What the board and the source stood at when the message came out.
        QString said;
        bool heaterOnAtMessage = true, lampOnAtMessage = true;
        QByteArray boardLastAtMessage;
        connect(&p, &QProcess::readyReadStandardError, this, [&] {
            const bool before = said.contains(message);
            said += QString::fromLocal8Bit(p.readAllStandardError());
            if (!before && said.contains(message)) {
                heaterOnAtMessage = board->powerOn();
                boardLastAtMessage = board->commands().value(board->commands().size() - 1);
                lampOnAtMessage = source.lampOn();
            }
        });
        p.start(QCoreApplication::applicationDirPath() + "/factory_heaterwindowchild",
                {"program", "Set deg F: 91.9    (th2 = 100)", "OL462 Lamp On", "Log Olvan Routine A", "Wait: 1 min"});
        QVERIFY(p.waitForStarted(10'000));
        const auto moment = [&] {
            return lampOnItsWay ? source.commands().contains("B") : n5Asked >= 3;   // its reply still to come
        };
        QVERIFY2(QTest::qWaitFor([&] { return moment() || p.state() == QProcess::NotRunning; }, 60'000), qPrintable(said));
        QVERIFY2(moment(), qPrintable(said));
        const int asked = readingsAsked();
        Signal(p, SIGTERM);
        QVERIFY2(Ends(p, 30'000), "the program still runs");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QTest::qWait(1000);   // a late reply of the ended run, had it been asked for
        QCOMPARE(said.count(message), 1);
        QVERIFY2(!heaterOnAtMessage && boardLastAtMessage == "A1" && !lampOnAtMessage, qPrintable(said));
        QVERIFY(!board->powerOn() && !source.lampOn());
        QCOMPARE(readingsAsked(), asked);
        QDirIterator logs(dir->path() + "/OLVAN", {"ThermTestA*"}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!logs.hasNext(), qPrintable(logs.hasNext() ? logs.next() : QString()));

        // The next run, in the program started again: the same head, board and source, so a
        // reply the ended run still had coming could reach it.
        source.setReplyDelayMs(0);
        const int n5AtRestart = n5Asked;
        n5AtFirstM6 = 0;
        bool heaterPowered = false;
        QTimer heaterWatch;
        connect(&heaterWatch, &QTimer::timeout, this, [&] { heaterPowered = heaterPowered || board->powerOn(); });
        heaterWatch.start(20);
        board->clearLog();
        QProcess next;
        next.setProcessEnvironment(Environment());
        next.start(QCoreApplication::applicationDirPath() + "/factory_heaterwindowchild",
                   {"program", "OL462 Lamp On", "Log Olvan Routine A"});
        QVERIFY(next.waitForStarted(10'000));
        // Logged, and the program ended: dark, its heater switched off ("A1") as every program's end does.
        const auto logged = [&] {
            return QFileInfo::exists(LogRoutineAFile()) && !source.lampOn() && board->commands().contains("A1");
        };
        QVERIFY2(QTest::qWaitFor([&] { return logged() || next.state() == QProcess::NotRunning; }, 60'000),
                 qPrintable(QString::fromLocal8Bit(next.readAllStandardError())));
        QVERIFY(logged());
        QTest::qWait(300);   // the switch-off answered
        Signal(next, SIGTERM);
        QVERIFY2(Ends(next, 30'000), "the program still runs");
        QCOMPARE(next.exitCode(), 0);
        const QByteArray nextSaid = next.readAllStandardError();
        QVERIFY2(nextSaid.isEmpty(), nextSaid.constData());   // no message: the run went right
        QVERIFY(!heaterPowered && !board->powerOn() && !source.lampOn());
        const QStringList f = OnlyLogRoutineALine(LogRoutineAFile());   // the header block and one line
        QVERIFY(!f.isEmpty());
        // The source's 50 fL in nits (50 x 3.4262591), read beside each reading: the lamp was lit.
        QCOMPARE(f.value(59), QString("OL465 nits"));
        for (int i = 0; i < 10; ++i)
            QCOMPARE(f.value(60 + i), QString("171.3130"));
        // The head's readings, each its own request's: the ten last asked before the counts,
        // all asked by this program.
        QVERIFY2(n5AtFirstM6 - 9 > n5AtRestart, qPrintable(QStringLiteral("%1 %2").arg(n5AtFirstM6).arg(n5AtRestart)));
        const QString others = HeadReadingsOtherThan(f, n5AtFirstM6 - 9);
        QVERIFY2(others.isEmpty(), qPrintable(others));
    }

    // A second signal while the close waits for a silent board ends the program at once.
    void secondSignalIsNotIgnored()
    {
        QProcess p;
        StartHeating(p);
        QVERIFY(QTest::qWaitFor([&] { return board->powerOn() || p.state() == QProcess::NotRunning; }, 40'000));
        board->setSilent(true);
        board->clearLog();
        // Only the switch-off's "A1" is a try: a poll ("A0") already under way when the log
        // was cleared reaches the board all the same.
        const auto tries = [&] { return board->commands().count(QByteArray("A1")); };
        Signal(p, SIGTERM);
        QVERIFY(QTest::qWaitFor([&] { return tries() > 0 || p.state() == QProcess::NotRunning; }, 15'000));
        QVERIFY(tries() > 0);
        Signal(p, SIGTERM);
        QVERIFY(Ends(p, 15'000));
        // It ended before the close gave up on the board: the close's own report of its three
        // failed tries is not there (judged by that report, not by the clock).
        QVERIFY(!p.readAllStandardError().contains("Heater did not confirm OFF"));
    }

    // The first start holds its message open; a signal then closes the program all the same.
    void signalDuringTheStartUpMessage()
    {
        QProcess p;
        Start(p, "qcolorimeter");
        // The template is made just before the message; the database only after it.
        const QString base = dir->path() + "/OLVAN";
        auto messageUp = [&] {
            QDirIterator it(base, {"*_QC_DataBaseTemplate.db"}, QDir::Files, QDirIterator::Subdirectories);
            return it.hasNext();
        };
        QVERIFY(QTest::qWaitFor(messageUp, 20'000));
        QTest::qWait(1500);
        QCOMPARE(p.state(), QProcess::Running);
        QDirIterator live(base, {"*_QC_DataBase.db"}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!live.hasNext(), "the start-up message was not waiting");
        Signal(p, SIGTERM);
        QVERIFY2(Ends(p, 10'000), "the program still runs");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QStringList keys = WrittenKeys();
        QVERIFY2(keys.contains("Settings/geViewMode"), qPrintable(keys.join(" ")));
    }

    // Started under a file-size limit (prlimit, as "ulimit -f" or limits.conf's "fsize" set it),
    // the program is not ended at its first write past it: at its close the settings it
    // could not save are said with the reason, and the earlier file keeps every byte.
    void aFileSizeLimitEndsNoWrite()
    {
        MakeDataRoot();
        // A settings file past the limit, as a user's grows.
        QByteArray earlier = "[Settings]\n";
        for (int k = 0; k < 300; ++k)
            earlier += "Key" + QByteArray::number(k) + "=" + QByteArray(40, char('a' + k % 26)) + "\n";
        QVERIFY(QDir().mkpath(QFileInfo(SettingsPath()).path()));
        {
            QFile file(SettingsPath());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        }
        const qint64 limit = earlier.size() - 1024;
        QProcess p;
        p.setProcessEnvironment(Environment());
        p.start("prlimit", {QStringLiteral("--fsize=%1").arg(limit), "--", QCoreApplication::applicationDirPath() + "/qcolorimeter"});
        QVERIFY2(p.waitForStarted(10'000), "prlimit (util-linux) is missing");
        // The program's own handlers are in place: the close is its own.
        QVERIFY2(QTest::qWaitFor([&] { return Disposition(p, "SigCgt", SIGTERM) || p.state() == QProcess::NotRunning; }, 20'000),
                 qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        QVERIFY(Disposition(p, "SigIgn", SIGXFSZ));
        Signal(p, SIGTERM);
        QVERIFY2(Ends(p, 20'000), "the program still runs");
        const QString said = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(said.contains(WriteFailureText("The settings", SettingsPath(), FileSizeLimit::Reason())), qPrintable(said));
        QFile file(SettingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlier);
        QCOMPARE(QDir(QFileInfo(SettingsPath()).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(SettingsPath()).fileName()});
    }
};

QTEST_MAIN(TestQuitOnSignal)
#include "tst_quitonsignal.moc"
