#include "qc/QcReport.h"

#include "qc/QcDataBase.h"
#include "qc/QcGridModel.h"
#include "qc/QcParts.h"
#include "qc/QcRowCursor.h"
#include "platform/DesktopMark.h"

#include <QDate>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <unordered_map>

namespace {
// A group's pair of names as texts, and the condition of its rows.
const QString kModel = QStringLiteral("CAST(IFNULL(\"Model\", '') AS TEXT)");
const QString kExt = QStringLiteral("CAST(IFNULL(\"ModelExt\", '') AS TEXT)");
const QString kKey = kModel + " = ? AND " + kExt + " = ?";

void Exec(QSqlQuery& q)
{
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

// The rows of one group up to its last counted row, in order, numbers only; those with a
// point that is not three numbers are left out as they are read (NextReadable).
QString GroupRowsSql(const QString& where, const QcGroup& g)
{
    // Only fixed column names and the filter's placeholders go into the text; values are bound.
    return "SELECT " + QcReportRowColumns(false, g.maxPoints) + " FROM \"Table1\""
           + QcAndWhere(where, QcPointCountCondition() + " AND " + kKey + " AND \"Line_No\" <= ?")
           + " ORDER BY \"Line_No\"";
}

QVariantList GroupRowsBinds(const QVariantList& binds, const QcGroup& g)
{
    return binds + QVariantList{g.model, g.modelExt, g.lastLine};
}

bool NextReadable(QcRowCursor& q, QcReportRow& r, int points)
{
    while (q.Next())
        if (ReadQcReportRow(q, r, false, points))
            return true;
    return false;
}

QString DateOfLine(const QcDataBase& db, qint64 line)
{
    QSqlQuery q(db.Db());
    q.prepare("SELECT \"Date\" FROM \"Table1\" WHERE \"Line_No\" = ?");
    q.addBindValue(line);
    Exec(q);
    return q.next() ? q.value(0).toString() : QString();
}

// A spec's number: a text is read as a number, nothing as 0.
template <class Row>
double Num(const Row& q, int column)
{
    double d = 0;
    return q.Number(column, &d) ? d : q.Text(column).toDouble();
}
} // namespace

QString QcAndWhere(const QString& where, const QString& condition) { return QcDataBase::AndWhere(where, condition); }

QString QcPointCountCondition() { return QStringLiteral("\"No_Points\" IN (1, 2, 3, 4, 5, 6, 7, 8, 9)"); }

void QcGroupNamesOfLine(const QcDataBase& db, qint64 line, QString* model, QString* ext)
{
    QSqlQuery q(db.Db());
    q.prepare("SELECT " + kModel + ", " + kExt + " FROM \"Table1\" WHERE \"Line_No\" = ?");
    q.addBindValue(line);
    Exec(q);
    if (q.next()) {
        *model = q.value(0).toString();
        *ext = q.value(1).toString();
    }
}

QString QcGraphNumberText(int index, int count)
{
    return "graph# " + QString::number(index) + " /" + QString::number(count);
}

int QcBinCount(qint64 n)
{
    if (n <= 20)
        return 11;
    if (n <= 200)
        return 21;
    if (n <= 300)
        return 51;
    if (n <= 400)
        return 101;
    return 201;
}

double QcSigma(double sumOfSquares, qint64 n)
{
    const double s = std::sqrt(n >= 2 ? sumOfSquares / double(n - 1) : sumOfSquares);
    return s < 0.000001 || std::isnan(s) ? 0.000001 : s;
}

double QcCpk(double mean, double sigma, double spec, double tolerance)
{
    return mean > spec ? (spec + tolerance - mean) / (3 * sigma) : (mean - (spec - tolerance)) / (3 * sigma);
}

QString QcCpkText(double cpk, qint64 n) { return n > 1 ? "Cpk = " + RegionalUngrouped(cpk, 3) : QString(); }

// ---- histogram and run chart ----

void QcHistogram::Reset(int b, double d, bool later, bool isRadial)
{
    bins = b;
    D = d;
    laterBand = later;
    radial = isRadial;
    counts.assign(size_t(b) + 2, 0);
    width = 2 * D / bins;
    if (laterBand && width < 0.00001)
        width = 0.00001;
}

qint64 QcHistogram::Largest() const
{
    qint64 m = 0;
    for (size_t i = 1; i < counts.size(); ++i)
        m = std::max(m, counts[i]);
    return m;
}

void QcRunChart::Reset(qint64 points, double left, double width)
{
    n = points;
    leftPx = left;
    widthPx = width;
    // No chart for one point, nor on a target with no room for it.
    columns.assign(n >= 2 && width > 0 ? size_t(std::floor(left + width) - std::floor(left)) + 1 : 0, {});
}

bool QcRunChart::SameColumns(const QcRunChart& other) const
{
    return n == other.n && leftPx == other.leftPx && widthPx == other.widthPx && columns.size() == other.columns.size();
}

void QcRunChart::Add(qint64 c, double d) { AddAt(ColumnOf(c), d); }

double QcRunChart::ColumnX(size_t column) const { return std::floor(leftPx) + double(column) + 0.5; }

// ---- rows ----

QString QcReportRowColumns(bool full, int points)
{
    // Only the points the rows have: the driver copies every selected column of each row.
    QStringList c{"\"No_Points\""};
    for (int k = 0; k < std::clamp(points, 0, 9); ++k)
        c << QStringLiteral("\"xu%1\", \"yv%1\", \"L%1\"").arg(kQcMeasuringOrder[size_t(k)]);
    c << "\"Y_unif_spec\", \"Line_No\"";
    if (full)
        c << "\"Date\", \"Model\", \"SN\", \"ModelExt\", \"xyuv\", \"xu_spec\", \"yv_spec\", \"xyuv_tol\","
             " \"L_spec\", \"L_tol %\"";
    return c.join(", ");
}

template <class Row>
bool ReadQcReportNumbers(const Row& q, QcReportRow& r, int points)
{
    points = std::clamp(points, 0, 9);
    // A whole number of points, as the condition of QcPointCountCondition takes it.
    double count = 0;
    if (!q.Number(0, &count))
        return false;
    if (!(count >= 1 && count <= points) || count != std::floor(count))
        return false;
    r.noPoints = int(count);
    for (int k = 0; k < r.noPoints; ++k) {
        const size_t p = size_t(kQcMeasuringOrder[size_t(k)]);
        // Only an integer or a real counts, not a text or nothing.
        if (!q.Number(1 + 3 * k, &r.xu[p]) || !q.Number(2 + 3 * k, &r.yv[p]) || !q.Number(3 + 3 * k, &r.L[p]))
            return false;
    }
    r.yUnifSpec = Num(q, QcReportLineColumn(points) - 1);
    r.line = q.Int(QcReportLineColumn(points));
    return true;
}
template bool ReadQcReportNumbers(const QcRowCursor&, QcReportRow&, int);
template bool ReadQcReportNumbers(const QcRowValues&, QcReportRow&, int);

bool ReadQcReportRow(const QcRowCursor& q, QcReportRow& r, bool full, int points)
{
    if (!ReadQcReportNumbers(q, r, points))
        return false;
    if (!full)
        return true;
    int i = QcReportLineColumn(points) + 1;
    r.date = q.Text(i++);
    r.model = q.Text(i++);
    r.sn = q.Text(i++);
    r.modelExt = q.Text(i++);
    r.xyuv = q.Text(i++);
    r.xuSpec = Num(q, i++);
    r.yvSpec = Num(q, i++);
    r.tol = Num(q, i++);
    r.lSpec = Num(q, i++);
    r.lTolPct = Num(q, i++);
    return true;
}

// ---- the page ----

QcBandKind QcReportPage::KindOfSlot(int slot) const
{
    if (slot == 1)
        return kQcBandX;
    if (slot == 2)
        return kQcBandY;
    return uvMode && slot == 3 ? kQcBandR : kQcBandL;
}

QString QcReportPage::FirstPass(const QcDataBase& db, const QString& where, const QVariantList& binds,
                                const QcGroup& g, qint64 expectedPoints)
{
    BeginFirstPass(expectedPoints, g.points <= gQcKeptPointsMax);
    QcKeptBudget budget;
    KeptPart keep{kept.parts.empty() ? nullptr : &kept.parts[0], &budget};
    if (keep.values)
        keep.values->reserve(size_t(std::max<qint64>(0, g.points)));
    QcRowCursor q(db, GroupRowsSql(where, g), GroupRowsBinds(binds, g));
    // Texts and specs come from the first row alone, the last date from the last; the
    // other rows are read for their numbers only.
    QcReportRow row;
    QString failure;
    while (failure.isEmpty() && sums.rows < g.records && NextReadable(q, row, g.maxPoints)) {
        if (sums.rows == 0)
            StartFromRow(db, row, g.maxPoints);
        failure = AddFirstPassRow(row, &keep);
    }
    if (!failure.isEmpty() || budget.Spent()) {
        // Points only partly kept are of no use to the second pass.
        DropKept();
        if (!failure.isEmpty())
            return failure;
    }
    CloseFirstPass(db, g);
    passedFor = g;
    passed = true;
    return {};
}

void QcReportPage::CloseFirstPass(const QcDataBase& db, const QcGroup& g)
{
    EndFirstPass();
    lastDate = DateOfLine(db, g.lastLine);
    if (!kept.parts.empty()) {
        kept.complete = true;
        kept.model = g.model;
        kept.modelExt = g.modelExt;
        kept.lastLine = g.lastLine;
    }
}

bool QcReportPage::HasFirstPassOf(const QcGroup& g) const
{
    return passed && passedFor.model == g.model && passedFor.modelExt == g.modelExt
           && passedFor.lastLine == g.lastLine && passedFor.records == g.records && passedFor.points == g.points;
}

QString QcReportPage::SecondPass(const QcDataBase& db, const QString& where, const QVariantList& binds,
                                 const QcGroup& g, const RunGeometry& geometry, int* failedSlot)
{
    if (kept.complete && kept.model == g.model && kept.modelExt == g.modelExt && kept.lastLine == g.lastLine) {
        // Kept while the page is this group's: a redraw or its print reads no row again.
        return SecondPassKept(geometry, failedSlot);
    }
    kept.Clear(kept.parts.size());
    QcRowCursor q(db, GroupRowsSql(where, g), GroupRowsBinds(binds, g));
    return SecondPassRows([&q, &g](QcReportRow& r) { return NextReadable(q, r, g.maxPoints); }, geometry,
                          failedSlot);
}

namespace {
struct PointDeviations {
    double x, y, Y, dx, dy, dY, r;
};

PointDeviations Deviate(const QcReportPage& page, const QcReportRow& row, int p)
{
    PointDeviations d{};
    d.x = row.xu[size_t(p)] / 10000;
    d.y = row.yv[size_t(p)] / 10000;
    d.Y = row.L[size_t(p)];
    d.dx = (d.x - page.xs) / page.tol;
    d.dy = (d.y - page.ys) / page.tol;
    d.dY = (d.Y - page.Ys) / page.Ytol;
    // The radius is a band of a u'v' page only.
    if (page.uvMode)
        d.r = std::sqrt(d.dx * d.dx + d.dy * d.dy);
    return d;
}

double ValueOf(const PointDeviations& d, int kind)
{
    switch (kind) {
    case kQcBandX: return d.x;
    case kQcBandY: return d.y;
    case kQcBandR: return d.r;
    default: return d.Y;
    }
}

// Largest of the magnitudes; a NaN wins, so it reaches the bin rule and is refused there.
double Wider(double a, double b) { return std::isnan(b) || b > a ? b : a; }
} // namespace

QString QcReportPage::FirstPassRows(const std::function<bool(QcReportRow&)>& next, qint64 expectedPoints,
                                    qint64 maxRows)
{
    BeginFirstPass(expectedPoints, false);
    QcReportRow row;
    while (sums.rows < maxRows && next(row)) {
        if (sums.rows == 0)
            StartRow(row);
        const QString failure = AddFirstPassRow(row, nullptr);
        if (!failure.isEmpty())
            return failure;
        lastDate = row.date;
    }
    EndFirstPass();
    return {};
}

namespace {
// Large pages of 2 MB; smaller rooms come from the ordinary heap.
constexpr size_t kLargePage = size_t(2) << 20;
// Large rooms let go are kept, up to this many bytes between them, for the next report's
// points: in the next window too, its store then touches no fresh memory, which the system
// must first fill with zeros page by page (here that cost more than reading the rows' numbers).
// Only the pages a report wrote are held.
constexpr size_t kKeptRoomBytes = size_t(256) << 20;

class LargeRooms {
public:
    static LargeRooms& Of()
    {
        // Never destroyed: a store may be let go as late as the program's end.
        static LargeRooms* const rooms = new LargeRooms;
        return *rooms;
    }
    // A room kept of at least `rounded` bytes (the smallest such), else null.
    void* Take(size_t rounded)
    {
        const std::lock_guard lock(m_mutex);
        auto best = m_free.end();
        for (auto it = m_free.begin(); it != m_free.end(); ++it)
            if (it->second >= rounded && (best == m_free.end() || it->second < best->second))
                best = it;
        if (best == m_free.end())
            return nullptr;
        void* p = best->first;
        m_inUse.emplace(p, best->second);
        m_freeBytes -= best->second;
        m_free.erase(best);
        return p;
    }
    void Added(void* p, size_t rounded)
    {
        const std::lock_guard lock(m_mutex);
        m_inUse.emplace(p, rounded);
    }
    // Keeps the room for a later one, or lets the system have it.
    void LetGo(void* p) noexcept
    {
        const std::lock_guard lock(m_mutex);
        const auto at = m_inUse.find(p);
        const size_t size = at->second;
        m_inUse.erase(at);
        if (m_freeBytes + size <= kKeptRoomBytes) {
            try {
                m_free.emplace_back(p, size);
                m_freeBytes += size;
                return;
            } catch (const std::bad_alloc&) {
            }
        }
        std::free(p);
    }

private:
    std::mutex m_mutex;
    std::unordered_map<void*, size_t> m_inUse;   // room handed out, by its start
    std::vector<std::pair<void*, size_t>> m_free;
    size_t m_freeBytes = 0;
};
} // namespace

void* QcAllocateLarge(size_t bytes)
{
    if (bytes < 2 * kLargePage)
        return ::operator new(bytes);
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    if (void* kept = LargeRooms::Of().Take(rounded))
        return kept;
    void* p = std::aligned_alloc(kLargePage, rounded);
    if (!p)
        throw std::bad_alloc();
    // Only advice: without it the room is the same, in small pages.
    madvise(p, rounded, MADV_HUGEPAGE);
    LargeRooms::Of().Added(p, rounded);
    return p;
}

void QcFreeLarge(void* p, size_t bytes) noexcept
{
    if (bytes < 2 * kLargePage)
        ::operator delete(p);
    else
        LargeRooms::Of().LetGo(p);
}

bool QcKeptBudget::TakeBlock(qint64 count, qint64* allowance)
{
    // Blocks of this many points: the parts meet here seldom, and what they hold unused
    // between them stays small.
    constexpr qint64 kBlock = 1 << 16;
    const qint64 block = std::max(count, kBlock);
    qint64 handed = m_handed.load(std::memory_order_relaxed);
    for (;;) {
        if (Spent())
            return false;
        // The last points are handed out one row at a time, so a single part keeps exactly
        // gQcKeptPointsMax.
        const qint64 take = handed + block <= gQcKeptPointsMax ? block : count;
        if (handed + take > gQcKeptPointsMax) {
            m_spent.store(true, std::memory_order_relaxed);
            return false;
        }
        if (m_handed.compare_exchange_weak(handed, handed + take, std::memory_order_relaxed)) {
            *allowance += take - count;
            return true;
        }
    }
}

void QcReportPage::KeptRows::Clear(size_t count)
{
    complete = false;
    parts.resize(count);
    for (QcKeptValues& part : parts)
        part.clear();
}

void QcReportPage::FirstPassSums::Join(const FirstPassSums& later)
{
    rows += later.rows;
    n += later.n;
    for (size_t k = 0; k < sum.size(); ++k)
        sum[k].Add(later.sum[k]);
    widestChroma = Wider(widestChroma, later.widestChroma);
    widestY = Wider(widestY, later.widestY);
    sumU.Add(later.sumU);
    multipleUnifSpecs = multipleUnifSpecs || later.multipleUnifSpecs;
}

void QcReportPage::BeginFirstPass(qint64 expectedPoints, bool keep, size_t parts)
{
    // The store of points keeps its room: fresh memory of this size costs more to touch
    // than the numbers cost to read.
    KeptRows store = std::move(kept);
    *this = QcReportPage();
    if (keep) {
        kept = std::move(store);
        kept.Clear(parts);
    }
    expected = expectedPoints;
}

QString QcReportPage::AddFirstPassRow(const QcReportRow& row, KeptPart* keep)
{
    if (sums.rows + 1 > expected)
        return "Please report to olvan: we got beyond the end of the modelExt list";
    if (sums.n + std::clamp(row.noPoints, 0, 9) > expected)
        return "MyPointCnt has exceeded the number of valid datapoints";
    SumRow(row, sums, keep);
    return {};
}

void QcReportPage::SumRow(const QcReportRow& row, FirstPassSums& s, KeptPart* keep) const
{
    ++s.rows;
    const int count = std::clamp(row.noPoints, 0, 9);
    QcKeptValues* values = keep ? keep->Take(count) : nullptr;
    double ymin = row.L[1], ymax = row.L[1];
    for (int k = 0; k < count; ++k) {
        const int p = kQcMeasuringOrder[size_t(k)];
        ++s.n;
        if (values) {
            QcKeptPoint point;
            if (QcKeptPoint::KeepsExactly(row.xu[size_t(p)], row.yv[size_t(p)], row.L[size_t(p)], &point)) {
                values->push_back(point);
            } else {
                keep->GiveUp();
                values = nullptr;
            }
        }
        const PointDeviations d = Deviate(*this, row, p);
        for (int kind = 0; kind < 4; ++kind)
            if (kind != kQcBandR || uvMode)
                s.sum[size_t(kind)].Add(ValueOf(d, kind));
        s.widestChroma =
            uvMode ? Wider(s.widestChroma, d.r) : Wider(Wider(s.widestChroma, std::fabs(d.dx)), std::fabs(d.dy));
        s.widestY = Wider(s.widestY, std::fabs(d.dY));
        ymin = std::min(ymin, d.Y);
        ymax = std::max(ymax, d.Y);
    }
    s.sumU.Add(ymin > 0.0001 ? 100 * (ymax - ymin) / ymin : 10000);
    if (row.yUnifSpec / 10 != Uspec)
        s.multipleUnifSpecs = true;
}

void QcReportPage::EndFirstPass()
{
    rows = sums.rows;
    n = sums.n;
    sumU = sums.sumU.Value();
    multipleUnifSpecs = sums.multipleUnifSpecs;
    Dchroma = sums.widestChroma < 0.001 ? 0.001 : sums.widestChroma;
    DY = sums.widestY < 0.001 ? 0.001 : sums.widestY;
    U = rows > 0 ? sumU / double(rows) : 0;
    for (size_t kind = 0; kind < band.size(); ++kind) {
        band[kind].sum = sums.sum[kind].Value();
        band[kind].mean = n > 0 ? band[kind].sum / double(n) : 0;
    }
}

void QcReportPage::DropKept() { kept = {}; }

void QcReportPage::StartFromRow(const QcDataBase& db, QcReportRow row, int points)
{
    QcRowCursor q(db, "SELECT " + QcReportRowColumns(true, points) + " FROM \"Table1\" WHERE \"Line_No\" = ?",
                  {row.line});
    QcReportRow full;
    if (q.Next() && ReadQcReportRow(q, full, true, points))
        row = full;
    StartRow(row);
}

void QcReportPage::StartRow(const QcReportRow& r)
{
    xs = r.xuSpec;
    ys = r.yvSpec;
    tol = r.tol;
    Ys = r.lSpec;
    Ytol = Ys * r.lTolPct / 100;
    Uspec = r.yUnifSpec / 10;
    uvMode = r.xyuv != QLatin1String("x");
    firstDate = r.date;
    sn = r.sn;
    title = "Model: " + r.model;
    if (r.modelExt != QLatin1String(" "))
        title += " ext:  " + r.modelExt;
}

namespace {
// The second pass over one point at a time: squared deviations and bins (unless the page has
// them already) and the run charts' columns. Shared by the rows read and the points kept;
// the points of a pass in parts are summed apart and joined in order.
class SecondPassPoints {
public:
    // Points after the page's first `before`, summed apart from the page.
    SecondPassPoints(const QcReportPage& page, bool binning, int failed, qint64 before = 0)
        : m_page(page), m_binning(binning), m_radial(page.uvMode), m_failed(failed), m_c(before)
    {
        // Bands in slot order: x or u', y or v', the radius on a u'v' page, then Y.
        for (int slot = 1; slot <= page.BandCount(); ++slot)
            m_slotOf[size_t(page.KindOfSlot(slot))] = slot;
        // The bands' run charts lie side by side alike, so a point's column is found once.
        const QcRunChart& first = page.band[kQcBandX].run;
        for (int kind = 1; kind < 4; ++kind)
            if (m_slotOf[size_t(kind)] != 0)
                m_sameColumns = m_sameColumns && page.band[size_t(kind)].run.SameColumns(first);
        for (size_t kind = 0; kind < 4; ++kind) {
            m_run[kind] = page.band[kind].run;
            m_mean[kind] = page.band[kind].mean;
            m_histogram[kind] = page.band[kind].histogram;
            if (m_binning)
                m_counts[kind].assign(page.band[kind].histogram.counts.size(), 0);
        }
    }
    // The sums, bins and columns go to the page, after those of the points before.
    void JoinInto(QcReportPage& page, std::array<QcExactSum, 4>& sumSq) const
    {
        for (size_t kind = 0; kind < 4; ++kind) {
            QcBandStats& b = page.band[kind];
            if (m_binning) {
                sumSq[kind].Add(m_sumSq[kind]);
                for (size_t i = 0; i < b.histogram.counts.size(); ++i)
                    b.histogram.counts[i] += m_counts[kind][i];
            }
            for (size_t i = 0; i < b.run.columns.size(); ++i) {
                const QcRunColumn& later = m_run[kind].columns[i];
                QcRunColumn& col = b.run.columns[i];
                if (!later.used)
                    continue;
                if (!col.used) {
                    col = later;
                    continue;
                }
                col.last = later.last;
                col.lo = std::min(col.lo, later.lo);
                col.hi = std::max(col.hi, later.hi);
            }
        }
    }

