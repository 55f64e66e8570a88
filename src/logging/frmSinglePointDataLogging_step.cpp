// The logging step: the main window's latest reading becomes one line of the list and of
// both log files, with running statistics, pass counts and the range shown.
#include "logging/frmSinglePointDataLogging.h"

#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/FormMyMessageBox.h"
#include "link/modHeadReadings.h"
#include "link/modParse_xyy.h"
#include "link/modQfloat.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"
#include "platform/Clock.h"
#include "platform/DesktopMark.h"

#include <QLocale>
#include <QTimer>
#include <cmath>

namespace {
const QString TAB = QStringLiteral("\t");

QString TimeText(const QDateTime& t) { return t.time().toString(QStringLiteral("HH:mm:ss")); }

// Frequency of a peak's bin in Hz.
double BinFrequency(long bin) { return double(bin - 1) * 256.0 / double(gintFlickerSampleSize); }

// Percent flicker of a peak as the flicker view shows it: the peak value is the bin's
// ratio to the mean, made percent with the view's amplitude factor.
double PercentOfPeak(double value) { return 200.0 * gintFlickerAmplitudeFactor * value; }

// A single-precision number as text, no longer than it needs.
QString SingleText(double v) { return QLocale().toString(float(v), 'g', 7); }
// The first statistics column: a colour temperature in the Tc/duv view, written whole and,
// like every temperature, without group separators; else x or u' to 3 decimals.
QString FirstStatsText(double v) { return geViewMode == 3 ? RegionalUngrouped(v, 0) : Regional(v, 3); }
} // namespace

QString frmSinglePointDataLogging::DateText(const QDateTime& t) { return QLocale().toString(t.date(), QLocale::ShortFormat); }

void frmSinglePointDataLogging::CheckIfPrintToSinglePointDataLoggingFormFromMain()
{
    frmSinglePointDataLogging* w = Instance();
    if (!w)
        return;
    afrmMain& main = MainForm();
    w->Text_x->setText(main.txbVal1->text());
    w->Text_y->setText(main.txbVal2->text());
    w->Text_L->setText(main.txbVal3->text());
    if (!gbooFFT_WindowShowing && !gbooShownIsNewHeadReading) {
        w->ShowVerdict(w->ReadingPasses());   // a redisplay: shown, not logged as a reading
        return;
    }
    if (!gbooFFT_WindowShowing)
        ++w->m_readingsHandedOver;
    else if (giFlickerList == 1 && gbooFFTStringParsedOK)
        ++w->m_integratedFlickerHandedOver;   // drawn with the frame; there are no peaks to wait for
    w->ShowVerdict(w->ReadingPasses());
    if (w->glngSamplePauseSec == 0 && w->gbooLoggingRunning)
        w->PrintMeasurementMaybeResetTimer();
}

bool frmSinglePointDataLogging::ReadingPasses() const
{
    switch (geShow_xyY_xy_or_Y_only) {
    case 0: return gbooY_Pass;
    case 2: return gboo_xy_Pass;
    default: return gboo_xy_Pass && gbooY_Pass;
    }
}

long frmSinglePointDataLogging::ResultsHandedOver() const
{
    if (!IsFlickerType(geLoggedDataType))
        return m_readingsHandedOver;
    return giFlickerList == 1 ? m_integratedFlickerHandedOver : glngFlickerPeakReports;
}

bool frmSinglePointDataLogging::RunHasNoNewResult() const
{
    // A single colour reading is the one shown, unless that is no reading of the head now linked.
    const bool singleWaits = gbooLogSinglePending && !IsFlickerType(geLoggedDataType) && !gbooHeldReadingIsLive;
    return ((gbooLoggingRunning && !gbooLogSinglePending) || singleWaits) && ResultsHandedOver() == m_resultsAtLastLine;
}

