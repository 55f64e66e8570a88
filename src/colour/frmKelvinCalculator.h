#pragma once
// Factory mode: the main window shows its factory menus and diagnostic boxes.
inline bool gbooFactoryMenusVisible = false;