    // Point c = the points added so far + 1. (Inline: called for millions of points.)
    [[gnu::always_inline]] void Add(double xu, double yv, double L)
    {
        const QcReportPage& p = m_page;
        ++m_c;
        const double x = xu / 10000, y = yv / 10000;
        const double dx = (x - p.xs) / p.tol, dy = (y - p.ys) / p.tol, dY = (L - p.Ys) / p.Ytol;
        const size_t column = m_sameColumns ? SharedColumn() : 0;
        Band(kQcBandX, x, dx, column);
        Band(kQcBandY, y, dy, column);
        if (m_radial) {
            const double r = std::sqrt(dx * dx + dy * dy);
            Band(kQcBandR, r, r, column);
        }
        Band(kQcBandL, L, dY, column);
    }
    qint64 Count() const { return m_c; }
    int Failed() const { return m_failed; }

private:
    const QcReportPage& m_page;
    bool m_binning, m_radial;
    int m_failed;
    bool m_sameColumns = true;
    std::array<int, 4> m_slotOf{};
    std::array<QcExactSum, 4> m_sumSq{};
    std::array<std::vector<qint64>, 4> m_counts;
    std::array<QcRunChart, 4> m_run;
    // The page's, copied here so the compiler keeps them at hand.
    std::array<double, 4> m_mean{};
    std::array<QcHistogram, 4> m_histogram;
    qint64 m_c = 0;
    // The shared column of the points up to (not with) m_columnTo.
    size_t m_column = 0;
    qint64 m_columnTo = 0;

