// The QC statistics report: product groups of the rows shown, the page of a group (specs
// of its first row, means, sigmas, Cpk, uniformity, headings), paging, the bands drawn on
// an image, printing, the report of the last test and the Cpk help text.
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "platform/PrintDialog.h"
#include "platform/Printer.h"
#include "qc/QcDataBase.h"
#include "qc/QcParts.h"
#include "qc/QcReport.h"
#include "qc/QcReportGraph.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/frmStatisticalControl.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>
#include <limits>
#include <numeric>
#include <QSqlError>

namespace {
// A row as the test window records it; points given in measuring order.
struct Row {
    // The defaults put every row into the one group of model "Q" and ext "A1". Tests change only
    // the fields that matter to them.
    QString date = "2017-03-01", model = "Q", sn = "S1", ext = "A1", xyuv = "x", opr = "Op1";
    // Chromaticity spec (xs, ys) with tolerance tol in the same units, and luminance spec Ls with
    // tolerance LtolPct percent of it. With the defaults the limits are 0.3027..0.3227 for x,
    // 0.319..0.339 for y and 90..110 for L, because 100 ± 10 % of 100 is 90 and 110.
    double xs = 0.3127, ys = 0.329, tol = 0.01, Ls = 100, LtolPct = 10;
    // By default the row has one point lying exactly on the spec. The k-th entry of each list is
    // the k-th point measured, not the k-th stored column.
    QList<double> x{0.3127}, y{0.329}, L{100};
    double unifSpec = 200;   // 20 %
    QVariant points;         // No_Points; the count of x when null
};

// Writes the rows to the database at path on a connection of its own, all inside one transaction.
// On any failed step QVERIFY marks the test failed and returns from this helper only, so the
// caller goes on.
void Write(const QString& path, const QList<Row>& rows)
{
    // The table must exist before the connection attaches, because the test's init removes the
    // file before every test.
    QVERIFY(QcDataBase::EnsureTable(path));
    QcDataBase db("report-writer");
    QVERIFY(db.Attach(path));
    QVERIFY(db.Begin());
    for (const Row& r : rows) {
        QVariantList v;
        // The values follow the column order InsertRow takes. No_Points is the size of x unless
        // the Row sets points, so a test can store a count that disagrees with the points actually
        // written.
        v << r.date << r.model << r.sn << r.ext << "+" << r.xyuv << r.xs << r.ys << r.tol << r.Ls << r.LtolPct << r.opr
          << "Sh1" << "00012" << "ok" << (r.points.isNull() ? QVariant(int(r.x.size())) : r.points);
        // The list holds three slots (x, y, L) for each of nine point numbers. Slots of points the
        // row does not measure stay null.
        QVariantList points(27);
        for (int k = 0; k < r.x.size(); ++k) {
            // kQcMeasuringOrder maps the k-th point measured to its point number p, and that point
            // goes to slots 3(p−1) to 3(p−1)+2. For example, p = 3 puts x at 6, y at 7 and L at 8.
            const int p = kQcMeasuringOrder[size_t(k)];
            // Chromaticities are stored as whole ten-thousandths, so 0.3127 is stored as 3127. The
            // product is rounded because 0.3127 × 10000 in double may not come out as an exact
            // integer.
            points[3 * (p - 1)] = std::round(r.x[k] * 10000);
            points[3 * (p - 1) + 1] = std::round(r.y[k] * 10000);
            points[3 * (p - 1) + 2] = r.L[k];
        }
        // Then the uniformity spec of the row follows, and after it two more fixed values.
        v << points << r.unifSpec << 125 << "W1";
        QVERIFY(db.InsertRow(v));
    }
    QVERIFY(db.Commit());
}

// Mean and n - 1 sigma worked plainly.
std::pair<double, double> MeanSigma(const QList<double>& v)
{
    // Works in two passes: first the mean, then the sum of squared deviations about it. Example:
    // for {1, 3} the mean is 2, q is 2 and sigma is √(2/1) ≈ 1.414.
    double s = 0;
    for (double d : v)
        s += d;
    // An empty list would divide 0 by 0, but every caller here passes at least one value.
    const double mean = s / v.size();
    double q = 0;
    for (double d : v)
        q += (d - mean) * (d - mean);
    // A single value gives sigma 0 instead of a division by n − 1 = 0.
    return {mean, v.size() > 1 ? std::sqrt(q / (v.size() - 1)) : 0.0};
}

// The sum of `count` copies of each value, worked exactly in integers and rounded once.
double ExactSumOfCopies(const QList<std::pair<double, qint64>>& values)
{
    // The lowest binary exponent over all the values. Every mantissa is shifted up to it, so the
    // values add as integers on one common scale.
    int lowest = std::numeric_limits<int>::max();
    QList<std::pair<qint64, int>> parts;   // integer mantissa and exponent of each value
    for (const auto& [v, count] : values) {
        int e = 0;
        // frexp splits v into f in [0.5, 1) times 2^e. Scaling f by 2^53 gives an integer, since a
        // double's mantissa has 53 bits. Example: 0.5 gives f = 0.5 and e = 0, so the mantissa is
        // 2^52 and the exponent −53. Zero gives mantissa 0.
        const double f = std::frexp(v, &e);
        parts << std::pair{qint64(std::ldexp(f, 53)), e - 53};
        lowest = std::min(lowest, e - 53);
    }
    // The total is kept in 128 bits. Each term is a mantissa below 2^53, times its count, shifted
    // by its distance from the lowest exponent, and the sum stays exact while it fits.
    __int128 total = 0;
    for (qsizetype i = 0; i < parts.size(); ++i)
        total += __int128(parts[i].first) * values[i].second << (parts[i].second - lowest);
    // Rounded to 53 bits, ties to even.
    int shift = 0;
    // Finds the smallest right shift that brings the total under 2^53, the widest mantissa a
    // double holds.
    while ((total >> shift) >= (__int128(1) << 53))
        ++shift;
    // m keeps the top 53 bits, and the bits shifted out decide the rounding.
    __int128 m = total >> shift;
    if (shift > 0) {
        // rest is what was dropped and half is the weight of the first dropped bit. The code
        // rounds up when rest exceeds half, or when it equals half and m is odd (ties to even).
        // Example: shift 2 with low bits 10 gives rest = half = 2, so an odd m goes up by one.
        const __int128 rest = total & ((__int128(1) << shift) - 1), half = __int128(1) << (shift - 1);
        if (rest > half || (rest == half && (m & 1)))
            ++m;
    }
    // If rounding carries m up to 2^53, the double is still exact because that power of two is
    // representable.
    return std::ldexp(double(qint64(m)), shift + lowest);
}

// Rows written by one statement: n one-point rows of model "Q" ext "A1", x 0.3127, L 100,
// y from yOf(i) in ten-thousandths (an SQL expression of i = 1..n).
void WriteMany(const QString& path, int n, const QString& yOf)
{
    // Same preconditions as Write: the table is ensured first, then attached on the shared
    // connection name.
    QVERIFY(QcDataBase::EnsureTable(path));
    QcDataBase db("report-writer");
    QVERIFY(db.Attach(path));
    // The recursive CTE counts i from 1 to n, and one INSERT ... SELECT writes all n rows in a
    // single statement. Each row is distinct through its SN 'S' || i, holds one point with xu1 =
    // 3127 and L1 = 100, and gets yv1 from the caller's expression of i.
    const QString sql =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO \"Table1\" (\"Date\", \"Model\", \"SN\", \"ModelExt\", \"OK\", \"xyuv\", "
                       "\"xu_spec\", \"yv_spec\", \"xyuv_tol\", \"L_spec\", \"L_tol %\", \"Opr\", \"Shift\", "
                       "\"Q_SN\", \"Deletion_Note\", \"No_Points\", \"xu1\", \"yv1\", \"L1\", \"Y_unif_spec\") "
                       "SELECT '2017-03-01', 'Q', 'S' || i, 'A1', '+', 'x', 0.3127, 0.329, 0.01, 100, 10, 'Op1', "
                       "'Sh1', '00012', 'ok', 1, 3127, %2, 100, 200 FROM n")
            .arg(n)
            .arg(yOf);
    // The statement runs on the attached connection. The SQL error text goes into the failure
    // message so a bad yOf expression shows its cause.
    QSqlQuery q(db.Db());
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    QVERIFY(db.Checkpoint());
}

// QString::number formats in the C locale, with a '.' mark and no grouping, the way the report's
// expected texts are written under the test's en_US default.
QString F(double v, int decimals) { return QString::number(v, 'f', decimals); }

