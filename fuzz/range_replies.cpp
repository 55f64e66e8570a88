// The "J" replies: the answer to "J7" that sends the second range command (step 53),
// the answers nobody awaits (steps 31 and 90), a stray "J8" answer in front of another
// reply, the range in a status byte and the signed words of a reply.
#include "support/FuzzHead.h"

#include "link/modCommCode.h"
#include "link/modParse_xyy.h"

namespace {
const long kSteps[] = {53, 31, 90, 52};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);  // mostly open: each open or close costs a lock file
    gstrRangeCmdFirst = PadRangeCmd("J7");
    gstrRangeCmdSecond = PadRangeCmd("J" + QByteArray::number(in.choice(9)));
    gintAutoRangeAnswersPending = in.choice(3);
    gbooWaitingForClmtrReply = in.flag();
    gstrClmtrLastCmd = in.flag() ? QByteArray("J8") : gstrRangeCmdFirst;
    geResponseCascadeStep = in.pick(kSteps);
    gintClmtrExpectedReplyLen = 5;
    const int words = in.choice(8);
    QByteArray reply = in.rest();
    DropStrayAutoRangeAnswer(reply);
    gstrAccumCommMsg[0] = reply;
    for (int i = -1; i <= words; ++i)
        GetSignedCoeffFromReplyWord(i);
    for (const char b : reply)
        GetRangeFromStatusByte(static_cast<unsigned char>(b));
    RunAfterGotResponseCascade();
    fuzz::EndCase();
    return 0;
}
