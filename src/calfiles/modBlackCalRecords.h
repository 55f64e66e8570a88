#pragma once
// The head's black records: 19 counts (18 black items by range, highest first, X Y Z
// inside a range, then the thermal count) and 18 thermal-correction coefficients.
#include <QByteArray>
#include <array>

class QLineEdit;

inline constexpr int kBlackItems = 19;            // 18 black counts and the thermal count
inline constexpr int kBlackCoeffItems = 18;
inline constexpr int kBlackCountReplyLen = 43;    // "B9", "B4", "B8"
inline constexpr int kBlackCoeffReplyLen = 133;   // "S0"
inline constexpr int kBlackCountLow = 500;        // a set fit for flash lies in 500..2500
inline constexpr int kBlackCountHigh = 2500;

// Range (6..1) and channel (0 X, 1 Y, 2 Z) of black item k = 1..18.
inline int BlackItemRange(int k) { return 6 - (k - 1) / 3; }
inline int BlackItemChannel(int k) { return (k - 1) % 3; }

// Count i (1..19) of a 43-byte reply: bytes 2i+1 (high) and 2i+2; -1 when the reply is short.
int BlackCountFromReply(const QByteArray& reply, int i);
// All 19 counts of the reply lie in 500..2500.
bool BlackCountsFitForFlash(const QByteArray& reply);

// A coefficient as the head's sign-and-magnitude word, high byte first (a magnitude too
// large keeps its low byte and gets the high byte 127).
QByteArray PackBlackThermCoeffWord(double c);
// The largest magnitude the word holds (32767 / 4096, about 7.9998).
inline constexpr int kBlackThermCoeffWordMax = 32767;
// The coefficient's magnitude fits the word's 15 bits, so it reads back as made.
bool BlackThermCoeffFitsWord(double c);
// The value of a coefficient word.
double BlackThermCoeffFromWord(int word);
// The 128-byte "S5" block: 18 words, then 92 blanks.
QByteArray BuildBlackThermCoeffBlock(const std::array<double, kBlackCoeffItems + 1>& coeffs);

// A value of the head's range record ("Q1"): a big-endian 16-bit fraction, then an
// exponent byte (128..255 are negative); 0 when fewer than three bytes are given.
double ConvertRangeValueString2Real(const QByteArray& bytes);
inline constexpr int kRangeRecordReplyLen = 133;  // "Q1"

// What a raw-count status byte codes for one channel: gain 0 Low, 1 Med, 2 Hi, the top
// or bottom half of it, and the range number 1..6 that makes.
struct ChannelRangeStatus {
    int gain = 0;
    bool top = false;
    int range = 1;
};
// Red, green and blue of a raw-count status byte.
std::array<ChannelRangeStatus, 3> DecodeRangeStatusByte(int status);
// The ranges (1..6) of red, green and blue that a raw-count status byte codes.
std::array<int, 3> RangesFromRangeStatusByte(int status);

// The raw counts ("M6", 20 bytes, no echo): the counts are kept in the globals of the
// link's public variables, the status and error bytes here.
inline constexpr int kMeasCountsReplyLen = 20;
inline bool gbooMeasCountsRunning = false;   // the factory window's "M6" loop is on
inline int gintMeasCountsRangeStatus = 0;
inline int gintMeasCountsErrByte = 0;
void ParseMeasCountsReply(const QByteArray& reply);

// The send rule of the black windows: a head not hooked up gets its port opened and a
// running measurement is switched off, each instead of the command (the user presses the
// button again); the wait text is emptied then. Returns true when the command went out.
bool SendCmdUnlessAutoMeasuring(const QByteArray& cmd, int replyLen, long step, QLineEdit* editWaitMsg);
