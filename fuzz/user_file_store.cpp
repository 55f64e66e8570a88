// The save window's replies: the "D7" list (step 14), the "D9" answer that sends the
// user-file frame (30) and the frame's answer that recalls the stored file (29), with the
// window open (a store kept or not) or closed; and the spec editor's "N7" reading (91).
#include "support/FuzzHead.h"
#include "support/TestSupport.h"

#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calfiles/frmCalFileRecall.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calfiles/modUserCalFileNames.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/frmKelvinCalculator.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"


namespace {
struct Case {
    long step;
    const char* echo;
    int length;
};
const Case kCases[] = {{14, "D7", kNameListReplyLen}, {30, "D9", 2}, {29, "<0", 3}, {91, "N7", 15}};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);
    gstrFactoryCalFileName = "Olvan LCD file      ";
    gstrCalFileName = QString::fromLatin1(in.bytes(20));
    gintCalFileNo = in.choice(101);
    gA = gB = kIdentityMatrix;
    gC = {0, 95, 100, 109, 0.005, 5};
    gbooFactoryMenusVisible = in.flag();
    gbooNewCalFileSpecFromEditor = false;
    gbooMakeNewMatrixFromMeas = false;
    geNewCalFileToleranceMode = in.choice(3);

    frmCalFileSaveAs* save = nullptr;
    frmCalFileEditMakeWhiteSpec* editor = nullptr;
    if (in.flag()) {
        save = &fuzz::LoadKeptWindow<frmCalFileSaveAs>();
        if (in.flag()) {
            save->txtMultSpecName->setText(QString::fromLatin1(in.bytes(4)));
            save->PackAndStoreUserMatrixToColorimeter(in.choice(100), QString::fromLatin1(in.bytes(in.choice(20))));
        }
    }
    if (in.flag())
        editor = &fuzz::LoadKeptWindow<frmCalFileEditMakeWhiteSpec>();

    const Case& c = in.pick(kCases);
    geResponseCascadeStep = c.step;
    gstrClmtrLastMsg = QByteArray(c.echo) + '\r';
    gintClmtrExpectedReplyLen = c.length;
    gbooWaitingForClmtrReply = false;
    gstrAccumCommMsg[0] = in.flag() ? fuzz::FramedReply(in, c.echo, c.length) : in.bytes(in.choice(2000));
    RunAfterGotResponseCascade();

    ResetLinkState();
    if (editor)
        editor->close();
    if (save)
        save->close();
    if (gbooFrmCalFileRecallIsOpen)
        frmCalFileRecallInstance().reject();   // its name request must not run into the next case
    gbooFactoryMenusVisible = false;
    fuzz::EndCase();
    return 0;
}
