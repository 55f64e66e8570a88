// The reference setup window: choice of instrument and port, hook-up, echo of the link,
// layout by instrument, closing. The reference head's matrix list is in
// frmCalFileMakeRefClmtrSetup_matrix.cpp.
#include "calmake/frmCalFileMakeRefClmtrSetup.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "calmake/modPR650Scan.h"
#include "colour/ModLoadXYZforPR650.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmMeasPanel.h"
#include "platform/AppVersion.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace {

// Created on the first call to RefClmtrSetupInstance and reused after that. Nothing here deletes
// it.
frmCalFileMakeRefClmtrSetup* g_instance = nullptr;

// 500 units of the window design, in pixels.
constexpr int kMargin500 = 500 / kTwipsPerPixel;
// The port combo uses items 1..16 for comm1..comm16; item 0 is not a port.
constexpr int kLastPort = 16;
// The bottom margin in pixels for every reference type except the colorimeter head (1) and the
// PR-650 (2).
constexpr int kSmallMargin = 12;

// Returns null while the open flag is down, so the echo and frame calls below do nothing for a
// closed window.
frmCalFileMakeRefClmtrSetup* Loaded() { return gbooFrmCalFileMakeRefClmtrSetupIsOpen ? g_instance : nullptr; }
FormCalFileMakeGeneral* Maker() { return gbooFormCalFileMakeGeneralIsOpen ? &FormCalFileMakeGeneralInstance() : nullptr; }
SerialPort* Port() { return MainForm().MSCommRefClmtr; }

// The text is appended at the end with no line break added. The visible cursor moves there too, so
// the box follows the newest text.
void AppendTo(QPlainTextEdit* box, const QString& text)
{
    QTextCursor c = box->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(text);
    box->setTextCursor(c);
}

} // namespace

frmCalFileMakeRefClmtrSetup& RefClmtrSetupInstance()
{
    if (!g_instance)
        g_instance = new frmCalFileMakeRefClmtrSetup;
    return *g_instance;
}

// An open window is only raised; a second Form_Load and modal loop would start over on top of the
// running one.
void frmCalFileMakeRefClmtrSetup::ShowModal()
{
    frmCalFileMakeRefClmtrSetup& w = RefClmtrSetupInstance();
    if (gbooFrmCalFileMakeRefClmtrSetupIsOpen) {
        w.raise();
        return;
    }
    w.Form_Load();
    CentreOnScreen(w);
    RunModal(w);
}

frmCalFileMakeRefClmtrSetup::frmCalFileMakeRefClmtrSetup(QWidget* parent) : UnloadOnCloseDialog(parent, kWindowWithoutMinMax)
{
    setupUi(this);
    // The design geometries are kept so that ArrangeSetupFormForRefClmtrType can put back a graph
    // frame that a smaller window has shrunk.
    m_graphFrameDesign = FrameGraphScan->geometry();
    m_pictureDesign = PictureSpectralScan->geometry();
    // Only the code sets this text, for example "select comm"; the user picks from the list.
    comboRefClmtrCommPortChoice->lineEdit()->setReadOnly(true);
    PictureSpectralScan->SetBorderStyle(1);
    TimerPauseThenSendPR650ScanCmd = new QTimer(this);
    TimerPauseThenSendPR650ScanCmd->setObjectName("TimerPauseThenSendPR650ScanCmd");
    // A 500 ms single-shot pause. Its timeout sends the PR-650 scan command.
    TimerPauseThenSendPR650ScanCmd->setInterval(500);
    TimerPauseThenSendPR650ScanCmd->setSingleShot(true);
    ConnectControls();
}

