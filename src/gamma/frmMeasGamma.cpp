// The gamma window: loading and unloading, captions by test mode, the calls other windows
// make, the menus and the size rules of each view.
#include "gamma/frmMeasGamma.h"

#include "colour/modDrawCIE.h"
#include "colour/modGammaCode.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "mainwindow/frmExplaination.h"
#include "patterns/frmMeasPanel.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/AppVersion.h"
#include "platform/CaughtReason.h"
#include "platform/Controls.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

namespace {
frmMeasGamma* g_instance = nullptr;

// A box's captions show and hide with the box: none stands beside a box that is hidden.
class CaptionsFollowBox : public QObject {
public:
    CaptionsFollowBox(QWidget* box, QList<QWidget*> captions) : QObject(box), m_captions(std::move(captions))
    {
        box->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            for (QWidget* c : std::as_const(m_captions))
                c->setVisible(event->type() == QEvent::ShowToParent);
        return false;
    }

private:
    QList<QWidget*> m_captions;
};
const QString kSection = QStringLiteral("Settings");

struct ModeTexts {
    const char* title;
    const char* target;
    const char* setupMenu;
    const char* setupFrame;
    const char* run;
    const char* stop;
    const char* help;
    const char* help2;
};
// Captions by test mode: 0 gamma, 1 intensity, 2 gamut.
constexpr ModeTexts kModeTexts[3] = {
    {"  Gamma Measurement", "Gamma Target", "Gamma Test Setup", "Gamma Test Setup", "Run Gamma Test",
     "Stop Running Gamma Test", "Gamma Help", "Gamma Information"},
    {"  Intensity Test", "Intensity Target", "Intensity Test Setup", "Gamma Test Setup", "Run Gamma Test",
     "Stop Running Gamma Test", "Gamma Help", "Gamma Information"},
    {"  Gamut Measurement", "Gamut Target", "Gamut Test Setup", "Gamut Test Setup", "Run Gamut Test",
     "Stop Running Gamut Test", "Gamut Help", "Gamut Information"},
};

const ModeTexts& TextsOfMode()
{
    return kModeTexts[geGammaTestMode >= 0 && geGammaTestMode <= 2 ? geGammaTestMode : 0];
}

} // namespace

frmMeasGamma* frmMeasGamma::Instance() { return g_instance; }

void frmMeasGamma::ShowModal() { ShowNewModal(g_instance); }

frmMeasGamma::frmMeasGamma(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    m_whiteYBoxTop = textGammaY->y();
    m_whiteYLabelDrop = labelY->y() - textGammaY->y();
    m_logLeft = lstGammaData->x();
    m_saveButtonDx = btnSaveToText->x() - btnPrintData->x();
    setWindowFlags(kWindowWithoutMinMax | Qt::WindowMaximizeButtonHint);
    btnSetColor = {btnSetColor_0, btnSetColor_1, btnSetColor_2, btnSetColor_3, btnSetColor_4};
    btnAddedPause = {btnAddedPause_0, btnAddedPause_1, btnAddedPause_2,
                     btnAddedPause_3, btnAddedPause_4, btnAddedPause_5};
    ConnectControls();
    new CaptionsFollowBox(textGammaVidCntThreshold, {Label20, Label18});
    new CaptionsFollowBox(textUserGraphNotes, {Label15});
    // A run measures the target: a data log over it goes first.
    connect(btnRunGammaRGBW, &QPushButton::pressed, this, &frmMeasGamma::CloseDataLogOverTarget);
    connect(mnuRunGammaTest, &QAction::triggered, this, &frmMeasGamma::CloseDataLogOverTarget);
    ConnectSetupControls();
    ConnectIntensityControls();
    SetupGraphOutput();
}

frmMeasGamma::~frmMeasGamma()
{
    if (m_loaded)
        Form_Unload();
    if (g_instance == this)
        g_instance = nullptr;
}

