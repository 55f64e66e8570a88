/*
 * A settings dialog that picks the video source (the PC screen, manual control, or a serial
 * pattern generator make), the generator's comm port and its baud, data bits and parity. It also
 * offers per-make connect and disconnect actions and, in factory mode, two snoop ports whose
 * incoming bytes are shown in text boxes. Its choices live in globals such as geVideoSource,
 * giVPGCommPortNo and the giPatGen*Index values, which the link code reads. Link code reports back
 * through one shared VidPatGenTraffic object, whose changed signal makes ShowTraffic copy its
 * lines and texts into the widgets. Form_Load fills the choosers and resets out-of-range globals
 * before showing the frames, and Form_Unload saves settings and closes the snoop ports.
 */
#include "patterns/frmVidPatGenCommSetup.h"

#include "colour/frmKelvinCalculator.h"
#include "gamma/frmMeasGamma.h"
#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modCommCode.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/frmMeasPanel.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/AppVersion.h"
#include "platform/Controls.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <cmath>
#include <utility>

namespace {

// Passed to ShowNewModal and cleared by the destructor only while it still points at the dialog
// being destroyed.
frmVidPatGenCommSetup* g_instance = nullptr;

// A chattering snoop line keeps only its latest bytes.
constexpr qsizetype kSnoopKeep = 64 * 1024;

// The index here equals geVideoSource; entry 2 is the empty reserved slot. Form_Load prefixes each
// entry with its 1-based number, so index 3 reads "4. Quantum Data 801/802", and the leading ". "
// is two characters that ComboSelectPatGen_Click skips when naming the make.
const char* const kSourceEntries[] = {
    ". Internal Video: This PC Screen", ". Manually Controlled Pattern Generator", "", ". Quantum Data 801/802",
    ". Quantum Data 881/882", ". Astro VG 823", ". Astro VG 828", ". Astro VG 835", ". Astro VG 845",
    ". Astro VG 848", ". Astro VG 849", ". Astro VG 857", ". Astro VG 859", ". Astro VG 870", ". Chroma VG",
    ". Fluke54200", ". Leader LT 447 no gamma", ". Westar T-Drive", ". Energy Master 524/525/527"};

// Index i stands for i+1 bits and 2^(i+1) levels, which ComboWestarBitResolution_Click relies on.
const char* const kWestarEntries[] = {"2 levels: 1 bit", "4 levels: 2 bit",   "8 levels: 3 bit",
                                      "16 levels: 4 bit", "32 levels: 5 bit", "64 levels: 6 bit",
                                      "128 levels: 7 bit", "256: 8 bit"};

// The makes driven through the generator port (not the PC screen, manual control, the
// reserved entry or the Westar, which has a link of its own).
bool UsesCommPort(long source) { return source >= 3 && source <= 18 && source != 17; }

// The chooser's item index is the port number itself: item 0 is the no-port placeholder and item n
// reads "comm n".
QString PortEntry(int port) { return port == 0 ? QStringLiteral("select comm") : QStringLiteral("comm %1").arg(port); }

// A number for a text box: one blank in front when it is not negative.
QString Spaced(int n) { return n < 0 ? QString::number(n) : ' ' + QString::number(n); }

// Only the newest kSnoopKeep bytes are kept: with 65530 held and 10 arriving, the total is 65540
// and the first 4 bytes are dropped.
void AppendKeepingTail(QByteArray& accum, const QByteArray& bytes)
{
    accum += bytes;
    if (accum.size() > kSnoopKeep)
        accum.remove(0, accum.size() - kSnoopKeep);
}

} // namespace

// Null when no dialog is alive, because the destructor clears the pointer.
frmVidPatGenCommSetup* frmVidPatGenCommSetup::Instance() { return g_instance; }

void frmVidPatGenCommSetup::ShowModal() { ShowNewModal(g_instance); }

