/*
 * Runs the factory colour calibration window: it reads a head's model and serial record and its
 * factory matrix, stores a typed model and serial number, and stores a new factory matrix made
 * from the calibration's measured and reference values or a unity matrix. Each action is a chain
 * of commands to the head, and each send names the reply step that continues it: a read goes P4,
 * P1 then Q0; a model store goes P8 then the framed record; a matrix store goes P4, P1, Q5 then
 * the framed record. The file-wide serials and the global UUT matrix tie a stored matrix to the
 * head it was read from, so a read of the same head must come before a matrix store. The matrix
 * and colour box arrays are indexed from 1 and leave index 0 unused.
 */
#include "calfiles/frmCalFileMakeFactory.h"

#include "calfiles/modFactoryRecords.h"
#include "calfiles/modFlashWriteFrame.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modDeviceStore.h"
#include "link/modCalibCalculations.h"
#include "link/modCommCode.h"
#include "link/modQfloat.h"
#include "link/modSN_Recognize.h"
#include "link/TypedBox.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/DesktopMark.h"

#include <QDate>
#include <QTimer>
#include <cmath>

namespace {
// The pause after a stored factory matrix before the window closes, so the close runs from the
// timer and not from inside the reply handler.
constexpr int kUnloadPauseMs = 50;
// Index 0 is not read; indices 1 to 9 fill douTypicalMatrix and the typical boxes row by row,
// three to a row.
constexpr CalMatrix kTypicalMatrix{0, 129, 3.2, 43, 12, 241, 1.6, -2.5, 10.4, 256};

// Set in Form_Load and cleared in Form_Unload; the reply handlers fill boxes through it only while
// a window is loaded.
frmCalFileMakeFactory* g_instance = nullptr;

// The serial number of the "P1" that precedes a read's "Q0".
QString g_serialBeingRead;

// The serial number the head on the port gave in its start-up string at the last "P4" of a
// read or a store: a head exchanged without a new hook-up can carry the same "P1" record.
QString g_serialOnPort;

// The reply length given with P4, whose start-up string carries the head's serial number.
constexpr int kStartupReplyLength = 613;

QString Garbled() { return QStringLiteral("The record from the head is garbled. Nothing was changed."); }

// x, y and Y of one colour into three boxes; "0" three times for a colour too dark to place.
void PrintColour_xyY(const std::array<QLineEdit*, 13>& boxes, int first, double X, double Y, double Z)
{
    // X 30, Y 40 and Z 30 give s 100, so x 0.3000, y 0.4000 and Y 40.00; the 0.01 floor keeps the
    // division away from a zero sum.
    const double s = X + Y + Z;
    if (s < 0.01) {
        for (int k = 0; k < 3; ++k)
            boxes[first + k]->setText(QStringLiteral("0"));
        return;
    }
    boxes[first]->setText(RegionalUngrouped(X / s, 4));
    boxes[first + 1]->setText(RegionalUngrouped(Y / s, 4));
    boxes[first + 2]->setText(RegionalUngrouped(Y, 2));
}

void PrintSet_xyY(const std::array<QLineEdit*, 13>& boxes, const CalTargetXYZSet& set)
{
    // Sets hold 12 values from index 1: colour k takes values and boxes 3k-2 to 3k, so colour 2
    // uses 4, 5 and 6.
    for (int k = 1; k <= 4; ++k)
        PrintColour_xyY(boxes, 3 * k - 2, set[3 * k - 2], set[3 * k - 1], set[3 * k]);
}
} // namespace

frmCalFileMakeFactory* frmCalFileMakeFactory::Instance() { return g_instance; }

// Clearing all four together makes Calc_gQQ_From_gAA_And_gsinUUTColorMatrix refuse a matrix store
// until a new read has succeeded.
void ForgetUUTColorMatrixRead()
{
    gsinUUTColorMatrix = {};
    gbooUUTColorMatrixReadFromHead = false;
    gstrUUTColorMatrixSN.clear();
    gstrUUTColorMatrixStartupSN.clear();
}

