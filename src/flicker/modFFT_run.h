#pragma once
// Flicker state shared with the head link. The flicker measurement itself comes later.
#include <QByteArray>
#include <array>

inline std::array<QByteArray, 10> gstrAccumFlickerMsg;
inline bool gbooFlickerRunning = false;
inline bool gbooGrabOneFlickerCalRatio = false;
inline bool gbooUseFlickerCal = false;
inline bool gbooFFTcalModeRunning = false;
inline bool gbooGotFlickerCalRange2 = false;
inline bool gbooGotFlickerCalRange4 = false;
inline bool gbooGotFlickerCalRange6 = false;
inline bool gbooFFT_CalArraysLoaded = false;
inline long geFFT_TimerStep = 2;
inline std::array<int, 10> gintFlickerRangeLastUsed{};
inline std::array<int, 10> gintFlickerRangeChangeCountdown{};
inline long glngFFT_GraphLeft = 0, glngFFT_GraphTop = 0, glngFFT_GraphRight = 0, glngFFT_GraphHeight = 0;