    [[gnu::always_inline]] void Band(QcBandKind kind, double value, double dev, size_t column)
    {
        const auto k = size_t(kind);
        if (m_binning) {
            const double v = value - m_mean[k];
            m_sumSq[k].Add(v * v);
            if (const int bin = m_histogram[k].BinOf(dev))
                ++m_counts[k][size_t(bin)];
            else if (const int slot = m_slotOf[k]; m_failed == 0 || slot < m_failed)
                m_failed = slot;
        }
        QcRunChart& run = m_run[k];
        run.AddAt(m_sameColumns ? column : run.ColumnOf(m_c), dev);
    }

    // Point c's column on the shared charts. The column only grows with c, so it is worked
    // out where it changes: the next change is looked up by halving.
    size_t SharedColumn()
    {
        if (m_c < m_columnTo)
            return m_column;
        const QcRunChart& run = m_page.band[kQcBandX].run;
        m_column = run.ColumnOf(m_c);
        qint64 lo = m_c, hi = run.n + 1;   // ColumnOf(lo) == m_column; hi: past the last point
        while (hi - lo > 1) {
            const qint64 mid = lo + (hi - lo) / 2;
            (run.ColumnOf(mid) == m_column ? lo : hi) = mid;
        }
        m_columnTo = hi;
        return m_column;
    }
};

// The first failing slot of two (0: none).
int FirstFailed(int a, int b) { return a == 0 || (b != 0 && b < a) ? b : a; }
} // namespace

void QcReportPage::BeginSecondPass(const RunGeometry& geometry)
{
    // The bins and sigmas do not depend on the target: a redraw or a print of the page lays
    // out its run charts alone again.
    const int B = Bins();
    if (!binned)
        sumSq = {};
    for (int slot = 1; slot <= BandCount(); ++slot) {
        const QcBandKind kind = KindOfSlot(slot);
        QcBandStats& b = band[size_t(kind)];
        if (!binned) {
            b.sumSq = 0;
            b.histogram.Reset(B, kind == kQcBandL ? DY : Dchroma, slot > 1, kind == kQcBandR);
        }
        double left = 0, width = 0;
        if (geometry)
            geometry(slot, &left, &width);
        b.run.Reset(n, left, width);
    }
}

QString QcReportPage::EndSecondPass(int failed, int* failedSlot)
{
    if (!binned) {
        for (size_t kind = 0; kind < band.size(); ++kind)
            band[kind].sumSq = sumSq[kind].Value();
        Finish();
        binned = true;
        binnedFailedSlot = failed;
    }
    *failedSlot = failed;
    return failed ? QStringLiteral("SlotCnt err") : QString();
}

QString QcReportPage::SecondPassRows(const std::function<bool(QcReportRow&)>& next, const RunGeometry& geometry,
                                     int* failedSlot)
{
    BeginSecondPass(geometry);
    SecondPassPoints points(*this, !binned, binned ? binnedFailedSlot : 0);
    qint64 visited = 0;
    QcReportRow row;
    while (visited < rows && next(row)) {
        ++visited;
        for (int k = 0; k < row.noPoints && k < 9 && points.Count() < n; ++k) {
            const size_t p = size_t(kQcMeasuringOrder[size_t(k)]);
            points.Add(row.xu[p], row.yv[p], row.L[p]);
        }
    }
    points.JoinInto(*this, sumSq);
    return EndSecondPass(points.Failed(), failedSlot);
}

QString QcReportPage::SecondPassKept(const RunGeometry& geometry, int* failedSlot)
{
    BeginSecondPass(geometry);
    // The kept points are the first pass's, n of them in the order read, part after part.
    std::vector<std::pair<const QcKeptPoint*, qint64>> spans;
    qint64 total = 0;
    for (const QcKeptValues& part : kept.parts) {
        const qint64 count = std::min<qint64>(n - total, qint64(part.size()));
        if (count > 0) {
            spans.emplace_back(part.data(), count);
            total += count;
        }
    }
    const bool binning = !binned;
    const int failedBefore = binned ? binnedFailedSlot : 0;
    const int parts = total >= gQcPartsFrom ? QcPartCount() : 1;
    const int pieces = QcPieceCount(parts);
    std::vector<std::unique_ptr<SecondPassPoints>> sums(static_cast<size_t>(pieces));
    RunQcPieces(parts, pieces, [&](int, int i) {
        const qint64 from = total * i / pieces, to = total * (i + 1) / pieces;
        auto points = std::make_unique<SecondPassPoints>(*this, binning, failedBefore, from);
        qint64 at = 0;   // index of the span's first point
        for (const auto& [values, count] : spans) {
            const qint64 end = std::min(to, at + count);
            qint64 c = std::max(from, at);
            if (c < end)
                for (const QcKeptPoint* v = values + (c - at); c < end; ++c, ++v)
                    points->Add(double(v->xu), double(v->yv), v->L);
            at += count;
        }
        sums[size_t(i)] = std::move(points);
    });
    int failed = failedBefore;
    for (const auto& points : sums) {
        points->JoinInto(*this, sumSq);
        failed = FirstFailed(failed, points->Failed());
    }
    return EndSecondPass(failed, failedSlot);
}

void QcReportPage::Finish()
{
    for (int kind = 0; kind < 4; ++kind) {
        QcBandStats& b = band[size_t(kind)];
        b.sigma = QcSigma(b.sumSq, n);
        switch (kind) {
        case kQcBandX: b.cpk = QcCpk(b.mean, b.sigma, xs, tol); break;
        case kQcBandY: b.cpk = QcCpk(b.mean, b.sigma, ys, tol); break;
        case kQcBandR: b.cpk = (1 - b.mean) / (3 * b.sigma); break;
        default: b.cpk = QcCpk(b.mean, b.sigma, Ys, Ytol); break;
        }
        b.cpkText = QcCpkText(b.cpk, n);
    }
}

QString QcReportPage::UniformityText() const
{
    if (multipleUnifSpecs)
        return "Multiple Uniformity Specs in DataSet";
    if (rows == 1)
        return "Unif = " + RegionalUngrouped(U, 1) + "%" + (U < Uspec ? " OK" : " NoPass");
    return "Ave Unifrm = " + RegionalUngrouped(U, 1) + "%";
}

QString QcReportPage::Heading() const
{
    if (rows == 1)
        return "QC Report " + QcShortDate(firstDate);
    const QDate d = QDate::fromString(firstDate.left(10), Qt::ISODate);
    const QString month = d.isValid() ? QLocale().monthName(d.month(), QLocale::LongFormat) : QString();
    return "QC Report for " + month + ":     " + QcShortDate(firstDate) + " - " + QcShortDate(lastDate);
}

QString QcReportPage::MeasurementsText() const { return QString::number(n) + " Measurements"; }
