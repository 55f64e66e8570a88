// The start-up string ("P4", 613 bytes): identification text, flicker calibration
// block and the ten file names, and what the program does with them (model family,
// distributor, the stored file request or the factory default).
#include "support/FuzzHead.h"

#include "colour/frmKelvinCalculator.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"

namespace {
constexpr int kStartupReplyLen = 613;
// Model and serial texts the family and distributor rules look at.
const char* const kIdentities[] = {"Q-10    123456789v01.09fB", "QV-8    B00000007v01.09fB", "Q-1     A1338    v01.12aA",
                                   "Qv", ""};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);  // mostly open: each open or close costs a lock file
    gbooFactoryMenusVisible = in.flag();
    gintCalFileNo = in.choice(3) == 0 ? 0 : in.choice(130);
    gstrStartupString = in.pick(kIdentities);  // an earlier head's, or none
    gstrClmtrLastMsg = "P4\r";
    gintClmtrExpectedReplyLen = kStartupReplyLen;
    QByteArray reply;
    switch (in.choice(3)) {
    case 0:
        reply = in.rest();  // anything at all
        break;
    case 1:
        reply = fuzz::FramedReply(in, "P4", kStartupReplyLen);
        break;
    default:
        // A well-framed reply whose identification text comes from the input.
        reply = fuzz::FramedReply(in, "P4", kStartupReplyLen);
        reply.replace(2, 24, QByteArray(in.pick(kIdentities)).leftJustified(24, ' '));
        break;
    }
    gstrAccumCommMsg[0] = reply;
    geResponseCascadeStep = 9;
    RunAfterGotResponseCascade();
    fuzz::EndCase();
    return 0;
}
