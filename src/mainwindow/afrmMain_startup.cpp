// Start-up and restart of the main window: Form_Load, the start-up pause, the deferred
// hook-up of the colorimeter and the request of its start-up string.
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
#include "qc/frmMultiPointMeasure.h"
#include "platform/Controls.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

namespace {

constexpr int kTwipsPerPixel = 15;

void SetMenuEnabled(QMenu* menu, bool enabled)
{
    menu->setEnabled(enabled);
    menu->menuAction()->setEnabled(enabled);
}

// Selects an option button from code; its click handler runs when the choice changes.
void SelectOption(QRadioButton* button, const std::function<void()>& handler)
{
    if (button->isChecked())
        return;
    button->setChecked(true);
    handler();
}

long Twips(int pixels) { return long(pixels) * kTwipsPerPixel; }
long RoundLong(double v) { return long(std::lround(v)); }

} // namespace

void afrmMain::BuildStartupControls(QWidget* central)
{
    auto* layout = static_cast<QVBoxLayout*>(central->layout());
    QMenuBar* bar = menuBar();
    auto topMenu = [this, bar](const char* name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };
    auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };

    mnuFile = topMenu("mnuFile", "File");
    mnuAppendMainFormData = item(mnuFile, "mnuAppendMainFormData", "Append Data To");
    mnuUninstall = item(mnuFile, "mnuUninstall", "Uninstall Q Colorimeter Program");

    mnuHeadingMainComm = topMenu("mnuHeadingMainComm", "Colorimeter Comm");
    for (int i = 0; i < 16; ++i) {
        QAction* a = item(mnuHeadingMainComm, "mnuMainUSBComm", QStringLiteral("USB %1").arg(i));
        a->setCheckable(true);
        a->setVisible(false);
        a->setProperty("Index", i);
        mnuMainUSBComm[i] = a;
    }
    for (int i = 0; i <= 16; ++i) {
        QAction* a = item(mnuHeadingMainComm, "mnuMainComm",
                          i == 0 ? QStringLiteral("Close Colorimeter Port") : QStringLiteral("Comm%1").arg(i));
        a->setCheckable(true);
        a->setProperty("Index", i);
        connect(a, &QAction::triggered, this, [this, i] { mnuMainComm_Click(i); });
        mnuMainComm[i] = a;
    }
    mnuCommHighNumber = item(mnuHeadingMainComm, "mnuCommHighNumber", "CommHigh#");
    connect(mnuCommHighNumber, &QAction::triggered, this, [this] { mnuCommHighNumber_Click(); });
    connect(mnuHeadingMainComm, &QMenu::aboutToShow, this, [this] { mnuHeadingMainComm_Click(); });

    mnuSetUpMain = topMenu("mnuSetUpMain", "SetUp");
    mnuCalibrate = topMenu("mnuCalibrate", "Calibration");
    mnuBlackCalibration = item(mnuCalibrate, "mnuBlackCalibration", "Black Calibration Verification");
    mnuFeatures = topMenu("mnuFeatures", "Features");
    mnuKelvinCalculator = item(mnuFeatures, "mnuKelvinCalculator", "KelvinCalculator");
    mnuSpecialTest = mnuFeatures->addMenu("Other Tests");
    mnuSpecialTest->setObjectName("mnuSpecialTest");
    mnuSpecialTest->addAction(mmuDevelopmentListToggle);
    mnuHelp = topMenu("mnuHelp", "Help");
    mnuManual = item(mnuHelp, "mnuManual", "Olvan Colorimeter Manual");
    mnuQuickStart = item(mnuHelp, "mnuQuickStart", "Olvan Colorimeter Quick Start Guide");
    mnuQuickStart->setVisible(false);

    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    btnFlicker = Named(new QPushButton("Flicker", central), "btnFlicker", row);
    txtCurrentMainFormCalFileNo = Named(new QLineEdit(" --", central), "txtCurrentMainFormCalFileNo", row);
    txtPassNoPass = Named(new QLineEdit(central), "txtPassNoPass");
    txtPassNoPass->setReadOnly(true);
    row->addWidget(txtPassNoPass);
    LabelWhiteBalance = Named(new QLabel(central), "LabelWhiteBalance", row);

    auto option = [this](QGroupBox* box, const char* name, const QString& caption, void (afrmMain::*handler)()) {
        auto* b = new QRadioButton(caption, box);
        b->setObjectName(name);
        box->layout()->addWidget(b);
        connect(b, &QRadioButton::clicked, this, handler);
        return b;
    };
    frmDispMode = Named(new QGroupBox(central), "frmDispMode");
    new QVBoxLayout(frmDispMode);
    opt_xyY = option(frmDispMode, "opt_xyY", "xyY", &afrmMain::opt_xyY_Click);
    opt_uvY = option(frmDispMode, "opt_uvY", "u'v'Y", &afrmMain::opt_uvY_Click);
    opt_RGB = option(frmDispMode, "opt_RGB", "RGB", &afrmMain::opt_RGB_Click);
    opt_KduvY = option(frmDispMode, "opt_KduvY", "Tc duv Y", &afrmMain::opt_KduvY_Click);
    opt_nm = option(frmDispMode, "opt_nm", "nm", &afrmMain::opt_nm_Click);
    opt_Lab = option(frmDispMode, "opt_Lab", "L*a*b*", &afrmMain::opt_Lab_Click);
    Btn_LHc = option(frmDispMode, "Btn_LHc", "L*Hc", &afrmMain::Btn_LHc_Click);
    opt_nm->setVisible(false);
    row->addWidget(frmDispMode);

    frmCIE_opts = Named(new QGroupBox(central), "frmCIE_opts");
    new QVBoxLayout(frmCIE_opts);
    btn_CIE_BarChart = option(frmCIE_opts, "btn_CIE_BarChart", "Bar", &afrmMain::btn_CIE_BarChart_Click);
    btn_CIE_BigChart = option(frmCIE_opts, "btn_CIE_BigChart", "CIE", &afrmMain::btn_CIE_BigChart_Click);
    btn_CIE_MagnifiedChart = option(frmCIE_opts, "btn_CIE_MagnifiedChart", "Zoom", &afrmMain::btn_CIE_MagnifiedChart_Click);
    btnCIE_ThreeChart = option(frmCIE_opts, "btnCIE_ThreeChart", "3", &afrmMain::btnCIE_ThreeChart_Click);
    row->addWidget(frmCIE_opts);

    frameColorTestButtons = Named(new QGroupBox(central), "frameColorTestButtons");
    auto* tests = new QVBoxLayout(frameColorTestButtons);
    auto testButton = [this, tests](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, frameColorTestButtons);
        b->setObjectName(name);
        b->setEnabled(false);  // enabled when the start-up pause ends
        tests->addWidget(b);
        return b;
    };
    btnSetStandard = testButton("btnSetStandard", "Setup");
    btnMeasGamma = testButton("btnMeasGamma", "Gamma");
    btnColorGamut = testButton("btnColorGamut", "Gamut");
    btnContrastRatio = testButton("btnContrastRatio", "Contrast");
    row->addWidget(frameColorTestButtons);

    frmQuickSpec = Named(new QGroupBox("Quick Spec  ", central), "frmQuickSpec");
    frmQuickSpec->hide();
    row->addWidget(frmQuickSpec);

    tmrStartupPause = makeTimer("tmrStartupPause", 1500, &afrmMain::tmrStartupPause_Timer);
    timWaitThenRun = makeTimer("timWaitThenRun", 400, &afrmMain::timWaitThenRun_Timer);
    TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt = makeTimer(
        "TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt", 1, &afrmMain::TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt_Timer);
    TimerCheckForValidQ_ClmtrUSB_DevicesUpdateMenus = makeTimer(
        "TimerCheckForValidQ_ClmtrUSB_DevicesUpdateMenus", 2000, &afrmMain::TimerCheckForValidQ_ClmtrUSB_DevicesUpdateMenus_Timer);
    tmrWaitThenRunFFTsubroutine = makeTimer("tmrWaitThenRunFFTsubroutine", 400, &afrmMain::tmrWaitThenRunFFTsubroutine_Timer);
    connect(btnFlicker, &QPushButton::clicked, this, [] { RunFlickerMeasureNotSignal(); });
}

void afrmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_booFormLoaded)
        Form_Load();
}

void afrmMain::closeEvent(QCloseEvent* e)
{
    try {
        if (m_booFormLoaded)
            Form_Unload();
    } catch (...) {
        ShowText("error in sub Form_Unload", vbOKOnly);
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
                ShowText("error in sub Form_Load", vbOKOnly);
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
    guarded([this] { CheckOrArrangeFilesAndFolders(); });
    guarded([this] { ReadMainFormSettingsRows1To60(); });
    guarded([this] { LayOutMainFormAtLoad(); });
    guarded([this] { SetCIEPictureGeometry(); });
    guarded([this] { SaveOriginalScaleSize_afrmMain(); });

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
    step([this] { RescaleMainFormToSizeFactor(); });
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
    // The frame's layout makes room for all seven buttons.
    opt_nm->setVisible(true);
}

void afrmMain::LayOutMainFormAtLoad()
{
    // The window's size follows its outline shape; a window above the screen's top comes down.
    const int outerHeight = int(kOuterScopeDesignHeight / kTwipsPerPixel);
    const int outerWidth = int((kOuterScopeDesignWidth + 90) / kTwipsPerPixel);
    resize(std::max(width(), outerWidth), std::max(height(), outerHeight));
    if (y() < 0)
        move(x(), 0);
    gintFFT_MenuFrameTop = int(Twips(frameColorTestButtons->y()) - 100);
    gintFFT_MenuFrameLeft = 7500;
    gintColorTestButtonsFrameTop = int(Twips(frameColorTestButtons->y()));
    gintColorTestButtonsFrameLeft = int(Twips(frameColorTestButtons->x()));
    picFFT->setGeometry(520 / kTwipsPerPixel, 600 / kTwipsPerPixel, 5760 / kTwipsPerPixel, 4440 / kTwipsPerPixel);
}

void afrmMain::SetCIEPictureGeometry()
{
    // The chart pictures come with the chart panels; their layout is recorded once they exist.
    auto* picCIE = findChild<QWidget*>("picCIE");
    auto* picColorBar = findChild<QWidget*>("picColorBar");
    auto* PicSmallYColorBar = findChild<QWidget*>("PicSmallYColorBar");
    auto* pic_CIE_Magnified = findChild<QWidget*>("pic_CIE_Magnified");
    auto* shapeInnerScope = findChild<QWidget*>("shapeInnerScope");
    if (!picCIE || !picColorBar || !PicSmallYColorBar || !pic_CIE_Magnified || !shapeInnerScope)
        return;
    const long T = Twips(picCIE->y()), L = Twips(picCIE->x()), W = Twips(picCIE->width());
    picCIE->resize(picCIE->width(), picCIE->width());
    picColorBar->setGeometry(picCIE->x(), picCIE->y(), picCIE->width(), picCIE->width());
    PicSmallYColorBar->setGeometry(picCIE->x(), picCIE->y() + picCIE->width(), picCIE->width(), PicSmallYColorBar->height());
    const double innerTop = double(Twips(shapeInnerScope->y()));
    const long S = RoundLong(Twips(shapeInnerScope->height()) / 2.0 - innerTop / 5.0);
    const long U = RoundLong(innerTop + innerTop / 10.0);
    auto F = [](QWidget* w) { return RoundLong(w->font().pointSizeF()); };
    auto G = [](QWidget* w) { return long(std::floor(w->font().pointSizeF() * 4.0 / 5.0)); };
    const long values[27] = {0,
                             T, F(picCIE), W, L, W,
                             T, F(picColorBar), W, L, W,
                             F(pic_CIE_Magnified),
                             U,
                             G(picCIE), S, L, S, U + S,
                             G(picColorBar), S, L, S, U + S,
                             long(std::floor(pic_CIE_Magnified->font().pointSizeF())), S, RoundLong(1.1 * S + L), S};
    for (int i = 1; i <= 26; ++i)
        glngCIEPictureLayout[i] = values[i];
}

void afrmMain::RestartProgram()
{
    ResetCalFileBoxesAndStartupFlags();
    gintClmtrResendCount = 0;
    InitializePublicCommVariables();
    InitColorimetryTables();
    LayoutSpecSliders();
    ClearContinuousMeasureFlag();
    txtAverageCnt->setText("0");
    // Persistent drawing and the colour bar's border belong to the chart pictures; they
    // take these settings once the chart panels give them the properties.
    for (const char* name : {"picColorBar"}) {
        if (QWidget* w = findChild<QWidget*>(name)) {
            if (!gbooMainFormSetupFor3GraphCal)
                w->setProperty("BorderStyle", 0);
            w->setProperty("BorderStyle", 1);
        }
    }
    for (const char* name : {"picFFT", "picColorBar", "picCIE", "picPeakList"}) {
        if (QWidget* w = findChild<QWidget*>(name))
            w->setProperty("AutoRedraw", true);
    }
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
        ShowText("error in sub timWaitThenRun_Timer", vbOKOnly);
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
        ShowText("error in sub tmrStartupPause_Timer", vbOKOnly);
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
    TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt->start();
}

void afrmMain::TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt_Timer()
{
    // One tick between opening a USB head's port and its first command.
    TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt->stop();
    try {
        SendCmdToColorimeterAndSetResponseCascade("P4", 613, 9);
    } catch (...) {
        ShowText("error in sub TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt_Timer", vbOKOnly);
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
        if (gbooClmtrHookedUp)
            caption += "          The Attached Colorimeter is " + gstrStartupString.mid(0, 7) + " SN: "
                       + gstrStartupString.mid(7, 9);
        else
            caption += "          Colorimeter Not Attached Yet. ";
        MainForm().setWindowTitle(caption);
    } catch (...) {
        ShowText("error in subroutine AddNoteToMainFormCaption", vbOKOnly);
    }
}
