/*
 * Shows rows of Table1 in a read-only model, a page at a time, by Line_No. Each read asks for rows
 * above the last Line_No seen, up to kPageRows + 1 of them, where the extra row only signals that
 * more rows follow. Each read's query is finished before it returns. Show resets the model with
 * the first page, bounded by the caller's lastLine, and fetchMore appends later pages as a view
 * asks. Values sit in one flat vector, one row's columns after another, so a cell is at row *
 * columnCount + column.
 */
#include "qc/QcGridModel.h"

#include "qc/QcDataBase.h"

#include <QDate>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>

// Parses only the first ten characters as an ISO date; if they do not form a valid date, the text
// is returned as it is.
QString QcShortDate(const QString& iso)
{
    const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : iso;
}

void QcGridModel::Show(const QcDataBase& db, const QString& where, const QVariantList& binds, qint64 lastLine)
{
    beginResetModel();
    m_connection = db.ConnectionName();
    m_where = where;
    m_binds = binds;
    m_values.clear();
    m_columns = {};
    // Starting below every Line_No makes the first page begin at the view's first row.
    m_lastLine = std::numeric_limits<qint64>::min();
    m_endLine = lastLine;
    m_more = false;
    try {
        m_values = ReadPage(&m_more);
    } catch (...) {
        // On failure the model is left empty, with m_more false, and the reset is closed before
        // the exception goes on.
        m_connection.clear();
        m_endLine = std::numeric_limits<qint64>::max();
        endResetModel();
        throw;
    }
    // The bound holds for the state the caller read it in; later pages read the file as it is then.
    m_endLine = std::numeric_limits<qint64>::max();
    endResetModel();
}

void QcGridModel::Detach()
{
    beginResetModel();
    m_connection.clear();
    m_values.clear();
    m_columns = {};
    m_more = false;
    endResetModel();
}

std::vector<QVariant> QcGridModel::ReadPage(bool* more)
{
    *more = false;
    // Passing false means a connection that is not already open is not opened here.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        throw std::runtime_error("the database is not open");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A view known to end before the table does is not read to the table's end for its page.
    q.prepare(QcDataBase::SelectSql(QcDataBase::AndWhere(m_where, "\"Line_No\" > ? AND \"Line_No\" <= ?"))
              + QStringLiteral(" LIMIT %1").arg(kPageRows + 1));
    for (const QVariant& b : m_binds)
        q.addBindValue(b);
    // The two bounds are bound after the filter's own values, for the two ? marks added to its
    // clause.
    q.addBindValue(m_lastLine);
    q.addBindValue(m_endLine);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    if (m_columns.isEmpty()) {
        m_columns = q.record();
        // indexOf gives -1 when there is no Line_No column, and then column 0 is read instead.
        m_lineColumn = std::max(0, m_columns.indexOf("Line_No"));
    }
    const int columns = m_columns.count();
    std::vector<QVariant> page;
    int rows = 0;
    while (q.next()) {
        // One row past the page tells whether there are more.
        if (rows == kPageRows) {
            *more = true;
            break;
        }
        for (int c = 0; c < columns; ++c)
            page.push_back(q.value(c));
        // The page's last Line_No becomes the next page's lower bound, which relies on the rows
        // arriving in Line_No order.
        m_lastLine = q.value(m_lineColumn).toLongLong();
        ++rows;
    }
    // Ended here: the file is not held until the next fetch.
    q.finish();
    return page;
}

int QcGridModel::rowCount(const QModelIndex& parent) const
{
    // With no columns read yet there are no rows, which also avoids dividing by zero.
    return parent.isValid() || m_columns.isEmpty() ? 0 : int(m_values.size() / size_t(m_columns.count()));
}

int QcGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns.count(); }

QVariant QcGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant& v = m_values[size_t(index.row()) * size_t(columnCount()) + size_t(index.column())];
    // Only the display role of column 1 is turned into a short date; the edit role keeps the
    // stored text.
    if (role == Qt::DisplayRole && index.column() == 1 && !v.isNull())
        return QcShortDate(v.toString());
    return v;
}

QVariant QcGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < columnCount())
        return m_columns.fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool QcGridModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_more; }

void QcGridModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_more)
        return;
    std::vector<QVariant> page;
    try {
        page = ReadPage(&m_more);
    } catch (...) {
        // A file gone or unreadable since shows the rows read so far.
        m_more = false;
        return;
    }
    const int columns = columnCount();
    if (page.empty() || columns == 0)
        return;
    const int first = rowCount();
    // The rows are announced to views before they are stored and the insert is closed after, as
    // Qt's models require.
    beginInsertRows({}, first, first + int(page.size() / size_t(columns)) - 1);
    m_values.insert(m_values.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    endInsertRows();
}

QSqlRecord QcGridModel::record(int row) const
{
    // Starts from the column record so names and types come with the values; a row out of range
    // gives the record with no values filled in.
    QSqlRecord r = m_columns;
    if (row < 0 || row >= rowCount())
        return r;
    for (int c = 0; c < r.count(); ++c)
        r.setValue(c, m_values[size_t(row) * size_t(r.count()) + size_t(c)]);
    return r;
}