void frmSinglePointDataLogging::TakeUpMeasuringForTheRun()
{
    afrmMain& main = MainForm();
    const bool flicker = IsFlickerType(geLoggedDataType);
    // The signal view lists no peaks: a run's flicker is measured in dB, as at its start.
    if (flicker && gbooFlickerRunning && InSignalView()) {
        RunFlickerMeasureNotSignal();
        return;
    }
    if (!main.IsMeasuringStoppedAndHeadFree())
        return;
    if (flicker)
        RunFlickerMeasureNotSignal();
    else
        main.ReRunMeasure();   // not RunMeasure: that would put the range back to auto
}

void frmSinglePointDataLogging::ShowVerdict(bool pass)
{
    TextPassNoPass->setText(pass ? "Pass" : "NoPass");
    TextPassNoPass->setStyleSheet(pass ? "color: rgb(0, 255, 0);" : "color: rgb(255, 0, 0);");
}

QString frmSinglePointDataLogging::TellMe_xyY_orFlicker_DataHeader()
{
    try {
        QString h;
        if (IsFlickerType(geLoggedDataType) && giFlickerList == 1) {
            h = "Integrated Flicker Values" + TAB + TAB;
            // The lines carry the verdict after the time: its heading keeps the values under theirs.
            if (gbooShowPassNoPassInLogging)
                h += "P/NP   " + TAB;
            h += "integrated %" + TAB + "integrated %^2" + TAB;
            if (giFlickerAveragingMode > 0) {
                h += giFlickerAveragingMode >= 5 ? "peak" + TAB + "^2 peak" + TAB : "ave" + TAB + "^2 ave" + TAB;
                h += "Ave Qty";
            }
            return h;
        }
        h = "  Date      " + TAB + "Time    " + TAB;
        if (gbooShowPassNoPassInLogging)
            h += "P/NP   " + TAB;
        if (IsFlickerType(geLoggedDataType)) {
            const QString unit = geLoggedDataType == 0 ? QStringLiteral("   dB") : QStringLiteral("percent");
            for (int i = 0; i < 3; ++i)
                h += "freq" + TAB + unit + TAB;
            return h + "SN#";
        }
        afrmMain& main = MainForm();
        if (gbooShow_xy)
            h += "  " + main.lblVal1->text() + TAB + "  " + main.lblVal2->text() + TAB;
        if (gbooShowY)
            h += "  " + main.lblVal3->text() + TAB;
        return h + "       SN#" + TAB;
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine TellMe_xyY_orFlicker_DataHeader"), vbOKOnly);
        return {};
    }
}

QString frmSinglePointDataLogging::DataTitle() const
{
    switch (geLoggedDataType) {
    case 0: return giFlickerList == 1 ? "Integrated Flicker" : "Flicker dB Data";
    case 1: return "Flicker percent Data";
    case 3:
    case 4: {
        QString t;
        if (gbooShow_xy)
            t = geLoggedDataType == 3 ? "xy Color" : "u'v' Color";
        if (gbooShowY)
            t += " Y Intensity";
        return t + " Data";
    }
    case 5: return "deg Kelvin Color and Intensity Data";
    case 6: return "nm Color and Intensity Data";
    case 7: return "RGB% Color and Intensity Data";
    default: return {};
    }
}

QString frmSinglePointDataLogging::RolloffName()
{
    return gbooFFT_Rolloff_On ? TellMeCurrentFFT_Rolloff_Type() : QStringLiteral("None");
}

void frmSinglePointDataLogging::PrintHeaderIfModeHasChanged()
{
    try {
        const LoggingDataType t = TellMeLoggingDataType();
        bool changed = false;
        if (t != geLoggedDataType) {
            geLoggedDataType = t;
            changed = true;
        }
        if (!IsFlickerType(t) && geHeaderShowChoice != geShow_xyY_xy_or_Y_only) {
            geHeaderShowChoice = geShow_xyY_xy_or_Y_only;
            changed = true;
        }
        if (changed && t != kLoggedNone)
            ReprintDataHeaders();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine PrintHeaderIfModeHasChanged"), vbOKOnly);
    }
}

