// The stability test window: loading and unloading, settings and the set-up frame, the
// samples-per-second choice, range buttons, run control, printing and the About text.
#include "logging/frmz_LongStability.h"

#include "link/modHeadReadings.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "link/modSliderCalc.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/AppVersion.h"
#include "platform/CaughtReason.h"
#include "platform/Controls.h"
#include "platform/Printer.h"
#include "platform/ScrolledContent.h"
#include "platform/SettingsStore.h"

#include <QDate>
#include <QLocale>
#include <QMenuBar>
#include <QTimer>
#include <cmath>

namespace {
// Set in Form_Load, cleared in Form_Unload and in the destructor; UpdateLongTimeDataView uses it,
// so readings reach only a loaded window.
frmz_LongStability* g_instance = nullptr;
const QString kSection = QStringLiteral("Settings");
const QString CR = QStringLiteral("\r");

// A number as the settings and the boxes write it: "80", "0.25".
// What the boxes show: the desktop's mark, no group separators, so a box reads back as shown.
QString Num(double v) { return EditableText(v); }

// 16-bit settings: halves go to the even neighbour.
int ToInt16(double v) { return int(std::clamp(std::nearbyint(v), -32768.0, 32767.0)); }
} // namespace

frmz_LongStability* frmz_LongStability::Instance() { return g_instance; }

void frmz_LongStability::Show() { ShowModeless(g_instance); }

// Static entry for the reading path: when no window is loaded the reading is dropped.
void frmz_LongStability::UpdateLongTimeDataView()
{
    if (g_instance)
        g_instance->TakeReading();
}

frmz_LongStability::frmz_LongStability(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    // Every handler below is wrapped by Trapped under the name it is given, so a fault in one is
    // reported under that name.
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    // Too large for a small screen: what does not fit scrolls below the menu bar.
    HoldContentInScrollArea(*this);
    tmrTimeBetweenMeasurement = Named(new QTimer(this), "tmrTimeBetweenMeasurement");
    // Each 50 ms tick adds one to lngTicksBetweenMeas; TickSeconds turns that count back into
    // seconds, so 3 ticks show as 0.150.
    tmrTimeBetweenMeasurement->setInterval(50);
    connect(tmrTimeBetweenMeasurement, &QTimer::timeout, this,
            Trapped("tmrTimeBetweenMeasurement_Timer", [this] { tmrTimeBetweenMeasurement_Timer(); }));
    tmrDelayStart = Named(new QTimer(this), "tmrDelayStart");
    tmrDelayStart->setInterval(1000);
    // Single-shot: tmrDelayStart_Timer starts it again while the countdown is above zero, giving
    // one step a second.
    tmrDelayStart->setSingleShot(true);
    connect(tmrDelayStart, &QTimer::timeout, this, Trapped("tmrDelayStart_Timer", [this] { tmrDelayStart_Timer(); }));

    using F = frmz_LongStability;
    // Binds a button to a member function through its pointer, named for Trapped.
    auto onClick = [this](QAbstractButton* b, const char* name, void (F::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, Trapped(name, [this, handler] { (this->*handler)(); }));
    };
    onClick(btnRunTest, "btnRunTest_Click", &F::btnRunTest_Click);
    onClick(btnRunDelayed, "btnRunDelayed_Click", &F::btnRunDelayed_Click);
    onClick(btnStopLongStabilityTest, "btnStopLongStabilityTest_Click", &F::btnStopLongStabilityTest_Click);
    onClick(btnExportToExcel, "btnExportToExcel_Click", &F::btnExportToExcel_Click);
    onClick(btnCloseSetUp, "btnCloseSetup_Click", &F::btnCloseSetup_Click);
    onClick(btnAutoRangeOff, "btnAutoRangeOff_Click", &F::btnAutoRangeOff_Click);
    onClick(btnAutoRangeOn, "btnAutoRangeOn_Click", &F::btnAutoRangeOn_Click);
    // Closing goes through UnloadOnClose, which runs Form_Unload.
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // Button i sends "J" followed by i + 1, so the first button sends J1 and the sixth J6,
    // alongside J7 and J8 for range lock.
    const std::array<QPushButton*, 6> ranges{btnRange1, btnRange2, btnRange3, btnRange4, btnRange5, btnRange6};
    for (int i = 0; i < 6; ++i)
        connect(ranges[i], &QPushButton::clicked, this,
                Trapped(ranges[i]->objectName() + "_Click",
                        [this, c = QByteArray("J") + QByteArray::number(i + 1)] { RangeButton_Click(c); }));
    connect(comboSamplesPerSecond, &QComboBox::activated, this,
            Trapped("comboSamplesPerSecond_Click", [this] { comboSamplesPerSecond_Click(); }));
    connect(mnuSetup, &QAction::triggered, this, Trapped("mnuSetup_Click", [this] { ShowSetUpFrame(); }));
    connect(mnuPrint, &QAction::triggered, this, Trapped("mnuPrint_Click", [this] { mnuPrint_Click(); }));
    connect(mnuAbout, &QAction::triggered, this, Trapped("mnuAbout_Click", [this] { mnuAbout_Click(); }));
}

