/*
 * Builds and drives the "Make Calibration File" dialog as one lazily created instance. ShowModal
 * creates it on first use, runs Form_Load to set flags, menus and reference-instrument state from
 * settings, sizes it to the work area and runs it modally. The constructor connects each menu
 * action, button, option and timer to its handler through named Trapped or TrapFailures wrappers.
 * A close goes through Form_Unload, which may refuse it. An accepted close saves settings, closes
 * the reference port, stops the timers and deletes the instance, so the next ShowModal builds a
 * fresh one. Form_Resize re-centres the frames after each resize.
 */
#include "calmake/FormCalFileMakeGeneral.h"

#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modCalibCalculations.h"
#include "link/modCommCode.h"
#include "link/modSliderCalc.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "mainwindow/frmCalHelp.h"
#include "patterns/frmMeasPanel.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/AppVersion.h"
#include "platform/ModalWindow.h"
#include "platform/ScrolledContent.h"
#include "platform/SettingsStore.h"
#include "platform/SysInfo.h"
#include "platform/WindowPlacement.h"

#include <QCloseEvent>
#include <algorithm>
#include <QEvent>
#include <QMenuBar>
#include <QTimer>
#include <cmath>

namespace {

// The one live window: null before first use and again after an accepted close.
FormCalFileMakeGeneral* g_instance = nullptr;

// Factory-only controls are shown only when this setting is true; it is read at load and again
// before enabling the unity-matrix button.
bool FactoryMenusFlag() { return GetSettingBool("Settings", "menuItemSpecialTestFactoryCal_visible", false); }

} // namespace

// Creates the window on the first call and returns that same object until closeEvent clears the
// pointer.
FormCalFileMakeGeneral& FormCalFileMakeGeneralInstance()
{
    if (!g_instance)
        g_instance = new FormCalFileMakeGeneral;
    return *g_instance;
}

void FormCalFileMakeGeneral::ShowModal()
{
    FormCalFileMakeGeneral& w = FormCalFileMakeGeneralInstance();
    // A second call while loaded only brings the open window forward; Form_Load and RunModal do
    // not run again.
    if (w.m_loaded) {
        w.raise();
        return;
    }
    w.Form_Load();
    // Its frame fills the work area, but it keeps the height its controls need: on a shorter
    // screen the window placement fits it to the screen with its content scrolling.
    QRect area = SysInfo::WorkArea().marginsRemoved(FrameMarginsOf(w));
    // For example, with a 700-pixel-high work area and a designed height of 900, the geometry
    // asked for is 900 high.
    area.setHeight(std::max(area.height(), w.m_designedHeight));
    w.setGeometry(area);
    RunModal(w);
}

// The constructor is private, so only FormCalFileMakeGeneralInstance builds the window.
FormCalFileMakeGeneral::FormCalFileMakeGeneral(QWidget* parent) : QDialog(parent, kWindowWithoutMinMax)
{
    setupUi(this);
    KeepGoodTexts({textSetupDegC});
    // Read before HoldContentInScrollArea, so this is the height the designer layout gives.
    m_designedHeight = height();
    // Too large for a small screen: what does not fit scrolls below the menu bar.
    HoldContentInScrollArea(*this);
    // The boxes are looked up by the names TextStashRef_0 to TextStashRef_38; a name that is not
    // found leaves a null entry, as findChild returns null.
    for (int i = 0; i < int(TextStashRef.size()); ++i)
        TextStashRef[i] = findChild<QLineEdit*>(QStringLiteral("TextStashRef_%1").arg(i));
    for (int i = 0; i < int(mnuOlvanAutoCalType.size()); ++i)
        mnuOlvanAutoCalType[i] = findChild<QAction*>(QStringLiteral("mnuOlvanAutoCalType_%1").arg(i));
    // The timers are created stopped, with intervals of 8 s, 60 s and 20 s; starting them is left
    // to the handlers.
    auto makeTimer = [this](const char* name, int ms) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(ms);
        return t;
    };
    tmrTimeAfterColorChange = makeTimer("tmrTimeAfterColorChange", 8000);
    timerRecordPR650dataForLog = makeTimer("timerRecordPR650dataForLog", 60000);
    tmrUsingCalPortProtectTimeout = makeTimer("tmrUsingCalPortProtectTimeout", 20000);
    // Single shot: it fires once per start.
    tmrUsingCalPortProtectTimeout->setSingleShot(true);
    // The hidden black boxes are read by the matrix maths even while the window is closed.
    ConnectControls();
    ConnectUnitControls();
    ConnectQCControls();
}