void frmSinglePointDataLogging::ReprintDataHeaders()
{
    try {
        PrintDataHeaderToScreen();
        m_lines->append(TellMe_xyY_orFlicker_DataHeader());
        ListBoxDataLog->scrollToBottom();
        // The count of another kind of result; flicker peaks shown are in the unit they were
        // made in, so a run's first line under a new flicker header waits for the next ones.
        m_resultsAtLastLine = IsFlickerType(geLoggedDataType) ? ResultsHandedOver() : kNoLineYet;
        gbooNewHeaderForDailyFile = true;
        gbooNewHeaderForUserFile = true;
        // A new run says again a failure that outlasted the last one.
        m_dailyFailureSaid.clear();
        m_userFailureSaid.clear();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine PrintDataHeaderToScreen"), vbOKOnly);
    }
}

void frmSinglePointDataLogging::PrintDataHeaderToScreen()
{
    try {
        ListBoxDataLogHeader->clear();
        for (int i = 0; i < 7; ++i)
            ListBoxDataLogHeader->addItem(QString());
        const QString model = gstrStartupString.mid(0, 7);
        const QString serial = gstrStartupString.mid(7, 9);
        SetHeaderRow(0, " " + gstrProductName + " : " + model + TAB);
        QString row1 = "SN: " + serial + TAB + TAB + "CalFile: " + gstrCalFileName + TAB + TAB;
        if (IsFlickerType(geLoggedDataType))
            row1 += "Rolloff: " + RolloffName();
        SetHeaderRow(1, row1);
        const QString title = DataTitle();
        SetHeaderRow(2, title.isEmpty() ? QString() : title + TAB);
        gintStatsFirstRow = 3;
        ResetMinMaxAveAndSampleCount();
        SetHeaderRow(gintStatsFirstRow, "Min");
        SetHeaderRow(gintStatsFirstRow + 1, "Max");
        SetHeaderRow(gintStatsFirstRow + 2, "Ave");
    } catch (...) {
        ShowText(WithCaughtReason("error in function PrintDataHeaderToScreen"), vbOKOnly);
    }
}

void frmSinglePointDataLogging::SetHeaderRow(int row, const QString& text)
{
    if (QListWidgetItem* item = ListBoxDataLogHeader->item(row))
        item->setText(text);
}

void frmSinglePointDataLogging::ResetMinMaxAveAndSampleCount()
{
    for (int k = 0; k < 3; ++k) {
        gdouLogMin[k] = 9999999;
        gdouLogMax[k] = -9999999;
        gdouLogAve[k] = 0;
    }
    gintSampleCount = 0;
}

bool frmSinglePointDataLogging::IsLogListFull() const { return m_lines->count() >= kListCapacity; }

QString frmSinglePointDataLogging::VerdictColumn(bool pass)
{
    if (!gbooShowPassNoPassInLogging)
        return {};
    if (pass)
        ++glngPassCount;
    else
        ++glngNoPassCount;
    SetHeaderRow(gintStatsFirstRow + 3, "Pass: " + TAB + QString::number(glngPassCount) + TAB + "NoPass" + TAB
                                            + QString::number(glngNoPassCount));
    return (pass ? QStringLiteral("Pass") : QStringLiteral("No P")) + TAB;
}

void frmSinglePointDataLogging::PrintMeasurementMaybeResetTimer()
{
    try {
        tmrSinglePointDataLoggingTimer->stop();
        glngPauseTickCount = 0;
        PrintHeaderIfModeHasChanged();
        if (RunHasNoNewResult()) {
            // The measuring may have stopped (a range button): the last result is not logged again.
            TakeUpMeasuringForTheRun();
            tmrSinglePointDataLoggingTimer->setInterval(50);
            tmrSinglePointDataLoggingTimer->start();
            return;
        }
        const bool goOn = IsFlickerType(geLoggedDataType) ? FlickerStep() : ColourStep();
        if (!goOn)
            return;
        if (gbooLoggingRunning || gbooLogSinglePending)
            tmrSinglePointDataLoggingTimer->start();
        else
            shpMeasIndicator->setFillColor(kIndicatorStopped);
    } catch (...) {
        ShowText(WithCaughtReason("error in sub PrintMeasurementMaybeResetTimer"), vbOKOnly);
    }
}

