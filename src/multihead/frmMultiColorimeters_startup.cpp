// Opening and closing the station: the settings it reads and writes, the order it sets
// itself up and shuts its ports, and its window-level menu commands.
#include "multihead/frmMultiColorimeters.h"

#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "multihead/frmMultiColorimetersSetup.h"
#include "platform/AppVersion.h"
#include "platform/CaughtReason.h"
#include "platform/DropDownComboBox.h"
#include "platform/Printer.h"
#include "platform/SettingsStore.h"
#include "platform/TextGrid.h"
#include "platform/Twips.h"
#include "platform/WindowFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {
// Loads the station's stored settings into globals and the window's fields when the window opens,
// sizes the window and its data list, and writes the settings back when it closes, then stops the
// flicker streams and shuts each box's port. Form_Load keeps each port's stored text so that
// Form_Unload rewrites only ports whose number changed. It also saves the FFT display mode so that
// Form_Unload can put it back. gbooFrmMultiColorimetersIsOpen is set at the start of loading,
// gates the height correction in showEvent, and is cleared as the last step of unloading. The menu
// handlers print the window, open the setup dialog or show a box's port list.
const QString kSection = QStringLiteral("Settings");
constexpr int kFormHeightTwips = 13500;
constexpr int kListColumns = 44;
// Port numbers load within 0 to 16, so a stored 17 or a non-number loads as port 0.
constexpr long kHighestPort = 16;

// A stored whole number within its range; anything else reads as the key's default.
long StationWhole(const QString& key, long minimum, long maximum, long defaultValue)
{
    // The default is returned whenever SettingTextToWhole reports failure, whatever it left in v.
    // For example, a stored "9" for the probe count (range 0 to 6) loads as 0.
    long v = defaultValue;
    return SettingTextToWhole(GetSetting(kSection, key, QString::number(defaultValue)), minimum, maximum, &v)
               ? v
               : defaultValue;
}

QString PortKey(int i)
{
    // Slot 0 is the voltage control's port and has its own key. Slots 1 and up are panel boxes, so
    // 3 gives gintMultiColorPortNoPanel3.
    return i == 0 ? QStringLiteral("gintMultiColorPortNoVoltContol") : QStringLiteral("gintMultiColorPortNoPanel%1").arg(i);
}

void ReadBoxDoubles(const char* stem, BoxArray<double>& values, double defaultValue)
{
    // Boxes are numbered from 1, so slot 0 of the array is neither read nor written here. The key
    // is the stem with the box number appended, e.g. gdouPassYMin2.
    for (int k = 1; k <= kStationBoxes; ++k)
        values[k] = GetSettingDouble(kSection, QLatin1String(stem) + QString::number(k), defaultValue);
}
} // namespace

void frmMultiColorimeters::ShowModal()
{
    frmMultiColorimeters* shown = nullptr;
    ShowNewModal(shown);
}

void frmMultiColorimeters::Form_Load()
{
    MarkLoaded();
    gbooFrmMultiColorimetersIsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Multiple Colorimeter and Flickermeter"));

    gbooMultiColorimterBU_DataAnd_NG_OK_Visible =
        GetSettingBool(kSection, "gbooMultiColorimterBU_DataAnd_NG_OK_Visible", false);
    // A probe count of 0 is taken by the uniformity recording as the single-box case, which leaves
    // the BU and verdict fields blank.
    geMultiColorimeterTestQty = StationWhole("MultiColorimeterTestProbeQty", 0, 6, 0);
    for (int i = 0; i <= kStationBoxes; ++i) {
        glngMultiColorPortNo[i] = StationWhole(PortKey(i), 0, kHighestPort, 0);
        // The raw stored text is kept rather than the parsed number. Form_Unload compares the port
        // number as text against it, so a stored "99" that loaded as 0 is rewritten as "0", while
        // an unchanged "5" is not written again.
        m_portTextAsLoaded[i] = GetSetting(kSection, PortKey(i));
    }
    gbooMultipleColorimetersShowsYonly = GetSettingBool(kSection, "gbooMultipleColorimetersShowsYonly", false);
    gbooShow_xyY_MultiPassNoPass = GetSettingBool(kSection, "gbooShow_xyY_MultiPassNoPass", false);
    gbooRequireSN_EntryBeforeSave = GetSettingBool(kSection, "gbooRequireSN_EntryBeforeSave", false);
    ReadBoxDoubles("gdouPassYMin", gdouPassYMin, 0);
    ReadBoxDoubles("gdouPassYmax", gdouPassYmax, 200);
    ReadBoxDoubles("gdou_x_pass", gdou_x_pass, 0.333);
    ReadBoxDoubles("gdou_y_pass", gdou_y_pass, 0.333);
    ReadBoxDoubles("gdou_xy_passTolerance", gdou_xy_passTolerance, 0.01);
    for (int k = 1; k <= kStationBoxes; ++k)
        gstrBoxName[k] = GetSetting(kSection, QStringLiteral("gstrBoxName%1").arg(k), QString::number(k));
    SetBoxLabels();
    const bool dB = GetSettingBool(kSection, "gbooFFT_MultiDisplayMode_dB", true);
    // The flicker limit's default depends on the display mode, so dB has to be read before the
    // limits.
    ReadBoxDoubles("gdouFlickerPassMax", gdouFlickerPassMax, FirstStartFlickerMax(dB));
    gdouBrightnessUniformitySpec = GetSettingDouble(kSection, "gdouBrightnessUniformitySpec", 50);
    gstrCurrentBrightnessUniformityFileNamePath = GetSetting(kSection, "gstrCurrentBrightnessUniformityFileNamePath");
    gintMultiColorimeterListCount = GetSettingLong(kSection, "gintMultiColorimeterListCount", 1);
    ShowCurrentBU_FileName();
    const QString model = GetSetting(kSection, "textMultClmtrUUTModel", "abc");
    const QString serial = GetSetting(kSection, "textMultClmtrUUT_SN", "A001");

    // The global FFT mode is saved before this window replaces it with its own stored dB choice,
    // and Form_Unload restores it.
    geSavedFFT_DisplayMode = geFFT_DisplayMode;
    geFFT_DisplayMode = dB ? 1 : 0;
    textModel->setText(model);
    textSN->setText(serial);
    LabelAppendFileBtnAppropriately();
    MakeMultiClmtrsYonlyOr_xy(gbooMultipleColorimetersShowsYonly);
    if (geMultiColorimeterColorChoice == 0)
        SetFormToDisplayColorMeas();
    else
        SetFormToDisplayFlicker();
    SetTwips(this, TwipsProp::Height, kFormHeightTwips);
    AdjustFrames_BasedOn_geMultiColorimeterTestQty();
    Adjust_ComboBoxes_OpenCommPorts_BasedOn_geMultiColorimeterTestQty();
    TextGrid* list = MSFlexGridMultiColormeterData;
    // The column count is set before any width, because the widths are set column by column up to
    // kListColumns.
    list->SetCols(kListColumns);
    const int width = list->WidthTwips();
    // Every column starts at a fifteenth of the list's width, then column 1 is widened to a sixth.
    // A width of 9000 twips gives 600 per column and 1500 for column 1.
    for (int c = 0; c < kListColumns; ++c)
        list->SetColWidth(c, width / 15);
    list->SetColWidth(1, width / 6);
    // The header is printed only after the columns exist and have their widths.
    ClearDataListAndReprintHeader();
}