void FormCalFileMakeGeneral::ConnectControls()
{
    // Each handler is bound to this window and wrapped under the name used when it is reported.
    auto guarded = [this](void (FormCalFileMakeGeneral::*handler)(), const QString& name) {
        return Trapped(name, std::bind_front(handler, this));
    };
    // Two entries share BeginRefClmtrMeasOfTargets and two share BeginQ_ClmtrMeasAutoSequence;
    // each is still reported under its own action's name.
    const std::pair<QAction*, void (FormCalFileMakeGeneral::*)()> actions[] = {
        {mnuClose, &FormCalFileMakeGeneral::mnuClose_Click},
        {mnuCalInstructions, &FormCalFileMakeGeneral::mnuCalInstructions_Click},
        {mnuTestPanel, &FormCalFileMakeGeneral::mnuTestPanel_Click},
        {mnuViewRefReadings, &FormCalFileMakeGeneral::mnuViewRefReadings_Click},
        {mnuVidGenSetup, &FormCalFileMakeGeneral::mnuVidGenSetup_Click},
        {mnuRefCormtrSetup, &FormCalFileMakeGeneral::mnuRefCormtrSetup_Click},
        {mnuFullColorRGB, &FormCalFileMakeGeneral::mnuFullColorRGB_Click},
        {mnuMonochrome, &FormCalFileMakeGeneral::mnuMonochrome_Click},
        {mnuTimedMeasAndRefLogging, &FormCalFileMakeGeneral::BeginRefClmtrMeasOfTargets},
        {mnuMeasWithRefClmtr, &FormCalFileMakeGeneral::BeginRefClmtrMeasOfTargets},
        {mnuMeasWQClmtr, &FormCalFileMakeGeneral::BeginQ_ClmtrMeasAutoSequence},
        {mnuMeasWAClmtr, &FormCalFileMakeGeneral::BeginQ_ClmtrMeasAutoSequence},
    };
    // The report name comes from objectName() when the connection is made, so renaming an action
    // later does not change it.
    for (const auto& [action, handler] : actions)
        connect(action, &QAction::triggered, this, guarded(handler, action->objectName() + "_Click"));
    // Its own report, as the handler names it.
    connect(mnuTurnOnAimingLights, &QAction::triggered, this,
            TrapFailures("error in sub mnuTurnOnAimingLights_Click", [this] { mnuTurnOnAimingLights_Click(); }));
    // The index is captured by value, so each of the 13 entries passes its own number to
    // mnuOlvanAutoCalType_Click.
    for (int i = 0; i < int(mnuOlvanAutoCalType.size()); ++i)
        connect(mnuOlvanAutoCalType[i], &QAction::triggered, this,
                Trapped("mnuOlvanAutoCalType_Click", [this, i] { mnuOlvanAutoCalType_Click(i); }));
    const std::pair<QPushButton*, void (FormCalFileMakeGeneral::*)()> buttons[] = {
        {btnOKWelcomToCal, &FormCalFileMakeGeneral::btnOKWelcomToCal_Click},
        {btnHideStashRef, &FormCalFileMakeGeneral::btnHideStashRef_Click},
        {btnReactivateButtons, &FormCalFileMakeGeneral::btnReactivateButtons_Click},
        {btnWriteUnityCalMatrixToHead, &FormCalFileMakeGeneral::btnWriteUnityCalMatrixToHead_Click},
        {btnBeginQ_ClmtrMeasAutoSequence, &FormCalFileMakeGeneral::BeginQ_ClmtrMeasAutoSequence},
        {btnMeasureWhite, &FormCalFileMakeGeneral::btnMeasureWhite_Click},
        {btnMeasureRed, &FormCalFileMakeGeneral::btnMeasureRed_Click},
        {btnMeasureGreen, &FormCalFileMakeGeneral::btnMeasureGreen_Click},
        {btnMeasureBlue, &FormCalFileMakeGeneral::btnMeasureBlue_Click},
        {btnStoreMatrix, &FormCalFileMakeGeneral::btnStoreMatrix_Click},
        {btnMeasureTargetsWithRefColorimeter, &FormCalFileMakeGeneral::BeginRefClmtrMeasOfTargets},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, guarded(handler, button->objectName() + "_Click"));
    // toggled fires both for the option turned off and for the one turned on; the test lets only
    // the newly checked option run its handler.
    connect(optCalView_xy, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Trapped("optCalView_xy_Click", [this] { optCalView_xy_Click(); })();
    });
    connect(optCalView_uv, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Trapped("optCalView_uv_Click", [this] { optCalView_uv_Click(); })();
    });
    connect(tmrTimeAfterColorChange, &QTimer::timeout, this,
            guarded(&FormCalFileMakeGeneral::tmrTimeAfterColorChange_Timer, "tmrTimeAfterColorChange_Timer"));
    connect(timerRecordPR650dataForLog, &QTimer::timeout, this,
            guarded(&FormCalFileMakeGeneral::timerRecordPR650dataForLog_Timer, "timerRecordPR650dataForLog_Timer"));
    // These widgets are routed through eventFilter, which previews the target colour when the
    // mouse enters them.
    for (QWidget* w : {static_cast<QWidget*>(frmWhiteReference), static_cast<QWidget*>(frmRedReference),
                       static_cast<QWidget*>(frmGreenReference), static_cast<QWidget*>(frmBlueReference),
                       static_cast<QWidget*>(btnMeasureWhite), static_cast<QWidget*>(btnMeasureRed),
                       static_cast<QWidget*>(btnMeasureGreen), static_cast<QWidget*>(btnMeasureBlue),
                       static_cast<QWidget*>(textRefModelAndSN)})
        w->installEventFilter(this);
}