void frmMeasGamma::ConnectControls()
{
    using F = frmMeasGamma;
    auto onClick = [this](QAbstractButton* b, const char* name, void (F::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, Trapped(name, [this, handler] { (this->*handler)(); }));
    };
    auto onMenu = [this](QAction* a, const char* name, std::function<void()> handler) {
        connect(a, &QAction::triggered, this, Trapped(name, std::move(handler)));
    };
    onClick(btnRunGammaRGBW, "btnRunGammaRGBW_Click", &F::btnRunGammaRGBW_Click);
    onClick(btnStopGammaTest, "btnStopGammaTest_Click", &F::StopGammaTest);
    onClick(btnTestGamma, "btnTestGamma_Click", &F::btnTestGamma_Click);
    onClick(btnNTSC_Compare, "btnNTSC_Compare_Click", &F::btnNTSC_Compare_Click);
    onClick(btnMakeLarge, "btnMakeLarge_Click", &F::ShowLargeTestTarget);
    onClick(btnShowData, "btnShowData_Click", &F::btnShowData_Click);
    onClick(btnCloseGraph, "btnCloseGraph_Click", &F::btnCloseGraph_Click);
    onClick(btnPrintData, "btnPrintData_Click", &F::PrintGammaDataLog);
    onClick(btnSaveToText, "btnSaveToText_Click", &F::btnSaveToText_Click);
    onClick(btnRecallGammaFile, "btnRecallGammaFile_Click", &F::btnRecallGammaFile_Click);
    onClick(btnSaveToExcel, "btnSaveToExcel_Click", &F::btnSaveToExcel_Click);
    onClick(btnShowGammaAnd_xyGraph, "btnShowGammaAnd_xyGraph_Click", &F::ShowYandxyGraphs);
    onClick(btnShowLogYandGamma, "btnShowLogYandGamma_Click", &F::ShowLogYandGammaGraphs);
    onClick(btnShowGammaAndDeltaY, "btnShowGammaAndDeltaY_Click", &F::ShowGammaAndDeltaYGraphs);
    onClick(btnShowGammaAndDeltaYpercent, "btnShowGammaAndDeltaYpercent_Click", &F::ShowGammaAndDeltaYpercentGraphs);
    onClick(btnShowNTSC_RGB_graph, "btnShowNTSC_RGB_graph_Click", &F::ShowGamutChartView);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    for (int i = 0; i < int(btnSetColor.size()); ++i) {
        connect(btnSetColor[i], &QAbstractButton::clicked, this, Trapped("btnSetColor_Click", [this, i] {
                    if (!m_colorButtonsLocked)
                        btnSetColor_Click(i);
                }));
    }
    // The bar's handler runs on a real change only; a level set again is applied by hand.
    connect(scrollWhite, &QScrollBar::valueChanged, this,
            TrapFailures("Cannot show that video value for this gamut test type.", [this] { scrollWhite_Change(); }));
    connect(textUserGraphNotes, &QLineEdit::textChanged, this,
            [this](const QString& text) { strUserGraphNotes = text; });

    onMenu(mnuPrintGammaData, "mnuPrintGammaData_Click", [this] { PrintGammaDataLog(); });
    onMenu(mnuPrintGammaGraph, "mnuPrintGammaGraph_Click", [this] { PrintGammaGraph(m_eGammaView); });
    onMenu(mnuCloseGraph, "mnuCloseGraph_Click", [this] { mnuCloseGraph_Click(); });
    onMenu(mnuRunGammaTest, "mnuRunGammaTest_Click", [this] { btnRunGammaRGBW_Click(); });
    onMenu(mnuStopGammaTest, "mnuStopGammaTest_Click", [this] { StopGammaTest(); });
    onMenu(mnuStopGammaTest2, "mnuStopGammaTest2_Click", [this] { StopGammaTest(); });
    onMenu(mnuVidGenSetup, "mnuVidGenSetup_Click", [this] { mnuVidGenSetup_Click(); });
    onMenu(mnuGammaSetup, "mnuGammaSetup_Click", [this] { mnuGammaSetup_Click(); });
    onMenu(mnuTestPanel, "mnuTestPanel_Click", [this] { mnuTestPanel_Click(); });
    onMenu(mnuGammaHelp2, "mnuGammaHelp2_Click", [this] { mnuGammaHelp2_Click(); });
}

// ---- loading and closing ----

