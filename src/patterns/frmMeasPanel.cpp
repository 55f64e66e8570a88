// The test panel: loading and unloading, the reading, the colour buttons and sliders,
// the panel's own colour, the size toggle and the menus.
#include "patterns/frmMeasPanel.h"

#include "link/FormMyMessageBox.h"
#include "link/modHeadReadings.h"
#include "link/modParse_xyy.h"
#include "link/modSliderCalc.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "mainwindow/frmExplaination.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/AppVersion.h"
#include "platform/CaughtReason.h"

#include <QLocale>
#include <QPainter>
#include <cmath>
#include <stdexcept>

#include "gamma/frmMeasGamma.h"

namespace {
// The one open panel, set by Form_Load and cleared by Form_Unload or the destructor. Each static
// entry point below does nothing while it is null.
frmMeasPanel* g_instance = nullptr;

// A read-out in the user's number format; a value that is not a number shows "---".
QString PanelText(double value, int decimals, const QString& tail = {})
{
    // NaN and infinity show as "---". Anything else is printed in the user's locale with a fixed
    // number of decimals, so 0.31271 with 4 decimals becomes "0.3127" (or "0,3127"), followed by
    // the tail.
    if (!std::isfinite(value))
        return QStringLiteral("---");
    return QLocale().toString(value, 'f', decimals) + tail;
}
} // namespace

frmMeasPanel* frmMeasPanel::Instance() { return g_instance; }

// Only the first call builds a window. WA_DeleteOnClose makes closing delete it, and Form_Load
// runs before centring. Later calls just bring the existing one forward.
void frmMeasPanel::Show()
{
    if (!g_instance) {
        auto* w = new frmMeasPanel;
        w->setAttribute(Qt::WA_DeleteOnClose);
        g_instance = w;
        w->Form_Load();
        CentreOnScreen(*w);
    }
    g_instance->show();
    g_instance->raise();
    g_instance->activateWindow();
}

// An existing modeless panel is hidden and handed to RunModal rather than a second panel being
// made.
void frmMeasPanel::ShowModal()
{
    if (!g_instance) {
        ShowNewModal(g_instance);
        return;
    }
    // Opened modeless before: it turns modal over the window that asked, until closed.
    frmMeasPanel* open = g_instance;
    open->hide();
    RunModal(*open);
}

// With a window, close leads to the unload work. Without one, only the flags are reset; test mode
// 2 is the one that hides the Delta E button.
void frmMeasPanel::Unload()
{
    if (g_instance) {
        g_instance->close();
        return;
    }
    // The flags alone, as a caller may have set them without a window.
    gbooFrmMeasPanelIsOpen = false;
    geMeasPanelTestMode = 2;
}

frmMeasPanel::frmMeasPanel(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinMaxButtonsHint);
    using F = frmMeasPanel;
    // The table is local to the constructor, so each lambda captures its levels by value rather
    // than pointing into the array.
    const struct {
        QPushButton* button;
        int r, g, b;
    } colours[] = {
        {btnBlack, 0, 0, 0},     {btnRed, 255, 0, 0},       {btnGreen, 0, 255, 0},
        {btnBlue, 0, 0, 255},    {btnGrey, 128, 128, 128},  {btnWhite, 255, 255, 255},
    };
    for (const auto& c : colours)
        connect(c.button, &QPushButton::clicked, this,
                Trapped(c.button->objectName() + "_Click", [r = c.r, g = c.g, b = c.b] { SetVideoColor(r, g, b); }));
    // Each member handler runs inside Trapped under its event's name, as the slider connections
    // below do too.
    auto onClick = [this](QAbstractButton* b, const char* name, void (F::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, Trapped(name, [this, handler] { (this->*handler)(); }));
    };
    onClick(btn, "btn_Click", &F::btn_Click);
    onClick(btnBeginDeltaE_test, "btnBeginDeltaE_test_Click", &F::btnBeginDeltaE_test_Click);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    auto onMenu = [this](QAction* a, const char* name, void (F::*handler)()) {
        connect(a, &QAction::triggered, this, Trapped(name, [this, handler] { (this->*handler)(); }));
    };
    onMenu(mnuVidGenSetup, "mnuVidGenSetup_Click", &F::mnuVidGenSetup_Click);
    onMenu(mnuVozEzizoLCDTest, "mnuVozEzizoLCDTest_Click", &F::mnuVozEzizoLCDTest_Click);
    onMenu(mnuVistaDeltaE_TestExplained, "mnuVistaDeltaE_TestExplained_Click", &F::mnuVistaDeltaE_TestExplained_Click);
    // A scroll bar's valueChanged covers both its _Change and its _Scroll.
    for (QScrollBar* s : {scrollRed, scrollGreen, scrollBlue})
        connect(s, &QScrollBar::valueChanged, this,
                Trapped(s->objectName() + "_Change", [this] { scrollRGB_Change(); }));
    // The white slider drives all three channels with one value.
    connect(scrollWhite, &QScrollBar::valueChanged, this, Trapped("scrollWhite_Change", [this] { scrollWhite_Change(); }));
}