// ---- opening and closing

void FormCalFileMakeGeneral::Form_Load()
{
    // Set first, so ShowModal and closeEvent treat the window as loaded from here on.
    m_loaded = true;
    gbooFormCalFileMakeGeneralIsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(QStringLiteral("Make Calibration File  v %1.%2.%3").arg(App_Major).arg(App_Minor).arg(App_Revision));
    frameOlvanMeasClmtr->setTitle("Unit Under Test or Calibration:    " + gstrMakerName + " Colorimeter");
    mnuMeasWQClmtr->setVisible(true);
    // Only the Q colorimeter entry is offered; the A entry stays hidden.
    mnuMeasWAClmtr->setVisible(false);
    btnBeginQ_ClmtrMeasAutoSequence->setText("2. Measure with Q Clmtr (ctl_Q)");
    booVideoTargetIsThisDisplay = true;
    SetVidGenSetupCaption(gstrVideoControlStatus);
    gbooCalAutoSequenceOn = false;
    gbooMakeNewMatrixFromMeas = false;

    const bool factory = FactoryMenusFlag();
    btnReactivateButtons->setVisible(factory);
    FrameStashRef->setVisible(factory);
    btnWriteUnityCalMatrixToHead->setVisible(factory);
    mnuSelectOlvanCalDisplayTypeForAutoCal->menuAction()->setVisible(factory);
    if (factory) {
        // Without the factory flag, the timed-logging entry and the whole row of black X, Y and Z
        // boxes are hidden.
        mnuViewRefReadings->setVisible(true);
    } else {
        mnuTimedMeasAndRefLogging->setVisible(false);
        for (QWidget* w : {static_cast<QWidget*>(LabelBlack), static_cast<QWidget*>(LabelTextBlackX),
                           static_cast<QWidget*>(LabelTextBlackY), static_cast<QWidget*>(LabelTextBlackZ),
                           static_cast<QWidget*>(TextBlackX), static_cast<QWidget*>(TextBlackY),
                           static_cast<QWidget*>(TextBlackZ)})
            w->setVisible(false);
    }

    // Source 0 means this screen shows the target; any other source treats the target as an
    // external display.
    SetVideoTargetToThisDisplay(geVideoSource == 0);
    // The reference type of the previous opening (0 at program start), read only below.
    if (geRefClmtrType == 0) {
        btnBeginQ_ClmtrMeasAutoSequence->setEnabled(true);
        EnableMeasureTargetButtons(true);
    }
    // Source 1, manual control of an external display, also enables the target buttons.
    if (geVideoSource == 1)
        EnableMeasureTargetButtons(true);
    FormLoadCommonHook();
    giRefClmtrCommPortNumber = GetSettingInt("Settings", "RefClmtrCommPortNumber", 0);
    if (gbooFactoryColorCal)
        AdjustFormForFactoryColorCal();
    // The type is read after the block above, so that block used the previous value. The default
    // is 2 when nothing is stored.
    geRefClmtrType = GetSettingLong("Settings", "RefClmtrType", 2);
    SetUpFormCalFileMakeGeneralForMakeNewCalFile();
    TryToConnectRefClmtr();

    // Setting the option runs its click handler, as a click would, even when it is set already.
    QRadioButton* units = geToleranceMode != 0 ? optCalView_uv : optCalView_xy;
    // setChecked on an option that is already checked emits no toggled signal, so the handler is
    // called directly. Either way exactly one of the two handlers runs.
    if (units->isChecked())
        geToleranceMode != 0 ? optCalView_uv_Click() : optCalView_xy_Click();
    else
        units->setChecked(true);

    // The default is 1, a full-colour display, when nothing is stored.
    geColorOrMonoDisplayTypeForCal = GetSettingLong("Settings", "geColorOrMonoDisplayTypeForCal", 1);
    SetDisplayKindLabels();
    FillInMeasQ_Clmtr_SN_etc_Texts();
    if (FactoryMenusFlag())
        btnWriteUnityCalMatrixToHead->setEnabled(true);
    gbooCalFileWasStoredToFlash = false;
    // Kept so that Form_Unload can put the display kind back when no file was stored.
    lngDisplayKindAtLoad = geColorOrMonoDisplayTypeForCal;
    // Entries are captioned "0 <name>" through "12 <name>".
    for (int i = 0; i < int(mnuOlvanAutoCalType.size()); ++i)
        mnuOlvanAutoCalType[i]->setText(QString::number(i) + " " + TellMeDisplayNameOfThisEnum(i));
    CheckSelectedAutoCalType();
    SizeVideoTargetPicture();
    gbooCalFileStoredSoNextRunIsQC = false;
    // One explicit layout pass at the end of loading, after the factory and display-kind changes.
    Form_Resize();
}

