// The monochromator scans end to end: the reference diode and the spectral lines through
// the simulated monochromator and power meter (virtual clock), the head under test on the
// light bench through the program's head link (wall clock), and the analysis that judges
// the head's filters against the CIE functions and finds the best-fit matrix.
#include "factory/frmMonochromatorScan.h"
#include "colour/modLoadCIE_XYZ_forMonochromator.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/TextGrid.h"
#include "platform/TimeSeam.h"
#include "sim/SimHead.h"
#include "sim/SimHeadUnderTest.h"
#include "sim/SimMonochromator.h"
#include "sim/SimOpticalPowerMeter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

using Matrix = std::array<double, 9>;
// Its inverse builds the bench head's channels in BenchHead, and the tests apply that same inverse
// to the head's response to get the filter curves they expect. Every entry differs from the
// others, so a transposed or skipped matrix gives different numbers.
constexpr Matrix kFactory{1.2, 0.1, -0.05, 0.08, 0.95, 0.02, -0.03, 0.04, 1.1};
// A unit-diagonal matrix that turns the test head's X, Y, Z into the CIE functions.
constexpr Matrix kB{1, 0.012, -0.031, -0.007, 1, 0.024, 0.018, -0.009, 1};

// Inverts a row-major 3×3 matrix by dividing its adjugate by the determinant, expanded along the
// first row. It is only called with kB and kFactory, whose determinants are about 1 and about
// 1.243, so d is never zero here.
Matrix Inverse(const Matrix& m)
{
    const double d = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
        + m[2] * (m[3] * m[7] - m[4] * m[6]);
    return {(m[4] * m[8] - m[5] * m[7]) / d, -(m[1] * m[8] - m[2] * m[7]) / d, (m[1] * m[5] - m[2] * m[4]) / d,
            -(m[3] * m[8] - m[5] * m[6]) / d, (m[0] * m[8] - m[2] * m[6]) / d, -(m[0] * m[5] - m[2] * m[3]) / d,
            (m[3] * m[7] - m[4] * m[6]) / d, -(m[0] * m[7] - m[1] * m[6]) / d, (m[0] * m[4] - m[1] * m[3]) / d};
}

// Multiplies a row-major matrix by a column vector; entries m[0..2] form the first row.
std::array<double, 3> Times(const Matrix& m, const std::array<double, 3>& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

// Rounds to the nearest whole nm, so 433.5 reads row 434 and the 12-nm shift of 350 reads 338.
// Anything outside 0..1000 gives 0 instead of indexing the table. In these tests, column 5 is X, 3
// is Y and 4 is Z.
double Cie(int column, double nm)
{
    const long n = long(std::floor(nm + 0.5));
    return n < 0 || n > 1000 ? 0 : gdouCIE_XYZ_1nm[size_t(column)][size_t(n)];
}

// The wavelengths a 4-nm scan from 350 nm measures: the 8-nm grid and the half-steps.
bool MeasuredBy4(int nm)
{
    // Of the 101 points from 350 to 750 nm, 51 lie on the 8-nm grid. Each window adds three
    // half-steps, such as 434, 442 and 450, for 60 measured wavelengths in all; referenceDiodeScan
    // checks this count plus the dark point.
    return (nm - 350) % 8 == 0 || (nm >= 430 && nm <= 454) || (nm >= 542 && nm <= 566) || (nm >= 582 && nm <= 606);
}

// Seven f1' fractions, not percentages, in the order of the grid titles that headScanAgainstTheCie
// checks.
struct ExpectedFit {
    std::array<double, 7> f1{};  // X, X2, Y, Z filters, X, Y, Z factory
};

} // namespace

