/*
 * Runs each head's flicker stream. The wait timer's step asks the main head for "T2" frames.
 * ParseFFTString checks each frame and passes head 0's embedded reading to the main window. It
 * then slides the frame's 32 samples into the head's window and turns the window into a corrected
 * magnitude spectrum. A change of measuring range reloads the head's correction group and starts a
 * countdown of frames while the window still holds old-range samples.
 */
#include "flicker/modFFT_run.h"

#include "flicker/frmFlickerSigmaTest.h"
#include "flicker/modEIAJ_initialize.h"
#include "flicker/modFFTcal.h"
#include "flicker/modFFT_transform.h"
#include "flicker/modFFT_run_graph.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"

#include <QGroupBox>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kTwipsPerPixel = 15;   // the graph works in the picture box's twips
constexpr int kFrameErrorByte = 40;
constexpr int kFrameRangeByte = 34;

// Byte at a 1-based position of a frame; nothing past its end is ever read.
int FrameByte(const QByteArray& frame, int pos)
{
    // Throwing instead of reading keeps a short frame from being read past its end; the callers
    // here check the length first or catch it.
    if (pos < 1 || pos > frame.size())
        throw std::out_of_range("flicker frame too short");
    return static_cast<unsigned char>(frame.at(pos - 1));
}

bool ValidHead(int head) { return head >= 0 && head < kFlickerHeads; }

} // namespace

void CorrectAndDiscountFlickerMagnitudes(int h)
{
    if (!ValidHead(h))
        return;
    const int n = FlickerWindowSize();
    const float step = 256.0f / float(n);
    auto& mag = gdouFlickerMagnitude[h];
    // Bin i lies at (i - 1) x 256 / N Hz, and k is that frequency plus 1, rounded down, matching
    // the roll-off table's layout. At N = 128 bin 2 is 2 Hz and takes k = 3; at N = 512 bins 2 and
    // 3 take k = 1 and 2; k never passes 128.
    for (int i = 1; i <= n / 2; ++i) {
        const int k = int(float(i - 1) * step + 1);
        mag[i] *= gdouUndampingFactor[h][k];
        if (gbooFFT_Rolloff_On)
            mag[i] *= gdouFFT_RolloffArray[k];
    }
}

int FlickerWindowSize()
{
    // Any other stored length, 0 included, falls back to 256, so loops sized by the window stay
    // inside the 512-entry rows.
    switch (gintFlickerSampleSize) {
    case 32: case 64: case 128: case 256: case 512:
        return gintFlickerSampleSize;
    default:
        return 256;
    }
}

int FlickerSpeedOption(int windowSize)
{
    // Only the first four lengths are searched: 128 gives option 7, while 32 and an unknown length
    // such as 100 both give option 9.
    for (int k = 0; k < int(kFlickerSpeedSizes.size()) - 1; ++k)
        if (kFlickerSpeedSizes[k] == windowSize)
            return kFirstFlickerSpeedOption + k;
    return kFirstFlickerSpeedOption + int(kFlickerSpeedSizes.size()) - 1;
}

double FlickerGraphTextScale() { return std::max(gsinSizeFactor, 1.0); }

void SetFlickerGraphGeometry(double widthTwips, double heightTwips, double labelWidth)
{
    // The margins hold the graph's texts, whose font grows with the window; the left one
    // also takes the widest scale label.
    const long margin = std::lround(300 * FlickerGraphTextScale());
    // Example: at a size factor of 1.5 the margin is 450 twips, and a 500-twip label pushes the
    // left edge to 560. glngFFT_GraphRight is an x coordinate, not a width.
    glngFFT_GraphLeft = std::max(margin, long(std::ceil(labelWidth)) + 60);
    glngFFT_GraphTop = margin;
    glngFFT_GraphRight = long(widthTwips) - 100;
    glngFFT_GraphHeight = long(heightTwips) - glngFFT_GraphTop - margin;
}

void InitFlickerGraphGeometry()
{
    const QWidget* pic = MainForm().picFFT;
    SetFlickerGraphGeometry(pic->width() * kTwipsPerPixel, pic->height() * kTwipsPerPixel,
                            FlickerScaleLabelWidth(pic->font()));
    // A running calibration is kept only while the calibration window is loaded.
    if (!gbooCalSignalInput)
        gbooFFTcalModeRunning = false;
    gbooUseFlickerCal = true;
    gintFFT_GraphLastBin = 101;
}

