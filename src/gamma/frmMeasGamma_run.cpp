// The gamma window's test run: each colour field's levels stepped on the video source,
// the head's settled readings averaged per level, a log line per level, and the summary
// of gammas or gamut coverage at the end.
#include "gamma/frmMeasGamma.h"

#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "gamma/modGammaLogLine.h"
#include "gamma/modGammaMath.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modHeadReadings.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "link/modSN_Recognize.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/CaughtReason.h"
#include "platform/Clock.h"
#include "platform/DesktopMark.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QLocale>
#include <QTimer>
#include <cmath>

namespace {
// Runs the gamma or gamut test as a loop driven by the head's replies. The start button checks the
// colorimeter, the cal file and the generator. PrepareGammaTest and BeginGammaTestPass set up a
// pass, and WriteGammaListHeadingAndStart writes the field heading and sends the first request.
// Each reply comes back through Run_GammaRecording into ProcessGammaReading, which drops the
// settling readings, averages the rest, stores the step in the shared gamma arrays, moves to the
// next lower video level and asks again. Past the last step, FinishGammaTestPass either begins the
// next colour's pass or writes the summary and ends the run.
const QString CR = QStringLiteral("\r");
// SendGammaReadingCmd passes this to SendCmdToColorimeterAndSetResponseCascade as the reply step
// with each reading request.
constexpr long kGammaReplyStep = 4;
// Replies allowed for one step before the run is abandoned. The count restarts when a step is
// stored, so it limits each level, not the whole run.
constexpr int kMostRepliesPerStep = 40;

// Fixed writes the log's numbers in regional form without grouping. Grouped adds the locale's
// grouping and is used only for the live Y box.
QString Fixed(double v, int decimals) { return RegionalUngrouped(v, decimals); }
QString Grouped(double v, int decimals) { return QLocale().toString(v, 'f', decimals); }
// A count as the platform's Str writes it: a blank before a number that is not negative.
QString Str(long v) { return v >= 0 ? ' ' + QString::number(v) : QString::number(v); }
// Readings dropped after a level is set: the added pause, and two more for an Astro or Chroma.
int SettlingReadings(int addedPause) { return addedPause + (geVideoSource >= 5 && geVideoSource <= 14 ? 2 : 0); }
// Before a run sends its first colour: the generator is there, or one message says why not.
bool IsGeneratorReadyOrSay()
{
    if (IsPatGenReadyForARunOrSay("First, select 'No Pattern Generator', or set connection to external pattern generator"))
        return true;
    // Reached only on the not-ready path, after the message has been shown; the caller then
    // abandons its start.
    TellOpenFormsIfInternalVideo();
    return false;
}
} // namespace

// This is a static entry for each head reply. It looks the window up itself, so a reply arriving
// after the window closed or the run stopped is dropped here.
void frmMeasGamma::Run_GammaRecording()
{
    frmMeasGamma* w = Instance();
    if (!w || !gbooFrmMeasGammaOpen || !w->booGammaTestRunning)
        return;
    if (!IsReplyToRequestAfter(w->lngStepMark)) {
        // Asked before the level was set or taken: the level's readings begin with the next.
        w->SendGammaReadingCmd("N5");
        return;
    }
    // Mode 1 is the intensity test and has its own scheduler; the other modes take the stepped
    // path in ProcessGammaReading.
    if (geGammaTestMode == 1)
        w->ScheduleIntensityTestStep();
    else
        w->ProcessGammaReading();
}

bool frmMeasGamma::IsSingleColorTest() const
{
    // Types 2, 3 and 4 measure only the red, green or blue field, in the order of the type
    // buttons. Type 0 is white with RGB% extracted, and type 1 is all four fields.
    return geGammaRunAndGraph4ColorsOrWhiteAndRGBpct >= 2 && geGammaRunAndGraph4ColorsOrWhiteAndRGBpct <= 4;
}

void frmMeasGamma::AddLine(const QString& line)
{
    // Each line's size is given with it: scrolling lays the whole list out again, and
    // without a given size every earlier line would be measured again each time.
    auto* item = new QListWidgetItem(line);
    const QFontMetrics fm(lstGammaData->font());
    // The width is the text's advance plus two average characters of margin; the height is one
    // line plus two pixels.
    item->setSizeHint(QSize(fm.horizontalAdvance(line) + 2 * fm.averageCharWidth(), fm.height() + 2));
    lstGammaData->addItem(item);
    lstGammaData->scrollToBottom();
}

