// The scan that builds the report's product groups and, in the same reading, the first
// group's first pass. A long view is read in parts side by side, each part on a read-only
// connection of its own taking ranges of Line_No (pieces) in turn, and the pieces are joined
// in order.
#include "qc/QcReport.h"

#include "qc/QcDataBase.h"
#include "qc/QcParts.h"
#include "qc/QcRowCursor.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unordered_map>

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

// The table's highest Line_No: found without a scan. (A view's would take one.)
qint64 LastLine(const QcDataBase& db)
{
    QcRowCursor q(db, "SELECT max(\"Line_No\") FROM \"Table1\"", {});
    return q.Next() ? std::max<qint64>(0, q.Int(0)) : 0;
}

// True when the row's point count is a whole number above `points` and at most 9.
template <class Row>
bool HasMorePointsThan(const Row& q, int points)
{
    double count = 0;
    return q.Number(0, &count) && count > points && count <= 9 && count == std::floor(count);
}
} // namespace

// One scan in Line_No order, as a person would count them: each row joins the group of its
// pair, a new pair opens a group, and a pair beyond the last group ends the count. The pair
// comes as the bytes of its texts as SQL gives them (TextBytes) and is compared as SQL
// compares texts; a group's names are read as texts from its first row. The point count is
// checked as the row is read (ReadQcReportRow), not by the statement.
class QcGroupScan {
public:
    QcGroupScan(const QcDataBase& db, const QString& where, const QVariantList& binds, QcReportPage* page, int points,
                qint64 viewRows)
        : m_db(db), m_where(where), m_binds(binds), m_page(page), m_points(points), m_viewRows(viewRows),
          m_keyColumn(QcReportLineColumn(points) + 1),
          m_columns(QcReportRowColumns(false, points) + ", \"Model\", \"ModelExt\"")
    {
    }

    QList<QcGroup> Run(bool* tooMany, bool* wider)
    {
        *tooMany = false;
        *wider = false;
        if (m_page)
            m_page->passed = false;
        QcReportRow first;
        if (!FindFirstRow(&first, wider))
            return {};
        const qint64 lastLine = std::max(first.line, LastLine(m_db));
        QList<QcGroup> groups;
        // A long view is read on connections of the scan's own, which need no lock of SQLite's
        // (quicker even in one part), in as many parts as there are processors. A view of few
        // rows is short however far apart they lie.
        const qint64 rows = m_viewRows >= 0 ? m_viewRows : m_db.Count(m_where, m_binds);
        if (rows >= gQcPartsFrom && lastLine - first.line + 1 >= gQcPartsFrom && QFileInfo(m_db.Path()).isFile()) {
            try {
                if (Scan(first, lastLine, QcPartCount(), true, &groups, tooMany, wider))
                    return groups;
            } catch (const std::exception&) {
                // A file that cannot be read apart (another program writing it, or the path
                // naming another file now) is read in one part on the program's own
                // connection, in the state the caller's read holds.
            }
        }
        Scan(first, lastLine, 1, false, &groups, tooMany, wider);
        return groups;
    }

private:
    using Key = std::pair<QByteArray, QByteArray>;
    // A group as one part finds it.
    struct PartGroup {
        Key key;
        qint64 records = 0, points = 0, firstLine = 0, lastLine = 0;
        int maxPoints = 1;
        bool first = false;   // the page's group
    };
    struct Part {
        qint64 fromLine = 0, toLine = 0;
        std::vector<PartGroup> groups;
        bool wider = false, tooMany = false;
        QcReportPage::FirstPassSums sums;
        QcReportPage::KeptPart keep;
    };

    const QcDataBase& m_db;
    const QString m_where;
    const QVariantList m_binds;
    QcReportPage* m_page;
    const int m_points;
    const qint64 m_viewRows;
    const int m_keyColumn;
    const QString m_columns;
    Key m_firstKey;
    // Set when one part's finding makes the others' reading useless.
    std::atomic<bool> m_stop{false};

    // The first row that can be read: its pair is the first group's, its texts and specs
    // the page's. False when there is none, or a row before it has more points than read.
    bool FindFirstRow(QcReportRow* row, bool* wider)
    {
        QcRowCursor q(m_db, "SELECT " + m_columns + " FROM \"Table1\"" + m_where + " ORDER BY \"Line_No\"", m_binds);
        while (q.Next()) {
            if (ReadQcReportRow(q, *row, false, m_points)) {
                m_firstKey = {q.TextBytes(m_keyColumn).toByteArray(), q.TextBytes(m_keyColumn + 1).toByteArray()};
                return true;
            }
            if (m_points < 9 && HasMorePointsThan(q, m_points)) {
                *wider = true;
                return false;
            }
        }
        return false;
    }

