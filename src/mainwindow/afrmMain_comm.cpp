// The colorimeter's comm menu: which ports can be opened, which is chosen, and hooking
// the head up on a port.
#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/modSN_Recognize.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "multihead/frmMultiColorimeters.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/CaughtReason.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <cmath>
#include <stdexcept>

namespace {
const QString CR = QStringLiteral("\r");

// Each number's device path as tooltip and status tip; the number keeps naming that
// device from now on.
void ShowDevicePaths(QMenu* menu, const std::array<QAction*, 17>& items)
{
    // Numbers 1..16 take their entries from the map; item 0, "Close Colorimeter Port", gets no
    // tip.
    const CommPortMap paths = SerialPort::KeepCommPortPaths();
    menu->setToolTipsVisible(true);
    for (int i = 1; i <= 16; ++i) {
        // A number with no device keeps the plain caption and says so only in its tip.
        const QString tip = paths[i].isEmpty() ? QStringLiteral("No serial device") : paths[i];
        items[i]->setToolTip(tip);
        items[i]->setStatusTip(tip);
    }
}
} // namespace

void afrmMain::mnuHeadingMainComm_Click() { MainCommMenuScrollDown(); }

void afrmMain::MainCommMenuScrollDown()
{
    try {
        // No reply may be lost while the port is closed for the test opens.
        if (gbooContinuousMeasure || gbooFlickerRunning)
            TurnOffMeasurementProcess();
        // The number to reopen is the open port's own number, or the stored one when the port is
        // closed; a stored -1 (no colorimeter) fails the check below and leaves the port closed.
        int p = gintMScommColormtr1PortNo;
        if (MSCommColormtr1->portOpen()) {
            MSCommColormtr1->setPortOpen(false);
            p = MSCommColormtr1->commPort();
        }
        // The availability tests reuse the colorimeter's own port object, so it must be closed
        // first and pointed back at p afterwards.
        GreyOutUnavailableCommPortsInMenuList();
        // IsCommPortAvailable(p) test-opens p once more and leaves the object set to p, so
        // setPortOpen opens the right port.
        if (IsCommPortAvailable(p) && p >= 1 && p <= 16) {
            MSCommColormtr1->setCommPort(p);
            MSCommColormtr1->setPortOpen(true);
        }
        UpdateMainCommMenuCaptions(p);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine MainCommMenuScrollDown"), vbOKOnly);
    }
}

void afrmMain::GreyOutUnavailableCommPortsInMenuList()
{
    try {
        // Each number costs one test open and close, except ports already marked slow, which are
        // greyed without being opened.
        for (int i = 1; i <= 16; ++i)
            mnuMainComm[i]->setEnabled(IsCommPortAvailable(i));
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine GreyOutUnavailableCommPortsInMenuList"), vbOKOnly);
    }
}

bool afrmMain::IsCommPortAvailable(int port)
{
    // A port that once took 3 units (about 2.6 s) or more to open is not tried again.
    if (port < 1 || port > 16 || gintCommPortOpenTime[port] >= 3)
        return false;
    // Worked example: an open taking 1300 ms stores lround(1.50) = 2 and gets the slow note in the
    // menu; 2600 ms stores lround(3.01) = 3, and from then on the port is greyed without being
    // opened.
    QElapsedTimer clock;
    clock.start();
    // A failed setCommPort or open returns false and leaves the port's recorded time unchanged.
    if (!MSCommColormtr1->setCommPort(port) || !MSCommColormtr1->setPortOpen(true))
        return false;
    MSCommColormtr1->setPortOpen(false);
    // Days x 100000: one unit is 864 ms.
    gintCommPortOpenTime[port] = int(std::lround(double(clock.elapsed()) / 864.0));
    return true;
}

void afrmMain::ClearCommMenuChecks()
{
    // Both arrays are cleared, item 0 included, so a p of 0 or above 16 leaves nothing checked.
    for (QAction* a : mnuMainUSBComm)
        a->setChecked(false);
    for (QAction* a : mnuMainComm)
        a->setChecked(false);
}

void afrmMain::UpdateMainCommMenuCaptions(int p)
{
    const QString tag = ModelFamilyTag();
    ClearCommMenuChecks();
    for (int i = 1; i <= 16; ++i)
        mnuMainComm[i]->setText(QStringLiteral("Comm%1").arg(i));
    ShowDevicePaths(mnuHeadingMainComm, mnuMainComm);
    // A negative p means no colorimeter: "Close Colorimeter Port" is checked and the file boxes
    // show that no head is attached.
    if (p < 0) {
        mnuMainComm[0]->setChecked(true);
        txtCurrentMainFormCalFileName->setText("No Colorimeter");
        txtCurrentMainFormCalFileNo->setText("--");
        AddNoteToMainFormCaption(QString());
    } else if (p >= 1 && p <= 16) {
        mnuMainComm[0]->setChecked(false);
        mnuMainComm[p]->setChecked(true);
        // Only the chosen number carries the model family tag.
        mnuMainComm[p]->setText(QStringLiteral("Comm%1").arg(p) + tag);
    }
    // The pattern generator's port caption is written last, so it replaces any colorimeter caption
    // on the same number.
    if (gbooVPGCommPortOpen && giVPGCommPortNo >= 1 && giVPGCommPortNo <= 16)
        mnuMainComm[giVPGCommPortNo]->setText(QStringLiteral("Comm%1").arg(giVPGCommPortNo) + GetPatGenName(geVideoSource) + " ");
    // Only numbers 1..8 get the slow note, shown for a recorded time of 2 or more.
    for (int i = 1; i <= 8; ++i) {
        if (gintCommPortOpenTime[i] >= 2)
            mnuMainComm[i]->setText(mnuMainComm[i]->text() + " - port slow to open:"
                                    + QString::number(gintCommPortOpenTime[i]) + " sec");
    }
}

