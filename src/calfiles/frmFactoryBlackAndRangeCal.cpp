/*
 * Factory window for the head's black counts, black thermal coefficients and channel ranges. Each
 * button sends a command through SendCmdUnlessAutoMeasuring with a reply step, and each reply
 * comes back by that step to one of the handlers here. The cold phase measures black into RAM with
 * "B9" (69), checks the counts and both thermistors, then stores with "B7" (70) and a framed block
 * (71). The hot phase captures with "B9" (72), recalls the flash and RAM sets with "B4" (66) and
 * "B8" (67), and stores coefficients made from the two sets with "S5" (73) and a framed block
 * (74). One window is made on first use and reused, and g_instance is set only while it is loaded.
 */
#include "calfiles/frmFactoryBlackAndRangeCal.h"

#include "calfiles/modFlashWriteFrame.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modDeviceStore.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/DesktopMark.h"

#include <QLineEdit>
#include <cmath>

namespace {
// Set by Form_Load and cleared by Form_Unload; a second ShowModal while it is set does nothing.
frmFactoryBlackAndRangeCal* g_instance = nullptr;   // while loaded
frmFactoryBlackAndRangeCal* g_window = nullptr;     // made on first use, kept for the run

// Shown when the RAM reply fails BlackCountsFitForFlash; nothing is sent to flash after it.
const QString kCountsRefusal = "One of the black values is less than 500 or greater than 2500.\r"
                               "Check for truely blackened colorimeter. Values will not be stored to flash.";
// Inclusive bounds: gintTh1 and gintTh2 must each lie from 50 to 200 for a black set to be stored.
constexpr int kThermistorLow = 50, kThermistorHigh = 200;
// The largest magnitude allowed for each coefficient before the word-size check.
constexpr double kCoeffLimit = 10;

// Four decimals in the regional format, without digit grouping.
QString Four(double v) { return RegionalUngrouped(v, 4); }

void SetBold(QPushButton* b, bool bold)
{
    QFont f = b->font();
    f.setBold(bold);
    b->setFont(f);
}
} // namespace

frmFactoryBlackAndRangeCal* frmFactoryBlackAndRangeCal::Instance() { return g_instance; }

void frmFactoryBlackAndRangeCal::ShowModal()
{
    // Created once and kept for the run; later opens load the same window again.
    if (!g_window)
        g_window = new frmFactoryBlackAndRangeCal;
    if (g_instance)
        return;
    g_window->Form_Load();
    CentreOnScreen(*g_window);
    RunModal(*g_window);
}

frmFactoryBlackAndRangeCal::frmFactoryBlackAndRangeCal(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    // The boxes are indexed 1 to kBlackItems to match the black sets, and index 0 is unused.
    for (int i = 1; i <= kBlackItems; ++i)
        textBlkCnt[i] = findChild<QLineEdit*>(QStringLiteral("textBlkCnt_%1").arg(i));
    ConnectControls();
}

frmFactoryBlackAndRangeCal::~frmFactoryBlackAndRangeCal()
{
    if (g_instance == this)
        Form_Unload();
    if (g_window == this)
        g_window = nullptr;
}

