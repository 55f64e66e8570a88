#pragma once
// Control geometry in twips (15 to a pixel), the unit the window designs and the main
// window's rescale pass work in. A value set is remembered exactly and read back as set
// while the control stays where it was put; otherwise a read converts the pixels. For a
// top-level window Top, Left, Width and Height are its outer frame on the screen.
// A value the window system cannot take (not finite, negative size, beyond the largest
// widget, above the window's maximum) is refused with std::range_error.
#include <QString>

class QWidget;

inline constexpr int kTwipsPerPixel = 15;

enum class TwipsProp { Top, Left, Width, Height };

float TwipsOf(const QWidget* w, TwipsProp p);
void SetTwips(QWidget* w, TwipsProp p, double twips);

inline float TopOf(const QWidget* w) { return TwipsOf(w, TwipsProp::Top); }
inline float LeftOf(const QWidget* w) { return TwipsOf(w, TwipsProp::Left); }
inline float WidthOf(const QWidget* w) { return TwipsOf(w, TwipsProp::Width); }
inline float HeightOf(const QWidget* w) { return TwipsOf(w, TwipsProp::Height); }

// A control's font size in points (a size given in pixels is converted at 96 dpi).
double FontSizeOf(const QWidget* w);
// Sets the control's font to a whole point size; sizes below 1 are refused.
void SetFontSize(QWidget* w, int points);