void frmCalFileMakeFactory::ShowModal() { ShowNewModal(g_instance); }

frmCalFileMakeFactory::frmCalFileMakeFactory(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    // findChild gathers the numbered boxes into arrays by their object names.
    const auto box = [this](const QString& name) { return findChild<QLineEdit*>(name); };
    for (int i = 0; i < 3; ++i)
        textThermGainFactor[i] = box(QStringLiteral("textThermGainFactor_%1").arg(i));
    for (int i = 1; i <= 9; ++i) {
        textClmrMatrixFromHead[i] = box(QStringLiteral("textClmrMatrixFromHead_%1").arg(i));
        textNewColorMatrix[i] = box(QStringLiteral("textNewColorMatrix_%1").arg(i));
        // Each typical entry has five boxes at offsets 0, 10, 20, 100 and 200: the typical value,
        // two boxes set to 0, the error and the percentage; entry 5 uses 5, 15, 25, 105 and 205.
        for (int group : {0, 10, 20, 100, 200})
            textClmrMatrixTypical[group + i] = box(QStringLiteral("textClmrMatrixTypical_%1").arg(group + i));
    }
    for (int i = 1; i <= 12; ++i) {
        textMeasuredColorValues[i] = box(QStringLiteral("textMeasuredColorValues_%1").arg(i));
        textReferenceMatrix[i] = box(QStringLiteral("textReferenceMatrix_%1").arg(i));
    }
    TimerPauseThenUnloadForm = new QTimer(this);
    TimerPauseThenUnloadForm->setObjectName("TimerPauseThenUnloadForm");
    TimerPauseThenUnloadForm->setInterval(kUnloadPauseMs);
    connect(TimerPauseThenUnloadForm, &QTimer::timeout, this, [this] { TimerPauseThenUnloadForm_Timer(); });

    connect(btnGetClmtrMatrixDataFromClmtr, &QPushButton::clicked, this,
            Trapped("btnGetClmtrMatrixDataFromClmtr_Click", [this] { btnGetClmtrMatrixDataFromClmtr_Click(); }));
    const std::pair<QPushButton*, const char*> models[] = {{btnQ1, "Q-1"}, {btnQV1, "QV-1"}, {btnModelQ10, "Q-10"}};
    for (const auto& [button, model] : models) {
        const QString m = QString::fromLatin1(model);
        connect(button, &QPushButton::clicked, this, [this, m] { btnModel_Click(m); });
    }
    // The radio pair sets booIncludeThermalGain, which BuildModelSNRecord receives at the next
    // model store.
    connect(btnYesThermal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            booIncludeThermalGain = true;
    });
    connect(btnZeroThermal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            booIncludeThermalGain = false;
    });
    connect(btnStoreModel_SN, &QPushButton::clicked, this,
            Trapped("btnStoreModel_SN_Click", [this] { btnStoreModel_SN_Click(); }));
    connect(btnCalcMatrixWriteMatrixAndDataToClmtr, &QPushButton::clicked, this,
            Trapped("btnCalcMatrixWriteMatrixAndDataToClmtr_Click",
                    [this] { btnCalcMatrixWriteMatrixAndDataToClmtr_Click(); }));
    connect(btnWriteUnityCalMatrixToHead, &QPushButton::clicked, this,
            Trapped("btnWriteUnityCalMatrixToHead_Click", [this] { btnWriteUnityCalMatrixToHead_Click(); }));
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
}

frmCalFileMakeFactory::~frmCalFileMakeFactory()
{
    // After a close, UnloadOnClose has already run Form_Unload and cleared g_instance, so this
    // unloads only a window destroyed while still loaded.
    if (g_instance == this)
        Form_Unload();
}

