#pragma once
// The flicker stream: "T2" frames of 96 bytes, each with 32 samples and an embedded
// reading, cut from the head's stream and slid into each head's sample window.
#include <QByteArray>
#include <QString>
#include <array>

inline constexpr int kFlickerHeads = 10;        // 0 the main head, 1..9 the multi-head boxes
inline constexpr int kFlickerFrameLen = 96;
inline constexpr int kFlickerFrameSamples = 32;
inline constexpr int kFlickerMaxSamples = 512;
inline constexpr long kFlickerSaturationCount = 62500;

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

// Per head (index 0..9), indexes from 1 as the flicker maths counts them.
using FlickerSampleRow = std::array<double, kFlickerMaxSamples + 1>;
inline std::array<FlickerSampleRow, kFlickerHeads> gdouFlickerSamples{};    // 1..N, oldest first
inline std::array<FlickerSampleRow, kFlickerHeads> gdouFlickerFFTWork{};    // 1..N
inline std::array<std::array<double, kFlickerMaxSamples / 2 + 1>, kFlickerHeads> gdouFlickerMagnitude{};  // 1..N/2
inline std::array<std::array<double, 129>, kFlickerHeads> gdouUndampingFactor{};  // 1..128, the active group
inline long glngFlickerMaxCount = 0;             // highest count of the last frame parsed
inline bool gbooFlickerRangeSaturated = false;   // that count was above 62500
inline int gintPP_FlickerAverageCount = 0;
inline float gsinTestSignalSweep = 0;
inline long geFFT_GraphOverlay = 0;          // curve drawn instead of the spectrum: 0 none, 1 damping, 2 discount
inline int gintFFT_GraphLastBin = 101;

// The window length in use: gintFlickerSampleSize when it is one of 32..512, else 256.
int FlickerWindowSize();
// The main window's speed options 5..9 (btnMainFFT_speed) stand for these window lengths.
inline constexpr int kFirstFlickerSpeedOption = 5;
inline constexpr std::array<int, 5> kFlickerSpeedSizes = {512, 256, 128, 64, 32};
// The speed option of a window length; the last one for a length not among them.
int FlickerSpeedOption(int windowSize);

void InitFlickerGraphGeometry();
// The graph's place inside a picture of the given size (picture units); the left margin
// also takes a scale label of the given width.
void SetFlickerGraphGeometry(double widthTwips, double heightTwips, double labelWidth);
// How much the graph's margins and text offsets grow with the window: the size factor,
// never below 1, so that the texts keep their room as the font grows.
double FlickerGraphTextScale();
// Stops the head, clears head 0's window and arms the wait timer for the next step.
void ResetFFTDataAndScheduleRun();
void RequestFlickerFrame();
// The wait timer's tick: step 0 asks for frames, step 1 for the correction ranges.
void RunScheduledFFTStep();
// Decodes one 96-byte frame of head 0..9 into its window, reading and spectrum;
// sets gbooFFTStringParsedOK when it reached its end.
void ParseFFTString(const QByteArray& frame, int head);
// True when the frame is 96 bytes long and carries its three markers.
bool VerifygBstrFFTString(const QByteArray& frame);
// Where the first frame of a stream may start in bytes that can begin with the rest of an
// earlier answer: the first place whose markers match as far as the bytes reach, else
// the bytes' length.
int FlickerFrameStart(const QByteArray& bytes);
// The 15-byte reading of a frame, laid out as a measurement reply.
QByteArray Parse_NcmdReplyFromFFTstr(const QByteArray& frame, int head);
void TakeFlickerFrameSamples(const QByteArray& frame, int head);
// Multiplies head h's magnitudes by the active correction and, when on, the discount,
// each bin by the index of its frequency in whole Hz.
void CorrectAndDiscountFlickerMagnitudes(int head);
void DrawFFTGraph();
void PrintMaxDB();

// The main window's flicker procedures.
void RunFlickerMeasureNotSignal();               // the Flicker button
void ReRunFFT_or_Signal_if_No_QV_and_If_ArraysLoaded_OtherwiseGetFFT_Array();
void StopFFTandShowFFTWindow();
bool IsFFTCorrectionArrayLoaded();
// Text at a place of the flicker graph, in the graph's units.
void PrintOnFlickerGraph(double x, double y, const QString& text);
// The flicker view's option buttons; selecting one from code runs its click.
void btnMainFFT_speed_Click(int index);
void btnMainFFT_SmoothingOn_Click();
void btnMainFFT_SmoothingOff_Click();
void btnMainFFT_CosineOn_Click();
void btnMainFFT_CosineOff_Click();
// The unit of the flicker graph: buttons, full-scale box and what they call.
void btn_dB_Click();
void btnPercent_Click();
void btnSignal_Click();
void CbxPercent_Click();
void Show_dB();
void ShowPercent();
void ShowSignal();
// The unit buttons show geFFT_DisplayMode; the full-scale box goes with the percent view.
void ShowFlickerUnitControls();
// Draws the last spectrum again in the current unit, when the correction is loaded.
void RedrawFFTGraphIfCorrectionLoaded();
// Empties head 0's window and spectrum and clears the flicker view's pictures.
void ClearFlickerArraysAndGraph();
// Fixed curves drawn through the flicker graph at 256 samples: the head's analog
// damping per range group, and the frequency discount weights.
void GraphAnalogDampingCurves();
void GraphEIAJ_DiscountCurve();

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
void UpdateEIAJ_Discount();
void btnEIAJ_Discount_Click();                  // inverts the discount, then UpdateEIAJ_Discount
QString TellMeCurrentFFT_Rolloff_Type();
void ShowOrHideFFT_rateButtons();
void ShowOrHideFFT_FFT_cosineBtnsOnMainForm();
void ShowOrHideFFT_FFT_smoothingBtnsOnMainForm();
