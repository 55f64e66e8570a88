#include "qc/QcReport.h"

#include "qc/QcDataBase.h"
#include "qc/QcGridModel.h"
#include "qc/QcRowCursor.h"

#include <QDate>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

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

// Adds the texts and specs to a row read for its numbers.
void AddTexts(const QcDataBase& db, QcReportRow& row, int points)
{
    QcRowCursor q(db, "SELECT " + QcReportRowColumns(true, points) + " FROM \"Table1\" WHERE \"Line_No\" = ?",
                  {row.line});
    QcReportRow full;
    if (q.Next() && ReadQcReportRow(q, full, true, points))
        row = full;
}

QString DateOfLine(const QcDataBase& db, qint64 line)
{
    QSqlQuery q(db.Db());
    q.prepare("SELECT \"Date\" FROM \"Table1\" WHERE \"Line_No\" = ?");
    q.addBindValue(line);
    Exec(q);
    return q.next() ? q.value(0).toString() : QString();
}

void NamesOfLine(const QcDataBase& db, qint64 line, QString* model, QString* ext)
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

// A spec's number: a text is read as a number, nothing as 0.
double Num(const QcRowCursor& q, int column)
{
    return q.IsNumber(column) ? q.Double(column) : q.Text(column).toDouble();
}
} // namespace

QString QcAndWhere(const QString& where, const QString& condition)
{
    static const QString kWhere = QStringLiteral(" WHERE ");
    if (where.trimmed().isEmpty())
        return kWhere + condition;
    QString rest = where.trimmed();
    rest.remove(0, 5);   // "WHERE"
    return kWhere + "(" + rest.trimmed() + ") AND " + condition;
}

QString QcPointCountCondition() { return QStringLiteral("\"No_Points\" IN (1, 2, 3, 4, 5, 6, 7, 8, 9)"); }

namespace {
// Points of the view's first row, when it is a whole number 1..9; else 9. None when the view
// has no row.
int PointsOfFirstRow(const QcDataBase& db, const QString& where, const QVariantList& binds)
{
    QcRowCursor q(db, "SELECT \"No_Points\" FROM \"Table1\"" + where + " ORDER BY \"Line_No\" LIMIT 1", binds);
    if (!q.Next())
        return 0;
    double count = 0;
    return q.Number(0, &count) && count >= 1 && count <= 9 && count == std::floor(count) ? int(count) : 9;
}

// Upper bound of the table's row count (Line_No counts from 1): found without a scan.
qint64 RowsAtMost(const QcDataBase& db)
{
    QcRowCursor q(db, "SELECT max(\"Line_No\") FROM \"Table1\"", {});
    return q.Next() ? std::max<qint64>(0, q.Int(0)) : 0;
}

// True when the row's point count is a whole number above `points` and at most 9.
bool HasMorePointsThan(const QcRowCursor& q, int points)
{
    double count = 0;
    return q.Number(0, &count) && count > points && count <= 9 && count == std::floor(count);
}
} // namespace

QList<QcGroup> BuildQcGroups(const QcDataBase& db, const QString& where, const QVariantList& binds, bool* tooMany,
                             QcReportPage* firstPage)
{
    *tooMany = false;
    if (firstPage)
        firstPage->passed = false;
    // The scan reads as many points as the view's first row has (every column read costs time
    // on each row, and counting the points of the whole view first costs a scan); a row with
    // more starts it again over all nine.
    const int firstPoints = PointsOfFirstRow(db, where, binds);
    if (firstPoints == 0)
        return {};
    bool wider = false;
    QList<QcGroup> groups = ScanQcGroups(db, where, binds, tooMany, firstPage, firstPoints, &wider);
    if (wider)
        groups = ScanQcGroups(db, where, binds, tooMany, firstPage, 9, &wider);
    return groups;
}