void frmCalFileMakeRefClmtrSetup::ConnectControls()
{
    // Wraps a parameterless member handler in Trapped under the given name.
    auto trapped = [this](const char* name, void (frmCalFileMakeRefClmtrSetup::*handler)()) {
        return Trapped(QString::fromLatin1(name), [this, handler] { (this->*handler)(); });
    };
    // activated fires only on a user's pick, so the setCurrentIndex in Form_Load does not run the
    // choice handler.
    connect(comboRefClmtrChoice, &QComboBox::activated, this, [this](int i) {
        Trapped("comboRefClmtrChoice_Click", [this, i] { comboRefClmtrChoice_Click(i); })();
    });
    connect(comboRefClmtrCommPortChoice, &QComboBox::activated, this, [this](int i) {
        Trapped("comboRefClmtrCommPortChoice_Click", [this, i] { comboRefClmtrCommPortChoice_Click(i); })();
    });
    connect(comboRefClmtrCommPortChoice, &DropDownComboBox::dropDown, this,
            TrapFailures("error in comboRefClmtrCommPortChoice_DropDown", [this] { comboRefClmtrCommPortChoice_DropDown(); }));
    // currentRowChanged also fires when the code changes or empties the list; the row is then -1.
    connect(lstRefClmtrMatrixList, &QListWidget::currentRowChanged, this, [this](int row) {
        TrapFailures("error in sub lstRefClmtrMatrixList_Click", [this, row] { lstRefClmtrMatrixList_Click(row); })();
    });
    // The user scrolling, not the list moving its bar when its contents change.
    connect(lstRefClmtrMatrixList->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            trapped("lstRefClmtrMatrixList_Scroll", &frmCalFileMakeRefClmtrSetup::lstRefClmtrMatrixList_Scroll));
    connect(btnHookupRefClmtr, &QPushButton::clicked, this, trapped("btnHookupRefClmtr_Click", &frmCalFileMakeRefClmtrSetup::HookupRefClmtr));
    connect(btnPR650_Nits, &QPushButton::clicked, this, trapped("btnPR650_Nits_Click", &frmCalFileMakeRefClmtrSetup::btnPR650_Nits_Click));
    connect(btnPR650Lux, &QPushButton::clicked, this, trapped("btnPR650Lux_Click", &frmCalFileMakeRefClmtrSetup::btnPR650Lux_Click));
    connect(btnPR650Code120, &QPushButton::clicked, this, trapped("btnPR650Code120_Click", &frmCalFileMakeRefClmtrSetup::btnPR650Code120_Click));
    connect(BtnPR650_1color_SpectralScan, &QPushButton::clicked, this,
            trapped("BtnPR650_1color_SpectralScan_Click", &frmCalFileMakeRefClmtrSetup::BtnPR650_1color_SpectralScan_Click));
    connect(BtnPR650_4color_SpectralScan, &QPushButton::clicked, this,
            trapped("BtnPR650_4color_SpectralScan_Click", &frmCalFileMakeRefClmtrSetup::BtnPR650_4color_SpectralScan_Click));
    connect(btnRegraphSpectralScan, &QPushButton::clicked, this, Trapped("btnRegraphSpectralScan_Click", [this] { GraphSpectralScan(); }));
    connect(btnSavePR650ScanToTextFile, &QPushButton::clicked, this,
            TrapFailures("Error in subroutine btnSavePR650ScanToTextFile_Click", [this] { btnSavePR650ScanToTextFile_Click(); }));
    connect(TimerPauseThenSendPR650ScanCmd, &QTimer::timeout, this,
            trapped("TimerPauseThenSendPR650ScanCmd_Timer", &frmCalFileMakeRefClmtrSetup::PauseOK_NowSendPR650_ScanCmd));
    connect(btnClose, &QPushButton::clicked, this, trapped("btnClose_Click", &frmCalFileMakeRefClmtrSetup::btnClose_Click));
    connect(mnuTestPanel, &QAction::triggered, this, trapped("mnuTestPanel_Click", &frmCalFileMakeRefClmtrSetup::mnuTestPanel_Click));
}

// ---- load, close, size

void frmCalFileMakeRefClmtrSetup::Form_Load()
{
    // The open flag is raised before the layout and list calls, which may look at it; Form_Resize,
    // for one, does.
    MarkLoaded();
    gbooFrmCalFileMakeRefClmtrSetupIsOpen = true;
    setWindowTitle(CaptionWithVersion("Calibration Reference Colorimeter Setup"));
    // Each load starts from the design: empty echo, PR-650 frames hidden until it answers.
    TextRefClmtrMsgSent->clear();
    TextRefClmtrMsgRcvd->clear();
    FramePR650->setVisible(false);
    FrameGraphScan->setVisible(false);
    btnSavePR650ScanToTextFile->setEnabled(false);
    m_graphGain = 0;
    // Items are reset to plain commN names; only the drop-down probes which ports answer.
    for (int n = 1; n <= kLastPort; ++n)
        comboRefClmtrCommPortChoice->setItemText(n, "comm" + QString::number(n));
    ArrangeSetupFormForRefClmtrType();
    comboRefClmtrChoice->setItemText(1, gstrProductName + " Reference");
    comboRefClmtrChoice->setItemText(3, gstrProductName + " Self Reference");
    // The combo index is set only when it is in range; otherwise the combo keeps its last choice.
    if (geRefClmtrType >= 0 && geRefClmtrType < comboRefClmtrChoice->count())
        comboRefClmtrChoice->setCurrentIndex(int(geRefClmtrType));
    // Port 0 shows "select comm". A number beyond the list leaves the text as it was.
    if (giRefClmtrCommPortNumber == 0)
        comboRefClmtrCommPortChoice->setEditText("select comm");
    else if (giRefClmtrCommPortNumber > 0 && giRefClmtrCommPortNumber < comboRefClmtrCommPortChoice->count())
        comboRefClmtrCommPortChoice->setEditText(comboRefClmtrCommPortChoice->itemText(giRefClmtrCommPortNumber));
    txt_Matrix_No->setText(QString::number(giRefClmtrMatrixNo));
    txtCurrentCalFileName->setText(gstrRefClmtrMatrixName);
    LoadCIE_XYZ_4nmTable_ForPR650();
    WriteTenUserNamesToSetupList();
}