// m_loaded stops Form_Unload from running a second time when a close has already done the unload
// work.
frmMeasPanel::~frmMeasPanel()
{
    if (m_loaded)
        Form_Unload();
    if (g_instance == this)
        g_instance = nullptr;
}

void frmMeasPanel::Form_Load()
{
    // g_instance is set here too, so a panel built by another path is registered as the open one.
    MarkLoaded();
    m_loaded = true;
    g_instance = this;
    gbooFrmMeasPanelIsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    lngDeltaE_PatchNo = 0;
    ShowTestPanelCaption();
    // This is read before MeasureButtonActivated below, so it records whether measuring was
    // already on before the panel opened. Form_Unload relies on it.
    booWasMeasuringAtOpen = gbooContinuousMeasure;
    // Before any status line exists the menu keeps its own caption.
    if (!gstrVideoControlStatus.isEmpty())
        mnuVidGenSetup->setText(gstrVideoControlStatus);
    ShowXyUvLabels();
    MainForm().MeasureButtonActivated();
    SetVideoColor(255, 255, 255);
    // The size at load is the small size. btn_Click returns to it, and large is 1.5 times it, e.g.
    // 400×300 becomes 600×450.
    intSmallPanelHeight = height();
    intSmallPanelWidth = width();
    FormLoadCommonHook();
    // Slider events are switched on only now, so slider values set during loading send no colour
    // to the video source.
    booSliderEventsOn = true;
    ShowTdriveTexts();
}

void frmMeasPanel::Form_Unload()
{
    // This is cleared first, so the destructor does not repeat the unload.
    m_loaded = false;
    lngDeltaE_PatchNo = 0;
    // Measuring the panel started stops with it; measuring that ran before goes on.
    if (!booWasMeasuringAtOpen)
        MainForm().TurnOffMeasurementProcess();
    if (gbooFrmMeasGammaOpen)
        frmMeasGamma::ResetVideoLevelsAfterClosingMeasPanel();
    // Mode 2 is restored so the next opening starts with the Delta E button hidden.
    geMeasPanelTestMode = 2;
    gbooFrmMeasPanelIsOpen = false;
    // Gone for every caller now, though the window object goes a moment later.
    if (g_instance == this)
        g_instance = nullptr;
}

void frmMeasPanel::ShowTestPanelCaption()
{
    QString caption = CaptionWithVersion("Test Panel");
    // Mode 2 hides the test button. Mode 1 shows it and names the test in the caption. Any other
    // mode shows the button under the plain caption.
    if (geMeasPanelTestMode == 2) {
        btnBeginDeltaE_test->hide();
    } else {
        btnBeginDeltaE_test->show();
        if (geMeasPanelTestMode == 1)
            caption += "   VozEzizo Delta E  Display Patch Test";
    }
    setWindowTitle(caption);
}

// ---- what the other windows call ----

