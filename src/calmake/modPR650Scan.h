#pragma once
// The PR-650's spectral scan: the "M5" reply's 101 points, the 1 nm spectrum made from
// them with cubic smoothing, its peaks, the colour figures and the scan file.
#include <QByteArray>
#include <QString>
#include <array>

// 0 one colour; 1..4 white, red, green, blue of a four-colour scan; 5 finished.
inline long gePR650ScanStep = 5;
inline std::array<float, 102> gsinPR650Scan{};                      // 1..101, times 100000
inline std::array<std::array<float, 102>, 4> gsinPR650ScanByColour{};  // [column][point]
inline std::array<double, 401> gdouPR650Scan1nm{};                  // index nm - 380
inline std::array<double, 101> gdouPR650ScanPeakNm{};
inline long glngPR650ScanPeakCount = 0;
inline bool gbooPR650Scan1nmReady = false;
// Rows 1..4: white or one colour, red, green, blue.
inline std::array<double, 5> gdouPR650Scan_x{}, gdouPR650Scan_y{}, gdouPR650Scan_Y{};

using PR650ScanPoints = std::array<float, 102>;
using PR650Scan1nm = std::array<double, 401>;

// Reads the reply's records into points 1..101 (times 100000). Empty on success,
// otherwise the message that stops the scan.
QString ParsePR650ScanReply(const QByteArray& reply, PR650ScanPoints& points);
// Straight lines between the 4 nm points, then cubic through each four from 384 to 776 nm.
PR650Scan1nm MakePR650Scan1nm(const PR650ScanPoints& points);
// Peaks of the cubic at 0.5 nm steps from 384 to 775.5 nm; at most 101.
long FindPR650ScanPeaks(const PR650Scan1nm& s, std::array<double, 101>& peaks);
struct ScanColour {
    double x = 0, y = 0, Y = 0;   // Y: the luminance figure, 73041 x the y-bar sum
};
// From the 4 nm colour-matching table (loaded first).
ScanColour PR650ScanColourFigures(const PR650ScanPoints& points);
// The column (0..3) a scan step fills; -1 for the finished step.
int PR650ScanColumn(long step);
long NextPR650ScanStep(long step);
// The 508-line scan file, replaced whole; false, with the reason, when it cannot be written.
bool StorePR650Scan(const QString& path, QString* reason = nullptr);
