/*
 * Turns the head's flicker correction words into per-Hz factor tables and back, and runs the two
 * link chains that move them. Each 128-byte group decodes into factors at odd indexes; the even
 * indexes are interpolated, and FinishFFTCalGroup then repairs the table. The fetch chain sends
 * T4, then each Got handler checks its reply, loads one group and sends the next command, the last
 * one marking the tables loaded. The store chain starts at SendT7_FlickerCalRatios, and each later
 * send first confirms the previous reply through RangeStored, sharing g_ratioStoreRunning and
 * g_rangesStored with the stop report.
 */
#include "flicker/modFFTcal.h"

#include "calfiles/modFlashWriteFrame.h"
#include "flicker/frmFFTcal.h"
#include "platform/CaughtReason.h"

#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "platform/DesktopMark.h"
#include "link/modCommCode.h"
#include "link/modDeviceStore.h"
#include "link/modParse_xyy.h"

#include <QLocale>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kRangeReplyLen = 133;   // echo, 128 bytes of group, "<", error byte, ">"

QString Decimals8(double v) { return QLocale().toString(v, 'f', 8); }

bool ValidHead(int head) { return head >= 0 && head < kFlickerHeads; }

} // namespace

int FlickerCorrectionGroup(int range)
{
    if (range == 1 || range == 2)
        return 0;
    if (range == 3 || range == 4)
        return 1;
    return 2;
}

FFTCalTable DecodeFFTCalGroup(const QByteArray& group)
{
    FFTCalTable v{};
    // Word m (byte 2m high, byte 2m+1 low) becomes the factor 32768 / word at index 2m+1: bytes
    // 128, 0 give factor 1, and bytes 0, 128 give 256. A zero word, or one past the end of a short
    // group, is taken as 1e-7 so the division stays finite.
    for (int m = 0; m < 64; ++m) {
        const int hi = 2 * m, lo = 2 * m + 1;
        double w = lo < group.size()
            ? 256.0 * static_cast<unsigned char>(group.at(hi)) + static_cast<unsigned char>(group.at(lo))
            : 0.0;
        if (w == 0)
            w = 1e-7;
        v[2 * m + 1] = (1 / w) * 256 * 128;
    }
    // Index 0 copies index 1, and each even index 2..126 is the mean of its odd neighbours; index
    // 128 is set in FinishFFTCalGroup.
    v[0] = v[1];
    for (int k = 1; k <= 125; k += 2)
        v[k + 1] = (v[k] + v[k + 2]) / 2;
    FinishFFTCalGroup(v);
    return v;
}

void FinishFFTCalGroup(FFTCalTable& v)
{
    // The heads' tables often carry a kink near 100 Hz: continue the line through 98 and 99 Hz.
    const double p = 2 * v[99] - v[98];
    // Example: v[98] = 40 and v[99] = 42 give p = 44; a v[100] of 50 is 14% off, so v[100] becomes
    // 44 and v[101] 46. Within 2%, or with p = 0, nothing changes.
    if (p != 0 && std::fabs((v[100] - p) / p) > 0.02) {
        v[100] = p;
        v[101] = 2 * p - v[99];
    }
    // A factor below 1 at index 102 zeroes everything from 102 up, and the top entry then copies
    // index 127, which is 0 in that case.
    if (v[102] < 1)
        for (int k = 102; k <= kFFTCalTop; ++k)
            v[k] = 0;
    v[kFFTCalTop] = v[kFFTCalTop - 1];
}

void ClearFFTCalRangeArrays()
{
    for (FFTCalTable& t : gdouFFTCalRangeArray[0])
        for (int k = 1; k <= kFFTCalTop; ++k)
            t[k] = 0;
}

bool IsAccumTimerStillOn()
{
    QTimer* t = MainForm().tmrAccumCommMsg;
    if (!t->isActive())
        return false;
    ShowText("the accum timer was still on", vbOKOnly);
    t->stop();
    return true;
}