QList<QcGroup> ScanQcGroups(const QcDataBase& db, const QString& where, const QVariantList& binds, bool* tooMany,
                            QcReportPage* firstPage, int points, bool* wider)
{
    *tooMany = false;
    *wider = false;
    // One scan in Line_No order, as a person would count them: each row joins the group of
    // its pair, a new pair opens a group, and a pair beyond the last group ends the count.
    // The pair comes as the bytes of its texts as SQL gives them (TextBytes) and is compared
    // as SQL compares texts; a new group's names are read as texts from its row. The point
    // count is checked as the row is read (ReadQcReportRow), not by the statement.
    QcRowCursor q(db,
                  "SELECT " + QcReportRowColumns(false, points) + ", \"Model\", \"ModelExt\" FROM \"Table1\"" + where
                      + " ORDER BY \"Line_No\"",
                  binds);
    const int keyColumn = 3 + 3 * points;
    QList<QcGroup> groups;
    QHash<std::pair<QByteArray, QByteArray>, qsizetype> index;
    std::pair<QByteArray, QByteArray> currentKey;
    qsizetype current = -1;
    QcReportRow row;
    if (firstPage) {
        // Its store is made once: the table's rows bound the first page's points.
        firstPage->BeginFirstPass(std::numeric_limits<qint64>::max(), true);
        const qint64 rows = std::min(RowsAtMost(db), gQcKeptPointsMax);
        firstPage->kept.values.reserve(size_t(std::clamp<qint64>(rows * points, 0, gQcKeptPointsMax)) * 3);
    }
    while (q.Next()) {
        if (!ReadQcReportRow(q, row, false, points)) {
            if (points < 9 && HasMorePointsThan(q, points)) {
                *wider = true;
                return {};
            }
            continue;
        }
        const QByteArrayView model = q.TextBytes(keyColumn), ext = q.TextBytes(keyColumn + 1);
        if (current < 0 || model != QByteArrayView(currentKey.first) || ext != QByteArrayView(currentKey.second)) {
            std::pair<QByteArray, QByteArray> key{model.toByteArray(), ext.toByteArray()};
            auto at = index.constFind(key);
            if (at == index.cend()) {
                if (groups.size() == kQcMaxGroups) {
                    *tooMany = true;
                    break;
                }
                QcGroup g;
                NamesOfLine(db, row.line, &g.model, &g.modelExt);
                g.maxPoints = 1;
                at = index.insert(key, groups.size());
                groups << g;
            }
            current = *at;
            currentKey = std::move(key);
        }
        QcGroup& g = groups[current];
        ++g.records;
        g.points += row.noPoints;
        g.lastLine = row.line;
        g.maxPoints = std::max(g.maxPoints, row.noPoints);
        // The counts come from these very rows, so the first pass finds no inconsistency.
        if (firstPage && current == 0) {
            if (g.records == 1)
                AddTexts(db, row, points);
            firstPage->AddFirstPassRow(row);
        }
    }
    if (firstPage && !groups.isEmpty()) {
        firstPage->CloseFirstPass(db, groups[0]);
        firstPage->passedFor = groups[0];
        firstPage->passed = true;
    }
    return groups;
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

QString QcCpkText(double cpk, qint64 n) { return n > 1 ? "Cpk = " + QcFixed(cpk, 3) : QString(); }

QString QcFixed(double v, int decimals)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', decimals);
}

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