void frmCalFileMakeFactory::Form_Load()
{
    MarkLoaded();
    g_instance = this;
    gbooFrmCalFileMakeFactoryIsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Factory Color Calibration"));
    PrintMeasuredValues_xyY();
    PrintReferenceValues_xyY();
    // Only the factory menus enable the buttons that write to the head; the read button stays
    // usable.
    for (QPushButton* b : {btnQ1, btnQV1, btnModelQ10, btnStoreModel_SN, btnCalcMatrixWriteMatrixAndDataToClmtr,
                           btnWriteUnityCalMatrixToHead})
        b->setEnabled(gbooFactoryMenusVisible);
    // The flag is set outright because setChecked on a button already checked emits no toggled
    // signal.
    booIncludeThermalGain = true;
    btnYesThermal->setChecked(true);
    FillTypicalMatrixTexts();
}

void frmCalFileMakeFactory::Form_Unload()
{
    gbooFrmCalFileMakeFactoryIsOpen = false;
    // Stopping the timer keeps a pending pause from calling close on a window already unloaded.
    TimerPauseThenUnloadForm->stop();
    if (g_instance == this)
        g_instance = nullptr;
}

void frmCalFileMakeFactory::PrintMeasuredValues_xyY() { PrintSet_xyY(textMeasuredColorValues, gMeasured); }

void frmCalFileMakeFactory::PrintReferenceValues_xyY() { PrintSet_xyY(textReferenceMatrix, gRef); }

void frmCalFileMakeFactory::FillTypicalMatrixTexts()
{
    for (int i = 1; i <= 9; ++i) {
        // douTypicalMatrix holds the last good typed values and is reset to kTypicalMatrix at each
        // load.
        douTypicalMatrix[size_t(i)] = kTypicalMatrix[i];
        textClmrMatrixTypical[i]->setText(EditableText(kTypicalMatrix[i]));
        textClmrMatrixTypical[10 + i]->setText(QStringLiteral("0"));
        textClmrMatrixTypical[20 + i]->setText(QStringLiteral("0"));
    }
}

void frmCalFileMakeFactory::CompareWithTypicalMatrix()
{
    for (int i = 1; i <= 9; ++i) {
        // A typed value that is no number is said; its box shows the last good one, compared with.
        double& typical = douTypicalMatrix[size_t(i)];
        // Entries run row by row: i 6 is value 3 of row 2.
        ReadTypedBoxOrZero(textClmrMatrixTypical[i],
                           QStringLiteral("the typical matrix value %1 of row %2").arg((i - 1) % 3 + 1).arg((i - 1) / 3 + 1),
                           typical);
        // With 131.237 from the head and a typical 129, the error 2.237 shows as 2.24 and the
        // percentage 100 × 2.24 / 129 ≈ 1.74 shows as 2.
        const double error = douMatrixFromHead[i] - typical;
        // The percentage is of the error as shown, to its two decimals.
        const double errorShown = std::round(error * 100) / 100;
        textClmrMatrixTypical[100 + i]->setText(RegionalUngrouped(error, 2));
        // A typical value of 0 has no percentage.
        textClmrMatrixTypical[200 + i]->setText(typical == 0.0 ? QStringLiteral("-")
                                                               : RegionalUngrouped(100.0 * errorShown / typical, 0));
    }
}

// ---- reading both records

void frmCalFileMakeFactory::btnGetClmtrMatrixDataFromClmtr_Click() { ReadFactoryRecordsFromHead(); }

void frmCalFileMakeFactory::ReadFactoryRecordsFromHead()
{
    // The boxes are cleared and the old matrix forgotten first, so a chain that fails part way
    // leaves nothing from an earlier head.
    ClearFactoryRecordFields();
    AskSerialOnPortThen(AfterSerial::Read);
}

void frmCalFileMakeFactory::AskSerialOnPortThen(AfterSerial next)
{
    afterSerial = next;
    // Emptied first, so a garbled start-up reply leaves no serial of an earlier head to compare
    // against.
    g_serialOnPort.clear();
    // The chosen next action waits in afterSerial until the start-up reply has been handled.
    SendCmdToColorimeterAndSetResponseCascade("P4", kStartupReplyLength, 90);
}

