// The stability and flicker test window: its set-up, the data path at 8, 4 and 2 samples a
// second, the graph and flicker verdicts, the export and the run control, with the
// simulated head on a pseudo-terminal.
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/AppVersion.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/Printer.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/PictureProbe.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace {
// Shorthands for the main form and the stability window; w() dereferences the window's instance
// pointer, so it is only usable between Open() and CloseWindow().
afrmMain& f() { return MainForm(); }
frmz_LongStability& w() { return *frmz_LongStability::Instance(); }

// The message both run buttons are expected to show while the range is not locked; its lines are
// joined with bare carriage returns.
const QString kAdvice = "Before testing, it is recommended that you turn Range Lock Off, then\r"
                        "aim the colorimeter at the brightness of the test, then turn\rRange Lock On.";

// One reading handed over as the main window does.
void Feed(double Y, int errByte = 48, int status = 3)
{
    // Sets the globals the window reads a reading from, then hands it over only while the window
    // is open and a run is flagged; otherwise the reading is dropped, which
    // firstReadingOfZeroStopsTheRun relies on after its run stops.
    gdou_cor_Y = Y;
    gintErrByte = errByte;
    gintClmtrRange[0] = status;
    if (gbooFrmz_LongStabilityIsOpen && gbooLongStabilityTestRunning)
        frmz_LongStability::UpdateLongTimeDataView();
}

// Feeds each value in order with the default error and status bytes.
void FeedAll(std::initializer_list<double> values)
{
    for (double v : values)
        Feed(v);
}
} // namespace

// Fixture for the stability window: one simulated head and one message sink are made for all tests
// and reset before each, and a temporary directory serves as the program's base path.
class TestStability : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Records each message the window shows and gives back the answers queued for them.
    ScriptedMessageSink* sink = nullptr;
    // Removed with the fixture; set as gstrBaseFilePath, so the export dialog's proposed path lies
    // under it.
    QTemporaryDir data;
    SimHead& sim() { return head->sim(); }
    // The simulated settings store: values holds what is read back, while writes logs each write
    // in order.
    QMap<QString, QString>& stored() { return head->settings().values; }

    // Shows the window and checks that both the instance and the open flag are set.
    void Open()
    {
        frmz_LongStability::Show();
        QVERIFY(frmz_LongStability::Instance());
        QVERIFY(gbooFrmz_LongStabilityIsOpen);
    }
    // The instance may not be cleared at once on close, so the check waits with QTRY_VERIFY; with
    // no window open, nothing is done.
    void CloseWindow()
    {
        if (frmz_LongStability::Instance()) {
            w().close();
            QTRY_VERIFY(!frmz_LongStability::Instance());
        }
    }
    // A run whose readings the test hands over itself: the head stays silent.
    void StartFed(int samplesPerSecond = 8, double seconds = 80, double interval = 5)
    {
        // The fields are set before the run starts so the run takes them; the head is silenced and
        // the main window's measurement process turned off, so only readings given through Feed
        // arrive.
        Open();
        w().intSamplesPerSecond = samplesPerSecond;
        w().douTestSecondsLong = seconds;
        w().douTestIntervalTime = interval;
        sim().setSilent(true);
        w().StartLongStabilityTest();
        f().TurnOffMeasurementProcess();
        // Feed hands readings over only while this flag is set, so it is set here, after the
        // measurement process was turned off.
        gbooLongStabilityTestRunning = true;   // the run is on; only the head's readings are ours
    }
    QStringList Exported()
    {
        // Any earlier file is removed first, so an export that writes nothing gives an empty list
        // instead of old lines.
        const QString path = data.path() + "/export.xls";
        QFile::remove(path);
        ScriptedFileDialog dialog;
        dialog.queuePath(path);
        w().btnExportToExcel_Click();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Each line ends in CRLF, so the split leaves an empty last entry, which is dropped; an
        // empty file therefore gives an empty list.
        QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
        lines.removeLast();
        return lines;
    }
    // The graph picture the window draws on.
    PictureImage& Pic() { return w().picStableIntensity->Pic(); }
    // The window's own keys written so far, in order.
    QStringList WindowWrites()
    {
        // The window's own setting names; the filter keeps only writes under "Settings/" (nine
        // characters, stripped by mid(9)) whose name is one of these, keeping order and repeats.
        static const QStringList keys{"FlickersPerSec", "Start Delay Sec", "Graph Sensitivity", "Test Seconds Long",
                                      "FlickerHeightLimitOverall", "FlickerHeightLimitUCL", "FlickerHeightLimitLCL",
                                      "TestIntervalTime", "StabilitySamplesPerSec"};
        QStringList out;
        for (const auto& [k, v] : head->settings().writes)
            if (k.startsWith("Settings/") && keys.contains(k.mid(9)))
                out << k;
        return out;
    }
    // Horizontal position of reading slot i: the picture width is spread over seconds × 8 slots
    // whatever the sample rate, e.g. with 2 s the 16 slots span the width and X(4) is a quarter of
    // it.
    double X(long i) { return double(i) * Pic().ScaleWidth() / (w().douTestSecondsLong * 8); }
    // Vertical position of value v against the first reading d1, where sensitivity S maps a 1/S
    // change to half the height: with S = 10 and d1 = 100, v = 110 gives H/2 − 10·10·(H/2)/100 =
    // 0, the top row.
    double Y(double v)
    {
        const double H = Pic().ScaleHeight(), d1 = w().douLongTimeData[1];
        return H / 2 - (v - d1) * w().intGraphSensitivity * (H / 2) / d1;
    }