bool FormCalFileMakeGeneral::Form_Unload()
{
    if (FrameData->isHidden()) {
        // A run hides the data: closing then ends the run (the reading in flight dropped),
        // and the window stays.
        StopCalRunDroppingTheReadingInFlight();
        return false;
    }
    // Only with factory menus visible is the user asked; any answer but Yes (No or Cancel) keeps
    // the window open.
    if (gbooFactoryMenusVisible) {
        const int answer = ShowText(
            "Are you sure you want to quit?\rPerhaps you want to measure the screen again with the reference device to "
            "make sure it has not shifted.\r\rPress 'Yes' to quit.",
            vbYesNoCancel);
        if (answer != vbYes)
            return false;
    }
    // Cleared only once the close is accepted; a refused close leaves the window loaded.
    m_loaded = false;
    SaveSetting("Settings", "geColorOrMonoDisplayTypeForCal", QString::number(geColorOrMonoDisplayTypeForCal));
    gbooFormCalFileMakeGeneralIsOpen = false;
    // When the last gD calculation did not succeed, the white spec is taken from the spec matrix.
    if (!gbooLast_gD_CalcOK)
        ApplySpecMatrixToWhiteSpec();
    if (gbooFrmCalHelpOpen && frmCalHelp::Instance())
        frmCalHelp::Instance()->close();
    afrmMain& mainForm = MainForm();
    if (IsRefClmtrCommPortOpen()) {
        // Reference type 4 gets "RMTS,0\r" before its port is closed.
        if (geRefClmtrType == 4)
            SendRefClmtrMsg("RMTS,0\r", 5, 2, 22);
        CloseRefClmtrCommPort();
    }
    mainForm.TimerRefClmtrStartupDelay->stop();
    mainForm.tmrCommRefClmtrMsgAccum->stop();
    SaveSetting("Settings", "RefClmtrCommPortNumber", QString::number(giRefClmtrCommPortNumber));
    SaveSetting("Settings", "RefClmtrType", QString::number(geRefClmtrType));
    CloseRefClmtrCommPort();
    // Without a stored file, and outside single-type factory mode, the display kind returns to its
    // value at load.
    if (!gbooCalFileWasStoredToFlash && !IsFactoryModeForOneDisplayType())
        geColorOrMonoDisplayTypeForCal = lngDisplayKindAtLoad;
    gbooMakeNewMatrixFromMeas = false;
    glngCheckBlackCountDown = 0;
    tmrTimeAfterColorChange->stop();
    timerRecordPR650dataForLog->stop();
    tmrUsingCalPortProtectTimeout->stop();
    return true;
}

void FormCalFileMakeGeneral::closeEvent(QCloseEvent* e)
{
    // Defaults to true: a window that is not loaded closes without running Form_Unload.
    bool closing = true;
    if (m_loaded)
        Trapped("Form_Unload", [this, &closing] { closing = Form_Unload(); })();
    if (!closing) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
    // Closed means unloaded: the next opening starts from the design state.
    if (g_instance == this) {
        g_instance = nullptr;
        deleteLater();
    }
}

