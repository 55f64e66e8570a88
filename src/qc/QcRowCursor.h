#pragma once
// A forward-only read of a query's rows straight from the SQLite connection behind a
// QcDataBase: the report reads millions of numbers, and a QSqlQuery turns every column of
// every row into a QVariant first.
#include <QByteArrayView>
#include <QString>
#include <QVariantList>
#include <functional>

class QcDataBase;

// The program's own connection to a QC file reads long views (counts, scans) again and again
// through one map of the file rather than a copy of each page; where mapping fails, the
// copies remain.
inline constexpr char kQcMapFilePragma[] = "PRAGMA mmap_size=1073741824";
struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// The values of one row as a function inside a statement receives them, read as QcRowCursor
// reads its columns.
class QcRowValues {
public:
    explicit QcRowValues(sqlite3_value** values) : m_values(values) {}
    bool Number(int column, double* d) const;
    qint64 Int(int column) const;
    QByteArrayView TextBytes(int column) const;
    // A number as text; nothing is empty.
    QString Text(int column) const;

private:
    sqlite3_value** m_values;
};

// A read-only connection of its own to a database file, for the reads of one thread.
class QcReadConnection {
public:
    // Throws when the file cannot be opened.
    explicit QcReadConnection(const QString& path);
    ~QcReadConnection();
    QcReadConnection(const QcReadConnection&) = delete;
    QcReadConnection& operator=(const QcReadConnection&) = delete;
    sqlite3* Handle() const { return m_handle; }
    // Starts a read: every statement until the connection closes reads the file as it is now.
    // Throws when the file cannot be read.
    void BeginRead();
    // Hands each row of "SELECT <columns> <rest>" to `row` in the statement's order, until it
    // returns false. The values are read inside the statement, which costs far less for
    // each value than its result columns do. Throws when the read fails, and again what
    // `row` threw.
    void EachRow(const QString& columns, const QString& rest, const QVariantList& binds,
                 const std::function<bool(const QcRowValues&)>& row) const;

private:
    sqlite3* m_handle = nullptr;
    mutable bool m_hasEachRow = false;   // its function is made
};

class QcRowCursor {
public:
    // Prepares the statement and binds the values in order (throws when that fails).
    QcRowCursor(const QcDataBase& db, const QString& sql, const QVariantList& binds);
    QcRowCursor(const QcReadConnection& connection, const QString& sql, const QVariantList& binds);
    ~QcRowCursor();
    QcRowCursor(const QcRowCursor&) = delete;
    QcRowCursor& operator=(const QcRowCursor&) = delete;

    // The next row; false after the last (throws when the read fails).
    bool Next();

    // The column as stored: an integer or a real is a number, a text or a blob is not.
    bool IsNumber(int column) const;
    // False when the column is not a number; else *d is its value. (One call for the two,
    // as the report asks it of millions of points.)
    bool Number(int column, double* d) const;
    bool IsNull(int column) const;
    double Double(int column) const;
    qint64 Int(int column) const;
    // The column as CAST(IFNULL(column, '') AS TEXT) gives it, as bytes valid until the next
    // row.
    QByteArrayView TextBytes(int column) const;
    QString Text(int column) const;

private:
    friend class QcReadConnection;
    sqlite3_stmt* m_stmt = nullptr;
    QcRowCursor(sqlite3* handle, const QString& sql, const QVariantList& binds);
};
