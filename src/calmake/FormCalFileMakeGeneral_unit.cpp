// The unit under test in the maker: its black check from 80 raw readings scaled by its
// own factory matrix, a new black level measured and stored in its flash, and a fresh
// hook-up that forgets the previous unit, checks the new one's records and restarts.
#include "calmake/FormCalFileMakeGeneral.h"

#include "calfiles/frmCalFileMakeFactory.h"
#include "calfiles/modBlackCalRecords.h"
#include "calfiles/modFlashWriteFrame.h"
#include "link/FormMyMessageBox.h"
#include "link/modDeviceStore.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"

#include <QMenu>
#include <cmath>
#include <stdexcept>

namespace {
// The number of N5 readings summed by one black check. It is also the divisor for the means.
constexpr long kCheckBlackReadings = 80;
// The factory matrix's diagonal scales the raw sums to cd/m2 with these.
constexpr double kCheckBlackScaleX = 129, kCheckBlackScaleY = 241, kCheckBlackScaleZ = 240;

QString Five(double v) { return RegionalUngrouped(v, 5); }
} // namespace

void FormCalFileMakeGeneral::ConnectUnitControls()
{
    // Each handler is trapped under a name built from the button's object name, such as
    // "btnCheckBlack_Click".
    const std::pair<QPushButton*, void (FormCalFileMakeGeneral::*)()> buttons[] = {
        {btnCheckBlack, &FormCalFileMakeGeneral::btnCheckBlack_Click},
        {btnBlackLevelCalibrate, &FormCalFileMakeGeneral::btnBlackLevelCalibrate_Click},
        {btnFreshQClmtrHookup, &FormCalFileMakeGeneral::btnFreshQClmtrHookup_Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this,
                Trapped(button->objectName() + "_Click", std::bind_front(handler, this)));
    for (int i = 0; i < int(mnuQComm.size()); ++i) {
        // The actions are found by the object names mnuQComm_0, mnuQComm_1 and so on, one for each
        // slot of mnuQComm.
        mnuQComm[i] = findChild<QAction*>(QStringLiteral("mnuQComm_%1").arg(i));
        // Its own report, as the handler names it.
        connect(mnuQComm[i], &QAction::triggered, this, [this, i] { mnuQComm_Click(i); });
    }
    // The entries are tested and captioned each time the menu opens.
    connect(mnuQClmtrCommPortSelect, &QMenu::aboutToShow, this,
            Trapped("mnuQClmtrCommPortSelect_Click", [this] { mnuQClmtrCommPortSelect_Click(); }));
}

void FormCalFileMakeGeneral::ClearCheckBlackTexts()
{
    for (QLineEdit* box : {TextBlackMessage, TextCheckBlackX, TextCheckBlackY, TextCheckBlackZ})
        box->clear();
}

// ---- black check

void FormCalFileMakeGeneral::btnCheckBlack_Click()
{
    // Each check starts from empty boxes, a full count and zero sums. The first N5 goes out with
    // response cascade step 5.
    ClearCheckBlackTexts();
    glngCheckBlackCountDown = kCheckBlackReadings;
    douCheckBlackSumX = douCheckBlackSumY = douCheckBlackSumZ = 0;
    SendCmdToColorimeterAndSetResponseCascade("N5", kMeasurementReplyLen, 5);
}

void FormCalFileMakeGeneral::AverageCalibrationBlackValues()
{
    try {
        // The count drops before the reply is parsed, so box X shows the readings still to come.
        // After an error byte nothing more is sent, and the check ends there with its sums
        // partial.
        --glngCheckBlackCountDown;
        TextCheckBlackX->setText(QString::number(glngCheckBlackCountDown));
        ParseN5ReplyToXYZ_xyY(gstrAccumCommMsg[0]);
        if (gintErrByte != '0') {
            TextCheckBlackX->setText("Error");
            TextCheckBlackY->setText("# " + QString(QChar(gintErrByte)));
            return;
        }
        douCheckBlackSumX += gdouRawX_BeforeAveraging;
        douCheckBlackSumY += gdouRawY_BeforeAveraging;
        douCheckBlackSumZ += gdouRawZ_BeforeAveraging;
        // The 80th reading brings the count to 0. Q0 then asks for the unit's factory matrix
        // (reply length 133, step 79), whose diagonal scales the sums.
        if (glngCheckBlackCountDown > 0)
            SendCmdToColorimeterAndSetResponseCascade("N5", kMeasurementReplyLen, 5);
        else
            SendCmdToColorimeterAndSetResponseCascade("Q0", 133, 79);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine AverageCalibrationBlackValues"), vbOKOnly);
    }
}

void FormCalFileMakeGeneral::GotUUTColorMatrix_LoadToGlobalsIn_FormCalFileMakeGeneral()
{
    try {
        // Nine HeadFloat4 after the echo, row by row: the unit's factory matrix.
        const QByteArray record = gstrAccumCommMsg[0].mid(2);
        if (record.size() < 36)
            throw std::runtime_error("short factory matrix record");
        const auto element = [&record](int i) { return Convert_qfloat_String2Real(record.mid(4 * (i - 1), 4)); };
        const double m1 = element(1), m5 = element(5), m9 = element(9);
        // The mean raw value is multiplied by the scale and divided by the diagonal element. For
        // example, a sum of 800 gives a mean of 10, and 10 × 129 / 129 = 10.
        const double meanX = douCheckBlackSumX / kCheckBlackReadings * kCheckBlackScaleX / m1;
        const double meanY = douCheckBlackSumY / kCheckBlackReadings * kCheckBlackScaleY / m5;
        const double meanZ = douCheckBlackSumZ / kCheckBlackReadings * kCheckBlackScaleZ / m9;
        // A zero diagonal is a division by zero: the boxes keep their last texts.
        if (m1 == 0 || m5 == 0 || m9 == 0 || !std::isfinite(meanX) || !std::isfinite(meanY) || !std::isfinite(meanZ))
            throw std::domain_error("unusable factory matrix diagonal");
        // From here the sums hold the scaled means. The next check relies on btnCheckBlack_Click
        // zeroing them again.
        douCheckBlackSumX = meanX;
        douCheckBlackSumY = meanY;
        douCheckBlackSumZ = meanZ;
        TextCheckBlackX->setText(Five(meanX));
        TextCheckBlackY->setText(Five(meanY));
        TextCheckBlackZ->setText(Five(meanZ));
    } catch (...) {
        ShowText(WithCaughtReason("error in GotUUTColorMatrix_LoadToGlobalsIn_FormCalFileMakeGeneral"), vbOKOnly);
    }
}

// ---- black calibration

void FormCalFileMakeGeneral::btnBlackLevelCalibrate_Click() { SendB9_UUTBlackCal(); }

void FormCalFileMakeGeneral::SendB9_UUTBlackCal()
{
    // StopCalMakeRunAfterLinkFailure clears exactly this text when the link gives up, so the text
    // must not change.
    TextBlackMessage->setText("Wait 20 sec");
    // The reply comes back at cascade step 6, and the new black counts are judged there.
    SendCmdToColorimeterAndSetResponseCascade("B9", kBlackCountReplyLen, 6);
}

void FormCalFileMakeGeneral::NewBlackMatrixObtainedInCalFileMakeNowProcessIt()
{
    TextBlackMessage->setText("Got Black Response");
    // Only counts that pass BlackCountsFitForFlash go on to the flash store. Otherwise the message
    // is shown and the box keeps "Got Black Response".
    if (BlackCountsFitForFlash(gstrAccumCommMsg[0])) {
        SendB7_StoreBlackToFlash();
        return;
    }
    ShowText(QStringLiteral("One of the black values is less than 500 or greater than 2500.\r"
                            "Check for truely blackened colorimeter. Values will not be stored to flash."),
             vbOKOnly);
}

void FormCalFileMakeGeneral::SendB7_StoreBlackToFlash()
{
    // Steps 7 and 8 are the store's exchanges. The failure action looks up the window again only
    // while the open flag is set, so it does not touch a closed window.
    BeginDeviceStore(QStringLiteral("The new black values were not stored."), {7, 8}, [] {
        if (gbooFormCalFileMakeGeneralIsOpen)
            FormCalFileMakeGeneralInstance().TextBlackMessage->setText("not stored");
    });
    // The B7 echo (two bytes) is checked at step 7. The black frame then follows at step 8, and
    // its reply is judged in BlackFlashStoredResponseInCalFileMake.
    SendCmdToColorimeterAndSetResponseCascade("B7", 2, 7);
}

void FormCalFileMakeGeneral::GotBlackFlashStoreCmdResponseInCalFileMakeNowSendCode()
{
    if (!StoreCommandEchoed("B7"))
        return;
    SendCmdToColorimeterAndSetResponseCascade(BlackStoreFrame(), 3, 8);
}

void FormCalFileMakeGeneral::BlackFlashStoredResponseInCalFileMake()
{
    // Only a reply beginning "<0>" counts as stored.
    if (!gstrAccumCommMsg[0].startsWith("<0>")) {
        StoreRefused();   // its end marks the box "not stored"
        return;
    }
    EndDeviceStore();
    TextBlackMessage->setText("stored to flash");
}

// ---- fresh hook-up

void FormCalFileMakeGeneral::btnFreshQClmtrHookup_Click()
{
    // Every piece of the previous unit is dropped: flags, the matrix that was read, gA to gD, the
    // texts and the measured targets. The read chain then starts: Q1 at step 84, B4 at 85, S0 at
    // 86, and finally a restart.
    ClearCheckBlackTexts();
    gbooStartupStringReceived = false;
    gbooPositiveY_SinceHookup = false;
    gbooMatrixLoaded = false;
    gbooCalFileStoredSoNextRunIsQC = false;
    ForgetUUTColorMatrixRead();
    setWindowTitle("Make Calibration File    New Hookup");
    gA.fill(0.0);
    gB.fill(0.0);
    gD.fill(0.0);
    gC.fill(0.0);
    textQclmtrModelSN->clear();
    textMeasQ_ClmtrMatrixFileName->clear();
    EraseMeasTextFields();
    ClearMeasuredTargets();
    // No run starts on the emptied matrices: the buttons come back with the unit's file, or
    // when the link gives up on the hook-up.
    EnableCalBtns(false);
    SendCmdToColorimeterAndSetResponseCascade("Q1", kRangeRecordReplyLen, 84);
}

void FormCalFileMakeGeneral::GotRangeMatrixNowParseFor_FormCalFileMakeGeneral()
{
    int sixes = 0, outside = 0;
    for (int first : {12, 15, 18}) {
        // The reply is scanned at the 1-based positions 12, 15 and 18, three characters each; mid
        // is 0-based, hence first - 1.
        const double v = ConvertRangeValueString2Real(gstrAccumCommMsg[0].mid(first - 1, 3));
        sixes += v == 6 ? 1 : 0;
        outside += v < 5 || v > 7 ? 1 : 0;
    }
    // Both range findings are warnings only. B4 is sent in every case.
    if (sixes > 1)
        ShowText("More than one of the first three range values is exactly 6.", vbOKOnly);
    if (outside > 0)
        ShowText("One or more of the first three range values is greater than 7 or less than 5.", vbOKOnly);
    SendCmdToColorimeterAndSetResponseCascade("B4", kBlackCountReplyLen, 85);
}

void FormCalFileMakeGeneral::GotBlackMatrixNowParseFor_FormCalFileMakeGeneral()
{
    int twoThousands = 0, bad = 0;
    // Counts of exactly 2000 and counts outside 10..4000 are tallied. Warnings appear at more than
    // ten 2000s or more than one bad value, and S0 is sent regardless.
    for (int i = 1; i <= kBlackItems; ++i) {
        const int c = BlackCountFromReply(gstrAccumCommMsg[0], i);
        twoThousands += c == 2000 ? 1 : 0;
        bad += c < 10 || c > 4000 ? 1 : 0;
    }
    if (twoThousands > 10)
        ShowText("The black matrix has  " + QString::number(twoThousands) + " values of 2000.", vbOKOnly);
    if (bad > 1)
        ShowText("The black matrix has  " + QString::number(bad) + " bad values.", vbOKOnly);
    SendCmdToColorimeterAndSetResponseCascade("S0", kBlackCoeffReplyLen, 86);
}

void FormCalFileMakeGeneral::GotBlackThermCoeffMatrixNowParseFor_FormCalFileMakeGeneral()
{
    // The coefficients are taken as they come; the start-up reads the rest of the unit.
    MainForm().RestartProgram();
}