void frmCalFileMakeFactory::GotSerialOnPortNowGoOn()
{
    const std::optional<QString> serial = SerialFromStartupReply(gstrAccumCommMsg[0]);
    // A garbled start-up string ends the chain here, before any record is asked for.
    if (!serial) {
        ShowText(QStringLiteral("The head did not give its serial number (start-up string garbled). Nothing was changed."));
        return;
    }
    g_serialOnPort = *serial;
    // Both actions fetch the P1 record next; a read continues at reply step 78 and a store at step
    // 89.
    SendCmdToColorimeterAndSetResponseCascade("P1", kFactoryRecordReplyLength, afterSerial == AfterSerial::Read ? 78 : 89);
}

void frmCalFileMakeFactory::ClearFactoryRecordFields()
{
    textUUT_Model->clear();
    textUUT_SN->clear();
    for (QLineEdit* b : textThermGainFactor)
        b->clear();
    for (int i = 1; i <= 9; ++i)
        textClmrMatrixFromHead[i]->clear();
    // Zeroed as well as the boxes, because CompareWithTypicalMatrix reads douMatrixFromHead.
    douMatrixFromHead.fill(0);
    ForgetUUTColorMatrixRead();
    for (QLineEdit* b : {textUUT_MatrixName, textUUT_CalDate, textUUT_DegC, textUUT_TempCnt, textUUT_CalLocation,
                         textUUT_CalInitials, textCalRefModel, textCalRefSN, textCalRefCalDate,
                         textHighTemperatureDegC, textHighTemperatureCnt})
        b->clear();
}

void frmCalFileMakeFactory::ShowModelSNRecord(const QByteArray& record)
{
    const ModelSNFields f = ParseModelSNRecord(record);
    textUUT_Model->setText(f.model);
    textUUT_SN->setText(f.serial);
    for (int i = 0; i < 3; ++i)
        textThermGainFactor[i]->setText(QString::number(f.thermalGain[i]));
}

void frmCalFileMakeFactory::ShowFactoryMatrixRecord(const QByteArray& record)
{
    const FactoryMatrixFields f = ParseFactoryMatrixRecord(record);
    for (int i = 1; i <= 9; ++i) {
        douMatrixFromHead[size_t(i)] = f.matrix[i];
        // Six decimals on screen; douMatrixFromHead keeps the full value for the comparison.
        textClmrMatrixFromHead[i]->setText(RegionalUngrouped(f.matrix[i], 6));
    }
    textUUT_MatrixName->setText(f.matrixName);
    textUUT_CalDate->setText(f.calDate);
    textUUT_DegC->setText(f.degC);
    textUUT_TempCnt->setText(QString::number(f.tempCnt));
    textUUT_CalLocation->setText(f.location);
    textUUT_CalInitials->setText(f.initials);
    textCalRefModel->setText(f.refModel);
    textCalRefSN->setText(f.refSN);
    textCalRefCalDate->setText(f.refCalDate);
    textHighTemperatureDegC->setText(f.hiTempDegC);
    textHighTemperatureCnt->setText(QString::number(f.hiTempCnt));
    // The comparison runs only after a matrix record has filled douMatrixFromHead.
    CompareWithTypicalMatrix();
}

void frmCalFileMakeFactory::GotUUT_Clmtr_SN_ProcessIt_GetMatrix_LoadToGlobalsAndPrintToForm()
{
    const std::optional<QByteArray> record = RecordFromFactoryReply(gstrAccumCommMsg[0]);
    if (!record) {
        ShowText(Garbled());
        return;
    }
    // The P1 serial is kept file-wide so the Q0 matrix that follows can be tagged with it even if
    // the window has closed meanwhile.
    g_serialBeingRead = ParseModelSNRecord(*record).serial;
    if (g_instance)
        g_instance->ShowModelSNRecord(*record);
    // A garbled P1 reply returns before this, so no matrix is read under a stale serial.
    SendCmdToColorimeterAndSetResponseCascade("Q0", kFactoryRecordReplyLength, 77);
}