void ResetFFTDataAndScheduleRun()
{
    gbooFlickerRunning = false;
    gbooContinuousMeasure = false;
    gbooWaitingForClmtrReply = false;
    SendStopCmdToColorimeter();
    gintFlickerRangeLastUsed[0] = 0;   // the first frame then counts as a range change
    gintPP_FlickerAverageCount = 0;
    gsinTestSignalSweep = 0;
    for (int n = 1; n <= 256; ++n) {
        gdouFlickerSamples[0][n] = 0;
        gdouFlickerFFTWork[0][n] = 0;
    }
    for (int i = 1; i <= FlickerWindowSize() / 2; ++i)
        gdouFlickerMagnitude[0][i] = 0;
    // Without the correction arrays, step 1 first fetches the correction ranges; with them, step 0
    // requests frames at once.
    geFFT_TimerStep = gbooFFT_CalArraysLoaded ? 0 : 1;
    MainForm().tmrWaitThenRunFFTsubroutine->start();
}

void RequestFlickerFrame()
{
    afrmMain& f = MainForm();
    f.TurnOffAllTimers();
    f.PurgeMScommColormtr1Input_buffer();
    gstrAccumFlickerMsg[0].clear();
    gstrAccumCommMsg[0].clear();
    gbooFlickerRunning = true;
    SendCmdToColorimeterAndSetResponseCascade("T2", kFlickerFrameLen, 44);
}

void RunScheduledFFTStep()
{
    // Any other step, such as the initial 2, does nothing.
    if (geFFT_TimerStep == 0)
        RequestFlickerFrame();
    else if (geFFT_TimerStep == 1)
        RequestFFTRatiosFromHead();
}

bool VerifygBstrFFTString(const QByteArray& frame)
{
    try {
        // A longer frame passes if its markers sit at 1, 4 and 43; the length check also keeps
        // FrameByte from throwing here.
        if (frame.size() < kFlickerFrameLen)
            return false;
        return FrameByte(frame, 1) == 'T' && FrameByte(frame, 4) == '2' && FrameByte(frame, 43) == '>';
    } catch (...) {
        ShowText(WithCaughtReason("error in VerifygBstrFFTString"), vbOKOnly);
        return false;
    }
}

int FlickerFrameStart(const QByteArray& bytes)
{
    // A marker position past the end counts as a match, so a frame cut off by the buffer's end
    // still gives its start. Example: in "abTcd" the 'T' at offset 2 is returned. Offsets here are
    // 0-based, unlike FrameByte's.
    const auto holds = [&bytes](qsizetype at, char marker) { return at >= bytes.size() || bytes.at(at) == marker; };
    for (qsizetype at = 0; at < bytes.size(); ++at)
        if (bytes.at(at) == 'T' && holds(at + 3, '2') && holds(at + 42, '>'))
            return int(at);
    return int(bytes.size());
}

QByteArray Parse_NcmdReplyFromFFTstr(const QByteArray& frame, int /*head*/)
{
    try {
        // Takes 13 bytes, every third from 7 to 43, so with "T2" the reply is 15 bytes, ending in
        // the frame's '>' marker.
        QByteArray reply("T2");
        for (int pos = 7; pos <= 43; pos += 3)
            reply.append(char(FrameByte(frame, pos)));
        return reply;
    } catch (...) {
        ShowText(WithCaughtReason("Error in sub Parse_NcmdReplyFromFFTstr"), vbOKOnly);
        return {};
    }
}

