// The gamma window's timed intensity test: white stepped from a begin to an end level,
// each new level given time to settle before its readings count, two readings dropped
// and the next averaged, one row per level, the sweep repeated into one table.
#include "gamma/frmMeasGamma.h"

#include "colour/modKelvin_calcs.h"
#include "gamma/modGammaLogLine.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/DesktopMark.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
constexpr long kGammaReplyStep = 4;
// Cap on replies for one row, unusable ones included: the check pre-increments iGammaReplyCount,
// so the 41st reply at one level stops the test.
constexpr int kMostRepliesPerRow = 40;
// Length of one settling tick: the step time in seconds is used as a count of these ticks, so a
// step time of 8 waits 8 × 850 ms, about 6.8 s.
constexpr int kDelayTickMs = 850;

// Rows all passes of the run fill.
long long IntensityRowsOfRun()
{
    // Each pass logs steps + 1 levels, both ends included; for example 8 steps and 2 repeats give
    // 9 × 2 = 18 rows, and the product is taken in long long so large settings cannot overflow
    // int.
    return (static_cast<long long>(gintNumberIntensityTestSteps) + 1) * gintNumberOfIntensityTestRepeats;
}

// Level of row k of a pass: the span widened by one level in the sweep's direction, so
// that the last step reaches the end level; held inside the source's levels.
int IntensityLevelOfStep(long k)
{
    const double begin = gintVideoIntensityTestBegin, end = gintVideoIntensityTestEnd;
    // Zero steps is treated as one step, which keeps the division defined.
    const double n = gintNumberIntensityTestSteps == 0 ? 1 : gintNumberIntensityTestSteps;
    // The span is widened only when it exceeds 1 or is negative; an end exactly one above the
    // begin keeps a span of 1.
    double span = end - begin;
    if (span > 1)
        span += 1;
    else if (span < 0)
        span -= 1;
    // Adding 0.5 before floor rounds half up; for example begin 0, end 255 and 8 steps give a span
    // of 256, so row k sits at 32 × k and row 8 at 256, which the clamp below brings back inside
    // the source's range.
    const double level = std::floor(span / n * double(k) + begin + 0.5);
    return int(std::clamp(level, 0.0, double(giMaxVideoLevel - 1)));
}
} // namespace

void frmMeasGamma::ConnectIntensityControls()
{
    tmrIntensityTestDelay = new QTimer(this);
    tmrIntensityTestDelay->setObjectName("tmrIntensityTestDelay");
    tmrIntensityTestDelay->setInterval(kDelayTickMs);
    connect(tmrIntensityTestDelay, &QTimer::timeout, this,
            Trapped("tmrIntensityTestDelay_Timer", [this] { tmrIntensityTestDelay_Timer(); }));
    // Each box is wired to both signals, so a typed value and a value picked from the list both
    // refresh the length and data-point fields.
    auto onText = [this](QComboBox* box, const char* name) {
        connect(box, &QComboBox::editTextChanged, this, Trapped(name, [this] { UpdateIntensityTestLength(); }));
        connect(box, &QComboBox::activated, this, Trapped(name, [this] { UpdateIntensityTestLength(); }));
    };
    onText(comboNumberOfIntensityTestSteps, "comboNumberOfIntensityTestSteps_Change");
    onText(comboTimeBetweenIntensityTestSteps, "comboTimeBetweenIntensityTestSteps_Change");
    onText(comboNumberOfIntensityTestAutoRepeats, "comboNumberOfIntensityTestAutoRepeats_Change");
    connect(btnCloseIntensitySetUp, &QPushButton::clicked, this,
            Trapped("btnCloseIntensitySetUp_Click", [this] { SaveIntensityTestSettings(); }));
    // The two video lists as designed: "0" to "59", "50" to "59" once more, "60" to "255".
    QStringList levels;
    for (int v = 0; v <= 59; ++v)
        levels << QString::number(v);
    for (int v = 50; v <= 255; ++v)
        levels << QString::number(v);
    comboBeginningVideo->addItems(levels);
    comboEndVideo->addItems(levels);
}

// ---- start ----

bool frmMeasGamma::IntensityRowsFitTheTable()
{
    // Returns false after telling the user, so the caller can refuse to start a run whose rows
    // would pass kGammaStepSlots.
    if (IntensityRowsOfRun() <= kGammaStepSlots)
        return true;
    ShowText("The Intensity Test holds 257 data points. Please reduce the steps or the repeats.", vbOKOnly);
    return false;
}

void frmMeasGamma::PrepareIntensityTest()
{
    booIntensityStopped = false;
    // Clears one row per pass beyond those a run fills, with the last index capped at
    // kGammaStepSlots - 1; for example 8 steps and 2 repeats clear rows 0 to 20 in every colour,
    // and -99 marks a row as not yet measured.
    const long long lastRow =
        std::min<long long>((static_cast<long long>(gintNumberIntensityTestSteps) + 2) * gintNumberOfIntensityTestRepeats,
                            kGammaStepSlots - 1);
    for (int c = 0; c < kGammaColours; ++c)
        for (long long r = 0; r <= lastRow; ++r)
            gYGammaVal[c][r] = -99;
    // Mode 0 heads the columns x y, mode 1 heads them u' v', and any other mode leaves them blank.
    const QString label = geGammaDataxy_uv_mode == 0 ? "x    y " : geGammaDataxy_uv_mode == 1 ? "u'   v'" : "";
    AddLine("Video  " + label + "     Y     degK   duv      R%     G%     B%");
}

