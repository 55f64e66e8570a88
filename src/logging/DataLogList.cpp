#include "logging/DataLogList.h"

QVariant DataLogList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return {};
    return line(index.row());
}

void DataLogList::append(const QString& text)
{
    const int row = count();
    beginInsertRows({}, row, row);
    m_lines.append(text.toUtf8());
    endInsertRows();
}

void DataLogList::clear()
{
    beginResetModel();
    m_lines.clear();
    m_lines.squeeze();
    endResetModel();
}