void frmMeasGamma::Form_Load()
{
    MarkLoaded();
    m_loaded = true;
    g_instance = this;
    ShowRunOrStopOffered(false);
    m_eGammaView = 1;
    gbooFrmMeasGammaOpen = true;
    SetCIEChartSurface(kGammaChart, &picCIE2->Pic());
    lngCIE2PrintedWidth = 0;
    setWindowIcon(MainForm().windowIcon());
    try {
        ReadWindowSettings();
        btnTestGamma->setVisible(GetSettingBool(kSection, "menuItemSpecialTestFactoryCal_visible", false));
        UpdateGamutCompareReferenceAndCaption();
        textGammaVidCntThreshold->setText(QString::number(glngGammaThresholdVidCnt));

        // The left margin repeated on the right; below, the margin and room for the title.
        const double margin = LeftOf(btnRunGammaRGBW);
        const double width = LeftOf(frameGammaTarget) + WidthOf(frameGammaTarget) + margin;
        const double height = TopOf(frameGammaTarget) + HeightOf(frameGammaTarget) + margin + 700;
        SetWindowHeight(height);
        SetWindowWidth(width);
        geometryAtLoad = {WindowHeight(), width, LeftOf(frameGammaTarget), TopOf(frameGammaTarget),
                          HeightOf(frameGammaTarget), WidthOf(frameGammaTarget), HeightOf(picGammaTarget),
                          WidthOf(picGammaTarget), LeftOf(picGammaTarget), TopOf(picGammaTarget)};

        m_eGammaView = 1;
        if (!gstrVideoControlStatus.isEmpty())
            mnuVidGenSetup->setText(gstrVideoControlStatus);
        TellOpenFormsIfInternalVideo();

        iGammaTestColor = 0;
        SelectOption(btnSetColor[0], [this] { btnSetColor_Click(0); });
        ClearGammaYArrays();
        UnlockColorButtons();
        glngGammaStepsInData = glngNumberOfGammaSteps;
        SelectOption(btnSetColor[0], [this] { btnSetColor_Click(0); });
        InitializeScrollBarOnFrmGammaMeas();

        if (geGammaTestMode == 2) {
            lngSavedGammaStepsInData = glngGammaStepsInData;
            lngSavedNumberOfGammaSteps = glngNumberOfGammaSteps;
            lngSavedTestType = geGammaRunAndGraph4ColorsOrWhiteAndRGBpct;
            glngGammaStepsInData = 1;
            glngNumberOfGammaSteps = 1;
            geGammaRunAndGraph4ColorsOrWhiteAndRGBpct = 1;
        }
        SetCaptionsByMode();
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine frmMeasGamma.Form_Load"), vbOKOnly);
    }
}

void frmMeasGamma::ReadWindowSettings()
{
    // A stored text that is not a value of its type reads as the key's default.
    glngGammaThresholdVidCnt = GetSettingLong(kSection, "GammaThresholdVidCnt", 1);
    iAddedGammaTestStabilityPause = GetSettingInt(kSection, "AddedGammaTestStabilityPause", 0);
    SelectBooleanOption(btnShowPct, btnHidePct, GetSettingBool(kSection, "gbooShowRGBpercentInGammaList", false),
                        gbooShowRGBpercentInGammaList);
    SelectBooleanOption(btnMakeTargetLarge, btnMakeTargetNormal,
                        GetSettingBool(kSection, "gbooMakeGammaTargetLarge", false), gbooMakeGammaTargetLarge);
    geGammaRunAndGraph4ColorsOrWhiteAndRGBpct = GetSettingLong(kSection, "geGammaRunAndGraph4ColorsOrWhiteAndRGBpct", 1);
    SelectTestTypeOption(geGammaRunAndGraph4ColorsOrWhiteAndRGBpct);
    SelectBooleanOption(btnGammaTestStepsEven, btnGammaTestStepsOdd,
                        GetSettingBool(kSection, "gbooGammaTestStepsEven", true), gbooGammaTestStepsEven);
    gbooQuickGammaView = GetSettingBool(kSection, "gbooQuickGammaView", false);
    SelectBooleanOption(btnPrintTc_duv, btnNoPrintTc_duv, GetSettingBool(kSection, "gbooPrintTc_duvInGammaData", false),
                        gbooPrintTc_duvInGammaData);
}

