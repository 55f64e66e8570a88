#pragma once
// The lines of the data log list: kept compactly (UTF-8, one after another in one buffer),
// since a log of days holds tens of thousands of them, and shown by a list view.
#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>

class DataLogList : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex& index, int role) const override;

    int count() const { return int(m_ends.size()); }
    QString line(int i) const;
    QString last() const { return m_ends.isEmpty() ? QString() : line(count() - 1); }
    void append(const QString& line);
    void clear();

private:
    QByteArray m_text;      // every line, end to end
    QList<qsizetype> m_ends;  // where each line ends in it
};