void frmMultiColorimeters::showEvent(QShowEvent* e)
{
    UnloadOnCloseDialog::showEvent(e);
    // The window frame is known once shown: the outer height is set again against it, and
    // once more when a window manager tells its frame later, so that the frame's title bar
    // is placed inside the work area too.
    if (gbooFrmMultiColorimetersIsOpen && !m_heightSetShown) {
        // The flag limits this to the first show, so later shows do not reset the height.
        m_heightSetShown = true;
        auto setHeight = [this] { SetTwips(this, TwipsProp::Height, kFormHeightTwips); };
        // The zero-delay timer runs once the show has finished.
        QTimer::singleShot(0, this, setHeight);
        WhenFramed(*this, setHeight);
    }
}

void frmMultiColorimeters::Form_Unload()
{
    SaveSetting(kSection, "FFT Ripple Adjust Probes", QString::number(geMultiColorimeterTestQty));
    for (int k = 1; k <= kStationBoxes; ++k)
        cmboCommList[k]->setVisible(false);
    gbooFrmMultiColorimetersSetupIsOpen = false;
    SaveSetting(kSection, "MultiColorimeterColorChoice", QString::number(geMultiColorimeterColorChoice));
    // Only ports whose number as text differs from what was read at load are saved.
    for (int i = 0; i <= kStationBoxes; ++i)
        if (QString::number(glngMultiColorPortNo[i]) != m_portTextAsLoaded[i])
            SaveSetting(kSection, PortKey(i), QString::number(glngMultiColorPortNo[i]));
    SaveSetting(kSection, "textMultClmtrUUTModel", textModel->text());
    SaveSetting(kSection, "textMultClmtrUUT_SN", textSN->text());
    SaveSetting(kSection, "gstrCurrentBrightnessUniformityFileNamePath", gstrCurrentBrightnessUniformityFileNamePath);
    SaveSetting(kSection, "gintMultiColorimeterListCount", QString::number(gintMultiColorimeterListCount));
    geFFT_DisplayMode = geSavedFFT_DisplayMode;
    SaveSetting(kSection, "gbooMultiColorimterBU_DataAnd_NG_OK_Visible",
                BoolText(gbooMultiColorimterBU_DataAnd_NG_OK_Visible));
    tmrAccumCommMsg->stop();
    // A failure while stopping streams or closing a port is shown and skips the remaining ports.
    // The open flag below is still cleared either way.
    try {
        StopAllFlickerStreams();
        for (int k = 1; k <= kStationBoxes; ++k)
            CloseCommPortOfBox(k);
    } catch (...) {
        ShowText(WithCaughtReason("error while closing form"), vbOKOnly);
    }
    gbooFrmMultiColorimetersIsOpen = false;
}

void frmMultiColorimeters::mnuPrintMultiClmtrPage_Click()
{
    QString note;
    try {
        // An empty note means there is nothing to report. A thrown failure becomes a fixed message
        // instead.
        note = PrintWidgetPicture(*this, "The station window");
    } catch (...) {
        note = "The station window could not be printed.";
    }
    if (!note.isEmpty())
        ShowText(note, vbOKOnly);
}

void frmMultiColorimeters::mnuMultiColorimeterSetup_Click() { frmMultiColorimetersSetup::ShowModal(); }

void frmMultiColorimeters::ShowBoxChooser(int box)
{
    CheckBox(box);
    // Box 0 only goes to CheckBox, because port lists are shown for boxes 1 and up.
    if (box > 0)
        cmboCommList[box]->setVisible(true);
}