void frmMeasGamma::SendGammaReadingCmd(const char* cmd)
{
    // Every reading request of the run goes through here, so the step mark below is taken at the
    // moment of the request.
    SendCmdToColorimeterAndSetResponseCascade(cmd, 15, kGammaReplyStep);
    // Until the generator has taken the level, what the head reads is the colour before it.
    if (IsPatGenColourUnacknowledged())
        lngStepMark = HeadStepMark();
}

// ---- start ----

void frmMeasGamma::btnRunGammaRGBW_Click()
{
    // A one-step count, such as the one the NTSC compare button leaves, is put back to 8 for a
    // gamma or intensity run; the gamut mode keeps its single step.
    if (geGammaTestMode != 2 && (glngNumberOfGammaSteps == 1 || glngGammaStepsInData == 1))
        glngNumberOfGammaSteps = glngGammaStepsInData = 8;
    // This is the video step per test step. For example, 256 levels over 8 steps gives 32, so the
    // levels run 255, 223, 191 and so on. With gamut reference 3 (REC 709 235) the span is 240 and
    // the step is 30.
    const float span = geNTSC_EBU_GamutCompare == 3 ? float(giMaxVideoLevel - 16) : float(giMaxVideoLevel);
    sinGammaVideoStep = span / float(glngNumberOfGammaSteps);
    lngGammaStepIndex = 0;
    iEnlargedGraphPanel = 0;
    // This is only a warning; the run still starts after it.
    if (glngNumberOfGammaSteps > giMaxVideoLevel)
        ShowText("The number of test steps exceeds the number of video levels set in the pattern generator" + CR
                     + "We will run the test, but the results may be strangly stepped. Correct by reducing the number"
                     + CR + "of test steps in the Gamma Test Setup, or increasing the number of bits of video in the pattern"
                     + CR + "generator setup.",
                 vbOKOnly);
    // The head must have sent its startup string and have a matrix loaded before anything is sent
    // to it.
    if (!gbooStartupStringReceived || !gbooMatrixLoaded) {
        ShowText("The colorimeter is not communicating on a comm port." + CR
                     + "Please Check Connections, go back to the main form, and select the comm port.",
                 vbOKOnly);
        return;
    }
    const long type = geGammaRunAndGraph4ColorsOrWhiteAndRGBpct;
    // Without a user cal file (number 0), RGB% output is refused for gamma and intensity runs.
    // Each reason found is added to one message before it is shown.
    if (geGammaTestMode != 2 && gintCalFileNo == 0 && (type == 0 || gbooShowRGBpercentInGammaList)) {
        QString text;
        if (type == 0)
            text += "Gamma Test Type is set to 'White only, and extract RGB% from white', but RGB% will be accurate "
                    "only with a user created cal file."
                    + CR + CR
                    + "Please select the menu item: 'Gamma Test Setup' / 'Test Type' and set to  'Test Type = 4 colors'"
                    + CR + CR;
        if (gbooShowRGBpercentInGammaList)
            text += "Gamma Test Setup is set to 'Print RGB% in Gamma List', but RGB% will be accurate only with a user "
                    "created cal file."
                    + CR + CR + "Please select the menu item: 'Gamma Test Setup' / 'Print RGB%', and set to  'No Print %'."
                    + CR + CR;
        text += "Or, you may select (or create) a User Cal File which would have the proper matrix for R%G%B% conversion."
                + CR + CR
                + "To select or create a user file with a calibrated RGB% matrix, choose 'Calibration' in the Main "
                  "Window Menu,"
                + CR + "and follow the 'select' or 'create' steps." + CR;
        ShowText(text, vbOKOnly);
        return;
    }
    if (geGammaTestMode == 1 && !IntensityRowsFitTheTable())
        return;
    if (!IsGeneratorReadyOrSay())
        return;
    // The run always starts on white (colour 0). Single-colour types switch to their colour while
    // the heading is written.
    iGammaTestColor = 0;
    btnSetColor_Click(0);
    // These are copied before the preparation, so the heading and the summary use the graph mode,
    // notes and cal file name in force at the start.
    SnapshotGammaTestSettings();
    if (!PrepareGammaTest())
        return;
    // The steps in the data match the chosen count from here on; WriteGammaListHeadingAndStart may
    // still lower it by one.
    glngGammaStepsInData = glngNumberOfGammaSteps;
    BeginGammaTestPass();
}

