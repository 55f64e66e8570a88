// The main window's settings: what the start-up reads, corrects and falls back to, and
// what the exit writes, in order.
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/modGammaCode.h"
#include "flicker/modFFT_run.h"
#include "mainwindow/afrmMain.h"
#include "link/modWhiteSpec.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "mainwindow/modScaleMainForm.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SysInfo.h"
#include "qc/frmMultiPointMeasure.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>
#include <functional>

namespace {

// Renders a Boolean as the word "True" or "False", the same words the rows' default texts and the
// exit's expected writes use, so a check is a plain string comparison.
QString B(bool b) { return b ? "True" : "False"; }
// Renders a number with up to 15 significant digits in 'g' form, so whole numbers lose any
// decimals and trailing zeros go: 256.0 gives "256", -1 gives "-1", and 2.3 gives "2.3" rather
// than a long binary tail.
QString N(double v) { return QString::number(v, 'g', 15); }

// Describes one setting the start-up reads: where it lives in the store, how to render the global
// it lands in, and the text that global must show when nothing usable was stored.
struct Row {
    // Ordinal of the row; unconvertibleTextsNeverStopTheStartUp stores garbage only for rows
    // numbered 60 or less, so rows 61 to 66 stay unstored there.
    int number;
    const char* section;
    const char* key;
    std::function<QString()> value;  // the global, as text
    QString defaultText;
    bool isText;                     // any stored text is taken as it is
};

// The list is a function-local static, built once on the first call and handed out by reference,
// so every test walks the same rows in the same order.
const QList<Row>& Rows()
{
    static const QList<Row> rows = {
        {1, "Settings", "MScommColormtr1PortNo", [] { return N(gintMScommColormtr1PortNo); }, "0", false},
        {2, "Settings", "MultiPoints", [] { return N(gintMultiPoints); }, "1", false},
        {3, "Settings", "Y Uniformity Spec", [] { return N(gdouY_UniformitySpec); }, "20", false},
        {4, "Settings", "xyuv Uniformity Spec", [] { return N(gdou_xyuv_UniformitySpec); }, "20", false},
        {5, "Settings", "ShowBlackYnegative", [] { return B(gbooShowBlackYnegative); }, "True", false},
        {6, "Settings", "showOKwindow", [] { return B(gbooShowOKwindow); }, "False", false},
        {7, "Settings", "Operator", [] { return gvarOperator; }, "Op1", true},
        {8, "Settings", "Shift", [] { return gstrShift; }, "Sh1", true},
        {9, "Settings", "Test Warning Threshold", [] { return N(gdouTestWarningThreshold); }, "1000", false},
        {10, "Settings", "CalFileNo", [] { return N(gintCalFileNo); }, "0", false},
        {11, "Settings", "DataBaseSetupPath1", [] { return gvarDataBaseSetupPath1; }, "", true},
        {12, "Settings", "DataBaseSetupPath2", [] { return gvarDataBaseSetupPath2; }, "", true},
        {13, "Settings", "DataBaseSetupPath3", [] { return gvarDataBaseSetupPath3; }, "", true},
        {14, "Settings", "DataBaseSetupPath4", [] { return gvarDataBaseSetupPath4; }, "", true},
        {15, "Settings", "DataBaseSetupPath5", [] { return gvarDataBaseSetupPath5; }, "", true},
        {16, "Settings", "NumberOfGammaSteps", [] { return N(glngNumberOfGammaSteps); }, "8", false},
        {17, "Settings", "TimeBetweenGammaSteps", [] { return N(glngTimeBetweenGammaSteps); }, "0", false},
        {18, "IntensityTestSettings", "NumberIntensityTestSteps", [] { return N(gintNumberIntensityTestSteps); }, "1", false},
        {19, "IntensityTestSettings", "TimeBetweenIntensityTestSteps", [] { return N(gintTimeBetweenIntensityTestSteps); }, "1", false},
        {20, "IntensityTestSettings", "NumberOfIntensityTestRepeats", [] { return N(gintNumberOfIntensityTestRepeats); }, "1", false},
        {21, "IntensityTestSettings", "VideoIntensityTestBegin", [] { return N(gintVideoIntensityTestBegin); }, "0", false},
        {22, "IntensityTestSettings", "VideoIntensityTestEnd", [] { return N(gintVideoIntensityTestEnd); }, "255", false},
        {23, "Settings", "geOlvanAutoSelectCalDisplayType", [] { return N(geOlvanAutoSelectCalDisplayType); }, "12", false},
        {24, "Settings", "GammaMaxSpec", [] { return N(gdouGammaMaxSpec); }, "4", false},
        {25, "Settings", "PotAdvice", [] { return B(gbooPotAdvice); }, "False", false},
        {26, "Settings", "QuickSpec", [] { return B(gbooQuickSpec); }, "False", false},
        {27, "Settings", "geShowGamutOnCIEchart", [] { return N(geShowGamutOnCIEchart); }, "0", false},
        {28, "Settings", "VideoSource", [] { return N(geVideoSource); }, "0", false},
        {29, "Settings", "VPGCommPortNo", [] { return N(giVPGCommPortNo); }, "-1", false},
        {30, "Settings", "VidHookupOnStartup", [] { return B(gbooVidHookupOnStartup); }, "False", false},
        {31, "Settings", "ChromaPattern", [] { return N(geChromaPattern); }, "0", false},
        {32, "Settings", "GraphMode", [] { return N(geGraphMode); }, "1", false},
        {33, "Settings", "FlickerSampleSize", [] { return N(gintFlickerSampleSize); }, "256", false},
        {34, "Settings", "FlickerSmoothingOn", [] { return B(gbooFlickerSmoothingOn); }, "False", false},
        {35, "Settings", "gbooShowRangeLockOnMainForm", [] { return B(gbooShowRangeLockOnMainForm); }, "False", false},
        {36, "Settings", "gbooFFTcosineOn", [] { return B(gbooFFTcosineOn); }, "True", false},
        {37, "Settings", "gbooLockFreqRolloffOnMainForm", [] { return B(gbooLockFreqRolloffOnMainForm); }, "False", false},
        {38, "Settings", "gbooFFT_Rolloff_On", [] { return B(gbooFFT_Rolloff_On); }, "False", false},
        {39, "Settings", "geFFT_Rolloff_Array_Choice", [] { return N(geFFT_Rolloff_Array_Choice); }, "0", false},
        {40, "Settings", "gintBeginningFFT_CustomDiscount", [] { return N(gintBeginningFFT_CustomDiscount); }, "1", false},
        {41, "Settings", "gintEndingFFT_CustomDiscount", [] { return N(gintEndingFFT_CustomDiscount); }, "100", false},
        {42, "Settings", "gdouMaxFlickerValue", [] { return N(gdouMaxFlickerValue); }, "1", false},
        {43, "Settings", "gbooMaxFlickerPercentMode", [] { return B(gbooMaxFlickerPercentMode); }, "True", false},
        {44, "Settings", "gbooShowFlickerOKNoPass", [] { return B(gbooShowFlickerOKNoPass); }, "True", false},
        {45, "Settings", "geFFT_DisplayMode", [] { return N(geFFT_DisplayMode); }, "1", false},
        {46, "Settings", "giFlickerList", [] { return N(giFlickerList); }, "0", false},
        {47, "Settings", "giFlickerAveragingMode", [] { return N(giFlickerAveragingMode); }, "0", false},
        {48, "Settings", "gbooShowFFT_rateOnMainForm", [] { return B(gbooShowFFT_rateOnMainForm); }, "True", false},
        {49, "Settings", "gbooShowFFT_cosineOnMainForm", [] { return B(gbooShowFFT_cosineOnMainForm); }, "True", false},
        {50, "Settings", "gbooShowFFT_smoothingOnMainForm", [] { return B(gbooShowFFT_smoothingOnMainForm); }, "True", false},
        {51, "Settings", "geNTSC_EBU_GamutCompare", [] { return N(geNTSC_EBU_GamutCompare); }, "1", false},
        {52, "Settings", "gStrMainDataExcelFileName", [] { return gStrMainDataExcelFileName; }, "Olvan", true},
        {53, "Settings", "giMaxVideoLevel", [] { return N(giMaxVideoLevel); }, "256", false},
        {54, "Settings", "giMaxNumberOfWestarVideoLevels", [] { return N(giMaxNumberOfWestarVideoLevels); }, "64", false},
        {55, "Settings", "gboo_fLmode", [] { return B(gboo_fLmode); }, "False", false},
        {56, "Settings", "geRGBmode", [] { return N(geRGBmode); }, "1", false},
        {57, "Settings", "gbooTduv2Showing", [] { return B(gbooTduv2Showing); }, "True", false},
        {58, "Settings", "geViewMode", [] { return N(geViewMode); }, "0", false},
        {59, "Settings", "geCurrentCIExy_uv_ab_graph_mode", [] { return N(geCurrentCIExy_uv_ab_graph_mode); }, "0", false},
        {60, "Settings", "gintDispPrecisionVal", [] { return N(gintDispPrecisionVal); }, "1", false},
        {61, "Settings", "GammaSpec", [] { return N(gdouGammaSpec); }, "2.3", false},
        {62, "Settings", "GammaMinSpec", [] { return N(gdouGammaMinSpec); }, "1.5", false},
        {64, "Settings", "gbooMainFormSetupFor3GraphCal", [] { return B(gbooMainFormSetupFor3GraphCal); }, "False", false},
        {65, "Settings", "gbooSpecialColorFeatureShow_xy_when_Y_is_point_one",
         [] { return B(gbooSpecialColorFeatureShow_xy_when_Y_is_point_one); }, "False", false},
        {66, "Settings", "gbooShow_xy_when_Y_is_above_point_zero_one",
         [] { return B(gbooShow_xy_when_Y_is_above_point_zero_one); }, "False", false},
    };
    return rows;
}

// The size factor that fills the screen's work area, as the start-up computes it.
double ScreenFillingFactor()
{
    // The largest factor at which the whole window, 90 twips wider and 680 higher than
    // the outline, lies on the work area.
    const QRect area = SysInfo::WorkArea();
    // The work area in pixels times 15 gives twips, and the 90 and 680 twips of frame are taken
    // off before dividing by the outline's design size. For example, if the width allowed 5.2 and
    // the height 3.1, the smaller value, 3.1, is the factor.
    const double byWidth = (double(float(area.width() * 15)) - 90) / double(kOuterScopeDesignWidth);
    const double byHeight = (double(float(area.height() * 15)) - 680) / double(kOuterScopeDesignHeight);
    // The factor is held between 0.85 and 4.0. A screen allowing only 0.6 gives 0.85. The same 4.0
    // ceiling shows in the "size factor limited" row, where a stored 9 comes back as 4.
    return std::clamp(std::min(byWidth, byHeight), 0.85, 4.0);
}

// Leaves every given radio button unchecked. That is a state the form's groups cannot reach by
// clicking, so a test can tell afterwards whether the start-up selected anything.
void UncheckAll(const QList<QRadioButton*>& buttons)
{
    for (QRadioButton* b : buttons) {
        // While auto-exclusive is on, Qt refuses to uncheck the checked button of a group. It is
        // switched off for the uncheck and back on afterwards, so the form's own later selections
        // stay exclusive.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

} // namespace

// Each slot creates a MemorySettings store and a ScriptedMessageSink on the stack before loading
// the main form and keeps them in scope until it unloads. Form_Load and Form_Unload take no
// arguments, so those objects' lifetimes are what bracket a run.
class TestSettings : public QObject {
    Q_OBJECT
    afrmMain& f() { return MainForm(); }

    // The window loads against the store, nothing gets the time to hook a head up, and it
    // closes again with the writes of the exit alone recorded.
    void LoadThenUnload(MemorySettings& store)
    {
        // Nothing between the load and the unload processes events, so the timer the load arms
        // never fires here. This differs from exitWritesItsKeysInOrder, which waits for the
        // hook-up.
        f().Form_Load();
        // Drops whatever the load itself wrote, so store.writes holds the exit's writes alone,
        // while store.values keeps the final text under each key for the caller to read.
        store.writes.clear();
        f().Form_Unload();
    }

private slots:
    // Runs once before every other slot, so the environment and the work area set here hold for
    // the whole run.
    void initTestCase()
    {
        // A work area with room for the largest size factor, so that a stored factor is
        // read as stored: a start on a smaller screen holds it to the screen.
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 3840, 2160));
        // Set before the first load, which, as noted below, is the one that makes the data
        // folders.
        UseTemporaryEnvironment();
        // A store and sink scoped to this first load only; every later slot makes its own.
        MemorySettings store;
        ScriptedMessageSink sink;
        f().Form_Load();  // the first load makes the data folders
        f().Form_Unload();
    }

