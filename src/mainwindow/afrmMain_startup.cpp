// Start-up and restart of the main window: Form_Load, the start-up pause, the deferred
// hook-up of the colorimeter and the request of its start-up string.
#include "calfiles/frmCalFileMakeFactory.h"
#include "colour/frmKelvinCalculator.h"
#include "colour/modKelvin_calcs.h"
#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSliderCalc.h"
#include "mainwindow/modScaleMainForm.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/AppVersion.h"
#include "platform/CaughtReason.h"
#include "qc/frmMultiPointMeasure.h"
#include "platform/Controls.h"
#include "platform/Twips.h"
#include "platform/SettingsStore.h"
#include "platform/WindowFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <cmath>
#include <functional>

namespace {

void SetMenuEnabled(QMenu* menu, bool enabled)
{
    menu->setEnabled(enabled);
    menu->menuAction()->setEnabled(enabled);
}

long RoundLong(double v) { return long(std::lround(v)); }

// How often a hook-up looks again whether the reading in flight is answered.
constexpr int kHookUpRetryMs = 50;

} // namespace

void afrmMain::BuildStartupControls()
{
    for (int i = 0; i < 16; ++i) {
        QAction* a = mnuHeadingMainComm->addAction(QStringLiteral("USB %1").arg(i));
        a->setObjectName("mnuMainUSBComm");
        a->setCheckable(true);
        a->setVisible(false);
        a->setProperty("Index", i);
        mnuMainUSBComm[i] = a;
    }
    for (int i = 0; i <= 16; ++i) {
        QAction* a = mnuHeadingMainComm->addAction(i == 0 ? QStringLiteral("Close Colorimeter Port")
                                                          : QStringLiteral("Comm%1").arg(i));
        a->setObjectName("mnuMainComm");
        a->setCheckable(true);
        a->setProperty("Index", i);
        connect(a, &QAction::triggered, this, [this, i] { mnuMainComm_Click(i); });
        mnuMainComm[i] = a;
    }
    mnuCommHighNumber = mnuHeadingMainComm->addAction("CommHigh#");
    mnuCommHighNumber->setObjectName("mnuCommHighNumber");
    connect(mnuCommHighNumber, &QAction::triggered, this, [this] { mnuCommHighNumber_Click(); });
    connect(mnuHeadingMainComm, &QMenu::aboutToShow, this, [this] { mnuHeadingMainComm_Click(); });

    auto onClick = [this](QRadioButton* b, void (afrmMain::*handler)()) { connect(b, &QRadioButton::clicked, this, handler); };
    onClick(opt_xyY, &afrmMain::opt_xyY_Click);
    onClick(opt_uvY, &afrmMain::opt_uvY_Click);
    onClick(opt_RGB, &afrmMain::opt_RGB_Click);
    onClick(opt_KduvY, &afrmMain::opt_KduvY_Click);
    onClick(opt_nm, &afrmMain::opt_nm_Click);
    onClick(opt_Lab, &afrmMain::opt_Lab_Click);
    onClick(Btn_LHc, &afrmMain::Btn_LHc_Click);
    // The chosen display mode reads bold, however it was chosen.
    for (QRadioButton* b : {opt_xyY, opt_uvY, opt_RGB, opt_KduvY, opt_nm, opt_Lab, Btn_LHc}) {
        connect(b, &QRadioButton::toggled, this, [b](bool on) {
            QFont font = b->font();
            font.setBold(on);
            b->setFont(font);
        });
    }
    onClick(btn_CIE_BarChart, &afrmMain::btn_CIE_BarChart_Click);
    onClick(btn_CIE_BigChart, &afrmMain::btn_CIE_BigChart_Click);
    onClick(btn_CIE_MagnifiedChart, &afrmMain::btn_CIE_MagnifiedChart_Click);
    onClick(btnCIE_ThreeChart, &afrmMain::btnCIE_ThreeChart_Click);

    tmrStartupPause = makeTimer("tmrStartupPause", 1500, &afrmMain::tmrStartupPause_Timer);
    timWaitThenRun = makeTimer("timWaitThenRun", 400, &afrmMain::timWaitThenRun_Timer);
    TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt = makeTimer(
        "TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt", 1, &afrmMain::TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt_Timer);
    TimerCheckForValidQ_ClmtrUSB_DevicesUpdateMenus = makeTimer(
        "TimerCheckForValidQ_ClmtrUSB_DevicesUpdateMenus", 2000, &afrmMain::TimerCheckForValidQ_ClmtrUSB_DevicesUpdateMenus_Timer);
    tmrWaitThenRunFFTsubroutine = makeTimer("tmrWaitThenRunFFTsubroutine", 400, &afrmMain::tmrWaitThenRunFFTsubroutine_Timer);
    connect(btnFlicker, &QPushButton::clicked, this, [] { RunFlickerMeasureNotSignal(); });
    connect(btnEIAJ_Discount, &QPushButton::clicked, this, [] { btnEIAJ_Discount_Click(); });
}

void afrmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_booFormLoaded)
        Form_Load();
    // The size rules ran before the window manager told its frame: with the frame known they
    // run again, so that the window holds its outline below the real title and menu bars
    // and stays on the work area.
    WhenFramed(*this, [] { RescaleMainFormToFitWorkArea(); });
}

void afrmMain::closeEvent(QCloseEvent* e)
{
    try {
        if (m_booFormLoaded)
            Form_Unload();
    } catch (...) {
        ShowText(WithCaughtReason("error in sub Form_Unload"), vbOKOnly);
    }
    e->accept();
}

void afrmMain::Form_Load()
{
    m_booFormLoaded = true;
    // A failing step is reported once and the load goes on with the next step, so one
    // fault cannot silently skip the settings, layout or restart after it.
    bool reported = false;
    auto guarded = [this, &reported](const std::function<void()>& run) {
        try {
            run();
            return true;
        } catch (...) {
            if (!reported)
                ShowText(WithCaughtReason("error in sub Form_Load"), vbOKOnly);
            reported = true;
            return false;
        }
    };
    guarded([this] {
        geMeasPanelTestMode = 2;
        SetOEMStrings();
        gstrBaseFilePath = FindDataRootFolder();
        glngCheckBlackCountDown = 0;
        gbooDevelopmentListShown = false;
        gbooMainFormLoaded = false;
        gbooHeadHasFlicker = true;
        mnuManual->setText(gstrMakerName + " " + gstrProductName + " Manual");
        mnuQuickStart->setText(gstrMakerName + " " + gstrProductName + " Quick Start Guide");
        mnuUninstall->setText("Uninstall the " + gstrProductName + " Program");
        mnuBlackCalibration->setText(gstrProductName + " Black Calibration");
        gbooSavingCIEPictureToBmp = false;
        gbooPositiveY_SinceHookup = false;
        gintFlickerAmplitudeFactor = 2;
        AddNoteToMainFormCaption(QString());
        for (int i = 1; i <= 8; ++i)
            gintCommPortOpenTime[i] = 0;
        gbooStartupPauseOver = false;
        InitSpecialAddedCode();
        gintMultiPtCurrentPoint = 5;
    });
    guarded([] {
        // A save of the settings file that the disk refuses is said, not passed over.
        SetSettingsFailureSayer([](const QString& text) { ::ShowText(text, vbOKOnly); });
        // A settings file that did not parse in full is said once, before its keys are read.
        const QString report = TakeSettingsFileReport();
        if (!report.isEmpty())
            ::ShowText(report, vbOKOnly);
    });
    guarded([this] { CheckOrArrangeFilesAndFolders(); });
    guarded([this] { ReadMainFormSettingsRows1To60(); });
    guarded([this] { LayOutMainFormAtLoad(); });
    guarded([this] { SetCIEPictureGeometry(); });
    guarded([] { SaveDesignScaleSize_afrmMain(); });

    // From here on a failing step also takes the fallback values (gamma spec 2.3,
    // gamma minimum 1.5, size factor 1.0); it never makes the load start over.
    auto step = [&guarded](const std::function<void()>& run) {
        if (!guarded(run)) {
            gdouGammaSpec = 2.3;
            gdouGammaMinSpec = 1.5;
            gsinSizeFactor = 1.0;
        }
    };
    step([this] { ReadMainFormSettingsRows61To64(); });
    step([this] { RestartProgram(); });
    step([this] { DisableMainFormForStartupPause(); });
    step([this] { frmQuickSpec->setFlat(true); });
    step([this] {
        switch (geGraphMode) {
        case 0: SelectOption(btn_CIE_BarChart, [this] { btn_CIE_BarChart_Click(); }); break;
        case 1: SelectOption(btn_CIE_BigChart, [this] { btn_CIE_BigChart_Click(); }); break;
        case 2: SelectOption(btn_CIE_MagnifiedChart, [this] { btn_CIE_MagnifiedChart_Click(); }); break;
        case 3: SelectOption(btnCIE_ThreeChart, [this] { btnCIE_ThreeChart_Click(); }); break;
        default: break;
        }
    });
    step([] { gbooTempWhiteSpecActive = false; });
    step([this] { ReadMainFormSettingsRows65And66(); });
    step([] { gbooMainFormLoaded = true; });
    step([] { RescaleMainFormToFitWorkArea(); });
    step([] {
        gbooFrmMonochromatorScanIsOpen = false;
        gbooFirstStartupMatrixPending = true;
    });
}

