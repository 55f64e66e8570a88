// The colorimeter setup window against the simulated head: each option's setting written
// at its moment and its effect on the main window, the low-light features and their
// thresholds, the aiming lights (also while measuring), the ways to other windows and the
// window's layout as shown.
#include "calfiles/frmCalFileRecall.h"
#include "colour/modDrawCIE.h"
#include "colour/modKelvin_calcs.h"
#include "flicker/modFFT_run.h"
#include "link/frmSetupQColorimeter.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/frmSetStartupDefaults.h"
#include "platform/AppVersion.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
// Start-up strings that init and the data rows put into gstrStartupString; these three differ only
// in their model field, and each row below picks its model by them.
const QString kQ10 = "Q-10    A00012345v01.12aA";
const QString kQ1 = "Q-1     A00012345v01.12aA";
const QString kQ8 = "Q-8     A00012345v01.12aA";
// Per the aimingLights rows, this string and "Q-10    A00012345v01.09fB" both hide the
// aiming-light frame and bring the no-toggle message.
const QString kOldFirmware = "Q-10    A00012345v01.09eU";
// Expected on both announcement labels at once: the "No" text when no low-light feature is ticked,
// the "Some" text when at least one is.
const QString kNoFeatures = "Announcement:  No Special Features are presently on.";
const QString kSomeFeatures = "Announcement:  Some Special Features are presently on.";
const QString kNoAimingLights = "This model colorimeter has no aiming lights";
const QString kNoToggle = "This model colorimeter does not toggle its aiming light.";
// aimingLightsDuringAnExchange checks that this message never reaches the sink after the lights
// are switched during a pending exchange.
const QString kWaiting = "We are waiting for a response from the previous command";
// The keys the window writes when it closes. WrittenKeys keeps write order and duplicates, so
// comparing against this list checks order and count as well as names.
const QStringList kUnloadKeys{"Settings/showOKwindow", "Settings/ShowBlackYnegative", "Settings/PotAdvice",
                              "Settings/QuickSpec", "Settings/geShowGamutOnCIEchart", "Settings/geRGBmode"};
} // namespace

// One HeadOnComm1 serves the whole run and is reset in init, so each test starts from the same
// head, settings store and globals. The window under test lives in w and exists only between Open
// and Close.
class TstSetupColorimeter : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Owned here. Close destroys it, and cleanup closes it if a test returned with it still open.
    std::unique_ptr<frmSetupQColorimeter> w;
    // These accessors go through head, so they are valid only between initTestCase and
    // cleanupTestCase.
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }
    MemorySettings& settings() { return head->settings(); }

    // Builds the window and runs its load step without showing it. Tests that need real geometry
    // call show themselves.
    void Open()
    {
        w = std::make_unique<frmSetupQColorimeter>();
        w->Form_Load();
    }
    // Rejecting is the closing path the tests check for the unload writes; the reset then destroys
    // the window, so the next Open starts fresh.
    void Close()
    {
        w->reject();
        w.reset();
    }
    // One entry per write in write order, so a key written twice appears twice.
    QStringList WrittenKeys() const
    {
        QStringList keys;
        for (const auto& wr : head->settings().writes)
            keys << wr.first;
        return keys;
    }
    // One reading of the simulated head, then measuring stops: the window's options then
    // show it again.
    void MeasureOnceAndHold()
    {
        // Starts measuring and waits (QTRY, failing on timeout) until the main window shows a Y
        // value.
        f().ReRunMeasure();
        QTRY_VERIFY(!f().txbVal3->text().isEmpty());
        // Stops the loop and gives any pending exchange 30 ms to settle. Clearing the simulator's
        // messages afterwards means later command checks see only what the test itself causes.
        f().TurnOffMeasurementProcess();
        RunFor(30);
        sim().clearMessages();
    }
    void StartMeasuring()
    {
        // At least two N5 commands show the measuring loop repeats, not just one reading.
        f().ReRunMeasure();
        QTRY_VERIFY(sim().commands().count("N5") >= 2);
    }