frmVidPatGenCommSetup::frmVidPatGenCommSetup(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    // These choosers show texts of their own beside their entries ("select comm port", "64: 6 bit").
    for (QComboBox* c : {ComboPatGenComm, ComboWestarBitResolution}) {
        // Editable with a read-only line edit, so setEditText can show a label that is not one of
        // the items while the user still cannot type.
        c->setEditable(true);
        c->lineEdit()->setReadOnly(true);
    }
    btnBaudSelect = {btnBaudSelect_0, btnBaudSelect_1, btnBaudSelect_2, btnBaudSelect_3,
                     btnBaudSelect_4, btnBaudSelect_5, btnBaudSelect_6};
    btnNumberOfBitsSelect = {btnNumberOfBitsSelect_0, btnNumberOfBitsSelect_1};
    btnParity = {btnParity_0, btnParity_1, btnParity_2};
    // Baud, data bits and parity share one frame but are three choices.
    auto oneChoice = [this](const auto& buttons) {
        // The groups are parented to the dialog, so each set of radio buttons is exclusive on its
        // own without affecting the other two sets.
        auto* group = new QButtonGroup(this);
        for (QRadioButton* b : buttons)
            group->addButton(b);
    };
    oneChoice(btnBaudSelect);
    oneChoice(btnNumberOfBitsSelect);
    oneChoice(btnParity);
    menuBar = Named(new QMenuBar(this), "menuBar");
    mnuCommPortOut = Named(menuBar->addMenu("Examine CommPortOut Off"), "mnuCommPortOut");
    mnuCommPortIn = Named(menuBar->addMenu("Examine CommPortIn Off"), "mnuCommPortIn");
    // Nine entries per menu: index 0 closes the snoop port and index k opens Comm k, and that
    // index is passed unchanged to SnoopPortChoice.
    for (int k = 0; k <= 8; ++k) {
        const QString text = k == 0 ? QStringLiteral("Close Comm Port") : QStringLiteral("Comm %1").arg(k);
        mnuSnoopComOut[k] = mnuCommPortOut->addAction(text);
        mnuSnoopComOut[k]->setObjectName(QStringLiteral("mnuSnoopComOut_%1").arg(k));
        mnuSnoopComOut[k]->setCheckable(true);
        mnuSnoopCommIn[k] = mnuCommPortIn->addAction(text);
        mnuSnoopCommIn[k]->setObjectName(QStringLiteral("mnuSnoopCommIn_%1").arg(k));
        mnuSnoopCommIn[k]->setCheckable(true);
    }
    menuBar->setGeometry(0, 0, width(), 24);
    // The snoop ports keep the design settings 9600,n,8,1.
    MSCommSnoopOutput = new SerialPort("MSCommSnoopOutput", this);
    MSCommSnoopInput = new SerialPort("MSCommSnoopInput", this);
    timerMSCommSnoopIOAccumTimer = Named(new QTimer(this), "timerMSCommSnoopIOAccumTimer");
    // A 50 ms poll; Form_Load starts it only when the factory menus are visible.
    timerMSCommSnoopIOAccumTimer->setInterval(50);
    ConnectControls();
}

// The check leaves the pointer and the open flag untouched when another dialog is the registered
// one.
frmVidPatGenCommSetup::~frmVidPatGenCommSetup()
{
    if (g_instance == this) {
        g_instance = nullptr;
        gbooFrmVidPatGenCommSetupIsOpen = false;
    }
}

