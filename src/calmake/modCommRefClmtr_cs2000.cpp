// The CS-2000 as reference: remote mode, optics status and identity at the hook-up.
// Its readings are the calibration-file maker's (FormCalFileMakeGeneral_ref.cpp).
#include "calmake/modCommRefClmtr.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "link/FormMyMessageBox.h"
#include "platform/CaughtReason.h"

namespace {

QString Reply() { return RefClmtrReplyText(gstrRefClmtrReply); }

// The chain's steps: a reply with "OK00" stores its value and sends the next command,
// any other reply ends the chain with the step's message.
void NextInChain(const QByteArray& command, long step, const QString& failure, long* store = nullptr, int characters = 1)
{
    if (!IsCS2000ReplyOK00()) {
        ShowText(failure);
        return;
    }
    if (store)
        *store = ParseCS2000ReplyValue(characters);
    SendRefClmtrMsg(command + '\r', command == "IDDR" ? 10 : 5, 2, step);
}

} // namespace

// One line opening with "OK00" and closed by its carriage return: a reply of another command
// (a late one among them) or a garbled one is no "OK".
bool IsCS2000ReplyOK00() { return gstrRefClmtrReply.startsWith("OK00") && gstrRefClmtrReply.endsWith('\r'); }

long ParseCS2000ReplyValue(int characters)
{
    // Read as far as it holds digits: an empty or other character gives 0.
    const QString field = Reply().mid(5, characters);
    long v = 0;
    for (QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        v = v * 10 + c.digitValue();
    }
    return v;
}

void CS2000_Ref_Clmtr_SetToRemoteNowSetTo60HzSync()
{
    try {
        NextInChain("SCMS,1,06000", 13, "CS2000 does not say OK to the Set Remote command.");
    } catch (...) {
        ShowText(WithCaughtReason("error in sub CS2000_Ref_Clmtr_SetToRemoteNowSetTo60HzSync"));
    }
}

void CS2000_Ref_Clmtr_SetTo60HzNowGetNDFilter() { NextInChain("NDFR", 7, "CS2000 SCMS set to 60Hz response not good"); }

void CS2000_Ref_Clmtr_GotNDFilterNowGetLens()
{
    NextInChain("LNSR", 8, "CS2000 ALFR response not good", &glngCS2000NDFilter);
}

void CS2000_Ref_Clmtr_GotLensNowGetUserCal()
{
    NextInChain("UCCR", 9, "CS2000 LNSR response not good", &glngCS2000CloseUpLens);
}

void CS2000_Ref_Clmtr_GotUserCalNowGetStatus()
{
    NextInChain("STSR", 10, "CS2000 UCCR response not good", &glngCS2000UserCalNo, 2);
}

void CS2000_Ref_Clmtr_GotStatusNowGetID()
{
    NextInChain("IDDR", 11, "CS2000 STSR response not good", &glngCS2000ApertureStop);
}

void GotCS2000_Ref_Clmtr_StartupStringNowUseIt()
{
    const QString errorText = QStringLiteral("Error in sub GotCS2000_Ref_Clmtr_StartupStringNowUseIt");
    try {
        const QString reply = Reply();
        if (!reply.contains(QStringLiteral("OK"))) {
            ShowText("CS2000 does not say OK to the IDDR command.");
            return;
        }
        // The fifth comma, searched from the second character on; with fewer, the last one
        // found (with none, the first character stands in for it).
        qsizetype comma = 0;
        for (int i = 0; i < 5; ++i) {
            const qsizetype next = reply.indexOf(QLatin1Char(','), comma + 1);
            if (next >= 0)
                comma = next;
        }
        const qsizetype cr = reply.indexOf(QLatin1Char('\r'));
        const QString serial = cr > comma ? reply.mid(comma + 1, cr - comma - 1) : QString();
        if (serial.isEmpty()) {
            ShowText(errorText);
            return;
        }
        if (gbooFormCalFileMakeGeneralIsOpen)
            FormCalFileMakeGeneralInstance().textRefModelAndSN->setText("Minolta CS-2000 SN#" + serial);
        gstrRefClmtrModel = QStringLiteral("CS2000");
        gstrRefClmtrSN = serial;
        gbooRefClmtrHookupComplete = true;
        const char* aperture = glngCS2000ApertureStop == 0   ? "1.0 degree aperture stop"
                               : glngCS2000ApertureStop == 1 ? "0.2 degree aperture stop"
                                                             : "0.1 degree aperture stop";
        ShowText(QStringLiteral("Status:\r") + (glngCS2000NDFilter != 0 ? "Yes Neutral D Filter" : "No Neutral D Filter")
                 + "\r" + (glngCS2000CloseUpLens != 0 ? "Yes Close Up Lens" : "No Close Up Lens") + "\r"
                 + (glngCS2000UserCalNo != 0 ? "Yes User Cal# " + QString::number(glngCS2000UserCalNo) : QString("No User Cal"))
                 + "\r" + aperture);
    } catch (...) {
        ShowText(WithCaughtReason(errorText));
    }
}