void afrmMain::TryQColorimeterCommPort(int port)
{
    // Answering No leaves the generator and the colorimeter's port exactly as they were.
    if (gbooVPGCommPortOpen && giVPGCommPortNo == port) {
        const int answer = ShowText("We are trying to automatically connect the  " + gstrProductName
                                        + "  to a comm port currently " + "selected for controlling the pattern generator."
                                        + CR + "Do you wish to disconnect the Pattern Generator from Comm Port "
                                        + QString::number(port) + " and connect the colorimeter to that port?",
                                    vbYesNo);
        if (answer != vbYes)
            return;
        try {
            AbandonPatGenExchange();
            gbooVPGCommPortOpen = false;
            if (MSCommPatGen->portOpen())
                MSCommPatGen->setPortOpen(false);
        } catch (...) {
            ShowText(WithCaughtReason("Unexpected error addressing MSCommPatGen."), vbOKOnly);
        }
    }
    If_MSCommColormtr1_IsOpenThenCloseIt();
    // A port of 0 or below disconnects the colorimeter after its port is closed.
    if (port <= 0) {
        gbooClmtrHookedUp = false;
        gintMScommColormtr1PortNo = -1;
        return;
    }
    // Port 255 is taken as hooked up without opening any port.
    if (port != 255 && !(MSCommColormtr1->setCommPort(port) && MSCommColormtr1->setPortOpen(true))) {
        // A port that cannot be opened leaves the colorimeter without a port, silently.
        gbooClmtrHookedUp = false;
        gintMScommColormtr1PortNo = -1;
        return;
    }
    gbooClmtrHookedUp = true;
    gintMScommColormtr1PortNo = port;
    // The same device may still send what it owes (drained before "P4"); another owes nothing.
    ForgetAbandonedReplies();
    // The cal-file boxes and start-up flags are reset before the start-up string request, so its
    // replies start from a cleared state.
    ResetCalFileBoxesAndStartupFlags();
    GetStartupStringAndColorMatrix();
}

void afrmMain::mnuMainComm_Click(int index)
{
    try {
        TryQColorimeterCommPort(index);
        // The choice is kept for the next start unless the pattern generator kept the port.
        if (!(gbooVPGCommPortOpen && giVPGCommPortNo == index)) {
            m_intColormtrPortChoice = index > 0 ? index : -1;
            // Whatever answers on the new port is a new head until its start-up string says
            // otherwise; "P4" goes out a tick later, so nothing has answered yet.
            ForgetHeldHeadIdentity();
        }
        // Index 0 maps to -1, so the menu shows "Close Colorimeter Port" checked.
        UpdateMainCommMenuCaptions(index == 0 ? -1 : index);
    } catch (...) {
        ShowText(WithCaughtReason("error in sub mnuMainComm_Click"), vbOKOnly);
    }
}

void afrmMain::mnuCommHighNumber_Click()
{
    ShowText("Each Comm number names a serial device of this PC. A number with a key \"CommN\" in the section "
             "\"Ports\" of the settings file names the device stored there; a number without one names the next of "
             "the PC's serial devices that no key names (USB adapters first, by their name under /dev/serial/by-id, "
             "then /dev/ttyUSB* and /dev/ttyACM*, then the built-in /dev/ttyS* ports)."
                 + CR
                 + "Once the Comm menu has shown a device under a number, the number is stored for it, so the adapters "
                   "of many heads end up on high numbers. The menu shows each number's device when pointed at."
                 + CR + CR + "To give the devices lower numbers, close the program and delete from the section [Ports] of"
                 + CR + SettingsFilePath() + CR
                 + "the \"CommN\" lines of adapters no longer used (or put the device path you want after a number). "
                   "The other devices then take the lowest free numbers.",
             vbOKOnly);
}

void afrmMain::TryToOpen_frmMultiColorimeters()
{
    try {
        // The colorimeter's port stays closed while the window is open, and is reopened afterwards
        // only when it was open before.
        const bool wasOpen = MSCommColormtr1->portOpen();
        if (wasOpen)
            MSCommColormtr1->setPortOpen(false);
        TurnOffMeasurementProcess();
        // A leftover " seeking colorimeter..." text is cleared, so it is not shown while no
        // request is under way.
        if (txtCurrentMainFormCalFileName->text().contains("seeking"))
            txtCurrentMainFormCalFileName->clear();
        frmMultiColorimeters::ShowModal();
        if (wasOpen)
            MSCommColormtr1->setPortOpen(true);
    } catch (...) {
        ShowText(WithCaughtReason("error in sub TryToOpen_frmMultiColorimeters"), vbOKOnly);
    }
}

void afrmMain::TimerCheckForValidQ_ClmtrUSB_DevicesUpdateMenus_Timer()
{
    // The handler only stops the timer, so each start gives at most one tick.
    TimerCheckForValidQ_ClmtrUSB_DevicesUpdateMenus->stop();
}