// The line just built into the list and both files, and what follows a logged sample.
void frmSinglePointDataLogging::LogTheLine(const QString& line, bool intoList)
{
    if (intoList) {
        m_lines->append(line);
        AppendDataToBothTabDelimitedFiles();
    } else {
        AppendLineToBothTabDelimitedFiles(line);
    }
    m_resultsAtLastLine = ResultsHandedOver();
    gbooLogSinglePending = false;
    TextNumberOfSamples->setText(QString::number(gintSampleCount + 1));
    UpdateTestTimeRemaining();
}

bool frmSinglePointDataLogging::ColourStep()
{
    // C1: the stored status byte stays as received; the decoder works on a copy.
    TextRangeIndicator->setText("Range " + QString::number(GetRangeFromStatusByte(gintClmtrRange[0])) + " (of 6)");
    TextPeakRangeSaturation->clear();
    // The shown values as files hold them, never the boxes' text (grouped on some desktops).
    const std::array<QString, 3>& texts = gstrShownFileTexts;
    if (texts[0].isEmpty() || texts[1].isEmpty() || texts[2].isEmpty()) {
        tmrSinglePointDataLoggingTimer->setInterval(50);   // no reading yet: look again soon
        return true;
    }
    tmrSinglePointDataLoggingTimer->setInterval(1000);
    const QDateTime now = CurrentDateTime();
    QString line = DateText(now) + TAB + TimeText(now) + TAB + VerdictColumn(ReadingPasses());
    if (gbooShow_xy)
        line += texts[0] + TAB + texts[1] + TAB;
    if (gbooShowY)
        line += texts[2] + TAB;
    line += TextSN_ForLog->text();
    SetFocusOnAndSelectSN_Text();
    if (IsLogListFull()) {
        ShowText("The List is full. 32,760 items.", vbOKOnly);
        // The run ends here: with the pause "fast" every reading would say so again.
        StopLogging();
        return false;
    }
    LogTheLine(line, true);

    // The statistics are of the values the main window showed, not of its texts read back.
    std::array<double, 3> v{};
    for (int k = 0; k < 3; ++k)
        v[k] = std::isfinite(gdouShownValues[k]) ? gdouShownValues[k] : 0.0;
    bool minChanged = false, maxChanged = false;
    for (int k = 0; k < 3; ++k) {
        if (v[k] < gdouLogMin[k]) {
            gdouLogMin[k] = v[k];
            gdatLogMinTime[k] = now;
            minChanged = true;
        }
    }
    if (minChanged)
        SetHeaderRow(gintStatsFirstRow, ColourStatsRow("Min", gdouLogMin, gdatLogMinTime));
    for (int k = 0; k < 3; ++k) {
        if (v[k] > gdouLogMax[k]) {
            gdouLogMax[k] = v[k];
            gdatLogMaxTime[k] = now;
            maxChanged = true;
        }
    }
    if (maxChanged)
        SetHeaderRow(gintStatsFirstRow + 1, ColourStatsRow("Max", gdouLogMax, gdatLogMaxTime));
    for (int k = 0; k < 3; ++k)
        gdouLogAve[k] = (double(gintSampleCount) * gdouLogAve[k] + v[k]) / double(gintSampleCount + 1);
    QString ave = "Ave" + TAB;
    if (gbooShow_xy)
        ave += FirstStatsText(gdouLogAve[0]) + TAB + Regional(gdouLogAve[1], 3) + TAB;
    if (gbooShowY)
        ave += Regional(gdouLogAve[2], 3);
    SetHeaderRow(gintStatsFirstRow + 2, ave);
    ++gintSampleCount;
    ListBoxDataLog->scrollToBottom();
    return true;
}