frmz_LongStability::~frmz_LongStability()
{
    // A window destroyed while still loaded is unloaded first, so its timers stop and the head is
    // told before it goes.
    if (m_loaded)
        Form_Unload();
    // Cleared only when it points at this window, so destroying another instance leaves the loaded
    // one reachable.
    if (g_instance == this)
        g_instance = nullptr;
}

// Order matters: InitializeLongTimeDataView clears the run flag and count, and ReadSettings must
// come before ShowSamplesPerSecond, whose label shows intSamplesPerSecond.
void frmz_LongStability::Form_Load()
{
    MarkLoaded();
    m_loaded = true;
    g_instance = this;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Stability and Flicker Test"));
    InitializeLongTimeDataView();
    ReadSettings();
    ShowSamplesPerSecond();
    for (QLineEdit* e : {txtTestSecondsLong, txtStartDelaySec, txtTestIntervalTime, txtAllowedFlickerHeightOverall,
                         txtAllowedFlickersPerTest, txtAllowedFlickerHeightUCL, txtAllowedFlickerHeightLCL})
        e->setEnabled(true);
    gbooFrmz_LongStabilityIsOpen = true;
    txtDate->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    FormLoadCommonHook();
}

// A stored value that is not a number starts on its key's default.
void frmz_LongStability::ReadSettings()
{
    // A stored integer is rounded and held to the 16-bit range: 40000 becomes 32767.
    auto int16 = [](const char* key, int def) { return ToInt16(double(GetSettingLong(kSection, key, def))); };
    auto dbl = [](const char* key, double def) { return GetSettingDouble(kSection, key, def); };
    intStartDelaySec = int16("Start Delay Sec", 100);
    intGraphSensitivity = int16("Graph Sensitivity", 3);
    douAllowedFlickerHeightUCL = dbl("FlickerHeightLimitUCL", 5);
    douAllowedFlickerHeightLCL = dbl("FlickerHeightLimitLCL", 5);
    SetGraphScaleLabels();
    // The test length is shown at once, before the set-up frame is ever opened.
    douTestSecondsLong = dbl("Test Seconds Long", 80);
    labelMaxTime->setText(Num(douTestSecondsLong));
    douAllowedFlickerHeightOverall = dbl("FlickerHeightLimitOverall", 10);
    douTestIntervalTime = dbl("TestIntervalTime", 5);
    douAllowedFlickersPerTest = dbl("FlickersPerSec", 0.1);
    intSamplesPerSecond = int16("StabilitySamplesPerSec", 8);
}

void frmz_LongStability::Form_Unload()
{
    // Cleared first so the destructor does not unload a second time.
    m_loaded = false;
    // Both timers stop before the head is spoken to, so no tick runs against a closing window.
    tmrTimeBetweenMeasurement->stop();
    tmrDelayStart->stop();
    // With no head on the port (the program closing) there is nothing to tell it.
    const bool headThere = MainForm().Is_USB_gSN_Valid_or_Comm_Port_Open();
    // J8 is the same command btnAutoRangeOn_Click sends; the head is left out of range lock.
    if (headThere)
        PurgeAndSendRawMsgToColorimeter("J8\r");
    gbooFrmz_LongStabilityIsOpen = false;
    gbooLongStabilityTestRunning = false;
    // Auto range goes back on only when the head was there to be told.
    if (headThere)
        MainForm().TurnOnAutoRange();
    if (g_instance == this)
        g_instance = nullptr;
}