void frmMeasGamma::SetCaptionsByMode()
{
    const ModeTexts& t = TextsOfMode();
    setWindowTitle(CaptionWithVersion(" " + gstrProductName + t.title));
    frameGammaTarget->setTitle(t.target);
    mnuGammaSetup->setText(t.setupMenu);
    frameGammaSetup->setTitle(t.setupFrame);
    btnRunGammaRGBW->setText(t.run);
    mnuRunGammaTest->setText(t.run);
    mnuStopGammaTest->setText(t.stop);
    mnuStopGammaTest2->setText(t.stop);
    mnuGammaHelp->setTitle(t.help);
    mnuGammaHelp2->setText(t.help2);
    const bool gamut = geGammaTestMode == 2;
    if (gamut) {
        for (QWidget* w : {static_cast<QWidget*>(Label20), static_cast<QWidget*>(Label18),
                           static_cast<QWidget*>(textGammaVidCntThreshold)})
            w->hide();
    }
    for (QWidget* w : {FrameNumberOfGammaTestSteps, FrameThreshold, FrameTestAllColors, FrameGammaSpec,
                       FrameQuickGammaSee})
        w->setVisible(!gamut);
}

void frmMeasGamma::Form_Unload()
{
    m_loaded = false;
    m_eGammaView = 1;
    gbooFrmMeasGammaOpen = false;
    SetCIEChartSurface(kGammaChart, nullptr);
    booGammaTestRunning = false;
    if (geGammaTestMode == 2) {
        glngGammaStepsInData = lngSavedGammaStepsInData;
        glngNumberOfGammaSteps = lngSavedNumberOfGammaSteps;
        geGammaRunAndGraph4ColorsOrWhiteAndRGBpct = lngSavedTestType;
    }
    WriteUnloadSettings();
    if (gbooFrmVidPatGenCommSetupIsOpen) {
        if (frmVidPatGenCommSetup* setup = frmVidPatGenCommSetup::Instance())
            setup->close();
    }
    MainForm().MeasureButtonActivated();
}

void frmMeasGamma::WriteUnloadSettings()
{
    SaveSetting(kSection, "AddedGammaTestStabilityPause", QString::number(iAddedGammaTestStabilityPause));
    SaveSetting(kSection, "gbooShowRGBpercentInGammaList", BoolText(gbooShowRGBpercentInGammaList));
    SaveSetting(kSection, "gbooMakeGammaTargetLarge", BoolText(gbooMakeGammaTargetLarge));
    SaveSetting(kSection, "geGammaRunAndGraph4ColorsOrWhiteAndRGBpct",
                QString::number(geGammaRunAndGraph4ColorsOrWhiteAndRGBpct));
    SaveSetting(kSection, "gbooGammaTestStepsEven", BoolText(gbooGammaTestStepsEven));
    SaveSetting(kSection, "gbooPrintTc_duvInGammaData", BoolText(gbooPrintTc_duvInGammaData));
    SaveSetting(kSection, "geNTSC_EBU_GamutCompare", QString::number(geNTSC_EBU_GamutCompare));
}

// ---- called from other windows ----

void frmMeasGamma::SetVidGenSetupCaption(const QString& status)
{
    if (g_instance)
        g_instance->mnuVidGenSetup->setText(status);
}

void frmMeasGamma::InitializeScrollBarOnFrmGammaMeas() { MakeVideoTargetVisibleOrNot(geVideoSource == 0); }

void frmMeasGamma::MakeVideoTargetVisibleOrNot(bool visible)
{
    frmMeasGamma* w = g_instance;
    if (!w)
        return;
    SetMaxVideoLevel();
    w->SetVideoScrollRange();
    w->frameGammaTarget->setVisible(visible);
    QFrame* notice = w->frameExternalVidSelected;
    const QRect target = w->frameGammaTarget->geometry();
    notice->move(target.left() + (target.width() - notice->width()) / 2,
                 target.top() + (target.height() - notice->height()) / 2);
    notice->setVisible(!visible);
    if (!visible)
        notice->raise();
    QFont font = w->labelExternalVidSelected->font();
    font.setPointSize(9);
    font.setBold(false);
    w->labelExternalVidSelected->setFont(font);
    w->labelExternalVidSelected->setText("Video Commands for the Test are being sent to the "
                                         + GetPatGenName(geVideoSource) + " Pattern Generator.");
}

