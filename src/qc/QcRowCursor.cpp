#include "qc/QcRowCursor.h"

#include "qc/QcDataBase.h"

#include <QFile>
#include <QSqlDriver>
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
    sqlite3_value* v = sqlite3_column_value(m_stmt, column);
    const int type = sqlite3_value_type(v);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return false;
    *d = sqlite3_value_double(v);
    return true;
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
    case SQLITE_FLOAT: return QVariant(Double(column)).toString();
    default: break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}
