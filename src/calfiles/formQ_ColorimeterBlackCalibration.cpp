/*
 * Runs the user black calibration window. Each button sends a command to the head through
 * SendCmdUnlessAutoMeasuring with a reply step: B9 makes a new black set (57), a set that fits is
 * sent on with B7 (58), and once B7 is echoed the store frame follows (59). B4 and B8 share step
 * 55 for the flash and RAM sets, and S0 uses 56 for the coefficients. Verification collects 32 of
 * the main window's corrected readings through the static FillBlackLevelVerifyTexts, sums them in
 * the shared globals, averages them and gives a verdict. g_instance and the open flag tie the
 * static entry points to the loaded window.
 */
#include "calfiles/formQ_ColorimeterBlackCalibration.h"

#include "calfiles/modBlackCalRecords.h"
#include "calfiles/modFlashWriteFrame.h"
#include "link/FormMyMessageBox.h"
#include "link/modDeviceStore.h"
#include "link/modCommCode.h"
#include "link/modLowLightAverage.h"
#include "link/modParse_xyy.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/AppVersion.h"
#include "platform/DesktopMark.h"

#include <QLineEdit>
#include <cmath>

namespace {
// Set in Form_Load and cleared in Form_Unload; the static entry points act on the window only
// while it is loaded.
formQ_ColorimeterBlackCalibration* g_instance = nullptr;

// Four decimals in the regional format, without digit grouping.
QString Four(double v) { return RegionalUngrouped(v, 4); }
} // namespace

formQ_ColorimeterBlackCalibration* formQ_ColorimeterBlackCalibration::Instance() { return g_instance; }

void formQ_ColorimeterBlackCalibration::ShowModal() { ShowNewModal(g_instance); }

formQ_ColorimeterBlackCalibration::formQ_ColorimeterBlackCalibration(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    // Boxes are found by object name "BlkCnt_1".. so that an index equals the head's item number;
    // index 0 stays null.
    for (int i = 1; i <= kBlackItems; ++i)
        BlkCnt[i] = findChild<QLineEdit*>(QStringLiteral("BlkCnt_%1").arg(i));
    const struct {
        QPushButton* button;
        const char* name;
        void (formQ_ColorimeterBlackCalibration::*handler)();
    } buttons[] = {
        {BtnBlackCalibrate, "BtnBlackCalibrate_Click", &formQ_ColorimeterBlackCalibration::BtnBlackCalibrate_Click},
        {btnBlackLevelVerify, "btnBlackLevelVerify_Click", &formQ_ColorimeterBlackCalibration::btnBlackLevelVerify_Click},
        {btnShowBlackROM_Values, "btnShowBlackROM_Values_Click",
         &formQ_ColorimeterBlackCalibration::btnShowBlackROM_Values_Click},
        {btnShowBlackRAM_Values, "btnShowBlackRAM_Values_Click",
         &formQ_ColorimeterBlackCalibration::btnShowBlackRAM_Values_Click},
        {btnShowBlackCoeff_Values, "btnShowBlackCoeff_Values_Click",
         &formQ_ColorimeterBlackCalibration::btnShowBlackCoeff_Values_Click},
    };
    for (const auto& b : buttons) {
        // The member pointer is copied out so that the lambda holds it by value; each click runs
        // under Trapped with its handler's name.
        auto handler = b.handler;
        connect(b.button, &QPushButton::clicked, this, Trapped(b.name, [this, handler] { (this->*handler)(); }));
    }
}

formQ_ColorimeterBlackCalibration::~formQ_ColorimeterBlackCalibration()
{
    // Destroying the loaded window without closing it still clears the open flag and the instance
    // pointer.
    if (g_instance == this)
        Form_Unload();
}

void formQ_ColorimeterBlackCalibration::Form_Load()
{
    MarkLoaded();
    g_instance = this;
    gbooFormQ_ColorimeterBlackCalibrationIsOpen = true;
    // 1000 marks verification as idle: FillBlackLevelVerifyTexts takes readings only while the
    // count is 0..31, so live readings are ignored until Verify is pressed.
    glngBlackVerifyCount = 1000;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion(" " + gstrProductName + "  Black Calibration"));
}

