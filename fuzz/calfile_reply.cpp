// The calibration-file exchange: the answer to "D1" (step 11), the 131-byte file reply
// at start-up or during a multi-spec download (step 10) and for the recall window
// (step 20), in whatever state of file numbers and stored names the program is in.
#include "support/FuzzHead.h"

#include "calfiles/frmCalFileRecall.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"

#include <QString>

namespace {
constexpr int kFileReplyLen = 131;
const long kSteps[] = {10, 11, 20};
const char kRecordKinds[] = {'/', 'C', '\0', '\xFF', 'x'};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);  // mostly open: each open or close costs a lock file
    geResponseCascadeStep = in.pick(kSteps);
    glngMatrixRequestPurpose = in.choice(3);
    gintCalFileNo = in.choice(4) == 0 ? 100 : in.choice(130);
    gintMultiSpecQty = in.choice(5);
    gintMultiSpecBaseFileNo = in.choice(100);
    gintMultiSpecDownloadFileNo = gintMultiSpecBaseFileNo + in.choice(4);
    gbooFrmCalFileRecallIsOpen = in.flag();
    gstrClmtrLastMsg = QByteArray(1, char(gintCalFileNo)) + '\r';
    gintClmtrExpectedReplyLen = kFileReplyLen;
    QByteArray reply;
    if (in.flag()) {
        reply = in.rest();
    } else {
        // A record in the file layout: name, kind byte, flags and the numbers.
        const QByteArray name = in.bytes(20).leftJustified(20, ' ');
        reply = fuzz::FramedReply(in, name.left(2), kFileReplyLen);
        reply.replace(0, 20, name);
        reply[21] = in.pick(kRecordKinds);
        // The stored name matches the file's, or not (another head).
        fuzz::SetSetting("CalFileName", in.flag() ? QString::fromLatin1(name) : QStringLiteral("Default Name, No Match"));
    }
    gstrAccumCommMsg[0] = reply;
    RunAfterGotResponseCascade();
    fuzz::EndCase();
    return 0;
}