bool LoadThisStartupBStringToFFTCalRange(const QByteArray& block, int head)
{
    try {
        if (IsAccumTimerStillOn())
            return false;
        // The timer check runs first and stops the timer, and the length is checked only after it.
        // A bad head throws into the catch below, which shows a message and returns false.
        if (block.size() != kFFTCalBlockBytes) {
            ShowText("string length is not 384", vbOKOnly);
            return false;
        }
        if (!ValidHead(head))
            throw std::out_of_range("head");
        // Bytes 0..127 are group 0, 128..255 group 1 and 256..383 group 2.
        for (int g = 0; g < 3; ++g)
            gdouFFTCalRangeArray[head][g] = DecodeFFTCalGroup(block.mid(kFFTCalGroupBytes * g, kFFTCalGroupBytes));
        return true;
    } catch (...) {
        ShowText(WithCaughtReason("error in sub LoadThisStartupBStringToFFTCalRange"), vbOKOnly);
    }
    return false;
}

void LoadThisBStringToFFTCalRange(const QByteArray& group, int range)
{
    try {
        ShowText("re-write to use startup string instead of three FFT string gets.", vbOKOnly);
        if (IsAccumTimerStillOn())
            return;
        if (group.size() != kFFTCalGroupBytes) {
            ShowText("string length is not 128", vbOKOnly);
            return;
        }
        // Range 2 gives group 0, range 4 group 1, and every other value group 2.
        const int g = range == 2 ? 0 : range == 4 ? 1 : 2;
        gdouFFTCalRangeArray[0][g] = DecodeFFTCalGroup(group);
    } catch (...) {
        ShowText(WithCaughtReason("error in sub LoadThisBStringToFFTCalRange"), vbOKOnly);
    }
}

bool VerifyFFTCalArrays(int head)
{
    if (!ValidHead(head))
        return false;
    QString report;
    for (int g = 0; g < 3; ++g) {
        const FFTCalTable& v = gdouFFTCalRangeArray[head][g];
        const QString ranges = QString::number(2 * g + 1) + ListSeparator() + QString::number(2 * g + 2);
        // Each group gets three checks: the first factor must be exactly 1, the factor at index 99
        // must lie within 25..150, and no step from 2 to 99 may fall by 1% or more (100 then 99.5
        // passes, 100 then 99 fails). Every failure goes into one message.
        if (v[1] != 1.0)
            report += "The First Value of the FFT array, Range# " + ranges + " is " + Decimals8(v[1]) + "\r";
        if (v[99] < 25 || v[99] > 150)
            report += "The Last Value of the FFT array, Range# " + ranges + " is " + Decimals8(v[99]) + "\r";
        bool monotonic = true;
        for (int k = 2; k <= 99; ++k)
            if (0.99 * v[k - 1] >= v[k])
                monotonic = false;
        if (!monotonic)
            report += "FFT array # " + QString::number(g) + " is not Monotonic.\r";
    }
    if (report.isEmpty())
        return true;
    if (!gbooCalSignalInput)
        report = "The FFT array loaded from the colorimeter is not yet correct.\r\r" + report;
    ShowText(report, vbOKOnly, QStringLiteral("FFT array From Probe Load Error"));
    return false;
}

void ShowFFTcalStatus(const QString& text)
{
    // Does nothing while the calibration window is not open.
    if (frmFFTcal* w = frmFFTcal::Instance())
        w->Text8->setText(text);
}

void RequestFFTRatiosFromHead()
{
    ShowText("why do this, when you can get all three fft strings from the startup string?", vbOKOnly);
    // The flag drops before either branch, so it stays false until GotFFTCalRange3_LoadAll sets
    // it, including when the request is refused.
    gbooFFT_CalArraysLoaded = false;
    if (!gbooFlickerRunning && !gbooContinuousMeasure) {
        ClearFFTCalRangeArrays();
        // Reply step 49; GotFFTCalRange1_RequestNext then sends T5 at step 50, and
        // GotFFTCalRange2_RequestNext sends T6 at step 51.
        SendCmdToColorimeterAndSetResponseCascade("T4", kRangeReplyLen, 49);
        ShowFFTcalStatus("sending T4");
        return;
    }
    // While measuring, only a one-byte C0 exchange goes out at step 52, and the tables are left as
    // they are.
    SendCmdToColorimeterAndSetResponseCascade("C0", 1, 52);
    ShowText("Get Ratios from probe?  Turn off measurement routine first", vbOKOnly);
}

