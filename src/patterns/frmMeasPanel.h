#pragma once
#include <QString>
// The test panel. Only its open flag, its opener and what the main window's reading calls exist so far.

inline bool gbooFrmMeasPanelIsOpen = false;

namespace frmMeasPanel {
// Prints the main window's current reading on the panel.
void Print_xyY_To_MeasPanel();
// Captions the chromaticity read-outs for the chart type in use.
void Set_xyuv_labels();
// Shows the window modeless; when it is open already it only comes to the front.
void Show();
// Closes the window when it is open.
void Unload();
// Shows the colour asked of the video source.
void SetColorOfMeasPanel(int red, int green, int blue);
// The levels a Westar T-Drive is set to, in its own level count.
void ShowWestarLevels(int red, int green, int blue);
// The Westar boxes back to their start, after the generator setup window closed.
void InitializeTdriveTextsOnFrmMeasPanel();
// Caption of the window's video generator menu: the video source's status line.
void SetVidGenSetupCaption(const QString& status);
}
