#pragma once
// The arithmetic of the QC statistics report: the product groups of the rows shown, and the
// page of one group (specs from its first row, means, sigmas, Cpk, uniformity, histogram
// bins and run-chart columns), summed in two passes over the group's rows. The database is
// read once: the first pass keeps the point numbers (up to gQcKeptPointsMax) for the
// second, which rereads the rows only for a larger group. The scan that builds the groups
// also does the first pass of the first group's page; both passes' numbers stay with the
// page, so a redraw or a print of it reads no row again. A long scan, and the second pass
// over many kept points, run in parts side by side (QcParts.h).
#include "qc/QcExactSum.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

class QcDataBase;
class QcRowCursor;

// Points of a row in the order they are measured.
inline constexpr std::array<int, 9> kQcMeasuringOrder{1, 3, 7, 9, 5, 2, 4, 6, 8};

// Room for many numbers, in large pages where the system offers them: a report keeps
// millions of points, and touching fresh memory a small page at a time costs more than
// reading the numbers. Room let go is kept for the next report (up to 256 MB).
// Throws std::bad_alloc when there is no room.
void* QcAllocateLarge(size_t bytes);
void QcFreeLarge(void* p, size_t bytes) noexcept;
template <class T>
struct QcLargePageAllocator {
    using value_type = T;
    QcLargePageAllocator() = default;
    template <class U>
    QcLargePageAllocator(const QcLargePageAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(QcAllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { QcFreeLarge(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const QcLargePageAllocator<U>&) const noexcept { return true; }
};
// A point as the first pass keeps it for the second. xu and yv are kept as floats: every
// chromaticity the program records is a whole number, which a float holds exactly, and a
// third less room is a third less fresh memory to touch. A point a float cannot hold
// exactly is not kept (KeepsExactly): its group is read again for the second pass.
struct QcKeptPoint {
    float xu, yv;
    double L;
    // True when the point fits, *kept being it.
    static bool KeepsExactly(double xu, double yv, double L, QcKeptPoint* kept)
    {
        // Only a number a float holds: the range is checked before converting.
        if (!(std::fabs(xu) <= 1e30 && std::fabs(yv) <= 1e30))
            return false;
        *kept = {float(xu), float(yv), L};
        return double(kept->xu) == xu && double(kept->yv) == yv;
    }
};
using QcKeptValues = std::vector<QcKeptPoint, QcLargePageAllocator<QcKeptPoint>>;

// One product group: a model with its spec-slot name. The pair is the key; the name is
// the two joined, as the page title and the lists show it.
struct QcGroup {
    QString model, modelExt;
    qint64 records = 0;   // rows of the group
    qint64 points = 0;    // measurements, the sum of No_Points
    qint64 lastLine = 0;  // Line_No of the group's last counted row
    int maxPoints = 9;    // the most points of any of its rows
    QString Name() const { return model + modelExt; }
};

inline constexpr int kQcMaxGroups = 100;
// Points the first pass keeps for the second: 16 bytes each, so at most 128 MB; a larger
// group is read twice. Tests lower it to drive that road.
inline qint64 gQcKeptPointsMax = 8'000'000;
// What the parts of a first pass may keep between them: gQcKeptPointsMax points, handed out in
// blocks so the parts seldom meet. Once it is spent nothing is kept, and the second pass
// reads the rows again.
class QcKeptBudget {
public:
    // Room for `count` more points in *allowance (taken from the budget when short); false
    // once the budget is spent.
    bool Take(qint64 count, qint64* allowance)
    {
        // Inline: asked for each row.
        if (*allowance < count)
            return TakeBlock(count, allowance);
        if (Spent())
            return false;
        *allowance -= count;
        return true;
    }
    bool Spent() const { return m_spent.load(std::memory_order_relaxed); }
    // Nothing more is kept, as when the budget is spent.
    void GiveUp() { m_spent.store(true, std::memory_order_relaxed); }

private:
    std::atomic<qint64> m_handed{0};
    // Take when the allowance is short.
    bool TakeBlock(qint64 count, qint64* allowance);
    std::atomic<bool> m_spent{false};
};

// " WHERE ..." of the view, narrowed further by a condition of fixed text.
QString QcAndWhere(const QString& where, const QString& condition);
// Fixed condition of the rows the report can read: 1 to 9 points. Each of those points must
// also be three numbers, which ReadQcReportRow checks. Other rows are left out of groups
// and pages alike.
QString QcPointCountCondition();
// The group names of the row at `line`, as texts.
void QcGroupNamesOfLine(const QcDataBase& db, qint64 line, QString* model, QString* ext);

class QcReportPage;

// The groups of the rows the clause selects, in order of their first row. With more than
// kQcMaxGroups, rows from the first row of the next group on are not counted and
// *tooMany is set. Given a page, the first group's first pass is done in the same scan
// (see QcReportPage::HasFirstPassOf). viewRows: the number of rows the clause selects, in
// the state of db's read (counted here when negative). Everything is read in one state of
// the file: db's read, begun here unless the caller holds one. Throws when a query fails.
QList<QcGroup> BuildQcGroups(const QcDataBase& db, const QString& where, const QVariantList& binds,
                             bool* tooMany, QcReportPage* firstPage = nullptr, qint64 viewRows = -1);

// BuildQcGroups reading the first `points` points of each row; *wider is set (and nothing
// returned) when a row has more.
QList<QcGroup> ScanQcGroups(const QcDataBase& db, const QString& where, const QVariantList& binds, bool* tooMany,
                            QcReportPage* firstPage, int points, bool* wider, qint64 viewRows = -1);

// "graph# " with the page and the page count.
QString QcGraphNumberText(int index, int count);

// Number of histogram bins for n measurements.
int QcBinCount(qint64 n);

// Sigma of a sum of squared deviations over n values: n - 1 in the divisor when n >= 2,
// never below 0.000001.
double QcSigma(double sumOfSquares, qint64 n);
// Cpk of a mean against spec +- tolerance: the nearer limit over three sigma.
double QcCpk(double mean, double sigma, double spec, double tolerance);
// "Cpk = " with 3 decimals when n > 1, else empty.
QString QcCpkText(double cpk, qint64 n);

// A histogram of deviations in tolerance units over B bins spanning -D..D.
struct QcHistogram {
    int bins = 11;
    double D = 0.001;
    bool laterBand = false;   // bands after the first: bin width floor, one spare bin
    bool radial = false;
    std::vector<qint64> counts;   // index 1..bins+1
    double width = 2 * 0.001 / 11;   // of a bin in the rule, set by Reset
    void Reset(int b, double d, bool later, bool isRadial);
    // The bin of a deviation; 0 when it falls outside every bin. (Here, so the report's
    // loops over millions of points inline it.)
    int BinOf(double d) const
    {
        const double at = bins / 2.0 + d * (radial ? 0.99999 : 0.9999) / width;
        // floor(at) + 1 when that is 1..top; a NaN or an infinity falls outside. (Compared
        // rather than floored: the same bins, without a call per point.)
        const int top = laterBand ? bins + 1 : bins;
        return at >= 0 && at < top ? int(at) + 1 : 0;
    }
    // False when the deviation falls outside every bin.
    bool Add(double d)
    {
        const int b = BinOf(d);
        if (b == 0)
            return false;
        ++counts[size_t(b)];
        return true;
    }
    qint64 Largest() const;
};

// The lowest, highest, first and last deviation of the run chart's points that fall in
// one device pixel column, so the chart is drawn per column.
struct QcRunColumn {
    double first = 0, last = 0, lo = 0, hi = 0;
    bool used = false;
};

struct QcRunChart {
    qint64 n = 0;
    double leftPx = 0, widthPx = 0;   // the chart's left edge and width in device pixels
    std::vector<QcRunColumn> columns;
    void Reset(qint64 points, double left, double width);
    void Add(qint64 c, double d);   // point c, 1..n
    // The column of point c; columns.size() when it has none.
    size_t ColumnOf(qint64 c) const
    {
        if (columns.empty() || c < 1 || c > n)
            return columns.size();
        const double x = leftPx + widthPx * double(c - 1) / double(n - 1);
        return std::min(columns.size() - 1, size_t(std::max(0.0, std::floor(x) - std::floor(leftPx))));
    }
    void AddAt(size_t i, double d)
    {
        if (i >= columns.size())
            return;
        QcRunColumn& col = columns[i];
        if (!col.used) {
            col = {d, d, d, d, true};
            return;
        }
        col.last = d;
        col.lo = std::min(col.lo, d);
        col.hi = std::max(col.hi, d);
    }
    // Both charts put each point in the same column.
    bool SameColumns(const QcRunChart& other) const;
    // Device pixel column of point c.
    double ColumnX(size_t column) const;
};

enum QcBandKind { kQcBandX = 0, kQcBandY = 1, kQcBandR = 2, kQcBandL = 3 };

// One band's numbers.
struct QcBandStats {
    double sum = 0, sumSq = 0;
    double mean = 0, sigma = 0.000001, cpk = 0;
    QString cpkText;
    QcHistogram histogram;
    QcRunChart run;
};

// A row as the report reads it.
struct QcReportRow {
    qint64 line = 0;
    QString date, model, sn, modelExt, xyuv;
    double xuSpec = 0, yvSpec = 0, tol = 0, lSpec = 0, lTolPct = 0, yUnifSpec = 0;
    int noPoints = 0;
    std::array<double, 10> xu{}, yv{}, L{};   // by point number 1..9
};

// The columns a row is read from, in the order of ReadQcReportRow: the first `points`
// points in measuring order with Line_No alone, or with the row's texts and specs.
QString QcReportRowColumns(bool full, int points = 9);
// Where Line_No stands among those columns (Y_unif_spec just before it, the texts after it).
inline int QcReportLineColumn(int points) { return 2 + 3 * std::clamp(points, 0, 9); }
// False when the row cannot be read: one of its first No_Points points is not three
// numbers (integer or real), or it has more points than the columns read.
bool ReadQcReportRow(const QcRowCursor& q, QcReportRow& row, bool full, int points = 9);
// The numbers part of ReadQcReportRow, from a cursor or from a row's values.
template <class Row>
bool ReadQcReportNumbers(const Row& q, QcReportRow& row, int points);

// The page of one group. First pass: specs, sums, largest deviations, uniformity and
// dates; second pass: squared deviations, bins and run-chart columns.
class QcReportPage {
public:
    // Specs of the page, from its first row.
    double xs = 0, ys = 0, tol = 0, Ys = 0, Ytol = 0, Uspec = 0;
    bool uvMode = false;
    QString title, firstDate, lastDate, sn;
    qint64 n = 0;        // points read in the first pass
    qint64 rows = 0;
    double sumU = 0, U = 0;   // U: the one row's uniformity, or the average
    bool multipleUnifSpecs = false;
    double Dchroma = 0.001, DY = 0.001;
    std::array<QcBandStats, 4> band;

    int BandCount() const { return uvMode ? 4 : 3; }
    // The band in slot 1..BandCount.
    QcBandKind KindOfSlot(int slot) const;
    int Bins() const { return QcBinCount(n); }

    // Reads the group's rows (at most its counted records) in one pass; the message of an
    // inconsistency, else empty. The second pass needs the run charts' pixel columns.
    QString FirstPass(const QcDataBase& db, const QString& where, const QVariantList& binds, const QcGroup& g,
                      qint64 expectedPoints);
    using RunGeometry = std::function<void(int slot, double* leftPx, double* widthPx)>;
    // The first failing slot's message ("SlotCnt err"), else empty; *failedSlot is that slot
    // or 0.
    QString SecondPass(const QcDataBase& db, const QString& where, const QVariantList& binds, const QcGroup& g,
                       const RunGeometry& geometry, int* failedSlot);

    // True while the page holds group g's first pass (done by BuildQcGroups or FirstPass).
    bool HasFirstPassOf(const QcGroup& g) const;

    // The same passes over rows already read (tests, the fuzz target).
    QString FirstPassRows(const std::function<bool(QcReportRow&)>& next, qint64 expectedPoints, qint64 maxRows);
    QString SecondPassRows(const std::function<bool(QcReportRow&)>& next, const RunGeometry& geometry,
                           int* failedSlot);

    // The uniformity text of the Y band.
    QString UniformityText() const;
    // The heading's first line, and the measurement count's.
    QString Heading() const;
    QString MeasurementsText() const;

private:
    // The first pass's sums over some rows: the sums of rows read in parts join in order.
    struct FirstPassSums {
        qint64 rows = 0, n = 0;
        std::array<QcExactSum, 4> sum{};
        QcExactSum sumU;
        double widestChroma = 0, widestY = 0;
        bool multipleUnifSpecs = false;
        void Join(const FirstPassSums& later);
    };
    // Where one part of a first pass keeps its points.
    struct KeptPart {
        QcKeptValues* values = nullptr;   // none: nothing is kept
        QcKeptBudget* budget = nullptr;
        qint64 allowance = 0;
        // Where the next `count` points go; null once the budget is spent.
        QcKeptValues* Take(qint64 count)
        {
            return values && budget->Take(count, &allowance) ? values : nullptr;
        }
        // A point could not be kept: no part keeps any.
        void GiveUp() const { budget->GiveUp(); }
    };
    // Adds a row's points to s (and to the part's store): the specs come from the page, which
    // is not changed, so parts may sum side by side.
    void SumRow(const QcReportRow& row, FirstPassSums& s, KeptPart* keep) const;

    // The point numbers of the first pass's rows, in the order read, for the second pass.
    // Its room outlives the page: the next page or a redraw fills it again without
    // touching fresh memory.
    struct KeptRows {
        bool complete = false;
        QString model, modelExt;
        qint64 lastLine = 0;
        // xu, yv, L of each point, rows and points in the order read: the parts of a first
        // pass read in parts one after the other.
        std::vector<QcKeptValues> parts;
        // Empties the first `count` parts, keeping their room, and drops any others.
        void Clear(size_t count);
    };
    // Holds parts while the first pass keeps its points (and after it, whole or not).
    KeptRows kept;
    // First pass in progress: its sums and the points expected.
    FirstPassSums sums;
    qint64 expected = 0;
    bool passed = false;   // the first pass is done
    QcGroup passedFor;     // for this group
    bool binned = false;        // the second pass's bins and sigmas are done
    std::array<QcExactSum, 4> sumSq;   // of the second pass in progress
    int binnedFailedSlot = 0;   // and the slot that failed then

    void BeginFirstPass(qint64 expectedPoints, bool keep, size_t parts = 1);
    // Adds a row, its points kept in keep (if any); the message of an inconsistency, else empty.
    QString AddFirstPassRow(const QcReportRow& r, KeptPart* keep);
    void EndFirstPass();
    // Ends the first pass over group g's rows: the last date, and the kept points marked whole.
    void CloseFirstPass(const QcDataBase& db, const QcGroup& g);
    // Drops the kept point numbers: too many of them, or only some kept.
    void DropKept();
    void StartRow(const QcReportRow& r);
    // Reads the texts and specs of the group's first row (read for its numbers) and starts
    // the page on it.
    void StartFromRow(const QcDataBase& db, QcReportRow row, int points);
    void BeginSecondPass(const RunGeometry& geometry);
    // The second pass over the kept points.
    QString SecondPassKept(const RunGeometry& geometry, int* failedSlot);
    // The message and *failedSlot of the second pass, whose first failing slot is failed.
    QString EndSecondPass(int failed, int* failedSlot);
    void Finish();

    friend class QcGroupScan;
};
