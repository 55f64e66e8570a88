#pragma once
// The lines of the data log list: kept compactly (UTF-8), since a log of days holds tens
// of thousands of them, and shown by a list view.
#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>

class DataLogList : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

    int count() const { return int(m_lines.size()); }
    QString line(int i) const { return QString::fromUtf8(m_lines.at(i)); }
    QString last() const { return m_lines.isEmpty() ? QString() : line(count() - 1); }
    void append(const QString& line);
    void clear();

private:
    QList<QByteArray> m_lines;
};