void frmMeasGamma::RequestIntensityReading()
{
    // The last step index equals the step count, so a pass runs step indices up to n and logs n +
    // 1 levels.
    lngGammaLastStepIndex = gintNumberIntensityTestSteps;
    SendGammaReadingCmd("N5");
}

// ---- pacing ----

void frmMeasGamma::ScheduleIntensityTestStep()
{
    // Only a row's first reply, while the count is still zero, waits for the display to settle;
    // every later reply is handled at once.
    if (iGammaReadingCount != 0) {
        ProcessIntensityReading();
        return;
    }
    // The first reply at a new level waits while the display settles.
    lngIntensityDelayCount = gintTimeBetweenIntensityTestSteps;
    tmrIntensityTestDelay->start();
}

void frmMeasGamma::tmrIntensityTestDelay_Timer()
{
    // The timer is stopped and restarted on each tick, so each tick takes one count off until the
    // count reaches zero.
    tmrIntensityTestDelay->stop();
    if (--lngIntensityDelayCount > 0) {
        tmrIntensityTestDelay->start();
        return;
    }
    ProcessIntensityReading();
}

// ---- readings ----

void frmMeasGamma::ProcessIntensityReading()
{
    if (!booGammaTestRunning)
        return;   // stopped while the reply waited
    if (!IsPatGenCommPortOpenOrWarn()) {
        // A generator lost under the run has ended it already, with its own reason.
        if (booGammaTestRunning)
            EndGammaRunBecause(kGeneratorPortClosedReason);
        return;
    }
    if (iGammaReadingCount >= iGammaReadingsToAverage && IsPatGenColourUnacknowledged()) {
        // The row's last reading waits, uncounted, until the generator has taken the level.
        SendGammaReadingCmd("N5");
        return;
    }
    // Replies that are invalid or flagged by the head also count here, so a row that never gives
    // stable data still ends the run.
    if (++iGammaReplyCount > kMostRepliesPerRow) {
        ShowText("Too many measurements without good stable data, please try again.", vbOKOnly);
        StopGammaTest();
        return;
    }
    bool counted = false;
    if (IsColorimeterResponseValid()) {
        ParseN5ReplyToXYZ_xyY(gstrAccumCommMsg[0]);
        MainForm().MatrixMultiplyAndPrintxyYToScreen();
        // Only a valid reply whose error byte is '0' counts as a reading.
        counted = gintErrByte == '0';   // a reading the head flags is not averaged
    }
    // The flag is checked again after the reading has been parsed and shown, so a run no longer
    // flagged as running writes no row.
    if (!booGammaTestRunning)
        return;
    if (counted) {
        const int C = iGammaReadingCount;
        // On a row's first counted reading, the level being measured becomes the row's level, and
        // the level for the next step is worked out now; it is sent only once the row is complete.
        if (C == 0) {
            iIntensityRowLevel = iIntensityVideoLevel;
            iIntensityVideoLevel = IntensityLevelOfStep(lngGammaStepIndex + 1);
        }
        // Readings 0 and 1 are dropped and reading 2 starts the mean. It also sets the target to
        // 8, or 4 when the averaging type is not 2 or the light is not dim. Since a row ends when
        // the count reaches target + 1, a target of 4 averages readings 2 to 4 (three readings)
        // and a target of 8 averages seven.
        if (C == 2) {
            dblAvgX = gdou_cor_X;
            dblAvgY = gdou_cor_Y;
            dblAvgZ = gdou_cor_Z;
            const bool dim = gdou_cor_Y < 5 || (gdou_cor_Y < 10 && glngTimeBetweenGammaSteps == 0);
            iGammaReadingsToAverage = geXYZ_AveragingType == 2 && dim ? 8 : 4;
        } else if (C > 2) {
            // The running mean holds k readings, so the new reading gets weight 1 / (k + 1); at C
            // = 3 this is the plain mean of two readings.
            const double k = C - 2;
            dblAvgX = (k * dblAvgX + gdou_cor_X) / (k + 1);
            dblAvgY = (k * dblAvgY + gdou_cor_Y) / (k + 1);
            dblAvgZ = (k * dblAvgZ + gdou_cor_Z) / (k + 1);
        }
        ++iGammaReadingCount;
        if (iGammaReadingCount >= iGammaReadingsToAverage + 1) {
            const long r = lngIntensityRow;
            gGammaVidCnt[r] = iIntensityRowLevel;
            gYGammaVal[0][r] = dblAvgY;
            // gD[1] to gD[9] form a 3 × 3 matrix, one row for each of R%, G% and B%, applied to
            // the averaged X, Y and Z.
            gRpctGammaVal[0][r] = gD[1] * dblAvgX + gD[2] * dblAvgY + gD[3] * dblAvgZ;
            gGpctGammaVal[0][r] = gD[4] * dblAvgX + gD[5] * dblAvgY + gD[6] * dblAvgZ;
            gBpctGammaVal[0][r] = gD[7] * dblAvgX + gD[8] * dblAvgY + gD[9] * dblAvgZ;
            double x = 0, y = 0, cct = 0, duv = 0;
            const double sum = dblAvgX + dblAvgY + dblAvgZ;
            // A sum of 0.01 or less leaves x, y, CCT and duv at zero.
            if (sum > 0.01) {
                x = dblAvgX / sum;
                y = dblAvgY / sum;
                Convert_xy_to_CCT_duv(x, y);
                // CCT is kept only between 500 and 50000 K with duv inside ±1, and is rounded to
                // the nearest 10 K; duv is floored to thousandths after adding 0.05, so 0.00347
                // gives floor(3.52) / 1000 = 0.003.
                if (gvarCCT_DegK > 500 && gvarCCT_DegK < 50000 && gdou_duv > -1 && gdou_duv < 1) {
                    cct = std::floor(gvarCCT_DegK / 10 + 0.5) * 10;
                    duv = std::floor(gdou_duv * 1000 + 0.05) / 1000;
                }
            }
            // When the averaging type is 2, every row except row 1 has its chromaticity, CCT and
            // duv blanked below a Y threshold: gdouMinY_ForShowing_xy when either show flag is
            // set, otherwise 1.0.
            if (r != 1 && geXYZ_AveragingType == 2) {
                const bool flagged =
                    gbooSpecialColorFeatureShow_xy_when_Y_is_point_one || gbooShow_xy_when_Y_is_above_point_zero_one;
                if (flagged ? dblAvgY < gdouMinY_ForShowing_xy : dblAvgY < 1.0)
                    x = y = cct = duv = 0;
            }
            if (geGammaDataxy_uv_mode == 1) {
                const double u = Convert_xy_to_u(x, y), v = Convert_xy_to_v(x, y);
                x = u;
                y = v;
            }
            g_x_or_u_GammaVal[0][r] = x;
            g_y_or_v_GammaVal[0][r] = y;
            gCCTGammaVal[0][r] = cct;
            gduvGammaVal[0][r] = duv;
            AddLine(IntensityLogLine(r));
            // The next level, computed at the row's first reading, is applied only after this row
            // has been logged.
            SetTestVideoLevel(iIntensityVideoLevel);
            if (!booGammaTestRunning)
                return;   // the manual prompt was cancelled
            ++lngGammaStepIndex;
            ++lngIntensityRow;
            // The counters and the averaging target are reset for the row at the next level.
            iGammaReadingCount = 0;
            iGammaReplyCount = 0;
            iGammaReadingsToAverage = 4;
        }
    }
    // Every pass logs its n + 1 levels, the end level among them.
    if (lngGammaStepIndex <= lngGammaLastStepIndex && lngIntensityRow < IntensityRowsOfRun()) {
        // While the stop flag is set, no new reading is asked for, and no further reply arrives to
        // move the run on.
        if (!booIntensityStopped)
            SendGammaReadingCmd("N5");
        return;
    }
    // The rows already filled are kept, so each later pass appends its rows below those of the
    // pass before.
    if (--lngIntensityRepeatsLeft > 0) {
        BeginGammaTestPass();   // the next pass from the begin level; the rows go on
        return;
    }
    EndGammaTestRun();
}

