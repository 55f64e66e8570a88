// The data logging window: loading, settings, the set-up frame and the two layouts.
#include "logging/frmSinglePointDataLogging.h"

#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/AppVersion.h"
#include "platform/Controls.h"
#include "platform/CoveringPanel.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
// Set by Form_Load and cleared by Form_Unload or the destructor, but only while it still points at
// this window, so Instance gives nullptr whenever no window is loaded.
frmSinglePointDataLogging* g_instance = nullptr;
// Every setting this window reads in ReadSettings and saves in Form_Unload sits under this one
// section.
const QString kSection = QStringLiteral("Settings");
} // namespace

// The position in this list is what gintLoggingTimeIndex and the combo index hold. For example,
// index 3, "2 Min", gives 120 seconds, which matches the default index 3 and the default
// glngLoggingTimeSec of 120.
const std::array<std::pair<const char*, long>, 15> frmSinglePointDataLogging::kLogTimes{{
    {"10 Sec", 10}, {"20 Sec", 20}, {"60 Sec", 60}, {"2 Min", 120}, {"5 Min", 300},
    {"10 Min", 600}, {"20 Min", 1200}, {"60 Min", 3600}, {"2 Hr", 7200}, {"5 Hr", 18000},
    {"12 Hr", 43200}, {"24 Hr", 86400}, {"2 Day", 172800}, {"5 Day", 432000}, {"10 Day", 864000},
}};
// The position here is gintLoggingFrequencyIndex. Index 2, "2 Sec", gives 2 seconds, which matches
// the defaults, and "fast" is a pause of 0 seconds.
const std::array<std::pair<const char*, long>, 12> frmSinglePointDataLogging::kPauses{{
    {"fast", 0}, {"1 Sec", 1}, {"2 Sec", 2}, {"5 Sec", 5}, {"10 Sec", 10}, {"20 Sec", 20},
    {"60 Sec", 60}, {"2 Min", 120}, {"5 Min", 300}, {"10 Min", 600}, {"20 Min", 1200}, {"60 Min", 3600},
}};

frmSinglePointDataLogging* frmSinglePointDataLogging::Instance() { return g_instance; }

void frmSinglePointDataLogging::Show() { ShowModeless(g_instance); }

