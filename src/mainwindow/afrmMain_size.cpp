// The main window's size commands: each sets the size factor by its own rule and runs
// the rescale pass again, then keeps the whole window on the work area.
#include "mainwindow/afrmMain.h"
#include "mainwindow/modScaleMainForm.h"
#include "platform/Controls.h"

#include <QAction>
#include <QFont>
#include <QMenuBar>
#include <stdexcept>
#include <QGroupBox>

void afrmMain::BuildSizeControls()
{
    // A change of the window's own font must not reach the menu bar: its font is made its
    // own in every property (a font merely copied back would still follow the window's).
    QFont own = menuBar()->font();
    own.setResolveMask(QFont::AllPropertiesResolved);
    menuBar()->setFont(own);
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

void afrmMain::RescaleMainFormToSizeFactor()
{
    ScaleSize_afrmMain();
    // The pass leaves the programmer's reply list alone; it follows the new size here.
    if (!FrameListDevelopment->isHidden())
        LayOutDevelopmentList();
}

namespace {
// The work-area ratio, or the fallback while the layout table is not recorded: the
// rescale pass then reports the fault itself.
double WorkAreaRatioOr(double fallback)
{
    try {
        return WorkAreaRatio();
    } catch (const std::exception&) {
        return fallback;
    }
}

void RescaleForSizeCommand()
{
    MainForm().RescaleMainFormToSizeFactor();
    KeepMainFormOnWorkArea();
}
} // namespace

void RescaleMainFormToFitWorkArea()
{
    // A factor stored on a larger screen would put the window past this one's edges.
    const double ratio = WorkAreaRatioOr(gsinSizeFactor);
    if (ratio < gsinSizeFactor)
        gsinSizeFactor = ratio;
    RescaleForSizeCommand();
}

void afrmMain::MakeMainFormWindowSmaller()
{
    if (gsinSizeFactor > kMinSizeFactor) {
        gsinSizeFactor *= 0.85;
        RescaleForSizeCommand();
    }
}

void afrmMain::mnuAdjustMainFormToScreenSize_Click()
{
    gsinSizeFactor = WorkAreaRatioOr(gsinSizeFactor);
    RescaleForSizeCommand();
}

void afrmMain::mnuLarge_Click()
{
    gsinSizeFactor = 1.6;
    RescaleForSizeCommand();
}

void afrmMain::mnuWindowLarger_Click()
{
    gsinSizeFactor /= 0.85;
    const double ratio = WorkAreaRatioOr(gsinSizeFactor);
    if (ratio < gsinSizeFactor)
        gsinSizeFactor = ratio;
    RescaleForSizeCommand();
}

void afrmMain::mnuDefaultSize_Click()
{
    gsinSizeFactor = 1.0;
    RescaleForSizeCommand();
}

void afrmMain::mnuSmall_Click()
{
    gsinSizeFactor = 0.85;
    RescaleForSizeCommand();
}

void afrmMain::mnuWindowSmaller_Click() { MakeMainFormWindowSmaller(); }

// Held to the work area as the menu item is, so that the window and its "Smaller" stay in reach.
void afrmMain::LabelLarger_Click() { mnuWindowLarger_Click(); }

void afrmMain::LabelSmaller_Click() { MakeMainFormWindowSmaller(); }

void afrmMain::mnuNetbookMode_Click()
{
    gsinSizeFactor = WorkAreaRatioOr(gsinSizeFactor);
    RescaleForSizeCommand();
    RemoveSystemMenuItems();
}
