#pragma once
// The head's flicker correction ("undamping") factors: three groups of ranges, one
// factor per 1 Hz step, stored in the head as 64 words a group.
#include <QByteArray>
#include <QString>
#include <array>

#include "flicker/modFFT_run.h"

inline constexpr int kFFTCalTop = 128;          // indexes 0..128; index k stands for k - 1 Hz
inline constexpr int kFFTCalGroupBytes = 128;   // 64 big-endian words
inline constexpr int kFFTCalBlockBytes = 3 * kFFTCalGroupBytes;

using FFTCalTable = std::array<double, kFFTCalTop + 1>;
using FFTCalGroups = std::array<FFTCalTable, 3>;

inline std::array<FFTCalGroups, kFlickerHeads> gdouFFTCalRangeArray{};

// Group of a measuring range: 0 for ranges 1-2, 1 for 3-4, 2 for 5-6 and anything else.
int FlickerCorrectionGroup(int range);

// Decodes one 128-byte group into 129 factors (bytes beyond 128 are not read).
FFTCalTable DecodeFFTCalGroup(const QByteArray& group);
// The last steps of a decode: the 100 Hz repair, the tail zeroing and the top entry.
void FinishFFTCalGroup(FFTCalTable& v);

// Zeroes the main head's three groups.
void ClearFFTCalRangeArrays();
// Loads the three groups of the start-up string's 384-byte block for head h; false when
// nothing was loaded (message shown).
bool LoadThisStartupBStringToFFTCalRange(const QByteArray& block, int head);
// Loads one 128-byte group of the main head; range 2, 4 or 6 names the group.
void LoadThisBStringToFFTCalRange(const QByteArray& group, int range);
// Checks head h's groups; a failure is shown and gives false.
bool VerifyFFTCalArrays(int head);

// The "T4"-"T6" request chain (wait timer step 1, reply steps 49-51).
void RequestFFTRatiosFromHead();
void GotFFTCalRange1_RequestNext();
void GotFFTCalRange2_RequestNext();
void GotFFTCalRange3_LoadAll();
void TakeFFTCalRangeFromReply(int range);
// True (with a message, and the timer then stopped) while the reply timer still runs.
bool IsAccumTimerStillOn();

// The last grabbed ratios; entries 1..100 are used.
inline std::array<double, kFFTCalTop + 1> gdouFlickerCalRatio{};

// Takes the calibration ratios of the displayed spectrum for the range in use (a grab
// asked for by the flicker calibration window).
void StoreFlickerCalRatioForRange();
// 1-3-1 smoothing of the grabbed ratios up to half the sample size.
void SmoothFlickerCalRatioArray();

// The store of the three grabbed groups: "T7", "T8", "T9", each followed at once by its
// frame (reply steps 46-48).
void StoreAllFlickerCalRatiosToHead();
void SendT7_FlickerCalRatios();
void SendT8_FlickerCalRatios();
void SendT9_FlickerCalRatios();
void GotT9_ResponseFlickerCalStored();
// The link gave up on the store: the status line and a message say which ranges the head
// took and which it did not.
void FlickerCalStoreEndedByTheLink();
// The 128 data bytes of range 2, 4 or 6's group: 64 words 32768 / factor, high byte first.
QByteArray BuildFlickerCalRatioString(int range);
// The data in its flash frame.
QByteArray PackFlickerCalRatioBytes(const QByteArray& data);

// Status line of the flicker calibration window; set while the chain runs.
void ShowFFTcalStatus(const QString& text);