bool ReadQcReportRow(const QcRowCursor& q, QcReportRow& r, bool full, int points)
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
    int i = 1 + 3 * points;
    r.yUnifSpec = Num(q, i++);
    r.line = q.Int(i++);
    if (!full)
        return true;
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
    QcRowCursor q(db, GroupRowsSql(where, g), GroupRowsBinds(binds, g));
    if (keeping) {
        kept.values.reserve(size_t(std::max<qint64>(0, g.points)) * 3);
    }
    // Texts and specs come from the first row alone, the last date from the last; the
    // other rows are read for their numbers only.
    QcReportRow row;
    while (rows < g.records && NextReadable(q, row, g.maxPoints)) {
        if (rows == 0)
            AddTexts(db, row, g.maxPoints);
        const QString failure = AddFirstPassRow(row);
        if (!failure.isEmpty()) {
            DropKept();
            return failure;
        }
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
    if (keeping) {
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
    kept.complete = false;
    kept.values.clear();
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

double DeviationOf(const PointDeviations& d, int kind)
{
    switch (kind) {
    case kQcBandX: return d.dx;
    case kQcBandY: return d.dy;
    case kQcBandR: return d.r;
    default: return d.dY;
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
    while (rows < maxRows && next(row)) {
        const QString failure = AddFirstPassRow(row);
        if (!failure.isEmpty())
            return failure;
    }
    EndFirstPass();
    return {};
}

void QcReportPage::BeginFirstPass(qint64 expectedPoints, bool keep)
{
    // The store of points keeps its room: fresh memory of this size costs more to touch
    // than the numbers cost to read.
    KeptRows store = std::move(kept);
    *this = QcReportPage();
    store.complete = false;
    store.values.clear();
    if (keep)
        kept = std::move(store);
    expected = expectedPoints;
    keeping = keep;
}

QString QcReportPage::AddFirstPassRow(const QcReportRow& row)
{
    ++rows;
    if (rows > expected)
        return "Please report to olvan: we got beyond the end of the modelExt list";
    if (rows == 1)
        StartRow(row);
    const int count = std::clamp(row.noPoints, 0, 9);
    if (keeping && qint64(kept.values.size() / 3) + count > gQcKeptPointsMax)
        DropKept();
    double ymin = row.L[1], ymax = row.L[1];
    for (int k = 0; k < count; ++k) {
        const int p = kQcMeasuringOrder[size_t(k)];
        if (++n > expected) {
            n = expected;
            return "MyPointCnt has exceeded the number of valid datapoints";
        }
        if (keeping)
            kept.values.insert(kept.values.end(), {row.xu[size_t(p)], row.yv[size_t(p)], row.L[size_t(p)]});
        const PointDeviations d = Deviate(*this, row, p);
        for (int kind = 0; kind < 4; ++kind)
            band[size_t(kind)].sum += ValueOf(d, kind);
        widestChroma = uvMode ? Wider(widestChroma, d.r) : Wider(Wider(widestChroma, std::fabs(d.dx)), std::fabs(d.dy));
        widestY = Wider(widestY, std::fabs(d.dY));
        ymin = std::min(ymin, d.Y);
        ymax = std::max(ymax, d.Y);
    }
    sumU += ymin > 0.0001 ? 100 * (ymax - ymin) / ymin : 10000;
    if (row.yUnifSpec / 10 != Uspec)
        multipleUnifSpecs = true;
    lastDate = row.date;
    return {};
}

void QcReportPage::EndFirstPass()
{
    Dchroma = widestChroma < 0.001 ? 0.001 : widestChroma;
    DY = widestY < 0.001 ? 0.001 : widestY;
    U = rows > 0 ? sumU / double(rows) : 0;
    for (QcBandStats& b : band)
        b.mean = n > 0 ? b.sum / double(n) : 0;
}

void QcReportPage::DropKept()
{
    keeping = false;
    kept = {};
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
// them already) and the run charts' columns. Shared by the rows read and the points kept.
class SecondPassPoints {
public:
    SecondPassPoints(QcReportPage& page, bool binning, int failed)
        : m_page(page), m_binning(binning), m_radial(page.uvMode), m_failed(failed)
    {
        // Bands in slot order: x or u', y or v', the radius on a u'v' page, then Y.
        for (int slot = 1; slot <= page.BandCount(); ++slot)
            m_slotOf[size_t(page.KindOfSlot(slot))] = slot;
        // The bands' run charts lie side by side alike, so a point's column is found once.
        const QcRunChart& first = page.band[kQcBandX].run;
        for (int kind = 1; kind < 4; ++kind)
            if (m_slotOf[size_t(kind)] != 0)
                m_sameColumns = m_sameColumns && page.band[size_t(kind)].run.SameColumns(first);
        for (int kind = 0; kind < 4; ++kind)
            m_sumSq[size_t(kind)] = page.band[size_t(kind)].sumSq;
    }
    // The squared deviations go to the page.
    void Done()
    {
        if (m_binning)
            for (int kind = 0; kind < 4; ++kind)
                m_page.band[size_t(kind)].sumSq = m_sumSq[size_t(kind)];
    }

    // Point c = the points added so far + 1.
    void Add(double xu, double yv, double L)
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
    QcReportPage& m_page;
    bool m_binning, m_radial;
    int m_failed;
    bool m_sameColumns = true;
    std::array<int, 4> m_slotOf{};
    std::array<double, 4> m_sumSq{};
    qint64 m_c = 0;
    // The shared column of the points up to (not with) m_columnTo.
    size_t m_column = 0;
    qint64 m_columnTo = 0;

    void Band(QcBandKind kind, double value, double dev, size_t column)
    {
        QcBandStats& b = m_page.band[size_t(kind)];
        if (m_binning) {
            const double v = value - b.mean;
            m_sumSq[size_t(kind)] += v * v;
            const int slot = m_slotOf[size_t(kind)];
            if (!b.histogram.Add(dev) && (m_failed == 0 || slot < m_failed))
                m_failed = slot;
        }
        b.run.AddAt(m_sameColumns ? column : b.run.ColumnOf(m_c), dev);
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
} // namespace

void QcReportPage::BeginSecondPass(const RunGeometry& geometry)
{
    // The bins and sigmas do not depend on the target: a redraw or a print of the page lays
    // out its run charts alone again.
    const int B = Bins();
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
    points.Done();
    return EndSecondPass(points.Failed(), failedSlot);
}

QString QcReportPage::SecondPassKept(const RunGeometry& geometry, int* failedSlot)
{
    BeginSecondPass(geometry);
    SecondPassPoints points(*this, !binned, binned ? binnedFailedSlot : 0);
    // The kept points are the first pass's, n of them in the order read.
    const double* v = kept.values.data();
    const qint64 count = std::min<qint64>(n, qint64(kept.values.size() / 3));
    for (qint64 i = 0; i < count; ++i, v += 3)
        points.Add(v[0], v[1], v[2]);
    points.Done();
    return EndSecondPass(points.Failed(), failedSlot);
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
        return "Unif = " + QcFixed(U, 1) + "%" + (U < Uspec ? " OK" : " NoPass");
    return "Ave Unifrm = " + QcFixed(U, 1) + "%";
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