void frmCalFileMakeFactory::GotUUTColorMatrix_LoadToGlobalsAndPrintToForm()
{
    const std::optional<QByteArray> record = RecordFromFactoryReply(gstrAccumCommMsg[0]);
    if (!record) {
        ShowText(Garbled());
        return;
    }
    // The matrix is tagged with both the record's serial and the start-up serial, which
    // Calc_gQQ_From_gAA_And_gsinUUTColorMatrix compares before a store.
    gsinUUTColorMatrix = ParseFactoryMatrixRecord(*record).matrix;
    gbooUUTColorMatrixReadFromHead = true;
    gstrUUTColorMatrixSN = g_serialBeingRead;
    gstrUUTColorMatrixStartupSN = g_serialOnPort;
    if (g_instance)
        g_instance->ShowFactoryMatrixRecord(*record);
}

// ---- model and serial number

void frmCalFileMakeFactory::btnModel_Click(const QString& model)
{
    textUUT_Model->setText(model);
    // Every model button fills the same three gains and the serial C001; only the model text
    // differs.
    const char* const gains[] = {"134", "60", "137"};
    for (int i = 0; i < 3; ++i)
        textThermGainFactor[i]->setText(QString::fromLatin1(gains[i]));
    textUUT_SN->setText(QStringLiteral("C001"));
}

void frmCalFileMakeFactory::btnStoreModel_SN_Click()
{
    // The store spans reply steps 82 and 83 and is given the text to show if it fails.
    BeginDeviceStore(QStringLiteral("The model and serial number were not stored."), {82, 83});
    SendCmdToColorimeterAndSetResponseCascade("P8", 2, 82);
}

void frmCalFileMakeFactory::GotStoreModelSN_replyNowSendModelSN_DataForFlashStore()
{
    // A longer reply is only reported; StoreCommandEchoed still decides whether the chain goes on.
    if (gstrAccumCommMsg[0].size() > 2)
        ShowText(QStringLiteral("we sent cmd 'P8'+c/r and got back more than 2 characters"));
    if (!StoreCommandEchoed("P8"))
        return;
    const QByteArray frame = FrameRecordForFlashWrite(
        BuildModelSNRecord(textUUT_Model->text(), textUUT_SN->text(), booIncludeThermalGain));
    // Framing adds five bytes to the record; any other size ends the store before the head is sent
    // data.
    if (frame.size() != kFactoryRecordLength + 5) {
        EndDeviceStore();
        ShowText(QStringLiteral("data string wrong length"));
        return;
    }
    SendCmdToColorimeterAndSetResponseCascade(frame, 131, 83);
}

void frmCalFileMakeFactory::StoredModel_SN_NowPrintResponse()
{
    // Only the head's "<0>" after the record means stored; the records read back show it.
    if (!IsStoreSuccessReply(gstrAccumCommMsg[0])) {
        StoreRefused();
        return;
    }
    EndDeviceStore();
    // Reading both records back shows what the head now holds, not what was typed.
    ReadFactoryRecordsFromHead();
}

// ---- the factory matrix

void frmCalFileMakeFactory::btnCalcMatrixWriteMatrixAndDataToClmtr_Click()
{
    // Cleared so that a wipe chain which stopped early, such as on a garbled reply, cannot turn
    // this calculated store into a unity one.
    booWipeToUnityMatrix = false;
    AskSerialOnPortThen(AfterSerial::Store);
}

void frmCalFileMakeFactory::btnWriteUnityCalMatrixToHead_Click()
{
    // Only the OK button goes on; Cancel or closing the box writes nothing.
    if (ShowText(QStringLiteral("Press 'OK' to wipe out the current factory calibration."), vbOKCancel) != vbOK) {
        ShowText(QStringLiteral("No Write to Flash Occured."));
        return;
    }
    booWipeToUnityMatrix = true;
    AskSerialOnPortThen(AfterSerial::Store);
}