void formQ_ColorimeterBlackCalibration::Form_Unload()
{
    // Replies of this window's steps are dropped from now on, and readings no longer come.
    gbooFormQ_ColorimeterBlackCalibrationIsOpen = false;
    if (g_instance == this)
        g_instance = nullptr;
}

// ---- sending ----

void formQ_ColorimeterBlackCalibration::SendCmdUnlessAutoMeasuring(const QByteArray& cmd, int replyLen, long step)
{
    ::SendCmdUnlessAutoMeasuring(cmd, replyLen, step, editWaitMsg);
}

void formQ_ColorimeterBlackCalibration::BtnBlackCalibrate_Click() { SendB9_NewBlackCal(); }

void formQ_ColorimeterBlackCalibration::SendB9_NewBlackCal()
{
    editWaitMsg->setText("Black Cal in Process. Please Wait 20 seconds.");
    SendCmdUnlessAutoMeasuring("B9", kBlackCountReplyLen, 57);
}

void formQ_ColorimeterBlackCalibration::SendB7_StoreBlackToFlash()
{
    // The store covers the two steps 58 and 59 and is given the text to show if it does not
    // complete.
    BeginDeviceStore(QStringLiteral("The new black values were not stored."), {58, 59});
    SendCmdUnlessAutoMeasuring("B7", 2, 58);
}

void formQ_ColorimeterBlackCalibration::SendB4_GetFlashBlackMatrix()
{
    editWaitMsg->clear();
    // B4 (flash) and B8 (RAM) share step 55 and the reply length, so both sets are shown by the
    // same display code.
    SendCmdUnlessAutoMeasuring("B4", kBlackCountReplyLen, 55);
}

void formQ_ColorimeterBlackCalibration::SendB8_GetRAMBlackMatrix()
{
    editWaitMsg->clear();
    SendCmdUnlessAutoMeasuring("B8", kBlackCountReplyLen, 55);
}

void formQ_ColorimeterBlackCalibration::btnShowBlackROM_Values_Click() { SendB4_GetFlashBlackMatrix(); }
void formQ_ColorimeterBlackCalibration::btnShowBlackRAM_Values_Click() { SendB8_GetRAMBlackMatrix(); }
void formQ_ColorimeterBlackCalibration::btnShowBlackCoeff_Values_Click()
{
    SendCmdUnlessAutoMeasuring("S0", kBlackCoeffReplyLen, 56);
}

// ---- replies ----

void formQ_ColorimeterBlackCalibration::ParseAndDisplayBlackMatrixOnUserBlackCalForm()
{
    // The counts are taken from the accumulated reply of the latest command.
    const QByteArray& reply = gstrAccumCommMsg[0];
    for (int i = 1; i <= kBlackItems; ++i)
        BlkCnt[i]->setText(QString::number(BlackCountFromReply(reply, i)));
}

void formQ_ColorimeterBlackCalibration::ParseAndDisplayBlackCoeffMatrixOnUserBlackCalForm()
{
    for (int i = 1; i <= kBlackCoeffItems; ++i)
        BlkCnt[i]->setText(Four(GetSignedCoeffFromReplyWord(i)));
    BlkCnt[kBlackItems]->clear();
}

void formQ_ColorimeterBlackCalibration::NewBlackMatrixObtainedNowProcessIt()
{
    editWaitMsg->setText("Got Black Cal Response");
    ParseAndDisplayBlackMatrixOnUserBlackCalForm();
    // The set is shown before the check, so a refused set can still be seen; only a set that
    // passes goes on to B7.
    if (BlackCountsFitForFlash(gstrAccumCommMsg[0])) {
        SendB7_StoreBlackToFlash();
        return;
    }
    ShowText(QStringLiteral("One of the black values is less than 500 or greater than 2500.\r"
                            "Check for truely blackened colorimeter. Values will not be stored to flash."),
             vbOKOnly);
}

void formQ_ColorimeterBlackCalibration::GotBlackFlashStoreCmdResponseNowSendCode()
{
    // Without the head's echo of B7 the chain stops here, and the store frame is never sent.
    if (!StoreCommandEchoed("B7"))
        return;
    SendCmdUnlessAutoMeasuring(BlackStoreFrame(), 3, 59);
}