void frmMeasGamma::SnapshotGammaTestSettings()
{
    geGammaDataxy_uv_mode = geCurrentCIExy_uv_ab_graph_mode;
    strUserGraphNotes = textUserGraphNotes->text();
    gstrGammaCalFileName = gstrCalFileName;
}

// Shared by the run, test and compare buttons. It stops live measuring, checks the generator
// again, clears the list and the Y arrays, and offers Stop. It returns false when no matrix is
// loaded (after asking the main form to restart) or when the generator is not ready.
bool frmMeasGamma::PrepareGammaTest()
{
    afrmMain& f = MainForm();
    f.TurnOffMeasurementProcess();
    if (!gbooMatrixLoaded) {
        f.RestartProgram();
        return false;
    }
    if (!IsGeneratorReadyOrSay())
        return false;
    QFont font = labelExternalVidSelected->font();
    font.setPointSize(9);
    font.setBold(false);
    labelExternalVidSelected->setFont(font);
    labelExternalVidSelected->setText("Video Commands for the Test are being sent to the " + GetPatGenName(geVideoSource)
                                      + " Pattern Generator");
    // The intensity row and repeat counters are reset on every start, whatever the mode.
    lngIntensityRow = 0;
    lngIntensityRepeatsLeft = gintNumberOfIntensityTestRepeats;
    lstGammaData->clear();
    ClearGammaYArrays();
    if (geGammaTestMode == 1)
        PrepareIntensityTest();
    ShowRunOrStopOffered(true);
    return true;
}

// Called once per colour pass. It resets the per-step counters but not the list, so the passes of
// one run append to one log.
void frmMeasGamma::BeginGammaTestPass()
{
    frameGammaSetup->hide();
    lstGammaData->show();
    CmbNoGammaSteps->show();
    lngGammaStepIndex = 0;
    iGammaReadingCount = 0;
    // The reply count starts at 1 here but at 0 after each stored step, so the first step allows
    // one reply fewer before 'Too many tries'.
    iGammaReplyCount = 1;
    // The default is four averaged readings; the first kept reading of each step may raise this to
    // 8.
    iGammaReadingsToAverage = 4;
    // A pass starts at the top level, the maximum minus one: 255 for 256 levels.
    iGammaVideoLevel = giMaxVideoLevel - 1;
    ApplyFirstVideoLevelOfPass();
    textGammaY->clear();
    if (geGammaTestMode == 1 && booIntensityStopped) {
        ShowRunOrStopOffered(false);
        return;   // the manual prompt of the begin level was cancelled
    }
    booGammaTestRunning = true;
    if (geGammaTestMode == 1)
        RequestIntensityReading();
    else
        WriteGammaListHeadingAndStart();
}

void frmMeasGamma::ApplyFirstVideoLevelOfPass()
{
    // The intensity test starts at its own begin level instead of the top level.
    if (geGammaTestMode == 1) {
        iIntensityVideoLevel = gintVideoIntensityTestBegin;
        SetTestVideoLevel(iIntensityVideoLevel);
        return;
    }
    // A manual generator gets its first prompt with the first reply.
    if (geVideoSource != 1)
        SetTestVideoLevel(iGammaVideoLevel);
}