void frmVidPatGenCommSetup::ConnectControls()
{
    // Wraps a no-argument member handler in Trapped under the given name before connecting it to
    // the button's click.
    auto on = [this](QAbstractButton* b, void (frmVidPatGenCommSetup::*handler)(), const char* name) {
        connect(b, &QAbstractButton::clicked, this, Trapped(name, [this, handler] { (this->*handler)(); }));
    };
    // Radio clicks pass their position, which the handlers store as the setting index.
    for (int i = 0; i < 7; ++i)
        connect(btnBaudSelect[i], &QAbstractButton::clicked, this, [this, i] { btnBaudSelect_Click(i); });
    for (int i = 0; i < 2; ++i)
        connect(btnNumberOfBitsSelect[i], &QAbstractButton::clicked, this, [this, i] { btnNumberOfBitsSelect_Click(i); });
    for (int i = 0; i < 3; ++i)
        connect(btnParity[i], &QAbstractButton::clicked, this, [this, i] { btnParity_Click(i); });
    on(btnRecentBaud, &frmVidPatGenCommSetup::btnRecentBaud_Click, "btnRecentBaud_Click");
    on(btnDefaultBaud, &frmVidPatGenCommSetup::btnDefaultBaud_Click, "btnDefaultBaud_Click");
    on(btnYesVidOnStartup, &frmVidPatGenCommSetup::btnYesVidOnStartup_Click, "btnYesVidOnStartup_Click");
    on(btnNoVidOnStartup, &frmVidPatGenCommSetup::btnNoVidOnStartup_Click, "btnNoVidOnStartup_Click");
    // These three buttons share one handler that receives nothing identifying the button.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(btnConnectQuantumData), static_cast<QAbstractButton*>(btnConnectFluke5400),
                               static_cast<QAbstractButton*>(btnConnectLeader447)})
        connect(b, &QAbstractButton::clicked, this, Trapped("ConnectPatternGenerator", [] { ConnectPatternGenerator(); }));
    on(btnConnectAstroVG, &frmVidPatGenCommSetup::btnConnectAstroVG_Click, "btnConnectAstroVG_Click");
    on(btnDisconnectAstro, &frmVidPatGenCommSetup::btnDisconnectAstro_Click, "btnDisconnectAstro_Click");
    on(btnConnectChroma, &frmVidPatGenCommSetup::btnConnectChroma_Click, "btnConnectChroma_Click");
    on(btnDisconnectChroma, &frmVidPatGenCommSetup::btnDisconnectChroma_Click, "btnDisconnectChroma_Click");
    on(btnConnectEnergyMaster, &frmVidPatGenCommSetup::btnConnectEnergyMaster_Click, "btnConnectEnergyMaster_Click");
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(btnDisconnectEnergyMaster),
                               static_cast<QAbstractButton*>(btnDisconnectLeader447)})
        connect(b, &QAbstractButton::clicked, this,
                Trapped("DisconnectPatternGeneratorCommPort", [] { DisconnectPatternGeneratorCommPort(); }));
    const std::array<QRadioButton*, 5> chroma{btnChroma5Disc, btnChroma5Rect, btnChromaFullField, btnChromaGeneralPat,
                                              btnChromaSMPTE};
    for (int i = 0; i < 5; ++i)
        connect(chroma[i], &QAbstractButton::clicked, this, [this, i] { ChromaPattern_Click(i); });
    connect(btnClose, &QAbstractButton::clicked, this, &QWidget::close);
    // activated fires only on a user choice, so the setCurrentIndex calls in Form_Load and
    // ComboSelectPatGen_Click do not re-enter this handler.
    connect(ComboSelectPatGen, &QComboBox::activated, this,
            [this](int i) { TrapFailures("error in sub ComboSelectPatGen_Click", [this, i] { ComboSelectPatGen_Click(i); })(); });
    connect(ComboPatGenComm, &QComboBox::activated, this, [this](int i) { ComboPatGenComm_Click(i); });
    // Pressing the mouse on either the chooser or its line edit runs the free-port scan, so the
    // entries are relabelled before the list is used.
    for (QWidget* part : {static_cast<QWidget*>(ComboPatGenComm), static_cast<QWidget*>(ComboPatGenComm->lineEdit())})
        part->installEventFilter(new ClickFilter(part, [this] { ComboPatGenComm_DropDown(); }, QEvent::MouseButtonPress));
    connect(ComboWestarBitResolution, &QComboBox::activated, this, [this](int i) { ComboWestarBitResolution_Click(i); });
    // Typed program numbers are copied into the shared object, so ShowTraffic finds the two texts
    // equal and does not rewrite the box while the user types.
    connect(textAstroProgNumberChoice, &QLineEdit::textChanged, this,
            [](const QString& t) { VPGTraffic().textAstroProgNumberChoice = t; });
    for (int k = 0; k <= 8; ++k) {
        connect(mnuSnoopComOut[k], &QAction::triggered, this, [this, k] { mnuSnoopComOut_Click(k); });
        connect(mnuSnoopCommIn[k], &QAction::triggered, this, [this, k] { mnuSnoopCommIn_Click(k); });
    }
    connect(timerMSCommSnoopIOAccumTimer, &QTimer::timeout, this, &frmVidPatGenCommSetup::timerMSCommSnoopIOAccumTimer_Timer);
    connect(&VPGTraffic(), &VidPatGenTraffic::changed, this, &frmVidPatGenCommSetup::ShowTraffic);
}

// Order matters: the source is checked before its settings and frames are shown, and the port list
// is filled before ShowPortEntry indexes it.
void frmVidPatGenCommSetup::Form_Load()
{
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Video Pattern Generator Comm Port Setup"));
    if (gbooFactoryMenusVisible) {
        timerMSCommSnoopIOAccumTimer->start();
        textMSCommSnoopOutput->show();
        textMSCommSnoopInput->show();
    } else {
        // The snoop area to the right is cut off.
        setFixedWidth(frameAutoVGhookup->x() + frameAutoVGhookup->width() + frameAstro8xxSetup->x());
        mnuCommPortOut->menuAction()->setVisible(false);
        mnuCommPortIn->menuAction()->setVisible(false);
    }
    ComboSelectPatGen->clear();
    for (int n = 0; n <= 18; ++n)
        ComboSelectPatGen->addItem(QString::number(n + 1) + kSourceEntries[n]);
    // An unknown source falls back to 0, the PC screen, and the generator port is closed so no
    // link stays open for a make that is no longer chosen.
    if (geVideoSource < 0 || geVideoSource > 18) {
        geVideoSource = 0;
        DisconnectPatternGeneratorCommPort();
    }
    ComboSelectPatGen->setCurrentIndex(int(geVideoSource));
    LoadAndShowRecentPatGenCommSettings(geVideoSource);
    ShowFramesForThisPatGen(geVideoSource);
    ComboPatGenComm->clear();
    for (int n = 0; n <= 16; ++n)
        ComboPatGenComm->addItem(PortEntry(n));
    // Valid ports are 0 to 16, where 0 means none chosen.
    if (giVPGCommPortNo < 0 || giVPGCommPortNo > 16) {
        giVPGCommPortNo = 0;
        DisconnectPatternGeneratorCommPort();
    }
    ShowPortEntry(giVPGCommPortNo);
    if (gbooVidHookupOnStartup)
        SelectOption(btnYesVidOnStartup, [this] { btnYesVidOnStartup_Click(); });
    else
        SelectOption(btnNoVidOnStartup, [this] { btnNoVidOnStartup_Click(); });
    VPGTraffic().btnYesVidOnStartup = gbooVidHookupOnStartup;  // an earlier session's hook-up is no choice now
    ComboWestarBitResolution->clear();
    for (const char* e : kWestarEntries)
        ComboWestarBitResolution->addItem(e);
    ShowWestarBitResolution();
    // Clearing the log emits changed; the shown-line count is reset as well, so the next
    // ShowTraffic starts adding from the first line.
    VPGTraffic().clearLines();
    m_trafficLinesShown = 0;
    // This flag lets ShowVidPatGenCommSetupForm raise this window instead of opening another.
    gbooFrmVidPatGenCommSetupIsOpen = true;
    MarkLoaded();
}

