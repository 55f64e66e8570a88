// Recording a 3-slot test into a QC database of 10^6 rows and showing its rows (goal:
// under 50 ms); opening the statistics window on it (lists, count, first grid rows: goal
// under 1 s) and a filter change with its count (goal under 0.5 s); the all-parameters
// export (goal under 30 s); Draw Graphs with its first page on screen and on paper (goal
// under 1 s each); the checked archive copy (goal under 20 s).
// Usage: bench_qc_database [rows] [runs] [report] [interleaved]. The filled file is kept in a
// temporary root for the run only.
#include "link/modPublicVariables.h"
#include "BenchSupport.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/PrintDialog.h"
#include "qc/QcDataBase.h"
#include "qc/QcParts.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/frmStatisticalControl.h"
#include "qc/modMultiPoint.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// One model of 5-point rows on a u'v' spec, points scattered about it.
QVariant Value(int column, qint64 r)
{
    switch (column) {
    case 7: return 0.1978;
    case 8: return 0.4683;
    case 9: return 0.004;
    case 10: return 100.0;
    case 11: return 10.0;
    case 16: return 5;
    default: break;
    }
    if (column >= 17 && column <= 43) {
        const int k = (column - 17) % 3;
        return k == 0 ? 1978.0 + double(r % 7) - 3 : k == 1 ? 4683.0 - double(r % 5) + 2 : 100.0 + double(r % 11);
    }
    return double(r % 997);
}

// interleaved: three models take the rows in turn, as stations of one line record them.
void Fill(const QString& path, qint64 rows, bool interleaved)
{
    QcDataBase::EnsureTable(path);
    QcDataBase db("bench-fill");
    db.Attach(path);
    QStringList names, marks;
    const QStringList& c = QcDataBase::Columns();
    for (int i = 1; i < c.size(); ++i) {
        names << '"' + c[i] + '"';
        marks << "?";
    }
    db.Begin();
    QSqlQuery q(db.Db());
    q.prepare("INSERT INTO \"Table1\" (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (qint64 r = 0; r < rows; ++r) {
        q.addBindValue(today);
        for (int i = 2; i < c.size(); ++i)
            q.addBindValue(i == 2 && interleaved ? QVariant(QString("M%1").arg(r % 3))
                           : i <= 6 || (i >= 12 && i <= 15) || i == 46 ? QVariant(QString("v"))
                                                                       : Value(i, r));
        q.exec();
    }
    db.Commit();
}

// Size and MD5 of a written file, to show that a faster export writes the same bytes.
QString FileDigest(const QString& path)
{
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Md5);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
        return "unreadable";
    return QString("%1 bytes, md5 %2").arg(f.size()).arg(QString(h.result().toHex()));
}

// The all-parameters export with the statistics window open and shown: the time, how the
// progress bar moved and was painted, the longest wait of a 5 ms timer (how long events
// were held), then Cancel pressed by a timer 1 s in: how late after that moment the
// export stopped.
void ExportThroughTheStatisticsWindow(frmMultiPointMeasure& w, const QString& folder)
{
    frmStatisticalControl s;
    s.Form_Load();
    s.show();
    struct Watch : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } watch;
    s.ProgressBarFileWrite->installEventFilter(&watch);
    int changes = 0;
    QObject::connect(s.ProgressBarFileWrite, &QProgressBar::valueChanged, [&] { ++changes; });
    QElapsedTimer beat;
    qint64 longestWait = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestWait = std::max(longestWait, beat.restart());
    });
    tick.start(5);
    ScriptedFileDialog files;
    files.queuePath(folder + "shown.xls");
    bool ok = false;
    QElapsedTimer t;
    t.start();
    beat.start();
    w.ExportDataChosenToTabDelimitedFile(0, ok);
    const double whole = t.elapsed() / 1000.0;
    std::printf("the same through the statistics window%s: %.1f s; progress bar: %d values, %d paints; events held "
                "at most %lld ms\n",
                ok ? "" : " (FAILED)", whole, changes, watch.paints, longestWait);
    tick.stop();
    const qint64 pressAt = std::min<qint64>(1000, qint64(whole * 500));   // half way on a small table
    QTimer::singleShot(int(pressAt), &s, [&] { s.btnCancelFileWrite->click(); });
    files.queuePath(folder + "cut.xls");
    t.start();
    w.ExportDataChosenToTabDelimitedFile(0, ok);
    std::printf("Cancel pressed %lld ms in: the export stopped %lld ms later%s (goal < 200 ms)\n", pressAt,
                t.elapsed() - pressAt, ok ? " (NOT CANCELLED)" : "");
    s.close();
}
// The one-minute load and the processors this process may use, printed beside each goal.
QString Machine()
{
    QFile f("/proc/loadavg");
    const QByteArray load = f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0) : QByteArray("?");
    return QStringLiteral("[load %1, %2 cores]").arg(QString::fromLatin1(load)).arg(QThread::idealThreadCount());
}
} // namespace