void frmMeasPanel::Print_xyY_To_MeasPanel()
{
    if (!g_instance)
        return;
    try {
        g_instance->ShowReading();
        // DeltaE_Step runs only for a fresh head reading, so a redisplay never advances the patch
        // count.
        if (gbooShownIsNewHeadReading)   // a redisplay is no reading of the patch
            g_instance->DeltaE_Step();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine Print_xyY_To_MeasPanel"), vbOKOnly);
    }
}

void frmMeasPanel::ShowReading()
{
    // Mode 0 shows x, y and mode 1 shows u', v'. Any other mode leaves both boxes as they were.
    if (geCurrentCIExy_uv_ab_graph_mode == 0) {
        txt_x->setText(PanelText(gsin_cor_x, 4));
        txt_y->setText(PanelText(gsin_cor_y, 4));
    } else if (geCurrentCIExy_uv_ab_graph_mode == 1) {
        txt_x->setText(PanelText(gsin_cor_u, 4));
        txt_y->setText(PanelText(gsin_cor_v, 4));
    }
    // Y in the unit the main window shows, named.
    txt_L->setText(PanelText(ShownLuminance(gsin_cor_L), 4, ' ' + ShownLuminanceUnit()));
    const QString pct = QStringLiteral("%  ");
    txt_R->setText(PanelText(gdouRpercent, 1, pct));
    txt_G->setText(PanelText(gdouGpercent, 1, pct));
    txt_B->setText(PanelText(gdouBpercent, 1, pct));
}

void frmMeasPanel::InitializeTdriveTextsOnFrmMeasPanel()
{
    if (g_instance)
        g_instance->ShowTdriveTexts();
}

void frmMeasPanel::ShowTdriveTexts()
{
    // The Westar level boxes and their label are visible only when the video source is 17.
    const bool westar = geVideoSource == 17;
    for (QWidget* w : std::initializer_list<QWidget*>{textRedWestar, textGreenWestar, textBlueWestar, lblTdrive})
        w->setVisible(westar);
}

void frmMeasPanel::Set_xyuv_labels()
{
    if (g_instance)
        g_instance->ShowXyUvLabels();
}

void frmMeasPanel::ShowXyUvLabels()
{
    if (geCurrentCIExy_uv_ab_graph_mode == 0) {
        lbl_xu->setText("x");
        lbl_yv->setText("y");
    } else if (geCurrentCIExy_uv_ab_graph_mode == 1) {
        lbl_xu->setText("u'");
        lbl_yv->setText("v'");
    }
}

void frmMeasPanel::SetColorOfMeasPanel(int red, int green, int blue)
{
    if (g_instance)
        g_instance->ShowColor(red, green, blue);
}

void frmMeasPanel::ShowColor(int red, int green, int blue)
{
    // Events stay off while the sliders are moved, so their valueChanged does not call
    // SetVideoColor again and feed back into this method.
    booSliderEventsOn = false;
    scrollRed->setValue(red);
    scrollGreen->setValue(green);
    scrollBlue->setValue(blue);
    // The white slider follows only when the three levels are equal, e.g. 128,128,128 but not
    // 128,128,0.
    if (red == green && green == blue)
        scrollWhite->setValue(red);
    booSliderEventsOn = true;

    // QColor needs 0..255, so the background is clamped, while the level boxes show the values as
    // given.
    m_backColor = QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
    update();
    // DeltaE_Step records these levels as the measured patch, so a slider moved mid-patch is what
    // gets saved.
    m_shownLevels = {red, green, blue};
    txtRed->setText(QString::number(red));
    txtGreen->setText(QString::number(green));
    txtBlue->setText(QString::number(blue));
    // The levels are scaled to the source's own range in 64 bits to avoid overflow. With
    // giMaxVideoLevel 1000, red 128 gives 128*1000/256 = 500.
    if (geVideoSource == 17)
        ShowWestarLevels(int(qint64(red) * giMaxVideoLevel / 256), int(qint64(green) * giMaxVideoLevel / 256),
                         int(qint64(blue) * giMaxVideoLevel / 256));

    // The chroma message is left untouched unless the comm port is open or the source is 1.
    if (!gbooVPGCommPortOpen && geVideoSource != 1)
        return;
    if (geVideoSource != 14) {
        TextChromaMeasPanelMsg->hide();
        return;
    }
    // Patterns 3 and 4 always get the warning. A grey hides it. Two or more non-zero channels that
    // are not grey, such as 255,255,0, get the limit message. A single channel such as 255,0,0
    // hides it.
    if (geChromaPattern == 3 || geChromaPattern == 4) {
        TextChromaMeasPanelMsg->setText("No Color Adjustment for this Chroma Pattern.");
        TextChromaMeasPanelMsg->show();
    } else if (red == green && green == blue) {
        TextChromaMeasPanelMsg->hide();
    } else if ((red > 0) + (green > 0) + (blue > 0) >= 2) {
        TextChromaMeasPanelMsg->setText("Chroma Color Limited to greyscale plus RGB toggle.");
        TextChromaMeasPanelMsg->show();
    } else {
        TextChromaMeasPanelMsg->hide();
    }
}

