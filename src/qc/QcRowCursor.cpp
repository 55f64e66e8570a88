#include "qc/QcRowCursor.h"

#include "qc/QcDataBase.h"

#include <QFile>
#include <QSqlDriver>
#include <exception>
#include <sqlite3.h>
#include <stdexcept>

namespace {
sqlite3* HandleOf(const QcDataBase& db)
{
    const QVariant h = db.Db().driver() ? db.Db().driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("no SQLite connection");
    sqlite3* handle = *static_cast<sqlite3* const*>(h.data());
    if (!handle)
        throw std::runtime_error("the database is not open");
    return handle;
}

// An integer or a real is a number, a text or a blob is not.
bool NumberOf(sqlite3_value* v, double* d)
{
    const int type = sqlite3_value_type(v);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return false;
    *d = sqlite3_value_double(v);
    return true;
}

// A real reads as the Qt driver would give it.
QString DoubleText(double d) { return QVariant(d).toString(); }

// A function's argument as text (see QcRowCursor::Text).
QString TextOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return DoubleText(sqlite3_value_double(v));
    default: break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

[[noreturn]] void Fail(sqlite3* handle)
{
    throw std::runtime_error(sqlite3_errmsg(handle));
}

// As the Qt driver binds them: numbers as numbers, bytes as a blob, anything else as text.
int Bind(sqlite3_stmt* s, int i, const QVariant& v)
{
    if (v.isNull())
        return sqlite3_bind_null(s, i);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(s, i, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(s, i, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(s, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text64(s, i, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}
} // namespace

QcReadConnection::QcReadConnection(const QString& path)
{
    // Each thread reads on a connection of its own, so SQLite needs no lock of its own.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string reason = m_handle ? sqlite3_errmsg(m_handle) : "out of memory";
        sqlite3_close(m_handle);
        throw std::runtime_error(reason);
    }
    // A file another program is writing is soon given up: the reader then falls back to the
    // program's own connection.
    sqlite3_busy_timeout(m_handle, 300);
    // Not mapped: such a connection reads each page once, and a fresh map takes a fault on
    // every page, which costs more than copying it.
}

QcReadConnection::~QcReadConnection() { sqlite3_close(m_handle); }

namespace {
constexpr char kEachRowFunction[] = "qc_each_row";

// What a run of EachRow hands to the function, as a pointer bound to its first argument.
struct EachRowRun {
    const std::function<bool(const QcRowValues&)>* row = nullptr;
    std::exception_ptr error;
    bool stopped = false;
};

void EachRowFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto* run = argc > 0 ? static_cast<EachRowRun*>(sqlite3_value_pointer(argv[0], kEachRowFunction)) : nullptr;
    if (!run) {
        sqlite3_result_error(context, "not a read of the program's", -1);
        return;
    }
    // Nothing may be thrown through SQLite: the run keeps it for the caller.
    try {
        if ((*run->row)(QcRowValues(argv + 1)))
            return;
        run->stopped = true;
    } catch (...) {
        run->error = std::current_exception();
    }
    sqlite3_result_error(context, "stopped", -1);
}
} // namespace

void QcReadConnection::EachRow(const QString& columns, const QString& rest, const QVariantList& binds,
                               const std::function<bool(const QcRowValues&)>& row) const
{
    // Made once for the connection; read-only statements call it, nothing else can.
    if (!m_hasEachRow) {
        if (sqlite3_create_function_v2(m_handle, kEachRowFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                       EachRowFunction, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            Fail(m_handle);
        m_hasEachRow = true;
    }
    QcRowCursor q(m_handle, QStringLiteral("SELECT %1(?, %2) %3").arg(kEachRowFunction, columns, rest),
                  QVariantList{QVariant()} + binds);
    EachRowRun run;
    run.row = &row;
    if (sqlite3_bind_pointer(q.m_stmt, 1, &run, kEachRowFunction, nullptr) != SQLITE_OK)
        Fail(m_handle);
    for (;;) {
        const int rc = sqlite3_step(q.m_stmt);
        if (rc == SQLITE_ROW)
            continue;
        if (rc == SQLITE_DONE)
            return;
        if (run.error)
            std::rethrow_exception(run.error);
        if (run.stopped)
            return;
        Fail(m_handle);
    }
}

void QcReadConnection::BeginRead()
{
    // BEGIN alone takes no state: the first read does.
    if (sqlite3_exec(m_handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(m_handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(m_handle);
}

QcRowCursor::QcRowCursor(const QcDataBase& db, const QString& sql, const QVariantList& binds)
    : QcRowCursor(HandleOf(db), sql, binds)
{
}

QcRowCursor::QcRowCursor(const QcReadConnection& connection, const QString& sql, const QVariantList& binds)
    : QcRowCursor(connection.Handle(), sql, binds)
{
}

QcRowCursor::QcRowCursor(sqlite3* handle, const QString& sql, const QVariantList& binds)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
        Fail(handle);
    for (int i = 0; i < binds.size(); ++i)
        if (Bind(m_stmt, i + 1, binds[i]) != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            Fail(handle);
        }
}

QcRowCursor::~QcRowCursor() { sqlite3_finalize(m_stmt); }

bool QcRowCursor::Next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(sqlite3_db_handle(m_stmt));
}

bool QcRowCursor::IsNumber(int column) const
{
    const int type = sqlite3_column_type(m_stmt, column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

bool QcRowCursor::Number(int column, double* d) const
{
    // The value is read at once, on the connection's own thread.
    return NumberOf(sqlite3_column_value(m_stmt, column), d);
}

bool QcRowCursor::IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

double QcRowCursor::Double(int column) const { return sqlite3_column_double(m_stmt, column); }

qint64 QcRowCursor::Int(int column) const { return sqlite3_column_int64(m_stmt, column); }

QByteArrayView QcRowCursor::TextBytes(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return {text, qsizetype(text ? sqlite3_column_bytes(m_stmt, column) : 0)};
}

QString QcRowCursor::Text(int column) const
{
    // A number reads as the Qt driver would give it.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QString::number(Int(column));
    case SQLITE_FLOAT: return DoubleText(Double(column));
    default: break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

bool QcRowValues::Number(int column, double* d) const { return NumberOf(m_values[column], d); }

qint64 QcRowValues::Int(int column) const { return sqlite3_value_int64(m_values[column]); }

QByteArrayView QcRowValues::TextBytes(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(m_values[column]));
    return {text, qsizetype(text ? sqlite3_value_bytes(m_values[column]) : 0)};
}

QString QcRowValues::Text(int column) const { return TextOf(m_values[column]); }