// The timer stops so that no scan command goes out after the window closes. Port and type are
// saved as settings for the next start.
void frmCalFileMakeRefClmtrSetup::Form_Unload()
{
    TimerPauseThenSendPR650ScanCmd->stop();
    SaveSetting("Settings", "RefClmtrCommPortNumber", QString::number(giRefClmtrCommPortNumber));
    SaveSetting("Settings", "RefClmtrType", QString::number(geRefClmtrType));
    gbooFrmCalFileMakeRefClmtrSetupIsOpen = false;
}

void frmCalFileMakeRefClmtrSetup::btnClose_Click() { close(); }

void frmCalFileMakeRefClmtrSetup::mnuTestPanel_Click() { frmMeasPanel::ShowModal(); }

void frmCalFileMakeRefClmtrSetup::resizeEvent(QResizeEvent* e)
{
    // The base class handles the event first; any failure in the layout is then trapped under
    // "Form_Resize".
    UnloadOnCloseDialog::resizeEvent(e);
    Trapped("Form_Resize", [this] { Form_Resize(); })();
}

void frmCalFileMakeRefClmtrSetup::Form_Resize()
{
    // The graph frame fills the window below its top; neither it nor the picture goes
    // below 500 units a side.
    QRect f = FrameGraphScan->geometry();
    // For example, a window 800 wide with the frame at left 20 gives a frame 760 wide, keeping
    // equal side margins. The height leaves one 500-unit margin below.
    f.setWidth(std::max(kMargin500, width() - 2 * f.left()));
    f.setHeight(std::max(kMargin500, height() - f.top() - kMargin500));
    FrameGraphScan->setGeometry(f);
    QRect p = PictureSpectralScan->geometry();
    p.setWidth(std::max(kMargin500, f.width() - 2 * p.left()));
    p.setHeight(std::max(kMargin500, f.height() - 2 * p.top()));
    PictureSpectralScan->setGeometry(p);
    // The scan is redrawn only when one is loaded and the window is open, so its graph fits the
    // new picture size.
    if (gbooPR650ScanLoaded && gbooFrmCalFileMakeRefClmtrSetupIsOpen)
        GraphSpectralScan();
}

void frmCalFileMakeRefClmtrSetup::ShowRefClmtrPortControls(bool show)
{
    for (QWidget* w : {static_cast<QWidget*>(comboRefClmtrCommPortChoice), static_cast<QWidget*>(labelRefClmtrCommPort),
                       static_cast<QWidget*>(btnHookupRefClmtr), static_cast<QWidget*>(frameRefClmtrCorrrectionFileChoice)})
        w->setVisible(show);
}

void frmCalFileMakeRefClmtrSetup::ArrangeSetupFormForRefClmtrType()
{
    // The frame group the window takes in; the graph frame from its design, as a smaller
    // window may have shrunk it.
    QRect group;
    // Type 1 is the colorimeter head, 2 the PR-650 and 4 the CS-2000. Manual entry (0), self
    // reference (3) and any other value take the default.
    switch (geRefClmtrType) {
    case 1:
        ShowRefClmtrPortControls(true);
        frameRefClmtrCorrrectionFileChoice->setVisible(true);
        group = frameRefClmtrCorrrectionFileChoice->geometry();
        break;
    case 2:
        ShowRefClmtrPortControls(true);
        frameRefClmtrCorrrectionFileChoice->setVisible(false);
        FrameGraphScan->setGeometry(m_graphFrameDesign);
        PictureSpectralScan->setGeometry(m_pictureDesign);
        group = FramePR650->geometry().united(FrameGraphScan->geometry());
        break;
    case 4:
        // The CS-2000 has no frames of its own: the port controls and the echo boxes.
        ShowRefClmtrPortControls(true);
        frameRefClmtrCorrrectionFileChoice->setVisible(false);
        group = btnHookupRefClmtr->geometry().united(TextRefClmtrMsgRcvd->geometry());
        break;
    default:
        ShowRefClmtrPortControls(false);
        group = comboRefClmtrChoice->geometry().united(btnClose->geometry());
        break;
    }
    // Only a PR-650 that answers shows its frames; they share the matrix frame's place.
    if (geRefClmtrType != 2) {
        FramePR650->setVisible(false);
        FrameGraphScan->setVisible(false);
    }
    // Below the reference choice alone (the echo boxes stay out of view) or the CS-2000's
    // echo boxes only a small margin.
    const int left = comboRefClmtrChoice->x();
    const bool smallMargin = geRefClmtrType != 1 && geRefClmtrType != 2;
    // The window is made wide enough for the group plus a right margin equal to the choice combo's
    // left offset, and tall enough for the group plus a margin below.
    resize(group.right() + 1 + left, group.bottom() + 1 + (smallMargin ? kSmallMargin : kMargin500));
}

