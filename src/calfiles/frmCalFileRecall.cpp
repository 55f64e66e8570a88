/*
 * The recall window: it lists the head's user calibration files, recalls one of them as the file
 * in use, and shows the white spec and matrix of the loaded file. One window lives in g_instance.
 * frmCalFileRecallInstance creates and loads it, and ShowModal drops it once it has closed
 * unloaded. Names come from "D7", sent after a pause and handled as reply step 13. A head file
 * comes from "D1" (step 19), then its number as one byte (step 20), through gintCalFileNoOnItsWay,
 * which this file shares with the reply dispatcher. Clicks that arrive while an exchange is busy
 * are put off by tmrRecallChosenRow, and closing waits for a file on its way.
 */
#include "calfiles/frmCalFileRecall.h"

#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calfiles/frmCalFileMakeFactory.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calfiles/modUserCalFileNames.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "link/TypedBox.h"
#include "link/modCalibCalculations.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/frmCalHelp.h"
#include "platform/AppVersion.h"
#include "platform/CaughtReason.h"
#include "platform/ModalWindow.h"
#include "platform/ScrolledContent.h"
#include "platform/SettingsStore.h"
#include "platform/WindowPlacement.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <stdexcept>

namespace {

// Time between asking for the names and sending "D7"; tmrPauseThenAskFor96Names fires once after
// it and stops itself.
constexpr int kPauseBeforeNamesMs = 750;
// RecallFile and NextSendUserMatrixNo both limit head files to 1..kLastHeadFileRow; only these go
// through "D1".
constexpr int kLastHeadFileRow = 93;    // rows 94..99 are reserved
// File 100 is loaded here by Load_102Gamut_CalFile rather than asked from the head, and it is
// listed only when geXYZ_AveragingType is 2.
constexpr int kGamutFileNo = 100;
// The reply length given with step 20, when the file number byte is sent.
constexpr int kFileReplyLen = 131;    // the record, "<", error byte, ">"

// Created by frmCalFileRecallInstance; cleared and deleted by ShowModal after a close.
frmCalFileRecall* g_instance = nullptr;

// x, y and Y of one colour into three boxes, or "--" for a colour too dark to place.
void PrintChromaticity(const std::array<QLineEdit*, 13>& boxes, int first, double X, double Y, double Z)
{
    // A colour is placed by its share of X+Y+Z: X=0.3, Y=0.4, Z=0.3 gives s=1.0, so x=0.3000,
    // y=0.4000 and Y=0.40.
    const double s = X + Y + Z;
    // Below 0.01 the division would give meaningless x and y, so all three boxes show "--".
    if (s < 0.01) {
        for (int k = 0; k < 3; ++k)
            boxes[first + k]->setText(QStringLiteral("--"));
        return;
    }
    // Boxes first..first+2 take x, y and Y; btnExamineMatrix_Click passes first = 1, 4, 7, 10, so
    // twelve boxes hold four colours.
    boxes[first]->setText(Regional(X / s, 4));
    boxes[first + 1]->setText(Regional(Y / s, 4));
    boxes[first + 2]->setText(Regional(Y, 2));
}

} // namespace

frmCalFileRecall& frmCalFileRecallInstance()
{
    // Loads a window that exists but was unloaded, so every caller gets a loaded window.
    if (!g_instance)
        g_instance = new frmCalFileRecall;
    if (!g_instance->m_loaded)
        g_instance->Form_Load();
    return *g_instance;
}

void frmCalFileRecall::ShowModal()
{
    frmCalFileRecall& w = frmCalFileRecallInstance();
    CentreOnScreen(w);
    RunModal(w);
    // Closed means unloaded: the next opening starts from a fresh window.
    if (g_instance == &w && !w.m_loaded) {
        g_instance = nullptr;
        w.deleteLater();
    }
}

