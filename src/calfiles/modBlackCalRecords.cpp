/*
 * Turns the head's black and raw-count replies into values and back. Black counts are read from
 * "B" replies and checked for flash; thermal coefficients are packed into sign-and-magnitude words
 * for the "S5" block and read back; range record values and status bytes are decoded; and the "M6"
 * reply is parsed into the link's globals. Positions in replies are 1-based in the arithmetic and
 * shifted by one at each byte read. The send rule shared by the black windows comes last.
 */
#include "calfiles/modBlackCalRecords.h"

#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"

#include <QLineEdit>
#include <cmath>

int BlackCountFromReply(const QByteArray& reply, int i)
{
    // Count i sits at 1-based bytes 2i+1 and 2i+2: i = 1 uses bytes 3 and 4, and i = 19 uses bytes
    // 39 and 40, inside a 43-byte reply.
    const int hi = 2 * i + 1, lo = 2 * i + 2;
    if (i < 1 || lo > reply.size())
        return -1;
    return 256 * static_cast<unsigned char>(reply.at(hi - 1)) + static_cast<unsigned char>(reply.at(lo - 1));
}

bool BlackCountsFitForFlash(const QByteArray& reply)
{
    // A short reply gives -1, which is below 500, so it never passes as fit for flash.
    for (int i = 1; i <= kBlackItems; ++i) {
        const int c = BlackCountFromReply(reply, i);
        if (c < kBlackCountLow || c > kBlackCountHigh)
            return false;
    }
    return true;
}

namespace {
// The word's magnitude before any clamping: the coefficient in 1/4096 steps, rounded.
double BlackThermCoeffMagnitude(double c) { return std::fabs(std::floor(c * 4096 + 0.5)); }
} // namespace

bool BlackThermCoeffFitsWord(double c)
{
    const double m = BlackThermCoeffMagnitude(c);
    return std::isfinite(m) && m <= kBlackThermCoeffWordMax;
}

QByteArray PackBlackThermCoeffWord(double c)
{
    // The sign comes from the rounded value, so -0.0001 rounds to 0 and packs as positive.
    const bool negative = std::floor(c * 4096 + 0.5) < 0;
    double m = BlackThermCoeffMagnitude(c);
    // NaN or infinite coefficients pack as a zero word.
    if (!std::isfinite(m))
        m = 0;
    // Example: c = 1.5 gives 6144, so low is 0 and high is 24; for -1.5 the high byte is 152.
    const int low = int(std::fmod(m, 256));
    // Too large for 15 bits: the high byte stops at 127, the low byte is kept.
    const int high = m / 256 > 127 ? 127 : int(m / 256);
    QByteArray w;
    w.append(char(negative ? high + 128 : high));
    w.append(char(low));
    return w;
}

double BlackThermCoeffFromWord(int word)
{
    // Bytes 152, 0 make the word 38912, which reads as -(38912 - 32768) / 4096 = -1.5.
    return word > 32768 ? -(word - 32768) / 4096.0 : word / 4096.0;
}

QByteArray BuildBlackThermCoeffBlock(const std::array<double, kBlackCoeffItems + 1>& coeffs)
{
    QByteArray block;
    for (int i = 1; i <= kBlackCoeffItems; ++i)
        block += PackBlackThermCoeffWord(coeffs[i]);
    // The 18 words take 36 bytes, and 92 blanks bring the block to 128.
    block.append(92, ' ');
    return block;
}

double ConvertRangeValueString2Real(const QByteArray& bytes)
{
    if (bytes.size() < 3)
        return 0;
    const auto byte = [&bytes](int i) { return static_cast<unsigned char>(bytes.at(i)); };
    // The exponent byte is signed. For example, bytes 128, 0, 1 give 32768 / 65536 = 0.5, times
    // 2^1 = 1.0.
    const int e = byte(2) >= 128 ? byte(2) - 256 : byte(2);
    return std::ldexp((256 * byte(0) + byte(1)) / 65536.0, e);
}

std::array<ChannelRangeStatus, 3> DecodeRangeStatusByte(int status)
{
    // Example status 165: 165 >= 128 sets red top and leaves 37; 37 < 64 leaves green bottom; 37
    // >= 32 sets blue top and leaves 5. The gains then come out red 0, green 1, blue 2, which
    // makes ranges 2, 3 and 6.
    int v = status & 0xFF;
    std::array<ChannelRangeStatus, 3> channels{};
    const int bits[3] = {128, 64, 32};
    for (int c = 0; c < 3; ++c)
        if (v >= bits[c]) {
            channels[c].top = true;
            v -= bits[c];
        }
    const int weight[3] = {9, 3, 1};
    for (int c = 0; c < 3; ++c) {
        // The bits left after the top flags are read as base-3 digits: red counts in 9s, green in
        // 3s, blue in 1s.
        channels[c].gain = v >= 2 * weight[c] ? 2 : v >= weight[c] ? 1 : 0;
        v -= channels[c].gain * weight[c];
        // Gain 0 bottom gives range 1 and gain 2 top gives range 6.
        channels[c].range = 2 * channels[c].gain + (channels[c].top ? 1 : 0) + 1;
    }
    return channels;
}

std::array<int, 3> RangesFromRangeStatusByte(int status)
{
    const std::array<ChannelRangeStatus, 3> channels = DecodeRangeStatusByte(status);
    return {channels[0].range, channels[1].range, channels[2].range};
}

void ParseMeasCountsReply(const QByteArray& reply)
{
    const auto byte = [&reply](int pos1) {
        // Bytes past the reply's end read as 0, so a short reply leaves zeros in the globals.
        return pos1 >= 1 && pos1 <= reply.size() ? static_cast<unsigned char>(reply.at(pos1 - 1)) : 0;
    };
    const auto word = [&byte](int k) { return 256L * byte(2 * k - 1) + byte(2 * k); };
    glngRedCntHi = word(1);
    glngGreenCntHi = word(2);
    glngBlueCntHi = word(3);
    glngRedCntLo = word(4);
    glngGreenCntLo = word(5);
    glngBlueCntLo = word(6);
    glngThermCnt = word(7);
    gintTh1 = byte(15);
    gintTh2 = byte(16);
    gintMeasCountsRangeStatus = byte(17);
    // Byte 18 is not read.
    gintMeasCountsErrByte = byte(19);
}

bool SendCmdUnlessAutoMeasuring(const QByteArray& cmd, int replyLen, long step, QLineEdit* editWaitMsg)
{
    // With port number 255, a head not hooked up still gets the command rather than a port
    // opening.
    if (!gbooClmtrHookedUp && gintMScommColormtr1PortNo != 255) {
        OpenColorimeterCommPort();
        editWaitMsg->clear();
        return false;
    }
    if (gbooContinuousMeasure) {
        gbooContinuousMeasure = false;
        editWaitMsg->clear();
        ShowText("Turning Automeasure off. Repress the button.", vbOKOnly);
        return false;
    }
    SendCmdToColorimeterAndSetResponseCascade(cmd, replyLen, step);
    return true;
}