QString frmSinglePointDataLogging::ColourStatsRow(const QString& name, const std::array<double, 3>& value,
                                                  const std::array<QDateTime, 3>& when) const
{
    QString row = name + TAB;
    if (gbooShow_xy)
        row += FirstStatsText(value[0]) + TAB + Regional(value[1], 3) + TAB;
    if (gbooShowY)
        row += Regional(value[2], 2) + TAB;
    if (gbooShow_xy)
        row += TimeText(when[0]) + TAB + TimeText(when[1]);
    if (gbooShowY)
        row += TAB + TimeText(when[2]);
    return row;
}

bool frmSinglePointDataLogging::FlickerStep()
{
    TextRangeIndicator->setText("Range " + QString::number(gintClmtrRange[0]) + " (of 6)");
    const int s = int(std::floor(double(glngFlickerMaxCount) / 256.0 / 256.0 * 105.0));
    gintPeakRangeSaturation = std::max(gintPeakRangeSaturation, s);
    TextPeakRangeSaturation->setText(QString::number(s) + "%");
    TextHistoricalRangeSaturation->setText(QString::number(gintPeakRangeSaturation) + "%");
    if (glngTopFlickerPeakBin[1] == 0 && giFlickerList != 1) {
        tmrSinglePointDataLoggingTimer->setInterval(50);   // no frame analysed yet
        return true;
    }
    tmrSinglePointDataLoggingTimer->setInterval(1000);
    const QDateTime now = CurrentDateTime();
    QString line = DateText(now) + TAB + TimeText(now) + TAB + VerdictColumn(gbooFlickerPass);
    double v = 0;
    if (giFlickerList == 1) {
        line += gstrIntegratedFlickerData;
    } else {
        for (int i = 1; i <= 3; ++i) {
            if (glngTopFlickerPeakBin[i] == 1) {
                line += "x Hz" + TAB + "dim" + TAB;
                continue;
            }
            const double shortened = QString::number(BinFrequency(glngTopFlickerPeakBin[i]), 'f', 1).toDouble();
            line += GeneralText(shortened, 7) + "Hz" + TAB;
            line += geLoggedDataType == 1 ? RegionalUngrouped(PercentOfPeak(gdouTopFlickerPeak[i]), 2) + "%"
                                          : RegionalUngrouped(gdouTopFlickerPeak[i], 2) + " dB";
            line += TAB;
        }
        v = gdouTopFlickerPeak[1];
    }
    line += "  " + TextSN_ForLog->text();
    SetFocusOnAndSelectSN_Text();
    // A full list no longer shows the line, but both files still get it.
    LogTheLine(line, !IsLogListFull());

    QString unit;
    if (geFFT_DisplayMode == 0) {
        unit = "% ";
        v = std::max(0.0, PercentOfPeak(v));
    } else {
        unit = geFFT_DisplayMode == 1 ? "dB" : "signal";
    }
    auto row = [&](const QString& name, double value) {
        return name + TAB + SingleText(BinFrequency(glngTopFlickerPeakBin[1])) + "Hz" + TAB + Regional(value, 2) + unit
               + TAB + DateText(now) + TAB + TAB + TimeText(now);
    };
    if (v < gdouLogMin[0]) {
        gdouLogMin[0] = v;
        gdatLogMinTime[0] = now;
        SetHeaderRow(gintStatsFirstRow, row("Min", v));
    }
    if (v > gdouLogMax[0]) {
        gdouLogMax[0] = v;
        gdatLogMaxTime[0] = now;
        SetHeaderRow(gintStatsFirstRow + 1, row("Max", v));
    }
    gdouLogAve[0] = (double(gintSampleCount) * gdouLogAve[0] + v) / double(gintSampleCount + 1);
    SetHeaderRow(gintStatsFirstRow + 2, "Ave" + TAB + TAB + Regional(gdouLogAve[0], 2));
    ++gintSampleCount;
    ListBoxDataLog->scrollToBottom();
    return true;
}