frmCalFileRecall::frmCalFileRecall(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    KeepGoodTexts({textByte1, TextByte2, TextByte3});
    // Index 0 of these arrays stays unused, so each box index matches its number in the widget
    // name.
    for (int k = 1; k <= 9; ++k)
        text_A_matrix[k] = findChild<QLineEdit*>(QStringLiteral("text_A_matrix_%1").arg(k));
    for (int k = 1; k <= 12; ++k) {
        text_gsinUserMeasuredColors[k] = findChild<QLineEdit*>(QStringLiteral("text_gsinUserMeasuredColors_%1").arg(k));
        text_TrueColors[k] = findChild<QLineEdit*>(QStringLiteral("text_TrueColors_%1").arg(k));
    }
    tmrPauseThenAskFor96Names = new QTimer(this);
    tmrPauseThenAskFor96Names->setObjectName("tmrPauseThenAskFor96Names");
    tmrPauseThenAskFor96Names->setInterval(kPauseBeforeNamesMs);
    tmrRecallChosenRow = new QTimer(this);
    tmrRecallChosenRow->setObjectName("tmrRecallChosenRow");
    // How often a put-off recall checks whether the link has become free.
    tmrRecallChosenRow->setInterval(50);
    // The bar counts percent of the name list received, set by UpdateMtrxLoadProgressBar.
    pbrMatrixLoad->setRange(0, 100);
    ConnectControls();
    // Too large for a small screen: what does not fit scrolls below the menu bar.
    HoldContentInScrollArea(*this);
}

void frmCalFileRecall::ConnectControls()
{
    // Handlers trap their own failures: nothing may cross the event loop.
    auto guarded = [this](void (frmCalFileRecall::*handler)(), const QString& name) {
        // Binds this to the member pointer, giving a callable with no arguments for Trapped, which
        // reports failures under the handler's name.
        return Trapped(name, std::bind_front(handler, this));
    };
    connect(tmrPauseThenAskFor96Names, &QTimer::timeout, this,
            guarded(&frmCalFileRecall::tmrPauseThenAskFor96Names_Timer, "tmrPauseThenAskFor96Names_Timer"));
    connect(tmrRecallChosenRow, &QTimer::timeout, this,
            guarded(&frmCalFileRecall::tmrRecallChosenRow_Timer, "tmrRecallChosenRow_Timer"));
    connect(lstMatrixCal, &QListWidget::itemClicked, this, guarded(&frmCalFileRecall::lstMatrixCal_Click, "lstMatrixCal_Click"));
    // Key presses reach eventFilter first, so moving the selection by keyboard also recalls a
    // file.
    lstMatrixCal->installEventFilter(this);
    // Scrolling asks for the names, unless they are already listed or on their way.
    connect(lstMatrixCal->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            guarded(&frmCalFileRecall::lstMatrixCal_Scroll, "lstMatrixCal_Scroll"));
    const std::pair<QPushButton*, void (frmCalFileRecall::*)()> buttons[] = {
        {btnClose, nullptr},
        {btnClose2, nullptr},
        {btnCopyCurrentMatrixToNewMatrix, &frmCalFileRecall::btnCopyCurrentMatrixToNewMatrix_Click},
        {btnEditWhiteSpec, &frmCalFileRecall::btnEditWhiteSpec_Click},
        {btnCreateNewColorMatrix, &frmCalFileRecall::btnCreateNewColorMatrix_Click},
        {Examine_Factory_Cal, &frmCalFileRecall::Examine_Factory_Cal_Click},
        {btnShowWhiteSpecAndMatrixForThisFile, &frmCalFileRecall::btnShowWhiteSpecAndMatrixForThisFile_Click},
        {btnExamineMatrix, &frmCalFileRecall::btnExamineMatrix_Click},
        {btnHideCalSourceReadings, &frmCalFileRecall::btnHideCalSourceReadings_Click},
        {btnShowBinaryValues, &frmCalFileRecall::btnShowBinaryValues_Click},
        {btnConvert, &frmCalFileRecall::btnConvert_Click},
    };
    // A null handler marks a close button; accept goes through done(), the one path that unloads.
    for (const auto& [button, handler] : buttons) {
        if (handler)
            connect(button, &QPushButton::clicked, this, guarded(handler, button->objectName() + "_Click"));
        else
            connect(button, &QPushButton::clicked, this, &QDialog::accept);
    }
    connect(mnuCalInstrucions, &QAction::triggered, this, guarded(&frmCalFileRecall::mnuCalInstrucions_Click, "mnuCalInstrucions_Click"));
}