void afrmMain::SetOEMStrings()
{
    geOEM = 3;
    gstrMakerNameCaps = "OLVAN";
    gstrMakerName = "Olvan";
    gstrOEM_FilePrefix = "Olvan_Q";
    gstrProductName = "Q Colorimeter";
    gstrOEM_ManualName = "OlvanColorManual";
    gstrOEM_WebSite = "www.olvan.com";
}

void afrmMain::InitSpecialAddedCode()
{
    opt_nm->setVisible(true);
    // The display-mode frame shows all seven buttons.
    SetTwips(frmDispMode, TwipsProp::Height, double(TopOf(Btn_LHc)) + double(HeightOf(Btn_LHc)) + 30);
}

void afrmMain::LayOutMainFormAtLoad()
{
    RestoreDesignLayout();
    gbooHeadHasFlicker = true;
    gintColorTestButtonsFrameTop = int(TopOf(frameColorTestButtons));
    gintColorTestButtonsFrameLeft = int(LeftOf(frameColorTestButtons));
    gintFFT_MenuFrameTop = gintColorTestButtonsFrameTop - 100;
    gintFFT_MenuFrameLeft = 7500;
    SetTwips(picFFT, TwipsProp::Top, 600);
    SetTwips(picFFT, TwipsProp::Left, 520);
    SetTwips(picFFT, TwipsProp::Height, 4440);
    SetTwips(picFFT, TwipsProp::Width, 5760);
    // The range choice sits right of the scope's bezel, at half the outline's height.
    SetTwips(FrameRangeSelect, TwipsProp::Top, double(HeightOf(shpOuterScope)) / 2);
    SetTwips(FrameRangeSelect, TwipsProp::Left, double(LeftOf(shpOuterBezel)) + double(WidthOf(shpOuterBezel)) + 65);
}

void afrmMain::SetCIEPictureGeometry()
{
    const long T = RoundLong(TopOf(picCIE)), L = RoundLong(LeftOf(picCIE)), W = RoundLong(WidthOf(picCIE));
    SetTwips(picCIE, TwipsProp::Height, W);
    SetTwips(picColorBar, TwipsProp::Top, T);
    SetTwips(picColorBar, TwipsProp::Left, L);
    SetTwips(picColorBar, TwipsProp::Width, W);
    SetTwips(picColorBar, TwipsProp::Height, W);
    SetTwips(PicSmallYColorBar, TwipsProp::Top, T + W);
    SetTwips(PicSmallYColorBar, TwipsProp::Left, L);
    SetTwips(PicSmallYColorBar, TwipsProp::Width, W);
    const double innerTop = TopOf(shapeInnerScope);
    const long S = RoundLong(HeightOf(shapeInnerScope) / 2.0 - innerTop / 5.0);
    const long U = RoundLong(innerTop + innerTop / 10.0);
    auto F = [](QWidget* w) { return RoundLong(FontSizeOf(w)); };
    auto G = [](QWidget* w) { return long(std::floor(FontSizeOf(w) * 4.0 / 5.0)); };
    const long values[27] = {0,
                             T, F(picCIE), W, L, W,
                             T, F(picColorBar), W, L, W,
                             F(pic_CIE_Magnified),
                             U,
                             G(picCIE), S, L, S, U + S,
                             G(picColorBar), S, L, S, U + S,
                             long(std::floor(FontSizeOf(pic_CIE_Magnified))), S, RoundLong(1.1 * S + L), S};
    for (int i = 1; i <= 26; ++i)
        glngCIEPictureLayout[i] = values[i];
}

