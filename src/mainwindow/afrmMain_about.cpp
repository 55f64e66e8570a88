// The About box: the program, its version, the chosen colorimeter port and what the head
// said about itself in its start-up string.
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/CaughtReason.h"

#include <QStringList>

void afrmMain::mnuAbout_Click()
{
    try {
        const QString port = QString::number(gintMScommColormtr1PortNo);
        QStringList lines{
            "__________  PC Program Information  _______________",
            "PC program:",
            gstrMakerName + " " + gstrProductName + " v " + AppVersionText(),
            "",
            "This Program is Designed for Control and Data   ",
            "Display of the " + gstrMakerName + " Q-series Colorimeters. ",
            "",
            "_____________ PC Setup Information _______________",
            "Port Selected: Comm " + port,
            "",
            "____________  " + gstrProductName + "  Information ____________",
        };
        if (gstrStartupString.isEmpty()) {
            lines << gstrMakerName + " Colorimeter Not Detected. (Comm  " + port + " selected)";
        } else {
            // Fields by position; a short identification gives short fields, never padded.
            lines << "Model# " + gstrStartupString.mid(0, 7) << "SN# " + gstrStartupString.mid(7, 9)
                  << "Firmware: " + gstrStartupString.mid(16, 8);
        }
        lines << QString(46, QLatin1Char('_'));
        ::ShowText(lines.join(QLatin1Char('\r')) + QLatin1Char('\r'), vbOKOnly);
    } catch (...) {
        ::ShowText(WithCaughtReason("msg box error"), vbOKOnly);
    }
}

void afrmMain::munAbout2_Click() { mnuAbout_Click(); }
