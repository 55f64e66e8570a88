// The main window's design-layout table, the rescale pass and the size commands, and a
// walk over the colour view at several factors: no two controls overlap, no caption is
// cut off.
#include "colour/modDrawCIE.h"
#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSliderCalc.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "mainwindow/frmSetStartupDefaults.h"
#include "mainwindow/modScaleMainForm.h"
#include "platform/MessageSink.h"
#include "platform/SysInfo.h"
#include "platform/Twips.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <cmath>
#include <functional>

namespace {

// Every test reaches the main window through this helper, so all rows of all tests act on one
// loaded window and see the state that earlier tests leave on it.
afrmMain& f() { return MainForm(); }

// Data rows carry these as an int column and Run casts them back. FillScreen is in the list so the
// work-area test can show that it changes nothing.
enum class Command { Smaller, LargerMenu, LargerLabel, Fill, Netbook, Large, Normal, Small, FillScreen };

// Each command is driven as the user would drive it: menu commands by triggering their action, the
// label command by calling its click handler directly.
void Run(Command c)
{
    switch (c) {
    case Command::Smaller: f().mnuWindowSmaller->trigger(); break;
    case Command::LargerMenu: f().mnuWindowLarger->trigger(); break;
    case Command::LargerLabel: f().LabelLarger_Click(); break;
    case Command::Fill: f().mnuAdjustMainFormToScreenSize->trigger(); break;
    case Command::Netbook: f().mnuNetbookMode->trigger(); break;
    case Command::Large: f().mnuLarge->trigger(); break;
    case Command::Normal: f().mnuDefaultSize->trigger(); break;
    case Command::Small: f().mnuSmall->trigger(); break;
    case Command::FillScreen: f().mnuFillUpEntireScreen->trigger(); break;
    }
}

// The rescale pass takes no argument and reads the global factor, so the factor must be set first.
// The pass may change it: factorIsLimited shows 4.5 kept as 4.0 and 0.5 as 0.85.
void Rescale(double factor)
{
    gsinSizeFactor = factor;
    f().RescaleMainFormToSizeFactor();
}

} // namespace

// One window is loaded for the whole run. init puts it back to factor 1.0 before each test, so a
// row does not inherit the previous row's size.
class TestScaling : public QObject {
    Q_OBJECT
    MemorySettings* store = nullptr;
    // Collects the messages the window would have shown. Most tests require it to stay empty;
    // faultGivesFourMessages reads exactly what was said.
    ScriptedMessageSink* sink = nullptr;

    // Form_Load starts tmrStartupPause; waiting up to 5 s for it to stop lets each test see the
    // window after its start-up work has finished.
    void Load()
    {
        f().Form_Load();
        QTRY_VERIFY_WITH_TIMEOUT(!f().tmrStartupPause->isActive(), 5000);
    }

private slots:
    void initTestCase()
    {
        // The settings store and sink exist before the first load, so the load reads its stored
        // factor from the store and reports into the sink.
        UseTemporaryEnvironment();
        store = new MemorySettings;
        sink = new ScriptedMessageSink;
        Load();
    }

    void cleanupTestCase()
    {
        // Unloading writes the factor into the store, as factorRoundTripsThroughTheSettings shows,
        // so it must run before the store is deleted.
        f().Form_Unload();
        delete sink;
        delete store;
    }

    void init()
    {
        // Each test starts from the same place: the work-area width override set back to 0, no
        // collected messages, and the design size.
        SysInfo::SetWorkAreaWidthPixelsForTest(0);
        sink->clear();
        Rescale(1.0);
    }

    void fixedEntries()
    {
        // Entries 1 to 4 are the outline's Top, Height, Left and Width, with Top and Left at 0.
        // Entry 5 is the 9 from which fontsFollowTheFactor derives the window font, and which the
        // fault report prints.
        QCOMPARE(ScaleSize[1], 0L);
        QCOMPARE(ScaleSize[2], kOuterScopeDesignHeight);
        QCOMPARE(ScaleSize[3], 0L);
        QCOMPARE(ScaleSize[4], kOuterScopeDesignWidth);
        QCOMPARE(ScaleSize[5], 9L);
        // Entries 80, 82 and 95 come from the colour-test frame's globals, not from a control; 95
        // lies 100 twips above the frame's top.
        QCOMPARE(ScaleSize[80], long(gintColorTestButtonsFrameTop));
        QCOMPARE(ScaleSize[82], long(gintColorTestButtonsFrameLeft));
        QCOMPARE(ScaleSize[95], long(gintColorTestButtonsFrameTop - 100));
        QCOMPARE(ScaleSize[96], 7500L);
        // Font entries are stored as whole points, rounded from the picture boxes' fonts.
        QCOMPARE(ScaleSize[194], long(std::lround(FontSizeOf(f().picFFT))));
        QCOMPARE(ScaleSize[199], long(std::lround(FontSizeOf(f().picCIE))));
        // These slots belong to no control and must stay 0.
        for (int i : {25, 289, 290, 291, 292, 333, 479, 482, 489, 556, 561, 581, 586})
            QVERIFY2(ScaleSize[i] == 0, qPrintable(QString::number(i)));
        // The load's own placements are what was recorded.
        QCOMPARE(ScaleSize[190], 600L);   // picFFT Top, Height, Left, Width
        // handOversRunInTheirPlaces relies on this 5760-twip width: at factor 2 picFFT must be
        // 11520 twips wide.
        QCOMPARE(ScaleSize[191], 4440L);
        QCOMPARE(ScaleSize[192], 520L);
        QCOMPARE(ScaleSize[193], 5760L);
        QCOMPARE(ScaleSize[394], 3068L);  // FrameRangeSelect at half the outline's height
    }

