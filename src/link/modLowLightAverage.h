#pragma once
// Running average of up to 32 readings while the light is low.
#include <array>

inline int gintLowLightAverageCount = 0;  // 0 restarts the average
inline std::array<double, 33> gdouLowLightHistX{}, gdouLowLightHistY{}, gdouLowLightHistZ{};  // 1 the newest
inline double gdouLowLightAveX = 0, gdouLowLightAveY = 0, gdouLowLightAveZ = 0;

void LowLightAverageReading();
void PushReadingIntoLowLightHistory();
void AverageLowLightHistory();
bool HasReadingJumpedFromAverage();
int MaxLowLightAverageCount();
