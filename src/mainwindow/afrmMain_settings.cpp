// The main window's settings: read at load, written at exit, and the rest of the exit.
#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calfiles/frmCalFileMakeFactory.h"
#include "calfiles/frmCalFileRecall.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calfiles/frmFactoryBlackAndRangeCal.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "colour/frmKelvinCalculator.h"
#include "colour/modGammaCode.h"
#include "flicker/frmSetupFlickermeter.h"
#include "flicker/modFFT_run.h"
#include "gamma/frmMeasGamma.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/frmSetupQColorimeter.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "logging/frmContrastRatio.h"
#include "logging/frmSinglePointDataLogging.h"
#include "logging/frmTestQ1.h"
#include "logging/frmTestQ2.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/frmCalHelp.h"
#include "mainwindow/modScaleMainForm.h"
#include "multihead/frmMultiColorimeters.h"
#include "patterns/FormPatGenControl.h"
#include "platform/Controls.h"
#include "patterns/frmMeasPanel.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/frmStatisticalControl.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

// Reads a stored text as a number. The words True and False, in any case and with blanks around
// them, give -1 and 0. Any text that does not convert to a finite number gives false and leaves
// *value untouched. For example " true " gives -1, "inf" is refused and "abc" is refused.
bool SettingTextToDouble(const QString& text, double* value)
{
    QString t = text.trimmed();
    if (t.compare("True", Qt::CaseInsensitive) == 0 || t.compare("False", Qt::CaseInsensitive) == 0) {
        *value = t.compare("True", Qt::CaseInsensitive) == 0 ? -1.0 : 0.0;
        return true;
    }
    // Written with ".", read with either separator, so a change of locale does no harm.
    if (!t.contains('.') && t.count(',') == 1)
        t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Converts through SettingTextToDouble, so "True" becomes the whole number -1. The range is
// checked on the double before the cast, so a stored 40000 is refused for a 16-bit field instead
// of wrapping.
bool SettingTextToWhole(const QString& text, long minimum, long maximum, long* value)
{
    double v = 0;
    if (!SettingTextToDouble(text, &v))
        return false;
    // In the default rounding mode 2.5 becomes 2, 3.5 becomes 4 and -0.5 becomes -0. The rounded
    // value, not the stored one, is what the range check sees.
    v = std::nearbyint(v);  // halves go to the even neighbour
    if (v < double(minimum) || v > double(maximum))
        return false;
    *value = long(v);
    return true;
}

// Any finite number other than zero is true: "2" and "True" (-1) both give true, while "0" and
// "0.0" give false.
bool SettingTextToBool(const QString& text, bool* value)
{
    double v = 0;
    if (!SettingTextToDouble(text, &v))
        return false;
    *value = v != 0.0;
    return true;
}

namespace {
// The 16-bit range used for int settings.
constexpr long kIntegerMin = -32768, kIntegerMax = 32767;
// The colorimeter port's stored text as read at start: a port only read is not written
// back (a text that did not read as a port is).
QString g_colormtrPortTextAsRead;
// The 32-bit range for long settings. These limits hold whatever width long has on the platform.
constexpr long kLongMin = -2147483647L - 1, kLongMax = 2147483647L;

// GetSetting returns the given default only for a missing key. Two different one-character
// defaults therefore give equal results only when a stored text came back both times.
bool Has(const QString& section, const QString& key)
{
    // A key is present when reading it with two different defaults gives the same text.
    return GetSetting(section, key, QStringLiteral("\x01")) == GetSetting(section, key, QStringLiteral("\x02"));
}

// Strict read: a missing key gives the default, a text that is no number throws.
double StrictDouble(const QString& key, double defaultValue)
{
    // A missing key is the only case that yields the default. A key that is present but unreadable
    // goes on to the throw.
    if (!Has("Settings", key))
        return defaultValue;
    double v = 0;
    if (!SettingTextToDouble(GetSetting("Settings", key), &v))
        throw std::runtime_error("not a number");
    return v;
}

} // namespace

// The default is handed to GetSetting already in stored form, so a missing key converts back to
// defaultValue itself. A present but unconvertible text also ends as defaultValue.
bool GetSettingBool(const QString& section, const QString& key, bool defaultValue)
{
    bool v = defaultValue;
    return SettingTextToBool(GetSetting(section, key, BoolText(defaultValue)), &v) ? v : defaultValue;
}

// A stored value that rounds outside -32768..32767 gives the default, for example 40000 with
// default 0 gives 0.
int GetSettingInt(const QString& section, const QString& key, int defaultValue)
{
    long v = defaultValue;
    return SettingTextToWhole(GetSetting(section, key, QString::number(defaultValue)), kIntegerMin, kIntegerMax, &v)
               ? int(v)
               : defaultValue;
}

long GetSettingLong(const QString& section, const QString& key, long defaultValue)
{
    long v = defaultValue;
    return SettingTextToWhole(GetSetting(section, key, QString::number(defaultValue)), kLongMin, kLongMax, &v)
               ? v
               : defaultValue;
}

double GetSettingDouble(const QString& section, const QString& key, double defaultValue)
{
    double v = defaultValue;
    return SettingTextToDouble(GetSetting(section, key, DoubleText(defaultValue)), &v) ? v : defaultValue;
}

// Restores the settings in a fixed order. Several flags are followed at once by the call that
// applies them to the window, so each of those calls runs only after its own value has been read.
void afrmMain::ReadMainFormSettingsRows1To60()
{
    // A stored text that cannot be converted falls back to its key's default, so one bad
    // value never stops the start-up.
    const QString S = "Settings", I = "IntensityTestSettings";
    gintMScommColormtr1PortNo = GetSettingInt(S, "MScommColormtr1PortNo", 0);
    // The raw text is kept so that SaveMainFormSettings can skip writing an unchanged port.
    g_colormtrPortTextAsRead = GetSetting(S, "MScommColormtr1PortNo");
    // The user's port choice starts equal to the stored port. At exit it restores the port when
    // the running one has dropped to 0 or below.
    m_intColormtrPortChoice = gintMScommColormtr1PortNo;
    gintMultiPoints = GetSettingInt(S, "MultiPoints", 1);
    gdouY_UniformitySpec = GetSettingDouble(S, "Y Uniformity Spec", 20);
    gdou_xyuv_UniformitySpec = GetSettingDouble(S, "xyuv Uniformity Spec", 20);
    gbooShowBlackYnegative = GetSettingBool(S, "ShowBlackYnegative", true);
    gbooShowOKwindow = GetSettingBool(S, "showOKwindow", false);
    // With the pass/no-pass box turned off, both the verdict text and its label are hidden at
    // start. Nothing here makes them visible when the flag is true.
    if (!gbooShowOKwindow) {
        txtPassNoPass->setVisible(false);
        LabelWhiteBalance->setVisible(false);
    }
    gvarOperator = GetSetting(S, "Operator", "Op1");
    gstrShift = GetSetting(S, "Shift", "Sh1");
    gdouTestWarningThreshold = GetSettingDouble(S, "Test Warning Threshold", 1000);
    gintCalFileNo = GetSettingInt(S, "CalFileNo", 0);
    // A stored file number that is not a legal user file falls back to file 0.
    if (!IsThisMatrixFileNumberALegalUserFileToGet(gintCalFileNo))
        gintCalFileNo = 0;
    gvarDataBaseSetupPath1 = GetSetting(S, "DataBaseSetupPath1", "");
    gvarDataBaseSetupPath2 = GetSetting(S, "DataBaseSetupPath2", "");
    gvarDataBaseSetupPath3 = GetSetting(S, "DataBaseSetupPath3", "");
    gvarDataBaseSetupPath4 = GetSetting(S, "DataBaseSetupPath4", "");
    gvarDataBaseSetupPath5 = GetSetting(S, "DataBaseSetupPath5", "");
    glngNumberOfGammaSteps = GetSettingLong(S, "NumberOfGammaSteps", 8);
    glngTimeBetweenGammaSteps = GetSettingLong(S, "TimeBetweenGammaSteps", 0);
    gintNumberIntensityTestSteps = GetSettingInt(I, "NumberIntensityTestSteps", 1);
    gintTimeBetweenIntensityTestSteps = GetSettingInt(I, "TimeBetweenIntensityTestSteps", 1);
    gintNumberOfIntensityTestRepeats = GetSettingInt(I, "NumberOfIntensityTestRepeats", 1);
    gintVideoIntensityTestBegin = GetSettingInt(I, "VideoIntensityTestBegin", 0);
    gintVideoIntensityTestEnd = GetSettingInt(I, "VideoIntensityTestEnd", 255);
    geOlvanAutoSelectCalDisplayType = GetSettingLong(S, "geOlvanAutoSelectCalDisplayType", 12);
    gdouGammaMaxSpec = GetSettingDouble(S, "GammaMaxSpec", 4);
    gbooPotAdvice = GetSettingBool(S, "PotAdvice", false);
    gbooQuickSpec = GetSettingBool(S, "QuickSpec", false);
    geShowGamutOnCIEchart = GetSettingLong(S, "geShowGamutOnCIEchart", 0);
    geVideoSource = GetSettingLong(S, "VideoSource", 0);
    giVPGCommPortNo = GetSettingInt(S, "VPGCommPortNo", -1);
    gbooVidHookupOnStartup = GetSettingBool(S, "VidHookupOnStartup", false);
    geChromaPattern = GetSettingLong(S, "ChromaPattern", 0);
    geGraphMode = GetSettingLong(S, "GraphMode", 1);
    // A stored graph mode of 2 is started as 1, so that mode is never restored.
    if (geGraphMode == 2)
        geGraphMode = 1;
    gintFlickerSampleSize = GetSettingInt(S, "FlickerSampleSize", 256);
    // Only 32, 64, 128, 256 and 512 are kept. Any other count, such as 100 or a converted default,
    // starts as 256.
    switch (gintFlickerSampleSize) {
    case 32: case 64: case 128: case 256: case 512: break;
    default: gintFlickerSampleSize = 256;
    }
    gbooFlickerSmoothingOn = GetSettingBool(S, "FlickerSmoothingOn", false);
    gbooShowRangeLockOnMainForm = GetSettingBool(S, "gbooShowRangeLockOnMainForm", false);
    gbooFFTcosineOn = GetSettingBool(S, "gbooFFTcosineOn", true);
    gbooLockFreqRolloffOnMainForm = GetSettingBool(S, "gbooLockFreqRolloffOnMainForm", false);
    LockOrUnlockFreqRolloffOnMainForm();
    gbooFFT_Rolloff_On = GetSettingBool(S, "gbooFFT_Rolloff_On", false);
    geFFT_Rolloff_Array_Choice = GetSettingLong(S, "geFFT_Rolloff_Array_Choice", 0);
    gintBeginningFFT_CustomDiscount = GetSettingInt(S, "gintBeginningFFT_CustomDiscount", 1);
    gintEndingFFT_CustomDiscount = GetSettingInt(S, "gintEndingFFT_CustomDiscount", 100);
    // Applied only after both custom discount bounds are read, so turning the discount on sees the
    // stored bounds.
    if (gbooFFT_Rolloff_On)
        TurnFFT_Discount_On();
    else
        TurnFFT_Discount_Off();
    gdouMaxFlickerValue = GetSettingDouble(S, "gdouMaxFlickerValue", 1);
    gbooMaxFlickerPercentMode = GetSettingBool(S, "gbooMaxFlickerPercentMode", true);
    gbooShowFlickerOKNoPass = GetSettingBool(S, "gbooShowFlickerOKNoPass", true);
    geFFT_DisplayMode = GetSettingLong(S, "geFFT_DisplayMode", 1);
    giFlickerList = GetSettingInt(S, "giFlickerList", 0);
    giFlickerAveragingMode = GetSettingInt(S, "giFlickerAveragingMode", 0);
    gbooShowFFT_rateOnMainForm = GetSettingBool(S, "gbooShowFFT_rateOnMainForm", true);
    ShowOrHideFFT_rateButtons();
    gbooShowFFT_cosineOnMainForm = GetSettingBool(S, "gbooShowFFT_cosineOnMainForm", true);
    ShowOrHideFFT_FFT_cosineBtnsOnMainForm();
    gbooShowFFT_smoothingOnMainForm = GetSettingBool(S, "gbooShowFFT_smoothingOnMainForm", true);
    ShowOrHideFFT_FFT_smoothingBtnsOnMainForm();
    geNTSC_EBU_GamutCompare = GetSettingLong(S, "geNTSC_EBU_GamutCompare", 1);
    LoadGamutTriangleFor_geNTSC_EBU_GamutCompare(geNTSC_EBU_GamutCompare);
    // The data file name is checked before it is shown in the append menu item. A bad stored name
    // therefore shows the default name "Olvan".
    gStrMainDataExcelFileName = ValidMainDataFileName(GetSetting(S, "gStrMainDataExcelFileName", "Olvan"));
    mnuAppendMainFormData->setText("Append Data To Current File (" + gStrMainDataExcelFileName + ")");
    ShowVideoControlStatus();
    giMaxVideoLevel = GetSettingInt(S, "giMaxVideoLevel", 256);
    giMaxNumberOfWestarVideoLevels = GetSettingInt(S, "giMaxNumberOfWestarVideoLevels", 64);
    gboo_fLmode = GetSettingBool(S, "gboo_fLmode", false);
    // The luminance unit is set before the default white spec is loaded from the head.
    SetNits_fL_to_fL(gboo_fLmode);
    LoadDefault_gC_WhiteSpecFromHead_Values();
    geRGBmode = GetSettingLong(S, "geRGBmode", 1);
    gbooTduv2Showing = GetSettingBool(S, "gbooTduv2Showing", true);
    showTduv2(gbooTduv2Showing);
    geViewMode = GetSettingLong(S, "geViewMode", 0);
    // Each stored view mode selects its option together with that option's click handler. A value
    // outside 0..6 selects nothing and leaves the window's current option.
    switch (geViewMode) {
    case 0: SelectOption(opt_xyY, [this] { opt_xyY_Click(); }); break;
    case 1: SelectOption(opt_uvY, [this] { opt_uvY_Click(); }); break;
    case 2: SelectOption(opt_RGB, [this] { opt_RGB_Click(); }); break;
    case 3: SelectOption(opt_KduvY, [this] { opt_KduvY_Click(); }); break;
    case 4: SelectOption(opt_nm, [this] { opt_nm_Click(); }); break;
    case 5: SelectOption(opt_Lab, [this] { opt_Lab_Click(); }); break;
    case 6: SelectOption(Btn_LHc, [this] { Btn_LHc_Click(); }); break;
    default: break;
    }
    // The chart axes are read after the view mode's handler has run, so the stored value replaces
    // whatever that handler left in the variable.
    geCurrentCIExy_uv_ab_graph_mode = GetSettingLong(S, "geCurrentCIExy_uv_ab_graph_mode", 0);
    gintDispPrecisionVal = GetSettingInt(S, "gintDispPrecisionVal", 1);
}

// These three are read strictly. One present but unreadable value resets all three, so no spec is
// kept from a partly valid set.
void afrmMain::ReadMainFormSettingsRows61To64()
{
    try {
        gdouGammaSpec = StrictDouble("GammaSpec", 2.3);
        gdouGammaMinSpec = StrictDouble("GammaMinSpec", 1.5);
        // A missing size factor defaults to the work-area ratio. After a failed read, however, it
        // falls back to a plain 1.0.
        gsinSizeFactor = StrictDouble("gsinSizeFactor", WorkAreaRatio());
    } catch (...) {
        gdouGammaSpec = 2.3;
        gdouGammaMinSpec = 1.5;
        gsinSizeFactor = 1.0;
    }
    gbooMainFormSetupFor3GraphCal = GetSettingBool("Settings", "gbooMainFormSetupFor3GraphCal", false);
}

void afrmMain::ReadMainFormSettingsRows65And66()
{
    gbooSpecialColorFeatureShow_xy_when_Y_is_point_one =
        GetSettingBool("Settings", "gbooSpecialColorFeatureShow_xy_when_Y_is_point_one", false);
    gbooShow_xy_when_Y_is_above_point_zero_one =
        GetSettingBool("Settings", "gbooShow_xy_when_Y_is_above_point_zero_one", false);
}

// The loaded flag is cleared first, so handlers that check it stop acting on the window while the
// unload goes on.
void afrmMain::Form_Unload()
{
    m_booFormLoaded = false;
    StopAutoMeasure();
    // The auto-range command is sent only while a head can still be reached, before its port is
    // closed.
    if (Is_USB_gSN_Valid_or_Comm_Port_Open())
        SendAutoRangeCmd();
    If_MSCommColormtr1_IsOpenThenCloseIt();
    // Before the pattern generator port is closed, one byte 0x04 is sent to it. This happens only
    // when the video source is an Astro one and the port's open flag is set.
    if (MSCommPatGen->portOpen()) {
        if (IsVideoSourceAnyAstro() && gbooVPGCommPortOpen)
            SendPatGenCommString(QByteArray(1, '\x04'));
        MSCommPatGen->setPortOpen(false);
    }
    // The window's timers end with it; with the ports closed nothing is awaited any more.
    for (QTimer* t : findChildren<QTimer*>())
        t->stop();
    // Settings are saved after the ports are closed and before the secondary windows go. Their
    // values are therefore the main window's own.
    SaveMainFormSettings();
    UnloadOpenSecondaryWindows();
    // Written now, while a refusal can still be said; the earlier file stays whole.
    QString failure;
    // Any failure text is shown to the user; the unload goes on either way.
    if (!FlushSettings(&failure))
        ShowText(failure, vbOKOnly);
}

void afrmMain::SaveMainFormSettings()
{
    const QString S = "Settings";
    // Whole numbers are written as plain decimal text, flags through BoolText and doubles through
    // DoubleText. The readers above convert these forms back.
    auto whole = [&S](const char* key, long v) { SaveSetting(S, key, QString::number(v)); };
    auto flag = [&S](const char* key, bool v) { SaveSetting(S, key, BoolText(v)); };
    auto number = [&S](const char* key, double v) { SaveSetting(S, key, DoubleText(v)); };
    auto text = [&S](const char* key, const QString& v) { SaveSetting(S, key, v); };

    // A head that was absent at start-up leaves the running port at -1; the user's choice
    // of port is kept for the next start unless the user chose another one since.
    int port = gintMScommColormtr1PortNo;
    // Example: the head was absent, the port is -1 and the user's choice is 3, so 3 is what gets
    // written.
    if (port <= 0 && m_intColormtrPortChoice > 0)
        port = m_intColormtrPortChoice;
    // A port only read is not written back: the simulated head's tool may have put the
    // earlier one back while the program ran.
    if (QString::number(port) != g_colormtrPortTextAsRead)
        whole("MScommColormtr1PortNo", port);
    whole("CalFileNo", gintCalFileNo);
    // A run that loaded no file (no head) keeps the stored name, or the next start with
    // the head would take it for another colorimeter.
    text("CalFileName", gstrCalFileName.isEmpty() ? GetSetting(S, "CalFileName") : gstrCalFileName);
    text("Operator", gvarOperator);
    text("Shift", gstrShift);
    text("DataBaseSetupPath1", gvarDataBaseSetupPath1);
    text("DataBaseSetupPath2", gvarDataBaseSetupPath2);
    text("DataBaseSetupPath3", gvarDataBaseSetupPath3);
    text("DataBaseSetupPath4", gvarDataBaseSetupPath4);
    text("DataBaseSetupPath5", gvarDataBaseSetupPath5);
    whole("VideoSource", geVideoSource);
    text("gstrVideoSource", gstrVideoSource);
    whole("VPGCommPortNo", giVPGCommPortNo);
    whole("ChromaPattern", geChromaPattern);
    whole("GraphMode", geGraphMode);
    whole("FlickerSampleSize", gintFlickerSampleSize);
    flag("FlickerSmoothingOn", gbooFlickerSmoothingOn);
    flag("gbooFFT_Rolloff_On", gbooFFT_Rolloff_On);
    whole("geFFT_Rolloff_Array_Choice", geFFT_Rolloff_Array_Choice);
    whole("gintBeginningFFT_CustomDiscount", gintBeginningFFT_CustomDiscount);
    whole("gintEndingFFT_CustomDiscount", gintEndingFFT_CustomDiscount);
    number("gdouMaxFlickerValue", gdouMaxFlickerValue);
    flag("gbooMaxFlickerPercentMode", gbooMaxFlickerPercentMode);
    flag("gbooShowFlickerOKNoPass", gbooShowFlickerOKNoPass);
    flag("gbooShowFFT_rateOnMainForm", gbooShowFFT_rateOnMainForm);
    flag("gbooShowFFT_smoothingOnMainForm", gbooShowFFT_smoothingOnMainForm);
    flag("gbooLockFreqRolloffOnMainForm", gbooLockFreqRolloffOnMainForm);
    flag("gbooShowFFT_cosineOnMainForm", gbooShowFFT_cosineOnMainForm);
    flag("gbooFFTcosineOn", gbooFFTcosineOn);   // read at start-up: a choice kept like the others
    // The signal view is reset to 1 in memory as well as in the store. Later code in this run
    // therefore sees mode 1.
    if (geFFT_DisplayMode == 2)
        geFFT_DisplayMode = 1;  // the signal view is never restored
    whole("geFFT_DisplayMode", geFFT_DisplayMode);
    whole("giFlickerList", giFlickerList);
    whole("giFlickerAveragingMode", giFlickerAveragingMode);
    whole("geNTSC_EBU_GamutCompare", geNTSC_EBU_GamutCompare);
    flag("gboo_fLmode", gboo_fLmode);
    flag("gbooShowRangeLockOnMainForm", gbooShowRangeLockOnMainForm);
    flag("gbooTduv2Showing", gbooTduv2Showing);
    whole("geViewMode", geViewMode);
    whole("geCurrentCIExy_uv_ab_graph_mode", geCurrentCIExy_uv_ab_graph_mode);
    whole("gintDispPrecisionVal", gintDispPrecisionVal);
    number("gsinSizeFactor", gsinSizeFactor);
    // The default white spec is fetched before it is written, so a run that never loaded file 0
    // writes back the stored choice.
    ReadDefaultWhiteSpecSettingOnce();  // a run without file 0 keeps the stored choice
    whole("geDefaultWhiteSpec", geDefaultWhiteSpec);
}

// Closes every secondary window whose open flag is still set and clears that flag. It then tells
// the user which numbered windows were still open.
void afrmMain::UnloadOpenSecondaryWindows()
{
    struct OpenWindow {
        // The window number shown to the user. Entries with 0 are still closed and cleared but are
        // left out of the message.
        int number;  // 0: unloaded without being listed
        bool* isOpen;
        const char* name;
    };
    const OpenWindow windows[] = {
        {1, &gbooFormQ_ColorimeterBlackCalibrationIsOpen, "formQ_ColorimeterBlackCalibration"},
        {2, &gbooFrmCalFileEditMakeWhiteSpecIsOpen, "frmCalFileEditMakeWhiteSpec"},
        {3, &gbooFrmCalFileMakeFactoryIsOpen, "frmCalFileMakeFactory"},
        {4, &gbooFormCalFileMakeGeneralIsOpen, "FormCalFileMakeGeneral"},
        {5, &gbooFrmCalFileMakeRefClmtrSetupIsOpen, "frmCalFileMakeRefClmtrSetup"},
        {6, &gbooFrmCalFileRecallIsOpen, "frmCalFileRecall"},
        {7, &gbooFrmCalFileSaveAsIsOpen, "frmCalFileSaveAs"},
        {8, &gbooFrmCalHelpOpen, "frmCalHelp"},
        {9, &gbooFrmContrastRatioIsOpen, "frmContrastRatio"},
        {10, &gbooFrmFactoryBlackAndRangeCalIsOpen, "frmFactoryBlackAndRangeCal"},
        {11, &gbooCalSignalInput, "frmFFTcal"},
        {12, &gbooFrmKelvinCalculatorOpen, "frmKelvinCalculator"},
        {13, &gbooFrmMeasGammaOpen, "frmMeasGamma"},
        {0, &gbooFrmMeasPanelIsOpen, "frmMeasPanel"},
        {15, &gbooFrmMultiColorimetersIsOpen, "frmMultiColorimeters"},
        {16, &gbooFrmMultiPointMeasureOpen, "frmMultiPointMeasure"},
        {17, &gbooFrmSetupFlickermeterIsOpen, "frmSetupFlickermeter"},
        {18, &gbooFrmSetupQColorimeterIsOpen, "frmSetupQColorimeter"},
        {19, &gbooFrmStatisticalControlOpen, "frmStatisticalControl"},
        {20, &gbooFrmTestQ1IsOpen, "frmTestQ1"},
        {21, &gbooFrmTestQ2IsOpen, "frmTestQ2"},
        {23, &gbooFrmVidPatGenCommSetupIsOpen, "frmVidPatGenCommSetup"},
        {24, &gbooFrmz_LongStabilityIsOpen, "frmz_LongStability"},
        {0, &gbooFrmSinglePointDataLoggingIsOpen, "frmSinglePointDataLogging"},
        {0, &gbooFormPatGenControlIsOpen, "FormPatGenControl"},
    };
    QString list;
    for (const OpenWindow& w : windows) {
        if (!*w.isOpen)
            continue;
        // Closing a window runs its own unload, which clears its flag; a window that was
        // only loaded implicitly has no widget to close, so the flag is cleared here.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != this && top->objectName() == QLatin1String(w.name))
                top->close();
        }
        *w.isOpen = false;
        if (w.number > 0)
            list += QString::number(w.number) + " ";
    }
    // The message names every listed window that was open, for example "Form #9 13 " for the
    // contrast ratio and gamma windows. No message appears when only unnumbered windows were open.
    if (!list.isEmpty())
        ShowText("NOT A PROBLEM! (Just for information only): Form #" + list + " was open when the application closed."
                     + "\r" + "Perhaps a subroutine on that form was used without the form being explicitly opened?",
                 vbOKOnly);
}