    // Runs before each test slot. Each global is given a value unlike its default, so a start-up
    // that left one untouched fails the comparison: GraphMode 3 against 1, a size factor of 3.3
    // against the screen-filling factor, a gamma spec of 9 against 2.3.
    void init()
    {
        // Values the start-up must replace with what the store says.
        gintMScommColormtr1PortNo = 7;
        geGraphMode = 3;
        gintFlickerSampleSize = 64;
        gbooShowBlackYnegative = false;
        gvarOperator = "someone";
        gsinSizeFactor = 3.3;
        gdouGammaSpec = 9;
        // Emptied, and the white spec reset to 0 with its read flag false, so each run starts as
        // if no file name, video source or white spec had been learned.
        gstrCalFileName.clear();
        gstrVideoSource.clear();
        geDefaultWhiteSpec = 0;
        gbooDefaultWhiteSpecSettingRead = false;
    }

    void emptyStoreGivesEveryDefault()
    {
        // Nothing is put in the store, so every read must fall back.
        MemorySettings store;
        ScriptedMessageSink sink;
        f().Form_Load();
        // Each row's global, rendered as text, must equal its default; the key names the failing
        // row.
        for (const Row& r : Rows())
            QVERIFY2(r.value() == r.defaultText, r.key);
        // With no stored factor the start-up uses the screen-filling one. An exact double
        // comparison works because the helper repeats the same arithmetic.
        QCOMPARE(gsinSizeFactor, ScreenFillingFactor());
        QCOMPARE(gC[1], 95.0);  // the head's default white spec, loaded with the unit
        QCOMPARE(gC[5], 5.0);
        QCOMPARE(gdouGamutCompareTriangle[3], 0.29);  // EBU's green x
        // GraphMode 1 and view mode 0 select the big chart and the xyY view, the same pair as the
        // "defaults" row further down.
        QVERIFY(f().btn_CIE_BigChart->isChecked());
        QVERIFY(f().opt_xyY->isChecked());
        // With every Boolean at its default the verdict box ends hidden, unlike
        // storedValuesAreTaken, where a True setting leaves it shown.
        QVERIFY(f().txtPassNoPass->isHidden());
        // A clean start raises no message at all.
        QCOMPARE(sink.count(), 0);
        f().Form_Unload();
    }

