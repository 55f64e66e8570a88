// The PR-650's spectral scans: the "M5" reply's parse, the 1 nm spectrum and its peaks,
// the colour figures, and end to end against the simulated PR-650 on "Comm2" the one- and
// four-colour sequences with their graph and the scan file.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "calmake/modCommRefClmtr.h"
#include "calmake/modPR650Scan.h"
#include "colour/ModLoadXYZforPR650.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/SysInfo.h"
#include "sim/SimPR650.h"
#include "support/RefClmtrSupport.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace refclmtr;
using Spectrum = SimPR650::Spectrum;

// The reference colorimeter set-up window, which holds the scan buttons, timer, graph and save
// button.
frmCalFileMakeRefClmtrSetup& S() { return RefClmtrSetupInstance(); }

// A hump of the given height around the wavelength, on a small floor.
Spectrum Hump(double centreNm, double height)
{
    // 101 samples at 380, 384, ..., 780 nm. The Gaussian is 20 nm wide, and the 1e-4 floor keeps
    // every sample above zero. Hump(552, 0.01) peaks at index 43 with 0.0101.
    Spectrum s{};
    for (int i = 0; i < 101; ++i) {
        const double nm = 380 + 4 * i;
        s[size_t(i)] = 1e-4 + height * std::exp(-std::pow((nm - centreNm) / 20, 2));
    }
    return s;
}

// Point arrays are 1-based: point i holds f at 380 + 4(i - 1), and slot 0 stays zero.
PR650ScanPoints PointsOf(const std::function<double(double)>& f)
{
    PR650ScanPoints p{};
    for (int i = 1; i <= 101; ++i)
        p[size_t(i)] = float(f(380 + 4 * (i - 1)));
    return p;
}

// Bands of rows holding dark (text) pixels left of the graph, in its upper half: the peak
// lists printed there.
int TextLinesAtTheLeft(const QImage& img)
{
    // Only the leftmost tenth of the width and the upper half of the rows are scanned.
    const int L = int(0.1 * img.width());
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < img.height() / 2; ++y) {
        bool dark = false;
        for (int x = 0; x < L && !dark; ++x) {
            const QColor c = img.pixelColor(x, y);
            // A pixel counts as dark when each channel is below 80.
            dark = c.red() < 80 && c.green() < 80 && c.blue() < 80;
        }
        // A band is counted once, at its first dark row after a row with no dark pixel.
        bands += dark && !inBand ? 1 : 0;
        inBand = dark;
    }
    return bands;
}

// Both messages are compared verbatim, by the parse rows and by the fault slot.
const QString kNoPoints = "PR650 did not acquire 101 points, exiting routine.";
const QString kTooLong = "PR650 sent back too long a data string, exiting routine.";

} // namespace