    // Reads the rows from the first to lastLine in `count` parts, on connections of their own
    // (`apart`) or the program's. False when pieces found more than kQcMaxGroups groups between
    // them: where the count ends shows only in one piece.
    bool Scan(const QcReportRow& first, qint64 lastLine, int count, bool apart, QList<QcGroup>* groups,
              bool* tooMany, bool* wider)
    {
        QcKeptBudget budget;
        // Each connection reads pieces of the span until none is left.
        const int pieces = apart ? QcPieceCount(count) : 1;
        std::vector<Part> parts(static_cast<size_t>(pieces));
        const qint64 span = lastLine - first.line + 1;
        if (m_page) {
            m_page->BeginFirstPass(std::numeric_limits<qint64>::max(), true, size_t(pieces));
            m_page->StartFromRow(m_db, first, m_points);
        }
        for (int i = 0; i < pieces; ++i) {
            Part& p = parts[size_t(i)];
            p.fromLine = first.line + span * i / pieces;
            p.toLine = first.line + span * (i + 1) / pieces - 1;
            if (m_page) {
                p.keep = {&m_page->kept.parts[size_t(i)], &budget};
                // Its room is made once: the part's rows bound its points.
                const qint64 points = std::clamp<qint64>((p.toLine - p.fromLine + 1) * m_points, 0, gQcKeptPointsMax);
                p.keep.values->reserve(size_t(points));
            }
        }
        m_stop = false;
        const QString rest =
            " FROM \"Table1\"" + QcAndWhere(m_where, "\"Line_No\" BETWEEN ? AND ?") + " ORDER BY \"Line_No\"";
        const auto binds = [&](const Part& p) { return m_binds + QVariantList{p.fromLine, p.toLine}; };
        if (!apart) {
            QcRowCursor q(m_db, "SELECT " + m_columns + rest, binds(parts[0]));
            PartReading reading;
            while (!m_stop.load(std::memory_order_relaxed) && q.Next() && ScanRow(q, parts[0], reading)) {
            }
        } else {
            std::vector<std::unique_ptr<QcReadConnection>> connections;
            for (int i = 0; i < count; ++i) {
                connections.push_back(std::make_unique<QcReadConnection>(m_db.Path()));
                connections.back()->BeginRead();
            }
            // Every part reads the state of the program's connection, or none does.
            if (!m_db.NothingCommittedSinceBeginRead())
                throw std::runtime_error("the file changed as it was opened again");
            RunQcPieces(count, pieces, [&](int connection, int i) {
                try {
                    Part& part = parts[size_t(i)];
                    PartReading reading;
                    connections[size_t(connection)]->EachRow(m_columns, rest, binds(part), [&](const QcRowValues& q) {
                        // The rows come in the statement's order; should SQLite ever hand them
                        // otherwise, the view is read in one part.
                        const qint64 line = q.Int(QcReportLineColumn(m_points));
                        if (line <= reading.lastLine)
                            throw std::runtime_error("rows out of order");
                        reading.lastLine = line;
                        return !m_stop.load(std::memory_order_relaxed) && ScanRow(q, part, reading);
                    });
                } catch (...) {
                    // The view is read again in one part: the others need not go on.
                    m_stop = true;
                    throw;
                }
            });
        }
        if (std::any_of(parts.begin(), parts.end(), [](const Part& p) { return p.wider; })) {
            *wider = true;
            groups->clear();
            return true;
        }
        if (pieces > 1 && std::any_of(parts.begin(), parts.end(), [](const Part& p) { return p.tooMany; }))
            return false;
        if (!Join(parts, groups))
            return false;
        *tooMany = parts[0].tooMany;
        if (m_page && !groups->isEmpty()) {
            QcReportPage& page = *m_page;
            for (const Part& p : parts)
                page.sums.Join(p.sums);
            if (budget.Spent())
                page.DropKept();
            page.CloseFirstPass(m_db, groups->first());
            page.passedFor = groups->first();
            page.passed = true;
        }
        return true;
    }

    // A part's reading in progress.
    struct PartReading {
        // The part's groups by a hash of their pair: a row finds its group without making
        // texts of its own, however the groups' rows are interleaved.
        std::unordered_multimap<size_t, size_t> index;
        size_t current = std::numeric_limits<size_t>::max();
        QcReportRow row;
        qint64 lastLine = std::numeric_limits<qint64>::min();
    };

