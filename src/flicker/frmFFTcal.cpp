/*
 * Runs the factory flicker calibration session. Loading the window switches on calibration input
 * and calibration mode, selects the 256-sample speed with smoothing and the cosine window off on
 * the main window, chooses the dB view with the correction ratios in use, and resets the PC-side
 * ratio tables. The buttons either forward to main-window options or call the routines that run
 * the stream and read ratios from, or store them to, the head. The window is reached through
 * g_instance, which is set while it is loaded and cleared on unload.
 */
#include "flicker/frmFFTcal.h"

#include "flicker/modFFT_run.h"
#include "flicker/modFFTcal.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/Controls.h"

#include <QComboBox>
#include <QRadioButton>

namespace {
// The loaded window, or nullptr; Instance returns it so other code can reach the range boxes and
// the option buttons.
frmFFTcal* g_instance = nullptr;
} // namespace

frmFFTcal* frmFFTcal::Instance() { return g_instance; }

void frmFFTcal::ShowModal()
{
    // The window lives on this stack frame for the modal run, so g_instance is cleared once
    // RunModal returns and never outlives it.
    frmFFTcal w;
    g_instance = &w;
    w.Form_Load();
    RunModal(w);
    g_instance = nullptr;
}

frmFFTcal::frmFFTcal(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    // One row per push button: the button, the name its failures are trapped under, and the member
    // it runs.
    const struct {
        QAbstractButton* button;
        const char* name;
        void (frmFFTcal::*handler)();
    } buttons[] = {
        {btnEraseFFTCalMatrices, "btnEraseFFTCalMatrices_Click", &frmFFTcal::btnEraseFFTCalMatrices_Click},
        {btnPercent, "btnPercent_Click", &frmFFTcal::btnPercent_Click},
        {btn_dB, "btn_dB_Click", &frmFFTcal::btn_dB_Click},
        {StartFFTbtn, "StartFFTbtn_Click", &frmFFTcal::StartFFTbtn_Click},
        {btnStopFFT, "btnStopFFT_Click", &frmFFTcal::btnStopFFT_Click},
        {btnGetRatiosFromHead, "btnGetRatiosFromHead_Click", &frmFFTcal::btnGetRatiosFromHead_Click},
        {btnWhatIsUseFlicker, "btnWhatIsUseFlicker_Click", &frmFFTcal::btnWhatIsUseFlicker_Click},
        {btnGrabFlickCal, "btnGrabFlickCal_Click", &frmFFTcal::btnGrabFlickCal_Click},
        {btnStoreAllRatios, "btnStoreAllRatios_Click", &frmFFTcal::btnStoreAllRatios_Click},
    };
    for (const auto& b : buttons) {
        // The member pointer is copied so the lambda captures it by value; the loop's reference
        // would not outlive the constructor.
        auto handler = b.handler;
        connect(b.button, &QAbstractButton::clicked, this, Trapped(b.name, [this, handler] { (this->*handler)(); }));
    }
    connect(btnUseFlickerCal, &QRadioButton::clicked, this,
            Trapped("btnUseFlickerCal_Click", [] { gbooUseFlickerCal = true; }));
    connect(btnNoFlickCorrection, &QRadioButton::clicked, this,
            Trapped("btnNoFlickCorrection_Click", [] { gbooUseFlickerCal = false; }));
}

frmFFTcal::~frmFFTcal()
{
    // Only the window that is still the loaded one resets the calibration flags on the way out.
    if (g_instance == this)
        Form_Unload();
}

void frmFFTcal::Form_Load()
{
    MarkLoaded();
    g_instance = this;
    gbooCalSignalInput = true;
    afrmMain& f = MainForm();
    // The option whose sample size is 256; selecting it runs the main window's own speed click
    // with that index.
    const int speed = FlickerSpeedOption(256);
    SelectOption(f.btnMainFFT_speed[speed], [speed] { btnMainFFT_speed_Click(speed); });
    SelectOption(f.btnMainFFT_SmoothingOff, btnMainFFT_SmoothingOff_Click);
    SelectOption(f.btnMainFFT_CosineOff, btnMainFFT_CosineOff_Click);
    setWindowIcon(f.windowIcon());
    setWindowTitle(CaptionWithVersion("Flicker Calibration"));
    gbooFFTcalModeRunning = true;
    SelectDbViewAndUseCalRatio();
    // Each session starts from neutral tables, so ratios from an earlier session are never stored
    // by mistake.
    EraseFFTCalArraysInPC();
    PlaceBesideMainWindow();
}

