// The timed intensity test end to end: the simulated head reads a simulated display whose
// white follows a simulated Quantum Data generator, both on pseudo-terminals. The levels
// of a sweep and its repeats, the settling ticks, dropped and averaged readings, the rows,
// bad replies, Stop, and the setup frame's texts, checks and keys.
#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/Twips.h"
#include "sim/SimChroma.h"
#include "sim/SimDisplay.h"
#include "sim/SimHead.h"
#include "sim/SimQuantumData.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"

#include <QScopeGuard>
#include <QtTest>
#include <memory>

namespace {
// The list's first line in chart mode 0, the mode init sets; rowText checks the lines written for
// modes 1 and 2.
const QString kHeading = QStringLiteral("Video  x    y      Y     degK   duv      R%     G%     B%");

// Levels the generator was told, in order.
QList<int> LevelsSent(const QByteArray& received)
{
    // One entry per FRGB line, so a level sent twice appears twice; WithoutRepeats folds such
    // runs.
    QList<int> levels;
    // Commands end in a carriage return, so splitting on it leaves one command per piece; a
    // trailing empty piece fails the prefix test and is skipped.
    for (const QByteArray& line : received.split('\r')) {
        if (!line.startsWith("FRGB "))
            continue;
        // The largest of the numbers after "FRGB " is taken as the level, so "FRGB 64 64 64" gives
        // 64; a line with no numbers gives 0.
        int level = 0;
        // Doubled spaces yield empty fields, which the test below skips.
        for (const QByteArray& f : line.mid(5).split(' '))
            if (!f.isEmpty())
                level = std::max(level, f.toInt());
        levels << level;
    }
    return levels;
}

// Folds only neighbouring equal values: {0, 0, 64, 64, 0} becomes {0, 64, 0}, so both passes of a
// repeated sweep stay.
QList<int> WithoutRepeats(const QList<int>& levels)
{
    QList<int> out;
    for (int v : levels)
        if (out.isEmpty() || out.last() != v)
            out << v;
    return out;
}

// The levels appear in this order among all that were sent.
bool InOrderAmong(const QList<int>& levels, const QList<int>& sent)
{
    // A subsequence test: at moves on only when a sent value is the next one wanted. Levels {0,
    // 64} among sent {255, 0, 128, 64} reach at 2 and pass; an empty list always passes.
    qsizetype at = 0;
    for (int v : sent)
        if (at < levels.size() && levels[at] == v)
            ++at;
    return at == levels.size();
}
} // namespace

// init resets the head, the store, the generator and the globals before each slot, and each slot
// builds its own window through Open; cleanup closes it and turns measuring off.
class TestIntensityTest : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    ScriptedMessageSink* sink = nullptr;
    // Started once in initTestCase; init resets it and clears what it received, so each test sees
    // only its own commands.
    std::unique_ptr<SimQuantumData> generator;
    std::unique_ptr<frmMeasGamma> win;
    SimDisplay display;
    // While true, the handler set in init answers each N5 with the display's XYZ at the
    // generator's level; tests that script readings or use another generator turn it off.
    bool followGenerator = true;
    // Called with the level just before the display's XYZ is taken, so a test can change the
    // display between readings.
    std::function<void(int level)> beforeReading;   // a drifting display
    // requests counts N5 messages only while a run is going; ticks counts settling-timer timeouts;
    // designedTick keeps the timer's interval as loaded.
    int requests = 0, ticks = 0, designedTick = 0;
    // Made in each init and dropped in cleanup, so counting lambdas do not pile up across tests.
    QMetaObject::Connection counting;
    SimHead& sim() { return head->sim(); }
    frmMeasGamma& w() { return *win; }
    QMap<QString, QString>& store() { return head->settings().values; }

    void Open()
    {
        // Set before the window is made, so Form_Load already sees the intensity mode.
        geGammaTestMode = 1;
        win = std::make_unique<frmMeasGamma>();
        w().Form_Load();
        w().show();
        // Read before the interval is cut to 1 ms; settlingTicksAndAveraging checks it is 850.
        designedTick = w().tmrIntensityTestDelay->interval();
        // The settling wait is counted in ticks; its length does not matter here.
        w().tmrIntensityTestDelay->setInterval(1);
        // Each new window gets its own counting connection on its timer.
        connect(w().tmrIntensityTestDelay, &QTimer::timeout, this, [this] { ++ticks; });
    }
    void CloseWindow()
    {
        // With no window, or a hidden one, close is skipped; the pointer is reset either way.
        if (win && win->isVisible())
            win->close();
        win.reset();
    }
    void Sweep(int begin, int end, int steps, int repeats = 1, int seconds = 1)
    {
        // The run reads these five globals; the defaults give one pass with one second between
        // steps.
        gintVideoIntensityTestBegin = begin;
        gintVideoIntensityTestEnd = end;
        gintNumberIntensityTestSteps = steps;
        gintNumberOfIntensityTestRepeats = repeats;
        gintTimeBetweenIntensityTestSteps = seconds;
    }
    bool RunDone(int ms = 120000)
    {
        QElapsedTimer t;
        t.start();
        // Polls the running flag until it drops or ms passes, 120 s unless given.
        while (w().booGammaTestRunning && t.elapsed() < ms)
            QTest::qWait(5);   // sleeps between events: a long run does not spin a core
        // A further 50 ms lets what the end of the run posted be handled; a run still going after
        // ms returns false.
        RunFor(50);
        return !w().booGammaTestRunning;
    }
    QStringList Log()
    {
        // The data list's texts, heading first, one line per row after it.
        QStringList out;
        for (int i = 0; i < w().lstGammaData->count(); ++i)
            out << w().lstGammaData->item(i)->text();
        return out;
    }
    QList<int> RowLevels(int rows)
    {
        QList<int> out;
        // The first rows video levels the run stored, as ints for comparing with the expected
        // lists.
        for (int r = 0; r < rows; ++r)
            out << int(gGammaVidCnt[r]);
        return out;
    }