void TakeFFTCalRangeFromReply(int range)
{
    ShowText("do not need to do this.. get fft from startup string", vbOKOnly);
    // The group starts after the two-byte echo; with the three bytes "<", error and ">" that makes
    // the 133 bytes expected.
    LoadThisBStringToFFTCalRange(gstrAccumCommMsg[0].mid(2, kFFTCalGroupBytes), range);
}

namespace {
// A garbled reply must not pass for factors: the chain stops and the tables stay unloaded.
bool TakeValidFFTCalRangeReply(int range)
{
    if (!IsColorimeterResponseValid()) {
        ShowText("Comm Error in Getting the FFT correction array from the colorimeter.", vbOKOnly);
        return false;
    }
    TakeFFTCalRangeFromReply(range);
    return true;
}
} // namespace

void GotFFTCalRange1_RequestNext()
{
    // T4's reply carries range 2's group, T5's range 4's and T6's range 6's; a failed check ends
    // the chain here.
    if (!TakeValidFFTCalRangeReply(2))
        return;
    SendCmdToColorimeterAndSetResponseCascade("T5", kRangeReplyLen, 50);
    ShowFFTcalStatus("sending T5");
}

void GotFFTCalRange2_RequestNext()
{
    if (!TakeValidFFTCalRangeReply(4))
        return;
    SendCmdToColorimeterAndSetResponseCascade("T6", kRangeReplyLen, 51);
    ShowFFTcalStatus("sending T6");
}

void GotFFTCalRange3_LoadAll()
{
    if (!TakeValidFFTCalRangeReply(6))
        return;
    // Set only once the third group has loaded, after which the flicker data are reset and a run
    // is scheduled.
    gbooFFT_CalArraysLoaded = true;
    ShowFFTcalStatus("got all 3 fft matrices from probe");
    ResetFFTDataAndScheduleRun();
}

void SmoothFlickerCalRatioArray()
{
    auto& r = gdouFlickerCalRatio;
    std::array<double, kFFTCalTop + 1> t{};
    t[1] = r[1];
    // last stays at most 127, so r[k + 1] never passes index 128. With 128 samples last is 64, and
    // entries 65..100 come back from t as 0.
    const int last = std::min(gintFlickerSampleSize / 2, kFFTCalTop - 1);
    for (int k = 2; k <= last; ++k)
        t[k] = (r[k - 1] + 3 * r[k] + r[k + 1]) / 5;
    for (int k = 1; k <= 100; ++k)
        r[k] = t[k];
}

void StoreFlickerCalRatioForRange()
{
    for (int k = 1; k <= 100; ++k) {
        const double s = gdouFlickerSpectrum[k];
        // A bin without signal has no ratio: 0 is refused by the check before a store.
        gdouFlickerCalRatio[k] = s > 0 && std::isfinite(s) ? 1 / s : 0;
    }
    SmoothFlickerCalRatioArray();
    // Ranges 1, 3 and 5 are refused with a message, 2, 4 and 6 store into groups 0, 1 and 2 and
    // set their flag, and any other value stores nothing and shows nothing.
    const int r = gintClmtrRange[0];
    if (r == 1 || r == 3 || r == 5) {
        ShowText("Range Must be 2,4, or 6. No Array Value Stored.", vbOKOnly);
    } else if (r == 2 || r == 4 || r == 6) {
        FFTCalTable& group = gdouFFTCalRangeArray[0][FlickerCorrectionGroup(r)];
        for (int k = 1; k <= 100; ++k)
            group[k] = gdouFlickerCalRatio[k];
        (r == 2 ? gbooGotFlickerCalRange2 : r == 4 ? gbooGotFlickerCalRange4 : gbooGotFlickerCalRange6) = true;
        if (frmFFTcal* w = frmFFTcal::Instance())
            w->ShowGotRange(r);
    }
    gintFlickerRangeLastUsed[0] = 100;
    // The grab ends either way; correction use is switched on through the window's own option when
    // the window is open, and through the flag otherwise.
    gbooGrabOneFlickerCalRatio = false;
    if (frmFFTcal* w = frmFFTcal::Instance())
        w->SelectUseFlickerCal(true);
    else
        gbooUseFlickerCal = true;
}

