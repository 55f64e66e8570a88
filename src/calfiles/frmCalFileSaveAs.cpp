/*
 * Stores the file in use, or a matrix made from measurements, in one of the head's user files, and
 * fills a list of the head's slots. A store checks the number and name, fills the new-file
 * matrices and packs a 128-byte record. It then sends "D9" (reply step 30), sends the framed
 * record once "D9" is echoed (step 29), and on "<0>" recalls the stored file and hands on to the
 * maker window. Separately, "D7" is sent 300 ms after a name request (step 14), and its reply
 * rebuilds the list. The static reply handlers reach the window only through g_instance, which
 * Form_Load sets and Form_Unload clears. A non-empty m_record and a non-zero intStoreFileNo
 * together mark a store in flight, and closeEvent refuses to close while they hold.
 */
#include "calfiles/frmCalFileSaveAs.h"

#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calfiles/frmCalFileRecall.h"
#include "calfiles/modFlashWriteFrame.h"
#include "calfiles/modUserCalFileNames.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modDeviceStore.h"
#include "link/modCalibCalculations.h"
#include "link/modCommCode.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/CaughtReason.h"

#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The pause between a name request and "D7". The timer stops itself on its first timeout, so it
// fires once per request.
constexpr int kPauseBeforeNamesMs = 300;
// PackUserMatrix must return exactly this many bytes, or the store stops before "D9" is sent.
constexpr int kRecordLen = 128;
constexpr int kFrameReplyLen = 3;   // "<", error byte, ">"
// Factory mode lets CheckFileNumberForUserCalFile pass numbers up to 96. Anything above this is
// still refused before "D9", because the head would then wait for a block that is never sent.
constexpr int kLastFrameFileNo = 90;   // the user-file frame carries 1..90

// The static reply handlers test this, so a reply that arrives after the window has unloaded
// touches no widget.
frmCalFileSaveAs* g_instance = nullptr;

const char* const kOutOfRange = "Matrix Number is out of range.. exiting routine";

// The number's whole part, held to the range of an int.
int WholeFileNumber(double number)
{
    // floor rounds toward minus infinity: 12.7 gives 12 and -0.5 gives -1.
    const double v = std::floor(number);
    if (std::isnan(v))
        return 0;
    // Infinities and values beyond int clamp to the int limits, so the cast never overflows; 1e12
    // gives INT_MAX, which the range checks then refuse.
    return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

frmCalFileSaveAs* frmCalFileSaveAs::Instance() { return g_instance; }

void frmCalFileSaveAs::ShowModal() { ShowNewModal(g_instance); }

frmCalFileSaveAs::frmCalFileSaveAs(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    KeepGoodTexts({txtStoreFileNo});
    for (int i = 0; i < kAutoSaveButtons; ++i) {
        // Buttons are found by the suffixes _0 to _11, and each lambda captures its own index for
        // the click handler.
        btnAutoSaveCalFileXXX[i] = findChild<QPushButton*>(QStringLiteral("btnAutoSaveCalFileXXX_%1").arg(i));
        connect(btnAutoSaveCalFileXXX[i], &QPushButton::clicked, this,
                Trapped("btnAutoSaveCalFileXXX_Click", [this, i] { btnAutoSaveCalFileXXX_Click(i); }));
    }
    tmrPauseThenAskFor96Names = new QTimer(this);
    tmrPauseThenAskFor96Names->setObjectName("tmrPauseThenAskFor96Names");
    tmrPauseThenAskFor96Names->setInterval(kPauseBeforeNamesMs);
    connect(tmrPauseThenAskFor96Names, &QTimer::timeout, this,
            Trapped("tmrPauseThenAskFor96Names_Timer", [this] { tmrPauseThenAskFor96Names_Timer(); }));
    pbrMatrixLoad->setRange(0, 100);
    connect(btnStoreOK, &QPushButton::clicked, this, Trapped("btnStoreOK_Click", [this] { btnStoreOK_Click(); }));
    connect(btnCancelStoreMatrix, &QPushButton::clicked, this, [this] { close(); });
    connect(btnRefreshHookup, &QPushButton::clicked, this,
            Trapped("btnRefreshHookup_Click", [this] { btnRefreshHookup_Click(); }));
    // A row chosen by mouse or keyboard.
    connect(lstMatrixCal, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list emits row -1. It is skipped so that the selection handler, which
        // reports an error on an empty row, does not run.
        if (row >= 0)
            Trapped("lstMatrixCal_Click", [this] { lstMatrixCal_Click(); })();
    });
    // Any scroll action may trigger a new name request; lstMatrixCal_Scroll decides whether one is
    // sent.
    connect(lstMatrixCal->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            Trapped("lstMatrixCal_Scroll", [this] { lstMatrixCal_Scroll(); }));
}