// Saves the start-up choice and both video-level counts, then refreshes the measurement panel and
// gamma form if they are open, since the Westar levels may have changed here.
void frmVidPatGenCommSetup::Form_Unload()
{
    const QString S = "Settings";
    SaveSetting(S, "VidHookupOnStartup", BoolText(gbooVidHookupOnStartup));
    SaveSetting(S, "giMaxVideoLevel", QString::number(giMaxVideoLevel));
    SaveSetting(S, "giMaxNumberOfWestarVideoLevels", QString::number(giMaxNumberOfWestarVideoLevels));
    if (gbooFrmMeasPanelIsOpen)
        frmMeasPanel::InitializeTdriveTextsOnFrmMeasPanel();
    if (gbooFrmMeasGammaOpen)
        frmMeasGamma::InitializeScrollBarOnFrmGammaMeas();
    gbooFrmVidPatGenCommSetupIsOpen = false;
    // The timer is stopped before the snoop ports close, so no tick reads a port that is closing.
    timerMSCommSnoopIOAccumTimer->stop();
    MSCommSnoopOutput->setPortOpen(false);
    MSCommSnoopInput->setPortOpen(false);
}

// Adds only the log lines not shown yet. If the log has shrunk, for example 5 shown and 2 now
// held, the list box is emptied and both lines are added again.
void frmVidPatGenCommSetup::ShowTraffic()
{
    const VidPatGenTraffic& t = VPGTraffic();
    if (t.listboxVPGsnoopComPortOutAndIn.size() < m_trafficLinesShown) {
        listboxVPGsnoopComPortOutAndIn->clear();
        m_trafficLinesShown = 0;
    }
    for (; m_trafficLinesShown < t.listboxVPGsnoopComPortOutAndIn.size(); ++m_trafficLinesShown)
        listboxVPGsnoopComPortOutAndIn->addItem(t.listboxVPGsnoopComPortOutAndIn.at(m_trafficLinesShown));
    listboxVPGsnoopComPortOutAndIn->scrollToBottom();
    textBaudInfo->setText(t.textBaudInfo);
    // An empty port text leaves the chooser's current label in place.
    if (!t.ComboPatGenComm.isEmpty())
        ComboPatGenComm->setEditText(t.ComboPatGenComm);
    // This only turns Yes on. Turning it off goes through btnNoVidOnStartup_Click, which also
    // clears the shared flag.
    if (t.btnYesVidOnStartup && !btnYesVidOnStartup->isChecked())
        SelectOption(btnYesVidOnStartup, [this] { btnYesVidOnStartup_Click(); });
    textChromaSuccess->setText(t.textChromaSuccess);
    TextEnergyMasterInitialized->setText(t.TextEnergyMasterInitialized);
    textAstroHorizSize->setText(t.textAstroHorizSize);
    textAstroVertSize->setText(t.textAstroVertSize);
    TextAstroInitialized->setText(t.TextAstroInitialized);
    // Rewriting equal text would fire textChanged again and move the cursor, so the box is set
    // only when the texts differ.
    if (textAstroProgNumberChoice->text() != t.textAstroProgNumberChoice)
        textAstroProgNumberChoice->setText(t.textAstroProgNumberChoice);
}

void frmVidPatGenCommSetup::ShowPortEntry(int port)
{
    // The item index is the port number; the edit text has to be set as well because the line edit
    // may still show a custom label.
    ComboPatGenComm->setCurrentIndex(port);
    ComboPatGenComm->setEditText(ComboPatGenComm->itemText(port));
}

// ---- the source ----

