// The "D7" name list (step 13): the echo search, the cut and the filler repair, and the
// recall window's list built from what is left, for any reply, model family and maker;
// then a recalled name written into that list.
#include "support/FuzzHead.h"

#include "calfiles/frmCalFileRecall.h"
#include "calfiles/modUserCalFileNames.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"

#include <QString>

namespace {
const char* const kMakers[] = {"Olvan", "Brimholt"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(true);
    geXYZ_AveragingType = in.choice(4);
    gstrMakerName = in.pick(kMakers);
    gstrFactoryCalFileName = in.flag() ? QString::fromLatin1(in.bytes(20)) : QString();
    gstrTenUserColorMatrixNames = QString::fromLatin1(in.bytes(200));
    gboo96NamesListed = in.flag();
    // The window on view, or not loaded: the dispatcher then loads it hidden.
    if (in.flag())
        frmCalFileRecallInstance();
    geResponseCascadeStep = 13;
    gintClmtrExpectedReplyLen = kNameListReplyLen;
    QByteArray reply;
    if (in.flag()) {
        reply = in.rest();
    } else {
        // Junk before the echo and a list cut short, as a late echo or lost bytes give them.
        const QByteArray junk = in.bytes(size_t(in.choice(64)));
        const int fields = kNameListReplyLen - 5 - in.choice(64);
        reply = junk + "D7" + in.bytes(size_t(fields)).leftJustified(fields, '\0') + '<' + char(in.byte()) + '>';
    }
    gstrAccumCommMsg[0] = reply;
    RunAfterGotResponseCascade();
    if (gbooFrmCalFileRecallIsOpen) {
        gintCalFileNo = in.choice(110);
        frmCalFileRecallInstance().PrintOneCalFileNameToScreen(QString::fromLatin1(in.bytes(20)));
        frmCalFileRecallInstance().reject();  // its name request must not run into the next case
    }
    gstrMakerName = "Olvan";
    fuzz::EndCase();
    return 0;
}
