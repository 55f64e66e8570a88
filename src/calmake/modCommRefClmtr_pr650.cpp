// The PR-650 as reference: the RTS wake-up, the set-up for nits or lux, its serial number
// and its colour reading.
#include "calmake/modCommRefClmtr.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "link/FormMyMessageBox.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/SerialPort.h"

#include <QTimer>
#include <cctype>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

FormCalFileMakeGeneral* Maker() { return gbooFormCalFileMakeGeneralIsOpen ? &FormCalFileMakeGeneralInstance() : nullptr; }

void ArmStartupTimer(int ms, long nextState)
{
    QTimer* t = MainForm().TimerRefClmtrStartupDelay;
    t->setInterval(ms);
    giPR650StartupState = nextState;
    t->start();
}

// A field of the reading (from 1): a finite number holding a digit, or nothing.
std::optional<double> ReadingField(const QString& reply, int from, int length)
{
    return RefClmtrReadingNumber(reply.mid(from - 1, length));
}

} // namespace

QByteArray PR650SetupCommand() { return glngPR650LuxMode == 0 ? QByteArray("S01,,,,,,,1\r") : QByteArray("S02,,,,,,,1\r"); }

void RaiseRefPortLinesForPR650()
{
    SerialPort* p = MainForm().MSCommRefClmtr;
    p->setRTSEnable(true);
    p->setDTREnable(true);
    ArmStartupTimer(100, 0);
}

void PR650StartupSequence()
{
    SerialPort* p = MainForm().MSCommRefClmtr;
    switch (giPR650StartupState) {
    case 0:
        p->setRTSEnable(false);
        ArmStartupTimer(100, 1);
        break;
    case 1:
        p->setRTSEnable(true);
        ArmStartupTimer(800, 2);
        break;
    case 2: SendRefClmtrMsg(PR650SetupCommand(), 4, 1, 0); break;
    default: break;
    }
}

void PR650SetupReplyCompletesHookup()
{
    if (gstrRefClmtrReply != QByteArray("00\r\n"))
        return;   // the hook-up stays incomplete, silently
    geRefClmtrType = 2;
    gbooRefClmtrHookupComplete = true;
    if (FormCalFileMakeGeneral* maker = Maker()) {
        maker->mnuRefCormtrSetup->setText(glngPR650LuxMode != 0 ? "PR650 set up for LUX measurement"
                                                                : "PR650 set up for nit measurement");
        maker->textRefModelAndSN->setText("PR-650");
    }
    RequestPR650SerialNumber();
}

void RequestPR650SerialNumber() { SendRefClmtrMsg("D110\r", 10, 4, 14); }

void GotPR650SerialNumberNowDisplayIt()
{
    try {
        // One line, closed by CR LF: anything else is no serial number.
        if (gstrRefClmtrReply.size() <= 2 || !gstrRefClmtrReply.endsWith("\r\n"))
            throw std::runtime_error("garbled");
        gstrRefClmtrSN = RefClmtrReplyText(gstrRefClmtrReply.chopped(2));
        gstrRefClmtrModel = QStringLiteral("PR-650");
        if (FormCalFileMakeGeneral* maker = Maker()) {
            maker->textRefModelAndSN->setText(gstrRefClmtrModel + "  SN# " + gstrRefClmtrSN);
            gbooCalFileStoredSoNextRunIsQC = false;
        }
    } catch (...) {
        ShowText(WithCaughtReason("error in GotPR650SerialNumberNowDisplayIt"));
    }
}

bool IsPR650ErrorReply(const QByteArray& reply)
{
    return reply.size() >= 4 && std::isdigit(quint8(reply.at(0))) && std::isdigit(quint8(reply.at(1)))
        && !reply.startsWith("00") && reply.contains("\r\n");
}

void ParsePR650MeasurementData()
{
    const QString reply = RefClmtrReplyText(gstrRefClmtrReply);
    // Any code but "00" flags the reading (a target too dark resends the previous data): it
    // ends the run as a refusal.
    const QString code = reply.left(2);
    // A reading without its closing, or whose code is not two digits, is garbage, not a code.
    const bool digits = code.size() == 2 && code.at(0).isDigit() && code.at(1).isDigit();
    if (!digits || !gstrRefClmtrReply.endsWith("\r\n")) {
        EndRefClmtrRunWithFault("There was an error parsing the PR-650 data: it answered '"
                                + RefClmtrReplyForMessage(gstrRefClmtrReply) + "'; the reading was not used.");
        return;
    }
    if (code != QLatin1String("00")) {
        EndRefClmtrRunWithFault("The PR-650 reported code " + RefClmtrReplyForMessage(gstrRefClmtrReply.left(2))
                                + " with its reading; the reading was not used.");
        return;
    }
    const std::optional<double> Y = ReadingField(reply, 6, 9), x = ReadingField(reply, 16, 5), y = ReadingField(reply, 22, 5);
    const double X = x && Y && y && *y != 0 ? *x * *Y / *y : 0;
    const double Z = x && Y && y && *y != 0 ? (1 - *x - *y) * *Y / *y : 0;
    if (!x || !Y || !y || *y == 0 || !std::isfinite(X) || !std::isfinite(Z) || !std::isfinite(X + *Y + Z)) {
        EndRefClmtrRunWithFault("There was an error parsing the PR-650 data");
        return;
    }
    FormCalFileMakeGeneral* maker = Maker();
    if (!maker) {
        ShowText("You are trying to access the cal file make window, which is closed.");
        return;
    }
    double mX = X, mY = *Y, mZ = Z;
    maker->ProcessTheReferenceCalColorMeasurement(mX, mY, mZ);
    gbooPR650MeasPending = false;
    // With no sequence running (a monochrome run reads white once) the next step ends the run.
    if ((maker->giCalReadingCount[1] >= 6 || !gbooCalRunMeasuresUUT) && gbooCalRunMeasuresPR650)
        GetPR650RefCommMeasurement();
}

void PrintPR650ReplyToSetupForm()
{
    // Asked from the setup window: shown there, and once more by the link's echo.
    if (gbooFormCalFileMakeGeneralIsOpen && gbooFrmCalFileMakeRefClmtrSetupIsOpen)
        RefClmtrSetupEchoReceived(RefClmtrReplyText(gstrRefClmtrReply) + " ");
}
