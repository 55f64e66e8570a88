#include "mainwindow/modScaleMainForm.h"

#include "mainwindow/afrmMain.h"

#include <QPushButton>
#include <algorithm>

void SaveOriginalScaleSize_afrmMain()
{
    // The outline shape sits at 0, 0 in the design.
    ScaleSize[1] = 0;
    ScaleSize[2] = kOuterScopeDesignHeight;
    ScaleSize[3] = 0;
    ScaleSize[4] = kOuterScopeDesignWidth;
}

void ScaleSize_afrmMain() { gsinSizeFactor = std::clamp(gsinSizeFactor, 0.85, 4.0); }

void MakeFlickerButtonActive(bool enabled)
{
    try {
        MainForm().btnFlicker->setEnabled(enabled);
    } catch (...) {
    }
}