void frmMeasGamma::ResetVideoLevelsAfterClosingMeasPanel()
{
    if (!g_instance)
        return;
    TrapFailures("Cannot show that video value for this gamut test type.",
                 [] { g_instance->scrollWhite_Change(); })();
}

// ---- menus ----

void frmMeasGamma::mnuGammaSetup_Click()
{
    booGammaTestRunning = false;   // a running test takes no further readings
    ShowRunOrStopOffered(false);
    if (geGammaTestMode == 1)
        ShowIntensitySetupFrame();
    else
        ShowGammaSetupFrame();
}

void frmMeasGamma::mnuTestPanel_Click()
{
    MainForm().MeasureButtonActivated();
    frmMeasPanel::ShowModal();
}

void frmMeasGamma::mnuGammaHelp2_Click()
{
    // The intensity test has no topic of its own: it shows the gamma text.
    geExplainationText = geGammaTestMode == 2 ? ExplainGamut : ExplainGamma;
    frmExplaination::ShowModal();
}

void frmMeasGamma::mnuVidGenSetup_Click() { ShowVidPatGenCommSetupForm(); }

void frmMeasGamma::mnuCloseGraph_Click()
{
    CloseGraphPanel();
    RestoreNormalWindowSize();
    RestoreTargetPosition();
}

// ---- sizes and views ----

// The size rules work on the window's inside: the size recorded at load, before the window
// has a frame, then means the same as every size set later, framed or not.
double frmMeasGamma::FrameWidthTwips() const { return (frameGeometry().width() - width()) * double(kTwipsPerPixel); }
double frmMeasGamma::FrameHeightTwips() const { return (frameGeometry().height() - height()) * double(kTwipsPerPixel); }
double frmMeasGamma::WindowWidth() const { return WidthOf(this) - FrameWidthTwips(); }
double frmMeasGamma::WindowHeight() const { return HeightOf(this) - FrameHeightTwips(); }
QRect frmMeasGamma::AvailableArea() const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}
double frmMeasGamma::AvailableWidth() const { return AvailableArea().width() * double(kTwipsPerPixel) - FrameWidthTwips(); }
double frmMeasGamma::AvailableHeight() const { return AvailableArea().height() * double(kTwipsPerPixel) - FrameHeightTwips(); }

void frmMeasGamma::KeepInsideAvailableArea()
{
    // The window's state cannot tell: without a window manager it says maximised while the
    // window keeps the size asked for. A window inside the area is never moved.
    const QRect area = AvailableArea();
    const QRect frame = frameGeometry();
    QPoint to = frame.topLeft();
    to.setX(std::max(area.left(), std::min(to.x(), area.right() + 1 - frame.width())));
    to.setY(std::max(area.top(), std::min(to.y(), area.bottom() + 1 - frame.height())));
    if (to != frame.topLeft())
        move(to);
}
double frmMeasGamma::ChartViewHeight() const
{
    // The square chart below the scroll bar, whole: the menu bar and the scroll bar's row lie
    // inside the window here, above the chart.
    // The left column beside the chart stays whole too, down to its Close button.
    const double column = (btnClose->geometry().bottom() + 1 + btnClose->height() / 2) * double(kTwipsPerPixel);
    const double whole = std::max({WidthOf(picCIE2) + HeightOf(frameVidSlider) + 500.0,
                                   double(TopOf(picCIE2) + WidthOf(picCIE2)), column});
    // Never past the screen: the chart is then made smaller to fit.
    return std::min(whole, AvailableHeight());
}

void frmMeasGamma::SetWindowWidth(double twips) { SetTwips(this, TwipsProp::Width, twips + FrameWidthTwips()); }
void frmMeasGamma::SetWindowHeight(double twips) { SetTwips(this, TwipsProp::Height, twips + FrameHeightTwips()); }

void frmMeasGamma::resizeEvent(QResizeEvent* e)
{
    UnloadOnCloseDialog::resizeEvent(e);
    menuBar->resize(width(), menuBar->height());
    if (!m_loaded || m_inResize)
        return;
    m_inResize = true;
    TrapFailures("error in sub Form_Resize", [this] { Form_Resize(); })();
    m_inResize = false;
}

