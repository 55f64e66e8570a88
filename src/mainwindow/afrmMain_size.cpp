// The main window's size commands: each sets the size factor by its own rule and runs
// the rescale pass again.
#include "mainwindow/afrmMain.h"
#include "mainwindow/modScaleMainForm.h"
#include "platform/Controls.h"

#include <QAction>

void afrmMain::BuildSizeControls()
{
    // A change of the window's own font must not reach the menu bar.
    menuBar()->setFont(menuBar()->font());
    connect(mnuAdjustMainFormToScreenSize, &QAction::triggered, this, [this] { mnuAdjustMainFormToScreenSize_Click(); });
    connect(mnuLarge, &QAction::triggered, this, [this] { mnuLarge_Click(); });
    connect(mnuWindowLarger, &QAction::triggered, this, [this] { mnuWindowLarger_Click(); });
    connect(mnuDefaultSize, &QAction::triggered, this, [this] { mnuDefaultSize_Click(); });
    connect(mnuSmall, &QAction::triggered, this, [this] { mnuSmall_Click(); });
    connect(mnuWindowSmaller, &QAction::triggered, this, [this] { mnuWindowSmaller_Click(); });
    connect(mnuNetbookMode, &QAction::triggered, this, [this] { mnuNetbookMode_Click(); });
    OnClick(LabelLarger, [this] { LabelLarger_Click(); });
    OnClick(LabelSmaller, [this] { LabelSmaller_Click(); });
}

void afrmMain::RescaleMainFormToSizeFactor() { ScaleSize_afrmMain(); }

void afrmMain::MakeMainFormWindowSmaller()
{
    if (gsinSizeFactor > kMinSizeFactor) {
        gsinSizeFactor *= 0.85;
        RescaleMainFormToSizeFactor();
    }
}

void afrmMain::mnuAdjustMainFormToScreenSize_Click()
{
    gsinSizeFactor = WorkAreaRatio();
    RescaleMainFormToSizeFactor();
}

void afrmMain::mnuLarge_Click()
{
    gsinSizeFactor = 1.6;
    RescaleMainFormToSizeFactor();
}

void afrmMain::mnuWindowLarger_Click()
{
    gsinSizeFactor /= 0.85;
    const double ratio = WorkAreaRatio();
    if (ratio < gsinSizeFactor)
        gsinSizeFactor = ratio;
    RescaleMainFormToSizeFactor();
}

void afrmMain::mnuDefaultSize_Click()
{
    gsinSizeFactor = 1.0;
    RescaleMainFormToSizeFactor();
}

void afrmMain::mnuSmall_Click()
{
    gsinSizeFactor = 0.85;
    RescaleMainFormToSizeFactor();
}

void afrmMain::mnuWindowSmaller_Click() { MakeMainFormWindowSmaller(); }

void afrmMain::LabelLarger_Click()
{
    // The label is not held to the screen's width; only the pass's upper limit applies.
    gsinSizeFactor /= 0.85;
    RescaleMainFormToSizeFactor();
}

void afrmMain::LabelSmaller_Click() { MakeMainFormWindowSmaller(); }

void afrmMain::mnuNetbookMode_Click()
{
    gsinSizeFactor = WorkAreaRatio();
    RescaleMainFormToSizeFactor();
    RemoveSystemMenuItems();
}
