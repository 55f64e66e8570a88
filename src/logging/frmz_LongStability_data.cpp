// The stability test's data path: each reading recorded, averaged down to the chosen
// samples per second, each test interval's variation, the end of the run, the watch on
// the time between samples, and the relative-intensity export.
#include "logging/frmz_LongStability.h"

#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modParse_xyy.h"
#include "link/modHeadReadings.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/CaughtReason.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
const QString TAB = QStringLiteral("\t");

// Seconds of 50 ms ticks, as "0.150".
QString TickSeconds(long ticks) { return Regional(double(ticks) * 50 / 1000, 3); }
} // namespace

// Interval length in slots: 5 s gives 40, 0.25 s gives 2; any result below 1 becomes 1, so the k %
// L below never divides by zero.
long frmz_LongStability::IntervalReadings() const { return std::max(1L, std::lround(douTestIntervalTime * 8)); }

void frmz_LongStability::SetSlot(long k, double v)
{
    // Slot 0 is unused, so writes below 1 are dropped.
    if (k < 1)
        return;
    if (size_t(k) >= douLongTimeData.size())
        douLongTimeData.resize(size_t(k) + 1, 0.0);
    douLongTimeData[size_t(k)] = v;
    // Keeps the lowest slot changed since the last drawing, so RedrawStabilityGraph can tell when
    // drawn readings were rewritten.
    if (m_graph.dirtyFrom == 0 || k < m_graph.dirtyFrom)
        m_graph.dirtyFrom = k;
}

void frmz_LongStability::TakeReading()
{
    try {
        const long k = intLongTimeDataIndex;
        if (k == 1)
            picStableIntensity->Pic().DrawWidth = 3;
        // 48 is the good error byte; every other value is counted, but only flagged ones drop the
        // reading.
        if (gintErrByte != 48) {
            txtErrorByte->setText(QString::number(gintErrByte));
            ++intErrorByteCnt;
            txtErrorByteCnt->setText(QString::number(intErrorByteCnt));
        } else {
            txtErrorByte->setText("ok");
        }
        if (IsFlaggedErrorByte(gintErrByte))
            return;   // counted above; its slot is the next reading's
        txtRange->setText(QString::number(gintClmtrRange[0]));
        SetSlot(k, gdou_cor_Y);

        // Groups of 1, 2 or 4 readings make one sample; each slot of a group takes its mean.
        auto averageGroup = [this, k](long g) {
            double sum = 0;
            for (long i = k - g + 1; i <= k; ++i)
                sum += douLongTimeData[size_t(i)];
            for (long i = k - g + 1; i <= k; ++i)
                SetSlot(i, sum / double(g));
        };
        // The average shown is over every stored reading, before any grouping.
        m_aveSum += gdou_cor_Y;
        ++m_aveCount;
        txtLongTimeAverage->setText(Regional(m_aveSum / double(m_aveCount), 2));
        if (intSamplesPerSecond == 8) {
            ProcessStabilitySample(k);
        } else if (intSamplesPerSecond == 4 && k % 2 == 0) {
            // At k == 2 the count is 1 and is raised to 2, so from then on it stays one ahead of
            // the slot index; at 2 a second the same happens at k == 4.
            if (k == 2)
                gdouLongTimeDataCount = 2;
            averageGroup(2);
            ProcessStabilitySample(k);
        } else if (intSamplesPerSecond == 2 && k % 4 == 0) {
            if (k == 4)
                gdouLongTimeDataCount = 4;
            averageGroup(4);
            ProcessStabilitySample(k);
        }

        const long L = IntervalReadings();
        // With L = 40, slot 40 closes interval 1: readings from 98 to 102 with mean 100 give a
        // variation of 4.
        if (k % L == 0) {
            double sum = 0, max = 0, min = 1e8;
            for (long i = k - L + 1; i <= k; ++i) {
                const double v = douLongTimeData[size_t(i)];
                sum += v;
                max = std::max(max, v);
                min = std::min(min, v);
            }
            const double mean = sum / double(L);
            // Returning here leaves the index and count unchanged, so the next reading takes this
            // slot; the message is said once per run.
            if (mean < 0.001) {
                // The reading is not counted; the next one takes its slot.
                if (!m_toldTooSmallToProcess) {
                    m_toldTooSmallToProcess = true;
                    ShowText("Signal is too small to process", vbOKOnly);
                }
                return;
            }
            const size_t j = size_t(k / L);
            if (j >= douIntervalVariation.size())
                douIntervalVariation.resize(j + 1, 0.0);
            douIntervalVariation[j] = 100 * (max - min) / mean;
        }

        // The run ends when the count reaches eight a second for the test length: 640 for 80 s.
        if (douTestSecondsLong * 8 <= gdouLongTimeDataCount) {
            StopLongStabilityTest();
            ShowFlickerCountVerdict();
            return;
        }
        // The seconds shown count this reading: a count of 79 shows 10.00 sec.
        txtLongTimeDataSeconds->setText(Regional((gdouLongTimeDataCount + 1) / 8, 2) + " sec  /  "
                                        + EditableText(douTestSecondsLong) + " sec");
        ++intLongTimeDataIndex;
        ++gdouLongTimeDataCount;
    } catch (...) {
        ShowText(WithCaughtReason("error in sub UpdateLongTimeDataView"), vbOKOnly);
    }
}