frmCalFileSaveAs::~frmCalFileSaveAs()
{
    // A window destroyed while still loaded releases its globals and any name reply still on its
    // way.
    if (g_instance == this)
        Form_Unload();
}

void frmCalFileSaveAs::Form_Load()
{
    MarkLoaded();
    g_instance = this;
    gbooFrmCalFileSaveAsIsOpen = true;
    // With no number and no record, StoreOnTheWire is false for a freshly loaded window.
    intStoreFileNo = 0;
    m_record.clear();
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Save Calibration File As"));
    labelSaveCalFileExplain->setText("The file you have been viewing or editing can be stored in the colorimeter. ");
    // The file name takes the first 16 characters of gstrCalFileName, and the multi-spec name
    // takes the next 4.
    QString name = gstrCalFileName.left(16);
    txtStoreFileName->setText(TrimSpacesOrBlank(name));
    QString multiSpec = gstrCalFileName.mid(16, 4);
    TrimSpacesOrBlank(multiSpec);
    // A multi-spec field that is a single space shows as an empty box.
    txtMultSpecName->setText(multiSpec == QLatin1String(" ") ? QString() : multiSpec);
    // As a number is printed: a blank where a minus sign would stand.
    txtStoreFileNo->setText((gintCalFileNo >= 0 ? " " : "") + QString::number(gintCalFileNo));

    // Buttons 1 to 8 start hidden, and LayOutAutoSaveButtons shows what factory mode calls for.
    // Buttons 0 and 9 to 11 are left as the form defines them.
    for (int i = 1; i <= 8; ++i)
        btnAutoSaveCalFileXXX[i]->setVisible(false);
    LayOutAutoSaveButtons();
    Print_gstrTenUserColorMatrixNames_to_lstMatrixCal();
    // While this is false, scrolling the list asks for the names again.
    booNamesListFilled = false;
    AskHeadFor96UserCalFileNames();
}

void frmCalFileSaveAs::Form_Unload()
{
    gbooFrmCalFileSaveAsIsOpen = false;
    if (g_instance == this)
        g_instance = nullptr;
    // Stops a "D7" that is still waiting out its pause, so it is never sent after close.
    tmrPauseThenAskFor96Names->stop();
    ReleaseStore();
    // A name list on its way is meant for this window only: abandon it, so the link is free;
    // the head goes on sending it, and the link drops the rest.
    if (gbooWaitingForClmtrReply && geResponseCascadeStep == 14) {
        MainForm().tmrAccumCommMsg->stop();
        gbooWaitingForClmtrReply = false;
        AbandonReplyInProgress();
    }
}

void frmCalFileSaveAs::ReleaseStore()
{
    m_record.clear();
    intStoreFileNo = 0;
}

// The store's own record and number say it: kept from "D9" until its frame is answered or
// the link gives up (the link drops the waiting flag between its resends).
bool frmCalFileSaveAs::StoreOnTheWire()
{
    // Both parts are needed. ReleaseStore clears both, and a record whose number is 0 never counts
    // as a store.
    return g_instance && g_instance->intStoreFileNo != 0 && !g_instance->m_record.isEmpty();
}

void frmCalFileSaveAs::StoreEndedByTheLink()
{
    // Only a give-up during one of the store's own steps ends the store; a failure in any other
    // exchange leaves it pending.
    if (g_instance && (geResponseCascadeStep == 30 || geResponseCascadeStep == 29))
        g_instance->ReleaseStore();
}

// A head that has taken "D9" waits for its block: the window closes once the exchange has
// ended (the frame answered, or the link's report).
void frmCalFileSaveAs::closeEvent(QCloseEvent* e)
{
    if (StoreOnTheWire()) {
        // The close is ignored outright. The user must close again after step 29 answers or the
        // link gives up.
        e->ignore();
        return;
    }
    UnloadOnCloseDialog::closeEvent(e);
}