bool frmCalFileRecall::eventFilter(QObject* watched, QEvent* event)
{
    // m_keyInList is set while the key is passed on below, so that nested call falls through to
    // the default handling and the list moves its selection.
    if (watched != lstMatrixCal || event->type() != QEvent::KeyPress || m_keyInList)
        return QDialog::eventFilter(watched, event);
    // Let the list move its selection first, then click as the mouse would.
    const int before = lstMatrixCal->currentRow();
    m_keyInList = true;
    QCoreApplication::sendEvent(lstMatrixCal, event);
    m_keyInList = false;
    // A click is only made when the key really changed the row to a valid one; returning true
    // keeps the list from getting the same key twice.
    if (lstMatrixCal->currentRow() != before && lstMatrixCal->currentRow() >= 0)
        Trapped("lstMatrixCal_Click", [this] { lstMatrixCal_Click(); })();
    return true;
}

void frmCalFileRecall::Form_Load()
{
    // Set first, so anything called below sees a loaded window.
    m_loaded = true;
    gintCalFileNoOnItsWay = -1;
    gbooFrmCalFileRecallIsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(QStringLiteral("Cal File from Colorimeter  v %1.%2.%3").arg(App_Major).arg(App_Minor).arg(App_Revision));
    // Only the list part shows until "Make or Modify Cal File" widens the window.
    const int margin = frmCalFiles->x();
    setFixedSize(WindowSizeFor(*this, QSize(2 * margin + frmCalFiles->width(), btnClose2->y() + btnClose2->height() + margin)));
    btnShowWhiteSpecAndMatrixForThisFile->setVisible(true);
    frameCalSourceReadings->setVisible(false);
    FrameShowBinaryMatrix->setVisible(false);
    txt_Matrix_No->setText(QString::number(gintCalFileNo));
    txtCurrentCalFileName->setText(gstrCalFileName);
    // Rows from the names already known are shown at once, and "D7" follows after the pause.
    Print_gstrTenUserColorMatrixNames_to_lstMatrixCal();
    AskHeadFor96UserCalFileNames();
    InitializeFrameExamineWhiteSpec();
    SetWhitePoint_or_ColorSpec_Captions();
}

void frmCalFileRecall::Form_Unload()
{
    m_loaded = false;
    gbooFrmCalFileRecallIsOpen = false;
    gintCalFileNoOnItsWay = -1;
    tmrPauseThenAskFor96Names->stop();
    tmrRecallChosenRow->stop();
    // A name list still on its way is meant for this window only: abandon it, so the link
    // is free for what the main window sends next.
    if (gbooWaitingForClmtrReply && geResponseCascadeStep == 13) {
        MainForm().tmrAccumCommMsg->stop();
        gbooWaitingForClmtrReply = false;
    }
}

void frmCalFileRecall::done(int result)
{
    // While FinishFileExchangeOnItsWay runs its own event loop, a second close request lands here
    // and is ignored; the first one closes once the exchange has ended.
    if (m_finishingExchange)
        return;   // closing already, once the file has come
    // Unloading only a loaded window keeps Form_Unload from running twice.
    if (m_loaded) {
        FinishFileExchangeOnItsWay();
        Form_Unload();
    }
    QDialog::done(result);
}

// A file exchange ("D1", the file byte, and the MultiSpec files after it) is on its way.
bool frmCalFileRecall::FileExchangeOnItsWay()
{
    const long step = geResponseCascadeStep;
    // Steps 10, 11, 19 and 20 count only while bytes are being collected; once the accumulation
    // timer stops, the exchange is over.
    return MainForm().tmrAccumCommMsg->isActive() && (step == 10 || step == 11 || step == 19 || step == 20);
}