void frmCalFileMakeFactory::Step2ofStoreFactoryMatrixProcessParseAndPrintSN()
{
    const std::optional<QByteArray> record = RecordFromFactoryReply(gstrAccumCommMsg[0]);
    if (!record) {
        ShowText(Garbled());
        return;
    }
    ShowModelSNRecord(*record);
    strUUT_SN = ParseModelSNRecord(*record).serial;
    // C001 from the model buttons passes this rule; a serial such as C111, with no 0, is refused.
    if (!strUUT_SN.contains(QLatin1Char('0'))) {
        ShowText(QStringLiteral("The stored SN must have at least one zero in it. No matrix will be stored."));
        return;
    }
    if (!CheckRefClmtrIsGoldenAndUsesMatrixZero() || !MakeNewFactoryMatrixAndPrintIt())
        return;
    // A first pack before Q5 stops a store whose record could not be sent; the record is packed
    // again after the echo.
    if (PackFactCalMatrix().size() != kFactoryRecordLength) {
        ShowText(QStringLiteral("Data does not pack to 128 bytes.. not sending to head."));
        return;
    }
    BeginDeviceStore(QStringLiteral("The factory matrix was not stored."), {87, 88});
    SendCmdToColorimeterAndSetResponseCascade("Q5", 2, 87);
}

bool frmCalFileMakeFactory::CheckRefClmtrIsGoldenAndUsesMatrixZero()
{
    // Only reference type 1 is checked; any other type passes.
    if (geRefClmtrType != 1)
        return true;
    QString message;
    // Both warnings gather into one message with \r breaks; OK stores anyway and Cancel stops the
    // store.
    if (!gstrRefClmtrModel.contains(QLatin1Char('G'), Qt::CaseInsensitive))
        message += QStringLiteral("The Olvan Reference Model Name does not contain the letter 'G' for 'Golden'\r");
    if (giRefClmtrMatrixNo != 0)
        message += QStringLiteral("The Olvan Reference Colorimeter is not using the '0' ") + gstrFactoryCalFileName
            + QStringLiteral(" Matrix.\r");
    if (message.isEmpty())
        return true;
    message += QStringLiteral("Do you still wish to store?  (I suggest that you Cancel).");
    return ShowText(message, vbOKCancel) == vbOK;
}

bool frmCalFileMakeFactory::MakeNewFactoryMatrixAndPrintIt()
{
    // The wipe flag lasts for one store and is reset here, so the next store computes a matrix
    // again.
    if (booWipeToUnityMatrix) {
        gQQ = UnityFactoryMatrix();
        booWipeToUnityMatrix = false;
    } else if (!Calc_gQQ_From_gAA_And_gsinUUTColorMatrix()) {
        return false;
    }
    // Three decimals on screen; gQQ keeps full precision for the pack.
    for (int i = 1; i <= 9; ++i)
        textNewColorMatrix[i]->setText(RegionalUngrouped(gQQ[i], 3));
    return true;
}

bool frmCalFileMakeFactory::Calc_gQQ_From_gAA_And_gsinUUTColorMatrix()
{
    // Without the head's own factory matrix the product would be a zero matrix; another
    // unit's would be stored in this one.
    const CalMatrix& old = gsinUUTColorMatrix;
    // This check runs first: a matrix read from a head whose start-up serial was A is refused once
    // P4 gives B, even when the P1 records match.
    if (gbooUUTColorMatrixReadFromHead && gstrUUTColorMatrixStartupSN != g_serialOnPort) {
        ShowText(QStringLiteral("The head on the port now (SN# %1) is not the one whose factory matrix was read "
                                "(SN# %2). Press 'Get Old Factory Matrix' first. No matrix will be stored.")
                     .arg(g_serialOnPort.trimmed(), gstrUUTColorMatrixStartupSN.trimmed()));
        return false;
    }
    // Also refused: no read, a P1 serial other than the one just read for this store, or a 0 at
    // diagonal entries 1, 5 or 9.
    if (!gbooUUTColorMatrixReadFromHead || gstrUUTColorMatrixSN != strUUT_SN || old[1] == 0.0 || old[5] == 0.0
        || old[9] == 0.0) {
        ShowText(QStringLiteral("The factory matrix of this head has not been read (or its diagonal holds a 0). "
                                "Press 'Get Old Factory Matrix' first. No matrix will be stored."));
        return false;
    }
    // Either call failing stops the store before gQQ is changed.
    if (!VerifyCalValuesLargeEnoughToStore() || !MakeCalMatrixFromMeasuredAndRef())
        return false;
    // The new matrix is gAA times the head's old matrix, in that order.
    gQQ = MultiplyCalMatrices(gAA, old);
    return true;
}