QString frmMeasGamma::IntensityLogLine(long r) const
{
    QString line = GammaLogVideoColumn(gGammaVidCnt[r]);
    line += GammaLogChromaticityColumns(g_x_or_u_GammaVal[0][r], g_y_or_v_GammaVal[0][r]);
    line += GammaLogYColumn(gYGammaVal[0][r]);
    const double cct = gCCTGammaVal[0][r], duv = gduvGammaVal[0][r];
    // A CCT of zero, whether blanked or out of range, prints dashes in place of both the CCT and
    // the duv.
    if (cct > 0)
        line += QString::number(std::lround(cct)) + " " + (duv >= 0 ? " " : "") + WithoutLeadingZero(duv, 3);
    else
        line += "----  ---- ";
    line += "   ";
    const double pct[3] = {gRpctGammaVal[0][r], gGpctGammaVal[0][r], gBpctGammaVal[0][r]};
    // The spaces right-align the percentages: a value below 100 gets one space, a value between 1
    // and 10 gets a second, and G or B below 0.005 gets one more. For example, 5.3 prints as two
    // spaces followed by its one-decimal text and "% ".
    for (int i = 0; i < 3; ++i) {
        const double v = pct[i];
        if (v < 100)
            line += ' ';
        if (v > 1 && v < 10)
            line += ' ';
        if (i > 0 && v < 0.005)
            line += ' ';
        line += RegionalUngrouped(v, 1) + "% ";
    }
    return line;
}