void FormCalFileMakeGeneral::reject()
{
    // Escape and the close box go through the closing steps.
    close();
}

void FormCalFileMakeGeneral::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Form_Resize runs after the base class has applied the new size.
    Trapped("Form_Resize", [this] { Form_Resize(); })();
}

void FormCalFileMakeGeneral::Form_Resize()
{
    // Positions use the scrolled content widget's size, not the dialog's.
    const QWidget& area = ContentOf(*this);
    const int width = area.width();
    // Centring uses integer division: with a width of 1000 and a frame 600 wide, x becomes 200.
    FrameData->move((width - FrameData->width()) / 2, FrameData->y());
    // Just below the data, so the two never overlap.
    FrameStashRef->move((width - FrameStashRef->width()) / 2, FrameData->y() + FrameData->height());
    // Each frame is placed just below the one before it: data, then stash, then data gathering.
    frameDataGather->move((width - frameDataGather->width()) / 2, FrameStashRef->y() + FrameStashRef->height());
    // The welcome frame is centred over the data frame in both directions.
    frameWelcomeToCal->move(FrameData->x() + (FrameData->width() - frameWelcomeToCal->width()) / 2,
                            FrameData->y() + (FrameData->height() - frameWelcomeToCal->height()) / 2);
    frameQCStuff->move(FrameData->x() + (FrameData->width() - frameQCStuff->width()) / 2, frameQCStuff->y());
    // The video-control message sits 4 pixels above the bottom of the content.
    LabelVidControlMsg->move(LabelVidControlMsg->x(), area.height() - LabelVidControlMsg->height() - 4);
    // In single-type factory mode the welcome frame is hidden again on every resize.
    if (IsFactoryModeForOneDisplayType())
        frameWelcomeToCal->setVisible(false);
}

// ---- frame procedures

void FormCalFileMakeGeneral::FillInMeasQ_Clmtr_SN_etc_Texts()
{
    // Padding to 16 characters keeps both mid() calls full. Characters 0 to 6 become the model and
    // characters 7 to 15 follow "SN# "; a shorter string shows trailing spaces.
    const QString startup = gstrStartupString.leftJustified(16, QLatin1Char(' '));
    textQclmtrModelSN->setText(startup.mid(0, 7) + "    SN# " + startup.mid(7, 9));
    const QString name = gstrCalFileName.leftJustified(20, QLatin1Char(' '));
    const QString multi = name.mid(16, 4);
    // Characters 16 to 19 of the padded name are a suffix. A name of 16 or fewer characters pads
    // them to four spaces and shows only the first 16; "ABCDEFGHIJKLMNOP0002" shows as
    // "ABCDEFGHIJKLMNOP-0002".
    const QString shown = multi == QStringLiteral("    ") ? name.left(16) : name.left(16) + "-" + multi;
    // The result is prefixed with the file number, as in " 3:  name".
    textMeasQ_ClmtrMatrixFileName->setText(" " + QString::number(gintCalFileNo) + ":  " + shown);
    // The unit's file is loaded: a New Hookup is over, and its runs may start.
    if (!CalRunIsUnderWay())
        EnableCalBtns(true);
}

void FormCalFileMakeGeneral::SetVidGenSetupCaption(const QString& status) { mnuVidGenSetup->setText(status); }

void FormCalFileMakeGeneral::ColourPicture60percentOfScreenForCal(const QColor& colour)
{
    QPalette p = Picture60percentOfScreenForCal->palette();
    p.setColor(QPalette::Window, colour);
    Picture60percentOfScreenForCal->setPalette(p);
}

void FormCalFileMakeGeneral::SetVideoTargetToThisDisplay(bool thisDisplay)
{
    // For an external display the target goes black and the measurement boxes become editable; for
    // this display it is white and the boxes are read-only.
    if (!thisDisplay) {
        ColourPicture60percentOfScreenForCal(Qt::black);
        // With source 0 and an external target, the message keeps its previous text.
        if (geVideoSource == 1)
            LabelVidControlMsg->setText("Video control is set to manual control to an external display");
        else if (geVideoSource != 0)
            LabelVidControlMsg->setText("Video control is automatic pattern generator to an external display");
        LabelVidControlMsg->setVisible(true);
        for (QLineEdit* box : MeasBoxes())
            box->setReadOnly(false);
    } else {
        btnBeginQ_ClmtrMeasAutoSequence->setEnabled(true);
        ColourPicture60percentOfScreenForCal(Qt::white);
        LabelVidControlMsg->setVisible(false);
        for (QLineEdit* box : MeasBoxes())
            box->setReadOnly(true);
    }
    // The flag is updated only after the controls have been changed.
    booVideoTargetIsThisDisplay = thisDisplay;
}