// ---- reference choice

void frmCalFileMakeRefClmtrSetup::comboRefClmtrChoice_Click(int index)
{
    // A new reference type empties the matrix list and the maker's reference fields before the
    // choice is applied. Re-picking the same type keeps them.
    if (index != geRefClmtrType)
        ClearRefClmtrStuffBecauseOfCommFailureOrNewRefClmtrChoice();
    switch (index) {
    case 0: ChooseManualReferenceEntry(); break;
    case 1: ChooseRefColorimeterHead(); break;
    case 2: ChoosePR650Reference(); break;
    case 3: ChooseSelfReference(); break;
    case 4: ChooseCS2000Reference(); break;
    default: break;
    }
    FormCalFileMakeGeneral* maker = Maker();
    if (!maker) {
        ShowText("you are accessing a nonexistant form");
        return;
    }
    // The maker window is set up afresh for each pick, even when the type is unchanged.
    maker->SetUpFormCalFileMakeGeneralForMakeNewCalFile();
}

void frmCalFileMakeRefClmtrSetup::ChooseManualReferenceEntry()
{
    geRefClmtrType = 0;
    ArrangeSetupFormForRefClmtrType();
    // The port closes, but its number stays for the next hook-up.
    const int port = giRefClmtrCommPortNumber;
    OpenRefClmtrCommPort(0);
    giRefClmtrCommPortNumber = port;
}

void frmCalFileMakeRefClmtrSetup::ChooseRefColorimeterHead()
{
    geRefClmtrType = 1;
    ArrangeSetupFormForRefClmtrType();
}

void frmCalFileMakeRefClmtrSetup::ChoosePR650Reference()
{
    geRefClmtrType = 2;
    ArrangeSetupFormForRefClmtrType();
}

void frmCalFileMakeRefClmtrSetup::ChooseSelfReference()
{
    geRefClmtrType = 3;
    ArrangeSetupFormForRefClmtrType();
}

void frmCalFileMakeRefClmtrSetup::ChooseCS2000Reference()
{
    geRefClmtrType = 4;
    ArrangeSetupFormForRefClmtrType();
}

// ---- port

bool frmCalFileMakeRefClmtrSetup::TryRefClmtrCommPort(int port)
{
    // Item 0 and any lower number fail without touching the port.
    if (port < 1)
        return false;
    SerialPort* p = Port();
    // A failed test is only a failed test: no message.
    if (!p->setCommPort(port) || !p->setPortOpen(true))
        return false;
    // This is a probe only: a port that opens is closed again straight away.
    p->setPortOpen(false);
    return true;
}

void frmCalFileMakeRefClmtrSetup::comboRefClmtrCommPortChoice_Click(int index)
{
    // Item 0 or a port different from the current one clears the reference data. The chosen port
    // is stored only if the probe succeeds, and it is left closed until a hook-up opens it.
    if (index == 0 || index != giRefClmtrCommPortNumber)
        ClearRefClmtrStuffBecauseOfCommFailureOrNewRefClmtrChoice();
    CloseRefClmtrCommPort();
    if (TryRefClmtrCommPort(index)) {
        giRefClmtrCommPortNumber = index;
        return;
    }
    // On failure the number becomes 0 and the combo shows "select comm" again.
    giRefClmtrCommPortNumber = 0;
    comboRefClmtrCommPortChoice->setEditText("select comm");
    CloseRefClmtrCommPort();
}

