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
inline bool gbooFFT_WindowShowing = false;  // the flicker view is shown
inline long geFlickerTestSignal = 0;        // injected test signal, 0 none

inline bool gbooFFTStringParsedOK = false;
inline bool gvarFFT_NoPeakList = false;
inline int giFlickerList = 0;

// Decodes one 96-byte flicker frame of a head (0 the main head) and runs the transform.
void ParseFFTString(const QByteArray& frame, int head);
void DrawFFTGraph();
void PrintMaxDB();

// Flicker settings the main window restores at start-up and saves at exit.
inline int gintFlickerSampleSize = 256;          // FFT length: 32, 64, 128, 256 or 512
inline bool gbooFlickerSmoothingOn = false;
inline bool gbooShowRangeLockOnMainForm = false;
inline bool gbooFFTcosineOn = true;
inline bool gbooLockFreqRolloffOnMainForm = false;
inline bool gbooFFT_Rolloff_On = false;
inline long geFFT_Rolloff_Array_Choice = 0;
inline int gintBeginningFFT_CustomDiscount = 1;  // Hz
inline int gintEndingFFT_CustomDiscount = 100;   // Hz
inline double gdouMaxFlickerValue = 1;
inline bool gbooMaxFlickerPercentMode = true;
inline bool gbooShowFlickerOKNoPass = true;
inline long geFFT_DisplayMode = 1;               // 0 percent, 1 dB, 2 signal
inline int giFlickerAveragingMode = 0;
inline bool gbooShowFFT_rateOnMainForm = true;
inline bool gbooShowFFT_cosineOnMainForm = true;
inline bool gbooShowFFT_smoothingOnMainForm = true;
inline bool gbooCalSignalInput = false;          // the flicker calibration window is loaded

// The main window's flicker controls, set from the restored settings.
void LockOrUnlockFreqRolloffOnMainForm();
void TurnFFT_Discount_Off();
void TurnFFT_Discount_On();
void ShowOrHideFFT_rateButtons();
void ShowOrHideFFT_FFT_cosineBtnsOnMainForm();
void ShowOrHideFFT_FFT_smoothingBtnsOnMainForm();