void frmMeasGamma::Form_Resize()
{
    const double normalWidth = geometryAtLoad.windowWidth, normalHeight = geometryAtLoad.windowHeight;
    PlaceDataLog();
    switch (m_eGammaView) {
    case 0: {
        if (WindowHeight() < std::min(normalHeight, AvailableHeight()))
            SetWindowHeight(std::min(normalHeight, AvailableHeight()));
        if (m_logPlace == LogPlace::OverColumn)
            break;   // the window keeps its width: the log stands in the column
        if (WindowWidth() < std::min(normalWidth + 4000, WidestWindowWidth()))
            SetWindowWidth(std::min(normalWidth + 4000, WidestWindowWidth()));
        const double listWidth = WindowWidth() - LeftOf(lstGammaData) - 800;
        if (listWidth > 200)
            SetTwips(lstGammaData, TwipsProp::Width, listWidth);
        const double h = WindowHeight() - TopOf(lstGammaData) - 3.5 * HeightOf(btnPrintData);
        if (h > 200) {
            SetTwips(lstGammaData, TwipsProp::Height, h);
            for (QPushButton* b : {btnPrintData, btnSaveToText})
                SetTwips(b, TwipsProp::Top, TopOf(lstGammaData) + HeightOf(lstGammaData) + HeightOf(b) / 2);
        }
        StackLogButtonsWhereNarrow();
        break;
    }
    case 1: {
        // On a screen lower than the design the window ends at the work area's foot.
        const double fitting = std::min(normalHeight, AvailableHeight());
        if (float(WindowHeight()) != float(fitting))
            SetWindowHeight(fitting);
        if (float(WindowWidth()) != float(normalWidth))
            SetWindowWidth(normalWidth);
        // Twips round to whole pixels: what is left past the foot is taken off in pixels.
        if (const int past = frameGeometry().height() - AvailableArea().height(); past > 0)
            resize(width(), height() - past);
        break;
    }
    case 2: break;
    case 3: case 4: case 5: case 6: ShowTheGammaGraphs(); break;
    case 7:
        if (long(WindowWidth()) != lngCIE2DrawnWidth) {
            lngCIE2DrawnWidth = long(WindowWidth());
            if (WindowWidth() < normalWidth / 2) {
                SetWindowWidth(normalWidth / 2);
                return;
            }
            ShowCIE2Graph();
        }
        SetWindowHeight(ChartViewHeight());
        break;
    default: break;
    }
    if (m_eGammaView >= 3 && m_eGammaView <= 7) {
        SetTwips(btnCloseGraph, TwipsProp::Left, WindowWidth() - WidthOf(btnCloseGraph) - HeightOf(btnCloseGraph));
        SetTwips(btnCloseGraph, TwipsProp::Top, HeightOf(btnCloseGraph) / 2);
    }
    PlaceWhiteYBox();
}

double frmMeasGamma::WidestWindowWidth() const
{
    if (!booGammaTestRunning)
        return AvailableWidth();
    // Widened past the screen's edge the window would be moved, and the target with it.
    const QRect area = AvailableArea();
    const double toTheEdge = (area.right() + 1 - frameGeometry().left()) * double(kTwipsPerPixel) - FrameWidthTwips();
    return std::max(WindowWidth(), std::min(toTheEdge, AvailableWidth()));
}

frmMeasGamma::LogPlace frmMeasGamma::DataLogPlace() const
{
    if (m_eGammaView != 0)
        return LogPlace::Beside;
    // Narrower than this a log beside the target is not readable.
    const int least = 300;
    const int room = int(WidestWindowWidth() / kTwipsPerPixel) - m_logLeft - 800 / kTwipsPerPixel;
    if (room >= least)
        return LogPlace::Beside;
    return booGammaTestRunning ? LogPlace::OverColumn : LogPlace::OverTarget;
}

