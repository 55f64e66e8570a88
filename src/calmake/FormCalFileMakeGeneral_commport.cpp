// The maker's own menu for moving the head to another serial port: every port is
// test-opened as the menu opens, the head's and the pattern generator's entries are
// tagged, and choosing an entry moves the head there. Nothing is sent to any instrument.
#include "calfiles/frmCalFileMakeFactory.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "platform/CaughtReason.h"

#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/SerialPort.h"

#include <stdexcept>

namespace {
constexpr int kLastPort = 16;
// Only the first eight ports' test-open times are kept from one start to the next.
constexpr int kLastTimedPort = 8;

QString PortCaption(int port) { return "Comm " + QString::number(port); }
} // namespace

void FormCalFileMakeGeneral::mnuQClmtrCommPortSelect_Click() { MainCommMenuScrollDown(); }

void FormCalFileMakeGeneral::MainCommMenuScrollDown()
{
    try {
        afrmMain& f = MainForm();
        // No reply may be lost while the port is closed for the test opens.
        if (gbooContinuousMeasure || gbooFlickerRunning)
            f.TurnOffMeasurementProcess();
        int port = gintMScommColormtr1PortNo;
        if (f.MSCommColormtr1->portOpen()) {
            f.MSCommColormtr1->setPortOpen(false);
            port = f.MSCommColormtr1->commPort();
        }
        GreyOutUnavailableCommPortsInMenuList();
        // The last port is a port like the others: a head on it gets its port back.
        if (TestOpenCommPort(port) && port >= 1 && port <= kLastPort) {
            if (!f.MSCommColormtr1->setCommPort(port) || !f.MSCommColormtr1->setPortOpen(true))
                throw std::runtime_error("the head's port did not open again");
        }
        BuildCommPortMenu(port);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine MainCommMenuScrollDown"), vbOKOnly);
    }
}

void FormCalFileMakeGeneral::GreyOutUnavailableCommPortsInMenuList()
{
    try {
        for (int i = 1; i <= kLastPort; ++i)
            mnuQComm[i]->setEnabled(TestOpenCommPort(i));
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine GreyOutUnavailableCommPortsInMenuList"), vbOKOnly);
    }
}

// The main window's test-open: a missing or busy device fails it, a slow one is timed.
bool FormCalFileMakeGeneral::TestOpenCommPort(int port) { return MainForm().IsCommPortAvailable(port); }

void FormCalFileMakeGeneral::UncheckAllPortEntries()
{
    for (QAction* a : mnuQComm)
        a->setChecked(false);
}

void FormCalFileMakeGeneral::BuildCommPortMenu(int port)
{
    const QString tag = ModelFamilyTag();
    UncheckAllPortEntries();
    for (int i = 1; i <= kLastPort; ++i)
        mnuQComm[i]->setText(PortCaption(i));
    if (port >= 1 && port <= kLastPort) {
        mnuQComm[0]->setChecked(false);
        mnuQComm[port]->setChecked(true);
        mnuQComm[port]->setText(PortCaption(port) + tag);
    } else if (port < 0) {
        afrmMain& f = MainForm();
        mnuQComm[0]->setChecked(true);
        f.txtCurrentMainFormCalFileName->setText("No Colorimeter");
        f.txtCurrentMainFormCalFileNo->setText("--");
        AddNoteToMainFormCaption(QString());
    }
    if (gbooVPGCommPortOpen && giVPGCommPortNo >= 1 && giVPGCommPortNo <= kLastPort)
        mnuQComm[giVPGCommPortNo]->setText(PortCaption(giVPGCommPortNo) + " " + GetPatGenName(geVideoSource));
    for (int i = 1; i <= kLastTimedPort; ++i) {
        if (gintCommPortOpenTime[i] >= 2)
            mnuQComm[i]->setText(mnuQComm[i]->text() + " - port slow to open: " + QString::number(gintCommPortOpenTime[i])
                                 + " sec");
    }
}

void FormCalFileMakeGeneral::mnuQComm_Click(int index)
{
    try {
        afrmMain& f = MainForm();
        f.If_MSCommColormtr1_IsOpenThenCloseIt();
        gbooClmtrHookedUp = false;
        ForgetUUTColorMatrixRead();
        if (index == 0) {
            mnuQComm[0]->setChecked(true);
            gintMScommColormtr1PortNo = 0;
            return;
        }
        if (index < 1 || index > kLastPort)
            return;
        // A port that cannot be opened is reported, stays closed and is not marked chosen.
        if (!f.MSCommColormtr1->setCommPort(index) || !f.MSCommColormtr1->setPortOpen(true)) {
            mnuQComm[index]->setChecked(false);
            throw std::runtime_error("port did not open");
        }
        gbooClmtrHookedUp = true;
        gintMScommColormtr1PortNo = index;
        mnuQComm[index]->setEnabled(true);
        mnuQComm[index]->setChecked(true);
    } catch (...) {
        ShowText(WithCaughtReason("error in sub mnuQComm_Click"), vbOKOnly);
    }
}
