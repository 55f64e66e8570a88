// The four filter records read back from the head (locations 93 to 96): any bytes as the
// replies of the read chain's steps 22, 24, 26 and 28, decoded into the scan arrays and,
// when they decode, drawn in the graph window (closed as soon as it shows).
#include "support/FuzzHead.h"
#include "support/TestSupport.h"

#include "factory/modMonochromatorScan.h"
#include "link/modCommCode.h"

namespace {
const int kLengths[] = {131, 130, 132, 0, 2, 200};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);  // mostly open: a send on a closed port tries every comm number
    const long steps[] = {22, 24, 26, 28};
    for (long step : steps) {
        geResponseCascadeStep = step;
        QByteArray reply = in.bytes(size_t(in.pick(kLengths)));
        // Mostly records that pass the framing, so the decoding itself is reached.
        if (in.flag() && reply.size() >= 131) {
            reply[130] = '>';
            if (step != 22 && in.flag())
                reply[20] = reply[21] = 'q';
        }
        gstrAccumCommMsg[0] = reply;
        RunAfterGotResponseCascade();
        ResetLinkState();
    }
    fuzz::EndCase();
    return 0;
}
