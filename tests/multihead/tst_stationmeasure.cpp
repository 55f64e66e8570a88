// The station measuring against simulated heads: Run, Hold and Clear by layout, each
// head's colour reading through its own box's matrix, each head's flicker stream, and the
// data list.
#include "support/StationFixture.h"

#include "flicker/modFFT_run.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"
#include "multihead/frmMultiColorimeters.h"
#include "platform/DropDownComboBox.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/TextGrid.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QScopeGuard>
#include <QtTest>

namespace {
// Sentinel in the flicker table's value column; the test compares against it rather than against a
// number, so any value no reading can produce would do.
constexpr double kNone = -99;

// One box's expected shown values: the two chromaticity coordinates and the luminance Y, in the
// order the boxes print them.
struct Reading {
    double x, y, Y;
};

// What a box must show for a raw reading through the matrix, by the station's rules.
Reading Expected(const std::array<double, 3>& raw, const std::array<double, 9>& m)
{
    // The matrix is read row-major, with row 0 giving X, row 1 giving Y and row 2 giving Z from
    // the three raw channels.
    const double X = m[0] * raw[0] + m[1] * raw[1] + m[2] * raw[2];
    const double Y = m[3] * raw[0] + m[4] * raw[1] + m[5] * raw[2];
    const double Z = m[6] * raw[0] + m[7] * raw[1] + m[8] * raw[2];
    // The divisor is floored at 0.01, so tiny readings don't divide by a near-zero sum. For
    // example, raw 0.001, 0.002, 0.001 sums to 0.004, is divided by 0.01 instead, and gives x
    // 0.100 and y 0.200, as the colour table's first row expects.
    const double s = qMax(X + Y + Z, 0.01);
    // Y is returned unscaled. For head 1 with raw {10, 21, 29}: X = 12.5625, Y = 29.5, Z = 28.5,
    // sum 70.5625, so x ≈ 0.178, y ≈ 0.418 and Y prints as 29.50.
    return {X / s, Y / s, Y};
}

// Short form for reading a box's text field, used in nearly every comparison below.
QString T(QLineEdit* e) { return e->text(); }

// Gives each head a different matrix: the first and last diagonal entries move with k (for k = 9,
// 2.125 and 0.4375). A reading passed through another head's matrix would therefore show different
// numbers.
std::array<double, 9> MatrixOfHead(int k)
{
    return {1 + 0.125 * k, 0.0625, 0, 0.125, 1, 0.25, 0, 0.0625, 1 - 0.0625 * k};
}
} // namespace

// Each private slot is a test case run by QtTest, with init before and cleanup after it. The
// fixture base supplies the simulated heads (fx), the message sink (sink) and the polling helpers
// used throughout.
class TestStationMeasure : public QObject, StationCase {
    Q_OBJECT

    // Hooked up and idle, the heads' logs empty.
    void HookUp(frmMultiColorimeters& w, long layout, const QList<int>& boxes)
    {
        // The layout number picks which boxes are bound to which heads; the list gives the heads
        // whose ports are opened.
        HookUpLayout(w, layout, boxes);
        // Hook-up traffic must finish first. Clearing the logs afterwards means later command
        // checks, such as "first command is N7", see only what a Run or Hold sent.
        QVERIFY(RunUntilIdle(w));
        for (int k : boxes)
            fx->head(k).clearMessages();
    }

private slots:
    // Runs once before all cases; the station is built here and torn down in cleanupTestCase.
    void initTestCase()
    {
        // Fixes number formatting to a period decimal and comma grouping, so the expected strings
        // such as "1,234.50" and QLocale().toString results match on any machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        MakeStation();
    }
    void cleanupTestCase() { EndStation(); }
    // Globals are reset before every case, so a setting changed by one test cannot alter what the
    // next one sees. geMultiColorimeterColorChoice is not among them, so tests that change it set
    // it themselves.
    void init()
    {
        StartStationCase();
        gbooMultiColorimterBU_DataAnd_NG_OK_Visible = false;
        gbooShow_xyY_MultiPassNoPass = false;
        gbooMultipleColorimetersShowsYonly = false;
        gintFlickerSampleSize = 256;
        gbooFFTcosineOn = false;
        gbooFlickerSmoothingOn = false;
        gbooFFT_Rolloff_On = false;
        geFlickerTestSignal = 0;
        geFFT_DisplayMode = 0;
    }
    void cleanup() { EndStationCase(); }