void frmVidPatGenCommSetup::ComboSelectPatGen_Click(int index)
{
    // Index 2 is refused: the chooser is left with no selection and the previous source is kept.
    // Index 18 needs geOEM equal to 1, otherwise the source falls back to 0.
    const long previous = geVideoSource;
    geVideoSource = index;
    if (geVideoSource == 2) {
        ComboSelectPatGen->setCurrentIndex(-1);
        geVideoSource = previous;
        ShowText("Pat Gen Number for future expansion.");
    }
    if (geVideoSource == 18 && geOEM != 1) {
        ShowText("That Pattern Generator is not available on this program version.");
        geVideoSource = 0;
        ComboSelectPatGen->setCurrentIndex(0);
    }
    ShowFramesForThisPatGen(geVideoSource);
    LoadAndShowRecentPatGenCommSettings(geVideoSource);
    TellOpenFormsIfInternalVideo();
    // A make chosen before its port: the user is asked for the port once, and the hook-up
    // waits for it instead of failing with no port.
    m_connectWhenPortChosen = geVideoSource == index && UsesCommPort(index) && giVPGCommPortNo < 1;
    if (m_connectWhenPortChosen)
        ShowText("Now choose the comm port of the " + QString::fromLatin1(kSourceEntries[index] + 2) + " under \""
                 + labelComPortSelect->text() + "\": it is connected as soon as its port is chosen.");
    else
        ConnectPatternGenerator();
    ShowVideoControlStatus();
}

// Every make frame is hidden and the port controls are shown first, then the source decides what
// shows. Sources 0 and 1 hide the port controls, 5 to 13 show the Astro frame where it sits, and
// 17 hides the port chooser, baud and ASCII frames but keeps frameAutoVGhookup. Any other value,
// such as 2, shows just the port controls.
void frmVidPatGenCommSetup::ShowFramesForThisPatGen(long source)
{
    for (QWidget* f : std::initializer_list<QWidget*>{frameQuantumDataSetup, frameAstro8xxSetup, FrameChromaSetup,
                                                      frameFluke54200TV, frameLeaderLT447_TV_connect,
                                                      FrameWestarTdrive, FrameEnergyMaster524_525_527})
        f->hide();
    const std::initializer_list<QWidget*> portControls{labelComPortSelect, frameBaudSet, frameASCI_SentReceived,
                                                       frameAutoVGhookup, ComboPatGenComm};
    for (QWidget* w : portControls)
        w->show();
    switch (source) {
    case 0:
    case 1:
        for (QWidget* w : portControls)
            w->hide();
        break;
    case 3:
    case 4:
        ShowMakeFrame(frameQuantumDataSetup);
        btnConnectQuantumData->setText(source == 3 ? "Connect QD 801/802" : "Connect QD 881/882");
        Label15->setText(source == 3 ? "Set the RS232 baud of the QD801/802 to  2400,8,N,1  from its front panel."
                                     : "Set the RS232 of the QD881/882 to  9600,8,N,1  from its front panel.");
        break;
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
        frameAstro8xxSetup->show();
        break;
    case 14:
        CheckChromaPatternOptionButton();
        ShowMakeFrame(FrameChromaSetup);
        break;
    case 15: ShowMakeFrame(frameFluke54200TV); break;
    case 16: ShowMakeFrame(frameLeaderLT447_TV_connect); break;
    case 17:
        for (QWidget* w : std::initializer_list<QWidget*>{ComboPatGenComm, labelComPortSelect, frameBaudSet, frameASCI_SentReceived})
            w->hide();
        ShowMakeFrame(FrameWestarTdrive);
        break;
    case 18:
        frameBaudSet->show();
        ShowMakeFrame(FrameEnergyMaster524_525_527);
        break;
    default: break;
    }
}

void frmVidPatGenCommSetup::ShowMakeFrame(QWidget* frame)
{
    // Each make frame is moved to frameBaudSet's x and the Astro frame's y, so all makes use the
    // same area.
    frame->move(frameBaudSet->x(), frameAstro8xxSetup->y());
    frame->show();
}

void frmVidPatGenCommSetup::CheckChromaPatternOptionButton()
{
    const std::array<QRadioButton*, 5> chroma{btnChroma5Disc, btnChroma5Rect, btnChromaFullField, btnChromaGeneralPat,
                                              btnChromaSMPTE};
    // A stored pattern outside 0 to 4 selects no button.
    if (geChromaPattern >= 0 && geChromaPattern <= 4) {
        const long pattern = geChromaPattern;
        SelectOption(chroma[pattern], [this, pattern] { ChromaPattern_Click(pattern); });
    }
}

// ---- settings ----

void frmVidPatGenCommSetup::LoadAndShowRecentPatGenCommSettings(long source)
{
    LoadRecentPatGenCommSettings(source);
    ShowPatGenCommSettingsOnForm(source);
}

