#pragma once
// The raw reading of the last measurement reply, before the calibration matrix.
#include <array>

inline bool gbooContinuousMeasure = false;
inline double gdouRaw_x = 0, gdouRaw_y = 0, gdouRaw_Y = 0;
inline double gdouRawX = 0, gdouRawY = 0, gdouRawZ = 0;
inline std::array<int, 10> gintClmtrRange{};  // the status byte as received; 0 the main head