    void exitWritesItsKeysInOrder()
    {
        MemorySettings store;
        ScriptedMessageSink sink;
        f().Form_Load();  // its status line names the source
        // With no port stored the deferred hook-up leaves the colorimeter without one.
        QTRY_COMPARE_WITH_TIMEOUT(gintMScommColormtr1PortNo, -1, 6000);
        store.writes.clear();
        f().Form_Unload();

        // Key and text pairs in the order the exit must write them. The list includes keys that
        // are not rows, such as CalFileName, gstrVideoSource, gsinSizeFactor and
        // geDefaultWhiteSpec. After an empty store, geDefaultWhiteSpec is written as 1 although
        // init set it to 0.
        const QList<QPair<QString, QString>> expected = {
            {"MScommColormtr1PortNo", "-1"}, {"CalFileNo", "0"}, {"CalFileName", ""},
            {"Operator", "Op1"}, {"Shift", "Sh1"},
            {"DataBaseSetupPath1", ""}, {"DataBaseSetupPath2", ""}, {"DataBaseSetupPath3", ""},
            {"DataBaseSetupPath4", ""}, {"DataBaseSetupPath5", ""},
            {"VideoSource", "0"}, {"gstrVideoSource", "PC Monitor Video"}, {"VPGCommPortNo", "-1"}, {"ChromaPattern", "0"},
            {"GraphMode", "1"}, {"FlickerSampleSize", "256"}, {"FlickerSmoothingOn", "False"},
            {"gbooFFT_Rolloff_On", "False"}, {"geFFT_Rolloff_Array_Choice", "0"},
            {"gintBeginningFFT_CustomDiscount", "1"}, {"gintEndingFFT_CustomDiscount", "100"},
            {"gdouMaxFlickerValue", "1"}, {"gbooMaxFlickerPercentMode", "True"}, {"gbooShowFlickerOKNoPass", "True"},
            {"gbooShowFFT_rateOnMainForm", "True"}, {"gbooShowFFT_smoothingOnMainForm", "True"},
            {"gbooLockFreqRolloffOnMainForm", "False"}, {"gbooShowFFT_cosineOnMainForm", "True"},
            {"gbooFFTcosineOn", "True"}, {"geFFT_DisplayMode", "1"}, {"giFlickerList", "0"}, {"giFlickerAveragingMode", "0"},
            {"geNTSC_EBU_GamutCompare", "1"}, {"gboo_fLmode", "False"}, {"gbooShowRangeLockOnMainForm", "False"},
            {"gbooTduv2Showing", "True"}, {"geViewMode", "0"}, {"geCurrentCIExy_uv_ab_graph_mode", "0"},
            {"gintDispPrecisionVal", "1"}, {"gsinSizeFactor", N(ScreenFillingFactor())}, {"geDefaultWhiteSpec", "1"},
        };
        // Checks the expected list itself, so a pair dropped while editing it fails here instead
        // of quietly shortening what the exit is held to.
        QCOMPARE(expected.size(), 41);
        QCOMPARE(store.writes.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // Every key is checked under Settings/, so none of the IntensityTestSettings rows is
            // among the exit's writes.
            QCOMPARE(store.writes[i].first, "Settings/" + expected[i].first);
            QCOMPARE(store.writes[i].second, expected[i].second);
        }
        QCOMPARE(sink.count(), 0);
    }

