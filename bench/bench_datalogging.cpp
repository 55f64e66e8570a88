// The data logging step with both log files written: colour at "fast" (8 a second, each
// reading handed over by the main window) up to the full list, and flicker at "1 Sec"
// for a simulated 24 h through "Continue Logging". Prints the time per step (mean, 99th
// percentile, worst) and the memory at 1 h and at 24 h of flicker logging.
#include "flicker/modFFT_run.h"
#include "BenchSupport.h"
#include "flicker/modFFT_run_graph.h"
#include "link/modParse_xyy.h"
#include "logging/frmSinglePointDataLogging.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/Clock.h"
#include "platform/MessageSink.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Reads VmRSS from /proc/self/status in kB; gives 0 rather than ResidentKb's -1 when the file or
// line is missing, so the growth figure then works out to 0.
long RssKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Finds the worst step's index before sorting, since the sort loses it; percentiles then index the
// sorted list, e.g. 1000 steps gives entries 990 and 999.
void Report(const char* name, std::vector<double>& us)
{
    const auto worst = std::max_element(us.begin(), us.end());
    std::printf("%s: worst at step %td\n", name, worst - us.begin());
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double u : us)
        sum += u;
    // On the sorted list, upper_bound finds the first step above 500 us; everything from there to
    // the end counts as over 0.5 ms.
    const auto over = us.end() - std::upper_bound(us.begin(), us.end(), 500.0);
    std::printf("%s: %zu steps, mean %.1f us, 99%% %.1f us, 99.9%% %.1f us, worst %.1f us, over 0.5 ms: %td\n", name,
                us.size(), sum / double(us.size()), us[us.size() * 99 / 100], us[us.size() * 999 / 1000], us.back(), over);
}

// setCurrentIndex alone does not emit activated, so it is emitted by hand; this makes the form's
// handlers react as to a user's pick.
void Choose(QComboBox* combo, const char* text)
{
    const int i = combo->findText(text);
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}
} // namespace

int main(int argc, char** argv)
{
    HeadlessBenchRoot root;
    QApplication app(argc, argv);
    ScriptedMessageSink sink;
    gstrBaseFilePath = root.path();
    gstrStartupString = "Q-10    A00012345v01.12aA";
    gbooContinuousMeasure = true;   // the main window measures on; nothing is asked of a head
    // The fixed clock starts here, and each step moves it forward, so the logging form sees
    // simulated time rather than wall time.
    QDateTime clock(QDate(2017, 3, 20), QTime(8, 0, 0));
    SetFixedClock(clock);
    afrmMain& main = MainForm();

    // Colour at "fast".
    frmSinglePointDataLogging::Show();
    frmSinglePointDataLogging* w = frmSinglePointDataLogging::Instance();
    Choose(w->ComboDataLoggingTime, "5 Hr");
    Choose(w->ComboDataLoggingFrequency, "fast");
    main.txbVal1->setText("0.3127  ");
    main.txbVal2->setText("0.3290  ");
    main.txbVal3->setText("100.0  ");
    w->btnContinueRecordingSamples->click();   // beyond the sample limit of "Begin Logging"
    std::vector<double> colour;
    QElapsedTimer t;
    // Ends when logging stops itself or the form's list reaches kListCapacity lines.
    for (int i = 0; w->gbooLoggingRunning && w->LogLines()->count() < frmSinglePointDataLogging::kListCapacity; ++i) {
        // 125 ms a step gives the 8 readings a second of "fast".
        clock = clock.addMSecs(125);
        SetFixedClock(clock);
        // Varies the third value, e.g. i = 7 gives "100.7  ", so consecutive log lines differ.
        main.txbVal3->setText(QString::number(100 + (i % 50) * 0.1, 'f', 1) + "  ");
        // Only the handoff from the main window is timed, not the clock or text updates.
        t.start();
        frmSinglePointDataLogging::CheckIfPrintToSinglePointDataLoggingFormFromMain();
        colour.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    Report("colour, fast, to the full list", colour);
    w->close();

    // Flicker at "1 Sec" for 24 h.
    gbooFFT_WindowShowing = true;
    gbooFlickerRunning = true;
    geFFT_DisplayMode = 0;
    gintFlickerSampleSize = 256;
    glngTopFlickerPeakBin = {0, 17, 33, 1};
    gdouTopFlickerPeak = {0, 0.0163, 0.004, -100};
    gintClmtrRange[0] = 3;
    glngFlickerMaxCount = 40000;
    frmSinglePointDataLogging::Show();
    w = frmSinglePointDataLogging::Instance();
    Choose(w->ComboDataLoggingTime, "24 Hr");
    Choose(w->ComboDataLoggingFrequency, "1 Sec");
    w->btnContinueRecordingSamples->click();
    std::vector<double> flicker;
    long rssAt1h = 0, rssAtFullList = 0;
    // Each tick is one simulated second; the loop runs until the 24 h logging ends it.
    for (long tick = 1; w->gbooLoggingRunning; ++tick) {
        clock = clock.addSecs(1);
        SetFixedClock(clock);
        gdouTopFlickerPeak[1] = 0.0163 + (tick % 100) * 1e-5;
        t.start();
        w->tmrSinglePointDataLoggingTimer_Timer();
        flicker.push_back(double(t.nsecsElapsed()) / 1000.0);
        if (tick == 3600)
            rssAt1h = RssKb();
        if (tick == frmSinglePointDataLogging::kListCapacity)
            rssAtFullList = RssKb();
        // The loop never returns to the event loop, so queued events are let through every 1000
        // ticks.
        if (tick % 1000 == 0)
            QCoreApplication::processEvents();
    }
    // Growth is taken from the 1 h sample, after start-up allocations have settled.
    const long rssAt24h = RssKb();
    Report("flicker, 1 Sec, 24 h", flicker);
    std::printf("flicker lines %ld, list %d, memory at 1 h %ld kB, with the list full %ld kB, at 24 h %ld kB (growth "
                "%ld kB)\n",
                w->gintSampleCount, w->LogLines()->count(), rssAt1h, rssAtFullList, rssAt24h, rssAt24h - rssAt1h);
    for (const QString& m : sink.texts())
        std::printf("message: %s\n", qPrintable(m));
    w->close();
    return 0;
}