private slots:
    void initTestCase()
    {
        // US English formatting is what the expected texts assume, such as "1,500.00" and decimal
        // points.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        InitColorimetryTables();
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        gstrBaseFilePath = data.path();
        // The base path and the main-form flag are set once; init() resets the rest per test.
        gbooMainFormLoaded = true;
    }
    void cleanupTestCase()
    {
        // The window is closed before the sink and head it may still use are deleted.
        CloseWindow();
        f().TurnOffMeasurementProcess();
        delete sink;
        delete head;
    }
    void init()
    {
        // Each test starts with a fresh head, no stored or written settings and no recorded
        // messages.
        head->reset();
        stored().clear();
        head->settings().writes.clear();
        sink->clear();
        ReadyForColourReadings();
        geViewMode = 0;
    }
    void cleanup()
    {
        CloseWindow();
        f().TurnOffMeasurementProcess();
        // Lets queued events, such as the window's teardown, run before the next test starts.
        RunFor(20);
    }

    // --- loading and set-up ---

    void loadingTakesTheDefaults()
    {
        // With nothing stored, every value is a default and loading writes no setting.
        Open();
        QCOMPARE(w().objectName(), QString("frmz_LongStability"));
        QCOMPARE(w().windowTitle(), "Stability and Flicker Test  v " + AppVersionText());
        QCOMPARE(w().douTestSecondsLong, 80.0);
        QCOMPARE(w().intStartDelaySec, 100);
        QCOMPARE(w().douTestIntervalTime, 5.0);
        QCOMPARE(w().intSamplesPerSecond, 8);
        QCOMPARE(w().intGraphSensitivity, 3);
        QCOMPARE(w().douAllowedFlickerHeightOverall, 10.0);
        QCOMPARE(w().douAllowedFlickersPerTest, 0.1);
        QCOMPARE(w().douAllowedFlickerHeightUCL, 5.0);
        QCOMPARE(w().douAllowedFlickerHeightLCL, 5.0);
        QCOMPARE(w().labelMaxTime->text(), QString("80"));
        QCOMPARE(w().Label10->text(), QString("Intensity Measured at 8x/sec"));
        // The top caption is 100 + 100/S percent: with sensitivity 3, 133 %.
        QCOMPARE(w().label200pct->text(), QString("133 %"));
        QVERIFY(w().txtTestSecondsLong->isEnabled() && w().txtAllowedFlickerHeightLCL->isEnabled());
        QVERIFY(w().frmSetUp->isHidden());
        QVERIFY(!w().booRangeLocked);
        QVERIFY(!gbooLongStabilityTestRunning);
        QVERIFY(WindowWrites().isEmpty());
    }

    void storedSettingsAreRestored()
    {
        stored()["Settings/Test Seconds Long"] = "120";
        stored()["Settings/StabilitySamplesPerSec"] = "2";
        stored()["Settings/Graph Sensitivity"] = "10";
        // An unreadable stored value falls back to its default of 5, while the other stored values
        // are taken.
        stored()["Settings/TestIntervalTime"] = "not a number";
        Open();
        QCOMPARE(w().douTestSecondsLong, 120.0);
        QCOMPARE(w().labelMaxTime->text(), QString("120"));
        QCOMPARE(w().Label10->text(), QString("Intensity Measured at 2x/sec"));
        // Sensitivity 10 gives 100 + 100/10 = 110 %.
        QCOMPARE(w().label200pct->text(), QString("110 %"));
        QCOMPARE(w().douTestIntervalTime, 5.0);
    }

    void saveSetUp_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("saved");
        // Typed values are held to their ranges (0.1 becomes 0.25, 20000 becomes 10000), units and
        // percent signs are ignored, and "2.5" rounds to even, giving 2.
        QTest::newRow("interval 0.1") << "txtTestIntervalTime" << "0.1" << "TestIntervalTime" << "0.25";
        QTest::newRow("overall 50%") << "txtAllowedFlickerHeightOverall" << "50%" << "FlickerHeightLimitOverall" << "50";
        QTest::newRow("sensitivity 5 x") << "cmbGraphSensitivity" << " 5 x" << "Graph Sensitivity" << "5";
        QTest::newRow("length 20000") << "txtTestSecondsLong" << "20000" << "Test Seconds Long" << "10000";
        // A text without a number is said, and the length keeps its last good value.
        QTest::newRow("length without digits") << "txtTestSecondsLong" << "long" << "Test Seconds Long" << "80";
        // With US English, a grouped number is refused like a word, and the length stays 80.
        QTest::newRow("length grouped") << "txtTestSecondsLong" << "1,500" << "Test Seconds Long" << "80";
        QTest::newRow("length with an exponent") << "txtTestSecondsLong" << "1.5E+02" << "Test Seconds Long" << "150";
        QTest::newRow("delay 2.5 to even") << "txtStartDelaySec" << "2.5 sec" << "Start Delay Sec" << "2";
        QTest::newRow("flickers 3") << "txtAllowedFlickersPerTest" << "3" << "FlickersPerSec" << "3";
        QTest::newRow("upper ref 7%") << "txtAllowedFlickerHeightUCL" << "7%" << "FlickerHeightLimitUCL" << "7";
    }
    void saveSetUp()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(QString, saved);
        Open();
        w().mnuSetup->trigger();
        QVERIFY(!w().frmSetUp->isHidden());
        // Opening the set-up frame shows each current value with its unit.
        QCOMPARE(w().txtTestSecondsLong->text(), QString("80 sec"));
        QCOMPARE(w().txtAllowedFlickerHeightOverall->text(), QString("10%"));
        QCOMPARE(w().cmbGraphSensitivity->currentText(), QString("3 x"));
        QWidget* entry = w().findChild<QWidget*>(box);
        QVERIFY(entry);
        // Line edits take the text directly; the sensitivity box is a combo box and takes it as
        // edit text.
        if (auto* e = qobject_cast<QLineEdit*>(entry))
            e->setText(typed);
        else
            static_cast<QComboBox*>(entry)->setEditText(typed);
        w().btnCloseSetUp->click();
        QVERIFY(w().frmSetUp->isHidden());
        QCOMPARE(stored().value("Settings/" + key), saved);
        // Only the two unreadable lengths are refused, each with one message naming the box.
        const bool refused = typed == "long" || typed == "1,500";
        QCOMPARE(sink->texts(), refused ? QStringList{"Not a valid number in TestSecondsLong"} : QStringList{});
    }

    // The test length and interval typed in each desktop's way: read and held to their ranges,
    // or said by the box's name and the last good value kept.
    void typedLengthAndInterval_data() { AddTypedTextRows("value", std::nan("")); }
    // The rows supply a locale, a typed text and the value expected, with NaN marking a text that
    // must be refused.
    void typedLengthAndInterval()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        Open();
        // The locale is changed only while the boxes are read on closing the frame.
        QLocale::setDefault(QLocale(locale));
        w().mnuSetup->trigger();
        w().txtTestSecondsLong->setText(typed);
        w().txtTestIntervalTime->setText(typed);
        w().btnCloseSetUp->click();
        // It is restored before any check, so a failing check cannot leave later tests formatting
        // in another locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const bool read = !std::isnan(value);
        const QStringList said = read ? QStringList{}
                                      : QStringList{"Not a valid number in TestSecondsLong",
                                                    "Not a valid number in TestIntervalTime"};
        QCOMPARE(sink->texts(), said);
        // The length is held to 1–10000 s and the interval to 0.25–100 s; a refused text keeps the
        // defaults of 80 and 5.
        QCOMPARE(w().douTestSecondsLong, read ? std::clamp(value, 1.0, 10000.0) : 80.0);
        QCOMPARE(w().douTestIntervalTime, read ? std::clamp(value, 0.25, 100.0) : 5.0);
        QCOMPARE(stored().value("Settings/Test Seconds Long").toDouble(), w().douTestSecondsLong);
    }

    // Changing one box still writes all nine keys once, in this fixed order.
    void saveSetUpWritesTheKeysInOrder()
    {
        Open();
        w().mnuSetup->trigger();
        w().txtTestSecondsLong->setText("60");
        w().btnCloseSetUp->click();
        QCOMPARE(WindowWrites(), QStringList({"Settings/FlickersPerSec", "Settings/Start Delay Sec", "Settings/Graph Sensitivity",
                                    "Settings/Test Seconds Long", "Settings/FlickerHeightLimitOverall",
                                    "Settings/FlickerHeightLimitUCL", "Settings/FlickerHeightLimitLCL",
                                    "Settings/TestIntervalTime", "Settings/StabilitySamplesPerSec"}));
        QCOMPARE(w().labelMaxTime->text(), QString("60"));
        QCOMPARE(w().txtTestSecondsLong->text(), QString("60 sec"));
    }

    void samplesPerSecondList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("taken");
        QTest::newRow("4") << "4" << 4;
        QTest::newRow("2") << "2" << 2;
        // 5 is not one of the offered rates, so the rate stays at the default of 8 with an
        // "Invalid Number" message; a word is refused by name instead.
        QTest::newRow("5") << "5" << 8;
        QTest::newRow("text") << "fast" << 8;
    }
    void samplesPerSecondList()
    {
        QFETCH(QString, typed);
        QFETCH(int, taken);
        Open();
        w().comboSamplesPerSecond->setEditText(typed);
        w().comboSamplesPerSecond_Click();
        QCOMPARE(w().intSamplesPerSecond, taken);
        QCOMPARE(w().Label10->text(), "Intensity Measured at " + QString::number(taken) + "x/sec");
        // A number not in the list is said so; a word is refused by the box's name.
        const QStringList said = typed == "fast" ? QStringList{RefusedTypedText(typed, "the samples per second")}
                                 : taken == 8    ? QStringList{"Invalid Number"}
                                                 : QStringList{};
        QCOMPARE(sink->texts(), said);
        // Picking a rate writes no setting.
        QVERIFY(WindowWrites().isEmpty());
    }

    // --- data path ---

    void runEndsAtThePlannedReading_data()
    {
        QTest::addColumn<int>("sps");
        QTest::addColumn<int>("lastReading");
        // 80 s fills 640 slots; at 8 a second the run stops while handling reading 641, at 4 and 2
        // on reading 640.
        QTest::newRow("8") << 8 << 641;
        QTest::newRow("4") << 4 << 640;
        QTest::newRow("2") << 2 << 640;
    }
    void runEndsAtThePlannedReading()
    {
        QFETCH(int, sps);
        QFETCH(int, lastReading);
        StartFed(sps);
        int fed = 0;
        // The 1000 bound ends the loop if the run never stops; values cycle through 100, 101 and
        // 102, a 2/101 ≈ 1.98 % spread, well under the 10 % limit, so no flicker is counted.
        while (gbooLongStabilityTestRunning && fed < 1000) {
            Feed(100 + (fed % 3));
            ++fed;
        }
        QCOMPARE(fed, lastReading);
        QCOMPARE(gdouLongTimeDataCount, 640.0);
        QCOMPARE(w().txtPassNoPass->text(), QString("Flicker Count  OK"));
        QCOMPARE(w().txtNoOfFlickers->text(), QString("0 flickers"));
        QCOMPARE(sink->count(), 0);
    }

    void fourthReadingShowsHalfASecond()
    {
        StartFed();
        FeedAll({100, 100, 100, 100});
        // Four readings at 8 a second are half a second; the average after a fifth reading of 104
        // is 504 / 5 = 100.80.
        QCOMPARE(w().txtLongTimeDataSeconds->text(), QString("0.50 sec  /  80 sec"));
        QCOMPARE(w().txtLongTimeAverage->text(), QString("100.00"));
        Feed(104);
        QCOMPARE(w().txtLongTimeAverage->text(), QString("100.80"));
    }

    void timeBetweenSamples()
    {
        StartFed();
        Feed(100);
        // The first reading has no earlier one, so the gap shows zero while the gap timer starts.
        QCOMPARE(w().txtTimeBetweenMeas->text(), QString("0.000"));
        QVERIFY(w().tmrTimeBetweenMeasurement->isActive());
        // Each tick adds 0.050 s: three ticks give 0.150, then one tick gives 0.050 while the
        // maximum keeps 0.150.
        for (int i = 0; i < 3; ++i)
            w().tmrTimeBetweenMeasurement_Timer();
        Feed(100);
        QCOMPARE(w().txtTimeBetweenMeas->text(), QString("0.150"));
        QCOMPARE(w().txtMaxTimeBetweenMeas->text(), QString("0.150"));
        w().tmrTimeBetweenMeasurement_Timer();
        Feed(100);
        QCOMPARE(w().txtTimeBetweenMeas->text(), QString("0.050"));
        QCOMPARE(w().txtMaxTimeBetweenMeas->text(), QString("0.150"));
        w().btnStopLongStabilityTest->click();
        // Stopping the run also stops the gap timer.
        QVERIFY(!w().tmrTimeBetweenMeasurement->isActive());
    }

    void fourASecondAveragesPairs()
    {
        StartFed(4);
        FeedAll({100, 100, 100, 100, 90});
        // At 4 a second an odd reading first fills its slot alone.
        QCOMPARE(w().douLongTimeData[5], 90.0);
        Feed(110);
        // Its partner then replaces that slot with the pair's average, (90 + 110) / 2 = 100, and
        // fills the next slot with the same value.
        QCOMPARE(w().douLongTimeData[5], 100.0);
        QCOMPARE(w().douLongTimeData[6], 100.0);
        FeedAll({100, 100});
        // Reading 5 alone is never exported; 2, 4, 6, 8 are.
        QCOMPARE(Exported().mid(1), QStringList({"100.00", "100.00", "100.00", "100.00"}));
    }

    void twoASecondStartsAtReadingFour()
    {
        StartFed(2);
        FeedAll({80, 100, 120, 100, 50, 50, 50, 50});
        // At 2 a second four readings form one sample: (80 + 100 + 120 + 100) / 4 = 100 lands in
        // slot 1, and the next four give 50.
        QCOMPARE(w().douLongTimeData[1], 100.0);
        QCOMPARE(Exported().mid(1), QStringList({"100.00", "50.00"}));
    }

    void intervalVariationsEndTheirIntervals()
    {
        StartFed();
        // A 5 s interval at 8 a second is 40 readings, so variations end at readings 40 and 80,
        // and reading 81 opens a third interval.
        for (int i = 1; i <= 81; ++i)
            Feed(i == 10 ? 110 : i == 50 ? 96 : 100);
        const QStringList lines = Exported();
        QCOMPARE(lines.size(), 82);   // header and readings 1 to 81
        for (int i = 1; i <= 81; ++i)
            QCOMPARE(lines[i].count('\t'), i == 40 || i == 80 ? 1 : 0);
        // Readings 1–40 hold one 110, so the mean is 4010 / 40 = 100.25 and the variation is 100 ×
        // 10 / 100.25; the second interval holds one 96, giving a mean of 99.9 and 400 / 99.9.
        QCOMPARE(lines[40], "100.00\t" + QLocale().toString(1000.0 / 100.25, 'f', 2));
        QCOMPARE(lines[80], "100.00\t" + QLocale().toString(400.0 / 99.9, 'f', 2));
        QCOMPARE(lines[10], QString("110.00"));
    }

    void fractionalIntervalsTakeWholeReadings()
    {
        // 0.3 s is 2.4 readings: intervals of two.
        StartFed(8, 80, 0.3);
        // 0.3 × 8 = 2.4 slots, taken as 2: readings 100 and 110 average 105, so 100 × 10 / 105 =
        // 9.52, then 100 and 100 give 0.00, and reading 5 opens the third interval.
        FeedAll({100, 110, 100, 100, 100});
        QCOMPARE(w().douIntervalVariation[1], 100.0 * 10 / 105);
        QCOMPARE(w().douIntervalVariation[2], 0.0);
        QCOMPARE(Exported().mid(1, 4), QStringList({"100.00", "110.00\t9.52", "100.00", "100.00\t0.00"}));
    }

    void longRunsFitTheirArrays()
    {
        // 10,000 s at 8 a second is past a 16-bit index; 0.25 s intervals at 2 a second
        // are more than a reading array's eighth.
        StartFed(2, 10000, 0.25);
        // 10000 s × 8 = 80000 slots, and at 2 a second the run takes 80000 readings; 0.25 s is 2
        // slots, so there are 40000 intervals; the 100000 bound ends the loop if the run never
        // stops.
        long fed = 0;
        while (gbooLongStabilityTestRunning && fed < 100000) {
            Feed(100);
            ++fed;
        }
        QCOMPARE(fed, 80000L);
        QCOMPARE(w().intLongTimeDataIndex, 80000L);
        QVERIFY(w().douIntervalVariation.size() > 40000);
        QCOMPARE(sink->count(), 0);
    }

    void errorByteAndRangeFromTheHead()
    {
        // Through the program's reading path: the head's reply sets the error byte and
        // the status byte the window shows.
        stored()["Settings/Test Seconds Long"] = "1";
        Open();
        // Setting the lock first keeps the range advice from being shown.
        w().booRangeLocked = true;
        QList<SimReading> script;
        for (int i = 1; i <= 12; ++i)
            script.append({95.0, 100.0, 109.0, quint8(i == 3 ? 0x45 : 0x42), i == 3 ? 'L' : '0'});
        sim().setReadingScript(script);
        // Reading 3 is on view only until the next one: its boxes are taken as they change
        // (the range is written after the error byte), not polled.
        QStringList shown;
        // Each change of the range box records the error box beside it, catching reading 3's
        // values before reading 4 overwrites them.
        const QMetaObject::Connection watch = connect(w().txtRange, &QLineEdit::textChanged, this, [&] {
            shown << w().txtErrorByte->text() + " " + w().txtRange->text();
        });
        w().btnRunTest->click();
        QVERIFY(gbooLongStabilityTestRunning);
        QTRY_VERIFY_WITH_TIMEOUT(!gbooLongStabilityTestRunning, 10000);
        disconnect(watch);
        // Reading 3's 'L' is expected in the error box as its character code, 76, alongside its
        // own status byte.
        QVERIFY2(shown.contains("76 " + QString::number(0x45)), qPrintable(shown.join(" | ")));
        QCOMPARE(w().txtErrorByte->text(), QString("ok"));
        // Exactly one reading carried an error, so the count is 1, and the later readings show
        // "ok" again.
        QCOMPARE(w().txtErrorByteCnt->text(), QString("1"));
        QCOMPARE(w().txtRange->text(), QString::number(0x42));
        QCOMPARE(w().txtPassNoPass->text(), QString("Flicker Count  OK"));
        QCOMPARE(sim().readingsLeft(), 12 - 9);   // ended while handling reading 9
        QCOMPARE(sink->count(), 0);
        QVERIFY(!gbooContinuousMeasure);
        // The header plus the eight readings of the test.
        QCOMPARE(Exported().size(), 9);
    }

    void exportEndsAtTheLastSampleFormed_data()
    {
        QTest::addColumn<int>("sps");
        QTest::addColumn<int>("readings");
        QTest::addColumn<QStringList>("exported");
        // Readings 100, 101, ...: pairs (or fours) averaged, relative to the first sample.
        QTest::newRow("4 a second, 13 readings")
            << 4 << 13 << QStringList{"100.00", "101.99", "103.98", "105.97", "107.96", "109.95"};
        // Samples are shown relative to the first, scaled to 100: at 4 a second (102 + 103) / 2 =
        // 102.5 against 100.5 gives 101.99; at 2 a second 105.5 against 101.5 gives 103.94;
        // readings left over from an incomplete pair or four are not exported.
        QTest::newRow("2 a second, 15 readings") << 2 << 15 << QStringList{"100.00", "103.94", "107.88"};
    }
    void exportEndsAtTheLastSampleFormed()
    {
        QFETCH(int, sps);
        QFETCH(int, readings);
        QFETCH(QStringList, exported);
        QList<SimReading> script;
        // Ten spare replies keep the head from running out before the stop.
        for (int i = 0; i < readings + 10; ++i)
            script.append({95.0, 100.0 + i, 109.0});
        sim().setReadingScript(script);
        Open();
        w().intSamplesPerSecond = sps;
        w().booRangeLocked = true;
        // Stopped as the reading after the last is asked for.
        connect(&sim(), &SimHead::messageReceived, this, [&](const QByteArray& m) {
            // The stop comes once the head has been asked for reading readings + 1, so the index
            // stands one past the last reading.
            if (m == "N5\r" && CountOf(sim().commands(), "N5") == readings + 1 && gbooLongStabilityTestRunning)
                w().btnStopLongStabilityTest->click();
        });
        w().btnRunTest->click();
        QTRY_VERIFY_WITH_TIMEOUT(!gbooLongStabilityTestRunning, 10000);
        disconnect(&sim(), &SimHead::messageReceived, this, nullptr);
        QCOMPARE(w().intLongTimeDataIndex, long(readings) + 1);
        QCOMPARE(Exported().mid(1), exported);
        QCOMPARE(sink->count(), 0);
    }

    void lowLightReadingsAreTheHeads_data()
    {
        QTest::addColumn<double>("Y");
        QTest::newRow("Y 20") << 20.0;
        QTest::newRow("Y 1, where the main window averages") << 1.0;
    }
    void lowLightReadingsAreTheHeads()
    {
        // A lamp 0.8 % brighter every other reading: each 1 s interval of 8 readings varies
        // 0.8 / 1.004 %, above the 0.5 % limit.
        QFETCH(double, Y);
        stored()["Settings/Test Seconds Long"] = "5";
        stored()["Settings/TestIntervalTime"] = "1";
        stored()["Settings/FlickerHeightLimitOverall"] = "0.5";
        // With none allowed, the five 1 s intervals of the 5 s test give five flickers and No
        // Pass.
        stored()["Settings/FlickersPerSec"] = "0";
        QList<SimReading> script;
        for (int i = 0; i < 60; ++i) {
            const double v = i % 2 ? 1.008 * Y : Y;
            script.append({0.95 * v, v, 1.09 * v});
        }
        sim().setReadingScript(script);
        Open();
        QCOMPARE(w().douTestIntervalTime, 1.0);
        QCOMPARE(w().douAllowedFlickerHeightOverall, 0.5);
        QCOMPARE(w().douAllowedFlickersPerTest, 0.0);
        w().booRangeLocked = true;
        w().btnRunTest->click();
        QTRY_VERIFY_WITH_TIMEOUT(!gbooLongStabilityTestRunning, 15000);
        // The 0.005 tolerance allows for the head's rounding at both light levels.
        for (int j = 1; j <= 5; ++j)
            QVERIFY2(std::fabs(w().douIntervalVariation[size_t(j)] - 100 * 0.008 / 1.004) < 0.005,
                     qPrintable(QString::number(w().douIntervalVariation[size_t(j)])));
        QCOMPARE(w().txtNoOfFlickers->text(), QString("5 flickers"));
        QCOMPARE(w().txtPassNoPass->text(), QString("Flicker Count  No Pass"));
    }

    void firstReadingOfZeroStopsTheRun()
    {
        StartFed();
        // A first reading of zero stops the run at once, with one message.
        Feed(0);
        QVERIFY(!gbooLongStabilityTestRunning);
        QCOMPARE(sink->texts(),
                 QStringList{"Initial intensity_measured as zero.. will not graph well.. please re-run test"});
        sink->clear();
        // Feed hands nothing over once the run flag is cleared, so no further message is shown.
        Feed(100);   // the main window hands over nothing more
        QCOMPARE(sink->count(), 0);
        // The export would divide by zero: refused.
        ScriptedFileDialog dialog;
        dialog.queuePath(data.path() + "/zero.xls");
        w().btnExportToExcel_Click();
        QVERIFY(!QFile::exists(data.path() + "/zero.xls"));
        QCOMPARE(sink->count(), 1);
        QVERIFY(sink->texts().first().contains("first reading"));
    }

    void tooSmallSignalsAreToldOncePerRun()
    {
        // At 4 a second the sample is drawn before its interval is checked.
        StartFed(4, 80, 0.25);
        FeedAll({100, 100, 100, 100});
        for (int i = 0; i < 6; ++i)
            Feed(0);
        // Six zero readings still give each message once, and the run goes on.
        QCOMPARE(sink->countContaining("The signal is too small to check"), 1);
        QCOMPARE(sink->countContaining("Signal is too small to process"), 1);
        QVERIFY(gbooLongStabilityTestRunning);
        // The refused reading is not counted; the next one takes its slot.
        const double count = gdouLongTimeDataCount;
        // A further zero neither advances the count nor adds a message.
        Feed(0);
        QCOMPARE(gdouLongTimeDataCount, count);
        QCOMPARE(sink->count(), 2);
    }

    // --- export ---

    void exportBeforeAnyReading()
    {
        // With no readings, the export says so without asking for a path.
        Open();
        ScriptedFileDialog dialog;
        w().btnExportToExcel->click();
        QCOMPARE(sink->texts(), QStringList{"No data to store."});
        QVERIFY(dialog.asked().isEmpty());
    }

    void exportFileByteForByte()
    {
        // 0.25 s at 8 a second is two readings per interval, so a variation follows every second
        // line: (100, 102) gives 2 / 101 = 1.98, (98, 100) gives 2 / 99 = 2.02, (1500, 100) gives
        // 1400 / 800 = 175.00, and reading 7 stands alone.
        StartFed(8, 80, 0.25);
        w().txtSN->setText("AB12");
        FeedAll({100, 102, 98, 100, 1500, 100, 100});
        const QString path = data.path() + "/bytes.xls";
        ScriptedFileDialog dialog;
        dialog.queuePath(path);
        w().btnExportToExcel->click();
        QCOMPARE(dialog.asked().size(), 1);
        // The proposed path lies under the base path, which here is the temporary directory.
        QCOMPARE(dialog.asked().first().proposedPath, data.path() + "/DataBase/IntensityData.xls");
        QCOMPARE(dialog.asked().first().filter,
                 QString("Tab Delimited Excel Text Files (*.xls*);;Text Files (*.txt*);;All Files (*.*)"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The header carries the serial number typed in; values use US grouping, and every line,
        // the last included, ends in CRLF.
        QCOMPARE(file.readAll(), QByteArray("Rel Intensity\t100% x Abs((Max-Min)/Ave) for   AB12\r\n"
                                            "100.00\r\n102.00\t1.98\r\n98.00\r\n100.00\t2.02\r\n"
                                            "1,500.00\r\n100.00\t175.00\r\n100.00\r\n"));
        QCOMPARE(sink->count(), 0);
    }

    void exportAsksBeforeOverwriting_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(vbYes);
        QTest::newRow("no") << int(vbNo);
        QTest::newRow("cancel") << int(vbCancel);
    }
    void exportAsksBeforeOverwriting()
    {
        QFETCH(int, answer);
        StartFed();
        FeedAll({100, 100, 100});
        const QString path = data.path() + "/old.xls";
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        ScriptedFileDialog dialog;
        dialog.queuePath(path);
        // The queued answer replies to the overwrite question; only Yes replaces the old text.
        sink->queue(answer);
        w().btnExportToExcel->click();
        QCOMPARE(sink->texts(), QStringList{"That file already exists. Overwrite it?"});
        QCOMPARE(sink->shown().first().buttons, int(vbYesNoCancel));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().startsWith("Rel Intensity"), answer == vbYes);
    }

    void cancelledDialogWritesNothing()
    {
        StartFed();
        FeedAll({100, 100});
        ScriptedFileDialog dialog;
        // Cancelling the dialog writes nothing and shows no message.
        dialog.queueCancel();
        w().btnExportToExcel->click();
        QCOMPARE(dialog.asked().size(), 1);
        QCOMPARE(sink->count(), 0);
    }

    // --- graph ---

    void scaleCaptions_data()
    {
        QTest::addColumn<int>("s");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("bottom");
        // The captions are 100 ± 100/S percent, rounded: S = 3 gives 133.3 and 66.7, shown as 133
        // % and 67 %.
        QTest::newRow("1") << 1 << "200 %" << "0 %";
        QTest::newRow("2") << 2 << "150 %" << "50 %";
        QTest::newRow("3") << 3 << "133 %" << "67 %";
        QTest::newRow("5") << 5 << "120 %" << "80 %";
        QTest::newRow("10") << 10 << "110 %" << "90 %";
    }
    void scaleCaptions()
    {
        QFETCH(int, s);
        QFETCH(QString, top);
        QFETCH(QString, bottom);
        Open();
        w().intGraphSensitivity = s;
        w().SetGraphScaleLabels();
        QCOMPARE(w().label200pct->text(), top);
        QCOMPARE(w().label_zero->text(), bottom);
    }

    void gridEveryIntervalStep()
    {
        StartFed();
        Feed(100);
        w().RedrawWholeStabilityGraph();
        PictureImage& pic = Pic();
        // Grid lines are drawn in the palette's button colour.
        const QColor face = QApplication::palette().color(QPalette::Button);
        const QImage image = pic.Image();
        // Columns of the grid colour along the top row: 0, 5, ... 75 s inside the picture,
        // the line at 80 s on its right edge.
        int lines = 0;
        // Only the grid may use that colour on row 2, so exactly 16 columns must match: 80 s / 5 s
        // steps at 0 to 75 s.
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, 2)) == face)
                ++lines;
        QCOMPARE(lines, 16);
        for (int n = 0; n < 16; ++n)
            QCOMPARE(QColor(image.pixel(int(n * 5 * pic.ScaleWidth() / 80 / 15), 2)), face);
        QCOMPARE(image.width() * 15.0, pic.ScaleWidth());   // the 17th line, at x = W
    }

    void traceRelativeToTheFirstReading()
    {
        // 2 s with a 1 s interval and sensitivity 10: reading 2 (100) sits at mid height, reading
        // 4 (110) on the top row.
        StartFed(8, 2, 1);
        w().intGraphSensitivity = 10;
        FeedAll({100, 100, 100, 110, 110, 100});
        PictureImage& pic = Pic();
        QVERIFY(NearPixel(pic, X(2), pic.ScaleHeight() / 2, Qt::black));
        QCOMPARE(Y(110), 0.0);
        QVERIFY(NearPixel(pic, X(4), 0, Qt::black));
        QVERIFY(!NearPixel(pic, X(2), pic.ScaleHeight() / 4, Qt::black));
    }

    void referenceLinesPerInterval()
    {
        StartFed();
        // 41 readings complete only the first 5 s interval (readings 1–40), so its reference lines
        // are drawn and the second interval's are not yet.
        for (int i = 0; i < 41; ++i)
            Feed(100);
        PictureImage& pic = Pic();
        for (long i : {5L, 20L, 38L}) {
            // The upper and lower limits of 5 % put the lines at 105 (blue) and 95 (red).
            QVERIFY(NearPixel(pic, X(i), Y(105), Qt::blue));
            QVERIFY(NearPixel(pic, X(i), Y(95), Qt::red));
        }
        QVERIFY(!NearPixel(pic, X(60), Y(105), Qt::blue));
        QCOMPARE(w().txtNoOfFlickers->text(), QString("0 flickers"));
        // With no flicker, the greatest-flicker box stays empty.
        QCOMPARE(w().txtGreatestFlickerValue->text(), QString());
    }

    void flickerCount_data()
    {
        QTest::addColumn<QList<double>>("readings");
        QTest::addColumn<double>("allowed");
        QTest::addColumn<QString>("flickers");
        QTest::addColumn<QString>("duringRun");
        QTest::addColumn<QString>("atEnd");
        // Intervals of two readings; the limit is 10 %.
        QTest::newRow("variation equal to the limit")
            << QList<double>{95, 105, 100, 100} << 0.0 << "0 flickers" << "" << "Flicker Count  OK";
        QTest::newRow("count equal to the allowed one")
            << QList<double>{94, 106, 100, 100} << 1.0 << "1 flicker" << "" << "Flicker Count  OK";
        QTest::newRow("one more than allowed")
            << QList<double>{94, 106, 94, 106} << 1.0 << "2 flickers" << "Flicker Count  No Pass" << "Flicker Count  No Pass";
        QTest::newRow("default allowance of 0.1")
            << QList<double>{94, 106, 100, 100} << 0.1 << "1 flicker" << "Flicker Count  No Pass" << "Flicker Count  No Pass";
    }
    void flickerCount()
    {
        QFETCH(QList<double>, readings);
        QFETCH(double, allowed);
        QFETCH(QString, flickers);
        QFETCH(QString, duringRun);
        QFETCH(QString, atEnd);
        StartFed(8, 0.625, 0.25);   // five readings counted
        w().douAllowedFlickersPerTest = allowed;
        for (double v : readings)
            Feed(v);
        Feed(100);   // the fourth reading drawn
        QCOMPARE(w().txtNoOfFlickers->text(), flickers);
        QCOMPARE(w().txtPassNoPass->text(), duringRun);
        QVERIFY(gbooLongStabilityTestRunning);
        Feed(100);
        QVERIFY(!gbooLongStabilityTestRunning);
        QCOMPARE(w().txtPassNoPass->text(), atEnd);
    }

    void runWithoutIntervalsEndsOk()
    {
        // 1 s is 8 readings, while a 5 s interval needs 40, so no interval completes before
        // reading 9 ends the run and the flicker box stays empty.
        StartFed(8, 1, 5);
        for (int i = 0; i < 9; ++i)
            Feed(100 + i);
        QVERIFY(!gbooLongStabilityTestRunning);
        QCOMPARE(w().txtPassNoPass->text(), QString("Flicker Count  OK"));
        QCOMPARE(w().txtNoOfFlickers->text(), QString());
    }

    void drawingOnlyWhatIsNewMatchesAFullRedraw_data()
    {
        QTest::addColumn<int>("sps");
        QTest::addColumn<double>("interval");
        QTest::newRow("8, 1 s") << 8 << 1.0;
        QTest::newRow("4, 0.5 s") << 4 << 0.5;
        QTest::newRow("2, 2 s") << 2 << 2.0;
    }
    void drawingOnlyWhatIsNewMatchesAFullRedraw()
    {
        QFETCH(int, sps);
        QFETCH(double, interval);
        StartFed(sps, 20, interval);
        w().intGraphSensitivity = 5;
        // A ±12 swing with a 15 spike every 17th reading gives a mix of flickers and quiet
        // intervals.
        for (int i = 0; i < 120; ++i)
            Feed(100 + 12 * std::sin(i * 0.7) + (i % 17 == 0 ? 15 : 0));
        const QImage incremental = Pic().Image().copy();
        const int flickers = w().intFlickerCount;
        QVERIFY(flickers > 0);
        // The last sample drew the readings counted before its own count went up.
        gdouLongTimeDataCount -= 1;
        w().RedrawWholeStabilityGraph();
        QCOMPARE(w().intFlickerCount, flickers);
        QVERIFY(Pic().Image() == incremental);
        // A setting changed during the run redraws everything at the next sample.
        w().intGraphSensitivity = 2;
        // The count is restored before feeding, or the next readings would land in the wrong
        // slots.
        gdouLongTimeDataCount += 1;
        for (int i = 0; i < 8; ++i)
            Feed(100);
        const QImage changed = Pic().Image().copy();
        gdouLongTimeDataCount -= 1;
        w().RedrawWholeStabilityGraph();
        QVERIFY(Pic().Image() == changed);
    }

    // --- run control ---

    void runAdvisesTheRangeLockFirst()
    {
        Open();
        sim().setSilent(true);
        w().btnRunTest->click();
        // The advice is shown, but the run still starts and asks the head for readings.
        QCOMPARE(sink->texts(), QStringList{kAdvice});
        QVERIFY(gbooLongStabilityTestRunning);
        QTRY_VERIFY(sim().commands().contains("N5"));
        w().btnStopLongStabilityTest->click();
        QVERIFY(!gbooLongStabilityTestRunning);
        sink->clear();
        // Turning auto range off sets the lock, after which a run starts without the advice.
        w().btnAutoRangeOff->click();
        QVERIFY(w().booRangeLocked);
        w().btnRunTest->click();
        QCOMPARE(sink->count(), 0);
    }

    void rangeButtons()
    {
        Open();
        w().btnRange3->click();
        QTRY_VERIFY(sim().commands().contains("J3"));
        // The range 3 button sends J7 and then J3, one after the other, without setting the lock.
        QCOMPARE(sim().commands().mid(sim().commands().indexOf("J7"), 2), QList<QByteArray>({"J7", "J3"}));
        QVERIFY(!w().booRangeLocked);
        w().btnAutoRangeOff->click();
        QVERIFY(w().booRangeLocked);
        w().btnRange5->click();
        QTRY_VERIFY(sim().commands().contains("J5"));
        // A range button leaves a lock that is already set in place, while auto range on clears it
        // and sends J8.
        QVERIFY(w().booRangeLocked);
        w().btnAutoRangeOn->click();
        QVERIFY(!w().booRangeLocked);
        QTRY_VERIFY(sim().commands().contains("J8"));
    }

    void delayedRunStartsAtTheFirstTick()
    {
        Open();
        w().booRangeLocked = true;
        sim().setSilent(true);
        // A one-second delay shows 1 and starts the run on the first tick, leaving 0 and a stopped
        // timer.
        w().intStartDelaySec = 1;
        w().btnRunDelayed->click();
        QCOMPARE(w().txtDelayStartCnt->text(), QString("1"));
        QVERIFY(!gbooLongStabilityTestRunning);
        QTRY_VERIFY(gbooLongStabilityTestRunning);
        QCOMPARE(w().txtDelayStartCnt->text(), QString("0"));
        QVERIFY(!w().tmrDelayStart->isActive());
    }

    void runCancelsTheCountdown()
    {
        Open();
        sim().setSilent(true);
        // The default delay of 100 s is shown, together with the advice, since the range is not
        // locked.
        w().btnRunDelayed->click();
        QCOMPARE(sink->texts(), QStringList{kAdvice});
        QCOMPARE(w().txtDelayStartCnt->text(), QString("100"));
        QVERIFY(w().tmrDelayStart->isActive());
        // Running now stops the countdown and clears its box.
        w().btnRunTest->click();
        QVERIFY(!w().tmrDelayStart->isActive());
        QCOMPARE(w().txtDelayStartCnt->text(), QString());
        QVERIFY(gbooLongStabilityTestRunning);
    }

    void printSendsTheWindowToThePrinter()
    {
        const QString pdf = PicturePrinter::PdfFallbackPath();
        // The old file is removed so a non-zero size proves this print wrote it.
        QFile::remove(pdf);
        StartFed();
        FeedAll({100, 101, 99});
        w().mnuPrint->trigger();
        QVERIFY(QFileInfo(pdf).size() > 0);
        // With no printer set up the page is saved as a file, and the user told where.
        QCOMPARE(sink->texts(), QStringList({"No printer is set up: the page was saved as the file\r" + pdf}));
        // The drawing was kept for the print only: the next clear does not bring it back.
        QVERIFY(ImageHasColour(Pic().Image(), Qt::black));
        // After printing, the trace stays on the picture, and a clear removes it for good.
        Pic().Cls();
        QVERIFY(!ImageHasColour(Pic().Image(), Qt::black));
    }

    void aboutText()
    {
        Open();
        w().mnuAbout->trigger();
        QCOMPARE(sink->count(), 1);
        // One message of five lines, joined by four carriage returns.
        QVERIFY(sink->texts().first().startsWith("Long Stability_measures the EIAJ"));
        QCOMPARE(sink->texts().first().count('\r'), 4);
    }

    void closingSendsJ8EvenWithoutATest()
    {
        Open();
        // The log is cleared first, so finding J8 proves the close sent it.
        sim().clearMessages();
        CloseWindow();
        QTRY_VERIFY(sim().messages().contains("J8\r"));
        QVERIFY(!gbooFrmz_LongStabilityIsOpen);
        QVERIFY(!gbooLongStabilityTestRunning);
        // Closing writes no setting.
        QVERIFY(WindowWrites().isEmpty());
    }

    void theMenuOpensTheWindow()
    {
        f().mnuLongTimeStability_Click();
        QVERIFY(frmz_LongStability::Instance());
        // The window is modeless, and a second menu click still leaves an instance open.
        QVERIFY(!w().isModal());
        f().mnuLongTimeStability_Click();
        QVERIFY(frmz_LongStability::Instance());
    }

    // --- layout ---

    void layout()
    {
        Open();
        // Lets layout settle before overlaps and cut-off captions are searched for.
        RunFor(20);
        QStringList found = OverlapsAndCutCaptions(&w(), {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        // The grabs are saved to the temporary directory for viewing and are not compared.
        w().grab().save(QDir::tempPath() + "/stability.png");
        w().ShowSetUpFrame();
        found = OverlapsAndCutCaptions(w().frmSetUp, {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        // The set-up frame must lie wholly inside the window.
        QVERIFY(w().rect().contains(w().frmSetUp->geometry()));
        w().grab().save(QDir::tempPath() + "/stability_setup.png");
    }
};

// Supplies main() with the QApplication the widgets and palette need.
QTEST_MAIN(TestStability)
#include "tst_stability.moc"