void frmMeasPanel::ShowWestarLevels(int red, int green, int blue)
{
    if (!g_instance)
        return;
    g_instance->textRedWestar->setText(QString::number(red));
    g_instance->textGreenWestar->setText(QString::number(green));
    g_instance->textBlueWestar->setText(QString::number(blue));
}

void frmMeasPanel::SetVidGenSetupCaption(const QString& status)
{
    if (g_instance)
        g_instance->mnuVidGenSetup->setText(status);
}

// ---- controls ----

void frmMeasPanel::scrollRGB_Change()
{
    if (booSliderEventsOn)
        SetVideoColor(scrollRed->value(), scrollGreen->value(), scrollBlue->value());
}

void frmMeasPanel::scrollWhite_Change()
{
    if (booSliderEventsOn)
        SetVideoColor(scrollWhite->value(), scrollWhite->value(), scrollWhite->value());
}

void frmMeasPanel::btn_Click()
{
    // The window returns to normal first, since resizing a minimised or maximised window would not
    // give the intended size.
    if (isMinimized() || isMaximized())
        showNormal();
    if (booLargePanel) {
        resize(intSmallPanelWidth, intSmallPanelHeight);
        btn->setText("Large Panel");
        booLargePanel = false;
    } else {
        // Large is 1.5 times the recorded small size, rounded to whole pixels.
        resize(int(std::lround(intSmallPanelWidth * 1.5)), int(std::lround(intSmallPanelHeight * 1.5)));
        btn->setText("Small Panel");
        booLargePanel = true;
    }
}

void frmMeasPanel::Form_Resize()
{
    // The menu bar is stretched to full width and Frame1 is centred across it. At width 600 with a
    // 400-wide frame, the frame sits at x = 100.
    menuBar->setGeometry(0, 0, width(), menuBar->height());
    Frame1->move((width() - Frame1->width()) / 2, Frame1->y());
}

void frmMeasPanel::resizeEvent(QResizeEvent* e)
{
    UnloadOnCloseDialog::resizeEvent(e);
    Form_Resize();
}

void frmMeasPanel::paintEvent(QPaintEvent* e)
{
    // The background colour chosen in ShowColor is filled before the base class paints.
    QPainter(this).fillRect(rect(), m_backColor);
    UnloadOnCloseDialog::paintEvent(e);
}

void frmMeasPanel::mnuVidGenSetup_Click() { ShowVidPatGenCommSetupForm(); }

void frmMeasPanel::mnuVozEzizoLCDTest_Click()
{
    // The mode is set before the caption is refreshed, so the caption names the test and the
    // button shows. The test then starts straight away.
    geMeasPanelTestMode = 1;
    ShowTestPanelCaption();
    StartDeltaE_Test();
}

void frmMeasPanel::mnuVistaDeltaE_TestExplained_Click()
{
    geExplainationText = ExplainVozEzizoDeltaE;
    frmExplaination::ShowModal();
}