void frmFFTcal::Form_Unload()
{
    gbooFFTcalModeRunning = false;
    gbooCalSignalInput = false;
    if (g_instance == this)
        g_instance = nullptr;
}

void frmFFTcal::PlaceBesideMainWindow()
{
    // To the right of the main window when the screen has room, else over its right edge.
    const QRect main = MainForm().frameGeometry();
    QRect area = main;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Example: main right edge at 999, screen right at 1919, width 400 gives min(1000, 1519) =
    // 1000, beside it; with main right at 1700 it is min(1701, 1519) = 1519, overlapping the main
    // window's right edge.
    const int x = std::min(main.right() + 1, area.right() - width());
    move(std::max(area.left(), x), std::max(area.top(), main.top()));
}

void frmFFTcal::EraseFFTCalArraysInPC()
{
    gintFlickerRangeLastUsed[0] = 100;
    // Entries 1..kFFTCalTop of every group in the first set become 1; entry 0 is left as it is.
    for (FFTCalTable& group : gdouFFTCalRangeArray[0])
        for (int k = 1; k <= kFFTCalTop; ++k)
            group[k] = 1.0;
    gbooFFT_CalArraysLoaded = false;
    gbooGotFlickerCalRange2 = gbooGotFlickerCalRange4 = gbooGotFlickerCalRange6 = false;
    txtGotRange2->setText("erased 2");
    txtGotRange4->setText("erased 4");
    txtGotRange6->setText("erased 6");
}

void frmFFTcal::SelectUseFlickerCal(bool on)
{
    (on ? btnUseFlickerCal : btnNoFlickCorrection)->setChecked(true);
    gbooUseFlickerCal = on;
}

void frmFFTcal::SelectDbViewAndUseCalRatio()
{
    geFFT_DisplayMode = 1;
    SelectUseFlickerCal(true);
}

void frmFFTcal::ShowGotRange(int range)
{
    // Any range other than 2 or 4 is shown in the box of range 6.
    QLineEdit* box = range == 2 ? txtGotRange2 : range == 4 ? txtGotRange4 : txtGotRange6;
    box->setText("got range " + QString::number(range));
}

void frmFFTcal::btnEraseFFTCalMatrices_Click() { EraseFFTCalArraysInPC(); }

void frmFFTcal::btnPercent_Click()
{
    afrmMain& f = MainForm();
    f.btnPercent->setChecked(true);
    ::btnPercent_Click();
    f.CbxPercent->setCurrentIndex(4);   // "100%"
}

void frmFFTcal::btn_dB_Click()
{
    MainForm().btn_dB->setChecked(true);
    ::btn_dB_Click();
}

void frmFFTcal::StartFFTbtn_Click()
{
    gbooFFTcalModeRunning = true;
    ReRunFFT_or_Signal_if_No_QV_and_If_ArraysLoaded_OtherwiseGetFFT_Array();
}

void frmFFTcal::btnStopFFT_Click() { MainForm().TurnOffMeasurementProcess(); }
void frmFFTcal::btnGetRatiosFromHead_Click() { RequestFFTRatiosFromHead(); }
void frmFFTcal::btnWhatIsUseFlicker_Click() { txt_gbooUseFlicker->setText(gbooUseFlickerCal ? "true" : "false"); }

// Correction goes off first, then the percent view; the grab is asked for only when both have
// taken, so a percent click that left another display mode asks for nothing.
void frmFFTcal::btnGrabFlickCal_Click()
{
    if (gbooUseFlickerCal)
        SelectUseFlickerCal(false);
    if (geFFT_DisplayMode != 0) {
        MainForm().btnPercent->setChecked(true);
        ::btnPercent_Click();
    }
    if (!gbooUseFlickerCal && geFFT_DisplayMode == 0)
        gbooGrabOneFlickerCalRatio = true;
}

void frmFFTcal::btnStoreAllRatios_Click() { StoreAllFlickerCalRatiosToHead(); }
