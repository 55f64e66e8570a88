// The reply dispatcher and its step table.
#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calfiles/frmCalFileMakeFactory.h"
#include "calfiles/frmCalFileRecall.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calfiles/frmFactoryBlackAndRangeCal.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "factory/FormCalHeaterControl.h"
#include "factory/frmMonochromatorScan.h"
#include "factory/modMonochromatorScan.h"
#include "flicker/modFFT_run.h"
#include "gamma/frmMeasGamma.h"
#include "flicker/modFFTcal.h"
#include "link/FormMyMessageBox.h"
#include "link/HeadLinkFaults.h"
#include "logging/frmContrastRatio.h"
#include "logging/frmTestQ2.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modHeadReadings.h"
#include "link/modUserCalRecord.h"
#include "link/modRunsOnDevices.h"
#include "platform/CaughtReason.h"
#include "platform/SerialPort.h"

#include <QTimer>
#include <stdexcept>

namespace {

enum class WhenClosed { Always, Dropped, Warn };

// Who judges the error byte of a reply that closes with one ("<", the byte, ">").
enum class ErrorCode {
    Refuses,   // anything but "0" is the head's refusal: said here, and the handler never runs
    HookUp,    // the same, and the hook-up the reply belongs to has failed
    Handler,   // the handler: a reading's flag ("L" aiming lights), a store's answer
};

struct Step {
    long code;
    void (*handler)();
    WhenClosed rule;
    const bool* isOpen;    // open flag of the handler's window (Dropped, Warn)
    const char* warning;   // Warn: shown when the window is closed
    ErrorCode errorCode = ErrorCode::Refuses;
};

int ByteOf(const QByteArray& b, int pos1)
{
    return pos1 >= 1 && pos1 <= b.size() ? static_cast<unsigned char>(b.at(pos1 - 1)) : -1;
}

// The reply in hand is a reading the head flagged.
bool IsReplyFlagged() { return IsFlaggedErrorByte(ByteOf(gstrAccumCommMsg[0], 14)); }

// Step 41: the live reading, and the recovery from a bad reply.
void LiveMeasurementStep()
{
    afrmMain& f = MainForm();
    if (IsColorimeterResponseValid()) {
        ParseN5ReplyToXYZ_xyY(gstrAccumCommMsg[0]);
        f.MatrixMultiplyAndPrintxyYToScreen();
        if (gbooContinuousMeasure)
            f.ReRunMeasure();
        return;
    }
    if (gintBadMeasReplyCount >= 3) {
        ReportRepeatedBadReadings();
        return;
    }
    f.If_MSCommColormtr1_IsOpenThenCloseIt();
    f.MSCommColormtr1->setPortOpen(true);
    if (!f.Is_USB_gSN_Valid_or_Comm_Port_Open()) {
        // The link has lost the head: the runs on it end before the message waits for the user.
        EndRunsOnDevice(RunDevice::Head, kHeadPortClosedReason);
        ShowText("Colorimeter comm port is not opening, not valid to send", vbOKOnly);
        return;
    }
    f.PurgeMScommColormtr1Input_buffer();
    WriteMsgToColorimeterCommPort("C\r");
    ++gintBadMeasReplyCount;
    f.timPauseAndReRunQCmd->setInterval(500);
    f.tmrWaitForMsgToClear->setInterval(500);
    f.timPauseAndReRunQCmd->start();
    f.tmrWaitForMsgToClear->start();
}

// Step 43: a reading for the white-point learning.
void WhiteLearnStep()
{
    if (!IsColorimeterResponseValid() || IsReplyFlagged()) {
        ShowText("Invalid measurement. No action taken.", vbOKOnly);
        return;
    }
    afrmMain& f = MainForm();
    ParseN5ReplyToXYZ_xyY(gstrAccumCommMsg[0]);
    f.MatrixMultiplyAndPrintxyYToScreen();
    f.AverageReadingIntoTemporaryWhiteSpec();
}

// Step 91: a white reading for the spec editor; a bad reply leaves the spec as it was.
void WhiteSpecEditStep()
{
    if (!IsColorimeterResponseValid() || IsReplyFlagged()) {
        ShowText("Invalid measurement. No action taken.", vbOKOnly);
        return;
    }
    ParseN5ReplyToXYZ_xyY(gstrAccumCommMsg[0]);
    MainForm().MatrixMultiplyAndPrintxyYToScreen();
    frmCalFileEditMakeWhiteSpec::GotQ_WhiteNoFillIntoWhiteSpecTexts();
}

// Step 44: the flicker stream; takes out every complete 96-byte frame.
void FlickerStreamStep()
{
    constexpr int kFrame = 96;
    if (!gbooFlickerRunning) {
        // Nobody reads this stream: stop it rather than collect it without end.
        SendStopCmdToColorimeter();
        gstrAccumCommMsg[0].clear();
        return;
    }
    QByteArray& buffer = gstrAccumFlickerMsg[0];
    buffer.append(gstrAccumCommMsg[0]);
    // The answer to a "J8" sent while streaming arrives between two frames.
    DropAutoRangeAnswerAtFront(buffer);
    if (buffer.size() > 10000) {
        MainForm().TurnOffMeasurementProcess();
        ShowText("Long pause in processing flicker data. Please restart Flicker if needed.", vbOKOnly);
        return;
    }
    gstrAccumCommMsg[0].clear();
    if (buffer.size() < kFrame) {
        MainForm().tmrAccumCommMsg->start();
        return;
    }
    ParseFFTString(buffer.left(kFrame), 0);
    if (!gbooFFTStringParsedOK)
        return;
    MainForm().ShowReadingAsCurrent();  // a new frame: the picture is current again
    DrawFFTGraph();
    if (!gvarFFT_NoPeakList && giFlickerList != 1)
        PrintMaxDB();
    buffer.remove(0, kFrame);
    if (buffer.size() >= kFrame)
        RunAfterGotResponseCascade();
    else
        MainForm().tmrAccumCommMsg->start();
}

// Steps 55-59 run in the black calibration window while it is open.
template <void (formQ_ColorimeterBlackCalibration::*handler)()>
void BlackWindowStep()
{
    if (formQ_ColorimeterBlackCalibration* w = formQ_ColorimeterBlackCalibration::Instance())
        (w->*handler)();
}

// The maker's unit-under-test steps run on its window, loaded or not.
template <void (FormCalFileMakeGeneral::*handler)()>
void CalMakeStep()
{
    (FormCalFileMakeGeneralInstance().*handler)();
}

// Steps 66-76 run in the factory black and range window while it is open.
template <void (frmFactoryBlackAndRangeCal::*handler)()>
void FactoryBlackStep()
{
    if (frmFactoryBlackAndRangeCal* w = frmFactoryBlackAndRangeCal::Instance())
        (w->*handler)();
}

// The factory window's store steps run only while it is open.
template <void (frmCalFileMakeFactory::*handler)()>
void FactoryRecordStep()
{
    if (frmCalFileMakeFactory* w = frmCalFileMakeFactory::Instance())
        (w->*handler)();
}

void FactoryHotBlackStep()
{
    if (frmFactoryBlackAndRangeCal* w = frmFactoryBlackAndRangeCal::Instance())
        w->PrintReturningBlackMatrixRAM_ToFactoryBlackCalForm();   // nothing is stored after a hot capture
}
// Step 90 answers two requests: the factory window's "P4" and the second command of a range
// change, whose answer has nothing to take; the factory's handler must never get the latter.
void SecondRangeOrFactorySerialStep()
{
    if (gstrClmtrLastMsg.startsWith("P4"))
        FactoryRecordStep<&frmCalFileMakeFactory::GotSerialOnPortNowGoOn>();
}

const char* const kNoScanWindow = "you are accessing a nonexistant FrmMonochromatorScan";

const Step kSteps[] = {
    // The QC record's "P0" and "M5": a closed maker is told, and the chain goes on.
    {0, CalMakeStep<&FormCalFileMakeGeneral::GotSN_NowGetThermThenStoreXYZ_Cal_data>, WhenClosed::Warn,
     &gbooFormCalFileMakeGeneralIsOpen, "you are accessing a nonexistant form 10"},
    {1, CalMakeStep<&FormCalFileMakeGeneral::GotThermParseThenStoreXYZ_Cal_data>, WhenClosed::Warn,
     &gbooFormCalFileMakeGeneralIsOpen, "you are accessing a nonexistant form 11"},
    {3, frmContrastRatio::ContrastRatioDataProcess,
     WhenClosed::Dropped, &gbooFrmContrastRatioIsOpen, nullptr, ErrorCode::Handler},
    {4, frmMeasGamma::Run_GammaRecording, WhenClosed::Dropped, &gbooFrmMeasGammaOpen, nullptr, ErrorCode::Handler},
    {5, CalMakeStep<&FormCalFileMakeGeneral::AverageCalibrationBlackValues>,
     WhenClosed::Always, nullptr, nullptr, ErrorCode::Handler},
    {6, CalMakeStep<&FormCalFileMakeGeneral::NewBlackMatrixObtainedInCalFileMakeNowProcessIt>, WhenClosed::Always,
     nullptr, nullptr},
    {7, CalMakeStep<&FormCalFileMakeGeneral::GotBlackFlashStoreCmdResponseInCalFileMakeNowSendCode>,
     WhenClosed::Always, nullptr, nullptr},
    {8, CalMakeStep<&FormCalFileMakeGeneral::BlackFlashStoredResponseInCalFileMake>, WhenClosed::Always, nullptr,
     nullptr, ErrorCode::Handler},
    {9, [] { MainForm().GotStartupStringNowUseIt(); }, WhenClosed::Always, nullptr, nullptr, ErrorCode::HookUp},
    {10, GotMatrixFromHeadNowRouteIt, WhenClosed::Always, nullptr, nullptr, ErrorCode::HookUp},
    {11, SendMatrixNumberAfterD1Reply, WhenClosed::Always, nullptr, nullptr},
    {13, [] { frmCalFileRecallInstance().Parse96UserNames_for_FormCalFileMakeGeneral(); }, WhenClosed::Warn,
     &gbooFrmCalFileRecallIsOpen, "you are accessing a nonexistant form 4"},
    {14, frmCalFileSaveAs::Parse96UserNames_for_frmCalFileSaveAs, WhenClosed::Warn, &gbooFrmCalFileSaveAsIsOpen,
     "you are accessing a nonexistant form FrmCalFileSaveAs"},
    // The file byte goes out only when someone asked for a file.
    {19, NextSendUserMatrixNo, WhenClosed::Always, nullptr, nullptr},
    {20, HaveMatrixNowParseAndPrintIt, WhenClosed::Always, nullptr, nullptr},
    // The filter records read back for their graphs.
    {21, GotD1_NowAskFlashLocation93, WhenClosed::Always, nullptr, nullptr},
    {22, StoredLocation93_NowSendD1, WhenClosed::Always, nullptr, nullptr},
    {23, GotD1_NowAskFlashLocation94, WhenClosed::Always, nullptr, nullptr},
    {24, StoredLocation94_NowSendD1, WhenClosed::Always, nullptr, nullptr},
    {25, GotD1_NowAskFlashLocation95, WhenClosed::Always, nullptr, nullptr},
    {26, StoredLocation95_NowSendD1, WhenClosed::Always, nullptr, nullptr},
    {27, GotD1_NowAskFlashLocation96, WhenClosed::Always, nullptr, nullptr},
    {28, HaveZCIE_matrixParseItDrawGraph, WhenClosed::Always, nullptr, nullptr},
    {29, frmCalFileSaveAs::UserMatrixStoreSuccess, WhenClosed::Always, nullptr, nullptr, ErrorCode::Handler},
    {30, frmCalFileSaveAs::NowSendUserMatrixForStorageToColorimeter, WhenClosed::Warn, &gbooFrmCalFileSaveAsIsOpen,
     "you are accessing a nonexistant form7"},
    // The scan window's store chain: with the window gone it is told and goes no further.
    {32, MonochromatorStoreStep32,
     WhenClosed::Warn, &gbooFrmMonochromatorScanIsOpen, kNoScanWindow, ErrorCode::Handler},
    {33, MonochromatorStoreStep33,
     WhenClosed::Warn, &gbooFrmMonochromatorScanIsOpen, kNoScanWindow, ErrorCode::Handler},
    {34, MonochromatorStoreStep34,
     WhenClosed::Warn, &gbooFrmMonochromatorScanIsOpen, kNoScanWindow, ErrorCode::Handler},
    {35, MonochromatorStoreStep35,
     WhenClosed::Warn, &gbooFrmMonochromatorScanIsOpen, kNoScanWindow, ErrorCode::Handler},
    {36, MonochromatorStoreStep36,
     WhenClosed::Warn, &gbooFrmMonochromatorScanIsOpen, kNoScanWindow, ErrorCode::Handler},
    {37, MonochromatorStoreStep37,
     WhenClosed::Warn, &gbooFrmMonochromatorScanIsOpen, kNoScanWindow, ErrorCode::Handler},
    {38, MonochromatorStoreStep38,
     WhenClosed::Warn, &gbooFrmMonochromatorScanIsOpen, kNoScanWindow, ErrorCode::Handler},
    {39, MonochromatorStoreStep39,
     WhenClosed::Warn, &gbooFrmMonochromatorScanIsOpen, kNoScanWindow, ErrorCode::Handler},
    {41, LiveMeasurementStep, WhenClosed::Always, nullptr, nullptr, ErrorCode::Handler},
    {42, MonochromatorScanStep42, WhenClosed::Dropped, &gbooFrmMonochromatorScanIsOpen, nullptr, ErrorCode::Handler},
    {43, WhiteLearnStep, WhenClosed::Always, nullptr, nullptr, ErrorCode::Handler},
    {44, FlickerStreamStep, WhenClosed::Always, nullptr, nullptr, ErrorCode::Handler},
    {45, CalMakeUnitReadingStep, WhenClosed::Warn, &gbooFormCalFileMakeGeneralIsOpen,
     "you are accessing a nonexistant form 8", ErrorCode::Handler},
    {46, SendT8_FlickerCalRatios, WhenClosed::Always, nullptr, nullptr, ErrorCode::Handler},
    {47, SendT9_FlickerCalRatios, WhenClosed::Always, nullptr, nullptr, ErrorCode::Handler},
    {48, GotT9_ResponseFlickerCalStored, WhenClosed::Always, nullptr, nullptr, ErrorCode::Handler},
    {49, GotFFTCalRange1_RequestNext, WhenClosed::Always, nullptr, nullptr},
    {50, GotFFTCalRange2_RequestNext, WhenClosed::Always, nullptr, nullptr},
    {51, GotFFTCalRange3_LoadAll, WhenClosed::Always, nullptr, nullptr},
    {52, [] {}, WhenClosed::Always, nullptr, nullptr},   // "C0": the reply is dropped
    {53, SendSecondRangeChangeCmd, WhenClosed::Always, nullptr, nullptr},
    {54, frmTestQ2::Q2testComeToHereAfterOlvan_xyYvaluesGot,
     WhenClosed::Dropped, &gbooFrmTestQ2IsOpen, nullptr, ErrorCode::Handler},
    {55, BlackWindowStep<&formQ_ColorimeterBlackCalibration::ParseAndDisplayBlackMatrixOnUserBlackCalForm>,
     WhenClosed::Dropped, &gbooFormQ_ColorimeterBlackCalibrationIsOpen, nullptr},
    {56, BlackWindowStep<&formQ_ColorimeterBlackCalibration::ParseAndDisplayBlackCoeffMatrixOnUserBlackCalForm>,
     WhenClosed::Dropped, &gbooFormQ_ColorimeterBlackCalibrationIsOpen, nullptr},
    {57, BlackWindowStep<&formQ_ColorimeterBlackCalibration::NewBlackMatrixObtainedNowProcessIt>,
     WhenClosed::Dropped, &gbooFormQ_ColorimeterBlackCalibrationIsOpen, nullptr},
    {58, BlackWindowStep<&formQ_ColorimeterBlackCalibration::GotBlackFlashStoreCmdResponseNowSendCode>,
     WhenClosed::Dropped, &gbooFormQ_ColorimeterBlackCalibrationIsOpen, nullptr},
    {59, BlackWindowStep<&formQ_ColorimeterBlackCalibration::BlackFlashStoredResponse>,
     WhenClosed::Dropped, &gbooFormQ_ColorimeterBlackCalibrationIsOpen, nullptr, ErrorCode::Handler},
    {60, HeaterWindowStep60, WhenClosed::Dropped, &gbooFormCalHeaterControlIsOpen, nullptr},
    {61, HeaterWindowStep61, WhenClosed::Dropped, &gbooFormCalHeaterControlIsOpen, nullptr},
    {62, HeaterWindowStep62, WhenClosed::Dropped, &gbooFormCalHeaterControlIsOpen, nullptr},
    {63, HeaterWindowStep63, WhenClosed::Dropped, &gbooFormCalHeaterControlIsOpen, nullptr},
    {64, HeaterWindowStep64, WhenClosed::Dropped, &gbooFormCalHeaterControlIsOpen, nullptr, ErrorCode::Handler},
    {65, HeaterWindowStep65, WhenClosed::Dropped, &gbooFormCalHeaterControlIsOpen, nullptr, ErrorCode::Handler},
    {66, FactoryBlackStep<&frmFactoryBlackAndRangeCal::ParseAndDisplayBlackROMMatrixOnFactoryBlackCalForm>,
     WhenClosed::Dropped, &gbooFrmFactoryBlackAndRangeCalIsOpen, nullptr},
    {67, FactoryBlackStep<&frmFactoryBlackAndRangeCal::ParseAndDisplayBlackRAMMatrixOnFactoryBlackCalForm>,
     WhenClosed::Dropped, &gbooFrmFactoryBlackAndRangeCalIsOpen, nullptr},
    {68, FactoryBlackStep<&frmFactoryBlackAndRangeCal::ParseAndDisplayBlackCoeffMatrixOnFactoryBlackCalForm>,
     WhenClosed::Dropped, &gbooFrmFactoryBlackAndRangeCalIsOpen, nullptr},
    {69, FactoryBlackStep<&frmFactoryBlackAndRangeCal::NewBlackMatrixObtainedNowProcessItOnFactoryBlackCalForm>,
     WhenClosed::Dropped, &gbooFrmFactoryBlackAndRangeCalIsOpen, nullptr},
    {70, FactoryBlackStep<&frmFactoryBlackAndRangeCal::GotBlackFlashStoreCmdResponseNowSendCodeOnFactoryBlackCalForm>,
     WhenClosed::Dropped, &gbooFrmFactoryBlackAndRangeCalIsOpen, nullptr, ErrorCode::Handler},
    {71, FactoryBlackStep<&frmFactoryBlackAndRangeCal::BlackFlashStoredResponseOnFactoryBlackCalForm>,
     WhenClosed::Dropped, &gbooFrmFactoryBlackAndRangeCalIsOpen, nullptr, ErrorCode::Handler},
    {72, FactoryHotBlackStep,
     WhenClosed::Dropped, &gbooFrmFactoryBlackAndRangeCalIsOpen, nullptr},
    {73, FactoryBlackStep<&frmFactoryBlackAndRangeCal::StoreCoeffMatrixCmdSentNowSendMatrixData>,
     WhenClosed::Dropped, &gbooFrmFactoryBlackAndRangeCalIsOpen, nullptr, ErrorCode::Handler},
    {74, FactoryBlackStep<&frmFactoryBlackAndRangeCal::StoredCoeffMatrixNowReportSuccess>,
     WhenClosed::Dropped, &gbooFrmFactoryBlackAndRangeCalIsOpen, nullptr, ErrorCode::Handler},
    {75, FactoryBlackStep<&frmFactoryBlackAndRangeCal::ParseAndDisplayMeasCountsToGlobalsAndPrintBlackCalForm>,
     WhenClosed::Dropped, &gbooFrmFactoryBlackAndRangeCalIsOpen, nullptr, ErrorCode::Handler},
    {76, FactoryBlackStep<&frmFactoryBlackAndRangeCal::JustPrintResponseToFactoryCal>,
     WhenClosed::Dropped, &gbooFrmFactoryBlackAndRangeCalIsOpen, nullptr, ErrorCode::Handler},
    {77, frmCalFileMakeFactory::GotUUTColorMatrix_LoadToGlobalsAndPrintToForm, WhenClosed::Always, nullptr, nullptr},
    {78, frmCalFileMakeFactory::GotUUT_Clmtr_SN_ProcessIt_GetMatrix_LoadToGlobalsAndPrintToForm, WhenClosed::Always,
     nullptr, nullptr},
    {79, CalMakeStep<&FormCalFileMakeGeneral::GotUUTColorMatrix_LoadToGlobalsIn_FormCalFileMakeGeneral>,
     WhenClosed::Always, nullptr, nullptr},
    // The scan window's head hook-up: a closed window asked for nothing.
    {80, MonochromatorScanStep80, WhenClosed::Dropped, &gbooFrmMonochromatorScanIsOpen, nullptr},
    {81, MonochromatorScanStep81, WhenClosed::Dropped, &gbooFrmMonochromatorScanIsOpen, nullptr},
    {82, FactoryRecordStep<&frmCalFileMakeFactory::GotStoreModelSN_replyNowSendModelSN_DataForFlashStore>,
     WhenClosed::Dropped, &gbooFrmCalFileMakeFactoryIsOpen, nullptr, ErrorCode::Handler},
    {83, FactoryRecordStep<&frmCalFileMakeFactory::StoredModel_SN_NowPrintResponse>, WhenClosed::Dropped,
     &gbooFrmCalFileMakeFactoryIsOpen, nullptr, ErrorCode::Handler},
    {84, CalMakeStep<&FormCalFileMakeGeneral::GotRangeMatrixNowParseFor_FormCalFileMakeGeneral>, WhenClosed::Dropped,
     &gbooFormCalFileMakeGeneralIsOpen, nullptr},
    {85, CalMakeStep<&FormCalFileMakeGeneral::GotBlackMatrixNowParseFor_FormCalFileMakeGeneral>, WhenClosed::Dropped,
     &gbooFormCalFileMakeGeneralIsOpen, nullptr},
    {86, CalMakeStep<&FormCalFileMakeGeneral::GotBlackThermCoeffMatrixNowParseFor_FormCalFileMakeGeneral>,
     WhenClosed::Dropped, &gbooFormCalFileMakeGeneralIsOpen, nullptr},
    {87, FactoryRecordStep<&frmCalFileMakeFactory::SentFactoryMatrixStoreCmdNowSendMatrixData>, WhenClosed::Dropped,
     &gbooFrmCalFileMakeFactoryIsOpen, nullptr, ErrorCode::Handler},
    {88, FactoryRecordStep<&frmCalFileMakeFactory::SentFactoryCalMatrixNowGiveSuccessMessage>, WhenClosed::Dropped,
     &gbooFrmCalFileMakeFactoryIsOpen, nullptr, ErrorCode::Handler},
    {89, FactoryRecordStep<&frmCalFileMakeFactory::Step2ofStoreFactoryMatrixProcessParseAndPrintSN>,
     WhenClosed::Dropped, &gbooFrmCalFileMakeFactoryIsOpen, nullptr},
    {90, SecondRangeOrFactorySerialStep, WhenClosed::Always, nullptr, nullptr},
    {91, WhiteSpecEditStep, WhenClosed::Dropped, &gbooFrmCalFileEditMakeWhiteSpecIsOpen, nullptr, ErrorCode::Handler},
};

} // namespace