QColor FormCalFileMakeGeneral::PictureBackColor() const
{
    // Reads back the colour last set by ColourPicture60percentOfScreenForCal.
    return Picture60percentOfScreenForCal->palette().color(QPalette::Window);
}

void FormCalFileMakeGeneral::SizeVideoTargetPicture()
{
    const QRect area = SysInfo::WorkArea();
    const double W = std::round(area.width() - 1.0);
    const double H = std::round(area.height() - 1.0);
    // This gives a centred rectangle with 17% margins. On a 1920-wide work area, W is 1919, so x
    // is lround(326.23) = 326 and the width is lround(1266.54) = 1267.
    Picture60percentOfScreenForCal->setGeometry(int(std::lround(0.17 * W)), int(std::lround(0.17 * H)),
                                                int(std::lround(0.66 * W)), int(std::lround(0.66 * H)));
    // Lowered beneath its siblings, so the frames are drawn over it.
    Picture60percentOfScreenForCal->lower();
}

// Zeroes the readings of every target.
void FormCalFileMakeGeneral::ClearMeasuredTargets() { gMeasured.fill(0.0); }

void FormCalFileMakeGeneral::EnableRefMeasureButton(bool enable) { btnMeasureTargetsWithRefColorimeter->setEnabled(enable); }

void FormCalFileMakeGeneral::EnableCalFileMakerMenus(bool enable)
{
    // With enable false, the File menu is hidden rather than disabled, while the other entries are
    // only disabled.
    mnuFile->menuAction()->setVisible(enable);
    for (QAction* a : {mnuRefCormtrSetup, mnuVidGenSetup, mnuDisplayType->menuAction(), mnuTestPanel, mnuHelp->menuAction()})
        a->setEnabled(enable);
}

// ---- menus and buttons

void FormCalFileMakeGeneral::mnuClose_Click() { close(); }
void FormCalFileMakeGeneral::mnuCalInstructions_Click() { frmCalHelp::ShowModal(); }
void FormCalFileMakeGeneral::mnuTestPanel_Click() { frmMeasPanel::ShowModal(); }

void FormCalFileMakeGeneral::mnuTurnOnAimingLights_Click()
{
    // "L1\r" is sent only when the head's USB serial number is valid or its port is open;
    // otherwise nothing is sent.
    if (MainForm().Is_USB_gSN_Valid_or_Comm_Port_Open())
        PurgeAndSendRawMsgToColorimeter("L1\r");
}

void FormCalFileMakeGeneral::mnuViewRefReadings_Click()
{
    // Shows both the stash and data frames and re-enables the maker's menus.
    FrameStashRef->setVisible(true);
    FrameData->setVisible(true);
    EnableCalFileMakerMenus(true);
}

void FormCalFileMakeGeneral::btnHideStashRef_Click() { FrameStashRef->setVisible(false); }
void FormCalFileMakeGeneral::btnReactivateButtons_Click() { EnableCalBtns(true); }

void FormCalFileMakeGeneral::btnWriteUnityCalMatrixToHead_Click()
{
    // Mode 2 is the factory path of the QC frame.
    geQCReportMode = 2;
    QCreportSetupForm(2);
}

void FormCalFileMakeGeneral::timerRecordPR650dataForLog_Timer()
{
    // The timer is stopped before the run begins, so each tick starts at most one run; it fires
    // again only once it is started again.
    timerRecordPR650dataForLog->stop();
    BeginRefClmtrMeasOfTargets();
}

void FormCalFileMakeGeneral::mnuVidGenSetup_Click()
{
    // With the generator's port open on 3, the caption ends "Comm Port # 3"; with it closed, it
    // ends "Comm Port # 0".
    mnuVidGenSetup->setText("External Video:  " + GetPatGenName(geVideoSource) + ", on  Comm Port #"
                            + (gbooVPGCommPortOpen ? " " + QString::number(giVPGCommPortNo) : QStringLiteral(" 0")));
    ShowVidPatGenCommSetupForm();
    // The source is checked after the setup form call, so it uses the value that call leaves.
    if (geVideoSource == 1)
        EnableMeasureTargetButtons(true);
}