// Each stored index selects its button only when it is in range; otherwise the button is left as
// it was. The Astro program number is shown for sources 5 to 13 and the timing number for source
// 18, both with a leading blank when not negative.
void frmVidPatGenCommSetup::ShowPatGenCommSettingsOnForm(long source)
{
    const int baud = giPatGenBaudIndex, bits = giPatGenDataBitsIndex, parity = giPatGenParityIndex;
    if (baud >= 0 && baud < 7)
        SelectOption(btnBaudSelect[baud], [this, baud] { btnBaudSelect_Click(baud); });
    if (bits >= 0 && bits < 2)
        SelectOption(btnNumberOfBitsSelect[bits], [this, bits] { btnNumberOfBitsSelect_Click(bits); });
    if (parity >= 0 && parity < 3)
        SelectOption(btnParity[parity], [this, parity] { btnParity_Click(parity); });
    if (source >= 5 && source <= 13) {
        textAstroProgNumberChoice->setText(Spaced(giAstroProgramNumber));
    }
    if (source == 18)
        TextEnergyMaster524TimingNumber->setText(Spaced(gintRecentEnergyMaster524_525_527_TimingNumber));
}

void frmVidPatGenCommSetup::btnBaudSelect_Click(int index) { giPatGenBaudIndex = index; }
void frmVidPatGenCommSetup::btnNumberOfBitsSelect_Click(int index) { giPatGenDataBitsIndex = index; }
void frmVidPatGenCommSetup::btnParity_Click(int index) { giPatGenParityIndex = index; }
void frmVidPatGenCommSetup::btnRecentBaud_Click() { LoadAndShowRecentPatGenCommSettings(geVideoSource); }

// Resets the stored settings to the defaults for the current source, then shows them.
void frmVidPatGenCommSetup::btnDefaultBaud_Click()
{
    long source = geVideoSource;
    SetDefaultPatGenCommSettings(source);
    ShowPatGenCommSettingsOnForm(source);
}

void frmVidPatGenCommSetup::btnYesVidOnStartup_Click()
{
    gbooVidHookupOnStartup = true;
    // Saved at once rather than waiting for Form_Unload.
    SaveSetting("Settings", "VidHookupOnStartup", BoolText(true));
}

void frmVidPatGenCommSetup::btnNoVidOnStartup_Click()
{
    gbooVidHookupOnStartup = false;
    // Clears the shared flag too; otherwise the next ShowTraffic would select Yes again.
    VPGTraffic().btnYesVidOnStartup = false;
    SaveSetting("Settings", "VidHookupOnStartup", BoolText(false));
}

// ---- the port ----

bool frmVidPatGenCommSetup::IsThisCommPortFree(int port)
{
    // A port counts as free when the main generator port object can be set to it and opened. It is
    // closed again at once, so a success leaves that object closed on the tested port.
    if (port < 1)
        return false;
    SerialPort* p = MainForm().MSCommPatGen;
    if (!p->setCommPort(port) || !p->setPortOpen(true))
        return false;
    p->setPortOpen(false);
    return true;
}

void frmVidPatGenCommSetup::ComboPatGenComm_DropDown()
{
    // Ports 1 to 16 are retested on each press, and any that fail show "----". Afterwards the
    // colorimeter's port gets the first four characters of the start-up string appended, and the
    // open generator port is relabelled with its make.
    for (int n = 1; n <= 16; ++n)
        ComboPatGenComm->setItemText(n, IsThisCommPortFree(n) ? PortEntry(n) : QStringLiteral("----"));
    if (gbooClmtrHookedUp && gintMScommColormtr1PortNo >= 1 && gintMScommColormtr1PortNo <= 16)
        ComboPatGenComm->setItemText(gintMScommColormtr1PortNo,
                                     ComboPatGenComm->itemText(gintMScommColormtr1PortNo) + gstrStartupString.left(4));
    if (gbooVPGCommPortOpen && giVPGCommPortNo >= 1 && giVPGCommPortNo <= 16)
        ComboPatGenComm->setItemText(giVPGCommPortNo,
                                     "Comm " + QString::number(giVPGCommPortNo) + " " + GetPatGenName(geVideoSource));
    if (giVPGCommPortNo >= 0 && giVPGCommPortNo <= 16)
        ShowPortEntry(giVPGCommPortNo);
}

void frmVidPatGenCommSetup::ComboPatGenComm_Click(int index)
{
    // Item 0 always fails this test because ports below 1 are refused, so choosing "select comm"
    // takes the closing path below.
    if (IsThisCommPortFree(index)) {
        giVPGCommPortNo = index;
        ShowPortEntry(index);
        // The pending flag is cleared as it is read, so a later change of port does not connect
        // again.
        if (std::exchange(m_connectWhenPortChosen, false)) {
            ConnectPatternGenerator();
            ShowVideoControlStatus();
        }
        return;
    }
    giVPGCommPortNo = 0;
    ComboPatGenComm->setCurrentIndex(0);
    ComboPatGenComm->setEditText("select comm");
    // The generator port is closed: the link's flag and the status line follow.
    SerialPort* p = MainForm().MSCommPatGen;
    if (p->portOpen())
        p->setPortOpen(false);
    gbooVPGCommPortOpen = false;
    ShowVideoControlStatus();
}