int main(int argc, char** argv)
{
    HeadlessBenchRoot dir;
    QApplication app(argc, argv);
    ScriptedMessageSink answerAll;
    gstrBaseFilePath = dir.path();
    QDir().mkpath(dir.path() + "/DataBase/Template");
    const qint64 rows = argc > 1 ? std::max(1LL, atoll(argv[1])) : 1000000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    QElapsedTimer fill;
    fill.start();
    const bool interleaved = argc > 4 && QByteArray(argv[4]) == "interleaved";
    Fill(QcLiveDataBasePath(), rows, interleaved);
    std::printf("filled %lld rows in %.1f s\n", rows, fill.elapsed() / 1000.0);

    gintMultiSpecQty = 3;
    gintMultiPoints = 5;
    frmMultiPointMeasure w;
    w.Form_Load();
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        for (int s = 1; s <= 3; ++s) {
            gdouMultiSpec[s] = {0, 95.05, 100, 108.91, 0.01, 10};
            for (int p = 1; p <= 9; ++p) {
                gdouMultiPt_xu[s][p] = 0.3127;
                gdouMultiPt_yv[s][p] = 0.329;
                gdouMultiPt_L[s][p] = 100;
                gintMultiPtStatus[s][p] = 1;
            }
            w.SlotResultBox(s)->setText("OK");
        }
        w.txtSN->setText("B" + QString::number(run));
        QElapsedTimer t;
        t.start();
        w.btnAddTestToRecord_Click();
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (w.GridModel()->rowCount() != 3)
            std::printf("unexpected: %d rows shown\n", w.GridModel()->rowCount());
    }
    std::sort(ms.begin(), ms.end());
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 5; ++i)
        w.ShowRecentDataBaseAdditions();
    std::printf("showing the rows alone: %.2f ms\n", t.nsecsElapsed() / 5e6);
    t.start();
    for (int i = 0; i < 5; ++i)
        w.btnClearData_Click();
    std::printf("clearing the unit alone (slot 1 made current, chart redrawn): %.2f ms\n", t.nsecsElapsed() / 5e6);
    std::printf("record a 3-slot test and show its rows: median %.2f ms, worst %.2f ms (goal < 50 ms) %s\n",
                ms[ms.size() / 2], ms.back(), qPrintable(Machine()));

    std::vector<double> open, filter;
    for (int run = 0; run < std::min(runs, 3); ++run) {
        t.start();
        frmStatisticalControl s;
        s.Form_Load();
        open.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        s.ComboOprName->setEditText("Op1");
        s.ApplyQCFilters();
        filter.push_back(t.nsecsElapsed() / 1e6);
        s.close();
    }
    std::sort(open.begin(), open.end());
    std::sort(filter.begin(), filter.end());
    std::printf("open the statistics window: median %.1f ms (goal < 1000 ms); a filter change: median %.1f ms "
                "(goal < 500 ms) %s\n",
                open[open.size() / 2], filter[filter.size() / 2], qPrintable(Machine()));

    // The report: groups built and the first page drawn, on screen and to a PDF page.
    std::vector<double> screen, paper, screenCpu;
    int pages = 0;
    qint64 measurements = 0, pageRows = 0;
    for (int run = 0; run < std::clamp(runs, 1, 5); ++run) {
        ScriptedPrintDialog print;
        print.queuePrint();
        frmStatisticalControl s;
        s.Form_Load();
        s.resize(1000, 700);
        // Under callgrind (started with --instr-atstart=no) the two are counted apart.
        CALLGRIND_START_INSTRUMENTATION;
        const double cpuBefore = ProcessCpuMs();
        t.start();
        s.btnGraph_Click();
        screen.push_back(t.nsecsElapsed() / 1e6);
        screenCpu.push_back(ProcessCpuMs() - cpuBefore);
        CALLGRIND_DUMP_STATS_AT("screen");
        t.start();
        s.PrintCurrentQCGraphPage();
        paper.push_back(t.nsecsElapsed() / 1e6);
        CALLGRIND_DUMP_STATS_AT("paper");
        CALLGRIND_STOP_INSTRUMENTATION;
        pages = s.intGroupCount;
        measurements = s.ShownPage().n;
        pageRows = s.ShownPage().rows;
        s.close();
    }
    std::printf("Draw Graphs on screen, run by run:");
    for (double run : screen)
        std::printf(" %.1f", run);
    std::printf(" ms\n");
    std::sort(screen.begin(), screen.end());
    std::sort(paper.begin(), paper.end());
    std::sort(screenCpu.begin(), screenCpu.end());
    std::printf("Draw Graphs on %lld rows, %d page(s), first of %lld rows, %lld measurements, read in %d part(s): "
                "%.1f (%.1f-%.1f) ms on screen using %.1f (%.1f-%.1f) ms of CPU, %.1f (%.1f-%.1f) ms to a PDF page, "
                "median (range) of %zu (goal < 1000 ms each) %s\n",
                rows, pages, pageRows, measurements, rows >= gQcPartsFrom ? QcPartCount() : 1,
                screen[screen.size() / 2], screen.front(), screen.back(), screenCpu[screenCpu.size() / 2],
                screenCpu.front(), screenCpu.back(), paper[paper.size() / 2], paper.front(), paper.back(),
                screen.size(), qPrintable(Machine()));
    // "report" as third argument: nothing after the report.
    if (argc > 3 && QByteArray(argv[3]) == "report")
        return 0;

    ScriptedFileDialog files;
    files.queuePath(dir.path() + "/DataBase/all.xls");
    bool ok = false;
    t.start();
    w.ExportDataChosenToTabDelimitedFile(0, ok);
    std::printf("export every parameter of the table%s: %.1f s (goal < 30 s); %s\n", ok ? "" : " (FAILED)",
                t.elapsed() / 1000.0, qPrintable(FileDigest(dir.path() + "/DataBase/all.xls")));
    ExportThroughTheStatisticsWindow(w, dir.path() + "/DataBase/");
    QDir().mkpath(dir.path() + "/DataBase/Archive");
    t.start();
    ok = w.ArchiveAndClearDataBase(dir.path() + "/DataBase/Archive/copy.db", false);
    std::printf("checked archive copy%s: %.1f s (goal < 20 s)\n", ok ? "" : " (FAILED)", t.elapsed() / 1000.0);
    return 0;
}