bool IsColorimeterResponseValid()
{
    const QByteArray& reply = gstrAccumCommMsg[0];
    const int first = ByteOf(reply, 1);
    const bool firstEcho = first >= 0 && first == ByteOf(gstrClmtrLastMsg, 1);
    const int second = ByteOf(reply, 2);
    const bool qvHead = gstrStartupString.size() >= 2
        && (gstrStartupString.at(1) == QLatin1Char('v') || gstrStartupString.at(1) == QLatin1Char('V'));
    const bool secondEcho = (second >= 0 && second == ByteOf(gstrClmtrLastMsg, 2)) || (qvHead && first == 'N');
    const bool endMarker = ByteOf(reply, gintClmtrExpectedReplyLen) == '>';
    return firstEcho && secondEcho && endMarker;
}

void DropStrayAutoRangeAnswer(QByteArray& reply)
{
    // Only while another exchange awaits its reply: an idle link keeps the answer as it always did.
    if (!gbooWaitingForClmtrReply || gstrClmtrLastCmd.startsWith("J8"))
        return;
    DropAutoRangeAnswerAtFront(reply);
}

bool DropAutoRangeAnswerAtFront(QByteArray& bytes)
{
    // Two "J8" sent back to back (a locked range switched off) give two answers in a row.
    bool dropped = false;
    while (gintAutoRangeAnswersPending > 0 && bytes.size() >= 5 && bytes.startsWith("J8") && bytes.at(4) == '>') {
        bytes.remove(0, 5);
        --gintAutoRangeAnswersPending;
        dropped = true;
    }
    return dropped;
}

void RunAfterGotResponseCascade()
{
    if (GaveUpOnRepeatedBadReadings())
        return;
    try {
        for (const Step& s : kSteps) {
            if (s.code != geResponseCascadeStep)
                continue;
            if (s.rule != WhenClosed::Always && !*s.isOpen) {
                if (s.rule == WhenClosed::Dropped)
                    return;
                ShowText(s.warning, vbOKOnly);
            }
            // Nothing is taken from a reply the head closed with an error code.
            if (s.errorCode != ErrorCode::Handler && HeadRefusedTheRequest(s.errorCode == ErrorCode::HookUp))
                return;
            s.handler();
            return;
        }
    } catch (...) {
        ShowText(WithCaughtReason("error in sub RunAfterGotResponseCascade"), vbOKOnly);
    }
}
