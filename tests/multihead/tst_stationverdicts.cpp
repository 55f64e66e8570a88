// The station's verdicts: each box's reading against its own limits, the set's Pass/Fail
// once every box of the layout has a fresh result, the brightness uniformity with its
// OK/NG in the report mode, and the labels put out again a second later.
#include "support/StationFixture.h"

#include "flicker/modFFT_run.h"
#include "multihead/frmMultiColorimeters.h"
#include "platform/ForeColor.h"
#include "platform/MessageSink.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QtTest>

namespace {
// Colours of line-edit text: a box's value turns green when it passes and red when it fails, and
// stays black in the rows where the report mode is off. Blue is only the test's own marker for
// text the window left alone.
const QColor kGreen(0, 128, 0), kRed(255, 0, 0), kBlack(Qt::black), kBlue(Qt::blue);
// Label colours come as the long numbers ForeColor reports, not as QColor. kNoColour is what both
// verdict labels carry once put out, together with the kErased text.
constexpr long kBrightGreen = 0x00FF00, kBrightRed = 0x0000FF, kNoColour = 0;
const QString kErased = QStringLiteral(".  .  .");

// Reads the Text role of the edit's palette, which is the colour the window sets to show a box's
// verdict.
QColor TextColour(const QLineEdit* e) { return e->palette().color(QPalette::Text); }

// Pairs a label's text with its colour so that one QCOMPARE checks both.
struct Shown {
    QString text;
    long colour;
    bool operator==(const Shown& o) const { return text == o.text && colour == o.colour; }
};
Shown Of(const QLabel* l) { return {l->text(), ForeColor(l)}; }
// QTest finds this overload by argument lookup to print a failed Shown. A red Fail prints as "Fail
// (0000ff)", the colour in hex padded to six digits.
char* toString(const Shown& s) { return QTest::toString(s.text + QString(" (%1)").arg(s.colour, 6, 16, QChar('0'))); }
} // namespace

// StationCase supplies the fixture calls used below. MakeStation and EndStation run once for the
// class, StartStationCase and EndStationCase run around each test function, and fx, sink and
// HookUpLayout are used within them.
class TestStationVerdicts : public QObject, StationCase {
    Q_OBJECT

    // Both labels put out, as the erase timer leaves them.
    static void EraseLabels(frmMultiColorimeters& w) { w.TimerToErase_OK_NG_AfterShowingItFor4Seconds_Timer(); }
    // Feeds one reading straight to the method that shows and judges a box, with no head involved.
    // x and y default to 0.333, the targets firstStartDefaults expects after a first start, so a
    // call with only Y tests Y alone.
    static void Read(frmMultiColorimeters& w, int box, double Y, double x = 0.333, double y = 0.333)
    {
        w.PrintStringsToIndexed_xyY_Box(x, y, Y, box);
    }

private slots:
    void initTestCase()
    {
        // Fixes the number format so the expected texts, such as "-40.00 dB" and
        // QLocale().toString(x, 'f', 3), come out the same whatever the system locale is.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        MakeStation();
    }
    void cleanupTestCase() { EndStation(); }
    void init()
    {
        StartStationCase();
        // The globals outlive each window, so every test starts from the same switches: report
        // mode on, no set Pass/Fail label, x, y and Y all shown, and display mode 0 with roll-off
        // off.
        gbooMultiColorimterBU_DataAnd_NG_OK_Visible = true;
        gbooShow_xyY_MultiPassNoPass = false;
        gbooMultipleColorimetersShowsYonly = false;
        geFFT_DisplayMode = 0;
        gbooFFT_Rolloff_On = false;
    }
    void cleanup() { EndStationCase(); }