void frmz_LongStability::ShowSamplesPerSecond()
{
    Label10->setText("Intensity Measured at " + QString::number(intSamplesPerSecond) + "x/sec");
}

void frmz_LongStability::ShowTestLength() { labelMaxTime->setText(Num(douTestSecondsLong)); }

// ---- set-up frame ----

void frmz_LongStability::ShowSetUpFrame()
{
    // Each box shows its unit; ClampSetUpValue reads them back, cutting a box's text at its first
    // "%".
    CentreInContent(*this, *frmSetUp);
    frmSetUp->show();
    frmSetUp->raise();
    txtStartDelaySec->setText(QString::number(intStartDelaySec) + " sec");
    txtTestSecondsLong->setText(Num(douTestSecondsLong) + " sec");
    cmbGraphSensitivity->setEditText(QString::number(intGraphSensitivity) + " x");
    txtAllowedFlickerHeightOverall->setText(Num(douAllowedFlickerHeightOverall) + "%");
    txtAllowedFlickerHeightUCL->setText(Num(douAllowedFlickerHeightUCL) + "%");
    txtAllowedFlickerHeightLCL->setText(Num(douAllowedFlickerHeightLCL) + "%");
    txtTestIntervalTime->setText(Num(douTestIntervalTime) + " sec");
    txtAllowedFlickersPerTest->setText(Num(douAllowedFlickersPerTest));
    comboSamplesPerSecond->setEditText(QString::number(intSamplesPerSecond));
}

double frmz_LongStability::ClampSetUpValue(const QString& name, const QString& text, double min, double max,
                                           double kept)
{
    // The conversion refusing and the local throw both land in the catch, which reports by name
    // and returns kept.
    try {
        QString t = text;
        const qsizetype pct = t.indexOf('%');
        if (pct >= 0)
            t = t.left(pct);
        const std::optional<double> v = TypedNumber(t);
        if (!v)
            throw std::runtime_error("number");
        // Examples: an interval of 0.1 becomes 0.25, and "150%" read as a UCL gives 150.
        return std::clamp(*v, min, max);
    } catch (...) {
        ShowText("Not a valid number in " + name, vbOKOnly);
        return kept;
    }
}

void frmz_LongStability::ReadSetUpEntries()
{
    // The clamp to 1..1000 comes first, then ToInt16 rounds halves to even: 2.5 gives 2, 3.5 gives
    // 4.
    intStartDelaySec = ToInt16(ClampSetUpValue("DelayBeforeStart", txtStartDelaySec->text(), 1, 1000, intStartDelaySec));
    // Every value is written back to its box, so the box shows what was kept after clamping or
    // refusal.
    txtStartDelaySec->setText(QString::number(intStartDelaySec) + " sec");
    intGraphSensitivity = ToInt16(ClampSetUpValue("GraphSensitivity", cmbGraphSensitivity->currentText(), 1, 10, intGraphSensitivity));
    cmbGraphSensitivity->setEditText(QString::number(intGraphSensitivity) + " x");
    douTestSecondsLong = ClampSetUpValue("TestSecondsLong", txtTestSecondsLong->text(), 1, 10000, douTestSecondsLong);
    txtTestSecondsLong->setText(Num(douTestSecondsLong) + " sec");
    // Called after douTestSecondsLong is read, so the label tracks the new length.
    ShowTestLength();
    douTestIntervalTime = ClampSetUpValue("TestIntervalTime", txtTestIntervalTime->text(), 0.25, 100, douTestIntervalTime);
    txtTestIntervalTime->setText(Num(douTestIntervalTime));
    douAllowedFlickersPerTest = ClampSetUpValue("AllowedFlickersPerTest", txtAllowedFlickersPerTest->text(), 0, 10000,
                                                 douAllowedFlickersPerTest);
    txtAllowedFlickersPerTest->setText(Num(douAllowedFlickersPerTest));
    douAllowedFlickerHeightUCL =
        ClampSetUpValue("AllowedFlickerThresholdUCL", txtAllowedFlickerHeightUCL->text(), 0.001, 10000,
                        douAllowedFlickerHeightUCL);
    txtAllowedFlickerHeightUCL->setText(Num(douAllowedFlickerHeightUCL));
    douAllowedFlickerHeightLCL =
        ClampSetUpValue("AllowedFlickerThresholdLCL", txtAllowedFlickerHeightLCL->text(), 0.001, 10000,
                        douAllowedFlickerHeightLCL);
    txtAllowedFlickerHeightLCL->setText(Num(douAllowedFlickerHeightLCL));
    douAllowedFlickerHeightOverall =
        ClampSetUpValue("AllowedFlickerThresholdOverall", txtAllowedFlickerHeightOverall->text(), 0.001, 10000,
                        douAllowedFlickerHeightOverall);
    txtAllowedFlickerHeightOverall->setText(Num(douAllowedFlickerHeightOverall));
}