    // Each row names a control and its five table entries in the order Top, Height, Left, Width,
    // font. A -1 marks a property that the block does not record; the combo, for example, has no
    // height entry, which matches dropDownListKeepsItsHeight.
    void blocksHoldTheirControlsProperties_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QList<int>>("entries");  // Top, Height, Left, Width, font; -1 none
        QTest::newRow("layout A") << "btnMeasure" << QList<int>{46, 47, 48, 49, 50};
        QTest::newRow("layout B") << "txtPassNoPass" << QList<int>{293, 295, 296, 297, 294};
        QTest::newRow("layout C") << "shpCommFlash2" << QList<int>{245, 246, 247, 248, -1};
        QTest::newRow("layout D") << "ShapeTempWhPtInnerFrame" << QList<int>{560, 562, 563, 564, -1};
        QTest::newRow("contrast") << "btnContrastRatio" << QList<int>{60, 57, 58, 59, 56};
        QTest::newRow("combo") << "CbxPercent" << QList<int>{71, -1, 72, 73, 74};
        QTest::newRow("unit label") << "lbl_fL_cd" << QList<int>{111, 112, 113, 114, 110};
        QTest::newRow("L*a*b*") << "opt_Lab" << QList<int>{206, 207, 208, 209, 205};
        QTest::newRow("value box") << "txbVal2" << QList<int>{220, 224, 221, 222, 223};
        QTest::newRow("array element") << "btnMainFFT_speed_9" << QList<int>{359, 361, 362, 363, 360};
        QTest::newRow("range element") << "btnRangeSelect_6" << QList<int>{429, 431, 432, 433, 430};
        QTest::newRow("white-spec frame") << "FrameWhiteSpec" << QList<int>{-1, 481, -1, 483, 480};
        QTest::newRow("aiming text") << "labelAimingLightMsg1" << QList<int>{570, 572, 573, 574, 571};
        QTest::newRow("last") << "pic_CIE_Magnified" << QList<int>{650, 652, 653, 654, 651};
    }
    // The window is reloaded first so the table is recorded at the design layout and not at a size
    // left by an earlier test.
    void blocksHoldTheirControlsProperties()
    {
        QFETCH(QString, control);
        QFETCH(QList<int>, entries);
        // Re-recorded at the design layout, every block names its own control's values.
        f().Form_Unload();
        Load();
        QWidget* w = f().findChild<QWidget*>(control);
        QVERIFY(w);
        const float values[5] = {TopOf(w), HeightOf(w), LeftOf(w), WidthOf(w), float(FontSizeOf(w))};
        // Only positive entries are compared, so the -1 columns are skipped. Each recorded value
        // is the control's twip value rounded to the nearest whole number.
        for (int i = 0; i < 5; ++i)
            if (entries[i] > 0)
                QVERIFY2(ScaleSize[entries[i]] == std::lround(values[i]), qPrintable(QString::number(entries[i])));
    }

    // Each row gives a font size and a Top in twips, with the entries the recording must store.
    // Halves round to even: 10.5 gives 10 and 13.5 gives 14, 1822.5 gives 1822 and 1837.5 gives
    // 1838. Other fractions round to nearest: 8.25 gives 8 and 1830.6 gives 1831.
    void recordingRoundsHalvesToEven_data()
    {
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<long>("fontEntry");
        QTest::addColumn<double>("top");
        QTest::addColumn<long>("topEntry");
        QTest::newRow("8.25, 1822.5") << 8.25 << 8L << 1822.5 << 1822L;
        QTest::newRow("9.75, 1837.5") << 9.75 << 10L << 1837.5 << 1838L;
        QTest::newRow("27.75, 1830.4") << 27.75 << 28L << 1830.4 << 1830L;
        QTest::newRow("10.5, 1830.6") << 10.5 << 10L << 1830.6 << 1831L;
        QTest::newRow("13.5, 1845") << 13.5 << 14L << 1845.0 << 1845L;
    }
    // labelQuickSpec's block has Top at entry 308 and the font at 309. The label is changed,
    // recorded and checked, then put back and recorded again so later tests read the original
    // table.
    void recordingRoundsHalvesToEven()
    {
        QFETCH(double, fontSize);
        QFETCH(long, fontEntry);
        QFETCH(double, top);
        QFETCH(long, topEntry);
        QLabel* label = f().labelQuickSpec;  // layout B at 308: Top, font size, ...
        const QFont before = label->font();
        const float topBefore = TopOf(label);
        QFont font = before;
        font.setPointSizeF(fontSize);
        label->setFont(font);
        SetTwips(label, TwipsProp::Top, top);
        // Records the whole design table again from the controls as they stand now.
        SaveDesignScaleSize_afrmMain();
        QCOMPARE(ScaleSize[309], fontEntry);
        QCOMPARE(ScaleSize[308], topEntry);
        // Restores the font and Top and records once more. Without this, entry 308 and entry 309
        // would keep the test's values.
        label->setFont(before);
        SetTwips(label, TwipsProp::Top, topBefore);
        SaveDesignScaleSize_afrmMain();
    }

    // The big chart's caption stands whole on the chart at every window size: nothing dark in
    // the chart's rightmost pixels beside it.
    void gamutCaptionWholeOnTheChart_data()
    {
        QTest::addColumn<double>("factor");
        for (double factor : {0.85, 1.0, 1.043, 1.3, 1.6, 2.5})
            QTest::newRow(qPrintable(QString::number(factor))) << factor;
    }
    // The globals are put back before any check, because a failing QVERIFY returns at once and
    // would otherwise leave cal file 1 and the gamut setting in force for later tests.
    void gamutCaptionWholeOnTheChart()
    {
        QFETCH(double, factor);
        const int calFile = gintCalFileNo;
        const long shown = geShowGamutOnCIEchart;
        gintCalFileNo = 1;
        geShowGamutOnCIEchart = 0;
        f().btn_CIE_BigChart->click();
        Rescale(factor);
        Draw_picCIE_Background(kMainChart);
        const QImage image = f().picCIE->Pic().Image();
        gintCalFileNo = calFile;
        geShowGamutOnCIEchart = shown;
        QVERIFY(!image.isNull());
        int dark = 0;
        // Scans the top quarter of the image in its three rightmost columns and counts pixels with
        // a grey level under 100 as dark.
        for (int y = 0; y < image.height() / 4; ++y)
            for (int x = image.width() - 3; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        QVERIFY2(dark == 0, qPrintable(QStringLiteral("%1 dark pixels at the right edge of the %2 px wide chart")
                                           .arg(dark).arg(image.width())));
        // Drawing the chart must raise no message at any factor.
        QVERIFY2(sink->texts().isEmpty(), qPrintable(sink->texts().join(" | ")));
    }

    void windowFollowsTheOutline_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("0.85") << 0.85;
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.6") << 1.6;
        QTest::newRow("4.0") << 4.0;
    }
    // The window is 90 twips wider and 680 twips taller than the outline at every factor. At 1.0
    // the outline is 11415 wide, giving 11505, and the 6815 height implies a design outline height
    // of 6135.
    void windowFollowsTheOutline()
    {
        QFETCH(double, factor);
        Rescale(factor);
        QCOMPARE(WidthOf(f().shpOuterScope), float(11415 * factor));
        QCOMPARE(WidthOf(&f()), WidthOf(f().shpOuterScope) + 90);
        QCOMPARE(HeightOf(&f()), HeightOf(f().shpOuterScope) + 680);
        // The menu bar keeps the desktop's font: the allowance counts it at that height.
        QCOMPARE(f().menuBar()->font().pointSizeF(), QApplication::font().pointSizeF());
        if (factor == 1.0) {
            QCOMPARE(WidthOf(&f()), 11505.0f);
            QCOMPARE(HeightOf(&f()), 6815.0f);
        }
    }

    void fontsFollowTheFactor_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("points");  // of a control designed at 8 points
        QTest::newRow("0.85") << 0.85 << 6;
        QTest::newRow("1") << 1.0 << 8;
        QTest::newRow("1.6") << 1.6 << 12;
        QTest::newRow("4") << 4.0 << 32;
    }
    // A control designed at 8 points drops the fraction: 8 × 0.85 = 6.8 gives 6, and 8 × 1.6 =
    // 12.8 gives 12. The window font is floor(9 × factor), which is 7, 9, 14 and 36 for these
    // rows.
    void fontsFollowTheFactor()
    {
        QFETCH(double, factor);
        QFETCH(int, points);
        QCOMPARE(ScaleSize[435], 8L);  // LabelWhiteBalance's font
        Rescale(factor);
        QCOMPARE(f().LabelWhiteBalance->font().pointSize(), points);
        QCOMPARE(f().font().pointSize(), int(std::floor(9 * factor)));
        // Shapes take no font; the drop-down list no height.
        QVERIFY(!f().shpOuterBezel->testAttribute(Qt::WA_SetFont));
    }

    // The pass sets no height of the drop-down list: it is as high as its font needs.
    void dropDownListKeepsItsHeight()
    {
        // The combo is first forced to 17 pixels so the check shows that the pass leaves its
        // height at the size hint. Only the width follows entry 73 × factor.
        f().CbxPercent->resize(f().CbxPercent->width(), 17);
        for (double factor : {2.0, 0.85}) {
            Rescale(factor);
            QCOMPARE(f().CbxPercent->height(), f().CbxPercent->sizeHint().height());
            QVERIFY(f().CbxPercent->height() >= f().CbxPercent->fontMetrics().height());
            QCOMPARE(WidthOf(f().CbxPercent), float(ScaleSize[73] * factor));
        }
    }

    void factorIsLimited_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("kept");
        QTest::newRow("4.0 stays") << 4.0 << 4.0;
        QTest::newRow("4.5") << 4.5 << 4.0;
        QTest::newRow("0.85 stays") << 0.85 << 0.85;
        QTest::newRow("0.5") << 0.5 << 0.85;
    }
    // The factor is held to the range 0.85 to 4.0. The outline width uses the held value: at 4.5
    // it is 11415 × 4.0.
    void factorIsLimited()
    {
        QFETCH(double, given);
        QFETCH(double, kept);
        Rescale(given);
        QCOMPARE(gsinSizeFactor, kept);
        QCOMPARE(WidthOf(f().shpOuterScope), float(11415 * kept));
    }

    // Each row gives a work-area width in pixels, a starting factor, a command, how many times to
    // run it, and the factor expected afterwards.
    void sizeCommands_data()
    {
        QTest::addColumn<int>("workAreaPixels");
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("times");
        QTest::addColumn<double>("expected");
        // The work-area ratio counts 15 twips per pixel. At 800 px, r800 = (12000 − 90) / 11415 ≈
        // 1.0434; at 1920 px, r1920 = (28800 − 90) / 11415 ≈ 2.5151.
        const int wide = 1920, narrow = 600, huge = 4000, screen = 800;
        // The window is 90 twips wider than the outline: at the ratio it is as wide as the work area.
        const double r800 = (double(float(800 * 15)) - 90) / 11415, r1920 = (double(float(1920 * 15)) - 90) / 11415;
        // Smaller steps by 0.85 and stops at the lower limit: from 0.9 the step would give 0.765,
        // so 0.85 is kept.
        QTest::newRow("smaller from 1") << screen << 1.0 << int(Command::Smaller) << 1 << 0.85;
        QTest::newRow("smaller from 0.9") << screen << 0.9 << int(Command::Smaller) << 1 << 0.85;
        // Larger divides by 0.85, giving about 1.176. On an 800 px area that would exceed r800, so
        // the factor stops at the ratio.
        QTest::newRow("larger menu from 1") << wide << 1.0 << int(Command::LargerMenu) << 1 << 1 / 0.85;
        QTest::newRow("larger menu at the ratio") << screen << 1.0 << int(Command::LargerMenu) << 1 << r800;
        // Repeated larger steps from 1.0 give 1/0.85^5 ≈ 2.25, then ≈ 2.65, which exceeds r1920.
        // Nine runs therefore end at r1920.
        QTest::newRow("larger menu repeated") << wide << 1.0 << int(Command::LargerMenu) << 9 << r1920;
        QTest::newRow("larger label at the ratio") << screen << 1.0 << int(Command::LargerLabel) << 1 << r800;
        QTest::newRow("larger label from 1") << wide << 1.0 << int(Command::LargerLabel) << 1 << 1 / 0.85;
        // On a 4000 px area the ratio (≈ 5.25) is above the 4.0 limit. Eight steps give 1/0.85^8 ≈
        // 3.67; a ninth would give ≈ 4.32 and is held at 4.0.
        QTest::newRow("larger label, eighth step") << huge << 1.0 << int(Command::LargerLabel) << 8
                                                   << 1 / std::pow(0.85, 8);
        QTest::newRow("larger label, ninth step held") << huge << 1.0 << int(Command::LargerLabel) << 9 << 4.0;
        // Fill and netbook go straight to the ratio, held to the range. At 600 px the ratio ≈ 0.78
        // is raised to 0.85, and at 4000 px it is held to 4.0.
        QTest::newRow("fill, wide") << wide << 1.0 << int(Command::Fill) << 1 << r1920;
        QTest::newRow("fill, narrow") << narrow << 1.0 << int(Command::Fill) << 1 << 0.85;
        QTest::newRow("fill, huge") << huge << 1.0 << int(Command::Fill) << 1 << 4.0;
        QTest::newRow("netbook, narrow") << narrow << 1.0 << int(Command::Netbook) << 1 << 0.85;
        QTest::newRow("netbook, huge") << huge << 1.0 << int(Command::Netbook) << 1 << 4.0;
        // The fixed sizes set 1.6, 1.0 and 0.85 whatever the starting factor.
        QTest::newRow("large") << screen << 1.0 << int(Command::Large) << 1 << 1.6;
        QTest::newRow("normal") << screen << 2.0 << int(Command::Normal) << 1 << 1.0;
        QTest::newRow("small") << screen << 2.0 << int(Command::Small) << 1 << 0.85;
    }
    // The factor must match to 1e-12, and the outline must be rescaled from entry 4 at that same
    // factor with no message shown.
    void sizeCommands()
    {
        QFETCH(int, workAreaPixels);
        QFETCH(double, start);
        QFETCH(int, command);
        QFETCH(int, times);
        QFETCH(double, expected);
        SysInfo::SetWorkAreaWidthPixelsForTest(workAreaPixels);
        gsinSizeFactor = start;
        for (int i = 0; i < times; ++i)
            Run(Command(command));
        QVERIFY2(std::fabs(gsinSizeFactor - expected) < 1e-12,
                 qPrintable(QString::number(gsinSizeFactor, 'g', 17)));
        QCOMPARE(WidthOf(f().shpOuterScope), float(double(ScaleSize[4]) * gsinSizeFactor));
        QCOMPARE(sink->count(), 0);
    }

    // On a 1920 x 1080 work area, and on one under a top panel, every size command leaves
    // the whole window on it, from the normal size or from the first run's size, wherever
    // the window stood. "Fill Screen" has no action of its own.
    void sizeCommandsKeepTheWindowOnTheWorkArea_data()
    {
        // There are 11 commands × 2 starting sizes × 2 work areas, which makes 44 rows.
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("fromFirstRun");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("times");
        const struct {
            const char* name;
            Command command;
            int times;
        } commands[] = {{"larger menu", Command::LargerMenu, 1}, {"larger menu x4", Command::LargerMenu, 4},
                        {"larger label", Command::LargerLabel, 1}, {"larger label x6", Command::LargerLabel, 6},
                        {"fill width", Command::Fill, 1}, {"netbook", Command::Netbook, 1},
                        {"large", Command::Large, 1}, {"normal", Command::Normal, 1},
                        {"small", Command::Small, 1}, {"smaller", Command::Smaller, 1},
                        {"fill screen", Command::FillScreen, 1}};
        const QList<QPair<QString, QRect>> areas = {{"1920x1080", QRect(0, 0, 1920, 1080)},
                                                    {"under a panel", QRect(0, 27, 1920, 1053)}};
        for (const auto& [areaName, area] : areas)
            for (bool firstRun : {false, true})
                for (const auto& c : commands)
                    QTest::addRow("%s, %s, %s", qPrintable(areaName), firstRun ? "first-run size" : "normal size", c.name)
                        << area << firstRun << int(c.command) << c.times;
    }
    // After the command the window's frame must lie inside the work area, and the factor must not
    // exceed the ratio. Fill and netbook must reach the area's full width, and Fill Screen must
    // change neither the factor nor the frame.
    void sizeCommandsKeepTheWindowOnTheWorkArea()
    {
        QFETCH(QRect, area);
        QFETCH(bool, fromFirstRun);
        QFETCH(int, command);
        QFETCH(int, times);
        SysInfo::SetWorkAreaForTest(area);
        // The ratio is the largest factor allowed on this area, and a first run opens at it.
        const double ratio = WorkAreaRatio();
        // The first run opens at the ratio, at the top left; a normal window may stand anywhere.
        gsinSizeFactor = fromFirstRun ? ratio : 1.0;
        f().RescaleMainFormToSizeFactor();
        f().move(fromFirstRun ? area.topLeft() : QPoint(700, 500));
        const double before = gsinSizeFactor;
        const QRect was = f().frameGeometry();
        for (int i = 0; i < times; ++i)
            Run(Command(command));
        const QRect now = f().frameGeometry();
        QVERIFY2(area.contains(now), qPrintable(QStringLiteral("%1,%2 %3x%4 at factor %5")
                                                    .arg(now.x()).arg(now.y()).arg(now.width()).arg(now.height())
                                                    .arg(gsinSizeFactor)));
        QVERIFY(gsinSizeFactor <= ratio + 1e-12);
        // At the work-area ratio the window fills the width, also where the height holds the
        // factor (under the panel).
        if (Command(command) == Command::Fill || Command(command) == Command::Netbook)
            QCOMPARE(now.width(), area.width());
        if (Command(command) == Command::FillScreen) {
            QCOMPARE(gsinSizeFactor, before);
            QCOMPARE(now, was);
        }
        QCOMPARE(sink->count(), 0);
        SysInfo::SetWorkAreaForTest({});
    }

    void smallerAtTheLowerLimitDoesNothing()
    {
        // At the lower limit, neither the label nor the menu path starts a rescale pass. This is
        // shown by the slider-layout counter, which each pass raises, staying where it was.
        gsinSizeFactor = 0.85;
        const long passes = glngLayoutSpecSlidersCalls;
        f().LabelSmaller_Click();
        f().mnuWindowSmaller->trigger();
        QCOMPARE(gsinSizeFactor, 0.85);
        QCOMPARE(glngLayoutSpecSlidersCalls, passes);
    }

    // A factor just 1e-9 above the ratio, set directly, does not move the window. Fill at the
    // ratio moves it to the top left. On a 4000 px area the ratio is beyond the 4.0 limit and is
    // not reached, so the window stays at 40,30.
    void exactRatioMovesTheWindowHome()
    {
        SysInfo::SetWorkAreaWidthPixelsForTest(1920);
        f().move(40, 30);
        gsinSizeFactor = WorkAreaRatio() + 1e-9;
        f().RescaleMainFormToSizeFactor();
        QCOMPARE(f().frameGeometry().topLeft(), QPoint(40, 30));
        f().mnuAdjustMainFormToScreenSize->trigger();
        QCOMPARE(TopOf(&f()), 0.0f);
        QCOMPARE(LeftOf(&f()), 0.0f);
        // A ratio beyond the limit is not reached: the window stays where it is.
        SysInfo::SetWorkAreaWidthPixelsForTest(4000);
        f().move(40, 30);
        f().mnuAdjustMainFormToScreenSize->trigger();
        QCOMPARE(f().frameGeometry().topLeft(), QPoint(40, 30));
    }

    // A rescale brings a window standing at a negative position back to 0,0, and keeps a positive
    // position as it was.
    void negativePlaceComesBack()
    {
        f().move(-50, -20);
        Rescale(1.0);
        QCOMPARE(f().frameGeometry().topLeft(), QPoint(0, 0));
        f().move(30, 25);
        Rescale(1.0);
        QCOMPARE(f().frameGeometry().topLeft(), QPoint(30, 25));
    }

    // Every graph mode must lead to exactly two slider layouts during one rescale pass.
    void handOversRunInTheirPlaces_data()
    {
        QTest::addColumn<long>("graphMode");
        QTest::addColumn<long>("sliderLayouts");
        // The chart layout places the sliders, and its redraw lays them out again with the
        // bars; the pass lays them out once more for a single chart.
        QTest::newRow("bars") << 0L << 2L;
        QTest::newRow("big chart") << 1L << 2L;
        QTest::newRow("magnified") << 2L << 2L;
        QTest::newRow("three charts") << 3L << 2L;
    }
    // The flicker graph's right edge is picFFT's pixel width × 15 − 100. At factor 2 picFFT is
    // 11520 twips, which is 768 px, so the edge is 11420.
    void handOversRunInTheirPlaces()
    {
        QFETCH(long, graphMode);
        QFETCH(long, sliderLayouts);
        const long saved = geGraphMode;
        geGraphMode = graphMode;
        const long before = glngLayoutSpecSlidersCalls;
        Rescale(2.0);
        QCOMPARE(glngLayoutSpecSlidersCalls - before, sliderLayouts);
        // The flicker graph was refitted to the rescaled picFFT.
        QCOMPARE(glngFFT_GraphRight, long(f().picFFT->width()) * 15 - 100);
        QCOMPARE(WidthOf(f().picFFT), 5760.0f * 2);
        geGraphMode = saved;
    }

    // At factor 1.6 the white-spec frame sits on the colour-test frame's corner. The learn frame
    // is centred vertically in the window and starts 1.1 of its own width to the left of the
    // white-spec frame.
    void placedRelativeToOthers()
    {
        Rescale(1.6);
        QCOMPARE(TopOf(f().FrameWhiteSpec), TopOf(f().frameColorTestButtons));
        QCOMPARE(LeftOf(f().FrameWhiteSpec), LeftOf(f().frameColorTestButtons));
        QWidget* learn = f().FrameLearnWhitePoint;
        QCOMPARE(TopOf(learn), float((HeightOf(&f()) - HeightOf(learn)) / 2));
        QCOMPARE(LeftOf(learn), float(double(LeftOf(f().FrameWhiteSpec)) - 1.1 * double(WidthOf(learn))));
        QCOMPARE(TopOf(f().labelAimingLightMsg1), float(ScaleSize[570] * 1.6));
    }

    // Each row breaks the pass a different way: outline width 0, a window that cannot grow tall
    // enough, or an out-of-range Top for a control. Each fault gives the step number named in the
    // first message.
    void faultGivesFourMessages_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("step");
        QTest::newRow("no outline width") << 0 << "0";
        QTest::newRow("window too high") << 1 << "2.02";
        QTest::newRow("a control refused") << 2 << "16";
    }
    // The whole table is copied and restored afterwards because two of the faults write into it.
    // The report is always four messages: the fault with its reason on a second line, then the
    // window state, entry 5 and the factor, all shown with buttons value 0.
    void faultGivesFourMessages()
    {
        QFETCH(int, fault);
        QFETCH(QString, step);
        const auto saved = ScaleSize;
        if (fault == 0)
            ScaleSize[4] = 0;
        else if (fault == 1)
            f().setMaximumHeight(100);
        else
            ScaleSize[298] = 2000000000;  // btnMeasGamma's Top
        gsinSizeFactor = 1.25;
        f().RescaleMainFormToSizeFactor();
        // The first carries the fault's reason on a line of its own.
        QStringList said = sink->texts();
        QVERIFY2(!said.isEmpty() && said[0].count('\r') == 1, qPrintable(said.join('|')));
        said[0] = said[0].section('\r', 0, 0);
        QCOMPARE(said, (QStringList{"error in subroutine ScaleSize_afrmMain Error No: " + step,
                                             "afrmMain.WindowState: 0", "ScaleSize(5): 9", "gsinSizeFactor: 1.25"}));
        for (const ShownMessage& m : sink->shown())
            QCOMPARE(m.buttons, 0);
        f().setMaximumHeight(QWIDGETSIZE_MAX);
        ScaleSize = saved;
    }

    // Flicker is disabled for both "QV" and "Qv" models but stays enabled for "Q-10", so the check
    // on the V ignores its case.
    void qvHeadDisablesFlicker_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("QV-10") << "QV-10  " << false;
        QTest::newRow("Qv-8") << "Qv-8   " << false;
        QTest::newRow("Q-10") << "Q-10   " << true;
    }
    // Builds a 613-byte start-up reply: 'P4' at the front, 24 bytes of model and identification
    // text from offset 2, '<' at 610 and '>' at 612. The button is first set to the opposite state
    // so the check shows that the parse itself set it.
    void qvHeadDisablesFlicker()
    {
        QFETCH(QString, model);
        QFETCH(bool, enabled);
        QByteArray reply(613, '\0');
        reply[0] = 'P';
        reply[1] = '4';
        reply.replace(2, 24, (model + "A00012345v01.12aA").toLatin1());
        reply[610] = '<';
        reply[612] = '>';
        f().btnFlicker->setEnabled(!enabled);
        ParseStartupStringFromColorimeter(reply);
        QCOMPARE(f().btnFlicker->isEnabled(), enabled);
        f().btnFlicker->setEnabled(true);
    }

    // On a 1920 px area the ratio (≈ 2.515) is above 1.6, so the stored factor comes back
    // unchanged. Unloading writes it as the text "1.6".
    void factorRoundTripsThroughTheSettings()
    {
        // A work area with room for the factor: the start holds a larger one to the screen.
        SysInfo::SetWorkAreaWidthPixelsForTest(1920);
        f().mnuLarge->trigger();
        f().Form_Unload();
        QCOMPARE(store->values.value("Settings/gsinSizeFactor"), QString("1.6"));
        gsinSizeFactor = 1.0;
        Load();
        QCOMPARE(gsinSizeFactor, 1.6);
        QCOMPARE(WidthOf(f().shpOuterScope), float(11415 * 1.6));
    }

    // With nothing stored the load uses the work-area ratio. Text that is not a number gives 1.0,
    // and 2.5 is kept because it is below the 1920 px ratio of ≈ 2.515.
    void storedFactorOrTheWorkArea_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("none: the work area") << QString() << (double(float(1920 * 15)) - 90) / 11415;
        QTest::newRow("not a number") << "abc" << 1.0;
        QTest::newRow("a number") << "2.5" << 2.5;
    }
    void storedFactorOrTheWorkArea()
    {
        QFETCH(QString, stored);
        QFETCH(double, expected);
        SysInfo::SetWorkAreaWidthPixelsForTest(1920);
        f().Form_Unload();
        if (stored.isNull())
            store->values.remove("Settings/gsinSizeFactor");
        else
            store->values["Settings/gsinSizeFactor"] = stored;
        Load();
        QCOMPARE(gsinSizeFactor, expected);
    }

    // Three layout tests share these four factors through their own _data functions.
    void sizeFactors_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("0.85") << 0.85;
        QTest::newRow("1.0") << 1.0;
        QTest::newRow("1.6") << 1.6;
        QTest::newRow("2.0") << 2.0;
    }
    // Four factors × bars or big chart make eight rows.
    void colourViewHasNoOverlapsOrCutCaptions_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("bars");
        for (double factor : {0.85, 1.0, 1.6, 2.0})
            for (bool bars : {false, true})
                QTest::addRow("%g, %s", factor, bars ? "bars" : "CIE chart") << factor << bars;
    }
    // In every display mode, with the CIE chart or the bars and their captions.
    void colourViewHasNoOverlapsOrCutCaptions()
    {
        // The big chart is clicked back before the check, so later tests start from it even when
        // this row fails.
        QFETCH(double, factor);
        QFETCH(bool, bars);
        (bars ? f().btn_CIE_BarChart : f().btn_CIE_BigChart)->click();
        Rescale(factor);
        QVERIFY(f().isVisible());
        QVERIFY(f().txbVal1->isVisible() && f().frmDispMode->isVisible());
        QVERIFY((bars ? f().picColorBar : f().picCIE)->isVisible());
        // The outline spans the whole content, as a frame around it; a slider's track and
        // zero line lie under its marker.
        const QStringList faults = ColourViewFaultsInEveryDisplayMode(f(), f().centralWidget());
        f().btn_CIE_BigChart->click();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    // The adjustment advice sits under the bar chart at every size, clear of the readings.
    void potAdviceHasItsOwnPlace_data() { sizeFactors_data(); }
    // Both geometries are read before switching chart kinds, because the switch hides the advice.
    // The outline shapes and the slider zero lines are excluded since, as noted above, they lie
    // under other controls by design.
    void potAdviceHasItsOwnPlace()
    {
        QFETCH(double, factor);
        f().btn_CIE_BarChart->click();
        f().txtPotAdvice->setText("BLUE Down-12");
        f().txtPotAdvice->show();
        Rescale(factor);
        const QRect advice = f().txtPotAdvice->geometry(), bar = f().picColorBar->geometry();
        const QStringList faults = OverlapsAndCutCaptions(
            f().centralWidget(), {"shpOuterScope", "shpVal1SliderOutline", "shpVal2SliderOutline", "shpVal3SliderOutline",
                                  "shpVal3Slider2Outline", "lineSliderZero", "LineSlider2Zero"});
        // Other chart kinds do not keep it up to date, so it goes with the bars.
        f().btn_CIE_BigChart->click();
        QVERIFY(f().txtPotAdvice->isHidden());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        QCOMPARE(advice.left(), bar.left());
        QCOMPARE(advice.width(), bar.width());
        QVERIFY(advice.top() > bar.bottom());
    }

    void tempWhitePanelsHaveNoOverlapsOrCutCaptions_data() { sizeFactors_data(); }
    // Child geometries are relative to the panel, so each visible child must fit in a rectangle at
    // 0,0 of the panel's size. Coming later in the central widget's children means the panel is
    // drawn over the colour-test buttons.
    void tempWhitePanelsHaveNoOverlapsOrCutCaptions()
    {
        QFETCH(double, factor);
        f().btnTemporaryWhite->click();
        f().BtnLearnWhiteSpec->click();
        Rescale(factor);
        QVERIFY(f().FrameWhiteSpec->isVisible() && f().FrameLearnWhitePoint->isVisible());
        QStringList faults = ColourViewFaultsInEveryDisplayMode(f(), f().FrameWhiteSpec);
        faults += OverlapsAndCutCaptions(f().FrameLearnWhitePoint,
                                         {"ShapeLearnWhiteFrameBlack", "ShapeFrameLearnWhitePointBeige"});
        // The panel lies over the colour menu, whole.
        const QRect panel = f().FrameWhiteSpec->geometry();
        for (QWidget* w : f().FrameWhiteSpec->findChildren<QWidget*>())
            if (w->isVisible() && !QRect(QPoint(0, 0), panel.size()).contains(w->geometry()))
                faults << "outside the panel: " + w->objectName();
        QVERIFY(f().FrameWhiteSpec->autoFillBackground());
        QVERIFY(f().centralWidget()->children().indexOf(f().FrameWhiteSpec)
                > f().centralWidget()->children().indexOf(f().frameColorTestButtons));
        // Leaves the temporary-white panels before the check, so a failing row does not leave them
        // open for later tests.
        f().btnUseWhiteSpecFromHead->click();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    // The programmer's reply list lies beside the reading boxes and above the file boxes and
    // buttons, opaque, its lines whole, at every size factor, and follows a new factor.
    void developmentListIsLaidOutAtEveryFactor_data() { sizeFactors_data(); }
    // The list is turned on at factor 1.0 and then rescaled, so the test shows it follows a factor
    // set after it appeared. Parsing an N5 reply fills it with more than 20 lines.
    void developmentListIsLaidOutAtEveryFactor()
    {
        QFETCH(double, factor);
        Rescale(1.0);
        f().mmuDevelopmentListToggle->trigger();
        Rescale(factor);
        QByteArray reply("N5");
        reply += QByteArray::fromHex("40000840000840000800003030");   // X, Y, Z, two more bytes, error "0"
        reply += '\r';
        ParseN5ReplyToXYZ_xyY(reply);
        QWidget* frame = f().FrameListDevelopment;
        QListWidget* list = f().ListDevelopment;
        QStringList faults = OverlapsAndCutCaptions(frame, {});
        QVERIFY(list->count() > 20);
        // A line counts as cut when its text is wider than the list's viewport.
        for (int i = 0; i < list->count(); ++i)
            if (list->fontMetrics().horizontalAdvance(list->item(i)->text()) > list->viewport()->width())
                faults << "line cut: " + list->item(i)->text();
        const QRect r = frame->geometry();
        if (!f().shpOuterScope->geometry().contains(r))
            faults << "outside the window";
        for (QWidget* w : std::initializer_list<QWidget*>{f().txbVal1, f().txbVal2, f().txbVal3, f().lblCurrentCalFile,
                                                          f().txtCurrentMainFormCalFileNo, f().txtCurrentMainFormCalFileName,
                                                          f().btnMeasure, f().btnFlicker})
            if (r.intersects(w->geometry()))
                faults << "over " + w->objectName();
        // The frame must paint its own background. Turning it off again and clearing the flag
        // keeps it out of later tests' overlap checks.
        QVERIFY(frame->autoFillBackground());
        f().mmuDevelopmentListToggle->trigger();
        QVERIFY(frame->isHidden());
        gbooDevelopmentListShown = false;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    void firstRunWindowHasNoOverlapsOrCutCaptions_data()
    {
        QTest::addColumn<int>("choice");
        QTest::newRow("D65 CRT") << 0;
        QTest::newRow("US Broadcast") << 1;
        QTest::newRow("Custom") << 2;
    }
    // The callback runs when the modal window opens. It picks the row's choice and checks the
    // frame and the window, excluding the frame from the window's check because it holds the other
    // controls. It then closes the window so ShowModal returns. ran proves the callback saw the
    // right window.
    void firstRunWindowHasNoOverlapsOrCutCaptions()
    {
        QFETCH(int, choice);
        QStringList faults;
        bool ran = false;
        OnNextModal([&](QWidget* w) {
            auto* window = qobject_cast<frmSetStartupDefaults*>(w);
            ran = window != nullptr;
            if (window) {
                window->btnFirstRunInitialize[choice]->setChecked(true);
                faults = OverlapsAndCutCaptions(window->FrameFirstRunInitialize, {});
                faults += OverlapsAndCutCaptions(window, {"FrameFirstRunInitialize"});
                window->close();
            }
        });
        frmSetStartupDefaults::ShowModal();
        QVERIFY(ran);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    void messageWindowHasNoCutCaptions_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::newRow("OK") << int(vbOKOnly);
        QTest::newRow("OK Cancel") << int(vbOKCancel);
        QTest::newRow("Yes No Cancel") << int(vbYesNoCancel);
        QTest::newRow("Yes No") << int(vbYesNo);
    }
    // The text and buttons are globals read by Form_Load, so they are set before it. The window is
    // shown so its captions are laid out before they are checked.
    void messageWindowHasNoCutCaptions()
    {
        QFETCH(int, buttons);
        gstrMyMsgBoxText = "Save the file?";
        gintMyMsgBoxButtons = buttons;
        FormMyMessageBox box;
        box.Form_Load();
        box.show();
        const QStringList faults = OverlapsAndCutCaptions(&box, {});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        box.hide();
    }
};

// Creates the application and runs every private slot in order, with initTestCase first and
// cleanupTestCase last.
QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