// A head waits for the file byte after "D1": left alone, it would take the next command's
// first byte for it. So a recall on its way is finished before the window goes; the link
// itself ends it by the reply, or by its resends and report.
void frmCalFileRecall::FinishFileExchangeOnItsWay()
{
    if (!FileExchangeOnItsWay())
        return;
    m_finishingExchange = true;
    // The window is disabled so no click starts a new command while the nested loop runs.
    setEnabled(false);
    QEventLoop wait;
    QTimer poll;
    poll.setInterval(20);
    // Every 20 ms the loop checks again; it has no time limit of its own and returns only when the
    // exchange has ended.
    connect(&poll, &QTimer::timeout, &wait, [&] {
        if (!FileExchangeOnItsWay())
            wait.quit();
    });
    poll.start();
    wait.exec();
    setEnabled(true);
    m_finishingExchange = false;
}

// A row chosen while a file was on its way is recalled once that exchange has ended.
void frmCalFileRecall::tmrRecallChosenRow_Timer()
{
    // The timer keeps firing until both the file exchange and any name request are done.
    if (FileExchangeOnItsWay() || NameRequestInProgress())
        return;
    tmrRecallChosenRow->stop();
    const int row = lstMatrixCal->currentRow();
    // A row that is already the file in use is not recalled again.
    if (row >= 0 && row != gintCalFileNo)
        RecallFile(row);
}

// ---- the file list ----

void frmCalFileRecall::Print_gstrTenUserColorMatrixNames_to_lstMatrixCal()
{
    lstMatrixCal->clear();
    lstMatrixCal->addItems(PreliminaryNameListRows());
}

void frmCalFileRecall::AskHeadFor96UserCalFileNames()
{
    afrmMain& f = MainForm();
    // The flash timer stops before the port check, so it also stops when no names are asked for.
    f.tmrCommFlash->stop();
    // With no port or USB serial, only the message appears; the progress bar and timer stay
    // untouched.
    if (!f.Is_USB_gSN_Valid_or_Comm_Port_Open()) {
        ShowText("Not getting cal files from probe.. Select a comm port first", vbOKOnly);
        return;
    }
    // The list on view stays until the reply replaces it.
    pbrMatrixLoad->setValue(0);
    pbrMatrixLoad->setVisible(true);
    tmrPauseThenAskFor96Names->start();
}

void frmCalFileRecall::tmrPauseThenAskFor96Names_Timer()
{
    tmrPauseThenAskFor96Names->stop();
    // The reply is collected up to kNameListReplyLen bytes, then handled as step 13 by
    // Parse96UserNames_for_FormCalFileMakeGeneral.
    SendCmdToColorimeterAndSetResponseCascade("D7", kNameListReplyLen, 13);
}

void frmCalFileRecall::UpdateMtrxLoadProgressBar()
{
    // Received bytes over the expected length: half the reply received gives 50; qBound keeps a
    // longer reply at 100.
    const float percent = float(gstrAccumCommMsg[0].size()) * 100.0f / float(kNameListReplyLen);
    pbrMatrixLoad->setValue(qBound(0, int(percent), 100));
}

void frmCalFileRecall::Parse96UserNames_for_FormCalFileMakeGeneral()
{
    // Only an accepted list replaces the rows; a garbled one leaves them as they are.
    switch (CheckAndRepairUserCalFileNames(gstrAccumCommMsg[0])) {
    case NameListCheck::Accepted:
        Print96UserNamesTo_lstMatrixCal();
        break;
    case NameListCheck::Garbled:
        ShowText(kNamesGarbledMessage, vbOKOnly);
        break;
    case NameListCheck::NoEcho:
        // No report of its own: the dispatcher reports it.
        throw std::runtime_error("no echo in the name list");
    }
}

void frmCalFileRecall::Print96UserNamesTo_lstMatrixCal()
{
    afrmMain& f = MainForm();
    lstMatrixCal->clear();
    // Row indexes are file numbers: 0 is the factory file, 1..93 come from the head's names,
    // 94..99 are reserved, and 100 exists only for averaging type 2.
    lstMatrixCal->addItem(ListRowText(0, gstrFactoryCalFileName, 2));
    const int lastRow = geXYZ_AveragingType == 2 ? kGamutFileNo : 99;
    for (int n = 1; n <= lastRow; ++n) {
        QString text;
        if (n <= kLastHeadFileRow)
            text = NameFieldText(NameFieldOfFile(n));
        else if (n < kGamutFileNo)
            text = QStringLiteral(" Reserved");
        else
            text = QStringLiteral(" 102 Gamut LCD");
        lstMatrixCal->addItem(ListRowText(n, f.ConvertFileNameBasedOnOEM(text), 2));
    }
    pbrMatrixLoad->setVisible(false);
    // Set once the list is filled, so later scrolls no longer ask the head.
    gboo96NamesListed = true;
}

