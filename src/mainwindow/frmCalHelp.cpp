/*
 * Shows the calibration help text in a fixed-size modal dialog. ShowModal hands the shared
 * g_instance pointer to ShowNewModal. Form_Load sets gbooFrmCalHelpOpen and fills the list from
 * HelpLines, and done clears the flag through Form_Unload once, whichever way the window closes.
 */
#include "mainwindow/frmCalHelp.h"

#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/ModalWindow.h"


namespace {
frmCalHelp* g_instance = nullptr;

QStringList HelpLines()
{
    // Each string becomes one list row, and the empty one makes a spacer row. gstrProductName is
    // read at every call, so the first line follows the current product name.
    return {
        "You may choose from a list of 96 calibration files stored in the head of the " + gstrProductName + ".",
        "Each calibration file contains a white balance spec and a calibration matrix that will 'tune' the colorimeter to get",
        "precise measurements for a particluar display type.",
        "",
        "You may create a Calibration File for a new Dislay type by:",
        "a.  Press the 'Make New Color Matrix File' button.",
        "b.  Move the cursor over the data entry areas to cause the display to show white, red, green,or  blue test fields.",
        "c.  Measure the x,y,Y values of these test fields with a reference colorimeter or spectrophotometer.",
        "d.  Enter these xyY values into the reference data fields.",
        "e.  Place the Q-colorimeter up to the test field, press 'Auto-Measure' and watch the Measurement data",
        "      fields record xyY values.",
        "f.  Enter the true White Spec into the White Spec fields  (It may be different from what was measured with the",
        "     reference device if the dispay was not perfectly calibrated).",
        "g.  Press the   'Store As' button.",
        "h.  Choose a name for your Calibration File, and a numbered location in the head for perminant storage.",
        "i.   You may use this new file at any time by choosing it from the list.",
    };
}
} // namespace

frmCalHelp* frmCalHelp::Instance() { return g_instance; }

void frmCalHelp::ShowModal() { ShowNewModal(g_instance); }

frmCalHelp::frmCalHelp(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // No minimise or maximise button, and the design size.
    setWindowFlags(kWindowWithoutMinMax);
    // The size is taken after setupUi, so the window is held at its design size.
    setFixedSize(size());
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
}

void frmCalHelp::Form_Load()
{
    gbooFrmCalHelpOpen = true;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Calibration Help"));
    // Cleared first, so a second load does not append the lines again.
    List1->clear();
    List1->addItems(HelpLines());
}

void frmCalHelp::btnClose_Click() { close(); }

void frmCalHelp::Form_Unload() { gbooFrmCalHelpOpen = false; }

void frmCalHelp::done(int result)
{
    // Without this flag, a second pass through done would run Form_Unload again.
    if (!m_unloaded) {
        m_unloaded = true;
        Form_Unload();
    }
    QDialog::done(result);
}