class TestRefScan : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Started once in initTestCase and reset in init.
    SimPR650* sim = nullptr;
    std::unique_ptr<LineRecorder> lines;
    QStringList colours;   // the video colours asked, in order
    MemorySettings& store() { return head->settings(); }

    // Once hooked up with the accumulator idle, the set-up window is loaded and shown so that its
    // scan buttons and graph are live.
    void hookUp()
    {
        OpenMaker(store(), 2, kPort);
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
        QTRY_VERIFY(!gstrRefClmtrSN.isEmpty());
        QTRY_VERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
        S().Form_Load();
        S().show();
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
        sim = new SimPR650;
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        // The colour-figure, scan and golden slots read this CIE table; the golden slot overwrites
        // it and then loads it again.
        LoadCIE_XYZ_4nmTable_ForPR650();
    }
    void cleanupTestCase()
    {
        lines.reset();
        CloseMaker();
        MainForm().MSCommRefClmtr->setPortOpen(false);
        delete sim;
        delete head;
    }
    void init()
    {
        store().values.clear();
        head->reset();
        sim->reset();
        ResetLink(store(), sim->devicePath());
        // Unlike the PR-650 test, the RTS wiring here is always on.
        lines = std::make_unique<LineRecorder>([this](const SerialLineChange& c) {
            if (c.port == QLatin1String("MSCommRefClmtr") && c.line == QLatin1String("RTS"))
                sim->rtsChanged(c.on);
        });
        geVideoSource = 0;
        gbooFactoryMenusVisible = false;
        gstrStartupString = "Q-10   A00012345v01.12aA";
        colours.clear();
        // Each request to paint the calibration picture adds its detail to colours, so the
        // four-colour slot can check the order.
        SetVideoNoticeWatcher([this](const QString&, const QString& procedure, const QString& detail) {
            if (procedure == "Picture60percentOfScreenForCal")
                colours << detail;
        });
    }
    void cleanup()
    {
        // The watcher is cleared first so that closing the window and the maker adds nothing to
        // colours.
        SetVideoNoticeWatcher({});
        if (gbooFrmCalFileMakeRefClmtrSetupIsOpen)
            S().close();
        lines.reset();
        CloseMaker();
        ResetLinkState();
        MainForm().MSCommRefClmtr->setPortOpen(false);
        // 5 is the step a finished scan leaves, so a slot that stops mid-sequence does not leak
        // its step into the next one.
        gePR650ScanStep = 5;
        // oneColourScan changes the default locale, so it is put back to C here.
        QLocale::setDefault(QLocale::c());
    }

    // ---- the reply

    void parse_data()
    {
        // Each row pairs a reply with the exact message expected from the parse; an empty message
        // means the scan is accepted.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        const Spectrum s = Hump(552, 0.01);
        // A whole reply has a 17-byte header and 101 records of 17 bytes, 1734 bytes in all.
        QTest::addRow("101 records") << SimPR650::ScanReply(s) << QString();
        QTest::addRow("100 records") << SimPR650::ScanReply(s, 100) << kNoPoints;
        QTest::addRow("102 records") << SimPR650::ScanReply(s, 102) << kTooLong;
        QTest::addRow("header only") << SimPR650::ScanReply(s, 0) << kNoPoints;
        Spectrum huge = s;
        huge[50] = 1e300;
        // A single point of 1e300 must be refused rather than carried into the figures.
        QTest::addRow("too large a value") << SimPR650::ScanReply(huge) << "PR650 sent back a spectral value too large to use, exiting routine.";
        // A refused or unreadable scan is no scan of the display.
        QTest::addRow("junk") << QByteArray(1734, '\xff')
                              << "The PR-650's scan could not be read (its header: '" + QString("\\xFF").repeated(17)
                                     + "'); the scan was not used.";
        // The first two characters carry the code; "19" is refused even though the records are
        // whole.
        QTest::addRow("error code") << SimPR650::ScanReply(s).replace(0, 2, "19")
                                    << "The PR-650 reported code 19 with its scan; the scan was not used.";
        QByteArray unreadable = SimPR650::ScanReply(s);
        // The offset 17 + 3 × 17 + 6 skips the header and three records, then six characters into
        // the fourth record, whose 9-character value is replaced; the message names point 4.
        unreadable.replace(17 + 3 * 17 + 6, 9, "###.#####");
        QTest::addRow("unreadable point") << unreadable
                                          << "The PR-650's scan could not be read (point 4: '###.#####'); the scan was not used.";
    }
    void parse()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        PR650ScanPoints p{};
        // The parse returns its message and fills p, 1-based, with the points.
        QCOMPARE(ParsePR650ScanReply(reply, p), message);
        if (message.isEmpty() && reply.startsWith("00")) {
            QCOMPARE(reply.size(), 1734);
            const Spectrum s = Hump(552, 0.01);
            for (int i = 1; i <= 101; ++i)
                QVERIFY2(std::fabs(p[size_t(i)] - s[size_t(i - 1)] * 100000) <= 1e-3 * p[size_t(i)] + 1e-3, qPrintable(QString::number(i)));
        }
        // Every slot is finite, even after a refused reply.
        for (float v : p)
            QVERIFY(std::isfinite(v));
    }

    // ---- 1 nm spectrum and peaks

    void oneNanometreSpectrum()
    {
        // A cubic is followed exactly between 384 and 776 nm; the ends are straight.
        auto f = [](double nm) { const double t = (nm - 580) / 100; return 50 + 10 * t - 4 * t * t + 3 * t * t * t; };
        // The 1 nm spectrum holds 401 values, index n - 380 for 380 to 780 nm.
        const PR650Scan1nm s = MakePR650Scan1nm(PointsOf(f));
        for (int n = 384; n <= 776; ++n)
            QVERIFY2(std::fabs(s[size_t(n - 380)] - f(n)) < 1e-3, qPrintable(QString::number(n)));
        for (int m = 0; m <= 4; ++m) {
            // Indices 0 to 4 and 396 to 400 must lie on the straight line between the two end
            // points of their outer 4 nm step.
            QVERIFY(std::fabs(s[size_t(m)] - (float(f(380)) + m * (float(f(384)) - float(f(380))) / 4)) < 1e-4);
            QVERIFY(std::fabs(s[size_t(396 + m)] - (float(f(776)) + m * (float(f(780)) - float(f(776))) / 4)) < 1e-4);
        }
    }

    void peaks_data()
    {
        QTest::addColumn<int>("kind");
        // kind chooses one of the shapes in the test body; expected lists the peak wavelengths in
        // order.
        QTest::addColumn<QList<double>>("expected");
        QTest::addRow("flat") << 0 << QList<double>{};
        QTest::addRow("rising to 780") << 1 << QList<double>{};
        QTest::addRow("on a segment's last point") << 2 << QList<double>{555.5};
        QTest::addRow("two humps") << 3 << QList<double>{460, 640};
    }
    void peaks()
    {
        QFETCH(int, kind);
        QFETCH(QList<double>, expected);
        // In order: flat, rising to the red end, a parabola with its top at 555.6 nm, and two
        // Gaussian humps.
        const std::function<double(double)> shapes[] = {
            [](double) { return 1000.0; },
            [](double nm) { return 10 + (nm - 380) * 2; },
            [](double nm) { return 100000 - (nm - 555.6) * (nm - 555.6); },   // 555.5 beats 556.0
            [](double nm) { return 10 + 1000 * std::exp(-std::pow((nm - 460) / 40, 2)) + 800 * std::exp(-std::pow((nm - 640) / 40, 2)); },
        };
        // The peaks array has room for 101 wavelengths; the count returned says how many are
        // filled.
        std::array<double, 101> peaks{};
        const long count = FindPR650ScanPeaks(MakePR650Scan1nm(PointsOf(shapes[kind])), peaks);
        QCOMPARE(count, long(expected.size()));
        for (int k = 0; k < expected.size(); ++k)
            QVERIFY2(std::fabs(peaks[size_t(k)] - expected[k]) <= 0.5, qPrintable(QString::number(peaks[size_t(k)])));
        // Here the peak must equal 555.5 exactly, not merely lie within 0.5 nm of it.
        if (kind == 2)
            QCOMPARE(peaks[0], 555.5);
    }

    // A flat level of 2 at every point must give x = y = 1/3 and Y = 73041 × 2 = 146082.
    void colourFigures()
    {
        // Each column of the table sums to 1: an equal-energy spectrum sits at x = y = 1/3,
        // and its luminance figure is 73041 times the level.
        PR650ScanPoints flat{};
        for (size_t i = 1; i <= 101; ++i)
            flat[i] = 2.0f;
        const ScanColour e = PR650ScanColourFigures(flat);
        QVERIFY(std::fabs(e.x - 1.0 / 3) < 1e-5);
        QVERIFY(std::fabs(e.y - 1.0 / 3) < 1e-5);
        QVERIFY(std::fabs(e.Y - 73041.0 * 2) < 0.05);
        // Three lines of different strength. The published CIE 1931 2-degree functions at
        // 452, 552 and 612 nm, each over its own total at 380, 384, ..., 728 nm (the table's
        // rows with data): x 0.46462, y 0.38218, Y 12165.5 worked out by hand from them.
        const std::pair<int, float> lines[] = {{452, 1.0f}, {552, 2.5f}, {612, 4.0f}};
        const double published[3][3] = {{0.3300411, 0.041768, 1.764039},
                                        {0.464336, 0.9980983, 0.0073816},
                                        {0.9793314, 0.4780304, 0.00028316}};
        const double totals[3] = {26.709413436, 26.712372815, 26.713735863};
        PR650ScanPoints p{};
        double X = 0, Y = 0, Z = 0;
        for (int k = 0; k < 3; ++k) {
            const auto& [nm, level] = lines[k];
            p[size_t((nm - 380) / 4 + 1)] = level;
            // Each contribution is the published value over its column's total, times the line's
            // level.
            X += published[k][0] / totals[0] * double(level);
            Y += published[k][1] / totals[1] * double(level);
            Z += published[k][2] / totals[2] * double(level);
        }
        // The hand-worked figures are checked first, so the test's own arithmetic is pinned before
        // the program is compared with it.
        QVERIFY(std::fabs(X / (X + Y + Z) - 0.46462) < 1e-5 && std::fabs(73041.0 * Y - 12165.5) < 0.1);
        // The program's table is the published one to five decimals.
        const ScanColour c = PR650ScanColourFigures(p);
        QVERIFY2(std::fabs(c.x - X / (X + Y + Z)) < 1e-4, qPrintable(QString::number(c.x)));
        QVERIFY2(std::fabs(c.y - Y / (X + Y + Z)) < 1e-4, qPrintable(QString::number(c.y)));
        QVERIFY2(std::fabs(c.Y - 73041.0 * Y) < 1e-4 * c.Y, qPrintable(QString::number(c.Y)));
    }

    // Every table value is a multiple of 1/8, 1/16 or 1/4, which binary floats hold exactly, so
    // the written text does not depend on rounding.
    void theFileAgainstItsGolden()
    {
        // Values every format writes exactly, so the file is known line by line.
        for (size_t i = 1; i <= 101; ++i)
            for (size_t c = 1; c <= 3; ++c)
                gsinCIE_XYZ_4nm[c][i] = float((c * 1000 + i) / 8.0);
        for (size_t k = 0; k < 4; ++k)
            for (size_t i = 1; i <= 101; ++i)
                gsinPR650ScanByColour[k][i] = float(k * 1000 + i * 0.5);
        for (size_t r = 1; r <= 4; ++r) {
            gdouPR650Scan_x[r] = r / 8.0;
            gdouPR650Scan_y[r] = r / 16.0;
            gdouPR650Scan_Y[r] = r * 1000.25;
        }
        for (int n = 380; n <= 780; ++n)
            gdouPR650Scan1nm[size_t(n - 380)] = n / 4.0;
        QTemporaryDir dir;
        QVERIFY(StorePR650Scan(dir.filePath("scan.xls")));
        // The real CIE table is loaded again before anything is compared, so the later slots get
        // it back even when the file differs.
        LoadCIE_XYZ_4nmTable_ForPR650();
        QFile written(dir.filePath("scan.xls")), golden(QFINDTESTDATA("golden/pr650_scan.xls"));
        QVERIFY(written.open(QIODevice::ReadOnly) && golden.open(QIODevice::ReadOnly));
        // Byte-for-byte comparison against the golden file, line endings included.
        QCOMPARE(written.readAll(), golden.readAll());
    }

    // ---- end to end

    void oneColourScan_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        // The comma-decimal locale must not change the parse, the figures or the file.
        QTest::newRow("de_DE") << "de_DE";   // the same figures on a comma desktop
    }
    void oneColourScan()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        ScriptedMessageSink sink;
        hookUp();
        sim->setSpectrum(Hump(552, 0.01));
        S().BtnPR650_1color_SpectralScan->click();
        // The click only arms a 500 ms pause; the "M5" goes out once the timer fires.
        QVERIFY(S().TimerPauseThenSendPR650ScanCmd->isActive());
        QCOMPARE(S().TimerPauseThenSendPR650ScanCmd->interval(), 500);
        // The save button is enabled only when the scan is finished and drawn, so it is what the
        // slot waits for.
        QTRY_VERIFY_WITH_TIMEOUT(S().btnSavePR650ScanToTextFile->isEnabled(), 8000);
        QCOMPARE(sim->commands().count("M5"), 1);
        // A one-colour scan never asks for a video colour.
        QVERIFY(colours.isEmpty());   // the display keeps its colour
        QCOMPARE(gePR650ScanStep, 5L);
        QVERIFY(gbooPR650ScanLoaded);
        // Point 44 is 552 nm, the hump's top (Hump index 43), scaled by 100000.
        QVERIFY(std::fabs(gsinPR650ScanByColour[0][44] - Hump(552, 0.01)[43] * 100000) < 1);
        QCOMPARE(glngPR650ScanPeakCount, 1L);
        QCOMPARE(gdouPR650ScanPeakNm[0], 552.0);
        // The curve and the grid are on the picture.
        const QImage img = S().PictureSpectralScan->Pic().Image();
        const int L = int(0.1 * img.width()), B = int(0.1 * img.height());
        // The graph has 10 % margins and spans 400 nm in 100 steps of 4 nm, so 400 nm lies 5 steps
        // in; at a width of 1000 px this is 100 + 40 = 140.
        const int gridX = L + int(std::lround(5 * (img.width() - 2.0 * L) / 100));   // 400 nm
        bool grid = false, red = false;
        for (int y = B; y < img.height() - B; ++y) {
            // A grid line is grey 200 at that column, inside the vertical margins; the curve is
            // pure red anywhere on the image.
            grid = grid || img.pixelColor(gridX, y) == QColor(200, 200, 200);
        }
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                red = red || img.pixelColor(x, y) == QColor(255, 0, 0);
        QVERIFY(grid);
        QVERIFY(red);
        QCOMPARE(sink.count(), 0);
    }

    void fourColourScanAndItsFile()
    {
        ScriptedMessageSink sink;
        hookUp();
        // The scans are queued in the order white, red, green, blue; white's hump is higher, at
        // 0.02.
        for (double nm : {560.0, 612.0, 540.0, 452.0})
            sim->queueSpectrum(Hump(nm, nm == 560 ? 0.02 : 0.008));
        S().BtnPR650_4color_SpectralScan->click();
        // Step 2 is reached mid-sequence; the save button stays disabled until every colour is in.
        QTRY_COMPARE_WITH_TIMEOUT(gePR650ScanStep, 2L, 8000);
        QVERIFY(!S().btnSavePR650ScanToTextFile->isEnabled());
        // Drawing again mid-scan moves nothing on.
        S().btnRegraphSpectralScan->click();
        S().resize(S().width() + 20, S().height() + 20);
        QCOMPARE(gePR650ScanStep, 2L);
        QTRY_VERIFY_WITH_TIMEOUT(S().btnSavePR650ScanToTextFile->isEnabled(), 10000);
        QCOMPARE(gePR650ScanStep, 5L);
        QCOMPARE(sim->commands().count("M5"), 4);
        QCOMPARE(colours, (QStringList{"#ffffff", "#ff0000", "#00ff00", "#0000ff"}));
        const double centres[] = {560, 612, 540, 452};
        for (size_t k = 0; k < 4; ++k) {
            const auto& col = gsinPR650ScanByColour[k];
            // The search starts at slot 1, because slot 0 of the 1-based points is unused.
            const size_t top = size_t(std::max_element(col.begin() + 1, col.end()) - col.begin());
            QCOMPARE(380 + 4 * (int(top) - 1), int(centres[k]));
        }
        // Each scan's curves in its own colour: the white, red and green scans are not all
        // blue, and each peak list stands on a line of its own.
        {
            const QImage img = S().PictureSpectralScan->Pic().Image();
            const QColor white(255, 255, 255), red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
            // Pixels are counted by RGB alone, with alpha masked off.
            QMap<QRgb, int> count;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    ++count[img.pixel(x, y) & 0xFFFFFF];
            const int b = count.value(blue.rgb() & 0xFFFFFF);
            // Each of white, red and green must cover more than a third as many pixels as blue.
            for (const QColor& c : {white, red, green})
                QVERIFY2(count.value(c.rgb() & 0xFFFFFF) * 3 > b,
                         qPrintable(c.name() + " " + QString::number(count.value(c.rgb() & 0xFFFFFF)) + " blue " + QString::number(b)));
            // Four text bands are expected, one peak list per scan.
            QCOMPARE(TextLinesAtTheLeft(img), 4);
        }
        // When REFSCAN_PNG is set, the picture and the window, large and small, are saved for
        // inspection; the checks do not depend on it.
        const QString png = qEnvironmentVariable("REFSCAN_PNG");
        if (!png.isEmpty()) {
            S().PictureSpectralScan->Pic().Image().save(png + "_picture.png");
            S().grab().save(png + "_large.png");
            S().resize(40, 40);
            QCoreApplication::processEvents();
            S().grab().save(png + "_small.png");
        }
        // The file: Cancel writes nothing, a dotless name gets ".xls".
        QTemporaryDir dir;
        // The scripted dialog answers Cancel first: nothing is written and the button stays
        // enabled. Then it answers with a name without an extension, which is saved with ".xls".
        ScriptedFileDialog dialog;
        dialog.queueCancel();
        S().btnSavePR650ScanToTextFile->click();
        QVERIFY(dialog.asked().last().proposedPath.endsWith("/PR650_Scans/DefaultPR650Scan"));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(S().btnSavePR650ScanToTextFile->isEnabled());
        dialog.queuePath(dir.filePath("scan"));
        S().btnSavePR650ScanToTextFile->click();
        QFile file(dir.filePath("scan.xls"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!S().btnSavePR650ScanToTextFile->isEnabled());
        const QList<QByteArray> lines = bytes.split('\n');
        // Splitting 508 CR LF lines on LF leaves an empty last piece, 509 in all.
        QCOMPARE(lines.size(), 509);   // 508 lines, each ended by CR LF
        QVERIFY(lines.last().isEmpty());
        for (int i = 0; i < 508; ++i)
            QVERIFY(lines[i].endsWith('\r'));
        QCOMPARE(lines[0], QByteArray("\t\t\t\t\t\t\t\t\tPR-650 Scan file\r"));
        QCOMPARE(lines[1], QByteArray("\t\t\t\t\t\t\t\t\t\tWhite\tRed\tGreen\tBlue\r"));
        QCOMPARE(lines[5], QByteArray("nm\tX\tY\tZ\tnm\tWhite\tRed\tGreen\tBlue\r"));
        const QList<QByteArray> x = lines[2].chopped(1).split('\t');
        QCOMPARE(x.size(), 14);
        QCOMPARE(x[9], QByteArray("x"));
        QCOMPARE(x[10].toDouble(), gdouPR650Scan_x[1]);
        const QList<QByteArray> first = lines[6].chopped(1).split('\t');
        QCOMPARE(first.size(), 9);
        QCOMPARE(first[0], QByteArray("380"));
        QCOMPARE(first[4], QByteArray("380"));
        // The table's values are written with 7 significant digits, the 1 nm values with 15.
        QCOMPARE(first[1], QByteArray::number(gsinCIE_XYZ_4nm[1][1], 'g', 7));
        QCOMPARE(lines[106].left(4), QByteArray("780\t"));
        QCOMPARE(lines[107], "380\t" + QByteArray::number(gdouPR650Scan1nm[0], 'g', 15) + "\r");
        QCOMPARE(lines[507], "780\t" + QByteArray::number(gdouPR650Scan1nm[400], 'g', 15) + "\r");
        // A name with a dot is kept.
        dialog.queuePath(dir.filePath("scan.txt"));
        // A save disables the button, so it is enabled again for the second save.
        S().btnSavePR650ScanToTextFile->setEnabled(true);
        S().btnSavePR650ScanToTextFile->click();
        QVERIFY(QFile::exists(dir.filePath("scan.txt")));
        QCOMPARE(sink.count(), 0);
    }

    void faultsStopTheScan()
    {
        ScriptedMessageSink sink;
        hookUp();
        // Too many records over the link: its message, nothing drawn, the sequence stops.
        sim->setScanRecords(102);
        sim->setSpectrum(Hump(552, 0.01));
        S().BtnPR650_1color_SpectralScan->click();
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 8000);
        QCOMPARE(sink.texts()[0], kTooLong);
        QVERIFY(!gbooPR650ScanLoaded);
        QVERIFY(!S().btnSavePR650ScanToTextFile->isEnabled());
        RunFor(700);
        QCOMPARE(sim->commands().count("M5"), 1);
        // A scan that pauses 1.2 s at a line end is awaited whole, as the instrument may pause.
        sink.clear();
        sim->setScanRecords(101);
        sim->setSpectrum(Hump(552, 0.01));
        // The reply is split after the header and 50 records, with a 1.2 s gap before the rest.
        sim->splitNextReply(17 + 17 * 50, 1200);
        S().BtnPR650_1color_SpectralScan->click();
        QTRY_VERIFY_WITH_TIMEOUT(gbooPR650ScanLoaded, 8000);
        QCOMPARE(sink.count(), 0);
        // A scan cut after 100 records ends with its line and then silence: once the link's
        // time-out passed with no more, what came is judged, and refused.
        sim->setScanRecords(100);
        S().BtnPR650_1color_SpectralScan->click();
        // 101 line feeds are the header and 100 records; for 1.5 s afterwards the incomplete reply
        // raises no message.
        QTRY_VERIFY_WITH_TIMEOUT(gstrRefClmtrReply.count('\n') == 101, 8000);
        RunFor(1500);
        QCOMPARE(sink.count(), 0);
        // Raising the tick count to 20 per second of the link's time-out reaches the time-out
        // without waiting it out, and the partial reply is then judged.
        giRefClmtrTickCount = std::max(giRefClmtrTickCount, 20 * giRefClmtrTimeoutSec);
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 3000);
        QCOMPARE(sink.texts()[0], kNoPoints);
        QVERIFY(!gbooPR650ScanLoaded);
        QCOMPARE(sim->commands().count("M5"), 3);
        // An all-zero scan.
        sink.clear();
        sim->setScanRecords(101);
        // An all-zero spectrum parses, but has too little intensity to draw.
        sim->setSpectrum(Spectrum{});
        S().BtnPR650_1color_SpectralScan->click();
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 8000);
        QCOMPARE(sink.texts()[0], QString("Not enough spectral data intensity to graph."));
        // A red scan before any white since the window opened.
        sink.clear();
        S().close();
        S().Form_Load();
        S().show();
        // After the window is reopened, a red-step scan is parsed by hand. Without a white scan it
        // is refused, the step stays at 2, and no further scan is armed.
        gstrRefClmtrReply = SimPR650::ScanReply(Hump(612, 0.01));
        gePR650ScanStep = 2;
        S().GotPR650SpectrumNowParse();
        QCOMPARE(sink.texts(), QStringList{"Get white first to set gain of graph."});
        QCOMPARE(gePR650ScanStep, 2L);
        QVERIFY(!S().TimerPauseThenSendPR650ScanCmd->isActive());
    }
};

QTEST_MAIN(TestRefScan)
#include "tst_refscan.moc"
