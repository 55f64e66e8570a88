// The reply dispatcher with every code of the step table (and codes outside it): any
// reply, in any state of the windows and flags the steps look at, for any code.
#include "support/FuzzHead.h"

#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calfiles/frmCalFileRecall.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "factory/frmMonochromatorScan.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaSettings.h"
#include "platform/TimeSeam.h"
#include "flicker/modFFT_run.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "logging/frmContrastRatio.h"
#include "mainwindow/afrmMain.h"

#include <QTimer>

namespace {
const QByteArray kSentMessages[] = {"N5\r", "N7\r", "P4\r", "D1\r", QByteArray(1, '\x05') + '\r', "T2\r", "D7\r",
                                    PadRangeCmd("J7") + '\r', PadRangeCmd("J3") + '\r', "\r", QByteArray()};
const int kReplyLengths[] = {0, 2, 5, 15, 96, 131, 613, 1925};
const char* const kIdentities[] = {"", "Q-10    123456789v01.09fB", "QV-8    B00000007v01.09fB", "Qv", "N"};

// The contrast ratio window, loaded once and kept: its flag says whether step 3 reaches it.
frmContrastRatio& ContrastWindow()
{
    static frmContrastRatio* w = [] {
        auto* made = new frmContrastRatio;
        made->Form_Load();
        return made;
    }();
    return *w;
}
// The scan window for step 42, loaded once with no instrument; its flag says whether the
// reading reaches it.
frmMonochromatorScan& ScanWindow()
{
    static frmMonochromatorScan* w = [] {
        auto* made = new frmMonochromatorScan;
        made->Form_Load();
        made->TimerTryHookupCommAfterPause->stop();
        return made;
    }();
    return *w;
}
// The gamma window for step 4, loaded once and kept: its flags say whether a run takes
// the reading, in which test mode.
frmMeasGamma& GammaWindow()
{
    static frmMeasGamma* w = [] {
        geGammaTestMode = 0;
        auto* made = new frmMeasGamma;
        made->Form_Load();
        return made;
    }();
    return *w;
}

// A gamma, intensity or gamut run at any point of a step; only for step 4, so the seeds
// of the other steps read as before.
void GammaRunState(fuzz::Input& in)
{
    frmMeasGamma& gamma = GammaWindow();
    // A run's log starts empty; kept from case to case it would grow without end, and
    // each line scrolls the whole list.
    gamma.lstGammaData->clear();
    geGammaTestMode = in.choice(3);
    gbooFrmMeasGammaOpen = in.flag();
    gamma.booGammaTestRunning = in.flag();
    gamma.booIntensityStopped = in.flag();
    gamma.tmrIntensityTestDelay->stop();
    gamma.iGammaReadingCount = in.choice(30);
    gamma.iGammaReplyCount = in.choice(45);
    gamma.lngGammaStepIndex = in.choice(10);
    gamma.lngGammaLastStepIndex = in.choice(10);
    gamma.lngIntensityRow = in.choice(10);
    gamma.lngIntensityRepeatsLeft = 1 + in.choice(2);
    gintNumberIntensityTestSteps = in.choice(9);
    gintNumberOfIntensityTestRepeats = 1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);  // mostly open: each open or close costs a lock file
    geResponseCascadeStep = in.choice(96) - 1;  // -1 .. 94
    gstrClmtrLastMsg = in.pick(kSentMessages);
    gintClmtrExpectedReplyLen = in.pick(kReplyLengths);
    gstrStartupString = in.pick(kIdentities);
    gbooContinuousMeasure = in.flag();
    gbooFlickerRunning = in.flag();
    gbooFrmCalFileEditMakeWhiteSpecIsOpen = in.flag();
    gbooFrmCalFileRecallIsOpen = in.flag();
    gbooFrmCalFileSaveAsIsOpen = in.flag();
    gbooFormCalFileMakeGeneralIsOpen = in.flag();
    gbooMatrixLoaded = in.flag();
    gintBadMeasReplyCount = in.choice(5);
    glngMatrixRequestPurpose = in.choice(3);
    gintCalFileNo = in.choice(130);
    gintMultiSpecDownloadFileNo = in.choice(130);
    gintMultiSpecQty = in.choice(5);
    gstrRangeCmdSecond = PadRangeCmd("J" + QByteArray::number(in.choice(9)));
    gstrAccumFlickerMsg[0] = QByteArray(in.choice(200), '\x80');
    frmContrastRatio& contrast = ContrastWindow();
    contrast.booPhaseRunning = in.flag();
    contrast.intIntensityReadingCount = in.choice(12);
    contrast.lngContrastTestMode = in.choice(3);
    contrast.intBadReplyCount = in.choice(3);
    contrast.booWhiteIntensityDone = in.flag();
    gbooFrmContrastRatioIsOpen = in.flag();
    frmMonochromatorScan& scan = ScanWindow();
    scan.MonochromatorScanMode = in.choice(5);
    scan.intReadingsAtThisPoint = in.choice(7);
    scan.lngScanPoint = in.choice(4) == 0 ? 1001 : in.choice(20);
    scan.douScanNow_nm = 340 + in.choice(700);
    scan.douScanEnd_nm = 1e9;  // the analysis has a target of its own
    gbooFrmMonochromatorScanIsOpen = in.flag();
    if (geResponseCascadeStep == 4)
        GammaRunState(in);
    gstrAccumCommMsg[0] = in.rest();
    RunAfterGotResponseCascade();
    fuzz::EndCase();
    return 0;
}