QByteArray frmCalFileMakeFactory::PackFactCalMatrix()
{
    FactoryCalTexts texts;
    if (!gbooFormCalFileMakeGeneralIsOpen) {
        // Empty texts stop the pack at the location check.
        ShowText(QStringLiteral("you are accessing a nonexistant form"));
    } else {
        FormCalFileMakeGeneral& maker = FormCalFileMakeGeneralInstance();
        // The record holds whole degrees: a typed text that is no number is no temperature.
        if (!EditedBoxNumber(maker.textSetupDegC, "the temperature deg C"))
            return {};
        texts = {maker.textSetupDegC->text(),         maker.textSetupCalLocation->text(),
                 maker.textSetupCalInitials->text(),  maker.textSetupRefClmtrModel->text(),
                 maker.textSetupRefClmtrSN->text(),   maker.textSetupRefClmtrCalDate->text()};
    }
    // The calibration date is today's, taken again at each pack.
    return ::PackFactCalMatrix(gQQ, texts, QDate::currentDate());
}

void frmCalFileMakeFactory::SentFactoryMatrixStoreCmdNowSendMatrixData()
{
    // Without the Q5 echo the chain stops here.
    if (!StoreCommandEchoed("Q5"))
        return;
    const QByteArray record = PackFactCalMatrix();
    if (record.size() != kFactoryRecordLength) {
        EndDeviceStore();
        ShowText(QStringLiteral("the matrix did not pack to 128 bytes, quitting store routine."));
        return;
    }
    // The reply is three characters long, enough for the <0> checked at step 88.
    SendCmdToColorimeterAndSetResponseCascade(FrameRecordForFlashWrite(record), 3, 88);
}

void frmCalFileMakeFactory::SentFactoryCalMatrixNowGiveSuccessMessage()
{
    // Cleared first, so a refused store leaves it false; it is set again only after a <0> reply.
    gbooCalFileStoredSoNextRunIsQC = false;
    // Only the exact reply <0> counts as stored.
    if (gstrAccumCommMsg[0] != "<0>") {
        StoreRefused();
        return;
    }
    EndDeviceStore();
    if (gbooFormCalFileMakeGeneralIsOpen) {
        FormCalFileMakeGeneral& maker = FormCalFileMakeGeneralInstance();
        // The general window keeps the values just used, then clears its fields for the next run.
        maker.StoredToFlashSo_StashOldRefAndMeasValues();
        maker.EraseMeasFieldsAndMaybeRefFields();
    }
    gbooCalFileStoredSoNextRunIsQC = true;
    // In factory mode for one display type the next measurement sequence starts and this window
    // closes after the pause, with no message box to press.
    if (IsFactoryModeForOneDisplayType()) {
        if (gbooFormCalFileMakeGeneralIsOpen)
            FormCalFileMakeGeneralInstance().BeginQ_ClmtrMeasAutoSequence();
        TimerPauseThenUnloadForm->start();
        return;
    }
    ShowText(QStringLiteral("Stored in flash successfully"));
}

void frmCalFileMakeFactory::TimerPauseThenUnloadForm_Timer()
{
    // Stopped first, so the close happens only once.
    TimerPauseThenUnloadForm->stop();
    close();
}
