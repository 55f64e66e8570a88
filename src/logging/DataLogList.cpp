#include "logging/DataLogList.h"

QVariant DataLogList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return {};
    return line(index.row());
}

QString DataLogList::line(int i) const
{
    const qsizetype start = i == 0 ? 0 : m_ends.at(i - 1);
    return QString::fromUtf8(m_text.constData() + start, m_ends.at(i) - start);
}

void DataLogList::append(const QString& text)
{
    const int row = count();
    beginInsertRows({}, row, row);
    m_text += text.toUtf8();
    m_ends.append(m_text.size());
    endInsertRows();
}

void DataLogList::clear()
{
    beginResetModel();
    m_text = QByteArray();
    m_ends = QList<qsizetype>();
    endResetModel();
}