void afrmMain::RestartProgram()
{
    ResetCalFileBoxesAndStartupFlags();
    gintClmtrResendCount = 0;
    ForgetUUTColorMatrixRead();
    InitializePublicCommVariables();
    InitColorimetryTables();
    LayoutSpecSliders();
    ClearContinuousMeasureFlag();
    txtAverageCnt->setText("0");
    if (!gbooMainFormSetupFor3GraphCal)
        picColorBar->SetBorderStyle(0);
    picColorBar->SetBorderStyle(1);
    for (PictureBox* pic : {picFFT, picColorBar, picCIE, picPeakList})
        pic->SetAutoRedraw(true);
    WaitThenRunMainRoutine(1);
    SetFactoryMenusVisible(GetSettingBool("Settings", "menuItemSpecialTestFactoryCal_visible", false));
}

void afrmMain::ResetCalFileBoxesAndStartupFlags()
{
    gbooStartupStringReceived = false;
    gbooMatrixLoaded = false;
    gbooFFT_CalArraysLoaded = false;
    txtCurrentMainFormCalFileName->clear();
    txtCurrentMainFormCalFileNo->clear();
}

void afrmMain::WaitThenRunMainRoutine(long routine)
{
    glngWaitThenRunRoutine = routine;
    timWaitThenRun->setInterval(1000);
    timWaitThenRun->start();  // a second request starts the wait again
}

void afrmMain::timWaitThenRun_Timer()
{
    try {
        timWaitThenRun->stop();
        if (!booStartupPauseDone) {
            timWaitThenRun->start();
            return;
        }
        RunDeferredMainRoutine();
    } catch (...) {
        ShowText(WithCaughtReason("error in sub timWaitThenRun_Timer"), vbOKOnly);
    }
}

void afrmMain::RunDeferredMainRoutine()
{
    if (glngWaitThenRunRoutine == 1)
        HookUpColorimeterThenPatGen();
}

void afrmMain::HookUpColorimeterThenPatGen()
{
    TryQColorimeterCommPort(gintMScommColormtr1PortNo);
    if (!gbooVidHookupOnStartup)
        return;
    OpenPatGenCommPortIfFree(giVPGCommPortNo);
    if (!gbooVPGCommPortOpen)
        return;
    LoadRecentPatGenCommSettings(geVideoSource);
    ConnectPatternGenerator();
}

void afrmMain::DisableMainFormForStartupPause()
{
    show();
    btnMeasure->setFocus();
    booStartupPauseDone = false;
    btnMeasure->setEnabled(false);
    btnFlicker->setEnabled(false);
    for (QMenu* m : {mnuFile, mnuHeadingMainComm, mnuCalibrate, mnuSetUpMain})
        SetMenuEnabled(m, false);
    mnuKelvinCalculator->setEnabled(false);
    SetMenuEnabled(mnuSpecialTest, false);
    for (QWidget* w : std::initializer_list<QWidget*>{opt_xyY, opt_uvY, opt_RGB, opt_KduvY, opt_nm, opt_Lab, Btn_LHc,
                                                      btn_CIE_BigChart, btn_CIE_MagnifiedChart, btn_CIE_BarChart,
                                                      btnCIE_ThreeChart, txtCurrentMainFormCalFileNo,
                                                      txtCurrentMainFormCalFileName})
        w->setEnabled(false);
    tmrStartupPause->setInterval(2500);
    tmrStartupPause->start();
}

void afrmMain::tmrStartupPause_Timer()
{
    try {
        EndStartupPause();
    } catch (...) {
        ShowText(WithCaughtReason("error in sub tmrStartupPause_Timer"), vbOKOnly);
    }
}

void afrmMain::EndStartupPause()
{
    tmrStartupPause->stop();
    gbooStartupPauseOver = true;
    btnMeasure->setEnabled(true);
    booStartupPauseDone = true;
    btnFlicker->setEnabled(true);
    for (QMenu* m : {mnuFile, mnuHeadingMainComm, mnuCalibrate, mnuSetUpMain})
        SetMenuEnabled(m, true);
    mnuKelvinCalculator->setEnabled(true);
    SetMenuEnabled(mnuSpecialTest, true);
    for (QWidget* w : std::initializer_list<QWidget*>{opt_xyY, opt_uvY, opt_RGB, opt_KduvY, opt_nm, opt_Lab, Btn_LHc,
                                                      btn_CIE_BigChart, btn_CIE_MagnifiedChart, btn_CIE_BarChart,
                                                      btnCIE_ThreeChart, txtCurrentMainFormCalFileNo,
                                                      txtCurrentMainFormCalFileName})
        w->setEnabled(true);
    ShowColorMeasurementDisplay();
    for (QPushButton* b : {btnHold, btnSetStandard, btnMeasGamma, btnColorGamut, btnContrastRatio})
        b->setEnabled(true);
}