// ---- the slot list ----

void frmCalFileSaveAs::Print_gstrTenUserColorMatrixNames_to_lstMatrixCal()
{
    lstMatrixCal->clear();
    lstMatrixCal->addItems(PreliminaryNameListRows());
}

bool frmCalFileSaveAs::NameRequestInProgress() const
{
    // Busy both during the 300 ms pause and while the step-14 reply is awaited, so callers never
    // queue a second "D7".
    return tmrPauseThenAskFor96Names->isActive() || (gbooWaitingForClmtrReply && geResponseCascadeStep == 14);
}

void frmCalFileSaveAs::AskHeadFor96UserCalFileNames()
{
    afrmMain& f = MainForm();
    f.tmrCommFlash->stop();
    if (!f.Is_USB_gSN_Valid_or_Comm_Port_Open()) {
        // Without a port, the preliminary list stays and the progress bar is not shown.
        ShowText("Not getting cal file names from probe.. Select a port first", vbOKOnly);
        return;
    }
    // The list on view stays until the head's list replaces it.
    pbrMatrixLoad->setValue(0);
    pbrMatrixLoad->setVisible(true);
    tmrPauseThenAskFor96Names->start();
}

void frmCalFileSaveAs::tmrPauseThenAskFor96Names_Timer()
{
    tmrPauseThenAskFor96Names->stop();
    // The reply of kNameListReplyLen bytes arrives at step 14 and goes to
    // Parse96UserNames_for_frmCalFileSaveAs.
    SendCmdToColorimeterAndSetResponseCascade("D7", kNameListReplyLen, 14);
}

void frmCalFileSaveAs::UpdateMtrxLoadProgressBar()
{
    if (!g_instance)
        return;
    // Progress is the share of the expected length received so far. A quarter of kNameListReplyLen
    // gives 25, and any overshoot is held at 100.
    const float percent = float(gstrAccumCommMsg[0].size()) * 100.0f / float(kNameListReplyLen);
    g_instance->pbrMatrixLoad->setValue(qBound(0, int(percent), 100));
}

void frmCalFileSaveAs::Parse96UserNames_for_frmCalFileSaveAs()
{
    try {
        // Only an accepted list with an open window rebuilds the rows. Garbled or unechoed replies
        // show a message and leave the preliminary list and the progress bar as they are.
        switch (CheckAndRepairUserCalFileNames(gstrAccumCommMsg[0])) {
        case NameListCheck::Accepted:
            if (g_instance)
                g_instance->Print96UserNamesTo_lstMatrixCal();
            break;
        case NameListCheck::Garbled:
            ShowText(kNamesGarbledMessage, vbOKOnly);
            break;
        case NameListCheck::NoEcho:
            ShowText("error in subroutine Parse96UserNames_for_frmCalFileSaveAs", vbOKOnly);
            break;
        }
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine Parse96UserNames_for_frmCalFileSaveAs"), vbOKOnly);
    }
}

// All 96 head files with their own names: no reserved rows here.
void frmCalFileSaveAs::Print96UserNamesTo_lstMatrixCal()
{
    // Blocking signals keeps the rebuild from firing currentRowChanged, so the number and name
    // boxes keep what the user typed.
    const QSignalBlocker quiet(lstMatrixCal);
    lstMatrixCal->clear();
    // The row index equals the file number: row 0 is the factory file, and rows 1 to 96 are the
    // head's files.
    lstMatrixCal->addItem(ListRowText(0, gstrFactoryCalFileName, 2));
    for (int n = 1; n <= 96; ++n)
        lstMatrixCal->addItem(ListRowText(n, NameFieldText(NameFieldOfFile(n)), 2));
    pbrMatrixLoad->setVisible(false);
    booNamesListFilled = true;
}

void frmCalFileSaveAs::lstMatrixCal_Click() { SelectItemIn_lstMatrixCal(); }

void frmCalFileSaveAs::lstMatrixCal_Scroll()
{
    // A scroll asks only when no list has arrived yet and no request is pending.
    if (!booNamesListFilled && !NameRequestInProgress())
        AskHeadFor96UserCalFileNames();
}

void frmCalFileSaveAs::btnRefreshHookup_Click()
{
    if (!NameRequestInProgress())
        AskHeadFor96UserCalFileNames();
}