// Builds only the widgets and their connections; the settings, the instance pointer and the open
// flag wait for Form_Load.
frmSinglePointDataLogging::frmSinglePointDataLogging(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    m_lines = new DataLogList(this);
    ShowInColumns(ListBoxDataLog, m_lines);
    DisableWhatThePanelCovers(FrameDataLoggingSetup);
    for (const auto& [text, seconds] : kLogTimes)
        ComboDataLoggingTime->addItem(text);
    for (const auto& [text, seconds] : kPauses)
        ComboDataLoggingFrequency->addItem(text);
    // No entry is chosen until ReadSettings selects the stored one, so the seconds still hold
    // their member defaults until then.
    ComboDataLoggingTime->setCurrentIndex(-1);
    ComboDataLoggingFrequency->setCurrentIndex(-1);

    tmrSinglePointDataLoggingTimer = Named(new QTimer(this), "tmrSinglePointDataLoggingTimer");
    // The timer is only set up here; it fires every 50 ms once it is started.
    tmrSinglePointDataLoggingTimer->setInterval(50);
    connect(tmrSinglePointDataLoggingTimer, &QTimer::timeout, this,
            Trapped("tmrSinglePointDataLoggingTimer_Timer", [this] { tmrSinglePointDataLoggingTimer_Timer(); }));

    // Routes a button's click through Trapped under the handler's name, then calls the member
    // function through its pointer.
    auto onClick = [this](QAbstractButton* b, const char* name, void (frmSinglePointDataLogging::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, Trapped(name, [this, handler] { (this->*handler)(); }));
    };
    using F = frmSinglePointDataLogging;
    onClick(btnBeginRecordingSamples, "btnBeginRecordingSamples_Click", &F::btnBeginRecordingSamples_Click);
    onClick(btnContinueRecordingSamples, "btnContinueRecordingSamples_Click", &F::btnContinueRecordingSamples_Click);
    onClick(btnLogSingle_xyY_or_Flicker_Measurement, "btnLogSingle_xyY_or_Flicker_Measurement_Click",
            &F::btnLogSingle_xyY_or_Flicker_Measurement_Click);
    onClick(btnStopRecordingSamples, "btnStopRecordingSamples_Click", &F::btnStopRecordingSamples_Click);
    onClick(btnClearData, "btnClearData_Click", &F::btnClearData_Click);
    onClick(btnIncrementSN, "btnIncrementSN_Click", &F::btnIncrementSN_Click);
    onClick(btnYesShowPass, "btnYesShowPass_Click", &F::btnYesShowPass_Click);
    onClick(btnNoDoNotShowPass, "btnNoDoNotShowPass_Click", &F::btnNoDoNotShowPass_Click);
    onClick(btnSelectNewWhitePoint, "btnSelectNewWhitePoint_Click", &F::btnSelectNewWhitePoint_Click);
    onClick(btnShowY_only, "btnShowY_only_Click", &F::btnShowY_only_Click);
    onClick(btnShow_xy_and_Y, "btnShow_xy_and_Y_Click", &F::btnShow_xy_and_Y_Click);
    onClick(btnShow_xy_only, "btnShow_xy_only_Click", &F::btnShow_xy_only_Click);
    onClick(btnDataLoggingSetupClose, "btnDataLoggingSetupClose_Click", &F::btnDataLoggingSetupClose_Click);
    onClick(btnSetupForEngineering, "btnSetupForEngineering_Click", &F::btnSetupForEngineering_Click);
    onClick(btnSetupForProduction, "btnSetupForProduction_Click", &F::btnSetupForProduction_Click);
    onClick(btnSetLogFile, "btnSetLogFile_Click", &F::btnSetLogFile_Click);
    connect(mnuExportDataToExcel, &QAction::triggered, this,
            Trapped("mnuExportDataToExcel_Click", [this] { mnuExportDataToExcel_Click(); }));
    // Closing goes through UnloadOnClose, which runs Form_Unload and saves the settings.
    connect(btnDataLoggingClose, &QPushButton::clicked, this, &QWidget::close);
    // Each range button sends its fixed command; J8, the automatic-range one, is also what
    // Form_Unload sends on the way out.
    const std::array<std::pair<QPushButton*, QByteArray>, 8> ranges{{
        {btnRange1, "J1"}, {btnRange2, "J2"}, {btnRange3, "J3"}, {btnRange4, "J4"}, {btnRange5, "J5"},
        {btnRange6, "J6"}, {btnAutoRangeOff, "J7"}, {btnAutoRangeOn, "J8"},
    }};
    for (const auto& [button, cmd] : ranges)
        connect(button, &QPushButton::clicked, this,
                Trapped(button->objectName() + "_Click", [this, c = cmd] { SendRangeCommandAndResetPeakSaturation(c); }));
    // activated fires only on a user's choice, not on setCurrentIndex, which is why the
    // Select…Entry methods call the click handlers themselves.
    connect(ComboDataLoggingTime, &QComboBox::activated, this,
            Trapped("ComboDataLoggingTime_Click", [this] { ComboDataLoggingTime_Click(); }));
    connect(ComboDataLoggingFrequency, &QComboBox::activated, this,
            Trapped("ComboDataLoggingFrequency_Click", [this] { ComboDataLoggingFrequency_Click(); }));
    // Pressing Enter in the serial number box logs one measurement, as the single-log button does.
    connect(TextSN_ForLog, &QLineEdit::returnPressed, this,
            Trapped("TextSN_ForLog_KeyDown", [this] { LogSingleMeasurement(); }));
    connect(mnuDataLoggingSetup, &QAction::triggered, this,
            Trapped("mnuDataLoggingSetup_Click", [this] { ShowDataLoggingSetupFrame(); }));
    // After the set-up frame opens, focus returns to the serial number box so it is ready for the
    // next entry.
    OnClick(TextPauseBetweenSamples, Trapped("TextPauseBetweenSamples_Click", [this] {
                ShowDataLoggingSetupFrame();
                SetFocusOnAndSelectSN_Text();
            }));
}

// A window destroyed without being closed still runs Form_Unload, so its settings are saved. The
// instance pointer is cleared only when it still names this window.
frmSinglePointDataLogging::~frmSinglePointDataLogging()
{
    if (m_loaded)
        Form_Unload();
    if (g_instance == this)
        g_instance = nullptr;
}