    void eachBoxAgainstItsOwnLimits_data()
    {
        QTest::addColumn<bool>("report");
        QTest::addColumn<bool>("yOnly");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("Y");
        QTest::addColumn<QList<QColor>>("colours");   // of x, y and Y
        // The state is 2 for a passing box, 1 for a failing one, and 0 where nothing was judged.
        QTest::addColumn<long>("state");
        // Box 4: Y 10 to 100, x 0.25 and y 0.5, each +/- 0.125.
        QTest::newRow("inside") << true << false << 0.3 << 0.5 << 50.0 << QList<QColor>{kGreen, kGreen, kGreen} << 2L;
        // A value on a limit counts as outside. Y passes only strictly between 10 and 100, and x
        // only strictly between 0.25 - 0.125 = 0.125 and 0.25 + 0.125 = 0.375.
        QTest::newRow("Y on the lower limit") << true << false << 0.3 << 0.5 << 10.0
                                              << QList<QColor>{kGreen, kGreen, kRed} << 1L;
        QTest::newRow("Y on the upper limit") << true << false << 0.3 << 0.5 << 100.0
                                              << QList<QColor>{kGreen, kGreen, kRed} << 1L;
        QTest::newRow("x on target + tolerance") << true << false << 0.375 << 0.5 << 50.0
                                                 << QList<QColor>{kRed, kGreen, kGreen} << 1L;
        QTest::newRow("x on target - tolerance") << true << false << 0.125 << 0.5 << 50.0
                                                 << QList<QColor>{kRed, kGreen, kGreen} << 1L;
        QTest::newRow("y on target + tolerance") << true << false << 0.3 << 0.625 << 50.0
                                                 << QList<QColor>{kGreen, kRed, kGreen} << 1L;
        // In Y-only mode x and y are not judged. Their edits keep the blue the test gave them, and
        // the box passes on Y alone.
        QTest::newRow("Y only, x and y far off") << true << true << 0.9 << 0.05 << 50.0
                                                 << QList<QColor>{kBlue, kBlue, kGreen} << 2L;
        // With the report mode off nothing is coloured or judged, even a Y of 500 far above the
        // limit.
        QTest::newRow("report mode off") << false << false << 0.9 << 0.5 << 500.0
                                         << QList<QColor>{kBlack, kBlack, kBlack} << 0L;
    }
    void eachBoxAgainstItsOwnLimits()
    {
        QFETCH(bool, report);
        QFETCH(bool, yOnly);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, Y);
        QFETCH(QList<QColor>, colours);
        QFETCH(long, state);
        geMultiColorimeterTestQty = 6;   // one box of nine: the set stays open
        gbooMultiColorimterBU_DataAnd_NG_OK_Visible = report;
        gbooMultipleColorimetersShowsYonly = yOnly;
        gdouPassYMin[4] = 10;
        gdouPassYmax[4] = 100;
        gdou_x_pass[4] = 0.25;
        gdou_y_pass[4] = 0.5;
        gdou_xy_passTolerance[4] = 0.125;
        frmMultiColorimeters w;
        // Colouring the edits blue before the reading shows which ones the window recolours and
        // which it leaves as they were.
        for (QLineEdit* e : {w.textMultiClmtr_x[4], w.textMultiClmtr_y[4], w.textMultiClmtr_L[4]})
            SetTextColour(e, kBlue);
        Read(w, 4, Y, x, y);
        QCOMPARE((QList<QColor>{TextColour(w.textMultiClmtr_x[4]), TextColour(w.textMultiClmtr_y[4]),
                                TextColour(w.textMultiClmtr_L[4])}),
                 colours);
        QCOMPARE(w.BoxTestState[4], state);
        // The Y is stored for the uniformity in every row here, whether it was judged or not.
        QCOMPARE(gdouMultiClmtr_L[4], Y);
        // In Y-only mode the x edit stays empty. Otherwise it shows three decimals in the default
        // locale, e.g. 0.375 as "0.375".
        QCOMPARE(w.textMultiClmtr_x[4]->text(), yOnly ? QString() : QLocale().toString(x, 'f', 3));
    }

    void aFlickerValueInDecibelsIsTestedFromOneHundredth_data()
    {
        QTest::addColumn<double>("max");
        QTest::addColumn<QColor>("colour");
        // The flicker floor of 0.01 is 20 * log10(0.01) = -40 dB. It passes a limit just above it
        // and fails one just below.
        QTest::newRow("-39.9 dB passes -40 dB") << -39.9 << kGreen;
        QTest::newRow("-40.1 dB fails it") << -40.1 << kRed;
    }
    void aFlickerValueInDecibelsIsTestedFromOneHundredth()
    {
        QFETCH(double, max);
        QFETCH(QColor, colour);
        // A steady light: its flicker ratio is far below 0.01, and is raised to it.
        geMultiColorimeterColorChoice = 1;
        geFFT_DisplayMode = 1;
        gintFlickerSampleSize = 256;
        gbooFFTcosineOn = false;
        gbooFlickerSmoothingOn = false;
        // Turns on the set's Pass/Fail label, which the end of the test checks.
        gbooShow_xyY_MultiPassNoPass = true;
        gdouFlickerPassMax[5] = max;
        frmMultiColorimeters w;
        // Layout 0 hooks only box 5 to a head, so a single reading makes the whole set.
        HookUpLayout(w, 0, {5});
        QVERIFY(RunUntilIdle(w));
        fx->head(5).setFlickerWaveform(20000, {});
        w.btnRunMeas_Click(5);
        // The reading arrives through the head's port, so the test ticks the window until the text
        // appears instead of checking at once.
        QVERIFY(TickUntil(w, [&] { return w.TextFFTval[5]->text() == QStringLiteral("-40.00 dB"); }));
        QCOMPARE(TextColour(w.TextFFTval[5]), colour);
        QCOMPARE(Of(w.Label_xyY_PassNoPass).text, colour == kGreen ? QStringLiteral("Pass") : QStringLiteral("Fail"));
        // Hold ends the run started above before the window goes away.
        w.btnHold_Click(5);
    }

    void theFifthOfFiveCompletesTheSet()
    {
        // Layout 3 uses the five boxes 1, 3, 5, 7 and 9.
        geMultiColorimeterTestQty = 3;
        frmMultiColorimeters w;
        // Starts with both labels put out, so any change afterwards is the window's verdict.
        EraseLabels(w);
        // Four of the five boxes are read, so there is no set verdict yet.
        for (int k : {1, 3, 5, 7}) {
            Read(w, k, 100);
            QCOMPARE(Of(w.Label_xyY_PassNoPass), (Shown{kErased, kNoColour}));
            QCOMPARE(Of(w.LabelIntensUnifPassNoPass), (Shown{kErased, kNoColour}));
        }
        // Box 1 again, failing now: still four boxes, its latest result counts.
        Read(w, 1, 250);
        // A Y of 250 fails box 1 while 100 and 80 pass, so the limits in force put 250 above the
        // maximum.
        QCOMPARE(w.BoxTestState[1], 1L);
        QCOMPARE(Of(w.Label_xyY_PassNoPass).text, kErased);
        // The erase timer runs only once a set has been judged.
        QVERIFY(!w.TimerToErase_OK_NG_AfterShowingItFor4Seconds->isActive());
        // The fifth box completes the set. One failing box makes it Fail. The uniformity is the
        // lowest Y over the highest, 100 * 80 / 250 = 32, which is below the 50 minimum, so NG.
        Read(w, 9, 80);
        QCOMPARE(Of(w.Label_xyY_PassNoPass), (Shown{"Fail", kBrightRed}));
        QCOMPARE(Of(w.LabelIntensUnifPassNoPass), (Shown{"NG", kBrightRed}));
        QCOMPARE(gdouBrightnessUniformity, 100 * 80.0 / 250);
        QVERIFY(w.booFreshUniformityResult);
        // Judging a set clears every box's state, so the next set starts empty.
        for (int k = 1; k <= 9; ++k)
            QCOMPARE(w.BoxTestState[k], 0L);
        // A second later both labels are put out.
        QTimer* erase = w.TimerToErase_OK_NG_AfterShowingItFor4Seconds;
        QVERIFY(erase->isActive());
        QCOMPARE(erase->interval(), 1000);
        // Emits timeout directly instead of waiting the second out.
        QVERIFY(QMetaObject::invokeMethod(erase, "timeout"));
        QVERIFY(!erase->isActive());
        QCOMPARE(Of(w.Label_xyY_PassNoPass), (Shown{kErased, kNoColour}));
        QCOMPARE(Of(w.LabelIntensUnifPassNoPass), (Shown{kErased, kNoColour}));
        // The next set needs a fresh result from every box again.
        Read(w, 5, 100);
        QCOMPARE(Of(w.Label_xyY_PassNoPass).text, kErased);
    }

    void uniformityOfTheSet_data()
    {
        QTest::addColumn<long>("layout");
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<QList<double>>("Ys");
        QTest::addColumn<double>("uniformity");
        QTest::addColumn<QString>("xyY");
        QTest::addColumn<QString>("verdict");
        // Uniformity is 100 * lowest Y / highest Y over the set's boxes. Here 100 * 49.6 / 100 =
        // 49.6 is under the 50 minimum, so NG, while exactly 50 is OK.
        QTest::newRow("49.6 of 100 is NG") << 3L << QList<int>{1, 3, 5, 7, 9} << QList<double>{100, 49.6, 90, 100, 100}
                                           << 49.6 << "Pass" << "NG";
        QTest::newRow("the minimum itself is OK") << 3L << QList<int>{1, 3, 5, 7, 9} << QList<double>{100, 50, 90, 100, 100}
                                               << 50.0 << "Pass" << "OK";
        // With one box there is nothing to compare: 20 / 20 gives 100, and the OK/NG label stays
        // put out.
        QTest::newRow("one box: no OK/NG") << 0L << QList<int>{5} << QList<double>{20} << 100.0 << "Pass" << kErased;
        // A Y at or below 0 fails its box and the set, and the uniformity comes out 0.
        QTest::newRow("all at or below 0") << 3L << QList<int>{1, 3, 5, 7, 9} << QList<double>{0, -1, 0, -2, 0} << 0.0
                                           << "Fail" << "NG";
        // Layout 4 is judged on the five odd boxes: 100 * 60 / 100 = 60.
        QTest::newRow("six boxes: the five odd ones") << 4L << QList<int>{1, 3, 5, 7, 9}
                                                      << QList<double>{60, 80, 100, 90, 70} << 60.0 << "Pass" << "OK";
        // With nine boxes, 100 * 30 / 100 = 30. Box 9's 99 is read last but is not the highest.
        QTest::newRow("nine boxes") << 6L << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}
                                    << QList<double>{100, 90, 80, 70, 60, 50, 40, 30, 99} << 30.0 << "Pass" << "NG";
    }
    void uniformityOfTheSet()
    {
        QFETCH(long, layout);
        QFETCH(QList<int>, boxes);
        QFETCH(QList<double>, Ys);
        QFETCH(double, uniformity);
        QFETCH(QString, xyY);
        QFETCH(QString, verdict);
        geMultiColorimeterTestQty = layout;
        frmMultiColorimeters w;
        EraseLabels(w);
        // Boxes outside the layout keep a Y of earlier readings that must not count.
        gdouMultiClmtr_L.fill(1);
        for (int i = 0; i < boxes.size(); ++i)
            Read(w, boxes[i], Ys[i]);
        QCOMPARE(gdouBrightnessUniformity, uniformity);
        QCOMPARE(Of(w.Label_xyY_PassNoPass).text, xyY);
        QCOMPARE(Of(w.LabelIntensUnifPassNoPass),
                 (Shown{verdict, verdict == "OK" ? kBrightGreen : verdict == "NG" ? kBrightRed : kNoColour}));
        QVERIFY(w.booFreshUniformityResult);
        // No message is raised for any of these sets.
        QCOMPARE(sink->count(), 0);
    }

    void flickerMakesNoUniformity()
    {
        geMultiColorimeterColorChoice = 1;
        geMultiColorimeterTestQty = 3;
        gbooShow_xyY_MultiPassNoPass = true;
        gdouFlickerPassMax.fill(1);   // 1 %: the readings below pass
        frmMultiColorimeters w;
        EraseLabels(w);
        // Colour readings of an earlier unit.
        gdouMultiClmtr_L = {0, 100, 0, 10, 0, 100, 0, 100, 0, 100};
        gdouBrightnessUniformity = 77;
        for (int k : {1, 3, 5, 7, 9})
            w.ShowFlickerInBox(0.001, " 0.20%", " 60 Hz", k);
        QCOMPARE(Of(w.Label_xyY_PassNoPass), (Shown{"Pass", kBrightGreen}));
        QCOMPARE(Of(w.LabelIntensUnifPassNoPass), (Shown{kErased, kNoColour}));
        QCOMPARE(gdouBrightnessUniformity, 77.0);
        QVERIFY(!w.booFreshUniformityResult);
        // The set is still judged and closed, with the states cleared as after a colour set.
        for (int k = 1; k <= 9; ++k)
            QCOMPARE(w.BoxTestState[k], 0L);
    }

    void aLayoutWithoutBoxesIsReported()
    {
        // 9 is outside the layouts 0 to 6 these tests use, so the judge finds no boxes for it.
        geMultiColorimeterTestQty = 9;
        frmMultiColorimeters w;
        w.TestAllValidBoxesForPassFail_MultiColorimeterData();
        // The bad layout is reported through the message sink. With no box to fail, the set label
        // still reads Pass.
        QCOMPARE(sink->texts(), QStringList{"MyBoxes number is in error"});
        QCOMPARE(Of(w.Label_xyY_PassNoPass), (Shown{"Pass", kBrightGreen}));
    }

    void fiveHeadsJudgedTogether()
    {
        // Five heads read again and again: each pass over them makes a set.
        frmMultiColorimeters w;
        // Layout 3 with a simulated head on each of the five boxes. RunUntilIdle lets the port
        // hookup finish first.
        HookUpLayout(w, 3, {1, 3, 5, 7, 9});
        QVERIFY(RunUntilIdle(w));
        EraseLabels(w);
        gdouPassYMin[7] = 50;   // box 7's head reads 36
        for (int k : {1, 3, 5, 7, 9}) {
            // A wide xy tolerance keeps x and y out of the verdict, so only Y decides.
            gdou_xy_passTolerance[k] = 0.5;
            fx->head(k).setXYZ(30, k == 7 ? 36 : 80, 30);
        }
        w.btnRunMeas_Click(5);
        // Run on box 5 reads all five heads, and the test ticks until a set has failed.
        QVERIFY(TickUntil(w, [&] { return w.Label_xyY_PassNoPass->text() == QStringLiteral("Fail"); }));
        QCOMPARE(Of(w.LabelIntensUnifPassNoPass), (Shown{"NG", kBrightRed}));
        // 100 * 36 / 80 = 45, which is under the 50 minimum.
        QCOMPARE(gdouBrightnessUniformity, 45.0);
        QCOMPARE(TextColour(w.textMultiClmtr_L[7]), kRed);
        QCOMPARE(TextColour(w.textMultiClmtr_L[1]), kGreen);
        w.btnHold_Click(5);
    }
};

// Creates the application and runs each private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(TestStationVerdicts)
#include "tst_stationverdicts.moc"