void frmCalFileSaveAs::SelectItemIn_lstMatrixCal()
{
    try {
        const int row = lstMatrixCal->currentRow();
        // No current row gives empty text, which is reported as an error below.
        const QString text = row >= 0 ? lstMatrixCal->item(row)->text() : QString();
        if (text.isEmpty()) {
            ShowText("error in subroutine SelectItemIn_lstMatrixCal", vbOKOnly);
            return;
        }
        // The row index becomes the file number, so row 12 fills in 12.
        txtStoreFileNo->setText(QString::number(row));
        // Up to 25 characters from position 3 of the row are taken as the name. A row containing
        // "Blank" anywhere leaves the name box empty.
        txtStoreFileName->setText(text.contains(QLatin1String("Blank")) ? QString() : text.mid(3, 25));
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine SelectItemIn_lstMatrixCal"), vbOKOnly);
    }
}

// ---- auto-save buttons ----

QString frmCalFileSaveAs::AutoSaveName(int index, long modelFamily)
{
    static const char* const kNames[kAutoSaveButtons] = {
        "", "", "DLP Projectr Lux", "Olvan SMPTE C", "", "TVL XVM245", "Olvan LED Bk LCD", "Olvan Plasma",
        "DLP Screen", "TVL LEM150", "Sony EL OLED", "Eizo CG LCD"};
    // Button 1's name depends on the model family: 2 gives the CRT name, 3 the OLED name, and any
    // other family an empty name.
    if (index == 1)
        return modelFamily == 2 ? QStringLiteral("Default CRT File")
                                : modelFamily == 3 ? QStringLiteral("Default OLED File") : QString();
    // An index outside 0 to 11 gives an empty name rather than reading past the table.
    return index >= 0 && index < kAutoSaveButtons ? QString::fromLatin1(kNames[index]) : QString();
}

void frmCalFileSaveAs::LayOutAutoSaveButtons()
{
    // Outside factory mode the buttons stay as Form_Load left them, and Store stays visible.
    if (!gbooFactoryMenusVisible)
        return;
    const QString model = gstrStartupString.left(4);
    switch (geXYZ_AveragingType) {
    case 0: btnAutoSaveCalFileXXX[1]->setText("Unknown Colorimeter"); break;
    case 1: btnAutoSaveCalFileXXX[1]->setText(model + "; No second file."); break;
    case 2: btnAutoSaveCalFileXXX[1]->setText(model + ": 1 Default CRT File"); break;
    case 3: btnAutoSaveCalFileXXX[1]->setText(model + "1 Default OLED File"); break;
    default: break;
    }
    const long type = geOlvanAutoSelectCalDisplayType;
    // A display type from 0 to 11 shows just that one button in Store's place. Type 12 on family 2
    // shows buttons 1 to 8 beside Store.
    if (type >= 0 && type < kAutoSaveButtons) {
        // The one button takes the Store button's place.
        QPushButton* b = btnAutoSaveCalFileXXX[type];
        layoutStoreButtons->removeWidget(b);
        // Inserting at Store's index places the button just before Store, which is then hidden.
        layoutStoreButtons->insertWidget(layoutStoreButtons->indexOf(btnStoreOK), b);
        b->setVisible(true);
        btnStoreOK->setVisible(false);
    } else if (type == 12 && geXYZ_AveragingType == 2) {
        for (int i = 1; i <= 8; ++i)
            btnAutoSaveCalFileXXX[i]->setVisible(true);
    }
}

void frmCalFileSaveAs::btnAutoSaveCalFileXXX_Click(int index)
{
    txtMultSpecName->clear();
    // Button 0 stores nothing itself. It runs the maker window's ProgramFactoryMatrix when that
    // window is open, and otherwise does nothing.
    if (index == 0) {
        if (gbooFormCalFileMakeGeneralIsOpen)
            FormCalFileMakeGeneralInstance().ProgramFactoryMatrix();
        return;
    }
    // Button 1 refuses families 0 and 1, whose AutoSaveName would be empty.
    if (index == 1 && geXYZ_AveragingType == 0) {
        ShowText("Unknown Colorimeter Type, No Auto Save.", vbOKOnly);
        return;
    }
    if (index == 1 && geXYZ_AveragingType == 1) {
        ShowText("Q1 Colorimeter Type, No Second Olvan File.", vbOKOnly);
        return;
    }
    const QString name = AutoSaveName(index, geXYZ_AveragingType);
    txtStoreFileNo->setText(QString::number(index));
    txtStoreFileName->setText(name);
    // Goes through the same checks as the Store button. With button 0 excluded, the buttons' file
    // numbers are 1 to 11.
    PackAndStoreUserMatrixToColorimeter(index, name);
}