// The list on view is about to be replaced, and the link is busy with the names.
bool frmCalFileRecall::NameRequestInProgress() const
{
    // Covers both the pause before "D7" and the wait for its reply.
    return tmrPauseThenAskFor96Names->isActive() || (gbooWaitingForClmtrReply && geResponseCascadeStep == 13);
}

void frmCalFileRecall::lstMatrixCal_Click()
{
    // During a name request the click is dropped rather than put off.
    if (NameRequestInProgress())
        return;
    // A second "D1" now would reach a head that waits for the first one's file byte.
    if (FileExchangeOnItsWay()) {
        // The timer recalls whatever row is current once the link is free, so only the last choice
        // counts.
        tmrRecallChosenRow->start();
        return;
    }
    RecallFile(lstMatrixCal->currentRow());
}

void frmCalFileRecall::lstMatrixCal_Scroll()
{
    if (!gboo96NamesListed && !NameRequestInProgress())
        AskHeadFor96UserCalFileNames();
}

// ---- recall ----

void frmCalFileRecall::RecallMatrix() { RecallFile(gintCalFileNo); }

void frmCalFileRecall::RecallFile(int n)
{
    // Cleared first, so a non-head choice leaves no number for step 19 to send.
    gintCalFileNoOnItsWay = -1;
    if (n >= 1 && n <= kLastHeadFileRow) {
        // The number in use stays until the head has sent the file (step 20).
        gintCalFileNoOnItsWay = n;
        SendCmdToColorimeterAndSetResponseCascade("D1", 2, 19);
    } else if (n == kGamutFileNo) {
        // Files 100 and 0 are loaded locally and become the number in use at once.
        gintCalFileNo = n;
        Load_102Gamut_CalFile();
        PrintOneCalFileNameToScreen(gstrCalFileName);
    } else if (n == 0) {
        gintCalFileNo = n;
        // The factory state is loaded before its MultiSpec download starts, and the white spec and
        // matrix are shown from that state.
        LoadFactoryDefaultCalState();
        StartMultiSpecDownload();
        InitializeFrameExamineWhiteSpec();
        CheckDownloadedCalMatrix();
        switch (geXYZ_AveragingType) {
        case 1: gstrCalFileName = "Default CRT file      "; break;
        case 2: gstrCalFileName = "Default LCD file      "; break;
        // For type 3 the name is taken from the eight characters of the start-up string that begin
        // at index 8.
        case 3: gstrCalFileName = TellMeQ_8_FactoryFileName(gstrStartupString.mid(8, 8)); break;
        default: gstrCalFileName = "Default ??? file      "; break;
        }
        PrintOneCalFileNameToScreen(gstrCalFileName);
    } else {
        // This covers negative rows, 94..99 and anything above 100.
        ShowText("Please Select a Matrix Number 0 to 93, or 100", vbOKOnly);
    }
}

void NextSendUserMatrixNo()
{
    const int n = gintCalFileNoOnItsWay;
    // -1 means no recall is pending, so the "D1" echo sends nothing.
    if (n < 0)
        return;
    // A number outside 1..93 is cleared before the message, so nothing is left on its way.
    if (n < 1 || n > kLastHeadFileRow) {
        gintCalFileNoOnItsWay = -1;
        ShowText("Please Enter a Matrix Number 1 to 93", vbOKOnly);
        return;
    }
    // The number goes as one raw byte: file 7 is sent as the byte value 7.
    SendCmdToColorimeterAndSetResponseCascade(QByteArray(1, char(n)), kFileReplyLen, 20);
}

int TakeCalFileNoOnItsWay()
{
    // Read and cleared together, so a number on its way is used only once.
    const int n = gintCalFileNoOnItsWay;
    gintCalFileNoOnItsWay = -1;
    return n;
}

