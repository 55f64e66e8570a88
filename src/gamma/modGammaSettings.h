#pragma once
// Settings of the gamma, intensity and gamut tests that outlive the gamma window: read
// at start-up by the main window or at the window's load, edited in its setup frames.
// The window's own choices (pause counts, test type, large target) are its fields.

// Gamma test.
inline long glngNumberOfGammaSteps = 8;        // 5, 8, 10, 16, 20, 32, 64, 128 or 256
inline long glngTimeBetweenGammaSteps = 0;     // 0 STANDARD, 1 FASTER, 2 FASTEST
inline double gdouGammaSpec = 2.3;             // target white gamma of the spec curve
inline double gdouGammaMinSpec = 1.5;          // white gamma limits that still show "OK"
inline double gdouGammaMaxSpec = 4;
inline long glngGammaThresholdVidCnt = 1;      // levels below it stay out of the fit
inline bool gbooQuickGammaView = false;        // graphs shown when a test ends
inline bool gbooShowRGBpercentInGammaList = false;
inline bool gbooPrintTc_duvInGammaData = false;
inline bool gbooGammaTestStepsEven = true;

// Timed intensity test.
inline int gintNumberIntensityTestSteps = 1;
inline int gintTimeBetweenIntensityTestSteps = 1;   // seconds
inline int gintNumberOfIntensityTestRepeats = 1;
inline int gintVideoIntensityTestBegin = 0;
inline int gintVideoIntensityTestEnd = 255;
