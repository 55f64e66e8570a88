#pragma once
// Scaling of the main window to the screen. Only what the start-up uses exists so far:
// the design-layout table and the two procedures around it, and the flicker button switch.
#include <array>

// Design Top, Height, Left, Width (and font sizes) of the main window's controls at size
// factor 1, indexes 1..654; entry 4 is the width of the outline shape shpOuterScope.
inline std::array<long, 655> ScaleSize{};

// Design size of shpOuterScope in twips, the reference of the work-area ratio.
inline constexpr long kOuterScopeDesignHeight = 6135;
inline constexpr long kOuterScopeDesignWidth = 11415;

// Records the design geometry once, at the main window's load.
void SaveOriginalScaleSize_afrmMain();
// Lays the main window out again for gsinSizeFactor, which it limits to 0.85..4.0.
void ScaleSize_afrmMain();
// Enables or disables the main window's flicker button.
void MakeFlickerButtonActive(bool enabled);