void afrmMain::TurnOffAllTimers()
{
    tmrAccumCommMsg->stop();
    timPauseAndReRunQCmd->stop();
    tmrWaitForMsgToClear->stop();
    timWaitThenRun->stop();
    tmrWaitThenRunFFTsubroutine->stop();
}

void afrmMain::tmrWaitThenRunFFTsubroutine_Timer()
{
    tmrWaitThenRunFFTsubroutine->stop();
    RunScheduledFFTStep();
}

void afrmMain::ClearContinuousMeasureFlag() { gbooContinuousMeasure = false; }

void afrmMain::RemoveSystemMenuItems()
{
    // The system menu loses restore, move, size, minimise, maximise and close: the window
    // keeps its title bar and nothing else.
    const bool wasVisible = isVisible();
    setWindowFlags((windowFlags() & ~(Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint))
                   | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (wasVisible)
        show();
}

void afrmMain::GetStartupStringAndColorMatrix()
{
    txtCurrentMainFormCalFileName->setText(" seeking colorimeter...");
    TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt->start(1);
}

void afrmMain::TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt_Timer()
{
    // One tick between opening a USB head's port and its first command.
    TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt->stop();
    try {
        // A reading sent meanwhile is waited out (answered, resent or given up by the link): sent
        // now, "P4" would be refused behind it and the head never hooked up. The reading is not
        // abandoned, so a Measure or run that sent it goes on; the live reading does not send again
        // before the matrix is loaded, and the loaded matrix starts it. A request resent after a
        // time-out is on its way too, though the link no longer marks it awaited: its reply would
        // land in front of the start-up string. An exchange nothing times out any more (its
        // measuring stopped) is dropped.
        const bool resending = timPauseAndReRunQCmd->isActive() || tmrWaitForMsgToClear->isActive()
                               || (gintClmtrResendCount > 0 && tmrAccumCommMsg->isActive());
        if ((gbooWaitingForClmtrReply && tmrAccumCommMsg->isActive()) || resending) {
            TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt->start(kHookUpRetryMs);
            return;
        }
        if (gbooWaitingForClmtrReply) {
            AbandonReplyInProgress();
            gbooWaitingForClmtrReply = false;
        }
        // Nothing is on its way: measuring still marked as running is over (the loaded matrix
        // starts it again), or a run would wait on it for ever.
        StopAutoMeasure();
        gintBadReadingRepliesInARow = 0;   // the head hooked up anew starts the count anew
        SendCmdToColorimeterAndSetResponseCascade("P4", 613, 9);
    } catch (...) {
        ShowText(WithCaughtReason("error in sub TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt_Timer"), vbOKOnly);
    }
}

bool afrmMain::IsThisMatrixFileNumberALegalUserFileToGet(int n) { return (n >= 0 && n <= 93) || n == 100; }

void afrmMain::LoadDefault_gC_WhiteSpecFromHead_Values()
{
    gC[1] = 95;
    gC[2] = 100;
    gC[3] = 109;
    gC[4] = 0.005;
    gC[5] = 5;
}

void AddNoteToMainFormCaption(const QString& note)
{
    try {
        QString caption = gstrMakerName + "  " + gstrProductName + "     " + note + "  v "
                          + QStringLiteral("%1.%2.%3").arg(App_Major).arg(App_Minor).arg(App_Revision);
        switch (geOEM) {
        case 1: caption += "    PELK"; break;
        case 0: caption += "    Brimholt"; break;
        case 2: caption += "    Veltra"; break;
        default: break;
        }
        // An open port is not a head: only one that has answered (and not been lost since) is named.
        if (gbooClmtrHookedUp && gbooStartupStringReceived)
            caption += "          The Attached Colorimeter is " + gstrStartupString.mid(0, 7) + " SN: "
                       + gstrStartupString.mid(7, 9);
        else
            caption += "          Colorimeter Not Attached Yet. ";
        MainForm().setWindowTitle(caption);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine AddNoteToMainFormCaption"), vbOKOnly);
    }
}
