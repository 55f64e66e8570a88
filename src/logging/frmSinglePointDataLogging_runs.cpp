// The data logging window's runs: begin, continue, single reading, stop, clear, the tick
// that paces a run, the sample limit and the remaining time.
#include "logging/frmSinglePointDataLogging.h"

#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "link/modHeadReadings.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"

#include <QTimer>
#include <cmath>

// With the flicker window up, display mode 0 gives type 1 and any other mode type 0; otherwise
// each view mode has its own type, not in order (view 2 gives 7, view 3 gives 5), and an unknown
// view also gives 0.
LoggingDataType frmSinglePointDataLogging::TellMeLoggingDataType() const
{
    if (gbooFFT_WindowShowing)
        return geFFT_DisplayMode == 0 ? 1 : 0;
    switch (geViewMode) {
    case 0: return 3;
    case 1: return 4;
    case 3: return 5;
    case 4: return 6;
    case 2: return 7;
    case 5: return 8;
    case 6: return 9;
    default: return 0;
    }
}

void frmSinglePointDataLogging::RequestMainFormMeasurement()
{
    // Flicker is started when it is not running, or again when a run goes on in the signal view,
    // which lists no peaks; a colour reading is asked of the main window only when it is not
    // measuring continuously.
    if (IsFlickerType(TellMeLoggingDataType())) {
        if (!gbooFlickerRunning || (gbooLoggingRunning && InSignalView()))
            RunFlickerMeasureNotSignal();
    } else if (!gbooContinuousMeasure) {
        MainForm().RunMeasure();
    }
}

namespace {
// Seconds a sample takes: the pause, an eighth of a second for "fast".
float SecondsPerSample(long pause) { return pause == 0 ? 0.125f : float(pause); }
} // namespace

long frmSinglePointDataLogging::TellMeExpectedSampleCount() const
{
    // Logging time over the seconds a sample takes, rounded to the nearest whole count: an hour at
    // the fast pace gives 3600 / 0.125 = 28800 samples, an hour at 2 s gives 1800.
    return long(std::nearbyint(double(glngLoggingTimeSec) / double(SecondsPerSample(glngSamplePauseSec))));
}

bool frmSinglePointDataLogging::RefuseTooManySamples()
{
    const long count = TellMeExpectedSampleCount();
    if (count < kSampleLimit)
        return false;
    ShowText("The Test is too long or the time between samples is too short - there will be " + QString::number(count)
                 + " samples - more than 32767 measurements. Please increase the time between measurements or reduce the "
                   "test time.",
             vbOKOnly);
    return true;
}

void frmSinglePointDataLogging::btnBeginRecordingSamples_Click()
{
    SetFocusOnAndSelectSN_Text();
    if (!IsHeadReadyForARunOrSay())
        return;   // nothing to log from
    if (TellMeExpectedSampleCount() >= kSampleLimit) {
        ShowDataLoggingSetupFrame();
        RefuseTooManySamples();
        return;
    }
    BeginLogging();
}

void frmSinglePointDataLogging::BeginLogging()
{
    // Unlike Continue, a new run drops the earlier lines, pass counts and statistics before its
    // first measurement.
    ClearLoggedData();
    gbooLogSinglePending = false;
    gbooLoggingRunning = true;
    StartLoggingTimerAndMeasure();
}

void frmSinglePointDataLogging::btnContinueRecordingSamples_Click()
{
    SetFocusOnAndSelectSN_Text();
    if (!IsHeadReadyForARunOrSay())
        return;
    gbooLoggingRunning = true;
    gbooLogSinglePending = false;
    StartLoggingTimerAndMeasure();
}

void frmSinglePointDataLogging::btnLogSingle_xyY_or_Flicker_Measurement_Click()
{
    SetFocusOnAndSelectSN_Text();
    LogSingleMeasurement();
}

void frmSinglePointDataLogging::LogSingleMeasurement()
{
    if (!IsHeadReadyForARunOrSay())
        return;
    gbooLogSinglePending = true;
    // The single line is pending before the start, so the first step takes it; running is cleared
    // only after, so that step still sees any run that was going, and later the timer goes on only
    // while the line stays pending.
    StartLoggingTimerAndMeasure();
    gbooLoggingRunning = false;
}

void frmSinglePointDataLogging::btnStopRecordingSamples_Click()
{
    SetFocusOnAndSelectSN_Text();
    StopLogging();
}

void frmSinglePointDataLogging::StopLogging()
{
    tmrSinglePointDataLoggingTimer->stop();
    shpMeasIndicator->setFillColor(kIndicatorStopped);
    gbooLoggingRunning = false;
}