void frmCalFileRecall::PrintOneCalFileNameToScreen(const QString& nameIn)
{
    afrmMain& f = MainForm();
    // The box shows the full converted name; gstrCalFileName then keeps only its first 16
    // characters, and characters 16..19 are the MultiSpec name.
    const QString name = f.ConvertFileNameBasedOnOEM(nameIn);
    gstrCalFileName = name;
    f.PrintFileNamesToMainFormTextFields();
    txt_Matrix_No->setText(QString::number(gintCalFileNo));
    txtCurrentCalFileName->setText(gstrCalFileName);
    gstrCalFileName = gstrCalFileName.left(16);
    QString multiSpec = name.mid(16, 4);
    TrimSpacesOrBlank(multiSpec);
    // A MultiSpec field that trims to a single space counts as none.
    gstrCalFileMultiSpecName = multiSpec == QLatin1String(" ") ? QString() : multiSpec;
    // The settings are saved before the range check below, so a number above 101 is saved as well.
    SaveSetting("Settings", "CalFileNo", QString::number(gintCalFileNo));
    SaveSetting("Settings", "CalFileName", gstrCalFileName);

    const int n = gintCalFileNo;
    // An out-of-range number resets the number in use to 0 and leaves the list and the ten-name
    // buffer untouched.
    if (n > 101) {
        ShowText("That File Number is off the bottom of our List.", vbOKOnly);
        gintCalFileNo = 0;
        return;
    }
    // The row shows the name, or "name-MultiSpec" when the file has a MultiSpec name.
    SetListRow(n, ListRowText(n, gstrCalFileMultiSpecName.isEmpty() ? gstrCalFileName
                                                                     : gstrCalFileName + "-" + gstrCalFileMultiSpecName,
                              2));
    // Files 1..10 also update the ten-name buffer: it is padded to ten fields, and field n-1 is
    // replaced by the name cut or padded to kNameFieldLen; n=3 writes from offset 2*kNameFieldLen.
    if (n >= 1 && n <= 10) {
        QString& ten = gstrTenUserColorMatrixNames;
        ten = ten.leftJustified(10 * kNameFieldLen, ' ');
        ten.replace((n - 1) * kNameFieldLen, kNameFieldLen, name.leftJustified(kNameFieldLen, ' ', true));
    }
}

// Row n takes the text; rows up to n that the list does not have yet are added first,
// holding only their numbers, so a row's index stays its file number.
void frmCalFileRecall::SetListRow(int row, const QString& text)
{
    if (row < 0)
        return;
    // A list of 2 rows given row 5 gains rows "2", "3" and "4", then row 5 is appended with the
    // text.
    while (lstMatrixCal->count() < row)
        lstMatrixCal->addItem(QString::number(lstMatrixCal->count()));
    if (row < lstMatrixCal->count())
        lstMatrixCal->item(row)->setText(text);
    else
        lstMatrixCal->addItem(text);
}

void frmCalFileRecall::SelectFactoryDefaultEntry()
{
    // setCurrentRow does not emit itemClicked, so the recall is called directly.
    if (lstMatrixCal->count() > 0)
        lstMatrixCal->setCurrentRow(0);
    RecallFile(0);
}

// ---- what the loaded file holds ----

