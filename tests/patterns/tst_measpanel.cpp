// The test panel: the read-out of the main window's reading, the colour buttons and
// sliders on the video source and the panel's own background, the Westar boxes and the
// Chroma notice, the size toggle, caption, menus, measuring start and stop, and the
// Delta E patch test run end to end on the simulated head and Quantum Data generator,
// which share one simulated display.
#include <cerrno>

#include "link/modHeadReadings.h"
#include "link/modCommCode.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "mainwindow/frmExplaination.h"
#include "patterns/frmMeasPanel.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/AppVersion.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/MessageSink.h"
#include "sim/SimDisplay.h"
#include "sim/SimHead.h"
#include "sim/SimQuantumData.h"
#include "support/LayoutCheck.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"
#include "support/FileSizeLimit.h"

#include <QAbstractButton>
#include <QDir>
#include <QRadioButton>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
// Drives the measuring panel window through Qt Test slots, against a simulated colorimeter head
// and a simulated pattern generator. Both are coupled to one simulated display, so the colour the
// generator shows decides the XYZ the head reports. Each slot runs after init has reset the shared
// globals, the generator and the recorded colours, and cleanup closes the panel and waits until
// its instance is gone. Readings reach the panel either from the head while measuring runs, or
// through Reading, which sets the corrected xyY globals and calls the panel's print routine as the
// main window does. The Delta E checks rebuild the expected saved file on their own, with a local
// isotemperature-line interpolation for colour temperature and duv, and compare it byte for byte.
afrmMain& f() { return MainForm(); }
using Levels = std::array<int, 3>;
using Row = frmMeasPanel::DeltaE_Row;

// Title suffix of the panel opened in Delta E mode (mode 1). Tests match it with endsWith, because
// the title before it carries the version text.
const QString kDeltaE_Suffix = QStringLiteral("   VozEzizo Delta E  Display Patch Test");

// The colour of the panel's background, as a person sees it: a pixel of the colour area
// above the controls.
QColor PanelPixel(frmMeasPanel& w)
{
    // grab renders the widget as painted, so the pixel shows the background the user would see,
    // not just a palette entry.
    const QImage image = w.grab().toImage();
    // Six pixels above Frame1 and four from the left edge lies inside the coloured area, clear of
    // any control.
    return image.pixelColor(4, w.Frame1->y() - 6);
}

// The patches a run puts on the display, in order: all but 12 to 14.
QList<Levels> MeasuredPatches()
{
    // Patches run from 1 to kDeltaE_Patches (46 by patchTable), and 12 to 14 are skipped, so the
    // list has 43 entries.
    QList<Levels> out;
    for (long p = 1; p <= frmMeasPanel::kDeltaE_Patches; ++p) {
        Levels l{};
        // The return value is ignored here, because every p in this loop is in range.
        frmMeasPanel::DeltaE_PatchLevels(p, l);
        // 12 to 14 are never put on the display; the run fills them by copying 5 to 7.
        if (p < 12 || p > 14)
            out.append(l);
    }
    return out;
}

// Robertson's isotemperature lines as Wyszecki and Stiles tabulate them: mired, CIE 1960
// u, v and the slope of the line.
struct IsoLine {
    // mired is the reciprocal temperature times 1e6, (u, v) is the line's point on the locus, and
    // t is the slope used in the distance formula.
    double mired, u, v, t;
};
// Rows must stay in rising mired order, because RobertsonCctDuv only checks neighbouring rows for
// a bracket.
const IsoLine kIsoLines[] = {
    {0, 0.18006, 0.26352, -0.24341},   {10, 0.18066, 0.26589, -0.25479},  {20, 0.18133, 0.26846, -0.26876},
    {30, 0.18208, 0.27119, -0.28539},  {40, 0.18293, 0.27407, -0.30470},  {50, 0.18388, 0.27709, -0.32675},
    {60, 0.18494, 0.28021, -0.35156},  {70, 0.18611, 0.28342, -0.37915},  {80, 0.18740, 0.28668, -0.40955},
    {90, 0.18880, 0.28997, -0.44278},  {100, 0.19032, 0.29326, -0.47888}, {125, 0.19462, 0.30141, -0.58204},
    {150, 0.19962, 0.30921, -0.70471}, {175, 0.20525, 0.31647, -0.84901}, {200, 0.21142, 0.32312, -1.0182},
    {225, 0.21807, 0.32909, -1.2168},  {250, 0.22511, 0.33439, -1.4512},  {275, 0.23247, 0.33904, -1.7298},
    {300, 0.24010, 0.34308, -2.0637},  {325, 0.24792, 0.34655, -2.4681},  {350, 0.25591, 0.34951, -2.9641},
    {375, 0.26400, 0.35200, -3.5814},  {400, 0.27218, 0.35407, -4.3633},  {425, 0.28039, 0.35577, -5.3762},
    {450, 0.28863, 0.35714, -6.7262},  {475, 0.29685, 0.35823, -8.5955},  {500, 0.30505, 0.35907, -11.324},
    {525, 0.31320, 0.35968, -15.628},  {550, 0.32129, 0.36011, -23.325},  {575, 0.32931, 0.36038, -40.770},
    {600, 0.33724, 0.36051, -116.45},
};

// Colour temperature (whole kelvin, 0 when no two lines bracket the point) and duv (floored
// to four decimals) of a chromaticity, by Robertson's interpolation between the two lines
// that bracket it; duv is the point's distance from where those lines meet less the
// distance of the higher-mired line's locus point from it.
void RobertsonCctDuv(double x, double y, double* cct, double* duv)
{
    *cct = 0;
    *duv = 0;
    // Shared denominator of the xy to CIE 1960 uv conversion: u = 4x/d, v = 6y/d.
    const double d = -2 * x + 12 * y + 3;
    const double u = 4 * x / d, v = 6 * y / d;
    // Signed distance of (u, v) from an isotemperature line through (l.u, l.v), normalised by
    // sqrt(1 + t²). Its sign tells which side of the line the point lies on.
    auto distance = [&](const IsoLine& l) { return ((v - l.v) - (u - l.u) * l.t) / std::sqrt(1 + l.t * l.t); };
    // Starts at 1 so that each pass compares row j-1 with row j.
    for (size_t j = 1; j < std::size(kIsoLines); ++j) {
        const IsoLine &a = kIsoLines[j - 1], &b = kIsoLines[j];
        const double da = distance(a), db = distance(b);
        // Same sign or zero for both lines means the point is not strictly between them. A point
        // outside the table never brackets, and cct stays 0.
        if (da * db >= 0)
            continue;
        // Linear interpolation in mired by the two distances. For example, da = 0.002 and db =
        // -0.006 give a quarter of the way from a.mired to b.mired.
        const double m = a.mired + (b.mired - a.mired) * da / (da - db);
        *cct = std::floor(1e6 / m + 0.5);
        // ba and bb are the v-intercepts of the two lines (v = intercept + u·t), and dt is their
        // slope difference.
        const double ba = a.v - a.u * a.t, bb = b.v - b.u * b.t, dt = b.t - a.t;
        // (uc, vc) is where the two lines cross; both distances below are measured from that
        // point.
        const double uc = (ba - bb) / dt, vc = (ba * b.t - bb * a.t) / dt;
        // Distance from the crossing to the point, less the distance from the crossing to line b's
        // locus point: positive above the locus, negative below it.
        const double raw = std::hypot(u - uc, v - vc) - std::hypot(b.u - uc, b.v - vc);
        *duv = std::floor(raw * 10000) / 10000;
        return;
    }
}

