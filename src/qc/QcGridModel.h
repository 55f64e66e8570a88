#pragma once
// Rows of Table1 for a grid: read-only, fetched a page at a time as the grid scrolls, the ISO
// dates shown in the locale's short form. Each page is read whole and its statement ended, so
// a grid never holds a read of the file between fetches: the log of the file can always be
// copied into it after a recorded test.
#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <limits>
#include <vector>

class QcDataBase;

// The locale's short date of an ISO date text; any other text unchanged.
QString QcShortDate(const QString& iso);

class QcGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Shows the rows the clause (empty, or " WHERE ..." with ? marks) selects, in Line_No
    // order: the first page at once. Throws when the query fails. lastLine, when the caller
    // knows the view's highest Line_No in the state it reads: no row past it is looked for in
    // the first page.
    void Show(const QcDataBase& db, const QString& where, const QVariantList& binds,
              qint64 lastLine = std::numeric_limits<qint64>::max());
    // Shows no rows and forgets the connection, which may then be closed.
    void Detach();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    // The values of a row shown, by column name.
    QSqlRecord record(int row) const;

    static constexpr int kPageRows = 256;

private:
    QString m_connection, m_where;
    QVariantList m_binds;
    QSqlRecord m_columns;
    int m_lineColumn = 0;
    std::vector<QVariant> m_values;   // the rows shown, column after column
    qint64 m_lastLine = 0;
    qint64 m_endLine = std::numeric_limits<qint64>::max();   // of the first page only
    bool m_more = false;
    // Reads the next page after m_lastLine; its rows are appended by the caller's reset or insert.
    std::vector<QVariant> ReadPage(bool* more);
};