// A page from rows in memory, both passes, its run charts laid out for a 1000 x 700
// picture on screen.
QcReportPage PageOf(const QList<Row>& rows)
{
    // feed builds a reader with its own cursor *i. Each call fills one QcReportRow from the next
    // Row and returns false once the rows run out. The page reads the rows twice, so each pass
    // gets a fresh cursor (i, then j).
    auto feed = [&rows](int* i) {
        return [&rows, i](QcReportRow& r) {
            if (*i >= rows.size())
                return false;
            const Row& s = rows[(*i)++];
            // Clearing the whole row first stops points of a longer previous row from staying in a
            // shorter one.
            r = {};
            r.date = s.date, r.model = s.model, r.sn = s.sn, r.modelExt = s.ext, r.xyuv = s.xyuv;
            r.xuSpec = s.xs, r.yvSpec = s.ys, r.tol = s.tol, r.lSpec = s.Ls, r.lTolPct = s.LtolPct;
            r.yUnifSpec = s.unifSpec;
            r.noPoints = int(s.x.size());
            for (int k = 0; k < s.x.size(); ++k) {
                const int p = kQcMeasuringOrder[size_t(k)];
                // Unlike Write's zero-based slots, the row's arrays are indexed by the point
                // number itself. The same ×10000 rounding applies, so the page sees what the
                // database would hold.
                r.xu[size_t(p)] = std::round(s.x[k] * 10000);
                r.yv[size_t(p)] = std::round(s.y[k] * 10000);
                r.L[size_t(p)] = s.L[k];
            }
            return true;
        };
    };
    // The first pass is told the total point count and the row count up front.
    qint64 points = 0;
    for (const Row& r : rows)
        points += r.x.size();
    QcReportPage page;
    int i = 0, j = 0, failed = 0;
    page.FirstPassRows(feed(&i), points, rows.size());
    // Gives each slot's run-chart left edge and width in pixels. The geometry is worked on a 15000
    // × 10500 plane, which is the 1000 × 700 picture at 15 units a pixel, and is divided back by
    // 15. The L band scales by DY and the chromatic bands by Dchroma. false is the screen layout,
    // true the printer's.
    const auto geometry = [&page](int slot, double* left, double* width) {
        const double D = page.KindOfSlot(slot) == kQcBandL ? page.DY : page.Dchroma;
        const QcBandGeometry g =
            QcBandGeometry::Of(15000, 10500, QcBandEntryFont(15000), false, slot, page.BandCount(), page.Bins(), D);
        *left = g.RunLeft() / 15;
        *width = g.RunWidth() / 15;
    };
    // The second pass must follow the first, because the geometry above needs the band count, bins
    // and D that the first pass set.
    page.SecondPassRows(feed(&j), geometry, &failed);
    return page;
}

// n points whose x and y deviations (tolerance units) are given by f(i).
QList<Row> Spread(int n, const std::function<double(int)>& f, const QString& xyuv = "x")
{
    // One Row carries the spec and tolerances. Its point lists are emptied and refilled nine at a
    // time.
    Row r;
    r.xyuv = xyuv;
    r.x.clear(), r.y.clear(), r.L.clear();
    QList<Row> rows;
    for (int i = 0; i < n; ++i) {
        // A deviation f(i) in tolerance units moves x, y and L alike. For L the tolerance is Ls ×
        // LtolPct / 100 = 10, so f = 0.5 gives x 0.3177, y 0.334 and L 105.
        r.x << r.xs + f(i) * r.tol;
        r.y << r.ys + f(i) * r.tol;
        r.L << r.Ls + f(i) * r.Ls * r.LtolPct / 100;
        // A row is flushed at nine points, the most a row stores, or at the last point. For
        // example, n = 20 gives rows of 9, 9 and 2 points.
        if (r.x.size() == 9 || i == n - 1) {
            rows << r;
            r.x.clear(), r.y.clear(), r.L.clear();
        }
    }
    return rows;
}

// Dark means a gray level below 100 of 255, which covers black lines and text.
bool Dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 100; }
// Red means a strong red with little green. Blue is not tested.
bool Red(const QImage& img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    return c.red() > 200 && c.green() < 80;
}
// Darkest pixel within +-1 row of y, so a line's rounding never misses it.
bool DarkNear(const QImage& img, int x, double y)
{
    // Looks at the three rows around the rounded y, at one column.
    for (int d = -1; d <= 1; ++d)
        if (Dark(img, x, int(std::lround(y)) + d))
            return true;
    return false;
}
bool DarkIn(const QImage& img, int x0, int x1, int y0, int y1)
{
    // Both ranges are inclusive.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (Dark(img, x, y))
                return true;
    return false;
}
} // namespace

// Each test builds its own window over a database file in a temporary directory that all tests
// share. head is made once for the whole class and reset before every test.
class TestQcReport : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Its path becomes gstrBaseFilePath in init, so the window finds its database and template
    // directory under it.
    QTemporaryDir root;
    // Owned here, so cleanup and the tests can destroy the window before its database file is
    // moved or removed.
    std::unique_ptr<frmStatisticalControl> win;
    frmStatisticalControl& w() { return *win; }
    // The database file the window reads, under the base path that init sets.
    QString Live() { return QcLiveDataBasePath(); }

    // Any earlier window is destroyed first. Form_Load runs before sizing and showing. The 1000 ×
    // 700 size matches the picture geometry the image tests work out.
    void Open()
    {
        win = std::make_unique<frmStatisticalControl>();
        w().Form_Load();
        w().resize(1000, 700);
        w().show();
    }
    // Draw Graphs on the rows written.
    void Report(const QList<Row>& rows)
    {
        Write(Live(), rows);
        Open();
        w().btnGraph->click();
    }