    // Checks that, in the nine-box layout, each box's reading goes through its own head's
    // correction matrix, repeats until Hold, and stops cleanly on Hold.
    void nineHeadsInColourThroughTheirOwnMatrix()
    {
        frmMultiColorimeters w;
        // Selects user calibration slot 5, which is the slot each head's file is stored in below.
        gintCalFileNo = 5;
        for (int k = 1; k <= 9; ++k) {
            SimCalFile f;
            f.name = QString("Panel %1").arg(k);
            const std::array<double, 9> m = MatrixOfHead(k);
            std::copy(m.begin(), m.end(), f.correctionMatrix.begin());
            fx->head(k).setUserFile(5, f);
            // Raw readings also differ per head, so a reading shown in the wrong box would fail
            // the comparison.
            fx->head(k).setXYZ(10 * k, 20 + k, 30 - k);
        }
        HookUp(w, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        // In layout 6 one press on the centre box starts all nine heads; every box must be waiting
        // at once.
        w.btnRunMeas_Click(5);
        for (int k = 1; k <= 9; ++k)
            QVERIFY(BoxWaiting(k));
        // Each head is read again and again.
        QVERIFY(TickUntil(w, [&] {
            for (int k = 1; k <= 9; ++k)
                if (CountOf(fx->head(k).commands(), "N5") < 3)
                    return false;
            return true;
        }));
        for (int k = 1; k <= 9; ++k) {
            // The first request a head gets after hook-up is "N7"; the repeats are "N5".
            QCOMPARE(fx->head(k).commands().first(), QByteArray("N7"));
            const Reading r = Expected({10.0 * k, 20.0 + k, 30.0 - k}, MatrixOfHead(k));
            // Expected text is built with the same locale and decimals as the box: three places
            // for x and y, two for Y.
            QCOMPARE(T(w.textMultiClmtr_x[k]), QLocale().toString(r.x, 'f', 3));
            QCOMPARE(T(w.textMultiClmtr_y[k]), QLocale().toString(r.y, 'f', 3));
            QCOMPARE(T(w.textMultiClmtr_L[k]), QLocale().toString(r.Y, 'f', 2));
            // The stored luminance must match the unrounded computed Y exactly, not just its
            // printed form.
            QCOMPARE(gdouMultiClmtr_L[k], r.Y);
        }
        // Hold stops all nine: the reply in flight is not shown, no "N5" follows.
        for (int k = 1; k <= 9; ++k)
            fx->head(k).setXYZ(1, 1, 1);
        // Hold is pressed while a request is outstanding, so the in-flight reply case is
        // exercised.
        QVERIFY(BoxWaiting(3));
        w.btnHold_Click(7);
        QTest::qWait(200);   // commands already written reach the heads' logs
        // Snapshot of each head's command count once Hold's already-written traffic has landed; no
        // head may get more afterwards.
        QList<int> sent;
        for (int k = 1; k <= 9; ++k)
            sent << fx->head(k).commands().size();
        // Five rounds of waiting and ticking give any late reply or stray repeat request time to
        // appear.
        for (int i = 0; i < 5; ++i) {
            WaitForReplies(w, 100);
            QTest::qWait(20);
            Tick(w);
        }
        for (int k = 1; k <= 9; ++k) {
            // Both the waiting state and the pressed flag must be cleared for every box, not only
            // the one Hold was pressed on.
            QVERIFY(!BoxWaiting(k) && !gbooMeasBtnHasBeenPressed[k]);
            QCOMPARE(fx->head(k).commands().size(), sent[k - 1]);
            QVERIFY(T(w.textMultiClmtr_x[k]) != "0.333");
        }
        // The whole run, Hold included, must raise no message.
        QCOMPARE(sink->count(), 0);
    }

    // The boxes' Y is in cd/m2 while the main window shows fL, and the frame says so.
    void boxYIsInTheUnitItsFrameNames_data()
    {
        // Runs once with the box in x, y and Y form and once in Y-only form; the unit rule must
        // hold in both.
        QTest::addColumn<bool>("yOnly");
        QTest::newRow("x, y and Y") << false;
        QTest::newRow("Y only") << true;
    }
    void boxYIsInTheUnitItsFrameNames()
    {
        QFETCH(bool, yOnly);
        // Puts the main window into fL mode before the box measures, so a box that followed the
        // main window's unit would show about 29.19.
        MainForm().SetNits_fL_to_fL(true);
        frmMultiColorimeters w;
        w.show();
        // Y-only form is set before hook-up so the frame title and width are those of that form.
        w.MakeMultiClmtrsYonlyOr_xy(yOnly);
        HookUp(w, 0, {5});
        fx->head(5).setXYZ(30, 100, 40);   // the factory matrix: Y 100 cd/m2, 29.19 fL
        w.btnRunMeas_Click(5);
        QVERIFY(TickUntil(w, [&] { return !T(w.textMultiClmtr_L[5]).isEmpty(); }));
        // Hold stops the continuous layout-0 reading before the main window is switched back. The
        // box text checked below is the one written while fL mode was on.
        w.btnHold_Click(5);
        MainForm().SetNits_fL_to_fL(false);
        QCOMPARE(T(w.textMultiClmtr_L[5]), QString("100.00"));
        const QGroupBox* frame = w.frameMulti_xyY[5];
        QVERIFY2(frame->title().endsWith(" cd/m2"), qPrintable(frame->title()));
        // The frame title must fit inside the frame with 16 pixels to spare, so the unit is not
        // clipped.
        QVERIFY(frame->fontMetrics().horizontalAdvance(frame->title()) + 16 <= frame->width());
        // Puts the form back to x, y and Y, since the mode set above would otherwise carry into
        // the next row.
        w.MakeMultiClmtrsYonlyOr_xy(false);
    }

    void layoutsDecideHeadsAndBoxes_data()
    {
        // Each row gives a layout and the box pressed, then which heads are asked, which boxes
        // must show the reading and whether the heads keep being re-read.
        QTest::addColumn<long>("layout");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QList<int>>("heads");      // heads that get "N7"
        QTest::addColumn<QList<int>>("shownIn");    // boxes that show a reading
        QTest::addColumn<bool>("continuous");
        QTest::newRow("0: one head in the centre") << 0L << 5 << QList<int>{5} << QList<int>{5} << true;
        QTest::newRow("1: one head, five boxes") << 1L << 7 << QList<int>{5} << QList<int>{7} << false;
        QTest::newRow("4: one head, six boxes") << 4L << 3 << QList<int>{5} << QList<int>{3} << false;
        QTest::newRow("5: one head, nine boxes") << 5L << 8 << QList<int>{5} << QList<int>{8} << false;
        QTest::newRow("3: five heads") << 3L << 5 << QList<int>{1, 3, 5, 7, 9} << QList<int>{1, 3, 5, 7, 9} << true;
        QTest::newRow("2: centre head") << 2L << 5 << QList<int>{5} << QList<int>{5} << true;
        // In layout 2 a press on a non-centre box reads head 2 but shows the result in the pressed
        // box, and only once.
        QTest::newRow("2: corner head") << 2L << 9 << QList<int>{2} << QList<int>{9} << false;
    }
    void layoutsDecideHeadsAndBoxes()
    {
        QFETCH(long, layout);
        QFETCH(int, pressed);
        QFETCH(QList<int>, heads);
        QFETCH(QList<int>, shownIn);
        QFETCH(bool, continuous);
        frmMultiColorimeters w;
        // Head 5 is opened in every layout; layout 2 adds head 2 and layout 3 uses the five odd
        // heads instead.
        QList<int> ports{5};
        if (layout == 2)
            ports << 2;
        if (layout == 3)
            ports = {1, 3, 5, 7, 9};
        HookUp(w, layout, ports);
        // Marks every box so that boxes left untouched by the run can be told apart from ones
        // cleared or written.
        for (int k = 1; k <= 9; ++k)
            w.textMultiClmtr_L[k]->setText("old");
        // "100.00" with x "0.313" is what the simulated heads give when no reading is set.
        w.btnRunMeas_Click(pressed);
        QVERIFY(TickUntil(w, [&] {
            for (int b : shownIn)
                if (T(w.textMultiClmtr_L[b]) != "100.00")
                    return false;
            return true;
        }));
        for (int b : shownIn)
            QCOMPARE(T(w.textMultiClmtr_x[b]), QStringLiteral("0.313"));
        for (int k = 1; k <= 9; ++k) {
            if (shownIn.contains(k))
                continue;
            // Layout 3 clears every box before it measures; the others leave them.
            QCOMPARE(T(w.textMultiClmtr_L[k]), layout == 3 ? QString() : QStringLiteral("old"));
        }
        // Extra rounds give continuous layouts time to send "N5" while one-shot layouts must send
        // none.
        for (int i = 0; i < 4; ++i) {
            WaitForReplies(w, 200);
            Tick(w);
        }
        for (int k = 1; k <= 9; ++k) {
            const QList<QByteArray> cmds = fx->head(k).commands();
            // Exactly one "N7" per head that was asked and none to any other head, whatever the
            // layout.
            QCOMPARE(CountOf(cmds, "N7"), heads.contains(k) ? 1 : 0);
            if (heads.contains(k))
                QCOMPARE(CountOf(cmds, "N5") > 0, continuous);
        }
        // In layout 2 the corner head belongs to box 2, so Hold on box 2 is what clears its flag.
        // In the other rows Hold on the centre box must clear every head in use.
        if (layout == 2 && pressed != 5) {
            // The corner head's Hold is box 2's.
            w.btnHold_Click(2);
            QVERIFY(!gbooMeasBtnHasBeenPressed[2]);
        } else {
            w.btnHold_Click(5);
            for (int k : heads)
                QVERIFY(!gbooMeasBtnHasBeenPressed[k] && !BoxWaiting(k));
        }
        QCOMPARE(sink->count(), 0);
    }

    void colourTable_data()
    {
        // Each row feeds raw X, Y and Z to head 5 and lists the three strings the box must show.
        QTest::addColumn<double>("X");
        QTest::addColumn<double>("Y");
        QTest::addColumn<double>("Z");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("sum below 0.01") << 0.001 << 0.002 << 0.001 << QStringList{"0.100", "0.200", "0.00"};
        // Out-of-range results show zeros instead of the values. Here x = 100/100.1 ≈ 0.999, above
        // 0.99, so all three fields read zero.
        QTest::newRow("x above 0.99") << 100.0 << 0.1 << 0.0 << QStringList{"0.000", "0.000", "0.00"};
        QTest::newRow("Y above 100000") << 200000.0 << 200000.0 << 200000.0 << QStringList{"0.000", "0.000", "0.00"};
        QTest::newRow("y negative") << 0.0 << -2.0 << 5.0 << QStringList{"0.000", "0.000", "0.00"};
        // The sum is 100, so x = 0.31234 prints as "0.312" and y as "0.400", while Y stays 40.
        QTest::newRow("three decimals") << 31.234 << 40.0 << 28.766 << QStringList{"0.312", "0.400", "40.00"};
        QTest::newRow("leading zero") << 0.25 << 0.5 << 0.25 << QStringList{"0.250", "0.500", "0.50"};
        // Sum 2500 gives x 0.400 and y 0.4938 → "0.494". Y needs the comma grouping set in
        // initTestCase.
        QTest::newRow("thousands") << 1000.0 << 1234.5 << 265.5 << QStringList{"0.400", "0.494", "1,234.50"};
    }
    void colourTable()
    {
        QFETCH(double, X);
        QFETCH(double, Y);
        QFETCH(double, Z);
        QFETCH(QStringList, shown);
        frmMultiColorimeters w;
        // With the setup marked open and the port list visible, the test can check that a reading
        // hides the list.
        gbooFrmMultiColorimetersSetupIsOpen = true;
        HookUp(w, 0, {5});
        w.cmboCommList[5]->setVisible(true);
        fx->head(5).setXYZ(X, Y, Z);
        w.btnRunMeas_Click(5);
        QVERIFY(TickUntil(w, [&] { return !T(w.textMultiClmtr_L[5]).isEmpty(); }));
        QCOMPARE((QStringList{T(w.textMultiClmtr_x[5]), T(w.textMultiClmtr_y[5]), T(w.textMultiClmtr_L[5])}), shown);
        // A completed reading must hide the port drop-down that was shown for setup.
        QVERIFY(w.cmboCommList[5]->isHidden());
        w.btnHold_Click(5);
    }

    // A second Run while a head still awaits its reply must be refused with one message naming
    // that head's box.
    void runOnAWaitingHeadIsRefused()
    {
        frmMultiColorimeters w;
        HookUp(w, 3, {3});   // the other heads' ports are not open: they are passed over quietly
        sink->clear();
        // A silent head never replies, so box 3 stays waiting for the second press.
        fx->head(3).setSilent(true);
        w.btnRunMeas_Click(5);
        // The first press must raise nothing, even though four of layout 3's heads have no open
        // port.
        QCOMPARE(sink->count(), 0);
        QVERIFY(BoxWaiting(3));
        w.btnRunMeas_Click(5);
        QCOMPARE(sink->texts(), QStringList{"We are already running a command for Box 3's comm port."});
        w.btnHold_Click(5);
    }

    // In layouts where several boxes share one head, a press on another box while the head is busy
    // is refused and leaves both boxes as they were.
    void aRefusedPressChangesNeitherBox_data()
    {
        QTest::addColumn<long>("layout");
        QTest::addColumn<int>("head");
        QTest::addColumn<QList<int>>("heads");
        QTest::newRow("five boxes, one head") << 1L << 5 << QList<int>{5};
        QTest::newRow("the corner head") << 2L << 2 << QList<int>{2, 5};
    }
    void aRefusedPressChangesNeitherBox()
    {
        QFETCH(long, layout);
        QFETCH(int, head);
        QFETCH(QList<int>, heads);
        frmMultiColorimeters w;
        HookUp(w, layout, heads);
        sink->clear();
        fx->head(head).setXYZ(30, 33, 30);
        // The 300 ms reply delay keeps the head busy across the second press made 60 ms later.
        fx->head(head).setReplyDelay(300);
        w.btnRunMeas_Click(1);
        QTest::qWait(60);
        w.btnRunMeas_Click(3);
        // The message names the box that owns the head (5 or 2), not the box that was pressed.
        QCOMPARE(sink->texts(), QStringList{QString("We are already running a command for Box %1's comm port.").arg(head)});
        // The roving box stays at the first pressed box; the refused press does not move it.
        QCOMPARE(gintRovingProbeBox, 1);
        // The reading shows where the head was when Run was pressed.
        QVERIFY(TickUntil(w, [&] { return !T(w.textMultiClmtr_L[1]).isEmpty(); }));
        // 33.00 is the Y of the reading set before the first press.
        QCOMPARE(T(w.textMultiClmtr_L[1]), QStringLiteral("33.00"));
        QCOMPARE(T(w.textMultiClmtr_L[3]), QString());
        // Box 3 keeps its idle test state and zero stored luminance, not just empty text.
        QCOMPARE(w.BoxTestState[3], 0L);
        QCOMPARE(gdouMultiClmtr_L[3], 0.0);
    }

    // When all nine heads are busy, a second Run gives a single message, for the first busy box
    // only, not one per head.
    void runWhileNineHeadsMeasureSaysSoOnce()
    {
        frmMultiColorimeters w;
        HookUp(w, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        sink->clear();
        for (int k = 1; k <= 9; ++k)
            fx->head(k).setReplyDelay(300);
        w.btnRunMeas_Click(5);
        QCOMPARE(sink->count(), 0);
        w.btnRunMeas_Click(5);
        QCOMPARE(sink->texts(), QStringList{"We are already running a command for Box 1's comm port."});
        w.btnHold_Click(5);
        QTest::qWait(400);   // the replies in flight come in and are dropped
    }

    void aPressRestartsTheMovedHeadsFlickerWindow()
    {
        // Flicker mode; this test does not reset it, so later cases set it themselves.
        geMultiColorimeterColorChoice = 1;
        frmMultiColorimeters w;
        HookUp(w, 1, {5});
        // Turns text such as "10.00%" into 10 by dropping the trailing percent sign.
        auto percent = [](const QString& text) { return text.chopped(1).toDouble(); };
        // A 50 Hz component with modulation 0.1 must read 10 % within 0.05.
        fx->head(5).setFlickerWaveform(40000, {{50, 0.1}});
        w.btnRunMeas_Click(1);
        QVERIFY(TickUntil(w, [&] { return !T(w.TextFFTval[1]).isEmpty(); }, 200));
        const QString first = T(w.TextFFTval[1]);
        QVERIFY2(qAbs(percent(first) - 10) <= 0.05, qPrintable(first));
        // The source changes and box 3 is pressed at once: its value holds the new light only.
        fx->head(5).setFlickerWaveform(40000, {{50, 0.4}});
        w.btnRunMeas_Click(3);
        // Records whether box 3 ever showed the range countdown. That proves its flicker window
        // was restarted, not carried on from box 1's frames.
        bool countdown = false;
        QVERIFY(TickUntil(w, [&] {
            countdown = countdown || T(w.textFreq[3]).startsWith("range");
            return !T(w.TextFFTval[3]).isEmpty();
        }, 200));
        QVERIFY(countdown);
        // The new box must show 40 %, the new modulation alone, with no share of the earlier 10 %
        // frames.
        QVERIFY2(qAbs(percent(T(w.TextFFTval[3])) - 40) <= 0.05, qPrintable(T(w.TextFFTval[3])));
        // The box that pressed first keeps its earlier value once the head moves to box 3.
        QCOMPARE(T(w.TextFFTval[1]), first);
        w.btnHold_Click(5);
        // Hold must also stop the head's stream, not just the box display.
        QVERIFY(HoldPollUntil(w, [&] { return !fx->head(5).isStreamingFlicker(); }));
    }

    void stationReadingsLeaveTheMainReadingAlone()
    {
        frmMultiColorimeters w;
        HookUp(w, 0, {5});
        // Main-window readings are set to a value the station reading cannot produce, so any
        // overwrite shows.
        gdouRawX = gdouRawY = gdouRawZ = 7;
        gdouRawX_BeforeAveraging = 7;
        fx->head(5).setXYZ(3, 4, 5);
        w.btnRunMeas_Click(5);
        QVERIFY(TickUntil(w, [&] { return !T(w.textMultiClmtr_L[5]).isEmpty(); }));
        // The box reading, Y 4 from the head, is shown while the main globals stay at 7.
        QCOMPARE(T(w.textMultiClmtr_L[5]), QStringLiteral("4.00"));
        QCOMPARE(gdouRawX, 7.0);
        QCOMPARE(gdouRawX_BeforeAveraging, 7.0);
        w.btnHold_Click(5);
    }

    // Heads not ready at a Run press (off at hook-up; in flicker, without their correction):
    // one message naming every such box, nothing sent to them, the ready heads measured.
    void uninitialisedHeadsAreRefused_data()
    {
        // mode is the colour (0) or flicker (1) choice. The two lists mark heads made not ready
        // after hook-up in two ways.
        QTest::addColumn<long>("mode");
        QTest::addColumn<long>("layout");
        QTest::addColumn<QList<int>>("off");          // not initialized
        QTest::addColumn<QList<int>>("uncorrected");  // initialized, no flicker correction
        QTest::addColumn<QString>("message");
        const QList<int> nine{1, 2, 3, 4, 5, 6, 7, 8, 9};
        // "\r" is the line break the messages use; the singular and plural wordings differ, so
        // both are checked.
        const QString colourTail = " not yet initialized.\rPlease open the setup menu, and press the 'Connect Comm' button.";
        QTest::newRow("colour") << 0L << 0L << QList<int>{5} << QList<int>{}
                                << "The Colorimeter for Box Number 5 is" + colourTail;
        const QString fft = "We do not have the FFT scale matrix for the\rcolorimeter on the comm port of Box 5\rand we "
                            "need it to properly calculate flicker.\rPlease try reconnecting to the colorimeter in the "
                            "setup menu.";
        QTest::newRow("flicker") << 1L << 0L << QList<int>{5} << QList<int>{} << fft;
        // A missing flicker correction gives the same message as an uninitialised head in flicker
        // mode.
        QTest::newRow("flicker without correction") << 1L << 0L << QList<int>{} << QList<int>{5} << fft;
        QTest::newRow("colour, nine heads off") << 0L << 6L << nine << QList<int>{}
                                                << "The Colorimeters for Box Numbers 1, 2, 3, 4, 5, 6, 7, 8, 9 are" + colourTail;
        QTest::newRow("colour, two of five off") << 0L << 3L << QList<int>{3, 7} << QList<int>{}
                                                 << "The Colorimeters for Box Numbers 3, 7 are" + colourTail;
        const QString fftOf = "We do not have the FFT scale matrices for the\rcolorimeters on the comm ports of Boxes %1\rand "
                              "we need them to properly calculate flicker.\rPlease try reconnecting to the colorimeters in "
                              "the setup menu.";
        QTest::newRow("flicker, nine heads off") << 1L << 6L << nine << QList<int>{}
                                                 << fftOf.arg("1, 2, 3, 4, 5, 6, 7, 8, 9");
        // Both kinds of unready head are merged into one list in box order: "1, 9".
        QTest::newRow("flicker, one off and one uncorrected of five") << 1L << 3L << QList<int>{9} << QList<int>{1}
                                                                       << fftOf.arg("1, 9");
    }
    void uninitialisedHeadsAreRefused()
    {
        QFETCH(long, mode);
        QFETCH(long, layout);
        QFETCH(QList<int>, off);
        QFETCH(QList<int>, uncorrected);
        QFETCH(QString, message);
        geMultiColorimeterColorChoice = mode;
        frmMultiColorimeters w;
        // Boxes opened for each layout: nine for 6, the odd ones for 3, otherwise the centre box
        // alone.
        const QList<int> boxes = layout == 6 ? QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}
                                 : layout == 3 ? QList<int>{1, 3, 5, 7, 9} : QList<int>{5};
        HookUp(w, layout, boxes);
        // Flags are cleared after hook-up, so the heads are connected but reported not ready at
        // the press.
        for (int k : off)
            gbooBoxInitialized[k] = false;
        for (int k : uncorrected)
            gbooBoxFlickerCalLoaded[k] = false;
        w.btnRunMeas_Click(5);
        // Exactly one message for the whole press, however many boxes are refused.
        QCOMPARE(sink->texts(), QStringList{message});
        for (int k : boxes) {
            const bool refused = off.contains(k) || uncorrected.contains(k);
            // The pressed flag is set on every box of the layout, refused or not.
            QVERIFY(gbooMeasBtnHasBeenPressed[k]);
            if (refused)
                QCOMPARE(fx->head(k).commands(), QList<QByteArray>{});
            else
                QVERIFY(HoldPollUntil(w, [&] { return !fx->head(k).commands().isEmpty(); }));
        }
        w.btnHold_Click(5);
        QVERIFY(RunUntilIdle(w));
        // Restores colour mode, which init leaves unchanged.
        geMultiColorimeterColorChoice = 0;
    }

    void flickerValueAndFrequency_data()
    {
        // unit is the flicker display mode: 0 for percent, 1 for dB.
        QTest::addColumn<long>("unit");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("modulation");
        QTest::addColumn<double>("value");    // kNone: empty
        QTest::addColumn<QString>("freq");
        QTest::newRow("percent") << 0L << 40000.0 << 0.2 << 20.0 << " 50 Hz";
        QTest::newRow("dB") << 1L << 40000.0 << 0.2 << -20.0 << " 50 Hz";
        // A ratio of 0.01 is −40 dB; smaller modulations must show −40 dB, not a lower figure.
        QTest::newRow("dB below a ratio of 0.01") << 1L << 40000.0 << 0.0001 << -40.0 << "";
        // A mean of 900 counts as too small a signal: no value is shown, and the frequency field
        // reads "v. sm sig.".
        QTest::newRow("very small signal") << 0L << 900.0 << 0.2 << kNone << "v. sm sig.";
    }
    void flickerValueAndFrequency()
    {
        QFETCH(long, unit);
        QFETCH(double, mean);
        QFETCH(double, modulation);
        QFETCH(double, value);
        QFETCH(QString, freq);
        geMultiColorimeterColorChoice = 1;
        geFFT_DisplayMode = unit;
        frmMultiColorimeters w;
        HookUp(w, 0, {5});
        fx->head(5).setFlickerWaveform(mean, {{50, modulation}});
        w.btnRunMeas_Click(5);
        // In flicker mode Run sends nothing at once; the stream request goes out later while
        // polling.
        QCOMPARE(fx->head(5).commands(), QList<QByteArray>{});
        // Flicker mode sends "T2" alone, with no colour request ahead of it.
        QVERIFY(HoldPollUntil(w, [&] { return fx->head(5).commands() == QList<QByteArray>{"T2"}; }));
        // The range countdown: the first 7 frames read "range" and the range (or "v. sm sig.").
        QMap<int, QString> byCountdown;
        // Starts at −1 so the first countdown value seen is always recorded.
        int countdown = -1;
        QVERIFY(TickUntil(w, [&] {
            // Takes the frequency text once per countdown value, only while the stream is active.
            if (gbooFFT_is_Active[5] && gintFlickerRangeChangeCountdown[5] != countdown) {
                countdown = gintFlickerRangeChangeCountdown[5];
                byCountdown[countdown] = T(w.textFreq[5]);
            }
            return byCountdown.contains(0) && fx->head(5).flickerFramesSent() >= 10;
        }));
        // Every countdown value from 7 down to 0 must be seen, with none skipped.
        QCOMPARE(byCountdown.keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        for (int c = 1; c <= 7; ++c)
            QCOMPARE(byCountdown[c], value == kNone ? QString("v. sm sig.") : QString("range %1").arg(gintClmtrRange[5]));
        // Once the countdown ends, the range text is replaced by the frequency.
        QVERIFY(!T(w.textFreq[5]).startsWith("range"));
        const QString text = T(w.TextFFTval[5]);
        if (value == kNone) {
            QCOMPARE(text, QString());
        } else {
            QVERIFY2(text.endsWith(unit == 0 ? "%" : " dB"), qPrintable(text));
            // The suffix, "%" or " dB", is cut off and the number compared within 0.02.
            QVERIFY2(qAbs(text.chopped(unit == 0 ? 1 : 3).toDouble() - value) <= 0.02, qPrintable(text));
        }
        if (!freq.isEmpty())
            QCOMPARE(T(w.textFreq[5]), freq);
        QVERIFY(gbooFFT_is_Active[5]);
        w.btnHold_Click(5);
        QVERIFY(HoldPollUntil(w, [&] { return !fx->head(5).isStreamingFlicker(); }));
        // Stopping a stream sends "X" as the head's last command.
        QCOMPARE(fx->head(5).commands().last(), QByteArray("X"));
    }

    void cosineWindowNeverTakesBinTwo()
    {
        geMultiColorimeterColorChoice = 1;
        gbooFFTcosineOn = true;
        frmMultiColorimeters w;
        HookUp(w, 0, {5});
        // A strong 1 Hz component beside a weak 30 Hz one; with the cosine window on, the box must
        // never report 1 Hz.
        fx->head(5).setFlickerWaveform(20000, {{1, 0.5}, {30, 0.05}});
        w.btnRunMeas_Click(5);
        QVERIFY(TickUntil(w, [&] { return T(w.textFreq[5]).endsWith("Hz"); }));
        QVERIFY(T(w.textFreq[5]) != " 1 Hz");
        w.btnHold_Click(5);
    }

    void framesArrivingTogetherAreAllParsed()
    {
        geMultiColorimeterColorChoice = 1;
        frmMultiColorimeters w;
        HookUp(w, 0, {5});
        fx->head(5).setFlickerWaveform(20000, {{50, 0.2}});
        w.btnRunMeas_Click(5);
        // Waits until the countdown is running, so a drop across one tick can be measured.
        QVERIFY(TickUntil(w, [&] { return fx->head(5).flickerFramesSent() >= 1 && gintFlickerRangeChangeCountdown[5] > 0; }));
        // Let more than two frames pile up, then one tick takes every whole one.
        const int before = gintFlickerRangeChangeCountdown[5];
        const int sent = fx->head(5).flickerFramesSent();
        QVERIFY(HoldPollUntil(w, [&] { return fx->head(5).flickerFramesSent() >= sent + 2; }));
        // The test counts 96 bytes per frame and waits for at least two frames sitting unread in
        // the port buffer.
        QVERIFY(HoldPollUntil(w, [&] { return w.MSCommMultipleColorimeters[5]->inBufferCount() >= 2 * 96; }));
        const int held = w.MSCommMultipleColorimeters[5]->inBufferCount();
        Tick(w);
        // Frames taken by the tick are counted from the bytes held plus what is left over. For
        // example, 200 held and 8 left over gives 208 / 96 = 2 frames.
        const int frames = (held + int(gstrAccumFlickerMsg[5].size())) / 96;
        QVERIFY(frames >= 2);
        // After the tick, only a partial frame may remain accumulated.
        QVERIFY(gstrAccumFlickerMsg[5].size() < 96);
        // The countdown drops by one per frame taken, and never below zero.
        QCOMPARE(gintFlickerRangeChangeCountdown[5], qMax(0, before - frames));
        w.btnHold_Click(5);
    }

    void flickerVerdictAtTheLimit_data()
    {
        QTest::addColumn<long>("unit");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("text");
        QTest::addColumn<long>("state");
        QTest::newRow("percent at the limit") << 0L << 20.0 << 0.1 << "20.00%" << 2L;
        QTest::newRow("percent above") << 0L << 20.0 << 0.1000001 << "20.00%" << 1L;
        QTest::newRow("dB at the limit") << 1L << -20.0 << std::exp(std::log(10.0) * -20 / 20) << "-20.00 dB" << 2L;
        QTest::newRow("dB above") << 1L << -20.0 << 0.1001 << "-19.99 dB" << 1L;
        QTest::newRow("no value shown") << 0L << 20.0 << 0.0 << "" << 0L;
    }
    void flickerVerdictAtTheLimit()
    {
        QFETCH(long, unit);
        QFETCH(double, max);
        QFETCH(double, ratio);
        QFETCH(QString, text);
        QFETCH(long, state);
        frmMultiColorimeters w;
        // geFFT_DisplayMode picks how the value is judged; gbooShow_xyY_MultiPassNoPass turns the
        // pass or fail colouring on.
        geMultiColorimeterTestQty = 6;   // one box of nine: no set completes and clears the state
        geFFT_DisplayMode = unit;
        gbooShow_xyY_MultiPassNoPass = true;
        gdouFlickerPassMax[4] = max;
        // Called directly with a ratio and prepared text, so only the verdict and colouring are
        // tested, not the FFT.
        w.ShowFlickerInBox(ratio, text, " 50 Hz", 4);
        // The verdict follows the ratio, not the text. 0.1000001 fails though it shows the same
        // "20.00%" as 0.1, which passes: the limit itself counts as a pass.
        QCOMPARE(w.BoxTestState[4], state);
        const QColor colour = w.TextFFTval[4]->palette().color(QPalette::Text);
        // 2 is green (pass), 1 is red (fail), 0 is black (no verdict).
        QCOMPARE(colour, state == 2 ? QColor(0, 128, 0) : state == 1 ? QColor(255, 0, 0) : QColor(Qt::black));
        QCOMPARE(T(w.TextFFTval[4]), text);
        QCOMPARE(T(w.textFreq[4]), QStringLiteral(" 50 Hz"));
    }

    void nineHeadsStreamAndHoldStopsThemAll()
    {
        geMultiColorimeterColorChoice = 1;
        frmMultiColorimeters w;
        HookUp(w, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        // Each head gets its own frequency, 10·k Hz, so a stream shown in the wrong box fails the
        // check.
        for (int k = 1; k <= 9; ++k)
            fx->head(k).setFlickerWaveform(20000, {{double(10 * k), 0.1}});
        w.btnRunMeas_Click(5);
        QVERIFY(TickUntil(w, [&] {
            for (int k = 1; k <= 9; ++k)
                if (!T(w.textFreq[k]).endsWith("Hz"))
                    return false;
            return true;
        }));
        for (int k = 1; k <= 9; ++k)
            QCOMPARE(T(w.textFreq[k]), QString(" %1 Hz").arg(10 * k));
        // Hold on any box in layout 6, here box 4, stops all nine streams.
        w.btnHold_Click(4);
        for (int k = 1; k <= 9; ++k) {
            QVERIFY(HoldPollUntil(w, [&] { return !fx->head(k).isStreamingFlicker(); }));
            QCOMPARE(fx->head(k).commands().last(), QByteArray("X"));
            QVERIFY(!gbooFFT_is_Active[k]);
        }
        QCOMPARE(sink->count(), 0);
    }

    void streamsStopWhateverTheMode_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("change to colour") << false;
        QTest::newRow("all streams stopped") << true;
    }
    void streamsStopWhateverTheMode()
    {
        QFETCH(bool, closing);
        geMultiColorimeterColorChoice = 1;
        frmMultiColorimeters w;
        HookUp(w, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        w.btnRunMeas_Click(5);
        for (int k = 1; k <= 9; ++k)
            QVERIFY(HoldPollUntil(w, [&] { return fx->head(k).isStreamingFlicker(); }));
        if (closing) {
            // Either path must stop every stream: the explicit stop, or switching the form to
            // colour.
            w.StopAllFlickerStreams();
        } else {
            w.SetFormToDisplayColorMeas();
            // Switching to colour display also sets the mode global back to colour.
            QCOMPARE(geMultiColorimeterColorChoice, 0L);
        }
        for (int k = 1; k <= 9; ++k) {
            QVERIFY(HoldPollUntil(w, [&] { return !fx->head(k).isStreamingFlicker(); }));
            QVERIFY(!gbooFFT_is_Active[k]);
        }
    }

    void refusedFrameEndsTheStreamAndRunRestartsIt()
    {
        // The message is read a while, the other heads streaming on under it.
        sink->holdEachOpen(kStationMessageHeldOpenMs);
        geMultiColorimeterColorChoice = 1;
        frmMultiColorimeters w;
        HookUp(w, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        w.btnRunMeas_Click(5);
        QVERIFY(TickUntil(w, [&] { return fx->head(6).flickerFramesSent() >= 2 && !T(w.textFreq[6]).isEmpty(); }));
        // Corrupts head 6's next reply, which must end only that head's stream.
        fx->head(6).corruptNextReply(1, 'Z');
        QVERIFY(TickUntil(w, [&] { return !gbooFFT_is_Active[6]; }));
        QCOMPARE(sink->count(), 1);
        // The message names the area whose data failed to parse.
        QVERIFY(sink->texts().first().startsWith("multi colorimeter has experienced a parsing data failure on area 6"));
        // It says what became of the stream.
        QVERIFY2(sink->texts().first().endsWith("\rits flicker stream is stopped: press Run to start it again."),
                 qPrintable(sink->texts().first()));
        QVERIFY(HoldPollUntil(w, [&] { return !fx->head(6).isStreamingFlicker(); }));
        // The stopped head is sent "X", as a Hold would.
        QCOMPARE(fx->head(6).commands().last(), QByteArray("X"));
        // Run starts it again; the heads still streaming are left alone.
        w.btnRunMeas_Click(5);
        // A second Run restarts only the stopped head: head 6 gets its second "T2" while head 3
        // still has one.
        QVERIFY(HoldPollUntil(w, [&] { return CountOf(fx->head(6).commands(), "T2") == 2; }));
        QCOMPARE(CountOf(fx->head(3).commands(), "T2"), 1);
        QVERIFY(HoldPollUntil(w, [&] { return fx->head(6).isStreamingFlicker(); }));
        w.btnHold_Click(5);
    }

    // Hold, Flicker and Run pressed while the head's reading is still on its way: what is
    // left of it is dropped as it comes, "T2" goes out after it, and it is not taken for a frame.
    void aReadingInFlightIsNotTakenForAFrame_data()
    {
        QTest::addColumn<int>("firstPiece");   // bytes of the reading there before "T2" is sent
        QTest::newRow("its first byte came before T2") << 1;
        QTest::newRow("all of it after T2") << 0;
    }
    void aReadingInFlightIsNotTakenForAFrame()
    {
        QFETCH(int, firstPiece);
        frmMultiColorimeters w;
        HookUp(w, 0, {5});
        fx->head(5).setFlickerWaveform(40000, {{50, 0.2}});
        // Either the reply's first byte arrives before the switch and the rest 300 ms later, or
        // the whole reply waits 300 ms.
        if (firstPiece > 0)
            fx->head(5).splitNextReply(firstPiece, 300);
        else
            fx->head(5).setReplyDelay(300);
        w.btnRunMeas_Click(5);
        // The colour request is the only command sent before the switch to flicker.
        QVERIFY(HoldPollUntil(w, [&] { return fx->head(5).commands() == QList<QByteArray>{"N7"}; }));
        QVERIFY(HoldPollUntil(w, [&] { return w.MSCommMultipleColorimeters[5]->inBufferCount() >= firstPiece; }));
        // Later replies, including the stream, come without delay.
        fx->head(5).setReplyDelay(0);
        w.btnHold_Click(5);
        geMultiColorimeterColorChoice = 1;
        w.SetFormToDisplayFlicker();
        // Hold, the switch to flicker and the reset of globals all happen while the colour reply
        // is still due.
        w.InitializeGlobals();
        int readingsOut = 0;
        bool streamAskedAfterReading = false;
        // Counts colour replies the head writes, and notes whether "T2" reached it only after
        // exactly one such reply.
        const QMetaObject::Connection watching[] = {
            connect(&fx->head(5), &SimHead::replyWritten, this,
                    [&](const QByteArray& r) { readingsOut += r.startsWith("N7"); }),
            connect(&fx->head(5), &SimHead::messageReceived, this,
                    [&](const QByteArray& m) { streamAskedAfterReading = m.startsWith("T2") && readingsOut == 1; })};
        // Disconnects the watchers when the function returns, including the early return of a
        // failed QVERIFY.
        const auto stopWatching = qScopeGuard([&] {
            for (const QMetaObject::Connection& c : watching)
                disconnect(c);
        });
        w.btnRunMeas_Click(5);
        QVERIFY(TickUntil(w, [&] { return fx->head(5).commands() == QList<QByteArray>{"N7", "T2"}; }, 120, 20));
        // "T2" must follow the leftover reading, not go out ahead of it.
        QVERIFY(streamAskedAfterReading);
        QVERIFY(TickUntil(w, [&] { return T(w.textFreq[5]) == " 50 Hz" || sink->count() > 0; }));
        // The leftover bytes must raise no parse message, and the value must be that of the stream
        // alone.
        QCOMPARE(sink->texts(), QStringList{});
        QVERIFY2(qAbs(T(w.TextFFTval[5]).chopped(1).toDouble() - 20) <= 0.02, qPrintable(T(w.TextFFTval[5])));
        QVERIFY(gbooFFT_is_Active[5]);
        w.btnHold_Click(5);
        QVERIFY(HoldPollUntil(w, [&] { return !fx->head(5).isStreamingFlicker(); }));
    }

    void dataListHeaders_data()
    {
        QTest::addColumn<long>("layout");
        // header.value past the list's end gives an empty string, so the cells after the header
        // must be empty.
        QTest::addColumn<QStringList>("header");   // cells 0..
        // A single box lists Y 5 once in the Y columns, then an empty cell, then its x, y and Y.
        QStringList one{"", "SN", "Br. Unif", "Pass?", "Y 5", "", "x 5", "y 5", "Y 5"};
        QStringList five{"", "SN", "Br. Unif", "Pass?", "Y 1", "Y 3", "Y 5", "Y 7", "Y 9", ""};
        for (int k : {1, 3, 5, 7, 9})
            five << QString("x %1").arg(k) << QString("y %1").arg(k) << QString("Y %1").arg(k);
        QStringList nine{"", "SN", "Br. Unif", "Pass?"};
        for (int k = 1; k <= 9; ++k)
            nine << QString("Y %1").arg(k);
        nine << "";
        for (int k = 1; k <= 9; ++k)
            nine << QString("x %1").arg(k) << QString("y %1").arg(k) << QString("Y %1").arg(k);
        QTest::newRow("one box") << 0L << one;
        QTest::newRow("five boxes") << 3L << five;
        // Layout 4 gets the same header as the five-box layout.
        QTest::newRow("six boxes counts five") << 4L << five;
        QTest::newRow("nine boxes") << 6L << nine;
    }
    void dataListHeaders()
    {
        QFETCH(long, layout);
        QFETCH(QStringList, header);
        frmMultiColorimeters w;
        TextGrid* g = w.MSFlexGridMultiColormeterData;
        // 44 columns, enough for the nine-box header (cells 0 to 39).
        g->SetCols(44);
        geMultiColorimeterTestQty = layout;
        w.ClearDataListAndReprintHeader();
        // After a reset the grid has three rows: row 1 is empty and row 2 holds the header.
        QCOMPARE(g->Rows(), 3);
        for (int c = 0; c < 44; ++c)
            QCOMPARE(g->TextMatrix(2, c), header.value(c));
        for (int c = 0; c < 44; ++c)
            QCOMPARE(g->TextMatrix(1, c), QString());
    }

    void dataListRecordRows()
    {
        frmMultiColorimeters w;
        TextGrid* g = w.MSFlexGridMultiColormeterData;
        g->SetCols(44);
        // Uses the five-box layout for the header rows under the records.
        geMultiColorimeterTestQty = 3;
        w.ClearDataListAndReprintHeader();
        QStringList fields;
        // Field 9 is empty, to show an empty field still takes its own cell.
        for (int i = 0; i < 25; ++i)
            fields << (i == 9 ? QString() : QString("f%1").arg(i));
        // Text after the last tab is not written; the row below expects column 25 to stay empty.
        w.Pring_strMultiColorimeterTabDelimitedData_to_FlexGrid(fields.join('\t') + '\t' + "after the last tab");
        // Each record adds one row below the header.
        QCOMPARE(g->Rows(), 4);
        for (int c = 0; c < 44; ++c)
            QCOMPARE(g->TextMatrix(3, c), c < 25 ? fields[c] : QString());
        QCOMPARE(sink->count(), 0);
        // More fields than columns: the cells before the 45th are filled, then the failure.
        QString longLine;
        // 46 tab-ended fields are more than the 44 columns.
        for (int i = 0; i < 46; ++i)
            longLine += QString("c%1\t").arg(i);
        w.Pring_strMultiColorimeterTabDelimitedData_to_FlexGrid(longLine);
        QCOMPARE(sink->texts(), QStringList{"error in subroutine Pring_strMultiColorimeterTabDelimitedData_to_FlexGrid\rcell outside the grid"});
        // The overlong record still adds its row, with its last cell holding c43.
        QCOMPARE(g->Rows(), 5);
        QCOMPARE(g->TextMatrix(4, 43), QStringLiteral("c43"));
        // A reset leaves the list with its header only.
        w.ClearDataListAndReprintHeader();
        QCOMPARE(g->Rows(), 3);
    }
};

// Builds the QApplication these widgets need and runs every private slot.
QTEST_MAIN(TestStationMeasure)
#include "tst_stationmeasure.moc"