void frmMeasGamma::WriteGammaListHeadingAndStart()
{
    const long type = geGammaRunAndGraph4ColorsOrWhiteAndRGBpct;
    // For a single-colour type, a colour index above type minus 1 means the field is done.
    // FinishGammaTestPass sets colour 4 to get here, and setting 3 makes the finish write the
    // summary instead of starting another pass.
    if (IsSingleColorTest()) {
        const int limit = int(type) - 1;
        if (iGammaTestColor > limit) {
            iGammaTestColor = 3;
            FinishGammaTestPass();
            return;
        }
    }
    switch (iGammaTestColor) {
    case 0: {
        AddLine(geGammaTestMode == 2 ? "Gamut Test" : "Gamma Test");
        const QDateTime now = CurrentDateTime();
        AddLine("Date:" + MediumDate(now) + "   " + MediumTime(now) + "  Note: " + strUserGraphNotes);
        if (gbooShowRGBpercentInGammaList) {
            AddLine("R%,G%,B% in the following data list means");
            AddLine("  'percent of RG or B's White Spec, using the");
            AddLine("  ..Correction File RGB Matrix: " + gstrGammaCalFileName + "'");
        }
        AddLine("");
        // For a single colour, the title and date are written once. The function then calls itself
        // with the test colour set, so that field's heading follows and the recursion ends in its
        // case.
        if (IsSingleColorTest()) {
            iGammaTestColor = int(type) - 1;
            btnSetColor_Click(iGammaTestColor);
            WriteGammaListHeadingAndStart();
            return;
        }
        AddLine("White Field");
        break;
    }
    case 1: AddLine("Red Field"); break;
    case 2: AddLine("Green Field"); break;
    case 3: AddLine("Blue Field"); break;
    default: break;
    }
    // Mode 0 labels x and y, mode 1 labels u' and v', and any other mode leaves the label blank.
    const QString label = geGammaDataxy_uv_mode == 0 ? "x    y" : geGammaDataxy_uv_mode == 1 ? "u'   v'" : "";
    AddLine("Video  " + label + "      Y       " + (gbooShowRGBpercentInGammaList ? "R%     G%     B%" : "")
            + (gbooPrintTc_duvInGammaData ? " deg T      duv" : ""));
    // For video source 17, a step count equal to the level count is lowered by one.
    if (geVideoSource == 17 && glngGammaStepsInData == giMaxVideoLevel)
        --glngGammaStepsInData;
    // The last step index is inclusive: 8 steps give indices 0 to 8, which is nine levels. The
    // gamut test reads only index 0, the top level.
    lngGammaLastStepIndex = geGammaTestMode == 2 ? 0 : glngGammaStepsInData;
    if (gbooMakeGammaTargetLarge)
        ShowLargeTestTarget();
    SendGammaReadingCmd("N5");
}

// ---- readings ----