void frmCalFileMakeRefClmtrSetup::comboRefClmtrCommPortChoice_DropDown()
{
    SerialPort* p = Port();
    int remembered = 0;
    // An open port is closed for the probe and reopened on the same number afterwards. If it will
    // not reopen, an exception is thrown, which the drop-down trap reports.
    if (p->portOpen()) {
        remembered = p->commPort();
        p->setPortOpen(false);
    }
    for (int n = 1; n <= kLastPort; ++n)
        comboRefClmtrCommPortChoice->setItemText(n, TryRefClmtrCommPort(n) ? "comm" + QString::number(n) : QStringLiteral("----"));
    // The combo text is reset to the stored port's item; port 0 gets item 0's text.
    if (giRefClmtrCommPortNumber >= 0 && giRefClmtrCommPortNumber <= kLastPort)
        comboRefClmtrCommPortChoice->setEditText(comboRefClmtrCommPortChoice->itemText(giRefClmtrCommPortNumber));
    if (remembered != 0) {
        QString error;
        if (!p->setCommPort(remembered, &error) || !p->setPortOpen(true, &error))
            throw std::runtime_error("the reference port did not open again");
    }
}

// ---- hook-up and the PR-650's commands

void frmCalFileMakeRefClmtrSetup::HookupRefClmtr()
{
    // The echo boxes are cleared after the port opens, so anything echoed while opening is cleared
    // as well.
    ClearRefClmtrStuffBecauseOfCommFailureOrNewRefClmtrChoice();
    OpenRefClmtrCommPort(giRefClmtrCommPortNumber);
    TextRefClmtrMsgSent->clear();
    TextRefClmtrMsgRcvd->clear();
}

void frmCalFileMakeRefClmtrSetup::btnPR650_Nits_Click()
{
    // The unit mode (0 here, 1 for lux) is set before the hook-up opens the port.
    glngPR650LuxMode = 0;
    HookupRefClmtr();
}

void frmCalFileMakeRefClmtrSetup::btnPR650Lux_Click()
{
    glngPR650LuxMode = 1;
    HookupRefClmtr();
}

void frmCalFileMakeRefClmtrSetup::btnPR650Code120_Click()
{
    // The pending flag is raised before D120 goes out. DropRefReadingInFlight lowers it if the run
    // stops.
    gbooPR650MeasPending = true;
    SendRefClmtrMsg("D120\r", 20, 30, 4);
}

void frmCalFileMakeRefClmtrSetup::ClearRefClmtrStuffBecauseOfCommFailureOrNewRefClmtrChoice()
{
    // The list and its names go, and the list stays disabled until new names arrive.
    ClearMatrixList();
    lstRefClmtrMatrixList->setEnabled(false);
    txtCurrentCalFileName->clear();
    gstrRefClmtr96Names.clear();
    gstrRefClmtrTenNames.clear();
    // The maker's reference fields are cleared only while that window is open.
    if (FormCalFileMakeGeneral* maker = Maker()) {
        maker->textRefModelAndSN->clear();
        maker->textRefClmtrMatrixNumberName->clear();
        maker->txtRefClmtrCommPort->setText("no comm");
    }
    gbooPR650ScanLoaded = false;
    // A spectral scan under way has lost its instrument: it ends, the next scan starts afresh.
    EndPR650Scan();
}

// ---- the link's echo

void frmCalFileMakeRefClmtrSetup::AppendSent(const QString& text) { AppendTo(TextRefClmtrMsgSent, text); }
void frmCalFileMakeRefClmtrSetup::AppendReceived(const QString& text) { AppendTo(TextRefClmtrMsgRcvd, text); }

void frmCalFileMakeRefClmtrSetup::ShowPR650Frames()
{
    FramePR650->setVisible(true);
    FrameGraphScan->setVisible(true);
}

// These free functions let the link code echo to the window and show its frames. Each does nothing
// while the window is not open.
void RefClmtrSetupEchoSent(const QString& text)
{
    if (frmCalFileMakeRefClmtrSetup* w = Loaded())
        w->AppendSent(text);
}

void RefClmtrSetupEchoReceived(const QString& text)
{
    if (frmCalFileMakeRefClmtrSetup* w = Loaded())
        w->AppendReceived(text);
}

void RefClmtrSetupShowPR650Frames()
{
    if (frmCalFileMakeRefClmtrSetup* w = Loaded())
        w->ShowPR650Frames();
}

void ClearRefClmtrStuffBecauseOfCommFailureOrNewRefClmtrChoice()
{
    if (frmCalFileMakeRefClmtrSetup* w = Loaded())
        w->ClearRefClmtrStuffBecauseOfCommFailureOrNewRefClmtrChoice();
}
