#include "qc/QcDataBase.h"

#include "platform/FileWrites.h"
#include "qc/QcRowCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <sqlite3.h>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace {
// Device and inode of the file at path; zeros when there is none.
std::pair<quint64, quint64> FileAt(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

qint64 DataVersionOf(sqlite3* handle)
{
    sqlite3_stmt* s = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(handle, "PRAGMA data_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    if (v < 0)
        throw std::runtime_error(sqlite3_errmsg(handle));
    return v;
}

// A copy of the log into the file that a reader held back is tried again a few times a
// second for a while: readers of the program's own let go at once, another program's soon.
void CheckpointLater(const QString& connection, int triesLeft)
{
    if (triesLeft <= 0)
        return;
    QTimer::singleShot(200, [connection, triesLeft] {
        if (!QSqlDatabase::contains(connection))
            return;
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        QSqlQuery q(db);
        const bool whole = db.isOpen() && q.exec("PRAGMA wal_checkpoint(PASSIVE)") && q.next() && q.value(0).toInt() == 0
                           && q.value(1).toInt() == q.value(2).toInt();
        if (db.isOpen() && !whole)
            CheckpointLater(connection, triesLeft - 1);
    });
}

QString Quoted(const QString& identifier) { return '"' + QString(identifier).replace('"', "\"\"") + '"'; }

QString ColumnType(int position)
{
    if (position == 1)
        return "TEXT";   // ISO date
    if ((position >= 2 && position <= 6) || (position >= 12 && position <= 15) || position == 46)
        return "TEXT";
    if (position == 16)
        return "INTEGER";
    return "REAL";
}

// Why a statement or transaction of the connection failed: the system's words when a file
// operation refused it (a full disk, a read-only folder), else the database's own.
QString FailureReason(const QSqlDatabase& db, const QSqlError& error)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3* handle = h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(h.data()) : nullptr;
    // The driver gives no code with a failed commit: the connection's last one is that.
    bool known = false;
    int code = error.nativeErrorCode().toInt(&known) & 0xff;
    if (!known && handle)
        code = sqlite3_extended_errcode(handle) & 0xff;
    const bool fileRefused = code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN || code == SQLITE_READONLY;
    if (fileRefused && handle)
        if (const int err = sqlite3_system_errno(handle))
            return qt_error_string(err);
    // The database's words alone ("database or disk is full"), without the driver's
    // "Unable to commit transaction" after them.
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

QString FailureReason(const QSqlDatabase& db, const QSqlQuery& q) { return FailureReason(db, q.lastError()); }

// Ends a read, alike with statements still open (a grid or an export reading on). Were its
// end refused, the connection would stay on its old state and take no more rows: a read has
// nothing to keep, so it is rolled back instead.
void EndReadTransaction(const QSqlDatabase& db)
{
    if (!QSqlQuery(db).exec("COMMIT"))
        QSqlQuery(db).exec("ROLLBACK");
}

QString CreateTableSql()
{
    QStringList defs{"\"Line_No\" INTEGER PRIMARY KEY AUTOINCREMENT"};
    const QStringList& c = QcDataBase::Columns();
    for (int i = 1; i < c.size(); ++i)
        defs << Quoted(c[i]) + ' ' + ColumnType(i);
    return "CREATE TABLE \"Table1\" (" + defs.join(", ") + ")";
}
} // namespace

const QStringList& QcDataBase::Columns()
{
    static const QStringList columns = [] {
        QStringList c{"Line_No", "Date",  "Model", "SN",   "ModelExt", "OK",            "xyuv",     "xu_spec",
                      "yv_spec", "xyuv_tol", "L_spec", "L_tol %", "Opr", "Shift", "Q_SN", "Deletion_Note",
                      "No_Points"};
        for (int n = 1; n <= 9; ++n)
            c << QString("xu%1").arg(n) << QString("yv%1").arg(n) << QString("L%1").arg(n);
        c << "Y_unif_spec" << "xyuv_unif_spec" << "Work_Order";
        return c;
    }();
    return columns;
}

bool QcDataBase::EnsureTable(const QString& path, QString* reason)
{
    QcDataBase db("ensure-" + path);
    if (!db.Attach(path, reason))
        return false;
    if (db.ColumnCount() >= 0)
        return true;
    QSqlQuery q(db.Db());
    if (q.exec(CreateTableSql()))
        return true;
    if (reason)
        *reason = FailureReason(db.Db(), q);
    return false;
}

QcDataBase::QcDataBase(QString connectionName) : m_name(std::move(connectionName)) {}

QcDataBase::~QcDataBase() { Park(); }

bool QcDataBase::Attach(const QString& path, QString* reason) { return Open(path, false, reason); }

bool QcDataBase::AttachView(const QString& path) { return Open(path, true, nullptr); }

bool QcDataBase::Open(const QString& path, bool view, QString* reason)
{
    Park();
    m_path = path;
    if (view && !QFileInfo(path).isFile())
        return false;
    bool ok = false;
    const auto before = FileAt(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(path);
        // A file locked by another program is refused at once rather than waited for.
        if (view)
            db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=300");
        ok = db.open();
        if (!ok && reason)
            *reason = FailureReason(db, db.lastError());
        if (ok)
            QSqlQuery(db).exec(kQcMapFilePragma);
        // A file that is not a database shows only when it is read; a log that cannot be
        // made beside it (a full disk, a folder not written), too.
        QSqlQuery first(db);
        if (ok && !first.exec("SELECT count(*) FROM sqlite_master")) {
            ok = false;
            if (reason)
                *reason = FailureReason(db, first);
        }
        // Commits stay atomic (a killed program never leaves half a test) without a full
        // sync of the file on every recorded unit.
        if (ok && !view) {
            QSqlQuery(db).exec("PRAGMA journal_mode=WAL");
            QSqlQuery(db).exec("PRAGMA synchronous=NORMAL");
        }
    }
    // The file read is the one at the path when both ends of the opening name it.
    m_file = ok && before == FileAt(path) ? before : std::pair<quint64, quint64>{0, 0};
    if (!ok)
        Park();
    return ok;
}

void QcDataBase::Park()
{
    m_reads = 0;
    m_probe.reset();
    m_file = {0, 0};
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

bool QcDataBase::IsAttached() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase QcDataBase::Db() const { return QSqlDatabase::database(m_name, false); }

int QcDataBase::ColumnCount() const
{
    if (!IsAttached())
        return -1;
    QSqlQuery q(Db());
    if (!q.exec("SELECT count(*) FROM pragma_table_info('Table1')") || !q.next())
        return -1;
    const int n = q.value(0).toInt();
    return n > 0 ? n : -1;
}

qint64 QcDataBase::RowCount() const
{
    QSqlQuery q(Db());
    return q.exec("SELECT count(*) FROM \"Table1\"") && q.next() ? q.value(0).toLongLong() : 0;
}

std::optional<qint64> QcDataBase::LastLineNo() const
{
    QSqlQuery q(Db());
    if (q.exec("SELECT max(\"Line_No\") FROM \"Table1\"") && q.next() && !q.value(0).isNull())
        return q.value(0).toLongLong();
    return std::nullopt;
}

QDate QcDataBase::LastRowDate() const
{
    QSqlQuery q(Db());
    if (q.exec("SELECT \"Date\" FROM \"Table1\" ORDER BY \"Line_No\" DESC LIMIT 1") && q.next())
        return QDate::fromString(q.value(0).toString().left(10), Qt::ISODate);
    return {};
}

bool QcDataBase::FirstRowMatchesColumnNames() const
{
    QSqlQuery q(Db());
    if (!q.exec("SELECT * FROM \"Table1\" ORDER BY \"Line_No\" LIMIT 1"))
        throw std::runtime_error("unreadable table");
    if (!q.next())
        return true;
    const QSqlRecord r = q.record();
    bool same = true;
    const QStringList& c = Columns();
    for (int i = 0; i < kColumnCount; ++i) {
        const int byName = r.indexOf(c[i]);
        if (byName < 0 || i >= r.count())
            throw std::runtime_error("missing column");
        const QVariant a = q.value(i), b = q.value(byName);
        if (a.isNull() || b.isNull())
            continue;
        if (a != b)
            same = false;
    }
    return same;
}

bool QcDataBase::Begin(QString* reason)
{
    if (Db().transaction())
        return true;
    if (reason)
        *reason = FailureReason(Db(), Db().lastError());
    return false;
}

bool QcDataBase::Commit(QString* reason)
{
    if (!Db().commit()) {
        if (reason)
            *reason = FailureReason(Db(), Db().lastError());
        return false;
    }
    // The rows go into the file itself at once: a copy of the .db alone, as a user makes
    // one while the program runs, holds every recorded test.
    if (!Checkpoint())
        CheckpointLater(m_name, 50);
    return true;
}

bool QcDataBase::Checkpoint()
{
    QSqlQuery q(Db());
    // busy, frames in the log, frames copied into the file (-1 when there is no log)
    return q.exec("PRAGMA wal_checkpoint(PASSIVE)") && q.next() && q.value(0).toInt() == 0
           && q.value(1).toInt() == q.value(2).toInt();
}

void QcDataBase::BeginRead() const
{
    if (m_reads++ > 0)
        return;
    try {
        // The probe's count is taken before this connection's read starts: a commit after
        // the count changes it. A path that no longer opens as a database has no probe: no
        // other connection can then share the state.
        try {
            m_probe = std::make_unique<QcReadConnection>(m_path);
            m_probeVersion = DataVersionOf(m_probe->Handle());
        } catch (const std::exception&) {
            m_probe.reset();
        }
        QSqlQuery q(Db());
        if (!q.exec("BEGIN") || !q.exec("SELECT count(*) FROM sqlite_master") || !q.next())
            throw std::runtime_error(q.lastError().text().toStdString());
    } catch (...) {
        m_reads = 0;
        m_probe.reset();
        EndReadTransaction(Db());
        throw;
    }
}

void QcDataBase::EndRead() const
{
    if (m_reads == 0 || --m_reads > 0)
        return;
    m_probe.reset();
    EndReadTransaction(Db());
}


qint64 QcDataBase::DataVersion() const
{
    QSqlQuery q(Db());
    if (!q.exec("PRAGMA data_version") || !q.next())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q.value(0).toLongLong();
}

bool QcDataBase::NothingCommittedSinceBeginRead() const
{
    if (m_reads == 0 || !m_probe || m_file.second == 0 || FileAt(m_path) != m_file)
        return false;
    return DataVersionOf(m_probe->Handle()) == m_probeVersion;
}
void QcDataBase::Rollback() { Db().rollback(); }

std::optional<qint64> QcDataBase::InsertRow(const QVariantList& values, QString* error)
{
    const QStringList& c = Columns();
    QStringList names, marks;
    for (int i = 1; i < c.size(); ++i) {
        names << Quoted(c[i]);
        marks << "?";
    }
    QSqlDatabase db = Db();
    QSqlQuery q(db);
    auto fail = [&](const QSqlError& why) {
        if (error)
            *error = FailureReason(db, why);
        return std::nullopt;
    };
    if (!q.exec("SAVEPOINT qc_row"))
        return fail(q.lastError());
    q.prepare("INSERT INTO \"Table1\" (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")");
    for (int i = 0; i < c.size() - 1; ++i)
        q.addBindValue(i < values.size() ? values[i] : QVariant());
    // Outside a transaction the release is the row's commit: refused, the row goes back.
    QSqlQuery release(db);
    if (!q.exec() || !release.exec("RELEASE qc_row")) {
        const QSqlError why = q.lastError().isValid() ? q.lastError() : release.lastError();
        QSqlQuery(db).exec("ROLLBACK TO qc_row");
        QSqlQuery(db).exec("RELEASE qc_row");
        return fail(why);
    }
    return q.lastInsertId().toLongLong();
}

QString QcDataBase::RowsBetweenWhere() { return " WHERE \"Line_No\" BETWEEN ? AND ?"; }

QString QcDataBase::AndWhere(const QString& where, const QString& condition)
{
    static const QString kWhere = QStringLiteral(" WHERE ");
    if (where.trimmed().isEmpty())
        return kWhere + condition;
    QString rest = where.trimmed();
    rest.remove(0, 5);   // "WHERE"
    return kWhere + "(" + rest.trimmed() + ") AND " + condition;
}

QString QcDataBase::AllRowsSql() { return "SELECT * FROM \"Table1\" ORDER BY \"Line_No\""; }

QString QcDataBase::SelectSql(const QString& where)
{
    return "SELECT * FROM \"Table1\"" + where + " ORDER BY \"Line_No\"";
}

qint64 QcDataBase::Count(const QString& where, const QVariantList& binds, qint64* lastLine) const
{
    // A count of the whole table reads no row (SQLite counts each page's cells), and its
    // highest Line_No is the last key: a second aggregate would make both a scan. A clause
    // is met by a scan, which finds both at once.
    const bool whole = where.trimmed().isEmpty();
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT count(*)") + (lastLine && !whole ? ", max(\"Line_No\")" : "") + " FROM \"Table1\""
              + where);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec() || !q.next())
        throw std::runtime_error(q.lastError().text().toStdString());
    const qint64 count = q.value(0).toLongLong();
    if (lastLine)
        *lastLine = !whole ? q.value(1).toLongLong()
                    : count > 0 ? LastLineNo().value_or(std::numeric_limits<qint64>::max())
                                : 0;
    return count;
}

