#pragma once
// The QC database: one SQLite file holding Table1, 47 columns, one row per white-spec slot
// of a recorded unit. Every window reaches it through a named connection of this class;
// values travel as bound parameters only.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>

class QcReadConnection;

class QcDataBase {
public:
    static constexpr int kColumnCount = 47;
    // The columns in table order (position 0 is Line_No).
    static const QStringList& Columns();
    // Creates Table1 in the file when it has none; a file holding a table is left alone.
    // False, with the reason, when the file could not be opened or the table not made.
    static bool EnsureTable(const QString& path, QString* reason = nullptr);

    explicit QcDataBase(QString connectionName);
    ~QcDataBase();
    QcDataBase(const QcDataBase&) = delete;
    QcDataBase& operator=(const QcDataBase&) = delete;

    // Connects to the file (closing any earlier one); false, with the reason, when it
    // cannot be opened. A view only reads an existing file: nothing is created, its journal
    // is left as found.
    bool Attach(const QString& path, QString* reason = nullptr);
    bool AttachView(const QString& path);
    // Closes the connection: nothing can be read or written until the next Attach.
    void Park();
    bool IsAttached() const;
    QString Path() const { return m_path; }
    QSqlDatabase Db() const;
    QString ConnectionName() const { return m_name; }

    // Number of Table1's columns; -1 when there is no such table.
    int ColumnCount() const;
    qint64 RowCount() const;
    std::optional<qint64> LastLineNo() const;
    // Date of the row with the largest Line_No (invalid when none or unreadable).
    QDate LastRowDate() const;

    // Structure check on the first row: each position's value equals the value read by its
    // column's name (an empty value on either side counts as equal). Throws on a read error.
    bool FirstRowMatchesColumnNames() const;

    // One recorded test: rows between Begin and Commit land together or not at all; a row
    // that fails is dropped alone (its savepoint rolled back). After Commit the .db file
    // alone holds the rows: the log is copied into it, and while a reader of another
    // program holds part of it back the copy is tried again until it is whole.
    // False, with the database's reason (a full disk, a read-only file), when refused.
    bool Begin(QString* reason = nullptr);
    bool Commit(QString* reason = nullptr);
    // Copies the log into the file; true when the file alone then holds every commit.
    bool Checkpoint();

    // A read: every read on this connection until the matching EndRead sees one state of the
    // file (reads nest). Throws when the file cannot be read.
    void BeginRead() const;
    void EndRead() const;
    // BeginRead to the end of a block.
    class Reading {
    public:
        explicit Reading(const QcDataBase& db) : m_db(db) { m_db.BeginRead(); }
        ~Reading() { m_db.EndRead(); }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        const QcDataBase& m_db;
    };
    // A number that changes whenever another connection has committed to the file; inside a
    // read, its value at the read's start.
    qint64 DataVersion() const;
    // Inside a read: true when nobody has committed to the file since the read began and its
    // path still names the file this connection reads, so that a connection opened on the
    // path and read from since the check's start reads the same state.
    bool NothingCommittedSinceBeginRead() const;
    void Rollback();
    // Appends a row: values for positions 1..46 in order. Returns the new Line_No.
    std::optional<qint64> InsertRow(const QVariantList& values, QString* error = nullptr);

    // A consistent copy of the file at target, which must not exist: written beside it
    // under a temporary name, checked (integrity, row count, highest Line_No), then renamed.
    // False, with the reason, when any step fails; nothing is left at target then.
    bool CopyCheckedTo(const QString& target, QString* reason) const;
    // Empties Table1 in one transaction; the next row is Line_No 1. False, with the
    // database's reason, when refused.
    bool ClearTable(QString* reason = nullptr);

    // The clause of the rows between two Line_No (bind the two bounds), and the SQL of all rows
    // ordered by Line_No.
    static QString RowsBetweenWhere();
    static QString AllRowsSql();
    // A clause (empty, or " WHERE ...") narrowed further by a condition of fixed text.
    static QString AndWhere(const QString& where, const QString& condition);

    // The rows a WHERE clause (empty, or " WHERE ..." with ? marks) selects, in Line_No order.
    static QString SelectSql(const QString& where);
    // Number of rows the clause selects; throws when the query fails. Given lastLine, the
    // highest Line_No among them (0 when none) is found in the same scan.
    qint64 Count(const QString& where, const QVariantList& binds, qint64* lastLine = nullptr) const;
    // The distinct values of each column as text (an empty value as ""), in the order of
    // their first row, from one pass over the table. The columns must be of Columns();
    // throws when the query fails.
    QList<QStringList> FirstAppearances(const QStringList& columns) const;

private:
    bool Open(const QString& path, bool view, QString* reason);
    QString m_name;
    QString m_path;
    // The file this connection reads (device and inode), 0 when not known.
    std::pair<quint64, quint64> m_file{0, 0};
    mutable int m_reads = 0;
    // Opened as a read begins, to see commits of others from then on.
    mutable std::unique_ptr<QcReadConnection> m_probe;
    mutable qint64 m_probeVersion = 0;
};

// The narrowing of the statistics window; an empty text adds no condition. Dates are ISO
// (yyyy-MM-dd) and both ends are included.
struct QcFilter {
    QString model, opr, shift, serial, workOrder;
    QString fromIso, toIso;
    // " WHERE ...": rows noted "ok" that meet every condition; the values go to binds.
    QString Where(QVariantList* binds) const;
};
