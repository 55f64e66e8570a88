// A saved gamma data file as Recall reads it: its items counted, the count reported.
#include "support/FuzzHead.h"

#include "gamma/modGammaRecall.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCase(false);
    bool full = false;
    const int count = CountGammaRecallItems(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), full);
    if (count < -1 || count >= kGammaRecallSlots || (full && count != kGammaRecallSlots - 1))
        __builtin_trap();
    fuzz::EndCase();
    return 0;
}