// What the file says of a patch, worked out here from the display the head looks at.
QString ExpectedLine(long p, const QString& name, const Levels& l, const std::array<double, 3>& m)
{
    // m is the display's measured XYZ for the patch levels. A zero sum would make x and y
    // non-finite.
    const double S = m[0] + m[1] + m[2];
    // Y is taken straight from the measured Y, while x and y are the normalised chromaticity.
    const double x = m[0] / S, y = m[1] / S, Y = m[1];
    // Number shown before the patch name, restarting in each section: patch 7 gives 7, patch 11
    // gives 4, patch 15 gives 1, and patch 31 gives 17.
    const long k = p <= 7 ? p : p <= 14 ? p - 7 : p - 14;
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Fixed notation with d decimals under the US English locale, so the decimal mark is a point
    // whatever the machine's locale.
    auto fixed = [&us](double v, int d) { return us.toString(v, 'f', d); };
    // X and Z are rebuilt from x, y and Y rather than taken from m, so they match values worked
    // out from a stored xyY row.
    const double X = x * (Y / y), Z = (1 - x - y) * (Y / y);
    // For example, patch 7 at (255,255,255) with name " S-7 " starts "7- S-7 (255,255,255)".
    QString line = QStringLiteral("%1-%2(%3,%4,%5)").arg(k).arg(name).arg(l[0]).arg(l[1]).arg(l[2]);
    line += '\t' + fixed(X, 3) + '\t' + fixed(Y, 3) + '\t' + fixed(Z, 3) + "\t\t" + fixed(x, 4) + '\t' + fixed(y, 4)
            + '\t' + fixed(Y, 2) + '\t';
    double cct = 0, duv = 0;
    // cct stays 0 when no isotemperature lines bracket the point, and the range test below then
    // writes dashes.
    RobertsonCctDuv(x, y, &cct, &duv);
    // Temperature and duv are printed only for 500 < cct < 50000 and |duv| < 1; otherwise the two
    // columns read "---".
    if (cct > 500 && cct < 50000 && duv > -1 && duv < 1) {
        // duv is rounded to three decimals, e.g. 0.0031 becomes 0.003 and -0.0127 becomes -0.013.
        const double d = std::round(duv * 1000) / 1000;
        // A zero result prints as "0", as in the "on the locus" row. Otherwise the magnitude is
        // printed with three decimals and the sign is added later.
        QString ds = d == 0 ? QStringLiteral("0") : QString::number(std::fabs(d), 'f', 3);
        // Trailing zeros after the point are dropped: "0.010" becomes "0.01".
        while (ds.contains('.') && ds.endsWith('0'))
            ds.chop(1);
        // The leading zero goes, so "0.003" becomes ".003".
        if (ds.startsWith("0."))
            ds.remove(0, 1);
        // Temperature rounded to the nearest ten kelvin (6504 gives 650.4 + 0.5, floored to 650,
        // then 6500), after a space. duv follows a tab with "-" or a space in front, giving "\t
        // 6500\t .003".
        line += ' ' + QString::number(qint64(std::floor(cct / 10 + 0.5)) * 10) + '\t'
                + (d < 0 ? "-" : " ") + ds;
    } else {
        line += "---\t---";
    }
    return line;
}
} // namespace

// Test slots for the measuring panel. The simulated devices and the temp data folder live for the
// whole run and are reset per test in init.
class TestMeasPanel : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Scripted replacement for message boxes. Tests compare its recorded texts to prove that no
    // message, or one exact message, was shown.
    ScriptedMessageSink* sink = nullptr;
    // Held in a unique_ptr so that cleanupTestCase can end it after the port is disconnected and
    // before the head is deleted.
    std::unique_ptr<SimQuantumData> generator;
    // Coupled in initTestCase to the generator and the head, so the levels shown decide what the
    // head measures.
    SimDisplay display;
    // Temporary folder used as gstrBaseFilePath, so the Delta E data folder and saved files land
    // in it and go away with it.
    QTemporaryDir data;
    // Each colour the generator reports as shown, in order; fullRunOnTheGenerator compares this to
    // MeasuredPatches.
    QList<Levels> shownOnGenerator;
    // Parallel to shownOnGenerator: the Delta E button's caption at the moment each colour
    // arrived, or empty when no panel existed.
    QStringList captionsAtShown;
    SimHead& sim() { return head->sim(); }
    // Only valid while a panel exists; Instance is null once the panel is closed and deleted.
    frmMeasPanel& w() { return *frmMeasPanel::Instance(); }
    // The subfolder the panel creates under gstrBaseFilePath for Delta E results.
    QString DeltaE_Folder() { return data.path() + "/VozEzizo DeltaE Test"; }

    // Mode 2 is the plain panel and mode 1 the Delta E panel (see caption_data). The mode must be
    // set before Show, which reads it.
    frmMeasPanel& Open(long mode = 2)
    {
        geMeasPanelTestMode = mode;
        frmMeasPanel::Show();
        return w();
    }
    // Quantum Data 802 on the generator port, hooked up.
    void UseGenerator()
    {
        // Points the pattern generator's port setting at the simulated device, so that
        // OpenOnGenerator opens the simulation.
        head->settings().values[QStringLiteral("Ports/Comm%1").arg(patgen::kPort)] = generator->devicePath();
        geVideoSource = 4;
        QVERIFY(patgen::OpenOnGenerator());
        // Marks the hookup as done; ShowVideoControlStatus then ends the status line with " comm 3
        // OK" rather than " comm 3 NOT".
        gbooPatGenHookupInitialized = true;
        ShowVideoControlStatus();
    }
    // What the generator received since the last clear, once at least n bytes are in.
    QByteArray Received(int n)
    {
        // Waits until at least n bytes have arrived. The extra 60 ms lets any further bytes land
        // too, so comparing for equality also proves nothing more was sent.
        patgen::WaitForReceived(*generator, n);
        RunFor(60);
        return generator->received();
    }
    // One reading handed to the panel as the main window does, measuring stopped.
    void Reading(double x, double y, double Y, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            // The panel reads the corrected xyY globals, not the head.
            gsin_cor_x = x;
            gsin_cor_y = y;
            gsin_cor_L = Y;
            // Each stands for a reading of its own request, asked after the patch was sent.
            glngClmtrExchangeAnswered = ++glngClmtrExchangeAsked;
            NoteHeadReadingParsed();
            frmMeasPanel::Print_xyY_To_MeasPanel();
        }
    }
    // The panel open with measuring off, so only the test's readings step the test.
    frmMeasPanel& OpenQuiet(long mode)
    {
        Open(mode);
        // Stops the continuous measuring that opening starts. The 120 ms run lets any exchange
        // still in flight finish before the test feeds its own readings.
        f().TurnOffMeasurementProcess();
        RunFor(120);
        return w();
    }