void frmCalFileRecall::InitializeFrameExamineWhiteSpec()
{
    txtCurrentCalFileName->setText(gstrCalFileName);
    txt_Matrix_No->setText(QString::number(gintCalFileNo));
    txtMultiSpec->setText(gintMultiSpecQty == 2 || gintMultiSpecQty == 3 ? QString::number(gintMultiSpecQty)
                                                                         : QStringLiteral("none"));
    const bool uv = geToleranceMode == 1;
    label_xy_tolerance->setText(uv ? QStringLiteral("+/- u'v'") : QStringLiteral("+/- x y"));
    // gC[1..3] hold the white spec's XYZ, gC[4] the xy or u'v' tolerance and gC[5] the luminance
    // tolerance in percent.
    const double X = gC[1], Y = gC[2], Z = gC[3];
    const double s = X + Y + Z;
    // A zero sum means no white spec is loaded; the matrix boxes below are filled either way.
    if (s == 0) {
        ShowText("white spec values not loaded 2", vbOKOnly);
    } else {
        const double x = X / s, y = Y / s;
        txtWhite_x_spec->setText(Regional(uv ? Convert_xy_to_u(x, y) : x, 4));
        txtWhite_y_spec->setText(Regional(uv ? Convert_xy_to_v(x, y) : y, 4));
        // Sets gvarCCT_DegK and gdou_duv, which the next two boxes print.
        Convert_xy_to_CCT_duv(x, y);
        txt_K->setText(QString::number(gvarCCT_DegK, 'f', 0));
        txt_duv->setText(DuvText(gdou_duv));
        const double tenY = Y * 10;
        // A Y with at most one decimal is printed with one decimal, for example 120.5; 120.25 is
        // printed with three.
        txtWhite_L_spec->setText(Regional(Y, tenY == std::floor(tenY) ? 1 : 3));
        const double t = gC[4] / 1000;
        // Only a tolerance that is a whole multiple of 1000, zero included, gets three decimals;
        // 0.005 gives t=0.000005 and so four.
        txtWhite_xy_tolerance->setText(Regional(gC[4], t == std::floor(t) ? 3 : 4));
        txtWhite_L_tolerance->setText(Regional(gC[5], 1) + "%");
    }
    lblWhiteSpec_x->setText(uv ? QStringLiteral("u'") : QStringLiteral("x"));
    lblWhiteSpec_y->setText(uv ? QStringLiteral("v'") : QStringLiteral("y"));
    for (int k = 1; k <= 9; ++k)
        text_A_matrix[k]->setText(Regional(gA[k], 4));
}

void frmCalFileRecall::SetWhitePoint_or_ColorSpec_Captions()
{
    // Display type 1 speaks of a White spec; every other type speaks of a Color spec.
    const bool white = geColorOrMonoDisplayTypeForCal == 1;
    const QString word = white ? QStringLiteral("White") : QStringLiteral("Color");
    LabelExplainWhitePoint->setText(white ? QStringLiteral("The White Spec in the file scales the RGB intensity value, "
                                                           "and sets the Pass/NoPass criteria for various tests.")
                                          : QStringLiteral("The Color Spec in the file sets the Pass/NoPass criteria "
                                                           "for various tests."));
    frmWhiteSpec->setTitle(word + " Spec of File");
    btnEditWhiteSpec->setText("Change " + word + " Spec for the Cal File");
}

void frmCalFileRecall::btnShowWhiteSpecAndMatrixForThisFile_Click()
{
    // The new width reaches the white spec frame's right edge plus the list frame's left margin.
    const int newWidth = frmWhiteSpec->x() + frmWhiteSpec->width() + frmCalFiles->x();
    const QRect before = frameGeometry();
    // Its whole content, wider: on a small screen the window stays shrunk to the screen by the
    // placement rule and the content scrolls, its foot (the Close buttons) in reach.
    setFixedSize(WindowSizeFor(*this, QSize(newWidth, ContentOf(*this).height())));
    // Widened about its middle, as far as the screen has room: never past its left edge.
    move(CentredInside(before, frameGeometry().size(), AvailableAreaOf(*this)));
    btnShowWhiteSpecAndMatrixForThisFile->setVisible(false);
}

void frmCalFileRecall::btnExamineMatrix_Click()
{
    frameCalSourceReadings->setTitle("Correction Matrix Values for File:   #" + txt_Matrix_No->text() + " "
                                     + txtCurrentCalFileName->text());
    CentreInContent(*this, *frameCalSourceReadings);
    labelCalSourceExplain->setText(
        QStringLiteral("These are the Measured values and the Reference values entered during the creation of this "
                       "calibration file.  ")
        + "\r"
        + "The Calibration Matrix is the matrix that converts the XYZ of the Measured values to the XYZ of the "
          "Reference values.  "
        + "The xyY of each R,G,B field of the Reference Values coupled with the White Spec determine the 100% values "
        + "for R, G, and B.");
    // gMeasuredFromHead holds four colours of three values each; the measured XYZ is shown as it
    // is, and the same XYZ through gA is shown as the true colours.
    for (int first = 1; first <= 10; first += 3) {
        const double X = gMeasuredFromHead[first], Y = gMeasuredFromHead[first + 1], Z = gMeasuredFromHead[first + 2];
        double Xr = 0, Yr = 0, Zr = 0;
        ApplyCalMatrix(gA, X, Y, Z, Xr, Yr, Zr);
        PrintChromaticity(text_gsinUserMeasuredColors, first, X, Y, Z);
        PrintChromaticity(text_TrueColors, first, Xr, Yr, Zr);
    }
    frameCalSourceReadings->raise();
    frameCalSourceReadings->setVisible(true);
}