// ---- the store ----

bool frmCalFileSaveAs::CheckFileNumberForUserCalFile(int n)
{
    // User numbers are 2 to 90 except 5. In factory mode any number up to 96 passes, including 0
    // and negatives, which PackAndStoreUserMatrixToColorimeter then refuses as out of range.
    const bool userNumber = n >= 2 && n <= 90 && n != 5;
    if (userNumber || (gbooFactoryMenusVisible && n <= 96))
        return true;
    QString text;
    // The reserved-number lines appear only for 91 to 96 and for 5. A refused 1, 0 or 97 gets only
    // the closing sentence.
    if (n >= 91 && n <= 96)
        text += "File Numbers 1 and 91 - 96 are reserved for factory calibrations.\r";
    if (n == 5)
        text += "File Number 5 is reserved for TVL LED Backlit display.\r";
    text += "Please Enter a New File Number.";
    ShowText(text, vbOKOnly);
    txtStoreFileNo->setFocus();
    return false;
}

bool frmCalFileSaveAs::CheckNameForUserCalFile(const QString& name)
{
    // The match is exact, so "blank" or "Blank " is not reserved. An empty name is refused even in
    // factory mode.
    const bool reserved = name == QLatin1String("Blank") || name == QLatin1String("Empty");
    if (!name.isEmpty() && (!reserved || gbooFactoryMenusVisible))
        return true;
    ShowText("Please Enter a Valid Matrix Name", vbOKOnly);
    return false;
}

void frmCalFileSaveAs::btnStoreOK_Click()
{
    // A second click while a store is in flight is ignored without a message.
    if (StoreOnTheWire())
        return;   // one store at a time
    const std::optional<double> typed = EditedBoxNumber(txtStoreFileNo, "the file number");
    // No value means the box gave no usable number, so nothing is checked or stored.
    if (!typed)
        return;
    const int n = WholeFileNumber(*typed);
    // Checked here as well so that a refusal puts focus back in the number box before the name is
    // looked at.
    if (!CheckFileNumberForUserCalFile(n))
        return;
    PackAndStoreUserMatrixToColorimeter(n, txtStoreFileName->text());
}

bool frmCalFileSaveAs::PackAndStoreUserMatrixToColorimeter(int n, const QString& name)
{
    if (StoreOnTheWire())
        return false;
    if (!CheckFileNumberForUserCalFile(n) || !CheckNameForUserCalFile(name))
        return false;
    // Only numbers the frame can carry go to the head: after "D9" it waits for the block.
    if (n < 1 || n > kLastFrameFileNo) {
        ShowText(kOutOfRange, vbOKOnly);
        return false;
    }
    // Saved before the matrices change, so the QC record can compare against the head's former
    // matrix even if the store fails.
    gA_FormerMatrixFromHead = gA;
    const bool fromMeasurement = gbooMakeNewMatrixFromMeas;
    // Without measurements, the file in use is copied into the new-file matrices and both measured
    // sets are emptied.
    if (!fromMeasurement) {
        gAA = gA;
        gBB = gB;
        gMeasured = {};
        gMeasuredFromHead = {};
        gintMultiSpecQtyNewCalFile = gintMultiSpecQty;
    } else {
        if (!VerifyCalValuesLargeEnoughToStore() || !MakeCalMatrixFromMeasuredAndRef())
            return false;
        // Still a new matrix until the head has it: a store that stops or fails from here
        // on must make it again, not store the file in use in its place.
        gbooMakeNewMatrixFromMeas = true;
    }
    // A spec set in the spec editor is kept; otherwise the current spec gC is stored.
    if (!gbooNewCalFileSpecFromEditor)
        gC_NewCalFile = gC;
    if (!Verify_gD_CanBeCreatedFrom_gBB_gCC()) {
        ShowText("One or more values are invalid, cal file not stored", vbOKOnly);
        return false;
    }
    const QByteArray record = PackUserMatrix(name, txtMultSpecName->text());
    if (record.size() != kRecordLen) {
        ShowText("Matrix did not pack to 128 length", vbOKOnly);
        return false;
    }
    // The record and number are set only after every check has passed. From here StoreOnTheWire
    // holds until step 29 answers or StoreEndedByTheLink runs.
    m_record = record;
    intStoreFileNo = n;
    // The failure text carries the number and the trimmed name, e.g. 12 and " My LCD " give "Cal
    // file 12 (My LCD) was not stored in flash."
    BeginDeviceStore(QStringLiteral("Cal file %1 (%2) was not stored in flash.").arg(n).arg(name.trimmed()), {30, 29});
    // "D9" expects a 2-byte echo at step 30, handled by NowSendUserMatrixForStorageToColorimeter.
    SendCmdToColorimeterAndSetResponseCascade("D9", 2, 30);
    return true;
}

