// The report workbook of a 256-step gamma run with its three charts: written as a new
// workbook, and added to a workbook that holds 20 report sheets already (read, sheet and
// charts added, written back in place). Goal: each under 1 s.
#include "BenchSupport.h"

#include "gamma/modGammaExcel.h"
#include "gamma/modGammaExcelCharts.h"
#include "gamma/modGammaWorkbook.h"
#include "mainwindow/afrmMain_settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <chrono>
#include <cstdio>

namespace {
// The cells a 256-step gamma report holds: text and numbers where the report build puts them.
GammaDataArray Report(int N)
{
    GammaDataArray t(N + 73, 55);
    t.at(1, 1) = QString("Data Begins on Line");
    t.at(1, 4) = QVariant::fromValue<short>(72);
    t.at(2, 4) = QVariant::fromValue<qlonglong>(N + 1);
    for (int k = 0; k < 4; ++k) {
        const int c = 9 * k + 1;
        for (int s = N; s >= 0; --s) {
            const int r = 72 + N - s;
            t.at(r, c) = double(N - s);
            for (int j = 1; j < 8; ++j)
                t.at(r, c + j) = QString::number(0.1 * j + 0.001 * s, 'f', 4);
            if (s == 0)
                for (int j = 0; j < 8; ++j)
                    t.at(65, c + j) = t.at(r, c + j);
        }
    }
    for (int j = 1; j <= 4; ++j) {
        t.at(70, 37 + j) = QString("White Y");
        t.at(71, 37 + j) = QString("Gamma 2.20");
    }
    for (int s = N; s >= 0; --s) {
        t.at(72 + N - s, 37) = double(N - s);
        for (int i = 0; i < 4; ++i)
            t.at(72 + N - s, 38 + i) = double(N - s) / N;
    }
    return t;
}

// One report sheet with its charts added to the workbook and the whole written to the file.
bool AddReport(ReportWorkbook& wb, const QString& path, const GammaDataArray& table)
{
    const ReportSheetName name = UniqueReportSheetName("GammaReportA_", "SNxx", wb.sheetNames());
    QString error;
    if (!wb.addReportSheet(name.name, table, &error))
        return false;
    MacroMakeGammaGraphA(wb, name.serialTag, 72, 37, 65);
    QSaveFile file(path);
    const QByteArray bytes = wb.write(&error);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

double Ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

int main(int argc, char** argv)
{
    HeadlessBenchRoot root;
    QApplication app(argc, argv);
    InMemorySettings settings;
    SetSettingsBackend(&settings);
    gstrBaseFilePath = root.path();
    QDir(root.path()).mkpath("GammaData/Template");
    ArrangeChartBackgroundPictures();
    const GammaDataArray table = Report(255);
    const QString newPath = root.path() + "/GammaData/New.xlsx";
    const QString bigPath = root.path() + "/GammaData/Big.xlsx";

    auto t0 = std::chrono::steady_clock::now();
    ReportWorkbook fresh = ReportWorkbook::New();
    const bool okNew = AddReport(fresh, newPath, table);
    const double msNew = Ms(t0);

    // A workbook of 20 report sheets, each written as the program writes it.
    for (int i = 0; i < 20; ++i) {
        ReportWorkbook wb = ReportWorkbook::New();
        if (i > 0) {
            QFile f(bigPath);
            QString error;
            if (!f.open(QIODevice::ReadOnly) || !wb.read(f.readAll(), &error))
                return 2;
        }
        if (!AddReport(wb, bigPath, table))
            return 2;
    }
    t0 = std::chrono::steady_clock::now();
    ReportWorkbook big;
    QFile f(bigPath);
    QString error;
    const bool okRead = f.open(QIODevice::ReadOnly) && big.read(f.readAll(), &error);
    f.close();
    const bool okAdd = okRead && AddReport(big, bigPath, table);
    const double msAdd = Ms(t0);

    std::printf("new workbook, 256 steps, 3 charts        %8.1f ms (%lld bytes)\n", msNew, QFile(newPath).size());
    std::printf("added to a workbook of 20 report sheets  %8.1f ms (%lld bytes)\n", msAdd, QFile(bigPath).size());
    const bool pass = okNew && okAdd && msNew < 1000 && msAdd < 1000;
    std::printf("%s: goal 1000 ms each\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