void frmSinglePointDataLogging::Form_Load()
{
    // m_loaded is set here so that the destructor and Form_Unload know the unload steps are still
    // due.
    MarkLoaded();
    m_loaded = true;
    g_instance = this;
    setWindowIcon(MainForm().windowIcon());
    QString caption;
    if (IsFlickerType(TellMeLoggingDataType())) {
        caption = "Flicker Logging";
    } else {
        caption = "Color Data Logging";
        // Only the colour log asks the main window for a reading as it opens.
        RequestMainFormMeasurement();
    }
    // ReadSettings runs SetUpColorLoggingView and sets TextPassNoPass visible, so the flicker
    // hiding below must come after it, or those columns would show again.
    ReadSettings();
    setWindowTitle(CaptionWithVersion(caption));
    if (IsFlickerType(TellMeLoggingDataType())) {
        for (QWidget* w : std::initializer_list<QWidget*>{Label_x, Label_y, Label_L, Text_x, Text_y, Text_L, TextPassNoPass})
            w->hide();
    }
    // The column captions follow whatever labels the main window's readouts have at load time.
    Label_x->setText(MainForm().lblVal1->text());
    Label_y->setText(MainForm().lblVal2->text());
    Label_L->setText(MainForm().lblVal3->text());
    gbooFrmSinglePointDataLoggingIsOpen = true;
    // The window is shown before focus is asked for, because SetFocusOnAndSelectSN_Text sets focus
    // only on a visible window.
    show();
    SetFocusOnAndSelectSN_Text();
    ClearLoggedData();
}

// Damaged values (an index outside its list, text where a number or a Boolean belongs)
// start on the key's default.
void frmSinglePointDataLogging::ReadSettings()
{
    // A stored value outside lo…hi falls back to the default. For example, a stored 5 for the view
    // choice, whose range is 0…2, gives 1.
    auto whole = [](const char* key, long def, long lo, long hi) {
        const long v = GetSettingLong(kSection, key, def);
        return v >= lo && v <= hi ? v : def;
    };
    geShow_xyY_xy_or_Y_only = whole("geShow_xyY_xy_or_Y_only", 1, 0, 2);
    SetUpColorLoggingView();
    QRadioButton* view[] = {btnShowY_only, btnShow_xy_and_Y, btnShow_xy_only};
    // The range check above keeps this index within 0…2. The array order matches the values: 0 is
    // Y only, 1 is xy and Y, 2 is xy only.
    view[geShow_xyY_xy_or_Y_only]->setChecked(true);

    // The default 2 is "2 Sec", and the upper bound is kPauses.size() − 1, which is 11.
    SelectSamplePauseEntry(int(whole("gintLoggingFrequencyIndex", 2, 0, long(kPauses.size()) - 1)));
    ShowSamplePauseText();

    // A stored 0 picks the engineering layout and 1 the production layout, the same values the
    // click handlers store.
    if (whole("geLoggingSetupAccess", 0, 0, 1) == 0)
        SelectOption(btnSetupForEngineering, [this] { btnSetupForEngineering_Click(); });
    else
        SelectOption(btnSetupForProduction, [this] { btnSetupForProduction_Click(); });

    gbooShowPassNoPassInLogging = GetSettingBool(kSection, "gbooShowPassNoPassInLogging", true);
    btnYesShowPass->setChecked(gbooShowPassNoPassInLogging);
    btnNoDoNotShowPass->setChecked(!gbooShowPassNoPassInLogging);
    TextPassNoPass->setVisible(gbooShowPassNoPassInLogging);

    // The default 3 is "2 Min", and the valid range is 0…14.
    SelectLoggingTimeEntry(int(whole("gintLoggingTimeIndex", 3, 0, long(kLogTimes.size()) - 1)));
    ShowLoggingTimeText();

    gUserDefaultColorExportFile = GetSetting(kSection, "gUserDefaultColorExportFile", gstrBaseFilePath + "/Data Log Color/MyData");
    gUserDefaultFlickerExportFile =
        GetSetting(kSection, "gUserDefaultFlickerExportFile", gstrBaseFilePath + "/Data Log Flicker/MyData");
    // Each load starts with no data type, no run and no peak saturation, whatever the last session
    // left.
    InitializeLoggingState();
}