// Step 30: the head took "D9"; the block follows.
void frmCalFileSaveAs::NowSendUserMatrixForStorageToColorimeter()
{
    frmCalFileSaveAs* w = g_instance;
    // A closed window kept nothing: no block without the record and number of its store.
    if (!w || w->m_record.size() != kRecordLen || w->intStoreFileNo < 1 || w->intStoreFileNo > kLastFrameFileNo) {
        EndDeviceStore();
        ShowText(kOutOfRange, vbOKOnly);
        return;
    }
    // Without the echo no block is sent, and the store is released so the window can close.
    if (!StoreCommandEchoed("D9")) {
        w->ReleaseStore();
        return;
    }
    // m_record now holds the framed bytes, so it stays non-empty and the window stays open while
    // the frame is out.
    w->m_record = FrameUserMatrixForFlash(w->intStoreFileNo, w->m_record);
    // The answer is three bytes, "<", an error byte and ">", and arrives at step 29.
    SendBinaryCmdToColorimeterAndSetResponseCascade(w->m_record, kFrameReplyLen, 29);
}

// Step 29: the block's answer. Only "<0>" means stored; otherwise everything stays as it
// was, the window included, for another try.
void frmCalFileSaveAs::UserMatrixStoreSuccess()
{
    frmCalFileSaveAs* w = g_instance;
    // With no window there is no number to recall, so the reply is dropped here.
    if (!w)
        return;   // the store's number went with the window
    const int stored = w->intStoreFileNo;
    // Released before the answer is judged, so either outcome lets the window close.
    w->ReleaseStore();
    // Only an exact "<0>" counts; a longer or different reply goes to StoreRefused.
    if (gstrAccumCommMsg[0] != "<0>") {
        StoreRefused();
        return;
    }
    EndDeviceStore();
    // The head now holds the new matrix, so the next store copies the file in use unless new
    // measurements are made.
    gbooMakeNewMatrixFromMeas = false;
    // The stored number becomes the file in use, and RecallMatrix reads it back from the head.
    gintCalFileNo = stored;
    frmCalFileRecallInstance().RecallMatrix();
    const bool makerOpen = gbooFormCalFileMakeGeneralIsOpen;
    if (makerOpen) {
        FormCalFileMakeGeneral& maker = FormCalFileMakeGeneralInstance();
        maker.StoredToFlashSo_StashOldRefAndMeasValues();
        maker.EraseMeasFieldsAndMaybeRefFields();
    }
    gbooCalFileWasStoredToFlash = true;
    if (!IsFactoryModeForOneDisplayType()) {
        ShowText("Successfully Written to Flash in the Colorimeter Head.", vbOKOnly);
        if (gbooFormCalFileMakeGeneralIsOpen)
            FormCalFileMakeGeneralInstance().QCreportSetupForm(1);
    }
    gbooCalFileStoredSoNextRunIsQC = true;
    // The maker's run starts only where the maker is open.
    if (gbooFactoryMenusVisible && gbooFormCalFileMakeGeneralIsOpen)
        FormCalFileMakeGeneralInstance().BeginQ_ClmtrMeasAutoSequence();
    // Cleared before close, since the unload path also clears it.
    gbooFrmCalFileSaveAsIsOpen = false;
    // Closes only if no other window has taken g_instance meanwhile; StoreOnTheWire is already
    // false, so closeEvent lets it through.
    if (g_instance == w)
        w->close();
}