// ---- the makes ----

void frmVidPatGenCommSetup::ClearAstroHookupDisplay()
{
    VPGTraffic().setAstroSizes(QString(), QString());
    MarkAstroHookup_Initialized(false);
    ShowVideoControlStatus();
}

void frmVidPatGenCommSetup::btnConnectAstroVG_Click()
{
    // The old sizes and initialized mark are cleared before connecting, so they do not remain
    // after a failed hook-up.
    ClearAstroHookupDisplay();
    if (IsVideoSourceAnyAstro())
        ConnectPatternGenerator();
    else
        ShowText("Error in btnConnectAstroVG_Click");
}

void frmVidPatGenCommSetup::btnDisconnectAstro_Click()
{
    // The log is cleared first, then the port is closed, then the Astro display is reset.
    VPGTraffic().clearLines();
    DisconnectPatternGeneratorCommPort();
    ClearAstroHookupDisplay();
}

void frmVidPatGenCommSetup::SetSourceToChromaAndConnect()
{
    // Forces source 14, so this button connects the Chroma whatever the source chooser shows.
    geVideoSource = 14;
    ConnectPatternGenerator();
}

void frmVidPatGenCommSetup::btnConnectChroma_Click() { SetSourceToChromaAndConnect(); }

void frmVidPatGenCommSetup::btnDisconnectChroma_Click()
{
    VPGTraffic().setChromaSuccess(QString());
    DisconnectPatternGeneratorCommPort();
}

void frmVidPatGenCommSetup::ChromaPattern_Click(long pattern)
{
    geChromaPattern = pattern;
    // The success text described the earlier pattern, so it is cleared.
    VPGTraffic().setChromaSuccess(QString());
}

void frmVidPatGenCommSetup::btnConnectEnergyMaster_Click()
{
    const std::optional<double> typed =
        TypedNumberOrZeroOrSay(TextEnergyMaster524TimingNumber->text(), "the Energy Master timing number");
    // When the text is refused, the box is reset to the last accepted number.
    if (!typed) {
        TextEnergyMaster524TimingNumber->setText(Spaced(gintRecentEnergyMaster524_525_527_TimingNumber));
        return;
    }
    const double number = std::nearbyint(*typed);   // halves to even
    // The negated test also rejects NaN. For example, 0.4 rounds to 0 and 999.5 rounds to 1000,
    // and both are refused.
    if (!(number >= 1 && number <= 999)) {
        ShowText("Please first enter a valid timing number for the Energy Master Pattern Generator, 1 to 999.");
        return;
    }
    gintRecentEnergyMaster524_525_527_TimingNumber = int(number);
    ConnectPatternGenerator();
}

// ---- Westar ----

void frmVidPatGenCommSetup::SetMaxVideoLevelFromWestarBits(int bits)
{
    // Bits 1 to 8 give 2 to 256 levels; any other count leaves the level unchanged.
    if (bits >= 1 && bits <= 8)
        giMaxVideoLevel = 1 << bits;
}

void frmVidPatGenCommSetup::ComboWestarBitResolution_Click(int index)
{
    // An index of -1 means no entry, which is ignored; index 5 gives 6 bits and 64 levels.
    if (index < 0)
        return;
    SetMaxVideoLevelFromWestarBits(index + 1);
    giMaxNumberOfWestarVideoLevels = giMaxVideoLevel;
}

void frmVidPatGenCommSetup::ShowWestarBitResolution()
{
    // Any count under 8 is replaced by 64, with a message.
    if (giMaxNumberOfWestarVideoLevels < 8) {
        ShowText("The Westar GreyMax of" + QString::number(giMaxNumberOfWestarVideoLevels)
                 + " is not allowed. Setting it to 6 bit");
        giMaxNumberOfWestarVideoLevels = 64;
    }
    // Only an exact power of two from 2 to 256 gets a label such as "64: 6 bit"; any other count
    // leaves the text as it was.
    for (int bits = 1; bits <= 8; ++bits)
        if (giMaxNumberOfWestarVideoLevels == (1 << bits))
            ComboWestarBitResolution->setEditText(QStringLiteral("%1: %2 bit").arg(1 << bits).arg(bits));
}

// ---- snoop ports ----

