#pragma once
// Scaling of the main window to the screen: the design-layout table, the rescale pass,
// the size commands' factor rules and the flicker button switch.
#include <array>

// Design geometry and font sizes of the main window's controls at size factor 1,
// indexes 1..654 at fixed places; entry 4 is the width of the outline shape shpOuterScope.
inline std::array<long, 655> ScaleSize{};

// Design size of shpOuterScope in twips, the reference of the work-area ratio.
inline constexpr long kOuterScopeDesignHeight = 6135;
inline constexpr long kOuterScopeDesignWidth = 11415;
// Limits of the size factor.
inline constexpr double kMinSizeFactor = 0.85, kMaxSizeFactor = 4.0;

// Records the design geometry once, at the main window's load.
void SaveOriginalScaleSize_afrmMain();
void SaveDesignScaleSize_afrmMain();   // the same recording, by its other name
// Lays the main window out again for gsinSizeFactor, which it limits to 0.85..4.0; a
// failure ends it with four messages and leaves the rest as it was.
void ScaleSize_afrmMain();
// The window is at least this much wider and higher than shpOuterScope: its border, title
// and menu bars as designed.
inline constexpr double kMainFormExtraWidth = 90, kMainFormExtraHeight = 680;
// What the window is wider and higher than shpOuterScope, in twips: its frame as the window
// manager draws it and its menu bar, where these take more than the design allows.
double MainFormExtraWidth();
double MainFormExtraHeight();
// The largest factor at which the whole window lies on the screen's work area: as wide
// as the work area, or as high where that is the nearer limit; throws when entry 2 or 4 is 0.
double WorkAreaRatio();
// Moves the main window back onto the work area where it reaches past an edge.
void KeepMainFormOnWorkArea();
// The start-up's rescale: a factor stored on a larger screen held to what this work area
// has room for, then the window kept on the work area.
void RescaleMainFormToFitWorkArea();
// Enables or disables the main window's flicker button.
void MakeFlickerButtonActive(bool enabled);
