// The PR-650's "M5" spectral scan reply: any bytes as the reply, at any step of a scan
// sequence, parsed into its points and, when whole, made into the 1 nm spectrum, its
// peaks, the colour figures and the graph of the setup window (the maker loaded).
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "calmake/modCommRefClmtr.h"
#include "calmake/modPR650Scan.h"
#include "support/FuzzHead.h"

#include <QTimer>

namespace {
frmCalFileMakeRefClmtrSetup& Setup()
{
    static frmCalFileMakeRefClmtrSetup* setup = [] {
        frmCalFileMakeRefClmtrSetup* w = &RefClmtrSetupInstance();
        w->Form_Load();
        return w;
    }();
    return *setup;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCase(false);
    fuzz::Input in(data, size);
    frmCalFileMakeRefClmtrSetup& w = Setup();
    gePR650ScanStep = in.choice(7);   // 6: no such step
    const bool fresh = in.flag();      // no white scan yet: no gain
    gbooFrmCalFileMakeRefClmtrSetupIsOpen = true;
    gbooFormCalFileMakeGeneralIsOpen = true;
    if (fresh)
        w.Form_Load();
    gstrRefClmtrReply = in.rest();
    w.GotPR650SpectrumNowParse();
    w.GraphSpectralScan();
    w.TimerPauseThenSendPR650ScanCmd->stop();
    gbooFormCalFileMakeGeneralIsOpen = false;
    gbooFrmCalFileMakeRefClmtrSetupIsOpen = false;
    fuzz::EndCase();
    return 0;
}
