// Time from starting the program to its main window being shown (goal: under 1 s).
// The built qcolorimeter runs headless against a prepared data root and a private
// settings folder, announces the shown window on stdout and leaves at once.
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    const QString root = dir.path() + "/OLVAN";
    qputenv("OLVAN_DATA_ROOT", root.toUtf8());
    QApplication app(argc, argv);

    // The first start of a fresh root tells the user about the new database; that start
    // is done here, so the timed runs are the everyday start.
    {
        ScriptedMessageSink answerAll;
        gstrBaseFilePath = MainForm().FindDataRootFolder();
        MainForm().CheckOrArrangeFilesAndFolders();
    }

    const QString program = QCoreApplication::applicationDirPath() + "/qcolorimeter";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("OLVAN_DATA_ROOT", root);
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    env.insert("HOME", dir.path());
    env.insert("QCOLORIMETER_EXIT_WHEN_SHOWN", "1");

    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(program, {});
        if (!p.waitForStarted(5000)) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
            return 1;
        }
        QByteArray out;
        while (!out.contains("shown") && p.waitForReadyRead(10000))
            out += p.readAllStandardOutput();
        const double shownAt = double(clock.nsecsElapsed()) / 1e6;
        p.waitForFinished(5000);
        if (!out.contains("shown")) {
            std::fprintf(stderr, "the window was not shown\n%s\n", p.readAllStandardError().constData());
            return 1;
        }
        ms.push_back(shownAt);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("start to main window shown: median %.1f ms, best %.1f ms, worst %.1f ms (%d runs, goal < 1000 ms)\n",
                ms[ms.size() / 2], ms.front(), ms.back(), runs);
    return ms[ms.size() / 2] < 1000.0 ? 0 : 2;
}