    // Takes the next row of a part; false when the part's reading ends with it.
    template <class Row>
    bool ScanRow(const Row& q, Part& part, PartReading& r)
    {
        QcReportRow& row = r.row;
        if (!ReadQcReportNumbers(q, row, m_points)) {
            if (m_points < 9 && HasMorePointsThan(q, m_points)) {
                part.wider = true;
                m_stop = true;
                return false;
            }
            return true;
        }
        const QByteArrayView model = q.TextBytes(m_keyColumn), ext = q.TextBytes(m_keyColumn + 1);
        const auto isGroup = [&](size_t i) {
            return model == QByteArrayView(part.groups[i].key.first) && ext == QByteArrayView(part.groups[i].key.second);
        };
        if (r.current == std::numeric_limits<size_t>::max() || !isGroup(r.current)) {
            const size_t hash = qHash(model) ^ (qHash(ext) * 31);
            const auto [from, to] = r.index.equal_range(hash);
            const auto at = std::find_if(from, to, [&](const auto& entry) { return isGroup(entry.second); });
            if (at != to) {
                r.current = at->second;
            } else {
                if (part.groups.size() == size_t(kQcMaxGroups)) {
                    part.tooMany = true;
                    m_stop = true;
                    return false;
                }
                PartGroup g;
                g.key = {model.toByteArray(), ext.toByteArray()};
                g.firstLine = row.line;
                g.first = g.key == m_firstKey;
                r.current = part.groups.size();
                r.index.emplace(hash, r.current);
                part.groups.push_back(std::move(g));
            }
        }
        PartGroup& g = part.groups[r.current];
        ++g.records;
        g.points += row.noPoints;
        g.lastLine = row.line;
        g.maxPoints = std::max(g.maxPoints, row.noPoints);
        // The counts come from these very rows, so the first pass finds no inconsistency.
        if (m_page && g.first)
            m_page->SumRow(row, part.sums, &part.keep);
        return true;
    }

    // The parts' groups in order of their first rows; false when there are more than
    // kQcMaxGroups.
    bool Join(const std::vector<Part>& parts, QList<QcGroup>* groups)
    {
        groups->clear();
        QHash<Key, qsizetype> index;
        std::vector<qint64> firstLines;
        for (const Part& p : parts)
            for (const PartGroup& pg : p.groups) {
                auto at = index.constFind(pg.key);
                if (at == index.cend()) {
                    if (groups->size() == kQcMaxGroups)
                        return false;
                    at = index.insert(pg.key, groups->size());
                    groups->append(QcGroup{});
                    groups->last().maxPoints = 1;
                    firstLines.push_back(pg.firstLine);
                }
                QcGroup& g = (*groups)[*at];
                g.records += pg.records;
                g.points += pg.points;
                g.lastLine = pg.lastLine;
                g.maxPoints = std::max(g.maxPoints, pg.maxPoints);
            }
        for (qsizetype i = 0; i < groups->size(); ++i)
            QcGroupNamesOfLine(m_db, firstLines[size_t(i)], &(*groups)[i].model, &(*groups)[i].modelExt);
        return true;
    }
};

QList<QcGroup> BuildQcGroups(const QcDataBase& db, const QString& where, const QVariantList& binds, bool* tooMany,
                             QcReportPage* firstPage, qint64 viewRows)
{
    *tooMany = false;
    const QcDataBase::Reading reading(db);
    if (viewRows < 0)
        viewRows = db.Count(where, binds);
    // The scan reads as many points as the view's first row has (every column read costs time
    // on each row, and counting the points of the whole view first costs a scan); a row with
    // more starts it again over all nine.
    const int firstPoints = PointsOfFirstRow(db, where, binds);
    bool wider = false;
    QList<QcGroup> groups =
        ScanQcGroups(db, where, binds, tooMany, firstPage, std::max(firstPoints, 1), &wider, viewRows);
    if (wider)
        groups = ScanQcGroups(db, where, binds, tooMany, firstPage, 9, &wider, viewRows);
    return groups;
}

QList<QcGroup> ScanQcGroups(const QcDataBase& db, const QString& where, const QVariantList& binds, bool* tooMany,
                            QcReportPage* firstPage, int points, bool* wider, qint64 viewRows)
{
    const QcDataBase::Reading reading(db);
    return QcGroupScan(db, where, binds, firstPage, points, viewRows).Run(tooMany, wider);
}