void frmMeasGamma::ProcessGammaReading()
{
    if (!IsPatGenCommPortOpenOrWarn()) {
        // A generator lost under the run has ended it already, with its own reason.
        if (booGammaTestRunning)
            EndGammaRunBecause(kGeneratorPortClosedReason);
        return;
    }
    // The limit is the averaging count plus the settling readings, so only the final reading of a
    // step is held back.
    if (iGammaReadingCount >= iGammaReadingsToAverage + SettlingReadings(iAddedGammaTestStabilityPause)
        && IsPatGenColourUnacknowledged()) {
        // The step's last reading waits, uncounted, until the generator has taken the level.
        SendGammaReadingCmd("N5");
        return;
    }
    // Each reply, counted or not, uses one try, including invalid replies and replies whose error
    // byte is not '0'.
    if (++iGammaReplyCount > kMostRepliesPerStep) {
        ShowText("Too many tries, did not get Data", vbOKOnly);
        EndGammaRunBecause("the colorimeter gave no usable reading");
        return;
    }
    // A reading counts only if the reply is valid and its error byte is '0'. Even so, an
    // error-byte reading has already been parsed and shown.
    const bool counted = [this] {
        if (!IsColorimeterResponseValid())
            return false;
        ParseN5ReplyToXYZ_xyY(gstrAccumCommMsg[0]);
        MainForm().MatrixMultiplyAndPrintxyYToScreen();
        return gintErrByte == '0';
    }();
    if (!booGammaTestRunning)
        return;   // stopped while the reading was shown
    if (counted) {
        // E settling readings are dropped after the level is set. With no added pause and a source
        // outside 5 to 14, E is 0. Counted reading 0 sets the level, reading 1 is dropped, reading
        // 2 seeds the average, and readings 3 and 4 join it, so a step stores the mean of three
        // readings.
        const int E = SettlingReadings(iAddedGammaTestStabilityPause);
        const int C = iGammaReadingCount;
        if (C == 0) {
            SetTestVideoLevel(iGammaVideoLevel);
            if (!booGammaTestRunning)
                return;   // the manual prompt was cancelled
        }
        if (C == E + 2) {
            dblAvgX = gdou_cor_X;
            dblAvgY = gdou_cor_Y;
            dblAvgZ = gdou_cor_Z;
            // The first kept reading picks the averaging count: 8 for a dim field under the
            // matching settings, otherwise 4. With 8, readings 2 through 8 are averaged.
            iGammaReadingsToAverage =
                gdou_cor_Y < 10 && geXYZ_AveragingType == 2 && glngTimeBetweenGammaSteps == 0 ? 8 : 4;
        } else if (C > E + 2) {
            // This is a running mean, where k is the number of readings already in. At k = 2 the
            // new reading gets a weight of one third.
            const double k = C - E - 2;
            dblAvgX = (k * dblAvgX + gdou_cor_X) / (k + 1);
            dblAvgY = (k * dblAvgY + gdou_cor_Y) / (k + 1);
            dblAvgZ = (k * dblAvgZ + gdou_cor_Z) / (k + 1);
            textGammaY->setText(Grouped(dblAvgY, 2));
            txt_greyVal->setText(Str(iGammaVideoLevel));
            scrollWhite->setValue(iGammaVideoLevel);
        }
        ++iGammaReadingCount;
        // The count reaches averaging + 1 + E just after the last counted reading. The step is
        // then stored and the next level derived.
        if (iGammaReadingCount >= iGammaReadingsToAverage + 1 + E) {
            const long s = lngGammaStepIndex;
            const int c = iGammaTestColor;
            gGammaVidCnt[s] = iGammaVideoLevel;
            gXGammaVal[c][s] = dblAvgX;
            gYGammaVal[c][s] = dblAvgY;
            gZGammaVal[c][s] = dblAvgZ;
            // RGB% applies the cal matrix gD, entries 1 to 9 taken row by row, to the averaged X,
            // Y and Z.
            gRpctGammaVal[c][s] = gD[1] * dblAvgX + gD[2] * dblAvgY + gD[3] * dblAvgZ;
            gGpctGammaVal[c][s] = gD[4] * dblAvgX + gD[5] * dblAvgY + gD[6] * dblAvgZ;
            gBpctGammaVal[c][s] = gD[7] * dblAvgX + gD[8] * dblAvgY + gD[9] * dblAvgZ;
            const double sum = dblAvgX + dblAvgY + dblAvgZ;
            // Chromaticity is x = X/(X+Y+Z). For example, X 30, Y 32 and Z 38 give x 0.30 and y
            // 0.32. A sum of 0.01 or less gives 0 for both.
            double x = sum > 0.01 ? dblAvgX / sum : 0, y = sum > 0.01 ? dblAvgY / sum : 0;
            // With averaging type 2, every step after the first whose Y is under the threshold
            // logs 0,0. The threshold is 0.5, or the special minimum when that feature is on.
            if (s > 0 && geXYZ_AveragingType == 2) {
                const bool dark = gbooSpecialColorFeatureShow_xy_when_Y_is_point_one ? dblAvgY < gdouMinY_ForShowing_xy
                                                                                     : dblAvgY < 0.5;
                if (dark)
                    x = y = 0;
            }
            if (geGammaDataxy_uv_mode == 1) {
                const double u = Convert_xy_to_u(x, y), v = Convert_xy_to_v(x, y);
                x = u;
                y = v;
            }
            g_x_or_u_GammaVal[c][s] = x;
            g_y_or_v_GammaVal[c][s] = y;
            AddLine(StringTogetherPrintData(c, s));
            iGammaReadingCount = 0;
            lngGammaStepIndex = s + 1;
            // Next level, for a maximum of 256 and a step of 32: index 3 gives 255 - 96 = 159, and
            // index 8 gives -1, which the clamp raises to the scroll bar's minimum.
            const int level =
                (giMaxVideoLevel - 1) - int(std::nearbyint(float(lngGammaStepIndex) * sinGammaVideoStep));
            iGammaVideoLevel = std::max(level, scrollWhite->minimum());
            // A fresh try budget for the new level.
            iGammaReplyCount = 0;
        }
    }
    if (lngGammaStepIndex > lngGammaLastStepIndex) {
        AddLine("");
        FinishGammaTestPass();
        return;
    }
    // N6 is sent while the step before the last is being read, and while 8 readings are averaged
    // unless the time between steps is setting 2. Otherwise N5 is sent.
    const bool n6 = lngGammaStepIndex == lngGammaLastStepIndex - 1
                    || (iGammaReadingsToAverage > 4 && glngTimeBetweenGammaSteps != 2);
    SendGammaReadingCmd(n6 ? "N6" : "N5");
}