void frmSinglePointDataLogging::Form_Unload()
{
    // Cleared first, so the destructor does not unload a second time.
    m_loaded = false;
    // The timer stops before anything else, so no logging step fires while the window is being
    // torn down.
    tmrSinglePointDataLoggingTimer->stop();
    // Back to automatic ranging; with no head on the port (the program closing) there is
    // nothing to tell.
    if (MainForm().Is_USB_gSN_Valid_or_Comm_Port_Open())
        RequestRangeChangeCmd("J8");
    // Indexes are saved as numbers; on the next load they go back through ReadSettings' range
    // check.
    SaveSetting(kSection, "geShow_xyY_xy_or_Y_only", QString::number(geShow_xyY_xy_or_Y_only));
    SaveSetting(kSection, "gintLoggingFrequencyIndex", QString::number(gintLoggingFrequencyIndex));
    SaveSetting(kSection, "geLoggingSetupAccess", QString::number(geLoggingSetupAccess));
    SaveSetting(kSection, "gbooShowPassNoPassInLogging", BoolText(gbooShowPassNoPassInLogging));
    SaveSetting(kSection, "gintLoggingTimeIndex", QString::number(gintLoggingTimeIndex));
    SaveSetting(kSection, "gUserDefaultColorExportFile", gUserDefaultColorExportFile);
    SaveSetting(kSection, "gUserDefaultFlickerExportFile", gUserDefaultFlickerExportFile);
    gbooFrmSinglePointDataLoggingIsOpen = false;
    if (g_instance == this)
        g_instance = nullptr;
}

void frmSinglePointDataLogging::resizeEvent(QResizeEvent* e)
{
    // The base class handles the event first, then the twip layout is redone for the new size.
    UnloadOnCloseDialog::resizeEvent(e);
    Form_Resize();
}

// Works in twips. For example, with a 6000 inside height, the list top at 1000 and a 300-high
// message line, h = 6000 − 1000 − 500 − 300 − 120 = 4080.
void frmSinglePointDataLogging::Form_Resize()
{
    // The list takes the height down to the message line under it, which keeps a small
    // margin above the window's foot (the height here is the inside, without the frame).
    const double h = double(HeightOf(this)) - double(TopOf(ListBoxDataLog)) - 500
                     - double(HeightOf(TextSaveDataToFileMsgBox)) - 120;
    // When the window is too short for a positive height, the list keeps its last height and the
    // message line still follows it.
    if (std::lround(h) > 0)
        SetTwips(ListBoxDataLog, TwipsProp::Height, h);
    // The message line sits 500 twips under the list's foot, the same 500 that is taken away from
    // the height above.
    SetTwips(TextSaveDataToFileMsgBox, TwipsProp::Top,
             double(TopOf(ListBoxDataLog)) + double(HeightOf(ListBoxDataLog)) + 500);
    // The menu bar is stretched to the window's new width.
    menuBar->resize(width(), menuBar->height());
}

void frmSinglePointDataLogging::SetLoggingTimeFromIndex()
{
    // An index of −1, which is nothing chosen, leaves the seconds as they were.
    if (gintLoggingTimeIndex >= 0 && gintLoggingTimeIndex < int(kLogTimes.size()))
        glngLoggingTimeSec = kLogTimes[gintLoggingTimeIndex].second;
}

void frmSinglePointDataLogging::SetSamplePauseFromIndex()
{
    if (gintLoggingFrequencyIndex >= 0 && gintLoggingFrequencyIndex < int(kPauses.size()))
        glngSamplePauseSec = kPauses[gintLoggingFrequencyIndex].second;
}

// Shows the caption of the chosen log time, or empty text when nothing is chosen.
void frmSinglePointDataLogging::ShowLoggingTimeText() { TextLogTimeRemaining->setText(ComboDataLoggingTime->currentText()); }

void frmSinglePointDataLogging::ShowSamplePauseText()
{
    TextPauseBetweenSamples->setText(ComboDataLoggingFrequency->currentText());
}

void frmSinglePointDataLogging::InitializeLoggingState()
{
    gintPeakRangeSaturation = 0;
    // kLoggedNone is 2, the "none yet" kind, so the next reading decides which kind the log takes.
    geLoggedDataType = kLoggedNone;
    gbooLoggingRunning = false;
}