    // Without a head nothing of the file in use is learned; exit keeps what was stored.
    void aRunWithoutAHeadKeepsTheStoredFileChoices()
    {
        MemorySettings store;
        // Trailing blanks are part of the stored name and must survive byte for byte.
        store.values["Settings/CalFileName"] = "Panel A         ";
        store.values["Settings/geDefaultWhiteSpec"] = "2";
        ScriptedMessageSink sink;
        f().Form_Load();
        QTRY_COMPARE_WITH_TIMEOUT(gintMScommColormtr1PortNo, -1, 6000);
        f().Form_Unload();
        // The values are compared after the exit rather than its writes, so this holds whether the
        // exit rewrites the same text or leaves the key alone. Either way, the 2 is not replaced
        // by the 1 an empty start writes.
        QCOMPARE(store.values["Settings/CalFileName"], QString("Panel A         "));
        QCOMPARE(store.values["Settings/geDefaultWhiteSpec"], QString("2"));
    }

    // Each row stores one text under one key and names the text the exit leaves there after a load
    // and an unload.
    void storedTextComesBackAsTheExitWritesIt_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        // Among the graph modes tried, only 2 is changed; 0 and the unknown 5 go back as stored.
        QTest::newRow("graph mode 2 becomes 1") << "GraphMode" << "2" << "1";
        QTest::newRow("graph mode 5 stays") << "GraphMode" << "5" << "5";
        QTest::newRow("graph mode 0 stays") << "GraphMode" << "0" << "0";
        // A sample size of 100 is replaced by the default 256, while 512 is kept.
        QTest::newRow("sample size 100 becomes 256") << "FlickerSampleSize" << "100" << "256";
        QTest::newRow("sample size 512 stays") << "FlickerSampleSize" << "512" << "512";
        // File numbers 96 and -1 are reset to 0, while 93 and 100 are kept.
        QTest::newRow("file 96 becomes 0") << "CalFileNo" << "96" << "0";
        QTest::newRow("file -1 becomes 0") << "CalFileNo" << "-1" << "0";
        QTest::newRow("file 93 stays") << "CalFileNo" << "93" << "93";
        QTest::newRow("file 100 stays") << "CalFileNo" << "100" << "100";
        // Display mode 2 is written back as 1, and 0 is kept.
        QTest::newRow("signal view stored as dB") << "geFFT_DisplayMode" << "2" << "1";
        QTest::newRow("percent view stays") << "geFFT_DisplayMode" << "0" << "0";
        // A decimal comma is accepted on reading, and the exit writes the number with a point.
        QTest::newRow("decimal comma") << "gdouMaxFlickerValue" << "2,5" << "2.5";
        QTest::newRow("decimal point") << "gdouMaxFlickerValue" << "0.25" << "0.25";
        QTest::newRow("size factor with comma") << "gsinSizeFactor" << "1,5" << "1.5";
        QTest::newRow("size factor limited") << "gsinSizeFactor" << "9" << "4";
        QTest::newRow("Boolean word") << "gboo_fLmode" << "True" << "True";
        // A Boolean setting accepts 1 and 0 as well as the words.
        QTest::newRow("Boolean as number") << "gboo_fLmode" << "1" << "True";
        QTest::newRow("Boolean zero") << "gbooTduv2Showing" << "0" << "False";
        // The word True read into a number setting gives -1.
        QTest::newRow("word as a number") << "giFlickerList" << "True" << "-1";
        QTest::newRow("text as it is") << "Operator" << "Jo Bloggs" << "Jo Bloggs";
        QTest::newRow("port") << "MScommColormtr1PortNo" << "3" << "3";
        QTest::newRow("no number falls back") << "GraphMode" << "big" << "1";
        QTest::newRow("no Boolean falls back") << "gbooShowFlickerOKNoPass" << "perhaps" << "True";
        // 70000 lies outside the 16-bit signed range, whose top is 32767, so the default 100 is
        // written instead.
        QTest::newRow("16-bit overflow falls back") << "gintEndingFFT_CustomDiscount" << "70000" << "100";
        QTest::newRow("empty text falls back") << "gdouMaxFlickerValue" << "" << "1";
        // A port name is not a number, so the port falls back to its default 0.
        QTest::newRow("port name falls back") << "MScommColormtr1PortNo" << "COM3" << "0";
    }
    void storedTextComesBackAsTheExitWritesIt()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, written);
        MemorySettings store;
        ScriptedMessageSink sink;
        // Only the one key is stored; every other setting starts from nothing.
        store.values["Settings/" + key] = stored;
        LoadThenUnload(store);
        // QMap::value gives an empty string for a missing key, so a key the exit never wrote fails
        // against any non-empty expected text.
        QCOMPARE(store.values.value("Settings/" + key), written);
        // A bad or corrected text is dealt with silently, without any message.
        QCOMPARE(sink.count(), 0);
    }

    void unconvertibleTextsNeverStopTheStartUp()
    {
        // Every number and Boolean of the rows read first is garbage at once.
        MemorySettings store;
        ScriptedMessageSink sink;
        for (const Row& r : Rows()) {
            // Text rows are skipped because they take any text as it is, so garbage there would
            // not be a failure.
            if (r.number <= 60 && !r.isText)
                store.values[QString(r.section) + "/" + r.key] = "#bad#";
        }
        f().Form_Load();
        for (const Row& r : Rows()) {
            // Only the garbage rows are checked; the rows beyond 60 were left unstored and fall
            // back anyway.
            if (r.number <= 60)
                QVERIFY2(r.value() == r.defaultText, r.key);
        }
        // The load completes and arms timWaitThenRun despite every failed conversion.
        QVERIFY(gbooMainFormLoaded);
        QVERIFY(f().timWaitThenRun->isActive());
        QCOMPARE(sink.count(), 0);
        f().Form_Unload();
    }

    void storedValuesAreTaken()
    {
        // A value unlike its default for every row that the exit does not write back.
        MemorySettings store;
        ScriptedMessageSink sink;
        const QMap<QString, QString> stored = {
            {"Settings/MultiPoints", "3"}, {"Settings/Y Uniformity Spec", "12,5"}, {"Settings/xyuv Uniformity Spec", "7.5"},
            {"Settings/ShowBlackYnegative", "False"}, {"Settings/showOKwindow", "True"},
            {"Settings/Test Warning Threshold", "250"}, {"Settings/NumberOfGammaSteps", "16"},
            {"Settings/TimeBetweenGammaSteps", "2"}, {"IntensityTestSettings/NumberIntensityTestSteps", "4"},
            {"IntensityTestSettings/TimeBetweenIntensityTestSteps", "3"},
            {"IntensityTestSettings/NumberOfIntensityTestRepeats", "2"},
            {"IntensityTestSettings/VideoIntensityTestBegin", "16"}, {"IntensityTestSettings/VideoIntensityTestEnd", "235"},
            {"Settings/geOlvanAutoSelectCalDisplayType", "3"}, {"Settings/GammaMaxSpec", "3.5"},
            {"Settings/PotAdvice", "True"}, {"Settings/QuickSpec", "True"}, {"Settings/geShowGamutOnCIEchart", "2"},
            {"Settings/VidHookupOnStartup", "True"}, {"Settings/gbooFFTcosineOn", "False"},
            {"Settings/gStrMainDataExcelFileName", "Line 4"}, {"Settings/giMaxVideoLevel", "1024"},
            {"Settings/giMaxNumberOfWestarVideoLevels", "32"}, {"Settings/geRGBmode", "0"},
            {"Settings/GammaSpec", "2.2"}, {"Settings/GammaMinSpec", "1.8"}, {"Settings/gsinSizeFactor", "1.25"},
            {"Settings/gbooMainFormSetupFor3GraphCal", "True"},
            {"Settings/gbooSpecialColorFeatureShow_xy_when_Y_is_point_one", "True"},
            {"Settings/gbooShow_xy_when_Y_is_above_point_zero_one", "True"},
        };
        // Copies the table into the store before the load reads it.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            store.values[it.key()] = it.value();
        f().txtPassNoPass->show();  // a True setting leaves the verdict box as it is
        f().Form_Load();
        for (const Row& r : Rows()) {
            const QString key = QString(r.section) + "/" + r.key;
            if (!stored.contains(key))
                continue;
            // A number row's expected text is re-rendered through N once SettingTextToDouble
            // accepts it, so a stored "12,5" is compared as "12.5". The words True and False, and
            // text rows, are compared exactly as stored.
            double expectedNumber = 0;
            QString expected = stored[key];
            if (!r.isText && expected != "True" && expected != "False" && SettingTextToDouble(expected, &expectedNumber))
                expected = N(expectedNumber);
            QVERIFY2(r.value() == expected, r.key);
        }
        // The size factor is not a row, so it is checked on its own; 1.25 lies inside the 0.85 to
        // 4.0 bounds.
        QCOMPARE(gsinSizeFactor, 1.25);
        QVERIFY(!f().txtPassNoPass->isHidden());
        // The menu item shows the stored workbook name in parentheses.
        QCOMPARE(f().mnuAppendMainFormData->text(), QString("Append Data To Current File (Line 4)"));
        f().Form_Unload();
    }

    void gammaAndSizeSettingsFallBackTogether_data()
    {
        QTest::addColumn<QString>("gammaSpec");
        QTest::addColumn<QString>("gammaMinSpec");
        QTest::addColumn<QString>("sizeFactor");
        QTest::addColumn<bool>("fallBack");
        // One bad text among the three makes all three fall back together: gamma 2.3, minimum 1.5
        // and size factor 1.0. That 1.0 is not the screen-filling factor.
        QTest::newRow("all numbers") << "2.2" << "1.8" << "2" << false;
        QTest::newRow("gamma spec bad") << "x" << "1.8" << "2" << true;
        QTest::newRow("gamma minimum bad") << "2.2" << "" << "2" << true;
        QTest::newRow("size factor bad") << "2.2" << "1.8" << "wide" << true;
    }
    void gammaAndSizeSettingsFallBackTogether()
    {
        QFETCH(QString, gammaSpec);
        QFETCH(QString, gammaMinSpec);
        QFETCH(QString, sizeFactor);
        QFETCH(bool, fallBack);
        MemorySettings store;
        ScriptedMessageSink sink;
        store.values["Settings/GammaSpec"] = gammaSpec;
        store.values["Settings/GammaMinSpec"] = gammaMinSpec;
        store.values["Settings/gsinSizeFactor"] = sizeFactor;
        // Set True so the test can show that the row after the failed group is still read.
        store.values["Settings/gbooMainFormSetupFor3GraphCal"] = "True";
        f().Form_Load();
        QCOMPARE(gdouGammaSpec, fallBack ? 2.3 : 2.2);
        QCOMPARE(gdouGammaMinSpec, fallBack ? 1.5 : 1.8);
        // Exact double comparisons are used; 1.0 and 2.0 are exactly representable.
        QCOMPARE(gsinSizeFactor, fallBack ? 1.0 : 2.0);
        QVERIFY(gbooMainFormSetupFor3GraphCal);  // the next row is read either way
        QVERIFY(f().timWaitThenRun->isActive());  // and the start-up goes on
        QCOMPARE(sink.count(), 0);
        f().Form_Unload();
    }

    void storedModesSelectTheirButtons_data()
    {
        QTest::addColumn<QString>("viewMode");
        QTest::addColumn<QString>("graphMode");
        QTest::addColumn<QString>("viewButton");   // empty: none selected
        QTest::addColumn<QString>("chartButton");
        QTest::newRow("defaults") << "0" << "1" << "opt_xyY" << "btn_CIE_BigChart";
        QTest::newRow("Tc duv, bars") << "3" << "0" << "opt_KduvY" << "btn_CIE_BarChart";
        QTest::newRow("Tc duv, three charts") << "3" << "3" << "opt_KduvY" << "btnCIE_ThreeChart";
        // L*a*b* and L*Hc offer only the big chart.
        QTest::newRow("L*Hc, three charts come back big") << "6" << "3" << "Btn_LHc" << "btn_CIE_BigChart";
        // View mode 4 selects opt_nm, and its stored graph mode 2 comes back as the big chart.
        QTest::newRow("magnified comes back big") << "4" << "2" << "opt_nm" << "btn_CIE_BigChart";
        // Values outside the known modes select no button in either group, which only shows
        // because every button was unchecked first.
        QTest::newRow("unknown modes select none") << "9" << "5" << "" << "";
    }
    void storedModesSelectTheirButtons()
    {
        QFETCH(QString, viewMode);
        QFETCH(QString, graphMode);
        QFETCH(QString, viewButton);
        QFETCH(QString, chartButton);
        MemorySettings store;
        ScriptedMessageSink sink;
        store.values["Settings/geViewMode"] = viewMode;
        store.values["Settings/GraphMode"] = graphMode;
        // Every radio button under each frame is collected and unchecked, so any button checked
        // after the load was chosen by the start-up.
        const QList<QRadioButton*> views = f().frmDispMode->findChildren<QRadioButton*>();
        const QList<QRadioButton*> charts = f().frmCIE_opts->findChildren<QRadioButton*>();
        UncheckAll(views + charts);
        f().Form_Load();
        // Gives the object name of the first checked button, or an empty string when none is,
        // matching an empty entry in the data table.
        auto checkedName = [](const QList<QRadioButton*>& buttons) {
            for (QRadioButton* b : buttons)
                if (b->isChecked())
                    return b->objectName();
            return QString();
        };
        QCOMPARE(checkedName(views), viewButton);
        QCOMPARE(checkedName(charts), chartButton);
        f().Form_Unload();
    }
};

// QTEST_MAIN supplies main, which builds the application object the form's widgets need and runs
// the slots in order. The moc include that follows is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