QString frmMeasGamma::StringTogetherPrintData(int c, long s)
{
    QString line;
    try {
        // Builds one log line for colour c, step s from the stored arrays. The chromaticity
        // columns print whatever xy or u'v' pair was stored.
        line += GammaLogVideoColumn(gGammaVidCnt[s]);
        const double x = g_x_or_u_GammaVal[c][s], y = g_y_or_v_GammaVal[c][s];
        line += GammaLogChromaticityColumns(x, y);
        line += GammaLogYColumn(gYGammaVal[c][s]);
        if (gbooShowRGBpercentInGammaList) {
            const double pct[3] = {gRpctGammaVal[c][s], gGpctGammaVal[c][s], gBpctGammaVal[c][s]};
            for (int i = 0; i < 3; ++i) {
                const double v = pct[i];
                // Padding keeps the columns aligned: 150 gets no blank, 45.3 gets one, 5.2 gets
                // two, and 0.5 gets two (under 100 and under 1).
                if (v < 100)
                    line += ' ';
                if (v > 1 && v < 10)
                    line += ' ';
                if (v < 1)
                    line += ' ';
                line += Fixed(v, 1) + (i < 2 ? "% " : "%   ");
            }
        }
        if (gbooPrintTc_duvInGammaData) {
            // Colour temperature and duv are always worked from xy, so a stored u'v' pair is
            // converted back first.
            double cx = x, cy = y;
            if (geGammaDataxy_uv_mode == 1) {
                cx = Convert_uv_to_x(x, y);
                cy = Convert_uv_to_y(x, y);
            }
            Convert_xy_to_CCT_duv(cx, cy);
            // A colour temperature of 0 from the conversion prints dashes in both columns.
            if (gvarCCT_DegK == 0)
                line += " ------    -------";
            else
                line += "  " + Fixed(std::floor((gvarCCT_DegK + 5) / 10) * 10, 0) + "    " + Fixed(gdou_duv, 3);
        }
    } catch (const std::exception&) {
        // A std::exception here is shown with its reason, and the line so far is returned ending
        // in ' error', so the run continues.
        ShowText(WithCaughtReason("error in function StringTogetherPrintData. Color No: " + QString::number(c) + ", Data No: "
                     + QString::number(s)),
                 vbOKOnly);
        line += " error";
    }
    return line;
}

// ---- end of a pass, end of the test ----