private slots:
    void initTestCase()
    {
        // US English default locale, so luminance is grouped with a comma, as in "1,234.5625
        // cd/m2".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        InitColorimetryTables();
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        generator = std::make_unique<SimQuantumData>();
        QVERIFY(generator->start());
        // From here on, each colour the generator shows sets the XYZ the simulated head reports.
        display.couple(*generator, sim(), generator->shown());
        connect(generator.get(), &SimQuantumData::colourShown, this, [this](int r, int g, int b) {
            shownOnGenerator.append({r, g, b});
            // The caption is read as each colour arrives, so the list shows what the button said
            // when that patch went out.
            captionsAtShown.append(frmMeasPanel::Instance() ? w().btnBeginDeltaE_test->text() : QString());
        });
        // Set again in init, because folderThatCannotBeMade points it at a file.
        gstrBaseFilePath = data.path();
    }
    void cleanupTestCase()
    {
        // The port is closed while the generator still exists; the generator goes before the head
        // it is coupled to.
        DisconnectPatternGeneratorCommPort();
        generator.reset();
        delete sink;
        delete head;
    }
    void init()
    {
        head->reset();
        sink->clear();
        // The global state below persists between tests, so each value a test may change is put
        // back here.
        ReadyForColourReadings();
        geXYZ_AveragingType = 1;   // no low-light averaging at the readings used here
        // Diagonal matrix of 0.1 from XYZ to RGB percentages: in readout X 123 shows as "12.3%"
        // and Y 1234.5625 as "123.5%".
        gD = Mat({0.1, 0, 0, 0, 0.1, 0, 0, 0, 0.1});
        // Back to the xy chart, because readout and abChartLeavesBoxesAndLabels switch it.
        f().findChild<QRadioButton*>("opt_xyY")->click();
        if (gbooVPGCommPortOpen)
            DisconnectPatternGeneratorCommPort();
        gbooVPGCommPortOpen = false;
        gbooPatGenHookupInitialized = false;
        giVPGCommPortNo = 0;
        geVideoSource = 0;
        geChromaPattern = 0;
        // Full 0 to 255 range again after westarBoxes lowers the level count.
        giMaxVideoLevel = 256;
        gstrBaseFilePath = data.path();
        // Each test starts with no Delta E folder, so checks on its existence and on the proposed
        // file number hold.
        QDir(DeltaE_Folder()).removeRecursively();
        ShowVideoControlStatus();
        // Clears what the simulated generator received and showed, but its coupling to the display
        // stays.
        generator->reset();
        shownOnGenerator.clear();
        captionsAtShown.clear();
    }
    void cleanup()
    {
        // The fL switch belongs to the main window and would otherwise carry into later tests.
        if (gboo_fLmode)
            f().SetNits_fL_to_fL(false);
        if (frmMeasPanel::Instance())
            w().close();
        // Closing deletes the panel later, so the test waits until Instance is null.
        QTRY_VERIFY(!frmMeasPanel::Instance());
        QVERIFY(!gbooFrmMeasPanelIsOpen);
        // Closing the panel puts the test mode back to the plain panel whatever mode it was opened
        // in.
        QCOMPARE(geMeasPanelTestMode, 2L);
        f().TurnOffMeasurementProcess();
        // Lets the stopped measuring loop settle before the next test.
        RunFor(50);
    }

    // --- the read-out ---

    void readout_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<double>("X");
        QTest::addColumn<double>("Y");
        QTest::addColumn<double>("Z");
        QTest::addColumn<bool>("fL");              // the main window shows luminance in fL
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("texts");   // x, y, Y, R, G, B
        // Values the head's 3-byte number carries exactly.
        QTest::newRow("xy, thousands") << "opt_xyY" << 123.0 << 1234.5625 << 456.0 << false << QStringList{"x", "y"}
                                       << QStringList{"0.0678", "0.6807", "1,234.5625 cd/m2", "12.3%  ", "123.5%  ", "45.6%  "};
        // u' = 4X/(X+15Y+3Z): here 492 / 20009.4375 gives 0.0246.
        QTest::newRow("u'v'") << "opt_uvY" << 123.0 << 1234.5625 << 456.0 << false << QStringList{"u'", "v'"}
                              << QStringList{"0.0246", "0.5553", "1,234.5625 cd/m2", "12.3%  ", "123.5%  ", "45.6%  "};
        // x = 95/304 = 0.3125 and y = 100/304 = 0.3289, with four decimals kept below 1000 cd/m2
        // as well.
        QTest::newRow("xy, below 1000") << "opt_xyY" << 95.0 << 100.0 << 109.0 << false << QStringList{"x", "y"}
                                        << QStringList{"0.3125", "0.3289", "100.0000 cd/m2", "9.5%  ", "10.0%  ", "10.9%  "};
        // 100 cd/m2 is 100 / 3.4262591 = 29.1864 fL (1 fL is 1/pi cd per square foot).
        QTest::newRow("xy, fL") << "opt_xyY" << 95.0 << 100.0 << 109.0 << true << QStringList{"x", "y"}
                                << QStringList{"0.3125", "0.3289", "29.1864 fL", "9.5%  ", "10.0%  ", "10.9%  "};
    }
    void readout()
    {
        QFETCH(QString, chart);
        QFETCH(double, X);
        QFETCH(double, Y);
        QFETCH(double, Z);
        QFETCH(bool, fL);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, texts);
        // Set before opening, so the first reading the panel shows is already in the chosen unit.
        f().SetNits_fL_to_fL(fL);
        sim().setXYZ(X, Y, Z);
        // Opening starts measuring, so the head's reading of the set XYZ reaches the panel on its
        // own.
        Open();
        // The main window's chart choice relabels the open panel.
        f().findChild<QRadioButton*>(chart.toLatin1())->click();
        QCOMPARE(w().lbl_xu->text(), labels[0]);
        QCOMPARE(w().lbl_yv->text(), labels[1]);
        // QTRY because the reading arrives from the head asynchronously; the later boxes are
        // checked once luminance has shown.
        QTRY_COMPARE(w().txt_L->text(), texts[2]);
        QTRY_COMPARE(w().txt_x->text(), texts[0]);
        QCOMPARE(w().txt_y->text(), texts[1]);
        QCOMPARE(w().txt_R->text(), texts[3]);
        QCOMPARE(w().txt_G->text(), texts[4]);
        QCOMPARE(w().txt_B->text(), texts[5]);
        // A plain reading must bring up no message.
        QCOMPARE(sink->texts(), QStringList{});
    }

    void abChartLeavesBoxesAndLabels()
    {
        sim().setXYZ(95, 100, 109);
        Open();
        QTRY_COMPARE(w().txt_x->text(), QString("0.3125"));
        // Chart mode 2 neither relabels the boxes nor updates x and y, while luminance still
        // follows each new reading.
        f().findChild<QRadioButton*>("opt_Lab")->click();
        QCOMPARE(geCurrentCIExy_uv_ab_graph_mode, 2L);
        sim().setXYZ(123, 1234.5625, 456);
        QTRY_COMPARE(w().txt_L->text(), QString("1,234.5625 cd/m2"));
        QCOMPARE(w().txt_x->text(), QString("0.3125"));
        QCOMPARE(w().txt_y->text(), QString("0.3289"));
        QCOMPARE(w().lbl_xu->text(), QString("x"));
        QCOMPARE(w().lbl_yv->text(), QString("y"));
    }

    void readingNotFiniteShowsDashes()
    {
        OpenQuiet(2);
        // Each non-finite value turns its own box into "---", while finite y and B still show
        // normally.
        gdouRpercent = std::nan("");
        gdouGpercent = 1.0 / 0.0;
        gdouBpercent = 5;
        Reading(std::nan(""), 0.3, 1.0 / 0.0);
        QCOMPARE(w().txt_x->text(), QString("---"));
        QCOMPARE(w().txt_y->text(), QString("0.3000"));
        QCOMPARE(w().txt_L->text(), QString("---"));
        QCOMPARE(w().txt_R->text(), QString("---"));
        QCOMPARE(w().txt_G->text(), QString("---"));
        QCOMPARE(w().txt_B->text(), QString("5.0%  "));
        QCOMPARE(sink->texts(), QStringList{});
    }

    // --- measuring with the panel ---

    void measuringFollowsThePanel_data()
    {
        QTest::addColumn<bool>("measuringBefore");
        QTest::newRow("off before: started and stopped") << false;
        QTest::newRow("on before: left on") << true;
    }
    void measuringFollowsThePanel()
    {
        QFETCH(bool, measuringBefore);
        if (measuringBefore) {
            f().MeasureButtonActivated();
            // The N5 count is used as proof that the head is being polled; two are awaited so that
            // measuring is surely running before the panel opens.
            QTRY_VERIFY(CountOf(sim().commands(), "N5") >= 2);
        }
        Open();
        QVERIFY(gbooContinuousMeasure);
        // Opening the panel turns measuring on if it was off.
        QTRY_VERIFY(CountOf(sim().commands(), "N5") >= 3);
        w().btnClose->click();
        QVERIFY(!frmMeasPanel::Instance());
        // Closing restores measuring to what it was before the panel opened.
        QCOMPARE(gbooContinuousMeasure, measuringBefore);
        RunFor(200);
        // The 200 ms lets an exchange already under way finish; only the 300 ms after clearing is
        // checked for further polling.
        sim().clearMessages();
        RunFor(300);
        QCOMPARE(CountOf(sim().commands(), "N5") > 0, measuringBefore);
    }

    // --- colours ---

    void openingSendsWhiteAndShowsTheStatusLine()
    {
        UseGenerator();
        generator->clearReceived();
        Open();
        // Opening with a generator hooked up sends full white, 18 bytes with the two spaces after
        // FRGB.
        QCOMPARE(Received(18), QByteArray("FRGB  255 255 255\r"));
        QCOMPARE(w().BackColor(), QColor(Qt::white));
        QCOMPARE(PanelPixel(w()), QColor(Qt::white));
        QCOMPARE(w().txtRed->text(), QString("255"));
        QVERIFY(gstrVideoControlStatus.startsWith("Video Control: "));
        QVERIFY(gstrVideoControlStatus.endsWith(" comm 3 OK"));
        // The menu item's text is the status line itself.
        QCOMPARE(w().mnuVidGenSetup->text(), gstrVideoControlStatus);
        // A new status line reaches the open panel's menu.
        gbooPatGenHookupInitialized = false;
        ShowVideoControlStatus();
        QVERIFY(gstrVideoControlStatus.endsWith(" comm 3 NOT"));
        QCOMPARE(w().mnuVidGenSetup->text(), gstrVideoControlStatus);
    }

    // A generator that vanishes: the status line and the panel's menu drop " comm 3 OK".
    void vanishedGeneratorLeavesNoOkInTheMenu()
    {
        UseGenerator();
        // The source is changed after hookup, and the status line is rebuilt so the menu names
        // that make.
        geVideoSource = 3;
        ShowVideoControlStatus();
        Open();
        QCOMPARE(w().mnuVidGenSetup->text(), QString("Video Control: Quantum Data VG801/802 comm 3 OK"));
        // Losing the device must close the port and rebuild the status line without the OK suffix.
        generator->vanish();
        QTRY_VERIFY(!gbooVPGCommPortOpen);
        // The generator is started again because later tests need a working device.
        QVERIFY(generator->start());  // on a new terminal, for the tests that follow
        QCOMPARE(gstrVideoControlStatus, QString("Video Control: Quantum Data VG801/802"));
        QCOMPARE(w().mnuVidGenSetup->text(), QString("Video Control: Quantum Data VG801/802"));
    }

    // Each make's Disconnect button on the setup window: the open panel's menu follows.
    void disconnectButtonsRebuildTheMenu_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("Astro") << 9L << "btnDisconnectAstro" << "Astro VG848";
        QTest::newRow("Chroma") << 14L << "btnDisconnectChroma" << "Chroma VG";
        // This make's name part is empty, so the menu reads "Video Control: " followed only by the
        // suffix, or by nothing after disconnect.
        QTest::newRow("Leader") << 16L << "btnDisconnectLeader447" << "";
        QTest::newRow("Energy Master") << 18L << "btnDisconnectEnergyMaster" << "EnergyMaster524_525_527";
    }
    void disconnectButtonsRebuildTheMenu()
    {
        QFETCH(long, source);
        QFETCH(QString, button);
        QFETCH(QString, name);
        UseGenerator();
        geVideoSource = source;
        ShowVideoControlStatus();
        Open();
        QCOMPARE(w().mnuVidGenSetup->text(), "Video Control: " + name + " comm 3 OK");
        auto setup = std::make_unique<frmVidPatGenCommSetup>();
        // Form_Load is called directly because the setup window is never shown, and the disconnect
        // buttons act on the state it loads.
        setup->Form_Load();
        QAbstractButton* disconnect = setup->findChild<QAbstractButton*>(button);
        QVERIFY(disconnect);
        disconnect->click();
        QVERIFY(!gbooVPGCommPortOpen);
        QCOMPARE(w().mnuVidGenSetup->text(), "Video Control: " + name);
        // Closed only if the load left it flagged open, so no setup window carries into later
        // tests.
        if (gbooFrmVidPatGenCommSetupIsOpen)
            setup->close();
        RunFor(100);
    }

    void colourButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::newRow("black") << "btnBlack" << 0 << 0 << 0;
        QTest::newRow("red") << "btnRed" << 255 << 0 << 0;
        QTest::newRow("green") << "btnGreen" << 0 << 255 << 0;
        QTest::newRow("blue") << "btnBlue" << 0 << 0 << 255;
        QTest::newRow("grey") << "btnGrey" << 128 << 128 << 128;
        QTest::newRow("white") << "btnWhite" << 255 << 255 << 255;
    }
    void colourButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        UseGenerator();
        Open();
        // Green then red first, so every row's colour differs from the current one and the click
        // is a real change.
        w().btnGreen->click();   // a start unlike every row's colour but green's
        w().btnRed->click();
        RunFor(100);
        // Bytes from the start-up clicks are cleared, so only the tested button's output is
        // compared.
        generator->clearReceived();
        const int whiteBefore = w().scrollWhite->value();
        w().findChild<QPushButton*>(button)->click();
        const QByteArray sent = QStringLiteral("FRGB  %1 %2 %3\r").arg(r).arg(g).arg(b).toLatin1();
        // Sent once: the sliders the panel moves send nothing again.
        QCOMPARE(Received(sent.size()), sent);
        QCOMPARE(w().scrollRed->value(), r);
        QCOMPARE(w().scrollGreen->value(), g);
        QCOMPARE(w().scrollBlue->value(), b);
        // The white slider follows only when all three levels are equal; otherwise it keeps its
        // earlier value.
        QCOMPARE(w().scrollWhite->value(), r == g && g == b ? r : whiteBefore);
        QCOMPARE(w().txtRed->text() + ' ' + w().txtGreen->text() + ' ' + w().txtBlue->text(),
                 QStringLiteral("%1 %2 %3").arg(r).arg(g).arg(b));
        QCOMPARE(PanelPixel(w()), QColor(r, g, b));
        QCOMPARE(sink->texts(), QStringList{});
    }

    void slidersSendTheirColour()
    {
        UseGenerator();
        Open();
        w().btnGrey->click();
        RunFor(100);
        generator->clearReceived();
        w().scrollRed->setValue(200);
        // Only red changes; green and blue keep the grey's 128, and the white slider is not moved.
        QCOMPARE(Received(18), QByteArray("FRGB  200 128 128\r"));
        QCOMPARE(w().scrollWhite->value(), 128);
        generator->clearReceived();
        // The white slider sets all three levels to its value and sends one command with them.
        w().scrollWhite->setValue(50);
        QCOMPARE(Received(15), QByteArray("FRGB  50 50 50\r"));
        QCOMPARE(w().scrollRed->value(), 50);
        QCOMPARE(w().scrollGreen->value(), 50);
        QCOMPARE(PanelPixel(w()), QColor(50, 50, 50));
    }

    void westarBoxes_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<QStringList>("red");
        QTest::addColumn<QStringList>("grey");
        QTest::newRow("256 levels") << 256 << QStringList{"255", "0", "0"} << QStringList{"128", "128", "128"};
        QTest::newRow("64 levels") << 64 << QStringList{"63", "0", "0"} << QStringList{"32", "32", "32"};
        QTest::newRow("16 levels") << 16 << QStringList{"15", "0", "0"} << QStringList{"8", "8", "8"};
    }
    void westarBoxes()
    {
        QFETCH(int, levels);
        QFETCH(QStringList, red);
        QFETCH(QStringList, grey);
        // Source 17 with a lowered level count shows the extra level boxes and the T-drive label.
        geVideoSource = 17;
        giMaxNumberOfWestarVideoLevels = levels;
        // Makes the lowered level count take effect before the panel opens, which is when the
        // boxes are set up.
        SetMaxVideoLevel();
        Open();
        for (QWidget* box : std::initializer_list<QWidget*>{w().textRedWestar, w().textGreenWestar, w().textBlueWestar, w().lblTdrive})
            QVERIFY(box->isVisible());
        auto boxes = [this] {
            return QStringList{w().textRedWestar->text(), w().textGreenWestar->text(), w().textBlueWestar->text()};
        };
        w().btnRed->click();
        // The boxes show the 0 to 255 level rescaled to the level count: 255 becomes 63 at 64
        // levels, and 128 becomes 32; txtRed keeps 255.
        QCOMPARE(boxes(), red);
        QCOMPARE(w().txtRed->text(), QString("255"));
        w().btnGrey->click();
        QCOMPARE(boxes(), grey);
        // Another source, once the setup window has closed: the boxes go.
        geVideoSource = 4;
        // Called directly, as the setup window does when it closes, to reread the source and hide
        // the boxes.
        frmMeasPanel::InitializeTdriveTextsOnFrmMeasPanel();
        QVERIFY(!w().textRedWestar->isVisible() && !w().lblTdrive->isVisible());
        QCOMPARE(sink->texts(), QStringList{});
    }

    void chromaNotice_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<long>("pattern");
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("shownBefore");
        // "before" rows leave the notice untouched, because the notice only changes while the
        // generator's port is open.
        QTest::addColumn<QString>("expected");   // empty: hidden; "before": left as it was
        const QString limited = "Chroma Color Limited to greyscale plus RGB toggle.";
        const QString none = "No Color Adjustment for this Chroma Pattern.";
        // Source 14 with pattern 1 takes greys and pure primaries only; a mixed colour such as
        // yellow brings up the limit notice.
        QTest::newRow("yellow") << 14L << 1L << true << 255 << 255 << 0 << false << limited;
        QTest::newRow("red") << 14L << 1L << true << 255 << 0 << 0 << true << QString();
        QTest::newRow("grey") << 14L << 1L << true << 100 << 100 << 100 << true << QString();
        // Patterns 3 and 4 allow no colour change at all, so even red or grey brings up the other
        // notice.
        QTest::newRow("pattern 3, red") << 14L << 3L << true << 255 << 0 << 0 << false << none;
        QTest::newRow("pattern 4, grey") << 14L << 4L << true << 100 << 100 << 100 << false << none;
        QTest::newRow("port closed, shown") << 14L << 1L << false << 255 << 0 << 0 << true << "before";
        QTest::newRow("port closed, hidden") << 14L << 3L << false << 255 << 255 << 0 << false << "before";
        QTest::newRow("another make") << 4L << 1L << true << 255 << 255 << 0 << true << QString();
        QTest::newRow("manual, no port") << 1L << 3L << false << 255 << 255 << 0 << true << QString();
    }
    void chromaNotice()
    {
        QFETCH(long, source);
        QFETCH(long, pattern);
        QFETCH(bool, portOpen);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(bool, shownBefore);
        QFETCH(QString, expected);
        Open();
        // A marker text and visibility are set first, so untouched rows can be told from changed
        // ones.
        w().TextChromaMeasPanelMsg->setText("before");
        w().TextChromaMeasPanelMsg->setVisible(shownBefore);
        geVideoSource = source;
        geChromaPattern = pattern;
        gbooVPGCommPortOpen = portOpen;
        frmMeasPanel::SetColorOfMeasPanel(r, g, b);
        // Cleared at once, so the following checks and later tests do not see an open port that
        // does not exist.
        gbooVPGCommPortOpen = false;
        if (expected == "before") {
            QCOMPARE(w().TextChromaMeasPanelMsg->isVisible(), shownBefore);
            QCOMPARE(w().TextChromaMeasPanelMsg->text(), QString("before"));
        } else {
            QCOMPARE(w().TextChromaMeasPanelMsg->isVisible(), !expected.isEmpty());
            if (!expected.isEmpty())
                QCOMPARE(w().TextChromaMeasPanelMsg->text(), expected);
        }
        // The panel takes the colour in every row, whatever happens to the notice.
        QCOMPARE(PanelPixel(w()), QColor(r, g, b));
    }

    // --- the window ---

    void sizeToggle()
    {
        Open();
        const QSize small = w().size();
        QCOMPARE(QSize(w().intSmallPanelWidth, w().intSmallPanelHeight), small);
        // Frame1 holds the controls and must stay horizontally centred in either size.
        const auto centred = [this] { return w().Frame1->x() == (w().width() - w().Frame1->width()) / 2; };
        QVERIFY(centred());
        w().btn->click();
        // The large panel is 1.5 times the small size in each direction, rounded to whole pixels.
        QCOMPARE(w().size(), QSize(qRound(small.width() * 1.5), qRound(small.height() * 1.5)));
        QCOMPARE(w().btn->text(), QString("Small Panel"));
        QVERIFY(w().booLargePanel);
        QVERIFY(centred());
        w().btn->click();
        QCOMPARE(w().size(), small);
        QCOMPARE(w().btn->text(), QString("Large Panel"));
        QVERIFY(centred());
        // A maximised window is made normal first, then switched.
        w().showMaximized();
        QTRY_VERIFY(w().isMaximized());
        // The switch takes a maximised window back to normal before resizing, so the size is
        // awaited with QTRY.
        w().btn->click();
        QVERIFY(!w().isMaximized());
        QTRY_COMPARE(w().size(), QSize(qRound(small.width() * 1.5), qRound(small.height() * 1.5)));
        QVERIFY(centred());
    }

    void caption_data()
    {
        QTest::addColumn<long>("mode");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("deltaE_Button");
        QTest::newRow("Delta E panel") << 1L << kDeltaE_Suffix << true;
        QTest::newRow("plain panel") << 2L << QString() << false;
        // Mode 0 shows the Delta E button but no title suffix; only mode 1 gets both.
        QTest::newRow("other mode") << 0L << QString() << true;
    }
    void caption()
    {
        QFETCH(long, mode);
        QFETCH(QString, suffix);
        QFETCH(bool, deltaE_Button);
        Open(mode);
        QCOMPARE(w().windowTitle(), "Test Panel  v " + AppVersionText() + suffix);
        QCOMPARE(w().btnBeginDeltaE_test->isVisible(), deltaE_Button);
        // The button caption starts the same in every mode.
        QCOMPARE(w().btnBeginDeltaE_test->text(), QString("Delta E Test"));
    }

    void mainWindowMenusOpenThePanel()
    {
        f().mnuVozEzizo_DeltaE_LCD_Test->trigger();
        // The menu opens the panel modeless, with the Delta E title.
        QVERIFY(frmMeasPanel::Instance() && w().isVisible() && !w().isModal());
        QVERIFY(w().windowTitle().endsWith(kDeltaE_Suffix));
        frmMeasPanel* first = &w();
        // Shown again while open: the same window comes to the front.
        f().mnuSimpleTestPanel->trigger();
        // A second menu opening reuses the existing panel and does not make a new one.
        QCOMPARE(frmMeasPanel::Instance(), first);
        w().close();
        QCOMPARE(geMeasPanelTestMode, 2L);
        f().mnuSimpleTestPanel->trigger();
        // After closing, the plain panel's menu opens a window without the suffix, because closing
        // reset the mode to 2.
        QCOMPARE(w().windowTitle(), "Test Panel  v " + AppVersionText());
    }

    void modalOpener()
    {
        bool modal = false, open = false;
        // The callback runs once the next modal window is up; it records the state then and closes
        // the window, which lets ShowModal return.
        OnNextModal([&](QWidget* shown) {
            modal = shown->isModal();
            // While modal, the open flag and the single instance must both point at the window
            // shown.
            open = gbooFrmMeasPanelIsOpen && frmMeasPanel::Instance() == shown;
            shown->close();
        });
        frmMeasPanel::ShowModal();
        QVERIFY(modal && open);
        // Closing the modal panel deletes it too.
        QVERIFY(!frmMeasPanel::Instance());
        // A panel open modeless turns modal for the window that asks.
        Open();
        OnNextModal([&](QWidget* shown) {
            modal = shown->isModal();
            shown->close();
        });
        modal = false;
        frmMeasPanel::ShowModal();
        // The modeless panel is made modal in place, and closing it ends the instance.
        QVERIFY(modal);
        QVERIFY(!frmMeasPanel::Instance());
    }

    void videoControlMenuOpensTheSetupWindow()
    {
        Open();
        QString shownClass;
        OnNextModal([&](QWidget* shown) {
            shownClass = shown->metaObject()->className();
            shown->close();
        });
        w().mnuVidGenSetup->trigger();
        QCOMPARE(shownClass, QString("frmVidPatGenCommSetup"));
        // Opening the setup window leaves the panel in place.
        QVERIFY(frmMeasPanel::Instance());
    }

    void explanationMenuShowsTopic8()
    {
        Open(1);
        // Cleared first, so the check below proves the menu set the topic.
        geExplainationText = 0;
        QString title;
        OnNextModal([&](QWidget* shown) {
            title = shown->metaObject()->className();
            shown->close();
        });
        w().mnuVistaDeltaE_TestExplained->trigger();
        QCOMPARE(title, QString("frmExplaination"));
        QCOMPARE(geExplainationText, long(ExplainVozEzizoDeltaE));
    }

    void layout_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<long>("source");
        QTest::newRow("small") << false << 17L;
        QTest::newRow("large") << true << 0L;
    }
    void layout()
    {
        QFETCH(bool, large);
        QFETCH(long, source);
        geVideoSource = source;
        Open(1);
        // The longest notice and the longest caption are set, so the overlap check covers the
        // worst texts.
        w().TextChromaMeasPanelMsg->setText("Chroma Color Limited to greyscale plus RGB toggle.");
        w().TextChromaMeasPanelMsg->show();
        w().btnBeginDeltaE_test->setText("15 Stop Test");
        if (large)
            w().btn->click();
        // No control may overlap another or cut off its caption.
        QCOMPARE(OverlapsAndCutCaptions(&w(), {}), QStringList{});
        // The picture is saved to the temp folder for looking at by eye; nothing checks it.
        w().grab().save(QDir::tempPath() + (large ? "/measpanel_large.png" : "/measpanel_small.png"));
    }

    // --- the Delta E patch test ---

    void patchTable()
    {
        // Names carry padding spaces as they stand, and the file lines include them.
        QCOMPARE(frmMeasPanel::DeltaE_PatchName(1), QString(" S-1 "));
        QCOMPARE(frmMeasPanel::DeltaE_PatchName(14), QString(" I-7 "));
        QCOMPARE(frmMeasPanel::DeltaE_PatchName(15), QString("grey1"));
        QCOMPARE(frmMeasPanel::DeltaE_PatchName(46), QString("cyan4"));
        // Patch numbers outside 1 to 46 give an empty name, and levels return false.
        QCOMPARE(frmMeasPanel::DeltaE_PatchName(0), QString());
        QCOMPARE(frmMeasPanel::DeltaE_PatchName(47), QString());
        Levels l{};
        QVERIFY(!frmMeasPanel::DeltaE_PatchLevels(0, l) && !frmMeasPanel::DeltaE_PatchLevels(47, l));
        // The copied patches are the colours of 5 to 7.
        for (long p = 12; p <= 14; ++p) {
            Levels a{}, b{};
            QVERIFY(frmMeasPanel::DeltaE_PatchLevels(p, a) && frmMeasPanel::DeltaE_PatchLevels(p - 7, b));
            QCOMPARE(a, b);
        }
    }

    void patchLine_data()
    {
        QTest::addColumn<long>("patch");
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("line");
        // D65: 6504 K rounds to 6500, duv a little above 0.003.
        QTest::newRow("D65 white") << 7L << Row{255, 255, 255, 0.3127, 0.329, 100}
                                  << "7- S-7 (255,255,255)\t95.046\t100.000\t108.906\t\t0.3127\t0.3290\t100.00\t 6500\t .003";
        // Patch 15 begins the third section, so its number is 1; the point lies below the locus
        // and duv is negative.
        QTest::newRow("below the locus") << 15L << Row{32, 32, 32, 0.325, 0.31, 1.5}
                                        << "1-grey1(32,32,32)\t1.573\t1.500\t1.766\t\t0.3250\t0.3100\t1.50\t 5910\t-.013";
        // Above 1000 the numbers carry no group separator, and a duv that rounds to zero prints as
        // " 0".
        QTest::newRow("on the locus, thousands") << 11L << Row{128, 192, 192, 0.4476, 0.4075, 1234.5678}
            << "4- I-4 (128,192,192)\t1356.055\t1234.568\t438.991\t\t0.4476\t0.4075\t1234.57\t 2860\t 0";
        // This red lies outside the table's span, so no lines bracket it and both columns are
        // dashes.
        QTest::newRow("no temperature") << 23L << Row{128, 0, 0, 0.64, 0.33, 21.26}
                                       << "9-red1(128,0,0)\t41.232\t21.260\t1.933\t\t0.6400\t0.3300\t21.26\t---\t---";
        // With y zero the line still prints zeros for XYZ, and the temperature columns are dashes.
        QTest::newRow("y zero") << 31L << Row{0, 0, 128, 0.2, 0, 0}
                               << "17-blue1(0,0,128)\t0.000\t0.000\t0.000\t\t0.2000\t0.0000\t0.00\t---\t---";
    }
    void patchLine()
    {
        QFETCH(long, patch);
        QFETCH(Row, row);
        QFETCH(QString, line);
        QCOMPARE(frmMeasPanel::DeltaE_PatchLine(patch, row), line);
    }

    void fullRunOnTheGenerator()
    {
        ScriptedFileDialog dialogs;
        // The first save of a run proposes number 0000 in the Delta E folder; the queued answer
        // accepts that path.
        const QString file = DeltaE_Folder() + "/VozEzizo_DeltaE_Data0000.xls";
        dialogs.queuePath(file);
        UseGenerator();
        Open(1);
        RunFor(100);
        shownOnGenerator.clear();
        captionsAtShown.clear();
        w().btnBeginDeltaE_test->click();
        QCOMPARE(w().btnBeginDeltaE_test->text(), QString("Stop Test"));
        // The run ends by asking where to save, so the dialog is awaited; up to 120 s allows 43
        // measured patches.
        QTRY_VERIFY_WITH_TIMEOUT(!dialogs.asked().isEmpty(), 120000);
        // After the last patch the counter sits at 47, one past the table.
        QCOMPARE(w().lngDeltaE_PatchNo, 47L);
        QCOMPARE(w().btnBeginDeltaE_test->text(), QString("Delta E Test"));
        QCOMPARE(dialogs.asked().first().proposedPath, file);
        QCOMPARE(dialogs.asked().first().filter, QString("Tab Delimited Excel Text Files (*.xls*)"));

        // 43 patches in order, never 12 to 14, each captioned with its number.
        QCOMPARE(shownOnGenerator, MeasuredPatches());
        // Index 11 is patch 15, because 12 to 14 are never shown.
        QCOMPARE(captionsAtShown.size(), 43);
        // The first patch is shown before any is recorded, so its caption has no number yet.
        QCOMPARE(captionsAtShown.first(), QString("Stop Test"));
        QCOMPARE(captionsAtShown.at(1), QString("2 Stop Test"));
        QCOMPARE(captionsAtShown.at(11), QString("15 Stop Test"));
        QCOMPARE(captionsAtShown.last(), QString("46 Stop Test"));

        // The file, byte for byte, from what the display shows for each patch.
        QString expected = "\tRaw\tRaw\tRaw\tTo calculate delta E, the XYZ Data can be inserted into a spreadsheet. "
                           "See Q-Colorimeter Meas Panel Menu for soruce.\r\n"
                           "Color\tX\tY\tZ\t\tx\ty\tY\tdeg K\tduv\r\n";
        QStringList lines;
        for (long p = 1; p <= frmMeasPanel::kDeltaE_Patches; ++p) {
            Levels l{};
            frmMeasPanel::DeltaE_PatchLevels(p, l);
            // The three sections start at patches 1, 8 and 15, and the later two have a blank line
            // before them.
            if (p == 1)
                expected += "Stand-Alone LCD Data\r\n";
            if (p == 8)
                expected += "\r\nIntegrated LCD Data\r\n";
            if (p == 15)
                expected += "\r\nLCD Data\r\n";
            // Each expected line comes from the display's own XYZ for the patch levels, not from
            // what the panel recorded.
            const QString line = ExpectedLine(p, frmMeasPanel::DeltaE_PatchName(p), l, display.measuredXYZ(l[0], l[1], l[2]));
            lines << line;
            expected += line + "\r\n";
        }
        const QByteArray bytes = ReadFileBytes(file);
        QCOMPARE(QString::fromLatin1(bytes), expected);
        QVERIFY(lines.first().startsWith("1- S-1 (192,80,80)\t"));
        QVERIFY(lines.at(6).endsWith("\t 6500\t .003"));   // the D65 white
        for (int k = 4; k <= 6; ++k)
            QCOMPARE(lines.at(k + 7).section('\t', 1), lines.at(k).section('\t', 1));

        // A second save proposes the next number and appends a whole block.
        dialogs.queuePath(file);
        // The same data saved again to the same path: the proposed number goes up to 0001, and the
        // file gains a second identical block.
        w().Save_gdou_RGBxyY_ForDeltaE_test_ToTextFile();
        QCOMPARE(dialogs.asked().last().proposedPath, DeltaE_Folder() + "/VozEzizo_DeltaE_Data0001.xls");
        QCOMPARE(ReadFileBytes(file), bytes + bytes);
        // Later readings do nothing until a new start.
        const int shown = shownOnGenerator.size();
        // Readings still arrive while measuring runs, but a finished run must not step on or send
        // anything.
        RunFor(400);
        QCOMPARE(shownOnGenerator.size(), shown);
        QCOMPARE(w().lngDeltaE_PatchNo, 47L);
        QCOMPARE(sink->texts(), QStringList{});
    }

    void pcScreenOnlyThePanelShowsPatches()
    {
        ScriptedFileDialog dialogs;
        Open(1);
        w().btnBeginDeltaE_test->click();
        // Without a generator the patches appear on the panel only; patch 3's level is
        // (96,192,96).
        QTRY_VERIFY_WITH_TIMEOUT(w().lngDeltaE_PatchNo == 3, 20000);
        QCOMPARE(PanelPixel(w()), QColor(96, 192, 96));
        QCOMPARE(w().btnBeginDeltaE_test->text(), QString("3 Stop Test"));
        // Stopping saves nothing; the display keeps the last patch.
        w().btnBeginDeltaE_test->click();
        // A stop sets the counter to 0 and saves nothing.
        QCOMPARE(w().lngDeltaE_PatchNo, 0L);
        QCOMPARE(w().btnBeginDeltaE_test->text(), QString("Delta E Test"));
        RunFor(300);
        QCOMPARE(PanelPixel(w()), QColor(96, 192, 96));
        QVERIFY(dialogs.asked().isEmpty());
        QVERIFY(!QDir(DeltaE_Folder()).exists());
        // No generator was hooked up, so it received nothing.
        QCOMPARE(generator->received(), QByteArray());
        QCOMPARE(sink->texts(), QStringList{});
    }

    void startFromTheMenu()
    {
        OpenQuiet(2);
        QVERIFY(!w().btnBeginDeltaE_test->isVisible());
        // The menu switches the open plain panel into Delta E mode and starts the test at patch 1
        // at once.
        w().mnuVozEzizoLCDTest->trigger();
        QVERIFY(w().windowTitle().endsWith(kDeltaE_Suffix));
        QVERIFY(w().btnBeginDeltaE_test->isVisible());
        QCOMPARE(w().lngDeltaE_PatchNo, 1L);
        QCOMPARE(w().BackColor(), QColor(192, 80, 80));
        // The caption keeps its text until the first patch is recorded.
        Reading(0.3, 0.3, 10, 5);
        QCOMPARE(w().btnBeginDeltaE_test->text(), QString("Delta E Test"));
        // Pressed meanwhile, the button stops the test.
        w().btnBeginDeltaE_test->click();
        QCOMPARE(w().lngDeltaE_PatchNo, 0L);
        // A stopped test ignores readings, so six more leave the counter at 0.
        Reading(0.3, 0.3, 10, 6);
        QCOMPARE(w().lngDeltaE_PatchNo, 0L);
        QCOMPARE(w().btnBeginDeltaE_test->text(), QString("Delta E Test"));
    }

    void finishedRunFirstPressResets()
    {
        OpenQuiet(1);
        w().btnBlack->click();
        // A counter of 47 stands for a finished run.
        w().lngDeltaE_PatchNo = 47;
        // The first press after a finished run only resets: counter 0, caption restored, colour
        // left as it was.
        w().btnBeginDeltaE_test->click();
        QCOMPARE(w().lngDeltaE_PatchNo, 0L);
        QCOMPARE(w().btnBeginDeltaE_test->text(), QString("Delta E Test"));
        QCOMPARE(w().BackColor(), QColor(0, 0, 0));
        // The next press starts a new run at patch 1 with its colour.
        w().btnBeginDeltaE_test->click();
        QCOMPARE(w().lngDeltaE_PatchNo, 1L);
        QCOMPARE(w().btnBeginDeltaE_test->text(), QString("Stop Test"));
        QCOMPARE(w().BackColor(), QColor(192, 80, 80));
    }

    void stepsRecordCopyAndCaption()
    {
        OpenQuiet(1);
        w().btnBeginDeltaE_test->click();
        // A slider moved during a patch: its level is what the patch records.
        w().scrollRed->setValue(10);
        // Five readings keep patch 1; the sixth below records it.
        Reading(0.31, 0.32, 50, 5);
        QCOMPARE(w().lngDeltaE_PatchNo, 1L);
        Reading(0.3125, 0.3250, 50.5);
        // The row holds the sixth reading's own x, y and Y, not an average of the six.
        QCOMPARE(w().gdou_RGBxyY_ForDeltaE_test[1], (Row{10, 80, 80, 0.3125, 0.325, 50.5}));
        QCOMPARE(w().lngDeltaE_PatchNo, 2L);
        QCOMPARE(w().btnBeginDeltaE_test->text(), QString("2 Stop Test"));
        // Patch 2 is now shown and captioned with its number.
        QCOMPARE(w().BackColor(), QColor(192, 192, 80));
        // After patch 11 the copies of 5 to 7 go to 12 to 14, and 15 is sent.
        for (long p = 5; p <= 7; ++p)
            w().gdou_RGBxyY_ForDeltaE_test[p] = Row{double(p), 1, 2, 0.1 * p, 0.2, 3};
        w().lngDeltaE_PatchNo = 11;
        // Six readings record patch 11; the test then copies 5 to 7 and goes straight to 15.
        Reading(0.3, 0.3, 1, 6);
        QCOMPARE(w().lngDeltaE_PatchNo, 15L);
        for (long p = 12; p <= 14; ++p)
            QCOMPARE(w().gdou_RGBxyY_ForDeltaE_test[p], w().gdou_RGBxyY_ForDeltaE_test[p - 7]);
        QCOMPARE(w().btnBeginDeltaE_test->text(), QString("15 Stop Test"));
        // (32,32,32) is patch 15's level (see the "below the locus" row).
        QCOMPARE(w().BackColor(), QColor(32, 32, 32));
    }

    // --- the file ---

    void savingRules_data()
    {
        QTest::addColumn<QString>("chosen");    // relative to the data folder; empty: Cancel
        QTest::addColumn<QString>("written");   // relative; empty: nothing
        QTest::newRow("cancel") << QString() << QString();
        QTest::newRow("no dot") << "VozEzizo DeltaE Test/mine" << "VozEzizo DeltaE Test/mine.xls";
        QTest::newRow("dot in the name") << "VozEzizo DeltaE Test/mine.txt" << "VozEzizo DeltaE Test/mine.txt";
        // A dot only in a folder name does not count as an extension, so .xls is still added.
        QTest::newRow("dot in a folder only") << "a.folder/mine" << "a.folder/mine.xls";
    }
    void savingRules()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        // Made for the "dot in a folder only" row, whose chosen path lies in that folder.
        QVERIFY(QDir(data.path()).mkpath("a.folder"));
        ScriptedFileDialog dialogs;
        if (chosen.isEmpty())
            dialogs.queueCancel();
        else
            dialogs.queuePath(data.path() + '/' + chosen);
        OpenQuiet(1);
        w().Save_gdou_RGBxyY_ForDeltaE_test_ToTextFile();
        QCOMPARE(dialogs.asked().size(), 1);
        // The Delta E folder is made before the dialog, so it exists even after Cancel.
        QVERIFY(QDir(DeltaE_Folder()).exists());
        QCOMPARE(sink->texts(), QStringList{});
        if (written.isEmpty()) {
            QCOMPARE(QDir(DeltaE_Folder()).entryList(QDir::Files), QStringList{});
            return;
        }
        const QByteArray bytes = ReadFileBytes(data.path() + '/' + written);
        QVERIFY(bytes.startsWith("\tRaw\tRaw\tRaw\t"));
        // 2 header lines, 1 for the first section, 2 each for the other two, and 46 patch lines
        // make 53 line ends.
        QCOMPARE(bytes.count("\r\n"), 53);
        // When .xls is added, no file is left under the exact name chosen.
        QVERIFY(!QFile::exists(data.path() + '/' + chosen) || chosen == written);
    }

    // The data folder's name taken by a file: the folder's path and reason are said, and the
    // results are offered for another place, where they are written whole.
    void folderThatCannotBeMade()
    {
        ScriptedFileDialog dialogs;
        const QString elsewhere = data.path() + "/elsewhere.xls";
        dialogs.queuePath(elsewhere);
        OpenQuiet(1);
        QVERIFY(WriteFileBytes(data.path() + "/plain file", "x"));
        // The base path is a file, so the Delta E folder cannot be made under it; the system's
        // reason is ENOTDIR.
        gstrBaseFilePath = data.path() + "/plain file";
        w().Save_gdou_RGBxyY_ForDeltaE_test_ToTextFile();
        QCOMPARE(sink->texts(), QStringList{"Save_gdou_RGBxyY_ForDeltaE_test_ToTextFile\r" +
                                            WriteFailureText("The folder", data.path() + "/plain file/VozEzizo DeltaE Test",
                                                             // the system's words, in the desktop's language
                                                             qt_error_string(ENOTDIR))});
        QCOMPARE(dialogs.asked().size(), 1);
        // The block is written to the chosen place whole, even though the folder failed.
        QCOMPARE(ReadFileBytes(elsewhere), w().DeltaE_FileBlock().toLocal8Bit());
        // The file standing in the folder's place stays as it was.
        QCOMPARE(ReadFileBytes(data.path() + "/plain file"), QByteArray("x"));
    }

    void fileThatCannotBeWritten()
    {
        ScriptedFileDialog dialogs;
        OpenQuiet(1);
        // A folder where the file should be: nothing can be written there.
        QVERIFY(QDir(data.path()).mkpath("VozEzizo DeltaE Test/taken.xls"));
        dialogs.queuePath(DeltaE_Folder() + "/taken.xls");
        // The second dialog, offered after the failure, is cancelled, which ends the save.
        dialogs.queueCancel();
        w().Save_gdou_RGBxyY_ForDeltaE_test_ToTextFile();
        // Said, and the dialog offered again for another place.
        QCOMPARE(dialogs.asked().size(), 2);
        QCOMPARE(dialogs.asked()[1].proposedPath, DeltaE_Folder() + "/taken.xls");
        QCOMPARE(sink->count(), 1);
        // The message starts with the routine's name and the path; the system's reason follows and
        // is not compared.
        QVERIFY2(sink->texts()[0].startsWith("error in subroutine StoreDeltaE_Data\r" +
                                             WriteFailureText("The Delta E data", DeltaE_Folder() + "/taken.xls", "")),
                 qPrintable(sink->texts()[0]));
        // The folder in the way is left as it was.
        QVERIFY(QFileInfo(DeltaE_Folder() + "/taken.xls").isDir());
    }

    void earlierDataKeptWhole()
    {
        // An earlier file of the user's: the new block goes after its last byte.
        const QString file = DeltaE_Folder() + "/old.xls";
        QVERIFY(QDir(data.path()).mkpath("VozEzizo DeltaE Test"));
        QVERIFY(WriteFileBytes(file, "earlier data\r\n"));
        OpenQuiet(1);
        w().StoreDeltaE_Data(file);
        const QByteArray bytes = ReadFileBytes(file);
        QVERIFY(bytes.startsWith("earlier data\r\n\tRaw\tRaw\tRaw\t"));
        // "earlier data\r\n" is 14 bytes, so everything from byte 14 on must be the new block.
        QCOMPARE(bytes.mid(14), w().DeltaE_FileBlock().toLatin1());
    }

    void aFullDiskLeavesTheEarlierDataWhole()
    {
        const QString file = DeltaE_Folder() + "/full.xls";
        QVERIFY(QDir(data.path()).mkpath("VozEzizo DeltaE Test"));
        QVERIFY(WriteFileBytes(file, "earlier data\r\n"));
        OpenQuiet(1);
        {
            // Room for part of the block only.
            FileSizeLimit full(14 + 100);
            w().StoreDeltaE_Data(file);
        }
        QCOMPARE(sink->texts(), QStringList{"error in subroutine StoreDeltaE_Data\r" +
                                            WriteFailureText("The Delta E data", file, FileSizeLimit::Reason())});
        // A failed write must leave no partial block; the file keeps only the earlier 14 bytes.
        QCOMPARE(ReadFileBytes(file), QByteArray("earlier data\r\n"));
        // With room the block follows whole.
        w().StoreDeltaE_Data(file);
        QCOMPARE(ReadFileBytes(file).mid(14), w().DeltaE_FileBlock().toLatin1());
    }
};

// Makes the application object and runs every private slot in order, with init and cleanup around
// each.
QTEST_MAIN(TestMeasPanel)
#include "tst_measpanel.moc"
