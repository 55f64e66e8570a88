#pragma once
// Calibration state shared by the live reading, the record packing and the windows that
// make, store and recall calibration files. Arrays are indexed as the records number
// them, from 1; element 0 is unused.
#include <array>

// Nine Doubles, row-major: element (r, c) at 3(r - 1) + c.
using CalMatrix = std::array<double, 10>;
// X, Y, Z of red (1-3), green (4-6), blue (7-9) and white (10-12).
using CalTargetXYZSet = std::array<double, 13>;
// Target X, Y, Z in cd/m2 (1-3), xy or u'v' tolerance (4), Y tolerance in percent (5).
using WhiteSpecRecord = std::array<double, 6>;

inline constexpr int MatIdx(int r, int c) { return 3 * (r - 1) + c; }
inline constexpr CalMatrix kIdentityMatrix{0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

// The loaded file.
inline CalMatrix gA{};   // correction matrix: calibrated XYZ = gA x raw XYZ
inline CalMatrix gB{};   // RGB matrix
inline CalMatrix gD{};   // gB normalised so that the white spec in use gives 100, 100, 100
inline WhiteSpecRecord gC{};                         // the file's white spec
inline WhiteSpecRecord gdouCurrentlyUsedWhiteSpec{}; // the spec in use (a learned one may replace gC's)
inline CalTargetXYZSet gMeasuredFromHead{};          // the readings the loaded matrix was made from
inline int gintCalFileNo = 0;       // 0 factory default, 1..96 user files, 100 built-in gamut file
inline int gintMultiSpecQty = 0;
inline std::array<std::array<double, 6>, 4> gdouMultiSpec{};  // (1..3, 1..5)

// A calibration being made.
inline CalTargetXYZSet gRef{};       // reference readings of the four targets
inline CalTargetXYZSet gMeasured{};  // the unit's raw readings of them
inline CalMatrix gAA{};              // correction matrix: reference XYZ = gAA x raw XYZ
inline CalMatrix gBB{};              // RGB-percent matrix from the reference primaries
inline WhiteSpecRecord gC_NewCalFile{};
inline long geNewCalFileToleranceMode = 0;  // 0 xy box, 1 u'v' circle
inline int gintMultiSpecQtyNewCalFile = 0;

// A unit's factory matrix, row by row (1..9), as its "Q0" record holds it.
inline CalMatrix gsinUUTColorMatrix{};

// The last "M6" reply: raw counts at high and low gain, the thermal count, th1 and th2.
inline long glngRedCntHi = 0, glngGreenCntHi = 0, glngBlueCntHi = 0;
inline long glngRedCntLo = 0, glngGreenCntLo = 0, glngBlueCntLo = 0, glngThermCnt = 0;
inline int gintTh1 = 0, gintTh2 = 0;
