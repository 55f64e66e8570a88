#pragma once
#include <QString>
// The contrast ratio test window. Only its open flag and its opener exist so far.

inline bool gbooFrmContrastRatioIsOpen = false;

namespace frmContrastRatio {
// Opens the window modally; returns when it has closed.
void ShowModal();
// Caption of the window's video generator menu: the video source's status line.
void SetVidGenSetupCaption(const QString& status);
// The window's own PC-drawn target shows when the video source is this PC's screen.
void MakeVideoTargetVisibleOrNot(bool internalVideo);
}
