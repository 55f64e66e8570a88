// The factory window's head replies: the "P4" serial number before a read or a store (step
// 90), the "P1" and "Q0" records of a read (steps 78, 77),
// the "P8" answer and the model/serial frame's answer (82, 83), the "P1" of a matrix store
// with its checks (89), the "Q5" answer that sends the matrix frame (87) and the frame's
// answer (88); window open or closed, the maker's setup texts and the reference any.
#include "support/FuzzHead.h"
#include "support/TestSupport.h"

#include "calfiles/frmCalFileMakeFactory.h"
#include "calfiles/modFactoryRecords.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"

#include <QDate>
#include <cstring>

namespace {
struct Case {
    long step;
    const char* echo;
    int length;
};
const Case kCases[] = {{90, "P4", 613}, {78, "P1", 133}, {77, "Q0", 133}, {82, "P8", 2},
                       {83, "{", 131},  {89, "P1", 133}, {87, "Q5", 2},   {88, "<0", 3}};

double AnyDouble(fuzz::Input& in)
{
    const QByteArray b = in.bytes(8).leftJustified(8, '\0');
    double d = 0;
    std::memcpy(&d, b.constData(), 8);
    return d;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);
    gbooFactoryMenusVisible = in.flag();
    geOlvanAutoSelectCalDisplayType = 12;
    geRefClmtrType = in.choice(5);
    giRefClmtrMatrixNo = in.choice(3);
    gstrRefClmtrModel = QString::fromLatin1(in.bytes(8));
    gbooUUTColorMatrixReadFromHead = in.flag();
    for (int i = 1; i <= 9; ++i) {
        gsinUUTColorMatrix[i] = AnyDouble(in);
        gQQ[i] = AnyDouble(in);
    }
    // The record packer alone, on any matrix and texts.
    const FactoryCalTexts texts{QString::fromLatin1(in.bytes(8)), QString::fromLatin1(in.bytes(4)),
                                QString::fromLatin1(in.bytes(4)), QString::fromLatin1(in.bytes(9)),
                                QString::fromLatin1(in.bytes(10)), QString::fromLatin1(in.bytes(7))};
    const QByteArray record = PackFactCalMatrix(gQQ, texts, QDate(2026, 1, 2));
    if (record.size() > kFactoryRecordLength)
        __builtin_trap();

    gbooFormCalFileMakeGeneralIsOpen = false;
    if (in.flag()) {
        FormCalFileMakeGeneral& m = FormCalFileMakeGeneralInstance();
        m.textSetupDegC->setText(texts.degC);
        m.textSetupCalLocation->setText(texts.location);
        m.textSetupCalInitials->setText(texts.initials);
        m.textSetupRefClmtrModel->setText(texts.refModel);
        m.textSetupRefClmtrSN->setText(texts.refSN);
        m.textSetupRefClmtrCalDate->setText(texts.refCalDate);
        gbooFormCalFileMakeGeneralIsOpen = true;
    }
    frmCalFileMakeFactory* win = nullptr;
    if (in.flag()) {
        win = &fuzz::LoadKeptWindow<frmCalFileMakeFactory>();
        win->booWipeToUnityMatrix = in.flag();
        if (in.flag())
            win->textUUT_Model->setText(QString::fromLatin1(in.bytes(10)));
    }

    const Case& c = in.pick(kCases);
    geResponseCascadeStep = c.step;
    gstrClmtrLastMsg = QByteArray(c.echo) + '\r';
    gintClmtrExpectedReplyLen = c.length;
    gbooWaitingForClmtrReply = false;
    gstrAccumCommMsg[0] = in.flag() ? fuzz::FramedReply(in, c.echo, c.length) : in.bytes(in.choice(300));
    RunAfterGotResponseCascade();

    ResetLinkState();
    if (win)
        win->close();
    gbooFormCalFileMakeGeneralIsOpen = false;
    gbooFactoryMenusVisible = false;
    fuzz::EndCase();
    return 0;
}