void frmFactoryBlackAndRangeCal::ConnectControls()
{
    using Self = frmFactoryBlackAndRangeCal;
    // Both flash-recall buttons share one handler and send "B4".
    const std::pair<QPushButton*, void (Self::*)()> buttons[] = {
        {btnActivateColdCal, &Self::btnActivateColdCal_Click},
        {btnActivateHotCal, &Self::btnActivateHotCal_Click},
        {btnMeasBlackToRAM, &Self::btnMeasBlackToRAM_Click},
        {btnCaptureHotBlackToRAM, &Self::btnCaptureHotBlackToRAM_Click},
        {btnRecallFlashBlackMatrix2, &Self::btnRecallFlashBlackMatrix2_Click},
        {BtnRecallFlashBlackMatrix, &Self::btnRecallFlashBlackMatrix2_Click},
        {btnRecalRamBlackMatrix, &Self::btnRecalRamBlackMatrix_Click},
        {btnRecallFlashCoeffMatrix, &Self::btnRecallFlashCoeffMatrix_Click},
        {btnMakeAndStore40CMatrix, &Self::btnMakeAndStore40CMatrix_Click},
        {btnMeasureCounts, &Self::btnMeasureCounts_Click},
        {btnStopMeasure, &Self::btnStopMeasure_Click},
        {btnLogRawCounts, &Self::btnLogRawCounts_Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, Trapped(button->objectName() + "_Click", std::bind_front(handler, this)));
    const struct {
        QPushButton* button;
        const char* cmd;
        int replyLen;
    } ranges[] = {
        {btnFreezeRange, "J7", 5}, {btnUnfreezeRange, "J8", 5}, {btnRedHi, "G3", 0},   {btnRedMed, "G2", 0},
        {btnRedLo, "G1", 0},       {btnGreenHi, "H3", 0},       {btnGreenMed, "H2", 0}, {btnGreenLo, "H1", 0},
        {btnBlueHi, "I3", 0},      {btnBlueMed, "I2", 0},       {btnBlueLo, "I1", 0},   {btnAllHi, "J5", 5},
        {btnAllMed, "J3", 5},      {btnAllLo, "J1", 5},
    };
    for (const auto& r : ranges) {
        // Copied into the lambda, so each button keeps its own command and length.
        const QByteArray cmd = r.cmd;
        const int len = r.replyLen;
        connect(r.button, &QPushButton::clicked, this,
                Trapped(r.button->objectName() + "_Click", [this, cmd, len] { SendRangeCmd(cmd, len); }));
    }
}

// ---- opening and closing

void frmFactoryBlackAndRangeCal::Form_Load()
{
    MarkLoaded();
    g_instance = this;
    gbooFrmFactoryBlackAndRangeCalIsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Factory Calibration"));
    // Outside factory mode the measure, make-and-store, range-write and hot-capture buttons start
    // disabled.
    if (!gbooFactoryMenusVisible) {
        for (QPushButton* b : {btnMeasBlackToRAM, btnMakeAndStore40CMatrix, btnWriteRangeMatrixToHead, btnCaptureHotBlackToRAM})
            b->setEnabled(false);
    }
}

void frmFactoryBlackAndRangeCal::Form_Unload()
{
    // Replies of steps 66-76 are dropped from now on; the count loop's flag stays as it is.
    gbooFrmFactoryBlackAndRangeCalIsOpen = false;
    if (g_instance == this)
        g_instance = nullptr;
}

// ---- sending

bool frmFactoryBlackAndRangeCal::SendCmdUnlessAutoMeasuring(const QByteArray& cmd, int replyLen, long step)
{
    // The leading :: calls the free function with this window's wait box, not this member again.
    return ::SendCmdUnlessAutoMeasuring(cmd, replyLen, step, editWaitMsg);
}

void frmFactoryBlackAndRangeCal::ClearBlackCountTexts()
{
    for (int i = 1; i <= kBlackItems; ++i)
        textBlkCnt[i]->clear();
    textErrByte->clear();
}

// ---- phases

void frmFactoryBlackAndRangeCal::btnActivateColdCal_Click()
{
    // The cold phase enables the measurement and disables the hot phase, so only one phase can be
    // active.
    btnMeasBlackToRAM->setEnabled(true);
    SetBold(btnMeasBlackToRAM, true);
    btnActivateHotCal->setEnabled(false);
}

void frmFactoryBlackAndRangeCal::btnActivateHotCal_Click()
{
    // The hot phase enables the flash recall, the hot capture and the coefficient store, and
    // disables the cold phase.
    for (QPushButton* b : {btnRecallFlashBlackMatrix2, btnCaptureHotBlackToRAM, btnMakeAndStore40CMatrix}) {
        b->setEnabled(true);
        SetBold(b, true);
    }
    btnActivateColdCal->setEnabled(false);
}

// ---- black sets

void frmFactoryBlackAndRangeCal::ShowBlackSet(std::array<long, kBlackItems + 1>& set)
{
    const QByteArray& reply = gstrAccumCommMsg[0];
    for (int i = 1; i <= kBlackItems; ++i) {
        // Every item from 1 to kBlackItems is overwritten, so a set left from an earlier reply
        // never survives a new one.
        set[i] = BlackCountFromReply(reply, i);
        textBlkCnt[i]->setText(QString::number(set[i]));
    }
    // The error byte is offset 41 when the reply is at least 42 bytes, otherwise 0. It is shown as
    // a number and as a character: 48 shows " 48 <0>".
    const int err = reply.size() >= 42 ? static_cast<unsigned char>(reply.at(41)) : 0;
    textErrByte->setText(" " + QString::number(err) + " <" + QString(QChar(err)) + ">");
}

void frmFactoryBlackAndRangeCal::ParseAndDisplayBlackRAMMatrixOnFactoryBlackCalForm() { ShowBlackSet(lngBlackCntRAM); }
void frmFactoryBlackAndRangeCal::ParseAndDisplayBlackROMMatrixOnFactoryBlackCalForm() { ShowBlackSet(lngBlackCntFlash); }

void frmFactoryBlackAndRangeCal::btnMeasBlackToRAM_Click() { SendB9_ColdBlackCal(); }

void frmFactoryBlackAndRangeCal::SendB9_ColdBlackCal()
{
    editWaitMsg->setText("Black Cal in Process. Please Wait 20 seconds.");
    ClearBlackCountTexts();
    // The reply at step 69 goes to NewBlackMatrixObtainedNowProcessItOnFactoryBlackCalForm.
    SendCmdUnlessAutoMeasuring("B9", kBlackCountReplyLen, 69);
}

bool frmFactoryBlackAndRangeCal::PrintReturningBlackMatrixRAM_ToFactoryBlackCalForm()
{
    editWaitMsg->setText("Got Black Cal Response");
    ParseAndDisplayBlackRAMMatrixOnFactoryBlackCalForm();
    // Fitness is judged on the raw reply, not on the parsed set.
    return BlackCountsFitForFlash(gstrAccumCommMsg[0]);
}

bool frmFactoryBlackAndRangeCal::AreBothThermistorValuesInRange() const
{
    const auto inside = [](int th) { return th >= kThermistorLow && th <= kThermistorHigh; };
    return inside(gintTh1) && inside(gintTh2);
}

void frmFactoryBlackAndRangeCal::NewBlackMatrixObtainedNowProcessItOnFactoryBlackCalForm()
{
    // Either failed check stops before "B7", so the head is never asked to store.
    if (!PrintReturningBlackMatrixRAM_ToFactoryBlackCalForm()) {
        ShowText(kCountsRefusal, vbOKOnly);
        return;
    }
    if (!AreBothThermistorValuesInRange()) {
        ShowText("One of the TH values is below 50 or above 200.\rValues will not be stored to flash.", vbOKOnly);
        return;
    }
    SendB7_StoreBlackToFlash();
}

void frmFactoryBlackAndRangeCal::SendB7_StoreBlackToFlash()
{
    // The store covers steps 70 and 71, and EndDeviceStore at step 71 closes it.
    BeginDeviceStore(QStringLiteral("The new black values were not stored."), {70, 71});
    SendCmdUnlessAutoMeasuring("B7", 2, 70);
}

void frmFactoryBlackAndRangeCal::GotBlackFlashStoreCmdResponseNowSendCodeOnFactoryBlackCalForm()
{
    // Without the echo the frame is not sent.
    if (!StoreCommandEchoed("B7"))
        return;
    // The framed black values expect a 3-byte answer at step 71.
    SendCmdUnlessAutoMeasuring(BlackStoreFrame(), 3, 71);
}

void frmFactoryBlackAndRangeCal::BlackFlashStoredResponseOnFactoryBlackCalForm()
{
    EndDeviceStore();
    const QString notStored = QStringLiteral("The new black values were not stored.");
    // startsWith lets trailing bytes after "<0>" still count as stored.
    if (gstrAccumCommMsg[0].startsWith("<0>"))
        ShowText("The new black values were successfully stored to flash.", vbOKOnly);
    else if (IsStoreRefusalReply(gstrAccumCommMsg[0]))
        ShowText(notStored, vbOKOnly);
    else   // garbage: the head may have taken the values before its answer was spoiled
        ShowText(MayNotHaveBeenStoredText(notStored), vbOKOnly);
}

void frmFactoryBlackAndRangeCal::btnCaptureHotBlackToRAM_Click()
{
    editWaitMsg->setText("Black Cal in Process. Please Wait 20 seconds.");
    ClearBlackCountTexts();
    // Same command as the cold measure, but step 72 routes the reply to the hot handling.
    SendCmdUnlessAutoMeasuring("B9", kBlackCountReplyLen, 72);
}

void frmFactoryBlackAndRangeCal::SendB4_GetFlashBlackMatrix()
{
    editWaitMsg->clear();
    ClearBlackCountTexts();
    // The flash set's reply at step 66 fills lngBlackCntFlash.
    SendCmdUnlessAutoMeasuring("B4", kBlackCountReplyLen, 66);
}

void frmFactoryBlackAndRangeCal::SendB8_GetRAMBlackMatrix()
{
    editWaitMsg->clear();
    ClearBlackCountTexts();
    SendCmdUnlessAutoMeasuring("B8", kBlackCountReplyLen, 67);
}

void frmFactoryBlackAndRangeCal::btnRecallFlashBlackMatrix2_Click() { SendB4_GetFlashBlackMatrix(); }
void frmFactoryBlackAndRangeCal::btnRecalRamBlackMatrix_Click() { SendB8_GetRAMBlackMatrix(); }
void frmFactoryBlackAndRangeCal::btnRecallFlashCoeffMatrix_Click()
{
    // Recalls the stored coefficients into the boxes by way of step 68.
    SendCmdUnlessAutoMeasuring("S0", kBlackCoeffReplyLen, 68);
}

void frmFactoryBlackAndRangeCal::ParseAndDisplayBlackCoeffMatrixOnFactoryBlackCalForm()
{
    for (int i = 1; i <= kBlackCoeffItems; ++i)
        textBlkCnt[i]->setText(Four(GetSignedCoeffFromReplyWord(i)));
    textBlkCnt[kBlackItems]->clear();
}

// ---- thermal coefficients: the RAM set holds the hot capture, the flash set the cold one

void frmFactoryBlackAndRangeCal::btnMakeAndStore40CMatrix_Click()
{
    // A zero in any item of either set is taken to mean that set was never recalled.
    for (int i = 1; i <= kBlackItems; ++i) {
        if (lngBlackCntRAM[i] == 0 || lngBlackCntFlash[i] == 0) {
            ShowText("Must first recall hot and cold values.", vbOKOnly);
            return;
        }
    }
    // The last item's difference is the divisor for every coefficient. With items 1000 and 900 and
    // last items 130 and 80, d is 50 and the coefficient is 2.0.
    const long d = lngBlackCntRAM[kBlackItems] - lngBlackCntFlash[kBlackItems];
    if (d == 0) {
        ShowText("Hot and cold therm values are the same! Cannot make coefficients.", vbOKOnly);
        return;
    }
    bool allInside = true, allFitWord = true;
    for (int i = 1; i <= kBlackCoeffItems; ++i) {
        douBlackThermCoeff[i] = double(lngBlackCntRAM[i] - lngBlackCntFlash[i]) / double(d);
        textBlkCnt[i]->setText(Four(douBlackThermCoeff[i]));
        // The loop never stops early, so every box shows its value even when one is out of range.
        allInside = allInside && std::fabs(douBlackThermCoeff[i]) <= kCoeffLimit;
        allFitWord = allFitWord && BlackThermCoeffFitsWord(douBlackThermCoeff[i]);
    }
    // A value beyond the head's word would be stored clamped and read back as another one.
    if (!allInside)
        ShowText("One or more coeff values < -10 or > 10.. not storing", vbOKOnly);
    else if (!allFitWord)
        ShowText("One or more coeff values < -" + Four(kBlackThermCoeffWordMax / 4096.0) + " or > "
                     + Four(kBlackThermCoeffWordMax / 4096.0) + ", more than the head holds.. not storing",
                 vbOKOnly);
    else
        SendS5_StoreCoeffMatrix();
}

void frmFactoryBlackAndRangeCal::SendS5_StoreCoeffMatrix()
{
    BeginDeviceStore(QStringLiteral("The Coeff Matrix was not stored."), {73, 74});
    SendCmdUnlessAutoMeasuring("S5", 2, 73);
}

void frmFactoryBlackAndRangeCal::StoreCoeffMatrixCmdSentNowSendMatrixData()
{
    if (!StoreCommandEchoed("S5"))
        return;
    // The coefficient block is built from douBlackThermCoeff and framed; its 3-byte answer arrives
    // at step 74.
    SendCmdUnlessAutoMeasuring(FrameRecordForFlashWrite(BuildBlackThermCoeffBlock(douBlackThermCoeff)), 3, 74);
}

void frmFactoryBlackAndRangeCal::StoredCoeffMatrixNowReportSuccess()
{
    // The device store is ended whatever the answer is.
    EndDeviceStore();
    // A head that refuses the frame keeps its old record.
    if (gstrAccumCommMsg[0].startsWith("<0>"))
        ShowText("The Coeff Matrix was stored in the head.", vbOKOnly);
    else
        ShowText("The Coeff Matrix was not stored.", vbOKOnly);
}