QList<QStringList> QcDataBase::FirstAppearances(const QStringList& columns) const
{
    // One scan in Line_No order reads only these columns; a value is compared with its
    // column's value in the row before (runs are the usual case) and else looked up among
    // those seen, so a row costs no allocation. Values are compared as their text's bytes,
    // case and all.
    QStringList names;
    for (const QString& c : columns) {
        if (!Columns().contains(c))
            throw std::invalid_argument("not a column of Table1");
        names << Quoted(c);
    }
    struct Seen {
        std::deque<std::string> values;   // owners of the views below, in order of first row
        std::unordered_set<std::string_view> index;
        std::string_view last;
        bool any = false;
    };
    std::vector<Seen> seen(size_t(columns.size()));
    // Only checked column names go into the text; no value does.
    QcRowCursor q(*this, "SELECT " + names.join(", ") + " FROM \"Table1\" ORDER BY \"Line_No\"", {});
    while (q.Next())
        for (size_t i = 0; i < seen.size(); ++i) {
            const QByteArrayView bytes = q.TextBytes(int(i));
            const std::string_view v(bytes.data() ? bytes.data() : "", size_t(bytes.size()));
            Seen& s = seen[i];
            if (s.any && v == s.last)
                continue;
            auto at = s.index.find(v);
            if (at == s.index.end())
                at = s.index.insert(s.values.emplace_back(v)).first;
            s.last = *at;
            s.any = true;
        }
    QList<QStringList> out;
    for (const Seen& s : seen) {
        QStringList values;
        for (const std::string& v : s.values)
            values << QString::fromUtf8(v.data(), qsizetype(v.size()));
        out << values;
    }
    return out;
}