// The head and the two instruments are built once in initTestCase and deleted in cleanupTestCase.
// The head under test, the message sink and the scan window are rebuilt for each case. Cleanup
// resets the window before the sink and the bench head.
class TestSpectralScan : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimMonochromator* mono = nullptr;
    SimOpticalPowerMeter* opm = nullptr;
    std::unique_ptr<SimHeadUnderTest> uut;
    std::unique_ptr<ScriptedMessageSink> sink;
    std::unique_ptr<frmMonochromatorScan> w;

    // Every setting these tests write goes into the head's in-memory settings, which init clears
    // before each case.
    MemorySettings& settings() { return head->settings(); }
    // True when neither instrument's message timer runs and no colorimeter reply is outstanding.
    // Checks made before this holds can race a reply that is still arriving.
    bool LinksIdle() const
    {
        return !w->TimerMonochromatorMsgAccum->isActive() && !w->TimerOPM_MsgAccum->isActive()
            && !gbooWaitingForClmtrReply;
    }
    // Ports 3 and 4 resolve to the two instruments' device paths through the Ports/CommN keys that
    // init writes. The wait gives both connect buttons up to 5000 virtual ms to read OK. The logs
    // are then cleared, so command checks start at the scan itself.
    void LoadHookedUp()
    {
        settings().values["Settings/gMonochromatorCommPortNo"] = "3";
        settings().values["Settings/gOPMCommPortNo"] = "4";
        w = std::make_unique<frmMonochromatorScan>();
        w->Form_Load();
        QVERIFY(TimeSeam::AdvanceUntil(
            [this] {
                return w->btnConnectMonochromatorComm->text() == "Monochr OK"
                    && w->btnConnectOPMComm->text() == "OPM OK";
            },
            5000));
        mono->clearLog();
        opm->clearLog();
    }
    // The head's link runs on the wall clock, the instruments on the virtual one.
    bool Pump(const std::function<bool()>& done, int realMs = 120000)
    {
        // Each round moves the virtual clock 50 ms and yields about 1 real ms, so both clocks'
        // events get to run. The limit is real time, 120 s by default, and the result is done()
        // after the last round.
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < realMs) {
            TimeSeam::Advance(50);
            QTest::qWait(1);
        }
        return done();
    }
    // Mode 4 is what the window shows once a scan has ended or been abandoned. The links must also
    // be idle, so no late reply lands after the check.
    bool ScanOver() { return w->MonochromatorScanMode == 4 && LinksIdle(); }
    void RunDiodeScan()
    {
        // A diode scan at the window's begin, end and step. It gets up to 600000 virtual ms and
        // must end with the diode's done text.
        w->btnRefDiodeScan->click();
        QVERIFY(TimeSeam::AdvanceUntil([this] { return ScanOver(); }, 600000));
        QCOMPARE(w->TextDone->text(), QString("Done with Ref Diode"));
    }
    // The head's response is B⁻¹ times the CIE functions; its channels are the factory
    // matrix's inverse of that. The shifted head's Y channel lies 12 nm too long.
    void BenchHead(bool shiftedY)
    {
        // Channel k is component k of F⁻¹·B⁻¹·(X, Y, Z), read from CIE columns 5, 3 and 4. With
        // shiftedY, the Y term at 500 nm reads the CIE value at 488 nm.
        const Matrix bInv = Inverse(kB);
        const Matrix fInv = Inverse(kFactory);
        auto channel = [bInv, fInv, shiftedY](int k) {
            return [bInv, fInv, shiftedY, k](double nm) {
                const std::array<double, 3> cie = {Cie(5, nm), Cie(3, shiftedY ? nm - 12 : nm), Cie(4, nm)};
                return Times(fInv, Times(bInv, cie))[size_t(k)];
            };
        };
        // Gives the bench head kFactory, so applying kFactory's inverse to its response yields B⁻¹
        // times the CIE functions.
        uut->setFactoryMatrix(kFactory);
        uut->setChannels(channel(0), channel(1), channel(2));
    }
    // f1' as the analysis finds it, worked from the bench curves over a 4-nm scan.
    ExpectedFit ExpectedTitles() const
    {
        // Curves 0, 2 and 3 are the X, Y and Z filters: 100 times the factory-inverted response.
        // Curve 1, the X2 filter, is 0.15 times q[2] below 504 nm and 0 from 504 on. Curves 4–6
        // are the raw responses.
        auto value = [this](int curve, int nm) {
            const std::array<double, 3> q = uut->response(nm);
            const Matrix inv = Inverse(kFactory);
            const std::array<double, 3> f = Times(inv, q);
            switch (curve) {
            case 0: return f[0] * 100;
            case 1: return nm < 504 ? 0.15 * q[2] : 0.0;
            case 2: return f[1] * 100;
            case 3: return f[2] * 100;
            default: return q[size_t(curve - 4)];
            }
        };
        // The CIE column each of the seven curves is judged against. The three factory curves
        // reuse columns 5, 3 and 4 from the bench head's X, Y and Z.
        const int cieOf[7] = {1, 2, 3, 4, 5, 3, 4};
        ExpectedFit out;
        for (int c = 0; c < 7; ++c) {
            std::vector<double> f, r;
            for (int nm = 350; nm <= 750; nm += 4) {
                // A point that is neither on the 8-nm grid nor a half-step takes the mean of its
                // neighbours. For example, 354 gives (350 + 358) / 2; 434, a half-step, keeps its
                // own value.
                const bool mean = (nm - 350) % 8 != 0 && !frmMonochromatorScan::IsScanWaveHalfStep(nm);
                auto at = [&](auto fn) { return mean ? (fn(nm - 4) + fn(nm + 4)) / 2 : fn(nm); };
                // A wavelength the 4-nm scan does not measure contributes 0 to the expected curve.
                // The CIE reference in the next line is averaged the same way, so both sides line
                // up point by point.
                f.push_back(at([&](int l) { return MeasuredBy4(l) ? value(c, l) : 0.0; }));
                r.push_back(at([&](int l) { return Cie(cieOf[c], l); }));
            }
            // f1' is Σ|r·sf/sr − f| / sf, which scales the reference to the curve's area first.
            // With f = {1, 3} and r = {1, 1}, the scaled r is {2, 2}, d = 2, and f1' = 0.5. A
            // curve proportional to r gives 0.
            double sf = 0, sr = 0, d = 0;
            for (size_t i = 0; i < f.size(); ++i)
                sf += f[i], sr += r[i];
            for (size_t i = 0; i < f.size(); ++i)
                d += std::fabs(r[i] * sf / sr - f[i]);
            out.f1[size_t(c)] = d / sf;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        // The head is created before the virtual clock is switched on. cleanupTestCase deletes it
        // only after switching the clock back off.
        head = new HeadOnComm1;
        TimeSeam::UseVirtualClock(true);
        mono = new SimMonochromator;
        opm = new SimOpticalPowerMeter;
        // Ties the meter's readings to the light the monochromator puts out. Both instruments must
        // start for any case to run.
        opm->setBeam(mono);
        QVERIFY(mono->start());
        QVERIFY(opm->start());
    }
    void cleanupTestCase()
    {
        delete opm;
        delete mono;
        TimeSeam::UseVirtualClock(false);
        delete head;
    }
    void init()
    {
        // Returns the head to a fresh state before each case, ahead of the instruments' restart
        // and the settings reset.
        head->reset();
        // Fresh terminals: nothing an earlier case's instruments still said is waiting.
        mono->vanish();
        opm->vanish();
        QVERIFY(mono->start());
        QVERIFY(opm->start());
        // Clears the instruments' state after the restart, so each case begins at the same
        // wavelength and shutter state.
        mono->reset();
        opm->reset();
        // Clearing the settings also drops the port paths, so they are written again at once for
        // LoadHookedUp to find.
        settings().values.clear();
        settings().values["Ports/Comm3"] = mono->devicePath();
        settings().values["Ports/Comm4"] = opm->devicePath();
        // The bench head reads the monochromator's light, so it must be rebuilt each case against
        // the freshly reset instruments.
        uut = std::make_unique<SimHeadUnderTest>(head->sim(), *mono);
        // These globals outlive the window. A serial number or a marking flag from an earlier case
        // would change titles and CIE entries.
        gstrUUT_SN.clear();
        gbooMark400_500nmZero = false;
        sink = std::make_unique<ScriptedMessageSink>();
        // Removes saved scans, so the .xls check in headScanAgainstTheCie sees only this case's
        // file.
        QDir(DataPath("Monochromator Scans")).removeRecursively();
    }
    void cleanup()
    {
        // The window goes first, while the sink and the bench head it may still call are alive.
        w.reset();
        sink.reset();
        uut.reset();
        gbooMark400_500nmZero = false;
        // Reloads the CIE table, because marking zeroes entries in it (for example, Y at 502 nm)
        // that later cases read.
        LoadCIE_XYZ_1nmTable_ForMonochromator();
        // Lets leftover timers and replies run out on the virtual clock before the link state is
        // reset.
        TimeSeam::Advance(25000);
        ResetLinkState();
    }

    void referenceDiodeScan_data()
    {
        QTest::addColumn<bool>("marking");
        QTest::newRow("marking off") << false;
        QTest::newRow("marking on") << true;
    }
    void referenceDiodeScan()
    {
        QFETCH(bool, marking);
        LoadHookedUp();
        (marking ? w->btnClr400_500nmYes : w->btnClr400_500nmNo)->click();
        // Marking takes effect when the button is clicked, before any scan: CIE Y at 502 nm
        // becomes zero only when marking.
        QCOMPARE(gdouCIE_XYZ_1nm[3][502] == 0, marking);
        RunDiodeScan();
        QCOMPARE(sink->texts(), QStringList{});
        QCOMPARE(w->MSFlexGrid->Rows(), 106);
        // Column 2's title carries the "D sn108" label.
        QCOMPARE(w->MSFlexGrid->TextMatrix(0, 2), QString("D sn108"));
        // The dark: shutter shut at 350 nm, its five readings' sum shown negated.
        const QList<QByteArray> first = mono->commands().mid(0, 5);
        QCOMPARE(first, (QList<QByteArray>{"SHUTTER C", "GRAT 1", "FILTER 1", "GOWAVE 349.800", "WAVE?"}));
        // The shown dark is negated: the five dark readings' sum appears as −0.01.
        QCOMPARE(w->TextBlackOPMInScan->text(), QString("-0.01"));
        int measured = 0;
        for (int point = 1; point <= 102; ++point) {
            // Grid row 2 is 350 nm and row 102 is 750 nm. Row 1 would be 346 nm and stays empty,
            // with a zero response.
            const int nm = 350 + 4 * (point - 2);
            const bool expected = point >= 2 && MeasuredBy4(nm);
            QCOMPARE(w->MSFlexGrid->TextMatrix(point, 1), expected ? QString::number(nm) : QString());
            if (!expected) {
                QCOMPARE(w->douRefDiodeResponse[size_t(point)], 0.0);
                continue;
            }
            ++measured;
            // With marking on, exactly these four wavelengths read zero; every other measured
            // point reads the bench light in µW.
            const bool zeroed = marking && (nm == 398 || nm == 502 || nm == 606 || nm == 710);
            const double light = zeroed ? 0 : BenchSpectrum(nm) * 1e6;
            // The stored response must match to a relative 1e-6, while the grid text is checked
            // only to within 1e-3.
            QVERIFY2(std::fabs(w->douRefDiodeResponse[size_t(point)] - light) <= 1e-6 * light,
                     qPrintable(QString::number(nm)));
            QVERIFY(std::fabs(w->MSFlexGrid->TextMatrix(point, 2).toDouble() - light) < 1e-3);
        }
        // The 60 measured wavelengths plus the dark make 61 points, and the meter is asked six
        // times at each.
        QCOMPARE(measured + 1, 61);
        QCOMPARE(int(opm->commands().count("DATA?")), 61 * 6);
        // Back at the begin with the shutter open.
        QVERIFY(mono->shutterOpen());
        QCOMPARE(mono->lightNm(), 350.0);
        QCOMPARE(mono->commands().last(), QByteArray("WAVE?"));
    }

    void spectralLineScan()
    {
        LoadHookedUp();
        w->btnRefDiodeSpectralLines->click();
        // This scan gets up to an hour of virtual time, against 600000 ms for a 4-nm diode scan.
        QVERIFY(TimeSeam::AdvanceUntil([this] { return ScanOver(); }, 3600000));
        QCOMPARE(w->TextDone->text(), QString("Done with Ref Diode"));
        QCOMPARE(sink->texts(), QStringList{});
        QCOMPARE(w->MSFlexGrid->Rows(), 501);
        QCOMPARE(w->TextStepsize->text(), QString("0.2"));
        // The moves with the shutter open, as nominal wavelengths.
        QList<double> open;
        bool shutterOpen = false;
        for (const QByteArray& c : mono->commands()) {
            if (c.startsWith("SHUTTER"))
                shutterOpen = c.endsWith('O');
            else if (c.startsWith("GOWAVE ") && shutterOpen) {
                const double sent = c.mid(7).toDouble();
                // Turns a sent move back into the nominal wavelength: +0.2 nm up to 503.8 nm sent,
                // −1.2 nm above that, rounded to 0.01. For example, sent 402.6 gives 402.8 and
                // sent 545.4 gives 544.2.
                open << std::round((sent <= 504 - 0.2 + 1e-9 ? sent + 0.2 : sent - 1.2) * 100) / 100;
            }
        }
        // Each group's first point is its dark: no grid entry; the next one 0.4 nm on is.
        const double starts[] = {402.8, 434.0, 544.2, 575.0, 613.2};
        // No open-shutter move lands 0.2 nm before a group's start, so each start really opens its
        // group.
        for (int g = 0; g < 5; ++g) {
            QVERIFY2(open.contains(starts[g]), qPrintable(QString::number(starts[g])));
            QVERIFY(!open.contains(starts[g] - 0.2));
            // The groups' wavelength columns are 4, 7, 10, 13 and 16, with the reading in the
            // column after each.
            const int col = 3 * (g + 1) + 1;
            QCOMPARE(w->MSFlexGrid->TextMatrix(0, col), QString());
            if (g != 1)  // 434.2 nm is a half-step: measured
                QCOMPARE(w->MSFlexGrid->TextMatrix(1, col), QString());
            QCOMPARE(w->MSFlexGrid->TextMatrix(2, col).toDouble(), starts[g] + 0.4);
            QVERIFY(!w->MSFlexGrid->TextMatrix(2, col + 1).isEmpty());
        }
        // Column 19 would be a sixth group's wavelength column; it stays empty.
        QCOMPARE(w->MSFlexGrid->TextMatrix(2, 19), QString());
        // Near a half-step the points follow each other 0.2 nm apart.
        QVERIFY(open.contains(434.2) && open.contains(434.4));
        // 403.2 nm is the first group's grid point, 0.4 nm after its dark at 402.8 nm. 403.0 nm is
        // skipped even though a half-step group such as 434 nm is measured at 0.2 nm spacing.
        QVERIFY(open.contains(403.2) && !open.contains(403.0));
    }

    void headScanAgainstTheCie_data()
    {
        QTest::addColumn<bool>("shiftedY");
        QTest::newRow("B head") << false;
        QTest::newRow("Y 12 nm long") << true;
    }
    void headScanAgainstTheCie()
    {
        QFETCH(bool, shiftedY);
        // The bench head must be set before the window loads, and the diode scan must run first,
        // or the head scan has no reference to divide by.
        BenchHead(shiftedY);
        LoadHookedUp();
        RunDiodeScan();
        ScriptedFileDialog dialog;
        const QString file = QDir(DataPath("Monochromator Scans")).filePath("scan");
        // The queued path answers the save dialog; the grid is then written to that path with
        // ".xls" added.
        dialog.queuePath(file);
        w->btnQColorimeterScan->click();
        // The head scan runs on the head's wall-clock link, so every wait here uses Pump, not the
        // virtual-clock-only wait.
        QVERIFY(Pump([this] { return w->MonochromatorScanMode == 2; }, 20000));
        QVERIFY(Pump([this] { return w->TextDone->text().contains("saving") && LinksIdle(); }));
        // The store has started: the four records go into the head.
        const QString stored = "Unscaled IllumA and Three Filter CIE Measurements have been stored in locations 93 94 95 96";
        // Locations 93 to 96 receive the four records. Record 94 carries "qq" at bytes 20–21, and
        // the head sees six N5 readings at each of the 61 points.
        QVERIFY(Pump([this, stored] { return sink->texts().contains(stored); }, 20000));
        QVERIFY(head->sim().userFile(93).startsWith("Unscaled Illum A"));
        QVERIFY(head->sim().userFile(94).mid(20, 2) == "qq");
        QCOMPARE(int(head->sim().commands().count("N5")), 61 * 6);

        // The filters and factory curves as laid out (the analysis rewrote them with four
        // decimals; the store's check then put the decoded records into the arrays).
        const Matrix fInv = Inverse(kFactory);
        for (int nm : {350, 434, 502, 550, 606, 702}) {
            const std::array<double, 3> q = uut->response(nm);
            const std::array<double, 3> f = Times(fInv, q);
            // Grid rows go 4 nm apart from row 2, so 434 nm is row 23 and 702 nm is row 90.
            const int row = 2 + (nm - 350) / 4;
            const auto cell = [this, row](int col) { return w->MSFlexGrid->TextMatrix(row, col).toDouble(); };
            QCOMPARE(w->MSFlexGrid->TextMatrix(row, 3), QString::number(nm));
            // The tolerances 2e-4 and 2e-2 allow for four-decimal values, the second being 100
            // times a filter value.
            QVERIFY(std::fabs(cell(16) - q[0]) < 2e-4);
            QVERIFY(std::fabs(cell(18) - q[2]) < 2e-4);
            QVERIFY(std::fabs(cell(7) - 100 * f[1]) < 2e-2);
            QVERIFY(std::fabs(cell(6) - (nm < 504 ? 0.15 * q[2] : 0.0)) < 2e-4);
        }
        const ExpectedFit fit = ExpectedTitles();
        // Each title is its prefix, then f1' in percent, then "%". The X factory prefix has two
        // spaces.
        const QList<std::pair<int, QString>> titles = {{5, "X filter "},   {6, "X2 filter "}, {7, "Y filter "},
                                                      {8, "Z filter "},   {16, "X factory  "}, {17, "Y factory "},
                                                      {18, "Z factory "}};
        for (int k = 0; k < 7; ++k) {
            const QString title = w->MSFlexGrid->TextMatrix(0, titles[k].first);
            QVERIFY2(title.startsWith(titles[k].second) && title.endsWith('%'), qPrintable(title));
            // Takes the number between the prefix and the "%" and compares it in percent within
            // 0.0051.
            const double shown = title.mid(titles[k].second.size()).chopped(1).toDouble();
            QVERIFY2(std::fabs(shown - fit.f1[size_t(k)] * 100) <= 0.0051, qPrintable(title));
        }
        QCOMPARE(w->MSFlexGrid->TextMatrix(19, 0), QString("Best Matrix:"));
        // Row 23 is 434 nm, so cell (23, 23) shows that wavelength right-aligned in four
        // characters.
        QCOMPARE(w->MSFlexGrid->TextMatrix(23, 23), QString(" 434"));
        const QPalette::ColorRole text = QPalette::Text;
        if (!shiftedY) {
            for (int k = 1; k <= 9; ++k) {
                // douBestMatrix counts from 1 while kB counts from 0. Grid rows 20–28 of column 0
                // show the same nine entries to six decimals.
                QVERIFY2(std::fabs(w->douBestMatrix[size_t(k)] - kB[size_t(k - 1)]) < 1e-12, qPrintable(QString::number(k)));
                QCOMPARE(w->MSFlexGrid->TextMatrix(19 + k, 0), QString::number(kB[size_t(k - 1)], 'f', 6));
            }
            // An exact B head gives 0.00% on all three matrixed filters, a Pass in green, and only
            // the store message.
            QCOMPARE(w->TextDone->text(), QString("Best Matrixed Filter:  0.00%,  0.00%,  0.00% Pass ..saving"));
            QCOMPARE(w->TextDone->palette().color(text), QColor(0, 255, 0));
            QCOMPARE(sink->texts(), QStringList{stored});
        } else {
            // A Y filter 12 nm long leaves a Y mismatch of at least 0.10, a No Pass in red, and
            // the grid is still saved.
            QVERIFY2(w->TextDone->text().endsWith(" No Pass ..saving"), qPrintable(w->TextDone->text()));
            QVERIFY(w->douBestMismatchY >= 0.10);
            QCOMPARE(w->TextDone->palette().color(text), QColor(255, 0, 0));
        }
        QVERIFY(w->TextDone->font().italic());
        // The grid saved all the same, the monochromator back at the begin.
        QVERIFY(QFile::exists(file + ".xls"));
        QCOMPARE(mono->lightNm(), 350.0);
        QVERIFY(mono->shutterOpen());
    }

    // A head scan whose points miss the best-fit grid (350 nm + 4 nm steps) after one that
    // found a matrix: asked first, then no matrix at all, never the earlier one, and nothing stored.
    void headScanOffTheBestGridLeavesNoMatrix()
    {
        BenchHead(false);
        LoadHookedUp();
        ScriptedFileDialog dialog;  // cancels the grid's save
        // The analysis failure this case expects three times when no best matrix can be found.
        const QString failed = "error in function DetermineBestFitCalMatrixUsingReportedValues\rzero CIE sum";
        // A diode scan, then a head scan, both by 4 nm from the begin.
        auto scanFrom = [this](const QString& begin, const QString& end) {
            w->TextBeginScan_nm->setText(begin);
            w->TextEndScan_nm->setText(end);
            w->TextStepsize->setText("4");
            w->MonochromatorScanMode = 1;
            w->BeginScan();
            QVERIFY(TimeSeam::AdvanceUntil([this] { return ScanOver(); }, 600000));
            w->btnQColorimeterScan->click();
            QVERIFY(Pump([this] { return w->MonochromatorScanMode == 2; }, 20000));
            QVERIFY2(Pump([this] {
                         const QString done = w->TextDone->text();
                         return (done.endsWith("..saving") || done == "No best matrix found") && LinksIdle();
                     }),
                     qPrintable(w->TextDone->text() + " | " + sink->texts().join(" | ")));
        };
        // 350 nm is on the best-fit grid, so this first pair finds a matrix with a unit diagonal
        // and a nonzero Y mismatch.
        scanFrom("350", "650");
        QVERIFY2(!sink->texts().contains(failed) && w->TextDone->text().endsWith("..saving"),
                 qPrintable(sink->texts().join(" | ")));
        QVERIFY(w->MSFlexGrid->TextMatrix(19, 0) == "Best Matrix:");
        QVERIFY(w->douBestMatrix[1] == 1.0 && w->douBestMismatchY > 0);

        sink->clear();
        // The question about the off-grid begin comes before the scan starts; a queued Yes lets it
        // run.
        sink->queue(vbYes);
        // 400 − 350 = 50 is not a multiple of 4, so these points miss the best-fit grid.
        scanFrom("400", "600");
        QCOMPARE(sink->texts().value(0),
                 QString("No best matrix can be found with this begin and step (350 nm + 4 nm steps). Scan anyway?"));
        QCOMPARE(sink->texts().mid(1), (QStringList{failed, failed, failed}));
        QCOMPARE(w->TextDone->text(), QString("No best matrix found"));
        // The earlier matrix, its grid rows and its mismatches are all zeroed, not kept from the
        // first pair.
        for (int k = 1; k <= 9; ++k) {
            QCOMPARE(w->douBestMatrix[size_t(k)], 0.0);
            QCOMPARE(w->MSFlexGrid->TextMatrix(19 + k, 0), QString());
        }
        QCOMPARE(w->MSFlexGrid->TextMatrix(19, 0), QString());
        QCOMPARE(w->douBestMismatchX + w->douBestMismatchY + w->douBestMismatchZ, 0.0);
        sink->clear();
        // With no matrix, the store button refuses at once. Record 93 stays as it was even after
        // 300 ms of real time for any head traffic.
        const QByteArray before = head->sim().userFile(93);
        w->btnStoreFactoryXYZfiltersInHead->click();
        QCOMPARE(sink->texts(), QStringList{"No best matrix was found for the last scan: nothing is stored."});
        QTest::qWait(300);
        QCOMPARE(head->sim().userFile(93), before);
    }

    void headScanBy20AsksAboutTheDiodeScan_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(vbYes);
        QTest::newRow("No") << int(vbNo);
    }
    void headScanBy20AsksAboutTheDiodeScan()
    {
        QFETCH(int, answer);
        BenchHead(false);
        LoadHookedUp();
        w->TextBeginScan_nm->setText("350");
        w->TextEndScan_nm->setText("750");
        w->TextStepsize->setText("20");
        sink->queue(answer);
        ScriptedFileDialog dialog;  // cancels the save
        w->btnQColorimeterScan->click();
        // A 20-nm step has no matching diode scan, so the window asks before sending anything.
        // Answering No leaves the head without a single command.
        QCOMPARE(sink->texts().value(0), QString("No reference diode scan with this begin and step. Scan anyway?"));
        if (answer == vbNo) {
            QTest::qWait(200);
            QVERIFY(head->sim().commands().isEmpty());
            return;
        }
        QVERIFY(Pump([this] { return w->MonochromatorScanMode == 2; }, 20000));
        QVERIFY(Pump([this] { return sink->texts().size() >= 2 && LinksIdle(); }));
        QList<double> moves;
        for (const QByteArray& c : mono->commands())
            if (c.startsWith("GOWAVE "))
                moves << std::round(c.mid(7).toDouble() + (c.mid(7).toDouble() < 504 ? 0.2 : -1.2));
        // Thirteen moves, counting the first point's dark and reading both at 350 nm. The head is
        // asked six times at each.
        const QList<double> expected = {350, 350, 390, 430, 450, 490, 530, 550, 590, 630, 670, 710, 750};
        QCOMPARE(moves, expected);
        QCOMPARE(int(head->sim().commands().count("N5")), 13 * 6);
        // Without a diode response every point is 0: the analysis cannot divide by it.
        QCOMPARE(sink->texts().value(1), QString("error in subroutine ScaleCIE_to_XYZ_and_PrintToMSFlexGrid\rzero sum"));
    }

    void beginScanChecks_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        // The boundaries are tried on both sides: a step of 0.01–200, a begin of 300–600 and an
        // end up to 1100 are all accepted.
        const QString stepMsg = "Stepsize must be >= 0.01 and <= 200)";
        const QString beginMsg = "Diode Cal extends from 300 to 1000nm. Scan Beginning must be >= 300 and <= 600)";
        const QString endMsg = "Diode Cal extends from 300 to 1000nm. Scan End nm is not correct";
        QTest::newRow("step 0.009") << "350" << "750" << "0.009" << stepMsg;
        QTest::newRow("step 200.5") << "350" << "750" << "200.5" << stepMsg;
        QTest::newRow("step 200") << "350" << "750" << "200" << QString();
        QTest::newRow("begin 299.9") << "299.9" << "750" << "4" << beginMsg;
        QTest::newRow("begin 300") << "300" << "750" << "4" << QString();
        QTest::newRow("begin 600") << "600" << "750" << "4" << QString();
        QTest::newRow("begin 600.1") << "600.1" << "750" << "4" << beginMsg;
        QTest::newRow("end 1100") << "350" << "1100" << "4" << QString();
        QTest::newRow("end 1100.1") << "350" << "1100.1" << "4" << endMsg;
        QTest::newRow("begin = end") << "500" << "500" << "4"
                                     << "The ending scan value must be greater than the beginning scan value.";
        QTest::newRow("step text") << "350" << "750" << "4x" << "Invalid Character in StepSize Box.";
        QTest::newRow("begin text") << "abc" << "750" << "4" << "bad number in nm Scan Start Text box";
        QTest::newRow("end empty") << "350" << "" << "4" << "bad number in nm Scan End Text box";
    }
    void beginScanChecks()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, step);
        QFETCH(QString, message);
        LoadHookedUp();
        // A sentinel that must read zero afterwards, whether the values are accepted or rejected.
        w->douRefDiodeResponse[7] = 1;
        w->TextBeginScan_nm->setText(begin);
        w->TextEndScan_nm->setText(end);
        w->TextStepsize->setText(step);
        w->MonochromatorScanMode = 1;
        w->BeginScan();
        TimeSeam::Advance(100);
        // The arrays are cleared before the checks, whatever they decide.
        QCOMPARE(w->douRefDiodeResponse[7], 0.0);
        if (message.isEmpty()) {
            QCOMPARE(sink->texts(), QStringList{});
            // An accepted scan says "Working" and starts by shutting the shutter. A rejected one
            // says "Hello" and sends nothing.
            QCOMPARE(w->TextDone->text(), QString("Working"));
            QCOMPARE(mono->commands().value(0), QByteArray("SHUTTER C"));
            return;
        }
        QCOMPARE(sink->texts(), QStringList{message});
        QCOMPARE(w->TextDone->text(), QString("Hello"));
        QVERIFY(mono->commands().isEmpty());
        // A rejected value stays in its global.
        if (message.startsWith("Stepsize"))
            QCOMPARE(gdouScanStep_nm, step.toDouble());
        if (message.contains("Beginning"))
            QCOMPARE(gdouMinScan_nm, begin.toDouble());
    }

    void stopMeasAbandonsAndALateReplyIsNotBooked()
    {
        LoadHookedUp();
        w->btnRefDiodeScan->click();
        // Waits until point 4 has a meter request out, then lets 10 ms pass so its reply can still
        // arrive after the halt.
        QVERIFY(TimeSeam::AdvanceUntil([this] { return w->lngScanPoint == 4 && w->TimerOPM_MsgAccum->isActive(); },
                                       60000));
        TimeSeam::Advance(10);
        const long readings = w->intReadingsAtThisPoint;
        const double sum = w->douOPM_Sum;
        w->btnHaltOPM_Data->click();
        QCOMPARE(w->TextDone->text(), QString("Abandoned"));
        QCOMPARE(w->MonochromatorScanMode, 4L);
        const int sent = int(opm->commands().size()) + int(mono->commands().size());
        // Five seconds later nothing has moved: the late reading is neither counted nor summed,
        // and no command has gone out.
        TimeSeam::Advance(5000);
        QCOMPARE(w->intReadingsAtThisPoint, readings);
        QCOMPARE(w->douOPM_Sum, sum);
        QCOMPARE(int(opm->commands().size()) + int(mono->commands().size()), sent);
        QCOMPARE(sink->texts(), QStringList{});
    }

    void aNewScanAbandonsTheOldOnesReply()
    {
        LoadHookedUp();
        w->btnRefDiodeScan->click();
        QVERIFY(TimeSeam::AdvanceUntil([this] { return w->lngScanPoint == 6 && w->TimerOPM_MsgAccum->isActive(); },
                                       60000));
        TimeSeam::Advance(10);  // the meter has the old scan's request; its reply is on its way
        opm->clearLog();
        w->btnRefDiodeScan->click();
        // Starting again stops the meter timer at once, so the old request's reply cannot count
        // toward the new scan.
        QVERIFY(!w->TimerOPM_MsgAccum->isActive());
        QVERIFY(TimeSeam::AdvanceUntil([this] { return ScanOver(); }, 600000));
        QCOMPARE(w->TextDone->text(), QString("Done with Ref Diode"));
        // The log was cleared before the restart, so these are the new scan's six requests per
        // point and no more.
        QCOMPARE(int(opm->commands().count("DATA?")), 61 * 6);
        // Points 2, 6, 24 and 102 are 350, 366, 438 and 750 nm, all measured and all matching the
        // bench light.
        for (int point : {2, 6, 24, 102}) {
            const double light = BenchSpectrum(350 + 4 * (point - 2)) * 1e6;
            QVERIFY(std::fabs(w->douRefDiodeResponse[size_t(point)] - light) <= 1e-6 * light);
        }
        QCOMPARE(sink->texts(), QStringList{});
    }

    void meterReplyThatIsNoNumberStopsTheScan()
    {
        LoadHookedUp();
        w->btnRefDiodeScan->click();
        QVERIFY(TimeSeam::AdvanceUntil([this] { return w->lngScanPoint == 2; }, 60000));
        opm->setFixedReply("abcdefghij");  // 12 characters with CR LF
        QVERIFY(TimeSeam::AdvanceUntil([this] { return !sink->texts().isEmpty(); }, 60000));
        // The reason first: no guess at a cause ahead of it.
        QCOMPARE(sink->texts(), QStringList{"The OPM's reply is no number: abcdefghij\r\r"
                                            "error in subroutine OPM_ReadingGotSoProcessIt."});
        // Once the non-numeric reply stops the scan, no further command reaches either instrument.
        const int sent = int(opm->commands().size()) + int(mono->commands().size());
        TimeSeam::Advance(5000);
        QCOMPARE(int(opm->commands().size()) + int(mono->commands().size()), sent);
    }

    void silentHeadEndsInTheLinksReport()
    {
        BenchHead(false);
        LoadHookedUp();
        RunDiodeScan();
        w->btnQColorimeterScan->click();
        QVERIFY(Pump([this] { return w->MonochromatorScanMode == 2; }, 20000));
        // The head goes silent only after the scan has reached mode 2. The link's report then ends
        // the scan with the point reset to 0.
        head->sim().setSilent(true);
        QVERIFY(Pump([this] { return !sink->texts().isEmpty(); }, 30000));
        QVERIFY2(sink->texts().first().contains("not responding"), qPrintable(sink->texts().first()));
        QCOMPARE(w->lngScanPoint, 0L);
    }

    void indexesBeyondTheArraysEndTheScan_data()
    {
        QTest::addColumn<bool>("head");
        QTest::addColumn<long>("point");
        QTest::addColumn<double>("nm");
        QTest::addColumn<QString>("message");
        const QString headMsg = "error in subroutine Got_QClmtr_xyY_forMonochrometerScanSoProcessIt\rscan index";
        const QString meterMsg = QStringLiteral("scan index\r\rerror in subroutine OPM_ReadingGotSoProcessIt.");
        // An index past 1000, whether from the wavelength or from the scan point, ends the scan
        // with the message. 1000 nm itself is still booked.
        QTest::newRow("head at 1001 nm") << true << 40L << 1001.0 << headMsg;
        QTest::newRow("head point 1001") << true << 1001L << 600.0 << headMsg;
        QTest::newRow("head at 1000 nm") << true << 40L << 1000.0 << QString();
        QTest::newRow("meter point 1001") << false << 1001L << 600.0 << meterMsg;
    }
    void indexesBeyondTheArraysEndTheScan()
    {
        QFETCH(bool, head);
        QFETCH(long, point);
        QFETCH(double, nm);
        QFETCH(QString, message);
        LoadHookedUp();
        // Sets the grid larger than any index tried, so only the arrays' limit can end the scan.
        w->MSFlexGrid->SetRows(1200);
        gdouMinScan_nm = 300;
        gdouMaxScan_nm = 1100;
        gdouScanStep_nm = 4;
        w->MonochromatorScanMode = head ? 2 : 1;
        w->lngScanPoint = point;
        w->douScanNow_nm = nm;
        // The current wavelength is already past the end, so a booked reading would normally
        // finish the scan here.
        w->douScanEnd_nm = 400;  // the next point would end the scan
        w->douMonochromatorSet_nm = 600;
        w->intReadingsAtThisPoint = 5;
        w->douRefDiodeResponse[40] = 1;
        ScriptedFileDialog dialog;
        if (head) {
            // A head reading placed where the link keeps its reply and handed on at cascade step
            // 42, as if the scan's request had been answered.
            gstrAccumCommMsg[0] = QByteArray("N5") + QByteArray(9, '\x40') + char(3) + "<0>";
            geResponseCascadeStep = 42;
            RunAfterGotResponseCascade();
        } else {
            // The meter's reply is given directly, with CR LF, to the handler that books it.
            w->OPM.reply = "-1.000000E-06\r\n";
            w->OPM_ReadingGotSoProcessIt();
        }
        if (message.isEmpty()) {
            // For 1000 nm the head reading is stored at index 1000.
            QCOMPARE(gdouQ_X[1000] != 0, true);
            return;
        }
        QCOMPARE(sink->texts().value(0), message);
        // A rejected index ends the scan in mode 4, and no move or query follows within the next
        // second.
        QCOMPARE(w->MonochromatorScanMode, 4L);
        TimeSeam::Advance(1000);
        QVERIFY(mono->commands().isEmpty());
    }

    void scanReadingForAClosedWindowIsDropped()
    {
        // No window is built in this case, so the same reading reaches the cascade with no scan to
        // book it. It must raise no message.
        gstrAccumCommMsg[0] = QByteArray("N5") + QByteArray(9, '\x40') + char(3) + "<0>";
        geResponseCascadeStep = 42;
        RunAfterGotResponseCascade();
        QCOMPARE(sink->texts(), QStringList{});
    }

    // The search on curves made for it: a ref column with a known best pair.
    void bestFitSearch_data()
    {
        QTest::addColumn<int>("case_");
        QTest::addColumn<double>("c1");
        QTest::addColumn<double>("c2");
        QTest::addColumn<bool>("edgeMessage");
        QTest::newRow("found inside") << 0 << 0.012 << -0.031 << false;
        QTest::newRow("ties keep the lowest i") << 1 << -0.050 << 0.003 << true;
        QTest::newRow("ties keep the lowest j") << 2 << 0.002 << -0.050 << true;
        QTest::newRow("at the edge") << 3 << 0.050 << -0.050 << true;
        QTest::newRow("no error under 50000") << 4 << -0.010 << -0.010 << false;
    }
    void bestFitSearch()
    {
        QFETCH(int, case_);
        QFETCH(double, c1);
        QFETCH(double, c2);
        QFETCH(bool, edgeMessage);
        LoadHookedUp();
        // Only CIE column 3, at the 4-nm points, is filled in, so the search is judged against Y
        // alone.
        frmMonochromatorScan::CieColumns cie{};
        NmCurve base{}, o1{}, o2{};
        for (int nm = 350; nm <= 750; nm += 4) {
            cie[3][size_t(nm)] = gdouCIE_XYZ_1nm[3][size_t(nm)];
            const double x = gdouCIE_XYZ_1nm[5][size_t(nm)], z = gdouCIE_XYZ_1nm[4][size_t(nm)];
            const double y = gdouCIE_XYZ_1nm[3][size_t(nm)];
            switch (case_) {
            // Each base is Y minus a known mix of the off-axis curves, so base + c1·o1 + c2·o2
            // returns Y at the expected pair. In case 0 that pair is +0.012 on X and −0.031 on Z.
            // A zero o1 or o2 makes every value of its coefficient fit equally, so the tie keeps
            // −0.050.
            case 0: o1[size_t(nm)] = x, o2[size_t(nm)] = z; base[size_t(nm)] = y - 0.012 * x + 0.031 * z; break;
            case 1: o2[size_t(nm)] = z; base[size_t(nm)] = y - 0.003 * z; break;
            case 2: o1[size_t(nm)] = x; base[size_t(nm)] = y - 0.002 * x; break;
            // Restoring Y would need c1 = 0.07, beyond the 0.05 limit, so the search stops at the
            // edge, 0.050, and says so.
            case 3: o1[size_t(nm)] = x; o2[size_t(nm)] = 0; base[size_t(nm)] = y - 0.07 * x; break;
            default: base[size_t(nm)] = nm == 350 ? 1e-9 + 1.0 : (nm == 354 ? -1.0 : 0.0); break;
            }
        }
        w->DetermineBestFitCalMatrixUsingReportedValues(base, o1, o2, cie, 3, 2);
        // The expected coefficient is rounded to a multiple of 0.001, the same way the search's
        // steps are produced, so the comparison can be exact.
        QCOMPARE(w->douBestFitCoeff[1], std::nearbyint(c1 * 1000) * 0.001);
        QCOMPARE(w->douBestFitCoeff[2], std::nearbyint(c2 * 1000) * 0.001);
        QCOMPARE(sink->texts(), edgeMessage ? QStringList{"One or more off axis coeff of Best Matrix exceeds 0.05"}
                                            : QStringList{});
        QCOMPARE(w->TextDone->text(), QString("Working  0"));
    }

    void zeroCieSumsStopTheAnalysis()
    {
        LoadHookedUp();
        ScriptedFileDialog dialog;
        // 600–700 nm is a range where one of the CIE sums used for f1' is zero, so the analysis
        // stops before any titles or save dialog.
        gdouMinScan_nm = 600;
        gdouMaxScan_nm = 700;
        gdouScanStep_nm = 4;
        gdouQ_X.fill(1);
        w->btnScaleAndPrint->click();
        QCOMPARE(sink->texts(),
                 QStringList{"The CIE X, X2, Y, or Z for this nm range is zero, and cannot determine f1' "});
        QCOMPARE(w->TextDone->text(), QString("Scan done, Calculating"));
        QVERIFY(dialog.asked().isEmpty());
        QCOMPARE(w->MSFlexGrid->TextMatrix(0, 5), QString());
        TimeSeam::Advance(1000);
        QVERIFY(mono->commands().isEmpty());
        // gdouQ_X is a global; refilling it with zeros keeps later cases from seeing this case's
        // ones.
        gdouQ_X.fill(0);
    }
};

QTEST_MAIN(TestSpectralScan)
#include "tst_spectralscan.moc"