QByteArray BuildFlickerCalRatioString(int range)
{
    const FFTCalTable& group = gdouFFTCalRangeArray[0][FlickerCorrectionGroup(range)];
    QByteArray data;
    // Reverses the decode for odd indexes 1..127: factor 1 gives 32768 (bytes 128, 0) and factor 4
    // gives 8192 (bytes 32, 0). A zero factor, or any factor of 0.5 or less, tops out at 65535; a
    // negative or NaN factor gives 0.
    for (int k = 1; k <= 127; k += 2) {
        const double f = group[k] == 0 ? 0.0000001 : group[k];
        const double w = std::floor((1 / f) * 256 * 128 + 0.5);
        // A word holds 0..65535; a negative or huge quotient takes the nearer end.
        const int word = !(w > 0) ? 0 : w > 65535 ? 65535 : int(w);
        data.append(char(word / 256));
        data.append(char(word % 256));
    }
    return data;
}

QByteArray PackFlickerCalRatioBytes(const QByteArray& data) { return FrameRecordForFlashWrite(data); }

void StoreAllFlickerCalRatiosToHead()
{
    // The status reads "not sent" first, and every refusal below leaves it that way. The checks
    // run in order: the tables, no measurement running, the reply timer idle (and stopped if it
    // was not), and all three ranges grabbed.
    ShowFFTcalStatus("not sent");
    if (!VerifyFFTCalArrays(0))
        return;
    if (gbooFlickerRunning || gbooContinuousMeasure) {
        ShowText("Store Ratios? Turn off measurement routine first", vbOKOnly);
        return;
    }
    QTimer* t = MainForm().tmrAccumCommMsg;
    if (t->isActive()) {
        ShowText("the accum timer was still on.. I did not write to head", vbOKOnly);
        t->stop();
        return;
    }
    if (gbooGotFlickerCalRange2 && gbooGotFlickerCalRange4 && gbooGotFlickerCalRange6)
        SendT7_FlickerCalRatios();
    else
        ShowText("you need to acquire all three range matrices first.. I did not write to head", vbOKOnly);
}

