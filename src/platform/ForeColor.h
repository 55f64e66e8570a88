#pragma once
// A control's text colour as a Windows colour value: R + 256 G + 65536 B, or a system
// colour 0x80000000 + its index. The value is kept on the control, so other windows and
// tests read back what was set.

class QWidget;

inline constexpr long kSysScrollBar = 0x80000000;   // grey of the scroll bars
inline constexpr long kSysWindowText = 0x80000008;
inline constexpr long kSysButtonText = 0x80000012;

void SetForeColor(QWidget* control, long colour);
// The value last set, or window text when none was.
long ForeColor(const QWidget* control);
