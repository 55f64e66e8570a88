#pragma once
// The lines of the data log list: kept compactly (UTF-8, one after another in one buffer),
// since a log of days holds tens of thousands of them, and shown by a table view with one
// column for each TAB-separated field, so every value stands under its heading.
#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QString>

class QTableView;

class DataLogList : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex& index, int role) const override;

    int count() const { return int(m_ends.size()); }
    QString line(int i) const;
    QString last() const { return m_ends.isEmpty() ? QString() : line(count() - 1); }
    void append(const QString& line);
    void clear();

private:
    QByteArray m_text;        // every line, end to end
    QList<qsizetype> m_ends;  // where each line ends in it
    int m_columns = 1;        // fields of the widest line
};

// Shows the list in the view: one row per line, a column per field, each field from its
// column's edge, each column as wide as its widest field (blanks included) and a blank's
// width more on each side.
void ShowInColumns(QTableView* view, DataLogList* list);