private slots:
    void initTestCase()
    {
        head = new HeadOnComm1;
        // Captions carrying a decimal mark are built with the default locale; en_US keeps them
        // predictable. captionsFollowTheDesktopMark restores this value after changing it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        InitColorimetryTables();
    }
    void cleanupTestCase()
    {
        w.reset();
        delete head;
    }
    void init()
    {
        // Puts the head, settings log and every global the window reads back to fixed values, so
        // no test depends on the one before it.
        head->reset();
        settings().writes.clear();
        // The head is treated as having announced kQ10 and loaded its matrix, with identity
        // matrices, so readings pass through unchanged.
        gbooStartupStringReceived = true;
        gbooMatrixLoaded = true;
        gstrStartupString = kQ10;
        gA = kIdentityMatrix;
        gD = kIdentityMatrix;
        // gC and the spec in use are one record whose XYZ equals the simulated reading set below.
        // The xy/uv values are derived from gC, so that call must follow the assignment.
        gC = gdouCurrentlyUsedWhiteSpec = WhiteSpecRecord{0, 95.047, 100, 108.883, 0.005, 5};
        f().Calculate_xy_uv_global_spec_values_after_gC_loaded();
        gintCalFileNo = 0;
        gintDispPrecisionVal = 1;
        gboo_fLmode = false;
        f().SetNits_fL_to_fL(false);
        gbooShowOKwindow = false;
        gbooShowBlackYnegative = true;
        gbooPotAdvice = false;
        gbooQuickSpec = false;
        geShowGamutOnCIEchart = 0;
        geRGBmode = 1;
        gbooTduv2Showing = true;
        geGraphMode = 1;
        gbooFFT_WindowShowing = false;
        gbooSpecialColorFeatureShow_xy_when_Y_is_point_one = false;
        gbooShow_xy_when_Y_is_above_point_zero_one = false;
        // Recomputed after the startup string is set; specialFeatures repeats this order for each
        // model.
        SetXYZ_AveragingType();
        sim().setXYZ(95.047, 100, 108.883);
        // The xyY view puts Y into txbVal3. With the reading equal to the spec and precision 1, it
        // shows "100.0  ".
        f().opt_xyY->click();
    }
    // Closes a window a test left open, stops measuring, and runs 20 ms so nothing pending spills
    // into the next test.
    void cleanup()
    {
        if (w)
            Close();
        f().TurnOffMeasurementProcess();
        RunFor(20);
    }

    void loadSelectsTheSettings_data()
    {
        // Each row sets these eight globals. "the others" picks the alternative of every group.
        QTest::addColumn<QList<long>>("values");  // precision, fL, OK box, black noise, pot, gamut, RGB, T duv
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("defaults") << QList<long>{1, 0, 0, 1, 0, 0, 1, 1}
                                  << QStringList{"opt200_0", "btnNoFL", "btnHideOKwindow", "BtnShowBlackYnegative",
                                                 "btnPotAdviceOff", "btnAlwaysGamutShow", "btnRGMmodeRGBpercent",
                                                 "btnShowTduv2"};
        QTest::newRow("the others") << QList<long>{2, 1, 1, 0, 1, 2, 0, 0}
                                    << QStringList{"opt200_00", "btn_fL", "btnShowOKwindow", "BtnHideBlackYnegative",
                                                   "btnPotAdviceOn", "btnShowGamutInRGBModeOnly",
                                                   "btnRGBmodeFractionOfWhite", "hideTduv2"};
        // Precision 5, gamut 7 and RGB 9 match no button, so those three groups have nothing
        // ticked. The five boolean options still tick one button each.
        QTest::newRow("out of range selects none") << QList<long>{5, 0, 0, 1, 0, 7, 9, 1}
                                                   << QStringList{"btnNoFL", "btnHideOKwindow", "BtnShowBlackYnegative",
                                                                  "btnPotAdviceOff", "btnShowTduv2"};
    }
    void loadSelectsTheSettings()
    {
        QFETCH(QList<long>, values);
        QFETCH(QStringList, checked);
        gintDispPrecisionVal = int(values[0]);
        // The longs convert to bool: any non-zero value is true.
        gboo_fLmode = values[1];
        gbooShowOKwindow = values[2];
        gbooShowBlackYnegative = values[3];
        gbooPotAdvice = values[4];
        geShowGamutOnCIEchart = values[5];
        geRGBmode = values[6];
        gbooTduv2Showing = values[7];
        Open();
        QVERIFY(gbooFrmSetupQColorimeterIsOpen);
        QCOMPARE(w->windowTitle(), CaptionWithVersion("Setup Colorimeter"));
        // Both lists are sorted, so the order findChildren returns does not matter.
        QStringList on;
        for (QRadioButton* b : w->findChildren<QRadioButton*>())
            if (b->isChecked())
                on << b->objectName();
        on.sort();
        checked.sort();
        QCOMPARE(on, checked);
        // Loading applies the same values again.
        QCOMPARE(gintDispPrecisionVal, int(values[0]));
        QCOMPARE(geRGBmode, values[6]);
        // The unit label carries two trailing spaces in fL mode.
        QCOMPARE(f().lbl_fL_cd->text(), QString(values[1] ? "fL  " : "cd/m2"));
        Close();
        QVERIFY(!gbooFrmSetupQColorimeterIsOpen);
    }

    // The window writes its six keys when it closes, in their order; three options are
    // written only by the main window's exit; nothing is written at a click.
    void settingsAtTheirMoment()
    {
        // A held reading gives the display options something to redraw. Writes are cleared after
        // Open, so only clicks and closing are counted.
        MeasureOnceAndHold();
        Open();
        settings().writes.clear();
        // Eight clicks, each choosing the alternative to the value init set. The log must still be
        // empty after all of them.
        for (QAbstractButton* b : {(QAbstractButton*)w->btnShowOKwindow, (QAbstractButton*)w->BtnHideBlackYnegative,
                                   (QAbstractButton*)w->btnPotAdviceOn, (QAbstractButton*)w->btnNoGamutShow,
                                   (QAbstractButton*)w->btnRGBmodeFractionOfWhite, (QAbstractButton*)w->hideTduv2,
                                   (QAbstractButton*)w->opt200_00, (QAbstractButton*)w->btn_fL})
            b->click();
        QCOMPARE(WrittenKeys(), QStringList{});
        Close();
        QCOMPARE(WrittenKeys(), kUnloadKeys);
        const auto& v = settings().values;
        QCOMPARE(v.value("Settings/showOKwindow"), QString("True"));
        QCOMPARE(v.value("Settings/ShowBlackYnegative"), QString("False"));
        QCOMPARE(v.value("Settings/PotAdvice"), QString("True"));
        QCOMPARE(v.value("Settings/QuickSpec"), QString("False"));
        // btnNoGamutShow is stored as 1; in the data table, 0 is "always" and 2 is "RGB mode
        // only".
        QCOMPARE(v.value("Settings/geShowGamutOnCIEchart"), QString("1"));
        QCOMPARE(v.value("Settings/geRGBmode"), QString("0"));
        QVERIFY(!v.contains("Settings/gbooTduv2Showing"));
        // The main window's exit writes the other three.
        f().Form_Unload();
        QCOMPARE(v.value("Settings/gbooTduv2Showing"), QString("False"));
        // opt200_00 gives precision 2, matching the data table, where it pairs with value 2.
        QCOMPARE(v.value("Settings/gintDispPrecisionVal"), QString("2"));
        QCOMPARE(v.value("Settings/gboo_fLmode"), QString("True"));
        // Form_Unload changed the shared head's state, so it is reset before the next test.
        head->reset();
    }

    // The captions' figures are written with the desktop's mark, as the main window's values are.
    void captionsFollowTheDesktopMark_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mark");
        QTest::newRow("en_US") << "en_US" << ".";
        QTest::newRow("de_DE") << "de_DE" << ",";
        QTest::newRow("fr_FR") << "fr_FR" << ",";
    }
    void captionsFollowTheDesktopMark()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mark);
        // The locale is changed only around Open. Restoring it at once shows the captions are
        // fixed at load time, and later tests get en_US back.
        QLocale::setDefault(QLocale(locale));
        Open();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // This caption has no fractional part, so it has no mark to change.
        QCOMPARE(w->opt200->text(), QStringLiteral("200"));
        QCOMPARE(w->opt200_0->text(), "200" + mark + "0");
        QCOMPARE(w->opt200_00->text(), "200" + mark + "00");
        QCOMPARE(w->btnRGBmodeFractionOfWhite->text(), "RGBfr Special, as fraction of white, 0" + mark + "333 target");
        QCOMPARE(w->btnShow_xy_when_Y_is_point_one->text(), "Show xy when Y is above 0" + mark + "1 cd/m2");
        QCOMPARE(w->btnShow_xy_when_Y_is_above_point_zero_one->text(), "Show xy when Y is above 0" + mark + "01 cd/m2");
        Close();
    }

    void displayOptionsOnTheMainWindow()
    {
        MeasureOnceAndHold();
        // Y is 100 because the simulated reading equals the white spec; precision 1 gives one
        // decimal plus two trailing spaces.
        QCOMPARE(f().txbVal3->text(), QString("100.0  "));
        Open();
        // Each click redisplays the held value. Precision 0 gives "100  ", precision 2 gives
        // "100.00  ", fL converts 100 cd/m2 to 29.186, and back in cd/m2 precision 2 holds. The
        // last step restores precision 1, the state init set.
        const QList<QPair<QAbstractButton*, QString>> steps{
            {w->opt200, "100  "}, {w->opt200_00, "100.00  "}, {w->btn_fL, "29.186  "}, {w->btnNoFL, "100.00  "},
            {w->opt200_0, "100.0  "}};
        for (const auto& [button, text] : steps) {
            button->click();
            QCOMPARE(f().txbVal3->text(), text);
        }
        w->btnShowOKwindow->click();
        QVERIFY(!f().txtPassNoPass->isHidden() && !f().LabelWhiteBalance->isHidden());
        w->btnHideOKwindow->click();
        QVERIFY(f().txtPassNoPass->isHidden() && f().LabelWhiteBalance->isHidden());
        // The option is recorded as on, yet the pass box stays hidden while this flag is set.
        gbooFFT_WindowShowing = true;   // the flicker view keeps the box hidden
        w->btnShowOKwindow->click();
        QVERIFY(gbooShowOKwindow && f().txtPassNoPass->isHidden());
        gbooFFT_WindowShowing = false;
        // Hiding T/duv hides its label and both text boxes; showing it brings them back.
        w->hideTduv2->click();
        QVERIFY(!gbooTduv2Showing && f().LabelTduv2->isHidden() && f().TextDegK_or_x->isHidden()
                && f().Text_duv_or_y->isHidden());
        w->btnShowTduv2->click();
        QVERIFY(gbooTduv2Showing && !f().LabelTduv2->isHidden() && !f().TextDegK_or_x->isHidden());
        w->BtnHideBlackYnegative->click();
        QVERIFY(!gbooShowBlackYnegative);
        w->btnPotAdviceOn->click();
        QVERIFY(gbooPotAdvice);
    }

    // Switched on while holding, the advice for the reading on view shows at once in the
    // bar-chart view; the big chart's view leaves the box as it was.
    void potAdvice_data()
    {
        QTest::addColumn<long>("graphMode");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<bool>("shown");
        QTest::newRow("bar chart") << 0L << "RED Down-2" << true;
        QTest::newRow("big chart") << 1L << "old" << false;
    }
    void potAdvice()
    {
        QFETCH(long, graphMode);
        QFETCH(QString, advice);
        QFETCH(bool, shown);
        f().txtPotAdvice->hide();
        geGraphMode = graphMode;
        // x 0.01 above the spec, y on it: two tolerances of red too many.
        const double x = 0.3227, y = 0.3290, Y = 100;
        // The reading's XYZ from x, y and Y: X = 0.3227/0.329 × 100 ≈ 98.09, Z = 0.3483/0.329 ×
        // 100 ≈ 105.87. The spec's x of 0.3127 with tolerance 0.005 puts x two tolerances high.
        sim().setXYZ(x / y * Y, Y, (1 - x - y) / y * Y);
        gdouCurrentlyUsedWhiteSpec = WhiteSpecRecord{0, 0.3127 / 0.329 * 100, 100, (1 - 0.3127 - 0.329) / 0.329 * 100, 0.005, 5};
        MeasureOnceAndHold();
        // The placeholder is set after measuring, so any later change comes from the advice click
        // alone.
        f().txtPotAdvice->setText("old");
        Open();
        w->btnPotAdviceOn->click();
        QVERIFY(gbooPotAdvice);
        // In the bar-chart view the advice is written and shown. In the big chart view the
        // placeholder stays and the box stays hidden.
        QCOMPARE(f().txtPotAdvice->text(), advice);
        QCOMPARE(!f().txtPotAdvice->isHidden(), shown);
        // Switching off hides the box in both views.
        w->btnPotAdviceOff->click();
        QVERIFY(!gbooPotAdvice);
        QVERIFY(f().txtPotAdvice->isHidden());
    }

    void rgbStyle_data()
    {
        QTest::addColumn<bool>("rgbView");
        QTest::newRow("in the RGB view") << true;
        QTest::newRow("in another view") << false;
    }
    void rgbStyle()
    {
        QFETCH(bool, rgbView);
        MeasureOnceAndHold();
        if (rgbView)
            f().opt_RGB->click();
        // Label and value are captured before the window opens, so any difference afterwards comes
        // from the style clicks.
        const QString before = f().lblVal1->text(), value = f().txbVal1->text();
        Open();
        w->btnRGBmodeFractionOfWhite->click();
        QCOMPARE(geRGBmode, 0L);
        // Only the RGB view relabels ("Rfr" for fraction, "R%" for percent) and rewrites its
        // value. Other views keep both unchanged.
        if (rgbView) {
            QCOMPARE(f().lblVal1->text(), QString("Rfr"));
            QVERIFY(f().txbVal1->text() != value);   // the value takes the new style too
        } else {
            QCOMPARE(f().lblVal1->text(), before);
            QCOMPARE(f().txbVal1->text(), value);
        }
        w->btnRGMmodeRGBpercent->click();
        QCOMPARE(f().lblVal1->text(), rgbView ? QString("R%") : before);
    }

    // "RGB Mode only" redraws the big chart of a user file without its triangle; with file 0
    // or another chart kind nothing is redrawn.
    void gamutOption_data()
    {
        QTest::addColumn<int>("calFile");
        QTest::addColumn<long>("graphMode");
        QTest::addColumn<bool>("redrawn");
        QTest::newRow("user file, big chart") << 5 << 1L << true;
        QTest::newRow("file 0") << 0 << 1L << false;
        QTest::newRow("three charts") << 5 << 3L << false;
    }
    void gamutOption()
    {
        QFETCH(int, calFile);
        QFETCH(long, graphMode);
        QFETCH(bool, redrawn);
        Open();
        gintCalFileNo = calFile;
        geGraphMode = graphMode;
        // The window's own check must agree with each row's expectation before the drawing is
        // compared.
        QVERIFY(w->IsItOKtoDrawGamutOnMainCIE() == redrawn);
        // Drawn with the gamut shown (init set the "always" option), so "always" is the reference
        // image.
        Draw_picCIE_Background(kMainChart);
        const QImage always = f().picCIE->Pic().Image();
        // A mark that only a redraw removes.
        Paint_picCIE([](QPainter& p) { p.fillRect(QRect(0, 0, 600, 600), Qt::magenta); });
        Keep_picCIE_Drawing();
        const QImage marked = f().picCIE->Pic().Image();
        w->btnShowGamutInRGBModeOnly->click();
        QCOMPARE(geShowGamutOnCIEchart, 2L);
        const QImage after = f().picCIE->Pic().Image();
        // Without a redraw the magenta survives.
        if (!redrawn) {
            QCOMPARE(after, marked);
            return;
        }
        QVERIFY(after != marked);
        QVERIFY(after != always);   // the triangle and its caption are gone
        w->btnAlwaysGamutShow->click();
        // Switching back to "always" must reproduce the first drawing exactly.
        QCOMPARE(f().picCIE->Pic().Image(), always);
        gintCalFileNo = 0;
    }

    // Thresholds of the chromaticity display by model and features, and the announcements.
    void specialFeatures_data()
    {
        QTest::addColumn<QString>("startup");
        // Columns follow the click sequence below: one threshold for each combination of the two
        // low-light options.
        QTest::addColumn<QList<double>>("thresholds");  // none, 0.1 only, both, 0.01 only
        QTest::newRow("Q-10") << kQ10 << QList<double>{0.2, 0.095, 0.0095, 0.0095};
        // Q-1 keeps 0.004 whatever is ticked. Q-8 matches Q-10 except with nothing ticked. An
        // empty startup string behaves like Q-10.
        QTest::newRow("Q-1") << kQ1 << QList<double>{0.004, 0.004, 0.004, 0.004};
        QTest::newRow("Q-8") << kQ8 << QList<double>{0.095, 0.095, 0.0095, 0.0095};
        QTest::newRow("no head") << QString() << QList<double>{0.2, 0.095, 0.0095, 0.0095};
    }
    void specialFeatures()
    {
        QFETCH(QString, startup);
        QFETCH(QList<double>, thresholds);
        gstrStartupString = startup;
        SetXYZ_AveragingType();
        Open();
        // Cleared after Open, so only the clicks' writes are checked.
        settings().writes.clear();
        auto announced = [this](const QString& text) {
            return w->LabelColorSpecialFeatureAnnouncement1->text() == text
                && w->LabelColorSpecialFeatureAnnouncement2->text() == text;
        };
        QVERIFY(announced(kNoFeatures));
        QCOMPARE(gdouMinY_ForShowing_xy, thresholds[0]);
        w->btnShow_xy_when_Y_is_point_one->click();
        QCOMPARE(gdouMinY_ForShowing_xy, thresholds[1]);
        QVERIFY(announced(kSomeFeatures));
        // The first click writes exactly these two keys, in this order.
        QCOMPARE(WrittenKeys(), (QStringList{"Settings/gbooSpecialColorFeatureShow_xy_when_Y_is_point_one",
                                             "Settings/gbooOneOrMoreColorFeatureIsOn"}));
        // Ticking 0.01 as well gives "both". Unticking 0.1 then leaves "0.01 only", and unticking
        // 0.01 returns to "none" and the "No" announcement.
        w->btnShow_xy_when_Y_is_above_point_zero_one->click();
        QCOMPARE(gdouMinY_ForShowing_xy, thresholds[2]);
        w->btnShow_xy_when_Y_is_point_one->click();
        QCOMPARE(gdouMinY_ForShowing_xy, thresholds[3]);
        QVERIFY(announced(kSomeFeatures));
        w->btnShow_xy_when_Y_is_above_point_zero_one->click();
        QCOMPARE(gdouMinY_ForShowing_xy, thresholds[0]);
        QVERIFY(announced(kNoFeatures));
        const auto& v = settings().values;
        QCOMPARE(v.value("Settings/gbooSpecialColorFeatureShow_xy_when_Y_is_point_one"), QString("False"));
        QCOMPARE(v.value("Settings/gbooShow_xy_when_Y_is_above_point_zero_one"), QString("False"));
        QCOMPARE(v.value("Settings/gbooOneOrMoreColorFeatureIsOn"), QString("False"));
    }

    void clearAllAndReload()
    {
        // Shows the feature list, then ticks both low-light options; closing leaves them set in
        // the globals.
        Open();
        w->btnShowSpecialColorFeatures->click();
        w->btnShow_xy_when_Y_is_point_one->click();
        w->btnShow_xy_when_Y_is_above_point_zero_one->click();
        Close();
        // The next opening ticks the boxes from the globals and keeps them.
        settings().writes.clear();
        Open();
        QVERIFY(w->btnShow_xy_when_Y_is_point_one->isChecked());
        QVERIFY(w->btnShow_xy_when_Y_is_above_point_zero_one->isChecked());
        QCOMPARE(w->LabelColorSpecialFeatureAnnouncement1->text(), kSomeFeatures);
        // Loading ticks the boxes from the globals without writing this key again.
        QVERIFY(!WrittenKeys().contains("Settings/gbooSpecialColorFeatureShow_xy_when_Y_is_point_one"));
        // Clear All unticks both boxes, writes all three keys as False, resets both announcements
        // and returns the threshold to Q-10's "none" value of 0.2.
        w->btnClearAllColorSpecialFeatures->click();
        QVERIFY(!w->btnShow_xy_when_Y_is_point_one->isChecked());
        QVERIFY(!w->btnShow_xy_when_Y_is_above_point_zero_one->isChecked());
        const auto& v = settings().values;
        QCOMPARE(v.value("Settings/gbooSpecialColorFeatureShow_xy_when_Y_is_point_one"), QString("False"));
        QCOMPARE(v.value("Settings/gbooShow_xy_when_Y_is_above_point_zero_one"), QString("False"));
        QCOMPARE(v.value("Settings/gbooOneOrMoreColorFeatureIsOn"), QString("False"));
        QCOMPARE(w->LabelColorSpecialFeatureAnnouncement1->text(), kNoFeatures);
        QCOMPARE(w->LabelColorSpecialFeatureAnnouncement2->text(), kNoFeatures);
        QCOMPARE(gdouMinY_ForShowing_xy, 0.2);
    }

    void featureListFrame()
    {
        Open();
        // Geometry and visibility are only meaningful once the window is shown and exposed.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->FrameSpecialColorFeaturesSelect->isHidden());
        w->btnShowSpecialColorFeatures->click();
        QWidget* frame = w->FrameSpecialColorFeaturesSelect;
        QVERIFY(frame->isVisible());
        // Centred within one pixel, which allows for integer rounding of the centre.
        QVERIFY(std::abs(frame->geometry().center().x() - w->width() / 2) <= 1);
        QVERIFY(std::abs(frame->geometry().center().y() - w->height() / 2) <= 1);
        QCOMPARE(OverlapsAndCutCaptions(frame, {}), QStringList{});
        // While the frame is open, no enabled control of the window lies under it.
        QCOMPARE(ActiveControlsUnder(frame), QStringList{});
        w->btnCloseFrameSpecialColorFeaturesSelect->click();
        QVERIFY(frame->isHidden());
        // Once the frame closes, the window's controls under its area are active again.
        QVERIFY(!ActiveControlsUnder(frame).isEmpty());   // the window's controls are back
    }

    void aimingLights_data()
    {
        QTest::addColumn<QString>("startup");
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<bool>("frameShown");
        QTest::addColumn<QStringList>("messages");
        // The commands sent after "On". Q-1 and old firmware send L0 instead, the closed port
        // sends nothing, and an empty startup string hides the frame yet still sends L1.
        QTest::addColumn<QList<QByteArray>>("commands");  // after "On"
        QTest::newRow("Q-10") << kQ10 << true << true << QStringList{} << QList<QByteArray>{"L1"};
        QTest::newRow("Q-1: none, Off instead") << kQ1 << true << true << QStringList{kNoAimingLights}
                                                << QList<QByteArray>{"L0"};
        QTest::newRow("old firmware") << kOldFirmware << true << false << QStringList{kNoToggle}
                                      << QList<QByteArray>{"L0"};
        QTest::newRow("firmware v01.09fB") << "Q-10    A00012345v01.09fB" << true << false << QStringList{kNoToggle}
                                           << QList<QByteArray>{"L0"};
        QTest::newRow("port closed") << kQ10 << false << true << QStringList{} << QList<QByteArray>{};
        QTest::newRow("no start-up text") << QString() << true << false << QStringList{} << QList<QByteArray>{"L1"};
    }
    void aimingLights()
    {
        QFETCH(QString, startup);
        QFETCH(bool, portOpen);
        QFETCH(bool, frameShown);
        QFETCH(QStringList, messages);
        QFETCH(QList<QByteArray>, commands);
        // Collects message boxes, so their texts can be compared instead of shown.
        ScriptedMessageSink sink;
        gstrStartupString = startup;
        // Closes the link before the window opens, for the row that expects no traffic.
        if (!portOpen)
            f().If_MSCommColormtr1_IsOpenThenCloseIt();
        Open();
        QCOMPARE(w->FrameAimLights->isHidden(), !frameShown);
        w->BtnAimingLightsOn->click();
        RunFor(100);
        QCOMPARE(sink.texts(), messages);
        QCOMPARE(sim().commands(), commands);
        QCOMPARE(sim().aimingLightsOn(), commands == QList<QByteArray>{"L1"});
        // The Off button is ticked exactly when a message explained why the lights could not come
        // on.
        QCOMPARE(w->BtnAimingLightsOff->isChecked(), !messages.isEmpty());
        QVERIFY(!gbooWaitingForClmtrReply);
        // Only where the lights came on is switching them off checked; it must send L0 and turn
        // them off.
        if (commands == QList<QByteArray>{"L1"}) {
            w->BtnAimingLightsOff->click();
            RunFor(100);
            QCOMPARE(sim().commands().last(), QByteArray("L0"));
            QVERIFY(!sim().aimingLightsOn());
        }
        // The raw traffic carries a carriage-return-terminated light command only when the port
        // was open.
        QCOMPARE(sim().messages().contains("L1\r") || sim().messages().contains("L0\r"), portOpen);
        // Each expected message appears once.
        QCOMPARE(sink.count(), messages.size());
    }

    // While measuring, the lights' command purges the reply on its way: measuring stays
    // switched on, nothing waits for the purged reply, and closing resumes the readings.
    void aimingLightsWhileMeasuring()
    {
        ScriptedMessageSink sink;
        // A 150 ms reply delay keeps a reading pending when the button is clicked.
        sim().setReplyDelay(150);
        StartMeasuring();
        Open();
        QTRY_VERIFY(gbooWaitingForClmtrReply);
        w->BtnAimingLightsOn->click();
        QVERIFY(gbooContinuousMeasure);
        QVERIFY(!gbooWaitingForClmtrReply);
        // Long enough for the purged reply's delay to pass.
        RunFor(400);
        QCOMPARE(sim().commands().last(), QByteArray("L1"));
        // Cleared before closing, so the N5 check below counts readings sent after the window
        // closes.
        sim().clearMessages();
        Close();
        QTRY_VERIFY(sim().commands().count("N5") >= 3);   // readings go on
        QVERIFY(gbooContinuousMeasure);
        QCOMPARE(sink.texts(), QStringList{});
        sim().setReplyDelay(0);
    }

    // A single exchange on its way when the lights are switched does not leave the link
    // blocked for the next command.
    void aimingLightsDuringAnExchange()
    {
        ScriptedMessageSink sink;
        // A 300 ms delay keeps the J3 exchange pending while the window opens and the lights are
        // switched.
        sim().setReplyDelay(300);
        SendCmdToColorimeterAndSetResponseCascade("J3", 5, 53);   // a range change on its way
        QVERIFY(gbooWaitingForClmtrReply);
        Open();
        w->BtnAimingLightsOff->click();
        Close();
        sim().setReplyDelay(0);
        // With the delay removed, a new reading must go out within 200 ms without the waiting
        // message.
        f().ReRunMeasure();
        RunFor(200);
        QVERIFY(!sink.texts().contains(kWaiting));
        QVERIFY(sim().commands().contains("N5"));
    }

    void closingResumesMeasuringOnlyWhenItWasOn_data()
    {
        QTest::addColumn<bool>("measuring");
        QTest::newRow("measuring") << true;
        QTest::newRow("holding") << false;
    }
    void closingResumesMeasuringOnlyWhenItWasOn()
    {
        QFETCH(bool, measuring);
        if (measuring)
            StartMeasuring();
        Open();
        // Lets traffic from opening settle. Clearing then limits the N5 check to what happens
        // after closing.
        RunFor(50);
        sim().clearMessages();
        Close();
        RunFor(200);
        QCOMPARE(sim().commands().contains("N5"), measuring);
        QCOMPARE(gbooContinuousMeasure, measuring);
    }

    void otherWindows()
    {
        ScriptedMessageSink sink;
        Open();
        QStringList opened;
        // Installs a handler for the next modal window. It records the class only if it matches,
        // and closes the window either way, so the click that opened it returns.
        auto expectModal = [&](const char* className) {
            OnNextModal([&, className](QWidget* top) {
                if (QString(top->metaObject()->className()) == className)
                    opened << className;
                top->close();
            });
        };
        expectModal("frmCalFileRecall");
        w->btnCalibrate->click();
        expectModal("frmSetStartupDefaults");
        w->btnSelectDefaultWhitePointSpec->click();
        // Something dropped onto the frame of file 0's spec does the same.
        expectModal("frmSetStartupDefaults");
        QMimeData data;
        data.setText("spec");
        // A sent drop event is only meaningful if the frame accepted the drag entering it, so
        // acceptance is checked first.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->Frame2, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->Frame2, &drop);
        QCOMPARE(opened, (QStringList{"frmCalFileRecall", "frmSetStartupDefaults", "frmSetStartupDefaults"}));
        // The setup window stays open after all three modal windows.
        QVERIFY(gbooFrmSetupQColorimeterIsOpen);
    }

    void opensFromTheMainWindow()
    {
        // Two ways in: the Set Standard button, enabled first because a disabled button ignores
        // clicks, and a double-click on the pass box.
        for (const std::function<void()>& opener : std::initializer_list<std::function<void()>>{
                 [this] { f().btnSetStandard->setEnabled(true); f().btnSetStandard->click(); },
                 [this] { QTest::mouseDClick(f().txtPassNoPass, Qt::LeftButton); }}) {
            bool seen = false;
            OnNextModal([&](QWidget* top) {
                // While modal, the window must be the registered instance with its open flag set;
                // after it closes, both must be cleared.
                seen = top == frmSetupQColorimeter::Instance() && gbooFrmSetupQColorimeterIsOpen;
                top->close();
            });
            opener();
            QVERIFY(seen);
            QVERIFY(!frmSetupQColorimeter::Instance());
            QVERIFY(!gbooFrmSetupQColorimeterIsOpen);
        }
    }

    void nothingOverlapsNoCaptionCut()
    {
        Open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // With kQ10 from init, the aiming-light frame is shown, so its controls are part of the
        // layout check.
        QVERIFY(!w->FrameAimLights->isHidden());
        QCOMPARE(OverlapsAndCutCaptions(w.get(), {}), QStringList{});
        // When SETUP_GRAB names a file, the window is saved there, and a second image with the
        // feature list open is saved alongside it.
        if (!qEnvironmentVariableIsEmpty("SETUP_GRAB")) {
            w->grab().save(qEnvironmentVariable("SETUP_GRAB"));
            w->btnShowSpecialColorFeatures->click();
            w->grab().save(qEnvironmentVariable("SETUP_GRAB") + ".features.png");
        }
    }
};

// Builds the application and runs the slots in declaration order. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstSetupColorimeter)
#include "tst_setupcolorimeter.moc"