void frmz_LongStability::ProcessStabilitySample(long lastSlot)
{
    // Kept so the export never writes slots past the last formed sample.
    m_lastSampleSlot = lastSlot;
    // The gap since the previous sample, in 50 ms ticks; a new largest gap updates the maximum
    // box.
    if (lngTicksBetweenMeas > intMaxTicksBetweenMeas) {
        intMaxTicksBetweenMeas = lngTicksBetweenMeas;
        txtMaxTimeBetweenMeas->setText(TickSeconds(intMaxTicksBetweenMeas));
    }
    txtTimeBetweenMeas->setText(TickSeconds(lngTicksBetweenMeas));
    // Zeroing the count here makes the next sample's gap start from this one.
    RestartTimeBetweenMeasTimer();
    SetGraphScaleLabels();
    RedrawStabilityGraph();
}

void frmz_LongStability::StopTimeBetweenMeasTimer()
{
    tmrTimeBetweenMeasurement->stop();
    lngTicksBetweenMeas = 0;
    // Both counts are zeroed, but the boxes keep the last times shown.
    intMaxTicksBetweenMeas = 0;
}

void frmz_LongStability::tmrTimeBetweenMeasurement_Timer()
{
    ++lngTicksBetweenMeas;
    // A range button stops measuring; the run takes it up again once the head is free.
    if (gbooLongStabilityTestRunning && MainForm().IsMeasuringStoppedAndHeadFree())
        MainForm().ReRunMeasure();
}

void frmz_LongStability::RestartTimeBetweenMeasTimer()
{
    tmrTimeBetweenMeasurement->stop();
    lngTicksBetweenMeas = 0;
    tmrTimeBetweenMeasurement->start();
}

// ---- export ----

QStringList frmz_LongStability::StabilityIntensityLines() const
{
    QStringList lines{"Rel Intensity" + TAB + "100% x Abs((Max-Min)/Ave) for   " + txtSN->text()};
    // At 4 and 2 a second the count runs ahead of the samples formed; the slots beyond are unmeasured.
    const long count = std::min({long(gdouLongTimeDataCount), m_lastSampleSlot, long(douLongTimeData.size()) - 1});
    const long L = IntervalReadings();
    const double d1 = douLongTimeData.size() > 1 ? douLongTimeData[1] : 0;
    for (long i = 1; i <= count; ++i) {
        // One line per sample: every slot at 8 a second, every second slot at 4 and every fourth
        // at 2.
        if ((long(intSamplesPerSecond) * i) % 8 != 0)
            continue;
        // Grouped as the desktop writes numbers for people; the file's encoding holds any group mark.
        QString line = Regional(100 * douLongTimeData[size_t(i)] / d1, 2);
        // An interval's variation goes on the line of the slot that closes it; a slot beyond the
        // array writes 0.
        if (i % L == 0) {
            const size_t j = size_t(i / L);
            line += TAB + Regional(j < douIntervalVariation.size() ? douIntervalVariation[j] : 0.0, 2);
        }
        lines.append(line);
    }
    return lines;
}

void frmz_LongStability::btnExportToExcel_Click()
{
    if (gdouLongTimeDataCount <= 0) {
        ShowText("No data to store.", vbOKOnly);
        return;
    }
    const QString path = ChooseIntensityDataFile();
    if (!path.isEmpty())
        WriteIntensityDataFile(path);
}

QString frmz_LongStability::ChooseIntensityDataFile()
{
    return AskSaveFileName(gstrBaseFilePath + "/DataBase/IntensityData.xls",
                           "Tab Delimited Excel Text Files (*.xls*);;Text Files (*.txt*);;All Files (*.*)");
}

void frmz_LongStability::WriteIntensityDataFile(const QString& path)
{
    // Checked again here so a call that skips btnExportToExcel_Click also refuses an empty run.
    if (gdouLongTimeDataCount <= 0) {
        ShowText("No data to store.", vbOKOnly);
        return;
    }
    // Every value is relative to the first reading.
    if (douLongTimeData.size() < 2 || douLongTimeData[1] == 0) {
        ShowText("The first reading of this run is zero, so no relative intensity can be computed." + QString("\r")
                     + "Please re-run the test.",
                 vbOKOnly);
        return;
    }
    if (afrmMain::FileOrDirExists(path) && ShowText("That file already exists. Overwrite it?", vbYesNoCancel) != vbYes)
        return;
    QByteArray bytes;
    // Built whole with CR LF line ends, then written in one call by WriteWholeFile.
    for (const QString& line : StabilityIntensityLines())
        bytes += FileBytes(line + "\r\n");
    QString reason;
    if (!WriteWholeFile(path, bytes, &reason))
        ShowText(FileFailureText(path, reason), vbOKOnly);
}