void frmz_LongStability::btnCloseSetup_Click()
{
    try {
        ReadSetUpEntries();
        // The frame hides before the saves; a failing save is reported by the catch with the frame
        // already hidden.
        frmSetUp->hide();
        SaveSetting(kSection, "FlickersPerSec", DoubleText(douAllowedFlickersPerTest));
        SaveSetting(kSection, "Start Delay Sec", QString::number(intStartDelaySec));
        SaveSetting(kSection, "Graph Sensitivity", QString::number(intGraphSensitivity));
        SetGraphScaleLabels();
        SaveSetting(kSection, "Test Seconds Long", DoubleText(douTestSecondsLong));
        SaveSetting(kSection, "FlickerHeightLimitOverall", DoubleText(douAllowedFlickerHeightOverall));
        SaveSetting(kSection, "FlickerHeightLimitUCL", DoubleText(douAllowedFlickerHeightUCL));
        SaveSetting(kSection, "FlickerHeightLimitLCL", DoubleText(douAllowedFlickerHeightLCL));
        SaveSetting(kSection, "TestIntervalTime", DoubleText(douTestIntervalTime));
        // The samples-per-second value comes from the combo's own handler, not from
        // ReadSetUpEntries.
        SaveSetting(kSection, "StabilitySamplesPerSec", QString::number(intSamplesPerSecond));
    } catch (...) {
        ShowText(WithCaughtReason("Error in Close SetUp"), vbOKOnly);
    }
}

void frmz_LongStability::comboSamplesPerSecond_Click()
{
    // Starts at the current value, so a refused entry changes nothing.
    double typed = intSamplesPerSecond;
    if (!ReadTypedBox(comboSamplesPerSecond, "the samples per second", typed))
        return;
    const int v = ToInt16(typed);
    // Only 8, 4 and 2 are taken; 4.4 rounds to 4 and is accepted, 5 is refused and the earlier
    // choice stays.
    if (v != 8 && v != 4 && v != 2) {
        ShowText("Invalid Number", vbOKOnly);
        return;
    }
    intSamplesPerSecond = v;
    ShowSamplesPerSecond();
}

// ---- range ----

void frmz_LongStability::RangeButton_Click(const QByteArray& cmd) { RequestRangeChangeCmd(cmd); }

void frmz_LongStability::btnAutoRangeOff_Click()
{
    // J7 locks the range; the flag only steers AdviseRangeLock.
    booRangeLocked = true;
    RequestRangeChangeCmd("J7");
}

void frmz_LongStability::btnAutoRangeOn_Click()
{
    booRangeLocked = false;
    RequestRangeChangeCmd("J8");
}

void frmz_LongStability::AdviseRangeLock()
{
    // Advice only: both run buttons call this and then go on to start or count down regardless.
    if (!booRangeLocked)
        ShowText("Before testing, it is recommended that you turn Range Lock Off, then" + CR
                     + "aim the colorimeter at the brightness of the test, then turn" + CR + "Range Lock On.",
                 vbOKOnly);
}

// ---- run control ----

void frmz_LongStability::btnRunTest_Click()
{
    if (!IsHeadReadyForARunOrSay())
        return;
    // A pending delayed start is cancelled and its countdown cleared, so the run begins once, now.
    tmrDelayStart->stop();
    txtDelayStartCnt->clear();
    AdviseRangeLock();
    StartLongStabilityTest();
}