private slots:
    void initTestCase()
    {
        // US English, so the rows compared below use a point for decimals.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Set up before any run computes a colour temperature.
        InitColorimetryTables();
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        generator = std::make_unique<SimQuantumData>();
        // The generator's pseudo-terminal is started once for all tests; if it fails, the test
        // case stops here.
        QVERIFY(generator->start());
    }
    void cleanupTestCase()
    {
        // The window goes first, then the generator port, then the generator, and the sink and
        // head last.
        CloseWindow();
        DisconnectPatternGeneratorCommPort();
        generator.reset();
        delete sink;
        delete head;
    }
    void init()
    {
        head->reset();
        store().clear();
        sink->clear();
        ReadyForColourReadings();
        gD = kIdentityMatrix;
        gintCalFileNo = 1;
        geXYZ_AveragingType = 0;
        geCurrentCIExy_uv_ab_graph_mode = 0;
        glngNumberOfGammaSteps = glngGammaStepsInData = 8;
        glngTimeBetweenGammaSteps = 0;
        geNTSC_EBU_GamutCompare = 1;
        giMaxVideoLevel = 256;
        gbooQuickGammaView = false;
        gbooShowRGBpercentInGammaList = false;
        gbooSpecialColorFeatureShow_xy_when_Y_is_point_one = gbooShow_xy_when_Y_is_above_point_zero_one = false;
        // 0 to 255 in 4 steps, which levelsOfASweep shows as the five rows 0, 64, 128, 192 and
        // 255.
        Sweep(0, 255, 4);
        display = SimDisplay{};
        display.black = {0, 0, 0};
        followGenerator = true;
        beforeReading = {};
        // OpenOnGenerator finds the generator's device through this port key.
        store()[QStringLiteral("Ports/Comm%1").arg(patgen::kPort)] = generator->devicePath();
        // The port is opened only when it is shut, on the first test or after a test closed it.
        if (!gbooVPGCommPortOpen) {
            geVideoSource = 4;
            QVERIFY(patgen::OpenOnGenerator());
        }
        // Set again for the case where the port was already open.
        geVideoSource = 4;
        generator->reset();
        generator->clearReceived();
        requests = ticks = 0;
        // Only N5 during a run counts, so nothing sent before the Run click is in requests.
        counting = connect(&sim(), &SimHead::messageReceived, this, [this](const QByteArray& m) {
            if (win && w().booGammaTestRunning && m == "N5\r")
                ++requests;
        });
        // The head reads the display, which shows the generator's white.
        sim().setCommandHandler([this](const QByteArray& cmd) {
            if (followGenerator && cmd == "N5") {
                // The first channel of the generator's shown colour; a negative value is read as
                // level 0.
                const int level = std::max(0, generator->shown()[0]);
                if (beforeReading)
                    beforeReading(level);
                // A grey at that level: the same level on all three channels.
                const auto XYZ = display.XYZ(level, level, level);
                sim().setXYZ(XYZ[0], XYZ[1], XYZ[2]);
            }
            return false;
        });
    }
    void cleanup()
    {
        // The handler, the reply delay and the counting connection are cleared so no test's setup
        // carries into the next.
        CloseWindow();
        disconnect(counting);
        sim().setCommandHandler({});
        sim().setReplyDelay(0);
        f().TurnOffMeasurementProcess();
        RunFor(20);
    }

    // --- the sweep ---

    void levelsOfASweep_data()
    {
        // Each pass gives steps + 1 rows, the last always at end; with 0 steps a pass is one row
        // at begin.
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QList<int>>("rows");
        QList<int> by16;
        // The step 255 / 16 = 15.94 is taken as 16: levels 0 to 240, then 255 as the end, 17 rows.
        for (int v = 0; v <= 240; v += 16)
            by16 << v;
        by16 << 255;
        QTest::newRow("0 to 255 in 16 steps") << 0 << 255 << 16 << 1 << by16;
        const QList<int> by4{0, 64, 128, 192, 255};
        // Ten rows: the five of one pass, twice.
        QTest::newRow("2 repeats of 0 to 255 in 4") << 0 << 255 << 4 << 2 << by4 + by4;
        QTest::newRow("128 to 128") << 128 << 128 << 4 << 1 << QList<int>{128, 128, 128, 128, 128};
        // Falling steps of 64 from 255 (191, 127, 63), then 0 as the end.
        QTest::newRow("falling 255 to 0 in 4") << 255 << 0 << 4 << 1 << QList<int>{255, 191, 127, 63, 0};
        QTest::newRow("0 to 0 in 2") << 0 << 0 << 2 << 1 << QList<int>{0, 0, 0};
        // Three repeats of zero steps: one row at begin per pass, the end never used.
        QTest::newRow("0 steps") << 40 << 200 << 0 << 3 << QList<int>{40, 40, 40};
    }
    void levelsOfASweep()
    {
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(int, steps);
        QFETCH(int, repeats);
        QFETCH(QList<int>, rows);
        Sweep(begin, end, steps, repeats);
        Open();
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        QCOMPARE(RowLevels(int(rows.size())), rows);
        const QStringList log = Log();
        // The heading plus one line per row.
        QCOMPARE(log.size(), 1 + rows.size());
        QCOMPARE(log.first(), kHeading);
        // Each row measured at its level: its luminance is the display's there.
        for (int r = 0; r < rows.size(); ++r) {
            const double expected = display.XYZ(rows[r], rows[r], rows[r])[1];
            // Within a thousandth of the expected Y, or of 1 for rows dimmer than that.
            QVERIFY2(qAbs(gYGammaVal[0][r] - expected) < 1e-3 * std::max(1.0, expected), qPrintable(log[r + 1]));
            // The level right-aligned in three characters and two spaces, as "  0  " or "192  ".
            QVERIFY(log[r + 1].startsWith(QStringLiteral("%1  ").arg(rows[r], 3)));
        }
        // The row just after the last keeps -99.
        QCOMPARE(gYGammaVal[0][rows.size()], -99.0);   // cleared, not measured
        const QList<int> sent = WithoutRepeats(LevelsSent(generator->received()));
        // The rows are folded too, since 128 to 128 gives five rows at one level but one run of
        // sent 128s.
        QVERIFY(InOrderAmong(WithoutRepeats(rows), sent));
        // Five requests a level: the one held back, one more dropped, three averaged.
        QCOMPARE(requests, 5 * int(rows.size()));
        // It ends as a gamma run does.
        QCOMPARE(w().labelExternalVidSelected->text(), QString("Test Completed."));
        // Continuous measuring is back on at the end of a run, as after Stop.
        QVERIFY(gbooContinuousMeasure);
        // Index 1 of the colour buttons is enabled again once the run has ended.
        QVERIFY(w().btnSetColor[1]->isEnabled());
        QCOMPARE(sink->count(), 0);
    }

    void twoHundredFiftySixStepsFillTheTable()
    {
        // The step 255 / 256 is taken as 1: levels 0 to 255, then 255 again as the end, 257 rows.
        Sweep(0, 255, 256);
        Open();
        w().btnRunGammaRGBW->click();
        // A longer wait, for the 257 levels.
        QVERIFY(RunDone(280000));
        QList<int> rows;
        for (int v = 0; v <= 255; ++v)
            rows << v;
        rows << 255;
        QCOMPARE(RowLevels(257), rows);
        // The heading plus 257 rows, the table's full size.
        QCOMPARE(Log().size(), 258);
        QCOMPARE(sink->count(), 0);
    }

    void rowsBeyondTheTableAreRefused()
    {
        // (128 + 1) x 2 = 258 rows, one more than the table holds.
        Sweep(0, 255, 128, 2);   // 258 rows
        Open();
        RunFor(100);
        // Only commands sent after the click are checked, so what loading the window sent is
        // cleared after it settles.
        generator->clearReceived();
        w().btnRunGammaRGBW->click();
        QCOMPARE(sink->texts(),
                 QStringList{"The Intensity Test holds 257 data points. Please reduce the steps or the repeats."});
        QVERIFY(!w().booGammaTestRunning);
        RunFor(200);
        // Refused at the click: no reading asked for and nothing sent to the generator.
        QCOMPARE(requests, 0);
        QCOMPARE(generator->received(), QByteArray());
    }

    // --- pacing ---

    void settlingTicksAndAveraging_data()
    {
        // perLevel is the requests each of the three rows at 255 takes: five normally, nine for
        // averaging type 2 below Y 5 or, at speed 0, below Y 10.
        QTest::addColumn<int>("seconds");
        QTest::addColumn<long>("averagingType");
        QTest::addColumn<long>("speed");
        QTest::addColumn<double>("whiteY");
        QTest::addColumn<int>("perLevel");
        QTest::newRow("time 1") << 1 << 0L << 0L << 100.0 << 5;
        QTest::newRow("time 3") << 3 << 0L << 0L << 100.0 << 5;
        QTest::newRow("type 2, Y below 5") << 1 << 2L << 2L << 4.0 << 9;
        QTest::newRow("type 2, Y below 10, STANDARD") << 1 << 2L << 0L << 8.0 << 9;
        // At speed 1 the Y-below-10 case keeps five requests a level.
        QTest::newRow("type 2, Y below 10, FASTER") << 1 << 2L << 1L << 8.0 << 5;
        QTest::newRow("type 0, Y below 5") << 1 << 0L << 0L << 4.0 << 5;
        QTest::newRow("pause counts do not apply") << 2 << 0L << 0L << 100.0 << 5;
    }
    void settlingTicksAndAveraging()
    {
        QFETCH(int, seconds);
        QFETCH(long, averagingType);
        QFETCH(long, speed);
        QFETCH(double, whiteY);
        QFETCH(int, perLevel);
        geXYZ_AveragingType = averagingType;
        glngTimeBetweenGammaSteps = speed;
        display.balanceTo(SimDisplay::kD65, whiteY, 0);
        Sweep(255, 255, 2, 1, seconds);
        // A stability pause of 16 is stored, yet the tick count below still follows only the
        // seconds.
        store()["Settings/AddedGammaTestStabilityPause"] = "16";
        Open();
        QCOMPARE(designedTick, 850);
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        QCOMPARE(Log().size(), 4);
        // Ticks match the seconds setting per level: time 3 over three rows gives 9 at 1 ms a
        // tick.
        QCOMPARE(ticks, 3 * seconds);   // one wait per level, before its first reading counts
        QCOMPARE(requests, 3 * perLevel);
        // The settling timer is off once the run ends.
        QVERIFY(!w().tmrIntensityTestDelay->isActive());
    }

    void scriptedReadingsShowWhichAreAveraged()
    {
        followGenerator = false;
        // Zero steps at 100: a single row.
        Sweep(100, 100, 0);
        QList<SimReading> script;
        // Readings go out in script order, one per request, while followGenerator is off.
        script << SimReading{999, 999, 999};   // its reply arrives damaged
        script << SimReading{500, 500, 500};   // held back by the wait, dropped
        SimReading flagged{900, 900, 900};
        flagged.errorByte = '1';
        script << flagged << SimReading{500, 500, 500};   // the second dropped
        for (double v : {10.0, 20.0, 30.0})
            script << SimReading{v, v, v};
        script << SimReading{1, 1, 1};
        sim().setReadingScript(script);
        sim().corruptNextReply(15, 'x');
        Open();
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        // The mean of 10, 20 and 30; none of 999, 500, 900 or 1 is in it.
        QVERIFY(qAbs(gYGammaVal[0][0] - 20.0) < 1e-3);
        // One request per scripted reading up to 30; the closing {1, 1, 1} is never asked for.
        QCOMPARE(requests, 7);
        QCOMPARE(ticks, 2);   // the damaged reply was the first at the level as well
        // Neither the damaged reply nor the flagged one shows a message.
        QCOMPARE(sink->count(), 0);
    }

    void tooManyRepliesWithoutARowStop()
    {
        followGenerator = false;
        // Every reply carries error code '1'.
        sim().setErrorByte('1');
        Open();
        w().btnRunGammaRGBW->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w().booGammaTestRunning, 60000);
        // The fourth refusal in a row: the link gives up on the head's readings.
        QCOMPARE(sink->texts(), QStringList{"We got several bad responses\rThe colorimeter answered the reading "
                                            "with error code '1' (on Comm Port 1)."});
        // No further request once the link has given up, even 300 ms on.
        QCOMPARE(requests, 4);
        RunFor(300);
        QCOMPARE(requests, 4);
        // Only the heading: no row was stored.
        QCOMPARE(Log().size(), 1);
        // Unlike a completed run, continuous measuring is left off.
        QVERIFY(!gbooContinuousMeasure);
        QCOMPARE(w().labelExternalVidSelected->text(), QString("Test stopped: colorimeter error code '1'."));
    }

    void aDriftingDisplayShowsInTheRows()
    {
        // Four rows, all at 128.
        Sweep(128, 128, 3);
        // Before each reading the display's white is set to Y 100 + 10 x row, so row 3 reads 130
        // where row 0 read 100.
        beforeReading = [this](int) { display.balanceTo(SimDisplay::kD65, 100 + 10 * w().lngIntensityRow, 0); };
        Open();
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        for (int r = 1; r <= 3; ++r)
            QVERIFY(qAbs(gYGammaVal[0][r] / gYGammaVal[0][0] - (100 + 10.0 * r) / 100) < 1e-3);
    }

    // --- rows ---

    void rowText_data()
    {
        QTest::addColumn<long>("chart");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("row");
        // One D65 white at 255; R%, G% and B% are those of the default display.
        QTest::newRow("x, y") << 0L << kHeading << "255  .313 .329   100.00  6500  .003    95.0% 100.0% 108.9% ";
        QTest::newRow("u', v'") << 1L << "Video  u'   v'     Y     degK   duv      R%     G%     B%"
                                << "255  .198 .468   100.00  6500  .003    95.0% 100.0% 108.9% ";
        // In mode 2 the heading drops the two chromaticity columns, yet the row keeps x and y.
        QTest::newRow("a*, b*") << 2L << "Video       Y     degK   duv      R%     G%     B%"
                                << "255  .313 .329   100.00  6500  .003    95.0% 100.0% 108.9% ";
    }
    void rowText()
    {
        QFETCH(long, chart);
        QFETCH(QString, heading);
        QFETCH(QString, row);
        geCurrentCIExy_uv_ab_graph_mode = chart;
        // One row at 255.
        Sweep(255, 255, 0);
        Open();
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        QCOMPARE(Log(), (QStringList{heading, row}));
        // A D65 white: CCT 6504 and duv 0.0032 are kept as 6500 and 0.003.
        QCOMPARE(gCCTGammaVal[0][0], 6500.0);
        QCOMPARE(gduvGammaVal[0][0], 0.003);
    }

    void noColourTemperatureAboveFiftyThousand()
    {
        // The Planck chromaticity at 60000 K lands in the two globals read next.
        Convert_CCT_to_xy(60000);
        const double x = gvarPlanck_x, y = gdouPlanck_y;
        // A white with Y 1 at that chromaticity: X = x / y and Z = (1 - x - y) / y, scaled to Y
        // 100.
        display.balanceTo({x / y, 1, (1 - x - y) / y}, 100, 0);
        Sweep(255, 255, 0);
        Open();
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        const QString row = Log().value(1);
        // The first 14 characters are the level, x and y ("255  .xxx .yyy" is 3 + 2 + 4 + 1 + 4);
        // dashes follow for CCT and duv.
        QVERIFY2(row.startsWith("255  .") && row.mid(14).startsWith("   100.00  ----  ----    "), qPrintable(row));
        // Hidden colour temperature and duv are stored as zero.
        QCOMPARE(gCCTGammaVal[0][0], 0.0);
        QCOMPARE(gduvGammaVal[0][0], 0.0);
    }

    void dimRowsHideTheirColourButRowOne_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<double>("minimumY");
        QTest::addColumn<bool>("hidden");
        // At Y 0.5 the colour is dashed without the flag, shown with it when the minimum is below
        // 0.5, dashed again when the minimum is above.
        QTest::newRow("Y 0.5, no flag") << false << 0.2 << true;
        QTest::newRow("Y 0.5, flag, minimum 0.2") << true << 0.2 << false;
        QTest::newRow("Y 0.5, flag, minimum 0.8") << true << 0.8 << true;
    }
    void dimRowsHideTheirColourButRowOne()
    {
        QFETCH(bool, flag);
        QFETCH(double, minimumY);
        QFETCH(bool, hidden);
        geXYZ_AveragingType = 2;
        gbooSpecialColorFeatureShow_xy_when_Y_is_point_one = flag;
        // The global minimum is put back once the run has used it.
        const double keptMinimum = gdouMinY_ForShowing_xy;
        gdouMinY_ForShowing_xy = minimumY;
        display.balanceTo(SimDisplay::kD65, 0.5, 0);
        // Three rows at 255, all at Y 0.5.
        Sweep(255, 255, 2);
        Open();
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        gdouMinY_ForShowing_xy = keptMinimum;
        const QStringList log = Log();
        QCOMPARE(log.size(), 4);
        const QString dark = "255  ---- ----     0.50  ----  ----    ";
        const QString shown = "255  .313 .329     0.50  6500  .003   ";
        for (int r = 0; r < 3; ++r) {
            // The row at index 1 keeps x, y, CCT and duv in every case.
            const bool dashes = hidden && r != 1;
            QVERIFY2(log[r + 1].startsWith(dashes ? dark : shown), qPrintable(log[r + 1]));
        }
        QCOMPARE(requests, 3 * 9);   // seven averaged below Y 5
    }

    // --- stopping ---

    void stopWhileAReplyWaits()
    {
        // Three seconds a level at 100 ms a tick keeps the wait going about 300 ms, long enough to
        // press Stop during it.
        Sweep(0, 255, 4, 1, 3);
        Open();
        w().tmrIntensityTestDelay->setInterval(100);
        w().btnRunGammaRGBW->click();
        QTRY_VERIFY(w().tmrIntensityTestDelay->isActive());
        w().btnStopGammaTest->click();
        // Stop turns the settling timer off at once.
        QVERIFY(!w().tmrIntensityTestDelay->isActive());
        const int sent = requests;
        RunFor(600);
        // No request goes out after Stop.
        QCOMPARE(requests, sent);
        QCOMPARE(Log(), QStringList{kHeading});
        // No row was stored: row 0 keeps its cleared value.
        QCOMPARE(gYGammaVal[0][0], -99.0);
        QVERIFY(gbooContinuousMeasure);
    }

    // A Chroma that puts each level on view and acknowledges it well after the head's replies
    // but inside its own time-out: no row averages a reading asked for before its level was on
    // view (the first rows would hold the white shown before the run).
    void aLateAcknowledgementKeepsEveryRowAtItsLevel()
    {
        // This test swaps the Quantum Data generator for a Chroma on its own pseudo-terminal.
        auto chroma = std::make_unique<SimChroma>();
        QVERIFY(chroma->start());
        DisconnectPatternGeneratorCommPort();
        gbooVPGCommPortOpen = false;
        store()[QStringLiteral("Ports/Comm%1").arg(patgen::kPort)] = chroma->devicePath();
        geVideoSource = 14;
        geChromaPattern = 0;
        QVERIFY(patgen::OpenOnGenerator());
        gbooPatGenHookupInitialized = true;
        // The guard runs on every way out, a failed check included; with the port marked shut and
        // the source back at 4, the next init reopens the Quantum Data generator.
        const auto back = qScopeGuard([this] {
            DisconnectPatternGeneratorCommPort();
            gbooVPGCommPortOpen = false;
            gbooPatGenHookupInitialized = false;
            geVideoSource = 4;
        });
        constexpr int kAckMs = 1200;
        chroma->setReplyDelay(kAckMs);
        // The level is on view when the generator says so.
        auto onView = std::make_shared<int>(255);
        connect(chroma.get(), &SimPatGen::colourShown, chroma.get(), [c = chroma.get(), onView](int r, int, int) {
            // The level comes on view 50 ms before the Chroma's acknowledgement; with the Chroma
            // as context the timer never fires after it is gone.
            QTimer::singleShot(kAckMs - 50, c, [onView, r] { *onView = r; });
        });
        followGenerator = false;
        sim().setCommandHandler([this, onView](const QByteArray& cmd) {
            if (cmd == "N5") {
                // Readings follow what is on view, not what the generator was last told.
                const auto XYZ = display.XYZ(*onView, *onView, *onView);
                sim().setXYZ(XYZ[0], XYZ[1], XYZ[2]);
            }
            return false;
        });
        const QList<int> rows{0, 64, 128, 192, 255};
        Sweep(0, 255, 4);
        Open();
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        QCOMPARE(RowLevels(int(rows.size())), rows);
        const QStringList log = Log();
        for (int r = 0; r < rows.size(); ++r) {
            const double expected = display.XYZ(rows[r], rows[r], rows[r])[1];
            QVERIFY2(qAbs(gYGammaVal[0][r] - expected) < 1e-3 * std::max(1.0, expected),
                     qPrintable(QString("%1 where the display gives %2: %3").arg(gYGammaVal[0][r]).arg(expected).arg(log.value(r + 1))));
        }
        QCOMPARE(w().labelExternalVidSelected->text(), QString("Test Completed."));
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        // The window is closed while the Chroma still exists; the guard then shuts the port before
        // the Chroma is destroyed.
        CloseWindow();
    }

    void aLateReplyChangesNothing()
    {
        // Each reply comes 300 ms after its request, so Stop below lands while the first one
        // waits.
        sim().setReplyDelay(300);
        Sweep(0, 255, 4);
        Open();
        w().btnRunGammaRGBW->click();
        QTRY_VERIFY(requests >= 1);
        w().btnStopGammaTest->click();
        RunFor(800);
        QVERIFY(!w().tmrIntensityTestDelay->isActive());
        // The late reply starts no settling wait and adds no row.
        QCOMPARE(ticks, 0);
        QCOMPARE(Log(), QStringList{kHeading});
    }

    void generatorPortClosedMidRun()
    {
        Sweep(0, 255, 4);
        Open();
        w().btnRunGammaRGBW->click();
        // A level takes five requests, so seven is two into the second level.
        QTRY_VERIFY(requests >= 7);   // into the second level
        DisconnectPatternGeneratorCommPort();
        const QString stopped = "Quantum Data VG881/882 Pattern Generator: port closed.\rThe test was stopped.";
        // Closing the port stops the run with one message.
        QCOMPARE(sink->texts(), QStringList{stopped});
        const int sent = requests;
        RunFor(400);
        QCOMPARE(requests, sent);
        // The message is not repeated in the 400 ms after.
        QCOMPARE(sink->texts(), QStringList{stopped});
        // The run ended with that one message, as Stop would end it.
        QVERIFY(!w().booGammaTestRunning);
        QVERIFY(w().btnRunGammaRGBW->isEnabled());
        QCOMPARE(w().labelExternalVidSelected->text(), QString("Test stopped: pattern generator port closed."));
        // Reopened so the port is open again for the tests after.
        QVERIFY(patgen::OpenOnGenerator());
    }

    // --- the setup frame ---

    void timeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::newRow("6 hour") << "6 hour" << 21600.0;
        // Only lower-case hour words are read as hours, so "2 HOUR" gives 2 seconds.
        QTest::newRow("2 HOUR in capitals") << "2 HOUR" << 2.0;
        QTest::newRow("2 hr") << "2 hr" << 7200.0;
        QTest::newRow("10 hour") << "10 hour" << 36000.0;
        QTest::newRow("1.5 min") << "1.5 min" << 90.0;
        QTest::newRow("8.0 sec") << "8.0 sec" << 8.0;
        // A bare number is taken as seconds.
        QTest::newRow("30") << "30" << 30.0;
    }
    void timeTexts()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        QCOMPARE(frmMeasGamma::TimeTextToSeconds(text), seconds);
    }

    void durations_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // One decimal, in seconds, minutes or hours: 59 s stays "59.0 sec", 90 s becomes "1.5
        // min", 7200 s "2.0 hour".
        QTest::newRow("90 s") << 90.0 << "1.5 min";
        QTest::newRow("8 s") << 8.0 << "8.0 sec";
        QTest::newRow("7200 s") << 7200.0 << "2.0 hour";
        QTest::newRow("59 s") << 59.0 << "59.0 sec";
        QTest::newRow("36000 s") << 36000.0 << "10.0 hour";
    }
    void durations()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(frmMeasGamma::FormatSecondsAsDuration(seconds), text);
    }

    void frameShowsTheSettingsAtTheGammaFramesCorner()
    {
        Sweep(16, 235, 32, 4, 8);
        Open();
        w().mnuGammaSetup->trigger();
        QVERIFY(w().frameIntensitySetup->isVisible());
        QVERIFY(!w().frameGammaSetup->isVisible());
        // Centred in the window's inside, whatever frame it has.
        const double top = (w().WindowHeight() - HeightOf(w().frameGammaSetup)) / 2;
        const double left = (w().WindowWidth() - WidthOf(w().frameGammaSetup)) / 2;
        QVERIFY(qAbs(TopOf(w().frameIntensitySetup) - top) <= 15);
        QVERIFY(qAbs(LeftOf(w().frameIntensitySetup) - left) <= 15);
        QCOMPARE(w().comboNumberOfIntensityTestSteps->currentText(), QString("32"));
        QCOMPARE(w().comboBeginningVideo->currentText(), QString("16"));
        QCOMPARE(w().comboEndVideo->currentText(), QString("235"));
        QCOMPARE(w().comboNumberOfIntensityTestAutoRepeats->currentText(), QString("4"));
        QCOMPARE(w().comboTimeBetweenIntensityTestSteps->currentText(), QString("8.0 sec"));
        // 32 x 8 x 4 = 1024 s, 17.07 min, shown as 17.1.
        QCOMPARE(w().txtTestLength->text(), QString("17.1 min"));   // 32 x 8 s x 4
        // The count is steps x repeats, 32 x 4; the end row of each pass is not in it.
        QCOMPARE(w().txtTestDataPoints->text(), QString("128"));
        // The lists as designed.
        QCOMPARE(w().comboBeginningVideo->count(), 266);
        QCOMPARE(w().comboEndVideo->itemText(60), QString("50"));
        QCOMPARE(w().comboEndVideo->itemText(265), QString("255"));
        QCOMPARE(w().comboTimeBetweenIntensityTestSteps->itemText(14), QString("6 hour"));
        QCOMPARE(sink->count(), 0);
    }

    void lengthFollowsEveryChange()
    {
        Sweep(0, 255, 1, 1, 1);
        Open();
        w().mnuGammaSetup->trigger();
        w().comboNumberOfIntensityTestSteps->setEditText("");
        // Typed key by key after clearing, so the totals below follow the keys and not only a
        // whole-text change.
        QTest::keyClicks(w().comboNumberOfIntensityTestSteps, "16");
        QCOMPARE(w().txtTestLength->text(), QString("16.0 sec"));
        QCOMPARE(w().txtTestDataPoints->text(), QString("16"));
        w().comboTimeBetweenIntensityTestSteps->setCurrentIndex(4);   // "15 sec"
        // 16 steps x 15 s = 240 s, 4.0 min.
        QCOMPARE(w().txtTestLength->text(), QString("4.0 min"));
        w().comboNumberOfIntensityTestAutoRepeats->setCurrentIndex(1);   // "2"
        // Two repeats: 480 s, and 16 x 2 = 32 points.
        QCOMPARE(w().txtTestLength->text(), QString("8.0 min"));
        QCOMPARE(w().txtTestDataPoints->text(), QString("32"));
        // Too long for the old 16-bit sums: still shown.
        w().comboTimeBetweenIntensityTestSteps->setEditText("10 hour");
        // 16 x 36000 s x 2 = 1152000 s, 320 hours.
        QCOMPARE(w().txtTestLength->text(), QString("320.0 hour"));
        w().comboNumberOfIntensityTestAutoRepeats->setEditText("1000");
        w().comboNumberOfIntensityTestSteps->setEditText("256");
        // 256 steps x 1000 repeats.
        QCOMPARE(w().txtTestDataPoints->text(), QString("256000"));
        QCOMPARE(sink->count(), 0);
    }

    void typedValuesAreChecked_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("text");
        const QStringList none;
        // Zero steps passes, though the message names 1 to 256.
        QTest::newRow("steps 0 kept") << "steps" << "0" << none << 0 << "0";
        QTest::newRow("steps 256") << "steps" << "256" << none << 256 << "256";
        // A refused value becomes a fixed one (8 steps, 8 s, 1 repeat, begin 0, end 255), not what
        // Sweep set.
        QTest::newRow("steps 300") << "steps" << "300" << QStringList{"value should be 1 to 256"} << 8 << "8";
        QTest::newRow("time 0") << "time" << "0 sec" << QStringList{"value should be 1 to 32000 seconds"} << 8
                                << "8 sec";
        QTest::newRow("time 6 hour") << "time" << "6 hour" << none << 21600 << "6 hour";
        QTest::newRow("time 2 HOUR") << "time" << "2 HOUR" << none << 2 << "2 HOUR";
        // 10 hours is 36000 s, above the 32000 s limit.
        QTest::newRow("time 10 hour") << "time" << "10 hour" << QStringList{"value should be 1 to 32000 seconds"}
                                      << 8 << "8 sec";
        QTest::newRow("repeats 0") << "repeats" << "0" << QStringList{"value should be 1 to 1000"} << 1 << "1";
        QTest::newRow("repeats 1000") << "repeats" << "1000" << none << 1000 << "1000";
        QTest::newRow("begin 256") << "begin" << "256" << QStringList{"value should be 0 to 255"} << 0 << "0";
        // The stored level is rounded to 255 while the box keeps the typed text.
        QTest::newRow("begin 254.6") << "begin" << "254.6" << none << 255 << "254.6";
        QTest::newRow("end 256") << "end" << "256" << QStringList{"value should be 0 to 255"} << 255 << "255";
        QTest::newRow("end -1") << "end" << "-1" << QStringList{"value should be 0 to 255"} << 255 << "255";
    }
    void typedValuesAreChecked()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(int, stored);
        QFETCH(QString, text);
        Sweep(10, 20, 4, 2, 5);
        Open();
        w().mnuGammaSetup->trigger();
        // Each row's box name picks the combo to type in and the global that OK writes.
        const QMap<QString, QPair<QComboBox*, int*>> boxes = {
            {"steps", {w().comboNumberOfIntensityTestSteps, &gintNumberIntensityTestSteps}},
            {"time", {w().comboTimeBetweenIntensityTestSteps, &gintTimeBetweenIntensityTestSteps}},
            {"repeats", {w().comboNumberOfIntensityTestAutoRepeats, &gintNumberOfIntensityTestRepeats}},
            {"begin", {w().comboBeginningVideo, &gintVideoIntensityTestBegin}},
            {"end", {w().comboEndVideo, &gintVideoIntensityTestEnd}},
        };
        QComboBox* combo = boxes[box].first;
        combo->setEditText(typed);
        QCOMPARE(sink->count(), 0);   // checked when OK is pressed
        w().btnCloseIntensitySetUp->click();
        // Messages come only at OK, at most one here.
        QCOMPARE(sink->texts(), messages);
        QCOMPARE(*boxes[box].second, stored);
        QCOMPARE(combo->currentText(), text);
        QVERIFY(!w().frameIntensitySetup->isVisible());
    }

    // Begin above end is taken without a message, and a falling sweep runs as the 255 to 0 row in
    // levelsOfASweep shows.
    void beginAboveEndIsKept()
    {
        Open();
        w().mnuGammaSetup->trigger();
        w().comboBeginningVideo->setEditText("200");
        w().comboEndVideo->setEditText("50");
        w().btnCloseIntensitySetUp->click();
        QCOMPARE(sink->count(), 0);
        QCOMPARE(gintVideoIntensityTestBegin, 200);
        QCOMPARE(gintVideoIntensityTestEnd, 50);
    }

    void okWritesTheKeysTheNextStartReads()
    {
        Sweep(0, 255, 1, 1, 1);
        Open();
        w().mnuGammaSetup->trigger();
        w().comboNumberOfIntensityTestSteps->setEditText("16");
        w().comboTimeBetweenIntensityTestSteps->setEditText("2 min");
        w().comboNumberOfIntensityTestAutoRepeats->setEditText("4");
        w().comboBeginningVideo->setEditText("30");
        w().comboEndVideo->setEditText("220");
        w().btnCloseIntensitySetUp->click();
        // The time is stored in seconds: "2 min" becomes 120.
        const QMap<QString, QString> expected = {
            {"IntensityTestSettings/NumberIntensityTestSteps", "16"},
            {"IntensityTestSettings/TimeBetweenIntensityTestSteps", "120"},
            {"IntensityTestSettings/NumberOfIntensityTestRepeats", "4"},
            {"IntensityTestSettings/VideoIntensityTestBegin", "30"},
            {"IntensityTestSettings/VideoIntensityTestEnd", "220"},
        };
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(store().value(it.key()), it.value());
        // What the start reads back, through the same store.
        QCOMPARE(GetSettingInt("IntensityTestSettings", "NumberIntensityTestSteps", 1), 16);
        QCOMPARE(GetSettingInt("IntensityTestSettings", "TimeBetweenIntensityTestSteps", 1), 120);
        CloseWindow();
        // The globals are reset and the two keys read back, so the reopened frame shows only what
        // the store held.
        Sweep(0, 255, 1, 1, 1);
        gintNumberIntensityTestSteps = GetSettingInt("IntensityTestSettings", "NumberIntensityTestSteps", 1);
        gintTimeBetweenIntensityTestSteps = GetSettingInt("IntensityTestSettings", "TimeBetweenIntensityTestSteps", 1);
        Open();
        w().mnuGammaSetup->trigger();
        // 120 s read back is formatted as "2.0 min", not the typed "2 min".
        QCOMPARE(w().comboTimeBetweenIntensityTestSteps->currentText(), QString("2.0 min"));
        QCOMPARE(w().comboNumberOfIntensityTestSteps->currentText(), QString("16"));
    }

private:
    // The main form, used by cleanup to turn measuring off.
    static afrmMain& f() { return MainForm(); }
};

// Builds the application and runs every private slot in order, each between init and cleanup.
QTEST_MAIN(TestIntensityTest)
#include "tst_intensitytest.moc"