// Selecting an entry from code runs the list's click action, as a user's choice does.
void frmSinglePointDataLogging::SelectLoggingTimeEntry(int index)
{
    // The index and seconds are set before the combo, and the click handler then reads the index
    // back from the combo, so the caption text shows as well.
    gintLoggingTimeIndex = index;
    SetLoggingTimeFromIndex();
    ComboDataLoggingTime->setCurrentIndex(index);
    ComboDataLoggingTime_Click();
}

void frmSinglePointDataLogging::SelectSamplePauseEntry(int index)
{
    gintLoggingFrequencyIndex = index;
    SetSamplePauseFromIndex();
    ComboDataLoggingFrequency->setCurrentIndex(index);
    ComboDataLoggingFrequency_Click();
}

void frmSinglePointDataLogging::ComboDataLoggingTime_Click()
{
    // The index is taken from the combo, so it is −1 when nothing is chosen.
    gintLoggingTimeIndex = ComboDataLoggingTime->currentIndex();
    ShowLoggingTimeText();
    SetLoggingTimeFromIndex();
}

void frmSinglePointDataLogging::ComboDataLoggingFrequency_Click()
{
    gintLoggingFrequencyIndex = ComboDataLoggingFrequency->currentIndex();
    ShowSamplePauseText();
    SetSamplePauseFromIndex();
}

void frmSinglePointDataLogging::ShowDataLoggingSetupFrame()
{
    // Centred across, and over the log rather than the commands, which stay usable during a
    // run; a window too short for that lets it rise, the controls under it out of use.
    QWidget* f = FrameDataLoggingSetup;
    // The frame is centred, but its top is kept no higher than the log header. For example, with a
    // 600-high window, a 300-high frame and the header at 200, the centre would be 150, so the top
    // is 200.
    const int top = std::max((height() - f->height()) / 2, ListBoxDataLogHeader->y());
    // The top is clamped into the window. With a 400-high window, top = min(200, 100) = 100, so
    // the frame rises above the header.
    f->move((width() - f->width()) / 2, std::max(0, std::min(top, height() - f->height())));
    FrameDataLoggingSetup->show();
    FrameDataLoggingSetup->raise();
}

void frmSinglePointDataLogging::btnDataLoggingSetupClose_Click()
{
    // An expected sample count at or above kSampleLimit keeps the frame open, so the time or pause
    // can be changed first.
    if (RefuseTooManySamples())
        return;
    FrameDataLoggingSetup->hide();
}

void frmSinglePointDataLogging::btnSetupForEngineering_Click()
{
    // 0 is the engineering layout, the value ReadSettings and Form_Unload use.
    geLoggingSetupAccess = 0;
    SetUpForEngineeringOrProduction(true);
}

void frmSinglePointDataLogging::btnSetupForProduction_Click()
{
    // 1 is the production layout.
    geLoggingSetupAccess = 1;
    SetUpForEngineeringOrProduction(false);
}

void frmSinglePointDataLogging::SetUpForEngineeringOrProduction(bool engineering)
{
    // Production hides the sample count, pause, time remaining and the begin and continue buttons,
    // leaving the single-measurement log.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelNoOfSamples, TextNumberOfSamples, LabelSamplePause,
                                                      TextPauseBetweenSamples, LabelTimeRemaining, TextLogTimeRemaining,
                                                      btnBeginRecordingSamples, btnContinueRecordingSamples})
        w->setVisible(engineering);
    // The range frames are the flicker log's: colour leaves them out.
    const bool flicker = IsFlickerType(TellMeLoggingDataType());
    // The range frames show only for flicker in the engineering layout.
    FrameRangeSelect->setVisible(engineering && flicker);
    FrameRangeInformation->setVisible(engineering && flicker);
    // The rightmost visible control decides how wide the window is.
    QWidget* rightmost = flicker && engineering
                             ? static_cast<QWidget*>(FrameRangeSelect)
                             : static_cast<QWidget*>(btnLogSingle_xyY_or_Flicker_Measurement);
    // The window's client area takes the width; its frame comes on top.
    resize(int(std::lround((double(LeftOf(rightmost)) + double(WidthOf(rightmost)) + 200) / kTwipsPerPixel)), height());
    // The menu bar follows the width just set.
    menuBar->resize(width(), menuBar->height());
}