bool frmSinglePointDataLogging::RunEndedByTheLink(const QString&)
{
    frmSinglePointDataLogging* w = Instance();
    // Returns false when the window is closed or nothing is running or pending, so the caller
    // learns whether a run was ended.
    if (!w || (!w->gbooLoggingRunning && !w->gbooLogSinglePending))
        return false;
    w->gbooLogSinglePending = false;
    w->StopLogging();
    return true;
}

void frmSinglePointDataLogging::btnClearData_Click()
{
    SetFocusOnAndSelectSN_Text();
    ClearLoggedData();
}

void frmSinglePointDataLogging::ClearLoggedData()
{
    glngPassCount = 0;
    glngNoPassCount = 0;
    // With the type back to none, the next step's PrintHeaderIfModeHasChanged sees a change and
    // prints fresh headers, which also resets min, max, average and sample count.
    geLoggedDataType = kLoggedNone;
    m_lines->clear();
    ListBoxDataLogHeader->clear();
    gdouLogMin[0] = 100000;
    TextNumberOfSamples->clear();
    ShowLoggingTimeText();
}

bool frmSinglePointDataLogging::InSignalView() { return gbooFFT_WindowShowing && geFFT_DisplayMode == 2; }

void frmSinglePointDataLogging::StartLoggingTimerAndMeasure()
{
    // A run's first line takes the result shown, unless the signal view shows no peaks: then
    // the peaks shown are old, and the first line waits for the dB view's.
    const bool peaksAreOld = gbooLoggingRunning && InSignalView();
    // Values held from before the head was lost or re-hooked, or from before the link gave up
    // on it, are no reading of it: the first line waits for one.
    m_resultsAtLastLine = IsFlickerType(TellMeLoggingDataType()) || gbooHeldReadingIsLive ? kNoLineYet
                                                                                          : ResultsHandedOver();
    // The baseline above is taken before the request, so a result the request hands over at once
    // counts as new; in the signal view it is taken again after, so such a result does not.
    RequestMainFormMeasurement();
    if (peaksAreOld)
        m_resultsAtLastLine = ResultsHandedOver();
    shpMeasIndicator->setFillColor(kIndicatorRunning);
    tmrSinglePointDataLoggingTimer->start();
    // The first line is tried at once, not a tick later; with no new result yet this only sets a
    // 50 ms look-again.
    PrintMeasurementMaybeResetTimer();
    gintPeakRangeSaturation = 0;
}

void frmSinglePointDataLogging::tmrSinglePointDataLoggingTimer_Timer()
{
    // Ticks since the last line are counted whatever the interval: with a 3 s pause and 1000 ms
    // ticks, ticks 1 and 2 restart the timer and tick 3 logs. With the pause 0 it stays stopped,
    // and lines come as readings are handed over.
    tmrSinglePointDataLoggingTimer->stop();
    ++glngPauseTickCount;
    if (glngPauseTickCount < glngSamplePauseSec)
        tmrSinglePointDataLoggingTimer->start();
    else if (glngSamplePauseSec != 0)
        PrintMeasurementMaybeResetTimer();
}

void frmSinglePointDataLogging::UpdateTestTimeRemaining()
{
    if (!gbooLoggingRunning)
        return;
    try {
        // Samples times seconds each: 80 samples at the fast pace are 10 s. Called from
        // LogTheLine, the count does not yet include the line just logged.
        const double elapsed = std::nearbyint(double(gintSampleCount) * double(SecondsPerSample(glngSamplePauseSec)));
        long r = long(glngLoggingTimeSec - elapsed);
        if (r <= 0) {
            r = 0;
            StopLogging();
        }
        QString t;
        // Days, hours and minutes are taken off in turn and joined by colons without zero padding,
        // an empty field after a shown one reading 00: 90061 s reads 1:1:1:1, and 3600 s, not
        // above 3600, reads 60:0.
        if (r > 86400) {
            const long d = r / 86400;
            r -= 86400 * d;
            t = QString::number(d) + ":";
        }
        if (r > 3600) {
            const long h = r / 3600;
            r -= 3600 * h;
            t += QString::number(h) + ":";
        } else if (!t.isEmpty()) {
            t += "00:";
        }
        if (r > 60) {
            const long m = r / 60;
            r -= 60 * m;
            t += QString::number(m) + ":";
        } else if (!t.isEmpty()) {
            t += "00:";
        }
        t += QString::number(r);
        TextLogTimeRemaining->setText(t);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine UpdateTestTimeRemaining"), vbOKOnly);
    }
}