void frmCalFileRecall::btnHideCalSourceReadings_Click()
{
    frameCalSourceReadings->setVisible(false);
    FrameShowBinaryMatrix->setVisible(false);
}

void frmCalFileRecall::btnShowBinaryValues_Click()
{
    try {
        // The same button hides the frame when it is showing.
        if (!FrameShowBinaryMatrix->isHidden()) {
            FrameShowBinaryMatrix->setVisible(false);
            return;
        }
        ListCorrectionMatrix->clear();
        ListCorrectionMatrix->addItem("Matrix gA(n) values in binary: sign+fraction MSB, fraction LSB, exp");
        if (geCalFileType == 1) {
            ListCorrectionMatrix->addItem("Cal File Type is not a Olvan Cal file, perhaps it is a CalMan format.");
        } else if (gstrCalMatrixBytes.size() >= 27) {
            for (int n = 1; n <= 9; ++n) {
                const QByteArray b = gstrCalMatrixBytes.mid(3 * (n - 1), 3);
                ListCorrectionMatrix->addItem(QStringLiteral("gA(%1) = %2, %3, %4:        ")
                                                  .arg(n)
                                                  .arg(quint8(b[0]))
                                                  .arg(quint8(b[1]))
                                                  .arg(quint8(b[2]))
                                              + Regional(UnpackQ_float(b), 8));
            }
        } else {
            ListCorrectionMatrix->addItem("Using default factory values rather than downloaded matrix");
        }
        FrameShowBinaryMatrix->raise();
        FrameShowBinaryMatrix->setVisible(true);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine btnShowBinaryValues_Click"), vbOKOnly);
    }
}

void frmCalFileRecall::btnConvert_Click()
{
    QByteArray bytes;
    int k = 0;
    for (QLineEdit* box : {textByte1, TextByte2, TextByte3}) {
        // A box that gives no number ends the conversion without a result.
        const std::optional<double> typed = EditedBoxNumber(box, QStringLiteral("byte %1").arg(++k));
        if (!typed)
            return;
        // Each value is rounded before the range check: 12.6 becomes byte 13, while 255.6 rounds
        // to 256 and is refused.
        const double v = std::round(*typed);
        if (v < 0 || v > 255) {
            ShowText("error in subroutine btnConvert", vbOKOnly);
            return;
        }
        bytes.append(char(int(v)));
    }
    TextConvertedQfloat->setText(Regional(UnpackQ_float(bytes), 8));
}

// ---- buttons that open other windows ----

void frmCalFileRecall::btnCopyCurrentMatrixToNewMatrix_Click()
{
    gbooNewCalFileSpecFromEditor = false;
    // The new file starts from the current file's tolerance mode, and not from editor values.
    geNewCalFileToleranceMode = geCalFileToleranceMode;
    MainForm().RedrawCIE_big_or_magnified_graph();
    // Under continuous measuring the readings update anyway, so the xyY recomputation is skipped.
    if (!gbooContinuousMeasure)
        MainForm().MatrixMultiplyAndPrintxyYToScreen();
    frmCalFileSaveAs::ShowModal();
}

void frmCalFileRecall::btnEditWhiteSpec_Click() { frmCalFileEditMakeWhiteSpec::ShowModal(); }
void frmCalFileRecall::btnCreateNewColorMatrix_Click() { FormCalFileMakeGeneral::ShowModal(); }
void frmCalFileRecall::Examine_Factory_Cal_Click() { frmCalFileMakeFactory::ShowModal(); }
void frmCalFileRecall::mnuCalInstrucions_Click() { frmCalHelp::ShowModal(); }
