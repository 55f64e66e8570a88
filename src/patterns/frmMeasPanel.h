#pragma once
// The test panel. Only its open flag is used so far.

inline bool gbooFrmMeasPanelIsOpen = false;