void TakeFlickerFrameSamples(const QByteArray& frame, int h)
{
    if (!ValidHead(h) || frame.size() < kFlickerFrameLen)
        throw std::out_of_range("flicker frame");
    const int n = FlickerWindowSize();
    FlickerSampleRow& s = gdouFlickerSamples[h];
    // Drops the oldest 32 samples; at N = 32 nothing slides and the frame replaces the whole
    // window.
    for (int i = 1; i <= n - kFlickerFrameSamples; ++i)
        s[i] = s[i + kFlickerFrameSamples];
    glngFlickerMaxCount = 0;
    gbooFlickerRangeSaturated = false;
    for (int j = 1; j <= kFlickerFrameSamples; ++j) {
        // Sample j is big-endian in bytes 3j - 1 and 3j: 0x12, 0x34 give 4660. The maximum covers
        // this frame only.
        const long c = 256L * FrameByte(frame, 3 * j - 1) + FrameByte(frame, 3 * j);
        glngFlickerMaxCount = std::max(glngFlickerMaxCount, c);
        s[n - kFlickerFrameSamples + j] = double(c);
    }
    if (glngFlickerMaxCount > kFlickerSaturationCount)
        gbooFlickerRangeSaturated = true;
    if (gbooFlickerSigmaTestOpen)
        AddFlickerTo_gDouFlickerBoxcar_and_MaybeCalculateSigma();
}

void ParseFFTString(const QByteArray& frame, int h)
{
    // Cleared first, so any early return or exception leaves it false.
    gbooFFTStringParsedOK = false;
    try {
        if (!ValidHead(h))
            throw std::out_of_range("flicker head");
        if (!VerifygBstrFFTString(frame)) {
            // On the main head a bad frame restarts the cycle; other heads only get a message, and
            // nothing restarts them.
            if (h == 0) {
                PrintOnFlickerGraph(glngFFT_GraphLeft + 0.1 * glngFFT_GraphRight,
                                    glngFFT_GraphTop + 0.1 * glngFFT_GraphHeight, "DATA PARSING FAILURE");
                ResetFFTDataAndScheduleRun();
            } else {
                ShowText("multi colorimeter has experienced a parsing data failure on area " + QString::number(h)
                             + "\rthe remaining string length is " + QString::number(gstrAccumFlickerMsg[h].size() / 2)
                             + "\rits flicker stream is stopped: press Run to start it again.",
                         vbOKOnly);
            }
            return;
        }
        // Only the main head's frames carry the main window's reading; the station's heads
        // must not feed its display or its low-light history.
        if (h == 0) {
            const QByteArray reply = Parse_NcmdReplyFromFFTstr(frame, h);
            ParseN5ReplyToXYZ_xyY(reply);
            MainForm().MatrixMultiplyAndPrintxyYToScreen();
        }

        const int e = FrameByte(frame, kFrameErrorByte);
        // Forces the range-change step below unless the range read is itself 100.
        if (e != '0' && e != 'L')
            gintFlickerRangeLastUsed[h] = 100;
        gintClmtrRange[h] = GetRangeFromStatusByte(FrameByte(frame, kFrameRangeByte));
        if (h != 0 && gbooFFTcalModeRunning)
            ShowText("odd FFT calibr error", vbOKOnly);
        if (h == 0 && e == 'L') {
            ShowAimingLightsOnWarning();
        } else if (h == 0) {
            MainForm().frmQ10LightsErr->hide();
            gbooAimingLightsWarningShown = false;
        }
        TakeFlickerFrameSamples(frame, h);

        const int n = FlickerWindowSize();
        // Copies the head's 128 factors from the range's group and sets the countdown to the
        // frames the window holds, then decrements it at once. At N = 256 it starts at 8 and is
        // left at 7, reaching 0 when the window holds only new-range samples.
        if (gintClmtrRange[h] != gintFlickerRangeLastUsed[h]) {
            gintFlickerRangeLastUsed[h] = gintClmtrRange[h];
            const FFTCalTable& group = gdouFFTCalRangeArray[h][FlickerCorrectionGroup(gintClmtrRange[h])];
            for (int k = 1; k <= 128; ++k)
                gdouUndampingFactor[h][k] = group[k];
            gintFlickerRangeChangeCountdown[h] = n / kFlickerFrameSamples;
        }
        if (gintFlickerRangeChangeCountdown[h] > 0)
            --gintFlickerRangeChangeCountdown[h];

        if (geFlickerTestSignal != 0)
            InjectFlickerTestSignal(h);
        WindowAndTransformFlickerSamples(h);
        if (gbooUseFlickerCal)
            CorrectAndDiscountFlickerMagnitudes(h);
        if (gbooFlickerSmoothingOn)
            SmoothFlickerMagnitudes(h);
        // Reached only when no step threw.
        gbooFFTStringParsedOK = true;
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine ParseFFTString"), vbOKOnly);
    }
}