void frmMeasGamma::PlaceDataLog()
{
    const LogPlace place = DataLogPlace();
    if (place == m_logPlace) {
        if (place == LogPlace::OverColumn)
            PlaceDataLogOverColumn();
        return;
    }
    QWidget* const logAndButtons[] = {lstGammaData, btnPrintData, btnSaveToText};
    QWidget* const moved[] = {lstGammaData, btnPrintData, btnSaveToText, btnRecallGammaFile, btnSaveToExcel};
    // Back beside the target first.
    if (m_logPlace == LogPlace::OverColumn) {
        for (int i = 0; i < m_logBeside.size(); ++i)
            logAndButtons[i]->setGeometry(m_logBeside[i]);
    } else if (m_logPlace == LogPlace::OverTarget) {
        const int dx = m_logLeft - lstGammaData->x();
        for (QWidget* w : moved)
            w->move(w->x() + dx, w->y());
    }
    for (QWidget* w : std::as_const(m_hiddenForLog))
        w->show();
    m_hiddenForLog.clear();
    m_logPlace = place;
    auto hideForLog = [this](std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            if (!w->isHidden()) {
                w->hide();
                m_hiddenForLog.append(w);
            }
    };
    if (place == LogPlace::OverTarget) {
        const int dx = frameGammaTarget->x() - lstGammaData->x();
        for (QWidget* w : moved)
            w->move(w->x() + dx, w->y());
        hideForLog({frameGammaTarget, frameVidSlider, LabelVideoIntensityScroll, labelY, textGammaY});
    } else if (place == LogPlace::OverColumn) {
        m_logBeside.clear();
        for (QWidget* w : logAndButtons)
            m_logBeside << w->geometry();
        // The graph buttons wait for the run's end; their frame gives the log its room.
        hideForLog({frameShowGraph});
        PlaceDataLogOverColumn();
    }
}

void frmMeasGamma::PlaceDataLogOverColumn()
{
    // From the graph buttons' frame down to View Data Log, the column's width: the run,
    // stop, colour and large-target buttons above stay in reach, the target beside it in
    // sight. The log's two buttons stand one under the other at its foot.
    const int gap = 4;
    const int left = btnRunGammaRGBW->x(), top = frameShowGraph->y();
    const int right = frameGammaTarget->x() - gap, bottom = btnShowData->y() - gap;
    btnSaveToText->move(left, bottom - btnSaveToText->height());
    btnPrintData->move(left, btnSaveToText->y() - gap - btnPrintData->height());
    lstGammaData->setGeometry(left, top, right - left, btnPrintData->y() - gap - top);
    for (QWidget* w : {static_cast<QWidget*>(lstGammaData), static_cast<QWidget*>(btnPrintData),
                       static_cast<QWidget*>(btnSaveToText)})
        w->raise();
}

void frmMeasGamma::StackLogButtonsWhereNarrow()
{
    // Beside a target a run measures on a narrow screen the log's column cannot hold its two
    // buttons side by side: one goes under the other, the log giving up the height.
    btnSaveToText->move(btnPrintData->x() + m_saveButtonDx, btnPrintData->y());
    if (btnSaveToText->geometry().right() < width())
        return;
    const int gap = btnPrintData->height() / 4;
    const int top = btnPrintData->y() - btnPrintData->height() - gap;
    if (top - lstGammaData->y() < 2 * btnPrintData->height())
        return;
    lstGammaData->resize(std::max(lstGammaData->width(), btnSaveToText->width()), top - gap - lstGammaData->y());
    btnPrintData->move(lstGammaData->x(), top);
    btnSaveToText->move(lstGammaData->x(), top + btnPrintData->height() + gap);
}

void frmMeasGamma::CloseDataLogOverTarget()
{
    if (m_logPlace == LogPlace::OverTarget && m_eGammaView == 0)
        btnShowData_Click();
}

void frmMeasGamma::PlaceWhiteYBox()
{
    // In the chart view Close Graph takes the top right corner, below the menu bar: the
    // "White Y" box goes to a row of its own under the scroll bar, whole and readable, and
    // the chart below it; elsewhere the box keeps its place in the design.
    const int gap = 4;
    if (m_eGammaView == 7) {
        btnCloseGraph->move(btnCloseGraph->x(), menuBar->height() + 2);
        const int row = frameVidSlider->y() + frameVidSlider->height() + gap;
        textGammaY->move(textGammaY->x(), row);
        labelY->move(labelY->x(), row + m_whiteYLabelDrop);
    } else {
        textGammaY->move(textGammaY->x(), m_whiteYBoxTop);
        labelY->move(labelY->x(), m_whiteYBoxTop + m_whiteYLabelDrop);
    }
}

