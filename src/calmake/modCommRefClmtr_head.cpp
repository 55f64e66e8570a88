// A second head of the line as reference: its identity, the stored matrix that corrects its
// readings (0 the identity, 1..96 its user files), and the check of its readings.
#include "calmake/modCommRefClmtr.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "link/FormMyMessageBox.h"
#include "link/modQfloat.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"

namespace {
FormCalFileMakeGeneral* Maker() { return gbooFormCalFileMakeGeneralIsOpen ? &FormCalFileMakeGeneralInstance() : nullptr; }

// The head's replies open with the command's echo and close with "<e>" (e its error byte).
bool EchoAndClosingHold(const QByteArray& reply, const QByteArray& echo, int length)
{
    return reply.size() == length && reply.startsWith(echo) && reply.at(length - 3) == '<' && reply.at(length - 1) == '>';
}

const char* const kGarbledRefHead = "received garbled data from the reference colorimeter";
} // namespace

void RequestRefClmtrIdentity()
{
    SerialPort* p = MainForm().MSCommRefClmtr;
    if (!p->portOpen()) {
        ShowText("The Ref Clmtr Port is not open.");
        return;
    }
    p->setRTSEnable(false);
    p->setDTREnable(false);
    SendRefClmtrMsg("P4\r", 613, 2, 6);
}

void GotRefClmtrIdentityNowGetMatrix()
{
    const QByteArray& r = gstrRefClmtrReply;
    // Nothing is taken from a start-up string without its echo and closing.
    if (!EchoAndClosingHold(r, "P4", 613)) {
        ShowText(kGarbledRefHead);
        return;
    }
    gstrRefClmtrModel = RefClmtrReplyText(r.mid(2, 7));
    gstrRefClmtrSN = RefClmtrReplyText(r.mid(9, 9));
    if (FormCalFileMakeGeneral* maker = Maker()) {
        maker->textRefModelAndSN->setText(gstrRefClmtrModel + "SN#  " + gstrRefClmtrSN);
        gbooCalFileStoredSoNextRunIsQC = false;
    }
    gstrRefClmtrTenNames = RefClmtrReplyText(r.mid(410, 200));
    WriteTenUserNamesToSetupListIfOpen();
    giRefClmtrMatrixNo = GetSettingInt("Settings", "giRefClmtrMatrixNo", 0);
    RequestRefClmtrMatrix();
}

void RequestRefClmtrMatrix()
{
    if (giRefClmtrMatrixNo == 0)
        LoadIdentityRefClmtrMatrix();
    else if (giRefClmtrMatrixNo >= 1 && giRefClmtrMatrixNo <= 96)
        SendRefClmtrMsg("D1\r", 2, 2, 15);
    // A number outside 0..96 (negative ones included) asks for nothing: never sent as a byte.
}

void SendRefClmtrMatrixNumber()
{
    // The head echoes "D1" before it takes the file number.
    if (gstrRefClmtrReply != "D1") {
        ShowText(kGarbledRefHead);
        return;
    }
    QByteArray msg(1, char(quint8(giRefClmtrMatrixNo)));
    msg += '\r';
    SendRefClmtrMsg(msg, 131, 2, 16);
}

void GotRefClmtrMatrixNowParse()
{
    const QByteArray& r = gstrRefClmtrReply;
    if (r.size() < 131 || r.at(128) != '<' || r.at(130) != '>') {
        ShowText("Comm Error in Getting Matrix. Loading factory default " + gstrFactoryCalFileName + " Cal File.");
        LoadIdentityRefClmtrMatrix();
        return;
    }
    gstrRefClmtrMatrixName = RefClmtrReplyText(r.left(20));
    const quint8 first = quint8(r.at(0));
    if (first == 0 || first == 255) {
        LoadIdentityRefClmtrMatrix();
        ShowText("Using Factory Default Value " + gstrFactoryCalFileName + " for a Blank Matrix");
        return;
    }
    for (int k = 1; k <= 9; ++k)
        gdouRefClmtrMatrix[k] = UnpackQ_float(r.mid(101 + 3 * (k - 1), 3));
    PrintRefClmtrMatrix();
}

void LoadIdentityRefClmtrMatrix()
{
    giRefClmtrMatrixNo = 0;
    gstrRefClmtrMatrixName = gstrFactoryCalFileName;
    RefClmtrSetupSelectIdentityEntry();
    gdouRefClmtrMatrix = kIdentityMatrix;
    gbooRefClmtrHookupComplete = true;
    PrintRefClmtrMatrix();
}

void PrintRefClmtrMatrix()
{
    RefClmtrSetupShowMatrix();
    if (FormCalFileMakeGeneral* maker = Maker())
        maker->textRefClmtrMatrixNumberName->setText(QString::number(giRefClmtrMatrixNo) + ":  " + gstrRefClmtrMatrixName);
}

bool IsRefHeadReadingValid(const QByteArray& reply)
{
    return reply.size() >= 15 && reply.at(0) == 'N' && reply.at(1) == '7' && reply.at(14) == '>';
}