QString QcFilter::Where(QVariantList* binds) const
{
    // Column names are fixed here; every value is bound. Texts compare case and all, as
    // the lists and the report's groups tell values apart, so an entry's count, rows and
    // pages agree.
    QString w = " WHERE \"Deletion_Note\" = 'ok' COLLATE NOCASE";
    const struct {
        const char* column;
        const QString& value;
    } texts[] = {{"Model", model}, {"Opr", opr}, {"Shift", shift}, {"Q_SN", serial}, {"Work_Order", workOrder}};
    for (const auto& t : texts) {
        if (t.value.isEmpty())
            continue;
        w += QStringLiteral(" AND \"%1\" = ?").arg(QLatin1String(t.column));
        binds->append(t.value);
    }
    if (!fromIso.isEmpty()) {
        w += " AND substr(\"Date\", 1, 10) >= ?";
        binds->append(fromIso);
    }
    if (!toIso.isEmpty()) {
        w += " AND substr(\"Date\", 1, 10) <= ?";
        binds->append(toIso);
    }
    return w;
}

bool QcDataBase::CopyCheckedTo(const QString& target, QString* reason) const
{
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // A refused write names the archive and the system's reason, never the hidden name.
    auto notWritten = [&](const QString& why) { return fail(WriteFailureText(QStringLiteral("The archive"), target, why)); };
    if (!IsAttached())
        return fail("the database is not open");
    if (QFileInfo::exists(target))
        return fail("the archive already exists");
    const QFileInfo t(target);
    const QString temp = t.absolutePath() + "/." + t.fileName() + "." + QUuid::createUuid().toString(QUuid::Id128)
                         + ".partial";
    // The copy goes into an empty file made first, so a folder that takes no file says so.
    QString why;
    if (!AppendWhole(temp, QByteArray(), &why))
        return notWritten(why);
    QSqlQuery q(Db());
    q.prepare("VACUUM INTO ?");
    q.addBindValue(temp);
    if (!q.exec()) {
        why = FailureReason(Db(), q);
        QFile::remove(temp);
        return notWritten(why);
    }
    bool same = false;
    {
        QcDataBase copy("copy-check-" + temp);
        if (copy.AttachView(temp)) {
            QSqlQuery c(copy.Db());
            const bool intact = c.exec("PRAGMA integrity_check") && c.next() && c.value(0).toString() == "ok";
            same = intact && copy.RowCount() == RowCount() && copy.LastLineNo() == LastLineNo();
        }
    }
    if (!same) {
        QFile::remove(temp);
        return fail("the copy does not read back whole");
    }
    // A rename never replaces a file that appeared meanwhile.
    QFile copied(temp);
    if (!copied.rename(target)) {
        why = copied.errorString();
        QFile::remove(temp);
        return notWritten(why);
    }
    return true;
}

bool QcDataBase::ClearTable(QString* reason)
{
    QSqlDatabase db = Db();
    const auto fail = [&](const QSqlError& error) {
        if (reason)
            *reason = FailureReason(db, error);
        return false;
    };
    if (!db.transaction())
        return fail(db.lastError());
    QSqlQuery q(db);
    if (!q.exec("DELETE FROM \"Table1\"")) {
        const QSqlError error = q.lastError();
        db.rollback();
        return fail(error);
    }
    // Line_No starts again at 1 (a table without AUTOINCREMENT has no sequence to reset).
    QSqlQuery(db).exec("DELETE FROM sqlite_sequence WHERE name = 'Table1'");
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        return fail(error);
    }
    return true;
}
