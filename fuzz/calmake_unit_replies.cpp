// The calibration-file maker's unit-under-test replies: the black check's "N5" readings at
// any point of the count (step 5) and the factory matrix "Q0" (79), the black
// calibration's "B9", "B7" and frame answers (6-8), and the fresh hook-up's "Q1", "B4"
// and "S0" (84-86), with the maker open or closed.
#include "support/FuzzHead.h"

#include "calfiles/modBlackCalRecords.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain_settings.h"

namespace {
struct Case {
    long step;
    const char* echo;
    int length;
};
const Case kCases[] = {
    {5, "N5", 15}, {79, "Q0", 133}, {6, "B9", 43}, {7, "B7", 2}, {8, "<0", 3},
    {84, "Q1", 133}, {85, "B4", 43}, {86, "S0", 133},
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);
    gbooFormCalFileMakeGeneralIsOpen = in.flag();
    FormCalFileMakeGeneral& w = FormCalFileMakeGeneralInstance();
    glngCheckBlackCountDown = in.choice(82) - 1;
    w.douCheckBlackSumX = in.byte() / 16.0;
    w.douCheckBlackSumY = in.flag() ? 0 : in.byte();
    w.douCheckBlackSumZ = -in.byte() / 8.0;

    const Case& c = in.pick(kCases);
    geResponseCascadeStep = c.step;
    gstrClmtrLastMsg = QByteArray(c.echo) + '\r';
    gintClmtrExpectedReplyLen = c.length;
    gstrAccumCommMsg[0] = in.flag() ? fuzz::FramedReply(in, c.echo, c.length) : in.bytes(in.choice(150));
    RunAfterGotResponseCascade();
    ConvertRangeValueString2Real(in.bytes(in.choice(4)));

    fuzz::EndCase();
    gbooFormCalFileMakeGeneralIsOpen = false;
    glngCheckBlackCountDown = 0;
    return 0;
}
