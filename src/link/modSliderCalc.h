#pragma once
// The white-spec deviation sliders. Only their layout entry exists so far.

// Places the slider shapes, outlines and zero lines by the colour bar's current geometry.
void LayoutSpecSliders();
inline long glngLayoutSpecSlidersCalls = 0;   // counted until the sliders are built
