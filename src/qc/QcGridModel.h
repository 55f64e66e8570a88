#pragma once
// Rows of Table1 for a grid: read-only, fetched as the grid scrolls, the ISO dates shown
// in the locale's short form.
#include <QSqlQueryModel>
#include <QString>

// The locale's short date of an ISO date text; any other text unchanged.
QString QcShortDate(const QString& iso);

class QcGridModel : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& index, int role) const override;
    // Shows no rows and lets go of the connection, which may then be closed. (clear()
    // would keep an empty query of that connection and fail once it is gone.)
    void Detach();
};
