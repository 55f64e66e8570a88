// The factory black and range window's replies: the black sets of "B9", "B4", "B8" and
// the coefficients of "S0" (steps 66-69, 72), the store answers (70, 71, 73, 74), the raw
// counts of "M6" with the count log at any reading and set (75) and the range commands'
// answers (76), with the window open or closed, measuring and logging on or off.
#include "support/FuzzHead.h"

#include "calfiles/frmFactoryBlackAndRangeCal.h"
#include "calfiles/modBlackCalRecords.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"

#include <QTemporaryDir>

namespace {
struct Case {
    long step;
    const char* echo;
    int length;
};
const Case kCases[] = {
    {66, "B4", 43}, {67, "B8", 43}, {68, "S0", 133}, {69, "B9", 43}, {70, "B7", 2}, {71, "<0", 3},
    {72, "B9", 43}, {73, "S5", 2},  {74, "<0", 3},   {75, "M6", 20}, {76, "J7", 5}, {76, "G2", 0},
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);
    gstrBaseFilePath = root.path();
    gbooContinuousMeasure = in.flag();
    gbooClmtrHookedUp = in.flag();
    gbooMeasCountsRunning = in.flag();
    gintTh1 = in.byte();
    gintTh2 = in.byte();
    gstrStartupString = QString::fromLatin1(in.bytes(in.choice(25)));

    frmFactoryBlackAndRangeCal* w = nullptr;
    if (in.choice(4) != 0) {
        w = &fuzz::LoadKeptWindow<frmFactoryBlackAndRangeCal>();
        w->booLogRawCounts = in.flag();
        w->lngLogReadingNo = in.choice(12) - 1;
        w->lngLogSetNo = in.choice(13) - 1;
        for (int i = 1; i <= kBlackItems; ++i) {
            w->lngBlackCntRAM[i] = in.flag() ? 0 : 500 + in.byte() * 8;
            w->lngBlackCntFlash[i] = in.flag() ? 0 : 500 + in.byte() * 8;
        }
    }

    const Case& c = in.pick(kCases);
    geResponseCascadeStep = c.step;
    gstrClmtrLastMsg = QByteArray(c.echo) + '\r';
    gintClmtrExpectedReplyLen = c.length;
    // "M6" has no echo: its 20 bytes are data, "<", error byte, ">".
    gstrAccumCommMsg[0] = in.flag() ? (c.step == 75 ? in.bytes(17).leftJustified(17, '\0') + '<' + char(in.byte()) + '>'
                                                    : fuzz::FramedReply(in, c.echo, c.length))
                                    : in.bytes(in.choice(150));
    RunAfterGotResponseCascade();
    if (w && in.flag())
        w->btnMakeAndStore40CMatrix_Click();
    ParseMeasCountsReply(in.bytes(in.choice(24)));
    DecodeRangeStatusByte(in.byte());

    fuzz::EndCase();
    if (w)
        w->close();
    gbooMeasCountsRunning = false;
    gbooContinuousMeasure = false;
    return 0;
}
