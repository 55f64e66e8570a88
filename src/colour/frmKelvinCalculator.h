#pragma once
// Factory mode: the main window shows its factory menus and diagnostic boxes.
inline bool gbooFactoryMenusVisible = false;

inline bool gbooFrmKelvinCalculatorOpen = false;

// Shows or hides the main window's factory menus and diagnostic boxes.
void SetFactoryMenusVisible(bool visible);

namespace frmKelvinCalculator {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
