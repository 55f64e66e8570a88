#pragma once
// The white-spec deviation sliders of the main window's bar chart, the small luminance
// bar beside the CIE charts, the verdict of the bar and three-chart views, and the
// adjustment-pot advice. All work on the reading and spec globals.

// Slider geometry in the colour bar's twips, valid after the first layout.
inline double gdouSliderScale = 0;      // marker width; a marker moves this per unit of deviation
inline double gdouSliderZeroLeft = 0;   // a marker's Left at zero deviation
inline double gdouSliderMinLeft = 0, gdouSliderMaxLeft = 0;   // clamp range of a marker's Left
// Deviations of the last reading: chromaticity in tolerances, luminance in marker units.
inline double gdouSliderDev1 = 0, gdouSliderDev2 = 0;
inline double gdouSliderDevY = 0;

// Marker fills (Windows RGB).
inline constexpr long kSliderRed = 255;
inline constexpr long kSliderYellow = 65535;
inline constexpr long kSliderGreen = 65280;

// Places tracks, markers, captions and zero lines by the colour bar's current width.
void LayoutSpecSliders();
inline long glngLayoutSpecSlidersCalls = 0;   // how often the sliders were laid out
// Luminance verdict and the two luminance markers.
void UpdateSpecSliderMarkers();
// Chromaticity markers, the verdict of the bar and three-chart views, the pot advice.
void CalcAndDrawSpecSliders();
// True when every value of the spec in use is above 0.
bool AreAllCurrentSpecValuesPositive();
// The adjustment-pot advice ("RED Up3", "BLUE Down-1") while it is switched on.
void ShowPotAdvice();
// Called at the end of several windows' Form_Load; does nothing.
void FormLoadCommonHook();