int frmMeasGamma::ChartTop() const
{
    return textGammaY->y() + textGammaY->height() + 4;
}

void frmMeasGamma::btnShowData_Click()
{
    const double fontSize = FontSizeOf(lstGammaData);
    // Room for the log's longest line, the summary lines at its end included.
    qsizetype longest = 0;
    for (int i = 0; i < lstGammaData->count(); ++i)
        longest = std::max(longest, lstGammaData->item(i)->text().size());
    const double extra = lstGammaData->count() < 3 ? fontSize * 752 : fontSize * 18 * double(longest);
    if (m_eGammaView != 0) {
        m_eGammaView = 0;
        PlaceDataLog();
        if (m_logPlace != LogPlace::OverColumn)
            SetWindowWidth(std::min(geometryAtLoad.windowWidth + extra, WidestWindowWidth()));
        btnShowData->setText("Hide Data Log");
        btnPrintData->show();
        btnSaveToText->show();
    } else {
        m_eGammaView = 1;
        PlaceDataLog();
        SetWindowWidth(geometryAtLoad.windowWidth);
        btnShowData->setText("View Data Log");
        btnPrintData->hide();
        btnSaveToText->hide();
    }
}

void frmMeasGamma::ShowLargeTestTarget()
{
    if (m_eGammaView != 2) {
        m_placeBeforeLarge = pos();
        m_viewBeforeLarge = m_eGammaView;
    }
    m_eGammaView = 2;
    const QRect area = AvailableArea();
    move(area.topLeft());
    resize(area.size() - (frameGeometry().size() - size()));
    // The menu bar stays above the target.
    const int top = menuBar->height();
    frameGammaTarget->setGeometry(0, top, width(), height() - top);
    picGammaTarget->setGeometry(0, 0, width(), height() - top);
    frameGammaTarget->raise();
}

void frmMeasGamma::LeaveLargeTestTarget()
{
    if (m_eGammaView != 2)
        return;
    RestoreNormalWindowSize();
    RestoreTargetPosition();
    move(m_placeBeforeLarge);
    if (m_viewBeforeLarge == 0)
        btnShowData_Click();   // the data log open again
}

void frmMeasGamma::reject()
{
    // Escape on the large target leaves the target, not the window.
    if (m_eGammaView == 2)
        LeaveLargeTestTarget();
    else
        UnloadOnCloseDialog::reject();
}

void frmMeasGamma::RestoreNormalWindowSize()
{
    m_eGammaView = 1;
    PlaceDataLog();   // the log back beside the target, what it covered shown again
    // A maximised window keeps the window manager's place and size: made normal first.
    if (windowState() & Qt::WindowMaximized)
        setWindowState(windowState() & ~Qt::WindowMaximized);
    const GammaWindowGeometry& g = geometryAtLoad;
    // The size it loaded with, measured before the window manager framed it: never past the
    // screen, or the window would reach past its foot until the placement rule shrinks it.
    SetWindowWidth(std::min(g.windowWidth, AvailableWidth()));
    SetWindowHeight(std::min(g.windowHeight, AvailableHeight()));
    SetTwips(frameGammaTarget, TwipsProp::Width, g.targetWidth);
    SetTwips(frameGammaTarget, TwipsProp::Height, g.targetHeight);
    SetTwips(picGammaTarget, TwipsProp::Width, g.pictureWidth);
    SetTwips(picGammaTarget, TwipsProp::Height, g.pictureHeight);
    btnShowData->setText("View Data Log");
}

void frmMeasGamma::RestoreTargetPosition()
{
    const GammaWindowGeometry& g = geometryAtLoad;
    SetTwips(frameGammaTarget, TwipsProp::Left, g.targetLeft);
    SetTwips(frameGammaTarget, TwipsProp::Top, g.targetTop);
    SetTwips(picGammaTarget, TwipsProp::Left, g.pictureLeft);
    SetTwips(picGammaTarget, TwipsProp::Top, g.pictureTop);
}