void formQ_ColorimeterBlackCalibration::BlackFlashStoredResponse()
{
    // The store is ended before the outcome is shown, whichever answer came.
    EndDeviceStore();
    const QString notStored = QStringLiteral("The new black values were not stored.");
    if (gstrAccumCommMsg[0].startsWith("<0>"))
        ShowText("The new black values were successfully stored to flash.", vbOKOnly);
    else if (IsStoreRefusalReply(gstrAccumCommMsg[0]))
        ShowText(notStored, vbOKOnly);
    else   // garbage: the head may have taken the values before its answer was spoiled
        ShowText(MayNotHaveBeenStoredText(notStored), vbOKOnly);
}

// ---- verification ----

void formQ_ColorimeterBlackCalibration::btnBlackLevelVerify_Click()
{
    // Zeroing the count and the sums starts a new verification; ReRunMeasure then brings the
    // readings that fill it.
    gintLowLightAverageCount = 0;
    glngBlackVerifyCount = 0;
    textBlackVerifyMessage->clear();
    textX_BlackVerify->clear();
    textY_BlackVerify->clear();
    textZ_BlackVerify->clear();
    gdouBlackVerifySumX = gdouBlackVerifySumY = gdouBlackVerifySumZ = 0;
    MainForm().ReRunMeasure();
}

void formQ_ColorimeterBlackCalibration::FillBlackLevelVerifyTexts()
{
    // After the 32nd reading the count stays at 32, so later readings are ignored until Verify is
    // pressed again.
    if (g_instance && glngBlackVerifyCount >= 0 && glngBlackVerifyCount < kVerifyReadings)
        g_instance->FillVerifyTexts();
}

QString formQ_ColorimeterBlackCalibration::BlackVerifyVerdict(double x, double y, double z, long averagingType)
{
    // Type 1 gives t = 0.000125, type 3 gives 0.005, and any other type 0.0025. With type 2 and a
    // largest mean of 0.004, the value is above t but not above 0.0075, so the verdict is "not
    // bad".
    const double t = averagingType == 1 ? 0.0025 / 20 : averagingType == 3 ? 0.005 : 0.0025;
    const double worst = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    if (worst > 3 * t)
        return "Black should be re-calibrated for better xy accuracy at low light.";
    if (worst > t)
        return "Black is not bad, but could be re-calibrated for highest xy accuracy at low light.";
    return "Black is well calibrated.";
}

void formQ_ColorimeterBlackCalibration::FillVerifyTexts()
{
    // Y is taken from gsin_cor_L, not from a separate Y value.
    textX_BlackVerify->setText(Four(gdou_cor_X));
    textY_BlackVerify->setText(Four(gsin_cor_L));
    textZ_BlackVerify->setText(Four(gdou_cor_Z));
    gdouBlackVerifySumX += gdou_cor_X;
    gdouBlackVerifySumY += gsin_cor_L;
    gdouBlackVerifySumZ += gdou_cor_Z;
    // The count is raised before the test, so the 32nd reading brings it to 32 and finishes the
    // run.
    if (++glngBlackVerifyCount < kVerifyReadings)
        return;
    // The sums are turned into means in place, so the globals hold the means from here on.
    gdouBlackVerifySumX /= kVerifyReadings;
    gdouBlackVerifySumY /= kVerifyReadings;
    gdouBlackVerifySumZ /= kVerifyReadings;
    textX_BlackVerify->setText("X black = " + Four(gdouBlackVerifySumX) + " nits");
    textY_BlackVerify->setText("Y black = " + Four(gdouBlackVerifySumY) + " nits");
    textZ_BlackVerify->setText("Z black = " + Four(gdouBlackVerifySumZ) + " nits");
    textBlackVerifyMessage->setPlainText(
        BlackVerifyVerdict(gdouBlackVerifySumX, gdouBlackVerifySumY, gdouBlackVerifySumZ, geXYZ_AveragingType));
    // Auto measuring stops once the verdict is shown.
    MainForm().StopAutoMeasure();
}