void frmVidPatGenCommSetup::SnoopPortChoice(SerialPort* port, QMenu* menu, std::array<QAction*, 9>& items, int index,
                                            const QString& name, const QString& failure)
{
    // Every item is unchecked and the port is closed first, so index 0 only closes the port and
    // any other index switches to it. A failure message is shown only for a real port.
    for (QAction* a : items)
        a->setChecked(false);
    port->setPortOpen(false);
    if (index > 0 && port->setCommPort(index) && port->setPortOpen(true)) {
        items[index]->setChecked(true);
        menu->setTitle("Examine " + name + ": Comm " + QString::number(index));
        return;
    }
    menu->setTitle("Examine " + name + " Off");
    if (index > 0)
        ShowText(failure);
}

void frmVidPatGenCommSetup::mnuSnoopComOut_Click(int index)
{
    SnoopPortChoice(MSCommSnoopOutput, mnuCommPortOut, mnuSnoopComOut, index, "CommPortOut",
                    "That Snoop Out Comm Port is not Opening.");
}

void frmVidPatGenCommSetup::mnuSnoopCommIn_Click(int index)
{
    SnoopPortChoice(MSCommSnoopInput, mnuCommPortIn, mnuSnoopCommIn, index, "CommPortIn",
                    "That Snoop In Comm Port is not Opening.");
}

void frmVidPatGenCommSetup::timerMSCommSnoopIOAccumTimer_Timer()
{
    // Each tick takes what has arrived on an open port. For an Astro source the box shows only
    // this tick's bytes, converted by PatGenTrafficText; otherwise it shows the whole kept tail as
    // Latin-1. Input is read before output.
    auto take = [](SerialPort* port, QByteArray& accum, QPlainTextEdit* box) {
        if (!port->portOpen())
            return;
        const QByteArray bytes = port->input();
        if (bytes.isEmpty())
            return;
        AppendKeepingTail(accum, bytes);
        box->setPlainText(IsVideoSourceAnyAstro() ? PatGenTrafficText(bytes) : QString::fromLatin1(accum));
    };
    take(MSCommSnoopInput, strSnoopInputAccum, textMSCommSnoopInput);
    take(MSCommSnoopOutput, strSnoopOutputAccum, textMSCommSnoopOutput);
}

void ShowVidPatGenCommSetupForm()
{
    // If the open flag is set but no instance is registered, nothing is shown.
    if (gbooFrmVidPatGenCommSetupIsOpen) {
        if (frmVidPatGenCommSetup* w = frmVidPatGenCommSetup::Instance()) {
            w->raise();
            w->activateWindow();
        }
        return;
    }
    frmVidPatGenCommSetup::ShowModal();
}

// ---- the traffic log ----

VidPatGenTraffic& VPGTraffic()
{
    // A function-local static, created on the first call and shared by the link code and every
    // dialog until the program exits.
    static VidPatGenTraffic traffic;
    return traffic;
}

// Each setter emits changed after storing its value, so an open dialog redraws through
// ShowTraffic.
void VidPatGenTraffic::addLine(const QString& line)
{
    listboxVPGsnoopComPortOutAndIn.append(line);
    emit changed();
}

void VidPatGenTraffic::clearLines()
{
    listboxVPGsnoopComPortOutAndIn.clear();
    emit changed();
}

void VidPatGenTraffic::setBaudInfo(const QString& text)
{
    textBaudInfo = text;
    emit changed();
}

void VidPatGenTraffic::setPortText(const QString& text)
{
    ComboPatGenComm = text;
    emit changed();
}

void VidPatGenTraffic::setYesVidOnStartup(bool on)
{
    btnYesVidOnStartup = on;
    emit changed();
}

void VidPatGenTraffic::setChromaSuccess(const QString& text)
{
    textChromaSuccess = text;
    emit changed();
}

void VidPatGenTraffic::setEnergyMasterInitialized(const QString& text)
{
    TextEnergyMasterInitialized = text;
    emit changed();
}

void VidPatGenTraffic::setAstroSizes(const QString& horizontal, const QString& vertical)
{
    textAstroHorizSize = horizontal;
    textAstroVertSize = vertical;
    emit changed();
}

void VidPatGenTraffic::setAstroInitialized(const QString& text)
{
    TextAstroInitialized = text;
    emit changed();
}

void VidPatGenTraffic::showAstroProgramNumber(int number)
{
    textAstroProgNumberChoice = Spaced(number);
    emit changed();
}

void VidPatGenTraffic::clear()
{
    // The program number goes back to "25" rather than empty. Everything else is emptied or turned
    // off, and a single changed signal is emitted at the end.
    textAstroProgNumberChoice = "25";
    textAstroHorizSize.clear();
    textAstroVertSize.clear();
    TextAstroInitialized.clear();
    textChromaSuccess.clear();
    TextEnergyMasterInitialized.clear();
    listboxVPGsnoopComPortOutAndIn.clear();
    textBaudInfo.clear();
    ComboPatGenComm.clear();
    btnYesVidOnStartup = false;
    emit changed();
}
