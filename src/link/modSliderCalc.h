#pragma once
// The white-spec deviation sliders. Only their entries exist so far.

// Places the slider shapes, outlines and zero lines by the colour bar's current geometry.
void LayoutSpecSliders();
inline long glngLayoutSpecSlidersCalls = 0;   // counted until the sliders are built
// Luminance verdict and the two luminance markers.
void UpdateSpecSliderMarkers();
// Chromaticity markers, the verdict of the bar and three-chart views, the pot advice.
void CalcAndDrawSpecSliders();