void frmz_LongStability::btnRunDelayed_Click()
{
    if (!IsHeadReadyForARunOrSay())
        return;
    // The displays and graph are cleared at once, while the run itself waits for the countdown.
    InitializeLongTimeDataView();
    picStableIntensity->Pic().Cls();
    m_graph.valid = false;
    AdviseRangeLock();
    // With a delay of 3 the box shows 3, then 2, 1 and 0 a second apart, and the run starts at 0.
    intDelayStartCnt = intStartDelaySec;
    txtDelayStartCnt->setText(QString::number(intDelayStartCnt));
    tmrDelayStart->start();
}

void frmz_LongStability::tmrDelayStart_Timer()
{
    // Stopped and restarted each tick so the count steps once per expiry.
    tmrDelayStart->stop();
    --intDelayStartCnt;
    txtDelayStartCnt->setText(QString::number(intDelayStartCnt));
    if (intDelayStartCnt > 0)
        tmrDelayStart->start();
    else
        StartLongStabilityTest();
}

void frmz_LongStability::InitializeLongTimeDataView()
{
    // Clearing the run flag here is why StartLongStabilityTest sets it again afterwards.
    gbooLongStabilityTestRunning = false;
    gdouLongTimeDataCount = 0;
    for (QLineEdit* e : {txtLongTimeDataSeconds, txtLongTimeAverage, txtPassNoPass, txtNoOfFlickers})
        e->clear();
}

void frmz_LongStability::StartLongStabilityTest()
{
    StopTimeBetweenMeasTimer();
    intErrorByteCnt = 0;
    txtErrorByteCnt->setText("0");
    intLongTimeDataIndex = 1;
    intFlickerCount = 0;
    douGreatestFlickerValue = 0;
    txtGreatestFlickerValue->clear();
    InitializeLongTimeDataView();
    // Marks the newest head request before the run, so replies to earlier requests can be told
    // apart.
    glngStabilityStepMark = HeadStepMark();
    gbooLongStabilityTestRunning = true;
    gdouLongTimeDataCount = 0;
    m_toldTooSmallToProcess = m_toldTooSmallToCheck = false;
    m_aveSum = 0;
    m_aveCount = 0;
    m_lastSampleSlot = 0;
    m_graph = GraphState{};
    // Sized for the planned run (the arrays grow should the settings change during it).
    const double readings = std::ceil(douTestSecondsLong * 8);
    douLongTimeData.assign(size_t(readings) + 2, 0.0);
    douIntervalVariation.assign(size_t(std::ceil(douTestSecondsLong / douTestIntervalTime)) + 2, 0.0);
    // Clicking the main window's Measure button starts the readings that feed TakeReading.
    MainForm().btnMeasure->click();
}

void frmz_LongStability::StopLongStabilityTest()
{
    gbooLongStabilityTestRunning = false;
    // Stopping here also turns off the main window's measuring, which the link-ended path below
    // does not do.
    MainForm().TurnOffMeasurementProcess();
    StopTimeBetweenMeasTimer();
}

bool frmz_LongStability::RunEndedByTheLink(const QString& why)
{
    frmz_LongStability* w = Instance();
    // False when no window is open or no run is under way, so the caller can tell whether a run
    // was ended.
    if (!w || !gbooLongStabilityTestRunning)
        return false;
    gbooLongStabilityTestRunning = false;
    w->StopTimeBetweenMeasTimer();
    // The reason stays in the verdict box until the next run clears it.
    w->txtPassNoPass->setText("Stopped: " + why);
    return true;
}

// ---- print and about ----

void frmz_LongStability::mnuPrint_Click()
{
    // The picture is kept drawn for the print, then its background cleared after.
    picStableIntensity->Pic().KeepDrawing();
    const QString note = PrintWidgetPicture(*this, "The window");
    // Kept only for the print: a later clear must not bring this drawing back.
    picStableIntensity->Pic().ClearBackground();
    // An empty note means there is nothing to report about the print.
    if (!note.isEmpty())
        ShowText(note, vbOKOnly);
}

void frmz_LongStability::mnuAbout_Click()
{
    ShowText("Long Stability_measures the EIAJ discounted Flicker from 3 Hz to 100 Hz" + CR
                 + "and it measures the average, min, max, and standard deviation of the intensity" + CR
                 + "over a number of seconds (user selected time)." + CR
                 + "The intensity is measured through a is 3-pole damped 20 Hz analog filter, sampled" + CR
                 + "at 4 mS intervals, and averaged over 32 measurements (averaged over 128 mS)",
             vbOKOnly);
}