void frmMeasGamma::FinishGammaTestPass()
{
    const long type = geGammaRunAndGraph4ColorsOrWhiteAndRGBpct;
    // For type 1, each finished colour moves on to the next and starts a new pass. After blue (3),
    // it falls through to the summary. Type 4 already ends on colour 3 and goes straight to the
    // summary.
    if (type != 0 && iGammaTestColor < 3) {
        if (type == 1) {
            ++iGammaTestColor;
            btnSetColor_Click(iGammaTestColor);
            BeginGammaTestPass();
            return;
        }
        // For red-only or green-only runs, colour 4 makes BeginGammaTestPass's heading step call
        // back here with colour 3, which writes the summary and ends the run. The field's colour
        // and first level are then restored for display.
        if (type == 2 || type == 3) {
            scrollWhite->setValue(scrollWhite->maximum());
            booGammaTestRunning = false;
            scrollWhite_Change();
            iGammaTestColor = 4;
            BeginGammaTestPass();   // its heading step ends the test
            iGammaTestColor = int(type) - 1;
            ApplyFirstVideoLevelOfPass();
            return;
        }
    }
    if (geGammaTestMode == 2) {
        static const char* const names[5] = {"NTSC", "EBU", "xvYCC", "REC 709 235", "REC 709 255"};
        const QString name = geNTSC_EBU_GamutCompare >= 0 && geNTSC_EBU_GamutCompare <= 4
                                 ? names[geNTSC_EBU_GamutCompare] : "";
        // Overlap is worked before the total line because the total ratio is read after this call.
        const double overlap = TellMeTheGamutForTheCurrentNTSC_EBU_setting();
        AddLine(name + " Overlap Gamut Value:  " + Fixed(overlap, 1) + "%");
        AddLine(name + " Total Gamut Value:  " + Fixed(gdouTotalGamutRatio * 100, 1) + "%");
    } else {
        DetermineVESA_gammaFactor_fromgYGammaVal_and_gGammaVidCnt_array();
        AddLine("Number of Measurement Points:" + Str(glngGammaStepsInData));
        AddLine("Threshold Video Value for inclusion in the Gamma Calcs:" + Str(glngGammaThresholdVidCnt));
        AddLine("Number of Measurement Points in Gamma Calcs:" + Str(intGammaFitPoints));
        AddLine("Y Gamma of White Field: " + Fixed(gYGamma[0], 2));
        if (gbooShowRGBpercentInGammaList) {
            AddLine("R% Gamma of White Field: " + Fixed(gRpctGamma, 2));
            AddLine("G% Gamma of White Field: " + Fixed(gGpctGamma, 2));
            AddLine("B% Gamma of White Field: " + Fixed(gBpctGamma, 2));
        }
        static const char* const fields[4] = {"", "Red", "Green", "Blue"};
        // Colour fields whose gamma is 0 or less get no line.
        for (int c = 1; c <= 3; ++c)
            if (gYGamma[c] > 0)
                AddLine(QStringLiteral("Y Gamma of %1 Field: ").arg(fields[c]) + Fixed(gYGamma[c], 2));
    }
    EndGammaTestRun();
    if (gbooQuickGammaView)
        ShowQuickGammaView();
}

void frmMeasGamma::EndGammaTestRun()
{
    // Colour returns to white and the level to maximum, except when a single-colour gamma run
    // ends; that field stays shown.
    if (geGammaTestMode == 1 || !IsSingleColorTest()) {
        iGammaTestColor = 0;
        scrollWhite->setValue(scrollWhite->maximum());
        btnSetColor_Click(0);
    }
    MainForm().txtPassNoPass->clear();
    UnlockGraphAndColorButtons();
    StopGammaTest();   // live measuring goes on from here
    QFont font = labelExternalVidSelected->font();
    font.setPointSize(16);
    font.setBold(true);
    labelExternalVidSelected->setFont(font);
    labelExternalVidSelected->setText("Test Completed.");
}

void frmMeasGamma::StopGammaTest()
{
    EndGammaRunControls();
    MainForm().MeasureButtonActivated();
}

void frmMeasGamma::EndGammaRunControls()
{
    CloseGraphPanel();
    RestoreNormalWindowSize();
    RestoreTargetPosition();
    // The stopped flag and the timer stop also halt an intensity test that is waiting between
    // readings.
    booIntensityStopped = true;
    tmrIntensityTestDelay->stop();   // a reply held back is not taken any more
    booGammaTestRunning = false;
    textGammaY->clear();
    UnlockColorButtons();
    ShowRunOrStopOffered(false);
}

void frmMeasGamma::ShowRunOrStopOffered(bool running)
{
    btnRunGammaRGBW->setEnabled(!running);
    btnStopGammaTest->setEnabled(running);
}

bool frmMeasGamma::RunEndedByTheLink(const QString& why)
{
    frmMeasGamma* w = Instance();
    // Returns true only when a running test was ended by the given reason.
    if (!w || !gbooFrmMeasGammaOpen || !w->booGammaTestRunning)
        return false;
    w->EndGammaRunBecause(why);
    return true;
}

void frmMeasGamma::EndGammaRunBecause(const QString& why)
{
    // Measuring is not restarted: the head it would ask is the one that failed.
    UnlockGraphAndColorButtons();
    EndGammaRunControls();
    QFont font = labelExternalVidSelected->font();
    font.setPointSize(9);
    font.setBold(true);
    labelExternalVidSelected->setFont(font);
    labelExternalVidSelected->setText("Test stopped: " + why + ".");
}

// ---- results ----