namespace {

// The store in progress: which of ranges 2, 4 and 6 the head has stored.
bool g_ratioStoreRunning = false;
// Cleared when T7 starts; RangeStored appends each confirmed range once, in the order confirmed.
QList<int> g_rangesStored;

QString RangeList(const QList<int>& ranges)
{
    QStringList texts;
    for (int r : ranges)
        texts << QString::number(r);
    return texts.isEmpty() ? QStringLiteral("none") : texts.join(QStringLiteral(", "));
}

// The store ends short of its three groups: the status line and a message say which ranges
// the head holds now. A range whose group went out and was answered with garbage or not at
// all may be held (uncertain): the head may have taken it before its answer was lost.
void TellRatioStoreStopped(int uncertain = 0)
{
    // Example: with 2 stored and 4 uncertain, only 6 is listed as not stored, and the status reads
    // "stored: 2; may not have been stored: 4; not stored: 6".
    g_ratioStoreRunning = false;
    QList<int> notStored;
    for (int r : {2, 4, 6})
        if (!g_rangesStored.contains(r) && r != uncertain)
            notStored << r;
    const QString mayNot = uncertain ? QString::number(uncertain) : QString();
    ShowFFTcalStatus("stored: " + RangeList(g_rangesStored) + (uncertain ? "; may not have been stored: " + mayNot : QString())
                     + "; not stored: " + RangeList(notStored));
    ShowText("The flicker ratio store stopped. Ranges stored in the head: " + RangeList(g_rangesStored)
                 + (uncertain ? ". Range " + mayNot + " may not have been stored: the colorimeter did not confirm it"
                              : QString())
                 + ". Ranges not stored: " + RangeList(notStored) + ".",
             vbOKOnly);
}

// Only the group's "<0>" after its command's echo means the head took it; its echo and an
// error code mean it did not; anything else leaves it unknown.
bool RangeStored(const QByteArray& cmd, int range)
{
    // A reply that arrives after the store stopped confirms nothing and shows nothing. A refusal
    // after the echo leaves no range uncertain, any other mismatch leaves this one uncertain, and
    // both end the store.
    if (!g_ratioStoreRunning)
        return false;
    const QByteArray& reply = gstrAccumCommMsg[0];
    if (reply != cmd + "<0>") {
        const bool refused = reply.startsWith(cmd) && IsStoreRefusalReply(reply.mid(cmd.size()));
        TellRatioStoreStopped(refused ? 0 : range);
        return false;
    }
    if (!g_rangesStored.contains(range))
        g_rangesStored.append(range);
    return true;
}

// The command, then its frame at once: one 5-byte reply answers both.
void SendFlickerCalRatioGroup(const QByteArray& cmd, int range, long step, bool statusFirst)
{
    const QByteArray data = BuildFlickerCalRatioString(range);
    const QString status = "sending " + QString::fromLatin1(cmd) + "+data";
    if (statusFirst)
        ShowFFTcalStatus(status);
    SendCmdToColorimeterAndSetResponseCascade(cmd, 5, step);
    if (!statusFirst)
        ShowFFTcalStatus(status);
    if (!gbooWaitingForClmtrReply)
        return;   // the command did not go out (port closed): no frame without it
    // The frame belongs to the command's exchange: the one reply to come answers both.
    gbooWaitingForClmtrReply = false;
    gbooClmtrReplyOutstanding = false;
    // The frame reuses the reply length and cascade step the command just set: 5 bytes and this
    // group's step.
    SendBinaryCmdToColorimeterAndSetResponseCascade(PackFlickerCalRatioBytes(data), gintClmtrExpectedReplyLen,
                                                    geResponseCascadeStep);
    // A frame without its command is no store: a resend repeats both.
    if (gbooWaitingForClmtrReply)
        gstrClmtrLastMsg = cmd + '\r' + gstrClmtrLastMsg;
}
} // namespace

void SendT7_FlickerCalRatios()
{
    g_ratioStoreRunning = true;
    g_rangesStored.clear();
    // Range 2 goes at step 46; each later group is sent only after RangeStored confirms the one
    // before it.
    SendFlickerCalRatioGroup("T7", 2, 46, true);
}
void SendT8_FlickerCalRatios()
{
    // When confirmation fails, RangeStored has already reported and ended the store.
    if (RangeStored("T7", 2))
        SendFlickerCalRatioGroup("T8", 4, 47, false);
}
void SendT9_FlickerCalRatios()
{
    if (RangeStored("T8", 4))
        SendFlickerCalRatioGroup("T9", 6, 48, false);
}
void GotT9_ResponseFlickerCalStored()
{
    if (!RangeStored("T9", 6))
        return;
    g_ratioStoreRunning = false;
    ShowFFTcalStatus("got T9 response");
}

// Steps 46, 47 and 48 map to ranges 2, 4 and 6 as 2 * (step - 45). Only a store still running is
// reported, so one already ended by RangeStored is not reported twice.
void FlickerCalStoreEndedByTheLink()
{
    // Each group's command goes out with its frame: the group in flight may be held.
    if (g_ratioStoreRunning && geResponseCascadeStep >= 46 && geResponseCascadeStep <= 48)
        TellRatioStoreStopped(2 * int(geResponseCascadeStep - 45));
}