private slots:
    void initTestCase()
    {
        // An en_US default makes headings read "3/1/17" and numbers use a '.' mark. Tests that
        // change the locale restore it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Made once and deleted in cleanupTestCase, after the last window is gone.
        head = new HeadOnComm1;
    }
    void cleanupTestCase()
    {
        // The window is destroyed before head is deleted.
        win.reset();
        delete head;
    }
    void init()
    {
        // The globals the window reads are reset for every test, because tests change them and
        // main runs the class three times.
        head->reset();
        gstrBaseFilePath = root.path();
        // The template directory must exist under the base path before a window opens.
        QDir().mkpath(root.path() + "/DataBase/Template");
        // Every test starts with no database file.
        QFile::remove(Live());
        gbooPrintOneReportFromMeasureWindow = false;
        gintMultiSpecQty = 3;
        // Zero decimals for luminance values. The locale test sets 1.
        gintDispPrecisionVal = 0;
    }
    // The window is destroyed before the next init removes its file.
    void cleanup() { win.reset(); }

    void aRowOfOnePoint()
    {
        ScriptedMessageSink sink;
        Row r;
        // One point off the spec: x +0.0003, y +0.0001 and L +1.
        r.x = {0.3130}, r.y = {0.3291}, r.L = {101};
        Report({r});
        QCOMPARE(sink.count(), 0);
        const QcReportPage& p = w().ShownPage();
        QCOMPARE(p.n, 1);
        QCOMPARE(p.Heading(), QString("QC Report 3/1/17"));
        QCOMPARE(p.title, QString("Model: Q ext:  A1"));
        QCOMPARE(p.sn, QString("S1"));
        // One point has no spread, so its uniformity is 0.0 %, within the 20 % spec.
        QCOMPARE(p.UniformityText(), QString("Unif = 0.0% OK"));
        for (int slot = 1; slot <= 3; ++slot) {
            const QStringList t = QcBandTexts(p, slot);
            // With one point the sigma shows as 0.0000 and the Cpk line stays blank.
            QCOMPARE(t[2], QString("  sigma 0.0000"));
            QCOMPARE(t[3], QString("  "));
        }
        // The page keeps a sigma of 0.000001 rather than zero for a single point, yet its text
        // rounds to 0.0000.
        QCOMPARE(p.band[kQcBandX].sigma, 0.000001);
        QCOMPARE(p.band[kQcBandL].sigma, 0.000001);
        // Band 1's five lines: title, average to three decimals, sigma to four, an empty Cpk line
        // and an empty last line.
        QCOMPARE(QcBandTexts(p, 1), QStringList({"            x", "  Ave. 0.313", "  sigma 0.0000", "  ", "  "}));
        // The luminance average takes no decimals at precision 0, and ends in two spaces.
        QCOMPARE(QcBandTexts(p, 3)[1], QString("  Ave. 101  "));
        // The uniformity text is the last line of the L band.
        QCOMPARE(QcBandTexts(p, 3)[4], QString("  Unif = 0.0% OK"));
        QVERIFY(w().pic_xu->isVisible());
        // With one group there is no page to go to, so both paging buttons are disabled.
        QVERIFY(!w().btnPrevGraph->isEnabled());
        QVERIFY(!w().btnNextGraph->isEnabled());
    }

    void aKnownSetOnEachSideOfTheSpec()
    {
        ScriptedMessageSink sink;
        Row r;
        // The x mean is 0.314, above 0.3127, so its Cpk uses the upper limit: (0.3227 − 0.314) /
        // (3 × 0.003162) ≈ 0.917.
        r.x = {0.3100, 0.3120, 0.3140, 0.3160, 0.3180};   // mean above the spec
        // The y mean is 0.327, below 0.329, so its Cpk uses the lower limit: (0.327 − 0.319) / (3
        // × 0.001581) ≈ 1.687.
        r.y = {0.3250, 0.3260, 0.3270, 0.3280, 0.3290};   // below
        // The L mean is 104, so its Cpk is (110 − 104) / (3 × 3.162) ≈ 0.632. The expected
        // uniformity of 8.0 % equals (108 − 100) / 100, under the 20 % spec.
        r.L = {100, 102, 104, 106, 108};
        Report({r});
        const QcReportPage& p = w().ShownPage();
        QCOMPARE(p.n, 5);
        const auto [mx, sx] = MeanSigma(r.x);
        const auto [my, sy] = MeanSigma(r.y);
        const auto [mL, sL] = MeanSigma(r.L);
        // qFuzzyCompare allows for the page summing in another order than MeanSigma.
        QVERIFY(qFuzzyCompare(p.band[kQcBandX].mean, mx));
        QVERIFY(qFuzzyCompare(p.band[kQcBandX].sigma, sx));
        QVERIFY(qFuzzyCompare(p.band[kQcBandY].sigma, sy));
        QVERIFY(qFuzzyCompare(p.band[kQcBandL].sigma, sL));
        // Cpk here is the distance from the mean to the nearer limit, over three sigma.
        const double cpkX = (0.3127 + 0.01 - mx) / (3 * sx);
        const double cpkY = (my - (0.329 - 0.01)) / (3 * sy);
        const double cpkL = (100 + 10 - mL) / (3 * sL);
        QCOMPARE(QcBandTexts(p, 1),
                 QStringList({"            x", "  Ave. " + F(mx, 3), "  sigma " + F(sx, 4), "  Cpk = " + F(cpkX, 3), "  "}));
        QCOMPARE(QcBandTexts(p, 2)[3], "  Cpk = " + F(cpkY, 3));
        QCOMPARE(QcBandTexts(p, 3)[3], "  Cpk = " + F(cpkL, 3));
        QCOMPARE(QcBandTexts(p, 3)[4], QString("  Unif = 8.0% OK"));
        // Values at the band's lines, in the order spec, upper, lower: 0.3127 ± 0.01 to three
        // decimals.
        QCOMPARE(QcBandLineValues(p, 1), QStringList({"0.313", "0.323", "0.303"}));
        // L lines at 100 ± 10, with one decimal shown.
        QCOMPARE(QcBandLineValues(p, 3), QStringList({"100.0", "110.0", "90.0"}));
    }

    // A luminance of a thousand and more is written as every other number of the page is:
    // the desktop's decimal mark and no group mark (not "Ave. 2,144.4").
    void aMeanOfAThousandAndMoreIsUngrouped_data()
    {
        // One row per locale. The expected texts differ only in the decimal mark, and none has a
        // group mark.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mean");
        QTest::addColumn<QStringList>("lines");
        // The L limits are 2150 ± 10 %, that is 2365 and 1935.
        QTest::newRow("C") << "C" << "  Ave. 2144.4  " << QStringList{"2150.0", "2365.0", "1935.0"};
        QTest::newRow("en_US") << "en_US" << "  Ave. 2144.4  " << QStringList{"2150.0", "2365.0", "1935.0"};
        QTest::newRow("de_DE") << "de_DE" << "  Ave. 2144,4  " << QStringList{"2150,0", "2365,0", "1935,0"};
        QTest::newRow("fr_FR") << "fr_FR" << "  Ave. 2144,4  " << QStringList{"2150,0", "2365,0", "1935,0"};
    }
    void aMeanOfAThousandAndMoreIsUngrouped()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mean);
        QFETCH(QStringList, lines);
        // The guard restores en_US even when a QCOMPARE returns early.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
        QLocale::setDefault(QLocale(locale));
        // L values of 2100.2 and 2188.6 lie above 50, so they show one decimal.
        gintDispPrecisionVal = 1;   // one decimal above 50
        ScriptedMessageSink sink;
        Row a, b;
        a.Ls = b.Ls = 2150;
        a.L = {2100.2};
        // The two rows make one group with L spec 2150. The mean is (2100.2 + 2188.6) / 2 =
        // 2144.4.
        b.L = {2188.6};   // mean 2144.4
        Report({a, b});
        QCOMPARE(sink.count(), 0);
        const QcReportPage& p = w().ShownPage();
        QCOMPARE(p.n, 2);
        QCOMPARE(QcBandTexts(p, 3)[1], mean);
        QCOMPARE(QcBandLineValues(p, 3), lines);
    }

    void uvPageHasARadialBand()
    {
        ScriptedMessageSink sink;
        Row r;
        r.xyuv = "u";
        r.xs = 0.1978, r.ys = 0.4683, r.tol = 0.004;
        // In tolerance units of 0.004 the points are (0, 0), (0.5, 0) and (−0.5, 0.75). Their
        // radii are 0, 0.5 and √(0.25 + 0.5625) ≈ 0.901.
        r.x = {0.1978, 0.1998, 0.1958}, r.y = {0.4683, 0.4683, 0.4713}, r.L = {100, 100, 100};
        Report({r});
        const QcReportPage& p = w().ShownPage();
        // A u'v' page gets a fourth band for the radius.
        QCOMPARE(p.BandCount(), 4);
        QList<double> radii;
        for (int k = 0; k < 3; ++k)
            radii << std::hypot((r.x[k] - r.xs) / r.tol, (r.y[k] - r.ys) / r.tol);
        const auto [mr, sr] = MeanSigma(radii);
        QVERIFY(qFuzzyCompare(p.band[kQcBandR].mean, mr));
        QVERIFY(qFuzzyCompare(p.band[kQcBandR].sigma, sr));
        // The radial band's Cpk uses only the upper limit of 1 tolerance: (1 − mean) / (3 sigma).
        QCOMPARE(QcBandTexts(p, 3),
                 QStringList({"    |du' & dv'|", "  Ave. " + F(mr, 3), "  sigma " + F(sr, 4),
                              "  Cpk = " + F((1 - mr) / (3 * sr), 3), "  "}));
        QCOMPARE(QcBandTexts(p, 1)[0], QString("            u'"));
        QCOMPARE(QcBandTexts(p, 2)[0], QString("            v'"));
        // Only the spec line (0) and the tolerance line are valued, with no minus line.
        QCOMPARE(QcBandLineValues(p, 3), QStringList({"0.000", "0.004"}));
        // Dchroma is the largest radius here, about 0.901.
        QCOMPARE(p.Dchroma, *std::max_element(radii.begin(), radii.end()));
    }

    void uniformityCases_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("heading");
        Row dark;
        // A point with L 0 makes the lowest luminance zero, and the uniformity shows 10000.0 %
        // NoPass.
        dark.x = {0.3127, 0.3127}, dark.y = {0.329, 0.329}, dark.L = {0, 100};
        QTest::newRow("Ymin at 0") << QList<Row>{dark} << "Unif = 10000.0% NoPass" << "QC Report 3/1/17";
        Row a, b;
        a.L = {100}, b.L = {100};
        // A second date turns the heading into a date range. A second uniformity spec, 150 against
        // 200, replaces the percentage with a message.
        b.date = "2017-03-05";
        b.unifSpec = 150;
        QTest::newRow("another spec") << QList<Row>{a, b} << "Multiple Uniformity Specs in DataSet"
                                      << "QC Report for March:     3/1/17 - 3/5/17";
        Row c = a, d = a;
        // Row c spreads from 100 to 110, or 10 %, and d's one point gives 0 %, so the average
        // shown is 5.0 %.
        c.x = {0.3127, 0.3127}, c.y = {0.329, 0.329}, c.L = {100, 110};
        d.date = "2017-04-02";
        // The page keeps the first row's spec, so xs stays 0.3127 in every case.
        d.xs = 0.5;   // later specs are not the page's
        QTest::newRow("average") << QList<Row>{c, d} << "Ave Unifrm = 5.0%" << "QC Report for March:     3/1/17 - 4/2/17";
    }
    void uniformityCases()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QString, text);
        QFETCH(QString, heading);
        ScriptedMessageSink sink;
        Report(rows);
        QCOMPARE(w().ShownPage().UniformityText(), text);
        QCOMPARE(w().ShownPage().Heading(), heading);
        QCOMPARE(w().ShownPage().xs, 0.3127);
    }

    void groupsArePairsAndPagesStep()
    {
        ScriptedMessageSink sink;
        // "AB" + "C" and "A" + "BC" both join to "ABC", yet they form separate groups, since
        // grouping keys on the pair and not on the joined name.
        Row ab, a, ab2, blank;
        ab.model = "AB", ab.ext = "C";
        a.model = "A", a.ext = "BC";
        ab2 = ab;
        // ab2 adds two points to ab's group: 2 records and 3 points.
        ab2.x = {0.3127, 0.3127}, ab2.y = {0.329, 0.329}, ab2.L = {100, 100};
        // A blank ext drops the "ext:" part from the title.
        blank.model = "Z", blank.ext = " ";
        Report({ab, a, ab2, blank});
        QCOMPARE(w().intGroupCount, 3);
        const QList<QcGroup>& g = w().Groups();
        QCOMPARE(g[0].Name(), QString("ABC"));
        QCOMPARE(g[1].Name(), QString("ABC"));
        QCOMPARE(g[0].records, 2);
        QCOMPARE(g[0].points, 3);
        QCOMPARE(g[1].points, 1);
        QCOMPARE(w().ShownPage().title, QString("Model: AB ext:  C"));
        QCOMPARE(w().ShownPage().MeasurementsText(), QString("3 Measurements"));
        // The graph number text is index " /" count.
        QCOMPARE(QcGraphNumberText(1, 3), QString("graph# 1 /3"));
        w().btnNextGraph->click();
        QCOMPARE(w().intGraphIndex, 2);
        QCOMPARE(w().ShownPage().title, QString("Model: A ext:  BC"));
        QVERIFY(w().btnPrevGraph->isEnabled() && w().btnNextGraph->isEnabled());
        QCOMPARE(QcGraphNumberText(w().intGraphIndex, w().intGroupCount), QString("graph# 2 /3"));
        w().btnNextGraph_Click();
        QCOMPARE(w().ShownPage().title, QString("Model: Z"));
        QVERIFY(!w().btnNextGraph->isEnabled());
        // Next on the last page keeps index 3, and the extra Prev clicks stop at 1.
        w().btnNextGraph_Click();
        QCOMPARE(w().intGraphIndex, 3);
        for (int i = 0; i < 4; ++i)
            w().btnPrevGraph_Click();
        QCOMPARE(w().intGraphIndex, 1);
        QVERIFY(!w().btnPrevGraph->isEnabled());
        QCOMPARE(sink.count(), 0);
        // Close hides the picture and paging controls and shows the grid again.
        w().btnCloseGraph->click();
        QVERIFY(!w().booGraphsShowing);
        QVERIFY(!w().pic_xu->isVisible() && !w().btnNextGraph->isVisible());
        QVERIFY(w().MSFlexGrid2->isVisible());
    }

    // The first row has fewer points than a later one: the later row's points all count.
    void aLaterRowWithMorePoints()
    {
        ScriptedMessageSink sink;
        Row one, five, other;
        one.x = {0.3100}, one.y = {0.3280}, one.L = {98};
        five.x = {0.3110, 0.3120, 0.3130, 0.3140, 0.3150};
        five.y = {0.3300, 0.3310, 0.3290, 0.3270, 0.3260};
        five.L = {99, 100, 101, 102, 103};
        other.model = "R";
        other.x = {0.3127, 0.3127, 0.3127}, other.y = {0.329, 0.329, 0.329}, other.L = {100, 100, 100};
        // The group's first row has one point, the R row lies between, and a later row of the same
        // group has five. All six points of Q count, and R is a group of its own.
        Report({one, other, five});
        QCOMPARE(sink.count(), 0);
        QCOMPARE(w().intGroupCount, 2);
        QCOMPARE(w().Groups()[0].points, 6);
        QCOMPARE(w().Groups()[1].points, 3);
        const QcReportPage& p = w().ShownPage();
        QCOMPARE(p.n, 6);
        // The expected figures use all six points in row order.
        const QList<double> x = one.x + five.x, y = one.y + five.y, L = one.L + five.L;
        for (const auto& [kind, values] : {std::pair{kQcBandX, x}, std::pair{kQcBandY, y}, std::pair{kQcBandL, L}}) {
            const auto [mean, sigma] = MeanSigma(values);
            QVERIFY(qFuzzyCompare(p.band[size_t(kind)].mean, mean));
            QVERIFY(qFuzzyCompare(p.band[size_t(kind)].sigma, sigma));
        }
    }

    void moreThanAHundredGroups()
    {
        ScriptedMessageSink sink;
        QList<Row> rows;
        // Models M0 to M100 make 101 distinct groups, one row each.
        for (int i = 0; i < 101; ++i) {
            Row r;
            r.model = QString("M%1").arg(i);
            rows << r;
        }
        rows << rows[0];   // after the first row of the 101st group: not counted
        Report(rows);
        // One message, and the count is held at 100.
        QCOMPARE(sink.texts(), QStringList({"There are more than 100 Model+Ext combinations in this database.. I will "
                                            "show the first 100 graphs"}));
        QCOMPARE(w().intGroupCount, 100);
        QCOMPARE(w().Groups()[0].records, 1);
        // The hundredth group kept is M99, so the groups keep the order of first appearance.
        QCOMPARE(w().Groups()[99].Name(), QString("M99A1"));
    }

    // A filter narrows groups and pages alike; read in parts, each part binds the filter's
    // values with its own range of rows.
    void aFilteredView()
    {
        ScriptedMessageSink sink;
        QList<Row> rows;
        for (int i = 0; i < 30; ++i) {
            Row r;
            // Op2 is on i = 0, 3, …, 27, which is ten rows. Of those, even i are Q (0, 6, 12, 18,
            // 24) and odd i are P.
            r.opr = i % 3 == 0 ? "Op2" : "Op1";
            r.model = i % 2 ? "P" : "Q";
            // Two points a row, with offsets cycling by different periods so the rows differ.
            r.x = {0.3127 + (i % 7) * 0.0003, 0.3127 - (i % 5) * 0.0002};
            r.y = {0.329 + (i % 4) * 0.0002, 0.329 - (i % 3) * 0.0001};
            r.L = {100.0 + i % 6, 99.0 - i % 4};
            rows << r;
        }
        Write(Live(), rows);
        Open();
        w().ComboOprName->setEditText("Op2");
        // Sorting applies the operator filter, and Text2 shows the ten rows kept.
        w().btnSortNow->click();
        QCOMPARE(w().Text2->text(), QString("10"));
        w().btnGraph->click();
        QCOMPARE(sink.count(), 0);
        // Rows 0, 3, ..., 27: Q on the even ones, P on the odd.
        QCOMPARE(w().intGroupCount, 2);
        const QList<QcGroup>& g = w().Groups();
        QCOMPARE(g[0].Name(), QString("QA1"));
        QCOMPARE(g[1].Name(), QString("PA1"));
        QCOMPARE(g[0].records, 5);
        QCOMPARE(g[1].points, 10);
        QCOMPARE(g[0].lastLine, 25);
        QCOMPARE(g[1].lastLine, 28);
        QList<double> x, L;
        // Stepping by 6 visits the Q rows of Op2. x is rounded to ten-thousandths as stored, and L
        // takes both points.
        for (int i = 0; i < 30; i += 6) {
            x << std::round(rows[i].x[0] * 10000) / 10000 << std::round(rows[i].x[1] * 10000) / 10000;
            L << rows[i].L;
        }
        const QcReportPage& p = w().ShownPage();
        QCOMPARE(p.n, 10);
        const auto [mx, sx] = MeanSigma(x);
        const auto [mL, sL] = MeanSigma(L);
        QVERIFY(qFuzzyCompare(p.band[kQcBandX].mean, mx) && qFuzzyCompare(p.band[kQcBandX].sigma, sx));
        QVERIFY(qFuzzyCompare(p.band[kQcBandL].mean, mL) && qFuzzyCompare(p.band[kQcBandL].sigma, sL));
        w().btnNextGraph->click();
        QCOMPARE(w().ShownPage().n, 10);
        QCOMPARE(sink.count(), 0);
    }

    // A file the report cannot read apart (here another file now stands at the database's
    // path) is read on the window's own connection.
    void aFileNotReadableApart()
    {
        ScriptedMessageSink sink;
        Row a, b;
        b.model = "P";
        b.x = {0.3130, 0.3140}, b.y = {0.3290, 0.3300}, b.L = {100, 104};
        Write(Live(), {a, b, b});
        Open();
        // The window opened on the real file. The file is moved away and a text file takes its
        // place at the same path, so a fresh connection at that path finds no database.
        QVERIFY(QFile::rename(Live(), Live() + ".moved"));
        // The guard destroys the window before renaming back, so its connection is gone before the
        // file returns.
        const auto restore = qScopeGuard([this] {
            win.reset();
            QFile::remove(Live());
            QFile::rename(Live() + ".moved", Live());
        });
        QVERIFY(WriteFileBytes(Live(), "not a database\n"));
        w().btnGraph->click();
        QCOMPARE(sink.count(), 0);
        // Groups Q (one row) and P (two rows, four points).
        QCOMPARE(w().intGroupCount, 2);
        QCOMPARE(w().Groups()[1].records, 2);
        QCOMPARE(w().Groups()[1].points, 4);
        w().btnNextGraph->click();
        QCOMPARE(w().ShownPage().n, 4);
        // P's L values are 100, 104, 100 and 104, so the mean is 102.
        QVERIFY(qFuzzyCompare(w().ShownPage().band[kQcBandL].mean, 102.0));
    }

    // The y of 120,000 one-point rows averages 0.3295, a tie at the shown digit: the figures
    // are those of the exact sums however many parts read the rows.
    void theFiguresDoNotDependOnTheParts()
    {
        ScriptedMessageSink sink;
        const int n = 120000;
        // Odd i store 3290 and even i 3300, half each, so y averages 0.3295.
        WriteMany(Live(), n, "CASE WHEN i % 2 THEN 3290 ELSE 3300 END");
        const double a = 3290.0 / 10000, b = 3300.0 / 10000;
        // The expected mean is the exact sum rounded once, then divided by n. Bitwise equality is
        // then required, so any summing that drifts by one ulp fails.
        const double mean = ExactSumOfCopies({{a, n / 2}, {b, n / 2}}) / n;
        const double sumSq = ExactSumOfCopies({{(a - mean) * (a - mean), n / 2}, {(b - mean) * (b - mean), n / 2}});
        const double sigma = std::sqrt(sumSq / (n - 1));
        const QString meanText = "  Ave. " + F(mean, 3), sigmaText = "  sigma " + F(sigma, 4);
        // The part settings are global and main changes them between runs, so they are saved and
        // restored.
        const long long partsFrom = gQcPartsFrom;
        const int partCount = gQcPartCount;
        const auto restore = qScopeGuard([&] {
            gQcPartsFrom = partsFrom;
            gQcPartCount = partCount;
        });
        Open();
        QList<QStringList> texts;
        // The same rows are read whole and in 2, 3, 6 and 8 parts, and every band text must match
        // the first reading's.
        for (int parts : {1, 2, 3, 6, 8}) {
            gQcPartsFrom = 1;
            gQcPartCount = parts;
            w().btnGraph->click();
            const QcReportPage& p = w().ShownPage();
            QCOMPARE(p.n, qint64(n));
            QVERIFY2(p.band[kQcBandY].mean == mean, qPrintable(QString::number(p.band[kQcBandY].mean, 'g', 17)));
            QVERIFY(p.band[kQcBandY].sigma == sigma);
            const QStringList y = QcBandTexts(p, 2);
            QCOMPARE(y[1], meanText);
            QCOMPARE(y[2], sigmaText);
            texts << (y + QcBandTexts(p, 1) + QcBandTexts(p, 3));
            // The pages are closed before the next Graph click builds them again.
            w().btnCloseGraph->click();
        }
        for (const QStringList& t : texts)
            QCOMPARE(t, texts[0]);
        QCOMPARE(sink.count(), 0);
    }

    // Another program changes the file while the window shows a long view: the report, its
    // pages and the count shown are all of one state of the file, the one read last.
    void oneStateOfTheFile()
    {
        ScriptedMessageSink sink;
        QList<Row> rows;
        for (int i = 1; i <= 40; ++i) {
            Row r;
            // Rows 1–10 and 21–40 are TV/A1, and rows 11–20 are OLED/B2.
            r.model = i <= 10 || i > 20 ? "TV" : "OLED";
            r.ext = r.model == "TV" ? "A1" : "B2";
            r.x = {0.3127 + (i % 5) * 0.0001, 0.3130};
            r.y = {0.3290, 0.3291};
            r.L = {100.0 + i, 90};
            rows << r;
        }
        Write(Live(), rows);
        Open();
        // Text2 holds the row count the window showed when it opened.
        QCOMPARE(w().Text2->text(), QString("40"));
        {
            QcDataBase other("another-program");
            QVERIFY(other.Attach(Live()));
            QVERIFY(other.Begin());
            QSqlQuery q(other.Db());
            QVERIFY(q.exec("DELETE FROM \"Table1\" WHERE \"Line_No\" <= 10"));
            QVERIFY(q.exec("UPDATE \"Table1\" SET \"L1\" = \"L1\" + 50 WHERE \"Line_No\" % 2 = 0"));
            QVERIFY(other.Commit());
            Row r;
            r.model = "NEW";
            r.x = {0.3100}, r.y = {0.3300}, r.L = {80};
            Write(Live(), {r, r, r});
        }
        // Graphs notices the file changed since the grid was filled, reads it again and says so
        // once.
        w().btnGraph->click();
        QCOMPARE(sink.texts(),
                 QStringList{"The database has changed since its rows were shown: they were read again for this report."});
        sink.clear();
        // The file now: OLED rows 11..20, TV rows 21..40, NEW rows 41..43.
        QCOMPARE(w().Text2->text(), QString("33"));
        QCOMPARE(w().intGroupCount, 3);
        const QList<QcGroup> g = w().Groups();
        const QStringList titles{"Model: OLED ext:  B2", "Model: TV ext:  A1", "Model: NEW ext:  A1"};
        const QList<qint64> records{10, 20, 3};
        // The line ranges of the OLED and TV pages. NEW is checked by title and rows only.
        const QList<std::pair<int, int>> lines{{11, 20}, {21, 40}};
        for (int page = 1; page <= 3; ++page) {
            QCOMPARE(w().intGraphIndex, page);
            const QcReportPage& p = w().ShownPage();
            QCOMPARE(g[page - 1].records, records[page - 1]);
            QCOMPARE(p.title, titles[page - 1]);
            QCOMPARE(p.rows, records[page - 1]);
            if (page < 3) {
                QList<double> L;
                for (int i = lines[page - 1].first; i <= lines[page - 1].second; ++i)
                    L << 100.0 + i + (i % 2 == 0 ? 50 : 0) << 90;
                QVERIFY(qFuzzyCompare(p.band[kQcBandL].mean, MeanSigma(L).first));
                QCOMPARE(p.n, qint64(L.size()));
            }
            w().btnNextGraph_Click();
        }
        QCOMPARE(sink.count(), 0);

        // Changed again before a later page is shown: the report is read again, on the same page.
        w().btnPrevGraph_Click();
        QCOMPARE(w().intGraphIndex, 2);
        {
            QcDataBase other("another-program");
            QVERIFY(other.Attach(Live()));
            QVERIFY(QSqlQuery(other.Db()).exec("DELETE FROM \"Table1\" WHERE \"Model\" = 'OLED'"));
        }
        // Before showing page 3 the report sees OLED deleted and reads again. It stays at index 2,
        // which is now the NEW group.
        w().btnNextGraph_Click();
        QCOMPARE(sink.count(), 1);
        // 20 TV + 3 NEW = 23 rows.
        QCOMPARE(w().Text2->text(), QString("23"));
        QCOMPARE(w().intGroupCount, 2);
        QCOMPARE(w().intGraphIndex, 2);
        QCOMPARE(w().ShownPage().title, QString("Model: NEW ext:  A1"));
        QCOMPARE(w().ShownPage().rows, 3);
        w().btnPrevGraph_Click();
        QCOMPARE(w().ShownPage().title, QString("Model: TV ext:  A1"));
        QCOMPARE(w().ShownPage().rows, 20);
        QCOMPARE(sink.count(), 1);
    }

    void inconsistentRowsAreLeftOut()
    {
        ScriptedMessageSink sink;
        Row good, none, many, negative;
        // Point counts of 0, of more than nine and below zero leave those rows out. The two good
        // rows form the Q group.
        none.points = 0, many.points = 12, negative.points = -3;
        Write(Live(), {good, none, many, negative, good});
        {
            QcDataBase db("report-damage");
            QVERIFY(db.Attach(Live()));
            // A null and a text chromaticity leave these rows out too.
            QVERIFY(QSqlQuery(db.Db()).exec("INSERT INTO Table1 (Model, ModelExt, No_Points, xu1, yv1, L1) "
                                            "VALUES ('Q', 'A1', 1, NULL, 3290, 100)"));
            QVERIFY(QSqlQuery(db.Db()).exec("INSERT INTO Table1 (Model, ModelExt, No_Points, xu1, yv1, L1) "
                                            "VALUES ('Q', 'A1', 1, 'abc', 3290, 100)"));
            // A row with no model and zero tolerance and L spec still forms a group, the second
            // one.
            QVERIFY(QSqlQuery(db.Db()).exec("INSERT INTO Table1 (Model, No_Points, xu1, yv1, L1, xyuv_tol, L_spec) "
                                            "VALUES (NULL, 1, 3127, 3290, 100, 0, 0)"));
        }
        Open();
        w().btnGraph->click();
        QCOMPARE(w().intGroupCount, 2);
        QCOMPARE(w().Groups()[0].records, 2);
        QCOMPARE(w().ShownPage().n, 2);
        // A page whose specs are zero cannot place its points: the Part's message, no crash.
        w().btnNextGraph->click();
        // That page's zero specs give the "SlotCnt err" message and nothing else.
        QCOMPARE(sink.texts(), QStringList{"SlotCnt err"});
    }

    void theLastTestOnItsTimer()
    {
        ScriptedMessageSink sink;
        QVERIFY(QcDataBase::EnsureTable(Live()));
        // The measure window's Show Report opens the statistical window for its last test.
        auto test = std::make_unique<frmMultiPointMeasure>();
        test->Form_Load();
        test->show();
        test->grab().save(QDir::tempPath() + "/qcreport_testwindow.png");
        // Messages from opening the measure window are not part of the checks.
        sink.clear();
        // An empty database first.
        bool seen = false;
        // The click returns only after the statistical window closes, so the checks run from a
        // zero timer inside its event loop, and the guard closes the window. seen shows the timer
        // ran.
        QTimer::singleShot(0, [&] {
            auto* s = frmStatisticalControl::Instance();
            const auto close = qScopeGuard([s] { s->close(); });
            // The report is started by a single-shot timer of 100 ms on the statistical window.
            QVERIFY(s->tmrPrintOneReportFromMeasureWindow->isActive());
            QCOMPARE(s->tmrPrintOneReportFromMeasureWindow->interval(), 100);
            QVERIFY(s->tmrPrintOneReportFromMeasureWindow->isSingleShot());
            QTRY_VERIFY(sink.texts().contains("Cannot Graph Empty DataBase"));
            seen = true;
        });
        test->btnShowReport->click();
        QVERIFY(seen);
        // Both messages, in this order.
        QCOMPARE(sink.texts(), QStringList({"Empty DataBase", "Cannot Graph Empty DataBase"}));

        // With three spec slots the last test is NEW's three rows, one per ext. With 0 only NEW/A1
        // is written. OLD is never in the report.
        for (int slotCount : {3, 0}) {
            Row old, a, b, c;
            old.sn = "OLD";
            a.sn = b.sn = c.sn = "NEW";
            b.ext = "B2", c.ext = "C3";
            QFile::remove(Live());
            Write(Live(), slotCount ? QList<Row>{old, a, b, c} : QList<Row>{old, a});
            // The measure window's connections are turned on again over the newly written file.
            test->TurnOn_Data1_DataBaseConnections();
            gintMultiSpecQty = slotCount;
            sink.clear();
            seen = false;
            QTimer::singleShot(0, [&] {
                auto* s = frmStatisticalControl::Instance();
                const auto close = qScopeGuard([s] { s->close(); });
                QTRY_VERIFY(s->booGraphsShowing);
                QCOMPARE(s->intGroupCount, slotCount ? 3 : 1);
                QCOMPARE(s->ShownPage().sn, QString("NEW"));
                QCOMPARE(s->Text2->text(), QString::number(slotCount ? 3 : 1));
                seen = true;
            });
            test->btnShowReport->click();
            QVERIFY(seen);
            // Show Report leaves this flag set.
            QVERIFY(gbooPrintOneReportFromMeasureWindow);
            QCOMPARE(sink.count(), 0);
        }
        test->close();
    }

    void printingAPage()
    {
        // With a real printer the page would be printed, so the test runs only where none is set
        // up.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is set up here; the page would go to it");
        ScriptedMessageSink sink;
        ScriptedPrintDialog dialog;
        Row a, b;
        b.model = "P";
        Report({a, b});
        const QString pdf = PicturePrinter::PdfFallbackPath();
        QFile::remove(pdf);
        // Cancelling the dialog writes nothing and shows no message.
        dialog.queueCancel();
        w().btnPrintGraph->click();
        QCOMPARE(dialog.asked(), 1);
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(sink.count(), 0);
        // Printing with no printer writes the PDF fallback and says where.
        dialog.queuePrint();
        w().mnuPrint->trigger();
        QCOMPARE(dialog.asked(), 2);
        const QByteArray bytes = ReadFileBytes(pdf);
        // Page objects are "/Type /Page" followed by a newline, a CR or a space, which excludes
        // "/Type /Pages". Exactly one page must be found.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
        // The message's two parts are split by a CR.
        QCOMPARE(sink.texts(), QStringList({"No printer is set up: the page was saved as the file\r" + pdf}));
        // The window's page is left as it was.
        QCOMPARE(w().intGraphIndex, 1);
        QVERIFY(w().pic_xu->isVisible());
    }

    void resizingRedrawsThePage()
    {
        ScriptedMessageSink sink;
        Report({Row{}});
        w().resize(800, 560);
        QTRY_COMPARE(w().width(), 800);
        const QImage img = w().pic_xu->Pic().Image();
        // The image is redrawn at the picture's new contents size.
        QCOMPARE(img.size(), w().pic_xu->contentsRect().size());
        // The first band's spec line, in red, at its height for the new size.
        const double W = img.width() * 15.0, H = img.height() * 15.0;
        // Geometry in units of 1/15 pixel: band 1 of 3, 11 bins and D 0.001, as one point on the
        // spec gives.
        const QcBandGeometry g = QcBandGeometry::Of(W, H, QcBandEntryFont(W), false, 1, 3, 11, 0.001);
        // The spec line runs at yc. The column 90 % across the plot clears the bars, and ±1 row
        // allows for rounding.
        const int x = int((g.x0 + g.P * 0.9) / 15), y = int(std::lround(g.yc / 15));
        QVERIFY(Red(img, x, y) || Red(img, x, y - 1) || Red(img, x, y + 1));
        QCOMPARE(sink.count(), 0);
    }

    // A one-row page names its unit; the name stays clear of the "Spec" head above the first
    // band's values, at the window's size and others.
    void theSerialNumberClearsTheSpecHead()
    {
        ScriptedMessageSink sink;
        Row r;
        r.sn = "A00012345";
        Report({r});
        // At each size the serial number must stay clear of the red "Spec" head.
        for (const QSize size : {QSize(1000, 700), QSize(1366, 700), QSize(1280, 560)}) {
            w().resize(size);
            QTRY_COMPARE(w().size(), size);
            const QImage img = w().pic_xu->Pic().Image();
            const double W = img.width() * 15.0, H = img.height() * 15.0;
            const QcBandGeometry g = QcBandGeometry::Of(W, H, QcBandEntryFont(W), false, 1, 3, 11, 0.001);
            // The red "Spec" head: red pixels left of the plot, above the red spec value's top.
            QRect spec;
            // The scan covers rows above twelve font sizes over the centre line and columns left
            // of the plot's axis.
            for (int y = 0; y < int((g.yc - 12 * 9) / 15) - 1; ++y)
                for (int x = 0; x < int(g.x0 / 15); ++x)
                    if (Red(img, x, y))
                        spec |= QRect(x, y, 1, 1);
            QVERIFY2(!spec.isEmpty(), qPrintable(QString("no Spec head at %1x%2").arg(size.width()).arg(size.height())));
            // A one-pixel margin around the head must hold no near-black pixel of the serial text.
            for (int y = spec.top() - 1; y <= spec.bottom() + 1; ++y)
                for (int x = spec.left() - 1; x <= spec.right() + 1; ++x) {
                    const QColor c = img.pixelColor(x, y);
                    QVERIFY2(!(c.red() < 100 && c.green() < 100 && c.blue() < 100),
                             qPrintable(QString("black at %1,%2 over the Spec head at %3x%4")
                                            .arg(x).arg(y).arg(size.width()).arg(size.height())));
                }
        }
        QCOMPARE(sink.count(), 0);
    }

    void theCpkText()
    {
        ScriptedMessageSink sink;
        // An empty database, just so the window opens.
        Write(Live(), {});
        Open();
        sink.clear();
        w().mnuCpk->trigger();
        QCOMPARE(sink.count(), 1);
        // The message's lines are ended by CR, so splitting gives a trailing empty entry.
        const QStringList lines = sink.texts().first().split('\r');
        QCOMPARE(lines.size(), 10);   // eight lines and the empty one, each ended
        QCOMPARE(lines[0], QString("Cpk is calculated from groups of runs of measurements. Each"));
        QCOMPARE(lines[4], QString("dependant on how the data is divided into groups."));
        QCOMPARE(lines[5], QString());
        QCOMPARE(lines[7], QString("then Ppk, which measures a system's ACTUAL process performance"));
        QVERIFY(lines[8].startsWith("can be made. See '") && lines[8].endsWith("'"));
        QCOMPARE(lines[9], QString());
    }

    // ---- bands on an image ----

    // A group of more points than a page keeps is read again for its bins and run charts,
    // on screen and for its print: the page is the one worked out here, and the one drawn
    // when the points are kept.
    void aGroupBeyondTheKeptPointsIsReadAgain()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is set up here; the page would go to it");
        QList<Row> rows;
        // P is on i % 3 == 2 (13 rows, 65 points) and Q on the rest (27 rows, 135 points). Both
        // fall in the 21..200 range of 21 bins.
        for (int i = 0; i < 40; ++i) {
            Row r;
            r.model = i % 3 == 2 ? "P" : "Q";   // two groups, interleaved
            r.x.clear(), r.y.clear(), r.L.clear();
            for (int k = 0; k < 5; ++k) {
                // j runs over 0..22 and sets x, y and L, so points spread around the specs.
                const int j = (i * 7 + k * 3) % 23;
                r.x << 0.3127 + (j - 11) * 0.0007;
                r.y << 0.329 + ((j * 5) % 17 - 8) * 0.0009;
                r.L << 94 + (j % 9) * 1.5;
            }
            rows << r;
        }
        // A text in a point leaves its row out of groups and pages alike.
        rows << rows[0];
        rows.last().points = 5;
        Write(Live(), rows);
        {
            QcDataBase db("report-text-point");
            QVERIFY(db.Attach(Live()));
            QVERIFY(QSqlQuery(db.Db()).exec("UPDATE \"Table1\" SET \"xu9\" = 'n/a' WHERE \"Line_No\" = 41"));
        }
        struct Drawn {
            QcReportPage screen, paper;
        };
        // The kept-points cap is global, so it is saved and restored.
        const qint64 was = gQcKeptPointsMax;
        const auto restore = qScopeGuard([was] { gQcKeptPointsMax = was; });
        // Opens a window under the given cap, shows the page, prints it and keeps the page as
        // shown on screen and as printed.
        const auto draw = [this](qint64 kept, int page) {
            gQcKeptPointsMax = kept;
            ScriptedMessageSink sink;
            ScriptedPrintDialog dialog;
            Open();
            w().btnGraph->click();
            if (page == 2)
                w().btnNextGraph->click();
            Drawn d;
            d.screen = w().ShownPage();
            dialog.queuePrint();
            w().btnPrintGraph->click();
            d.paper = w().ShownPage();
            // The print's message alone: no inconsistency, no bin missed.
            [&] { QCOMPARE(sink.count(), 1); }();
            win.reset();
            return d;
        };
        for (int page = 1; page <= 2; ++page) {
            const QString model = page == 1 ? "Q" : "P";
            QList<double> x, y, L;
            for (const Row& r : rows.mid(0, 40))
                if (r.model == model)
                    for (int k = 0; k < 5; ++k) {
                        x << std::round(r.x[k] * 10000) / 10000;
                        y << std::round(r.y[k] * 10000) / 10000;
                        L << r.L[k];
                    }
            // A cap of a million keeps every point. A cap of 7 forces the group to be read again.
            const Drawn kept = draw(1'000'000, page), reread = draw(7, page);
            // The reread screen and paper pages and the kept screen page must all give the plainly
            // worked figures and the kept page's bin counts.
            for (const QcReportPage* p : {&reread.screen, &reread.paper, &kept.screen}) {
                QCOMPARE(p->title, "Model: " + model + " ext:  A1");
                QCOMPARE(p->n, qint64(x.size()));
                const auto [mx, sx] = MeanSigma(x);
                const auto [my, sy] = MeanSigma(y);
                const auto [mL, sL] = MeanSigma(L);
                QVERIFY(qFuzzyCompare(p->band[kQcBandX].mean, mx) && qFuzzyCompare(p->band[kQcBandX].sigma, sx));
                QVERIFY(qFuzzyCompare(p->band[kQcBandY].mean, my) && qFuzzyCompare(p->band[kQcBandY].sigma, sy));
                QVERIFY(qFuzzyCompare(p->band[kQcBandL].mean, mL) && qFuzzyCompare(p->band[kQcBandL].sigma, sL));
                for (QcBandKind kind : {kQcBandX, kQcBandY, kQcBandL}) {
                    const QcHistogram& h = p->band[size_t(kind)].histogram;
                    QCOMPARE(h.bins, x.size() <= 20 ? 11 : 21);
                    QCOMPARE(std::accumulate(h.counts.begin(), h.counts.end(), qint64(0)), qint64(x.size()));
                    QCOMPARE(h.counts, kept.screen.band[size_t(kind)].histogram.counts);
                }
            }
            // Each target's run charts, whichever way the points came.
            for (QcBandKind kind : {kQcBandX, kQcBandY, kQcBandL})
                for (const auto& [a, b] : {std::pair{&reread.screen, &kept.screen}, {&reread.paper, &kept.paper}}) {
                    const QcRunChart &ra = a->band[size_t(kind)].run, &rb = b->band[size_t(kind)].run;
                    QVERIFY(ra.SameColumns(rb) && !ra.columns.empty());
                    for (size_t i = 0; i < ra.columns.size(); ++i) {
                        const QcRunColumn &ca = ra.columns[i], &cb = rb.columns[i];
                        QVERIFY(ca.used == cb.used && ca.first == cb.first && ca.last == cb.last && ca.lo == cb.lo
                                && ca.hi == cb.hi);
                    }
                }
        }
    }

    // Another program's file may hold chromaticities that are not whole numbers, which the
    // page cannot keep as it keeps the program's own: wherever such a point lies, every point
    // still reaches the bins and the run charts, and the figures are those of the file.
    void aChromaticityNotWholeIsReadAgain_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("column");
        QTest::newRow("first row, x") << 1 << "xu1";
        QTest::newRow("a middle row, y") << 17 << "yv3";
        QTest::newRow("last row, x") << 30 << "xu5";
    }
    void aChromaticityNotWholeIsReadAgain()
    {
        QFETCH(int, line);
        QFETCH(QString, column);
        ScriptedMessageSink sink;
        QList<Row> rows;
        for (int i = 0; i < 30; ++i) {
            Row r;
            r.x.clear(), r.y.clear(), r.L.clear();
            for (int k = 0; k < 5; ++k) {
                // Five points a row, offsets cycling by 7 and 5 steps.
                r.x << 0.3127 + ((i + 2 * k) % 7 - 3) * 0.0004;
                r.y << 0.329 + ((i * 3 + k) % 5 - 2) * 0.0005;
                r.L << 98 + (i + k) % 4;
            }
            rows << r;
        }
        Write(Live(), rows);
        {
            QcDataBase other("another-program");
            QVERIFY(other.Attach(Live()));
            QSqlQuery q(other.Db());
            // Adding 0.1 to one stored chromaticity makes it no longer a whole number of
            // ten-thousandths.
            QVERIFY(q.exec(QString("UPDATE \"Table1\" SET \"%1\" = \"%1\" + 0.1 WHERE \"Line_No\" = %2").arg(column).arg(line)));
        }
        // The file's values in reading order, worked here: points in measuring order 1, 3, 7, 9, 5.
        QList<double> x, y, L;
        for (int i = 0; i < rows.size(); ++i)
            for (int k = 0; k < 5; ++k) {
                const int p = kQcMeasuringOrder[size_t(k)];
                // Only the row at the given line gets the 0.1, and only in the named column.
                const double add = i + 1 == line ? 0.1 : 0.0;
                // The point number p picks the column, so a point's value carries the 0.1 only
                // when its column is the one changed.
                x << (std::round(rows[i].x[k] * 10000) + (column == QString("xu%1").arg(p) ? add : 0.0)) / 10000;
                y << (std::round(rows[i].y[k] * 10000) + (column == QString("yv%1").arg(p) ? add : 0.0)) / 10000;
                L << rows[i].L[k];
            }
        Open();
        w().btnGraph->click();
        QCOMPARE(sink.count(), 0);
        const QcReportPage& p = w().ShownPage();
        QCOMPARE(p.n, qint64(x.size()));
        const auto [mx, sx] = MeanSigma(x);
        const auto [my, sy] = MeanSigma(y);
        const auto [mL, sL] = MeanSigma(L);
        QVERIFY(qFuzzyCompare(p.band[kQcBandX].mean, mx) && qFuzzyCompare(p.band[kQcBandX].sigma, sx));
        QVERIFY(qFuzzyCompare(p.band[kQcBandY].mean, my) && qFuzzyCompare(p.band[kQcBandY].sigma, sy));
        QVERIFY(qFuzzyCompare(p.band[kQcBandL].mean, mL) && qFuzzyCompare(p.band[kQcBandL].sigma, sL));
        // Deviations in tolerance units: 0.01 for x and y, 10 for L.
        const QList<double> last{(x.last() - 0.3127) / 0.01, (y.last() - 0.329) / 0.01, (L.last() - 100) / 10};
        const QList<double> first{(x.first() - 0.3127) / 0.01, (y.first() - 0.329) / 0.01, (L.first() - 100) / 10};
        int k = 0;
        for (QcBandKind kind : {kQcBandX, kQcBandY, kQcBandL}) {
            const QcBandStats& b = p.band[size_t(kind)];
            QCOMPARE(std::accumulate(b.histogram.counts.begin(), b.histogram.counts.end(), qint64(0)), qint64(x.size()));
            // The run chart's first and last columns hold the first and last points.
            QVERIFY(!b.run.columns.empty() && b.run.columns.front().used && b.run.columns.back().used);
            // One is added to both sides, since qFuzzyCompare cannot compare values near zero.
            QVERIFY(qFuzzyCompare(1 + b.run.columns.front().first, 1 + first[k]));
            QVERIFY(qFuzzyCompare(1 + b.run.columns.back().last, 1 + last[k]));
            ++k;
        }
    }

    // Points far outside the tolerance bring its lines close to the spec's: the values at
    // the lines are written apart, the spec's (red) in rows of its own between the others,
    // and the bars stay inside the plots.
    void lineValuesNeverOverprint_data()
    {
        QTest::addColumn<double>("far");   // the farthest x and y, tolerance units from the spec
        QTest::newRow("within") << 0.8;
        QTest::newRow("3 out") << 3.0;
        QTest::newRow("10 out") << 10.0;
        QTest::newRow("40 out") << 40.0;
    }
    void lineValuesNeverOverprint()
    {
        QFETCH(double, far);
        Row r;
        // Spec 0.281 and tolerance 0.005. The third point lies far tolerances above in x and below
        // in y.
        r.xs = 0.281, r.ys = 0.281, r.tol = 0.005;
        r.x = {0.281, 0.282, 0.281 + far * 0.005}, r.y = {0.281, 0.280, 0.281 - far * 0.005}, r.L = {100, 101, 102};
        const QcReportPage p = PageOf({r});
        PictureImage img(1000, 700);
        for (int slot = 1; slot <= 3; ++slot)
            DrawQCBand(img, false, p, slot);
        const QImage im = img.Image();
        const auto black = [&im](int x, int y) {
            const QColor c = im.pixelColor(x, y);
            return c.red() < 110 && c.green() < 110 && c.blue() < 110;
        };
        // Only the chromatic bands are checked, and the L band's spread stays small.
        for (int slot = 1; slot <= 2; ++slot) {
            const QcBandGeometry g = QcBandGeometry::Of(15000, 10500, QcBandEntryFont(15000), false, slot, 3,
                                                        p.Bins(), p.Dchroma);
            // The column of values: from 60 font sizes before the plot to its axis.
            const int x0 = int((g.x0 - 60 * 9) / 15), x1 = int(g.x0 / 15) - 3;
            int firstRed = -1, lastRed = -1;
            QList<int> blackRows;
            // From the band's top to its baseline.
            for (int y = int((g.yb - g.h) / 15); y <= int(g.yb / 15); ++y) {
                bool red = false, dark = false;
                for (int x = x0; x <= x1; ++x) {
                    red = red || Red(im, x, y);
                    dark = dark || black(x, y);
                }
                QVERIFY2(!(red && dark), qPrintable(QString("row %1 of band %2").arg(y).arg(slot)));
                // The spec's value is the last red run ("Spec" heads the first band's column).
                if (red && (lastRed < 0 || y > lastRed + 1))
                    firstRed = y;
                if (red)
                    lastRed = y;
                if (dark)
                    blackRows << y;
            }
            QVERIFY(firstRed >= 0);
            // Limit values above and below the spec's, none across it.
            for (int y : blackRows)
                QVERIFY2(y < firstRed || y > lastRed,
                         qPrintable(QString("row %1 of band %2, spec's %3-%4").arg(y).arg(slot).arg(firstRed).arg(lastRed)));
            // Limit values must lie both above and below the spec's.
            QVERIFY(!blackRows.isEmpty() && blackRows.first() < firstRed && blackRows.last() > lastRed);
        }
        // Every histogram bar lies inside its band's plot: between the top of its axis and
        // its baseline.
        QList<QcBandGeometry> bands;
        for (int slot = 1; slot <= 3; ++slot)
            bands << QcBandGeometry::Of(15000, 10500, QcBandEntryFont(15000), false, slot, 3, p.Bins(),
                                        slot == 3 ? p.DY : p.Dchroma);
        const QcBandGeometry& g = bands.first();
        int barPixels = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = int(g.x0 / 15) + 2; x <= int((g.x0 + g.P / 5) / 15); ++x) {
                if (!black(x, y))
                    continue;
                ++barPixels;
                const bool inside = std::any_of(bands.begin(), bands.end(), [y](const QcBandGeometry& b) {
                    // One pixel is allowed at each end for rounding.
                    return y >= int((b.yb - b.A) / 15) - 1 && y <= int(b.yb / 15) + 1;
                });
                QVERIFY2(inside, qPrintable(QString("bar pixel %1,%2 outside the plots").arg(x).arg(y)));
            }
        QVERIFY(barPixels > 0);
    }

    void binsByMeasurements_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("bins");
        // Up to 20 measurements use 11 bins, 21 to 200 use 21, 201 to 300 use 51, and more use
        // more.
        QTest::newRow("20") << 20 << 11;
        QTest::newRow("21") << 21 << 21;
        QTest::newRow("200") << 200 << 21;
        QTest::newRow("201") << 201 << 51;
        QTest::newRow("300") << 300 << 51;
        QTest::newRow("301") << 301 << 101;
        QTest::newRow("401") << 401 << 201;
    }
    void binsByMeasurements()
    {
        QFETCH(int, n);
        QFETCH(int, bins);
        QCOMPARE(QcBinCount(n), bins);
        // Deviations from -1.5 to 1.5 fill the span; the top bin holds the point at D.
        const QcReportPage p = PageOf(Spread(n, [n](int i) { return -1.5 + 3.0 * i / (n - 1); }));
        QCOMPARE(p.band[kQcBandX].histogram.bins, bins);
        // Counts are indexed from 1, so with 11 bins the middle bin is 6.
        QCOMPARE(p.band[kQcBandX].histogram.counts[1] > 0, true);
        QCOMPARE(p.band[kQcBandX].histogram.counts[size_t(bins)] > 0, true);
        if (bins > 21)
            return;   // finer bars than a pixel row cannot be measured
        // On the image: the fullest bar's outline is one bin pitch high.
        PictureImage img(1000, 700);
        DrawQCBand(img, false, p, 1);
        const QImage im = img.Image();
        const QcBandGeometry g = QcBandGeometry::Of(15000, 10500, QcBandEntryFont(15000), false, 1, 3, bins, 1.5);
        // The top bin's bar: its outline one bin pitch high, nothing above it.
        const double top = g.yc - g.p * (bins - bins / 2.0);
        const int x = int(g.x0 / 15) + 4;
        QVERIFY(DarkNear(im, x, top / 15));
        QVERIFY(DarkNear(im, x, (top + g.p) / 15));
        // The middle of the outline is not dark, so the bar is drawn as an outline.
        QVERIFY(!Dark(im, x, int(std::lround((top + g.p / 2) / 15))));
        QVERIFY(!DarkIn(im, x, x, int(top / 15) - 6, int(top / 15) - 3));
    }

    void withinToleranceTheLinesAreFixed()
    {
        // D = 0.5: tolerance lines 0.45 A from the centre line, the points half way.
        const QcReportPage p = PageOf(Spread(5, [](int i) { return i % 2 ? 0.5 : -0.5; }));
        QCOMPARE(p.Dchroma, 0.5);
        PictureImage img(1000, 700);
        DrawQCBand(img, false, p, 1);
        const QImage im = img.Image();
        const QcBandGeometry g = QcBandGeometry::Of(15000, 10500, QcBandEntryFont(15000), false, 1, 3, 11, 0.5);
        // A column 22 % across the plot, right of the bars and left of the run chart.
        const int x = int((g.x0 + g.P * 0.2 + g.P * 0.02) / 15);   // between bars and run chart
        QVERIFY(DarkNear(im, x, (g.yc - 0.45 * g.A) / 15));
        QVERIFY(DarkNear(im, x, (g.yc + 0.45 * g.A) / 15));
        QVERIFY(Red(im, x, int(std::lround(g.yc / 15))));
        // Nothing is drawn between the upper tolerance line and the centre line.
        QVERIFY(!DarkIn(im, x, x, int((g.yc - 0.4 * g.A) / 15), int((g.yc - 0.05 * g.A) / 15)));
        // The run chart swings between the heights of -0.5 and +0.5.
        const int xr = int((g.RunLeft() + g.RunWidth() / 4) / 15);   // the second point, at +0.5
        QVERIFY(DarkIn(im, xr - 2, xr + 2, int(g.HeightOf(0.5) / 15) - 1, int(g.HeightOf(0.5) / 15) + 1));
        QVERIFY(!DarkIn(im, xr - 2, xr + 2, int(g.HeightOf(0.8) / 15) - 1, int(g.HeightOf(0.8) / 15) + 1));
    }

    void allOnTheSpec()
    {
        const QcReportPage p = PageOf(Spread(7, [](int) { return 0.0; }));
        // When every point is on the spec, D takes the floor of 0.001.
        QCOMPARE(p.Dchroma, 0.001);
        // All seven points fall in the middle of 11 bins.
        QCOMPARE(p.band[kQcBandX].histogram.counts[6], 7);
        QCOMPARE(p.band[kQcBandY].histogram.counts[6], 7);
        QCOMPARE(p.band[kQcBandL].histogram.counts[6], 7);
        PictureImage img(1000, 700);
        DrawQCBand(img, false, p, 2);
        const QImage im = img.Image();
        const QcBandGeometry g = QcBandGeometry::Of(15000, 10500, QcBandEntryFont(15000), false, 2, 3, 11, 0.001);
        // 60 % across the plot reaches the tolerance lines and clears the bar.
        const int x = int((g.x0 + g.P * 0.6) / 15);
        QVERIFY(DarkNear(im, x, (g.yc - 0.45 * g.A) / 15));
        QVERIFY(DarkNear(im, x, (g.yc + 0.45 * g.A) / 15));
        // The one bar reaches P / 5 on the centre line.
        QVERIFY(DarkNear(im, int((g.x0 + g.P / 5) / 15), g.yc / 15));
    }

    void theRadialBandHasNoMinusLine()
    {
        // r from 0 to 0.8 x sqrt 2: D above 1, the data fill the span.
        const QcReportPage p = PageOf(Spread(9, [](int i) { return 0.1 * i; }, "u"));
        QCOMPARE(p.BandCount(), 4);
        // A radius is never negative, so bins 1 to 5, below the middle bin 6, stay empty.
        QCOMPARE(p.band[kQcBandR].histogram.counts[1] + p.band[kQcBandR].histogram.counts[5], 0);
        PictureImage img(1000, 700);
        DrawQCBand(img, false, p, 3);
        const QImage im = img.Image();
        const QcBandGeometry g = QcBandGeometry::Of(15000, 10500, QcBandEntryFont(15000), false, 3, 4, 11, p.Dchroma);
        const int x = int((g.x0 + g.P * 0.22) / 15);
        // The plus tolerance line is drawn at yc − p S, and no line at yc + p S.
        QVERIFY(DarkNear(im, x, (g.yc - g.p * g.S) / 15));
        QVERIFY(!DarkIn(im, x, x, int((g.yc + g.p * g.S) / 15) - 2, int((g.yc + g.p * g.S) / 15) + 2));
        // Bars only above the centre line.
        const int bx0 = int(g.x0 / 15) + 3, bx1 = int((g.x0 + g.P / 5) / 15);
        QVERIFY(DarkIn(im, bx0, bx1, int((g.yc - 0.45 * g.A) / 15), int(g.yc / 15) - 2));
        // (the middle bin, centred on zero, reaches half a pitch below)
        QVERIFY(!DarkIn(im, bx0, bx1, int((g.yc + g.p / 2) / 15) + 2, int(g.yb / 15) - 3));
    }

    void onPaperTheBandMovesRight()
    {
        const QcReportPage p = PageOf(Spread(5, [](int i) { return 0.2 * i - 0.4; }));
        auto axis = [&p](bool printer) {
            PictureImage img(1000, 700);
            DrawQCBand(img, printer, p, 1);
            const QImage im = img.Image();
            const QcBandGeometry g = QcBandGeometry::Of(15000, 10500, QcBandEntryFont(15000), false, 1, 3, 11, 0.4);
            // The baseline row. The first dark pixel from the left is where the axis starts.
            const int y = int(std::lround(g.yb / 15));
            for (int x = 0; x < im.width(); ++x)
                if (Dark(im, x, y))
                    return x;
            return -1;
        };
        const int screen = axis(false), paper = axis(true);
        QVERIFY(screen > 0);
        // On paper the band moves right by W/12, 1250 of 15000 units, which is 83 pixels.
        QVERIFY(std::abs(paper - screen - 1250 / 15) <= 1);   // W / 12 of 15000 twips
    }

    void theWindowLooksRight()
    {
        ScriptedMessageSink sink;
        Row a;
        a.x = {0.3100, 0.3120, 0.3140, 0.3160, 0.3180};
        a.y = {0.3250, 0.3260, 0.3270, 0.3280, 0.3290};
        a.L = {100, 102, 104, 106, 108};
        // b adds a second date and uniformity spec, so the heading shows a range and the
        // uniformity shows a message.
        Row b = a;
        b.date = "2017-03-09";
        b.unifSpec = 150;
        Row u = a;
        // The u'v' group gives a four-band page.
        u.model = "UV", u.xyuv = "u", u.xs = 0.1978, u.ys = 0.4683, u.tol = 0.004;
        u.x = {0.1978, 0.1998, 0.1958, 0.1990, 0.1970}, u.y = {0.4683, 0.4683, 0.4713, 0.4690, 0.4670};
        Report({a, b, u});
        // The page covers the window; the grid's Close button lies under it.
        QStringList found = OverlapsAndCutCaptions(&w(), {"pic_xu", "btnExit"});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("; ")));
        w().grab().save(QDir::tempPath() + "/qcreport_xy.png");
        w().btnNextGraph->click();
        w().grab().save(QDir::tempPath() + "/qcreport_uv.png");
        QCOMPARE(sink.count(), 0);
    }
};

int main(int argc, char** argv)
{
    // The class runs three times with different read settings, and the failures of all runs are
    // summed into the exit code.
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestQcReport whole;
    int failures = QTest::qExec(&whole, argc, argv);
    // Again with every scan and pass of the report split into three parts read side by side,
    // as a long view is.
    gQcPartsFrom = 1;
    gQcPartCount = 3;
    TestQcReport inParts;
    failures += QTest::qExec(&inParts, argc, argv);
    // And in one part on a connection of its own, as on a machine of one processor.
    gQcPartCount = 1;
    TestQcReport apart;
    failures += QTest::qExec(&apart, argc, argv);
    return failures;
}
#include "tst_qcreport.moc"