void frmMeasGamma::DetermineVESA_gammaFactor_fromgYGammaVal_and_gGammaVidCnt_array()
{
    CalculateGammaFromIntensityData(geGammaRunAndGraph4ColorsOrWhiteAndRGBpct);
}

double frmMeasGamma::TellMeTheGamutForTheCurrentNTSC_EBU_setting()
{
    TrianglePairCoords X{}, Y{};
    // Only step 0 of red, green and blue is used. They go in at indexes 4 to 6 of the coordinate
    // pairs, and the lower entries stay value-initialised.
    for (int c = 1; c <= 3; ++c) {
        X[3 + c] = g_x_or_u_GammaVal[c][0];
        Y[3 + c] = g_y_or_v_GammaVal[c][0];
    }
    // The fraction returned is scaled to a percent: 0.723 becomes 72.3.
    const double percent = CalcGamutOverlapPercent(geNTSC_EBU_GamutCompare, X, Y, geGammaDataxy_uv_mode) * 100;
    LoadGamutTriangleFor_geNTSC_EBU_GamutCompare(geNTSC_EBU_GamutCompare);
    return percent;
}

void frmMeasGamma::btnTestGamma_Click()
{
    // Unlike the run button, this needs no reply from the head; only PrepareGammaTest's matrix and
    // generator checks apply.
    if (!PrepareGammaTest())
        return;
    SnapshotGammaTestSettings();
    // A fixed data set whose four fields share one gamma.
    static constexpr double kVideo[9] = {255, 219, 182, 146, 109, 73, 36, 0, 0};
    static constexpr double kWhiteY[9] = {106, 81.3, 55.6, 33.6, 17.4, 7.14, 1.68, 0.084, 0.084};
    static constexpr double kX[4] = {0.333, 0.59311, 0.21, 0.14}, kY[4] = {0.333, 0.29373, 0.71, 0.08};
    // 8 steps means indices 0 to 8, the nine entries of each table.
    glngGammaStepsInData = 8;
    for (int s = 0; s <= 8; ++s) {
        gGammaVidCnt[s] = kVideo[s];
        gYGammaVal[0][s] = kWhiteY[s];
        for (int c = 0; c < 4; ++c) {
            double x = kX[c], y = kY[c];
            if (geGammaDataxy_uv_mode == 1) {
                const double u = Convert_xy_to_u(x, y), v = Convert_xy_to_v(x, y);
                x = u;
                y = v;
            }
            g_x_or_u_GammaVal[c][s] = x;
            g_y_or_v_GammaVal[c][s] = y;
        }
    }
    for (int c = 0; c < 4; ++c) {
        for (int s = 0; s <= 8; ++s) {
            gYGammaVal[c][s] = gYGammaVal[0][s] + 7;
            gRpctGammaVal[c][s] = gYGammaVal[0][s] + 12;
            gGpctGammaVal[c][s] = gYGammaVal[0][s] + 15;
            gBpctGammaVal[c][s] = gYGammaVal[0][s] + 3;
        }
    }
    // Gammas are calculated and the controls released without writing a summary to the list.
    DetermineVESA_gammaFactor_fromgYGammaVal_and_gGammaVidCnt_array();
    UnlockGraphAndColorButtons();
    StopGammaTest();
}

void frmMeasGamma::btnNTSC_Compare_Click()
{
    ShowText("THIS IS JUST A TROUBLESHOOTING BUTTON, IS IT NOT?", vbOKOnly);
    if (!gbooStartupStringReceived || !gbooMatrixLoaded) {
        ShowText("The colorimeter is not communicating on a comm port." + CR
                     + "Please Check Connections, go back to the main form, and select the comm port.",
                 vbOKOnly);
        return;
    }
    // Forcing type 1 makes FinishGammaTestPass advance the colour after each pass.
    geGammaRunAndGraph4ColorsOrWhiteAndRGBpct = 1;
    iGammaTestColor = 1;
    btnSetColor[1]->setChecked(true);
    btnSetColor_Click(1);
    if (!PrepareGammaTest())
        return;
    // Outside the gamut mode, one step gives the last index 1: the top level and one step below
    // it.
    glngGammaStepsInData = 1;
    BeginGammaTestPass();   // the red pass, then green and blue
}
