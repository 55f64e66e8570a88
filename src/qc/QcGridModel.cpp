#include "qc/QcGridModel.h"

#include <QDate>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlResult>

QString QcShortDate(const QString& iso)
{
    const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : iso;
}

QVariant QcGridModel::data(const QModelIndex& index, int role) const
{
    const QVariant v = QSqlQueryModel::data(index, role);
    if (role == Qt::DisplayRole && index.column() == 1 && !v.isNull())
        return QcShortDate(v.toString());
    return v;
}

void QcGridModel::Detach() { setQuery(QSqlQuery(static_cast<QSqlResult*>(nullptr))); }
