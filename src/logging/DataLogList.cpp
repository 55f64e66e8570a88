#include "logging/DataLogList.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace {
const QChar kTab = QLatin1Char('\t');
constexpr int kNarrowestColumn = 8;
} // namespace

QVariant DataLogList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return {};
    const QString text = line(index.row());
    // Fields of the lines are short and few: splitting a shown line costs nothing.
    int start = 0;
    for (int field = 0; field < index.column(); ++field) {
        start = int(text.indexOf(kTab, start));
        if (start < 0)
            return QString();
        ++start;
    }
    const qsizetype end = text.indexOf(kTab, start);
    // The blanks that placed a heading in a list of tab stops would push it off its values
    // here: every field starts at its column's edge.
    return text.mid(start, end < 0 ? -1 : end - start).trimmed();
}

QString DataLogList::line(int i) const
{
    const qsizetype start = i == 0 ? 0 : m_ends.at(i - 1);
    return QString::fromUtf8(m_text.constData() + start, m_ends.at(i) - start);
}

void DataLogList::append(const QString& text)
{
    const int fields = int(text.count(kTab)) + 1;
    if (fields > m_columns) {
        beginInsertColumns({}, m_columns, fields - 1);
        m_columns = fields;
        endInsertColumns();
    }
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
    m_columns = 1;
    endResetModel();
}

void ShowInColumns(QTableView* view, DataLogList* list)
{
    view->setModel(list);
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(false);
    view->horizontalHeader()->setMinimumSectionSize(kNarrowestColumn);
    view->horizontalHeader()->setDefaultSectionSize(kNarrowestColumn);
    // Rows of one height cost nothing to lay out, however many.
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 2);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideNone);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only the new line is measured: the columns only ever widen until the list is cleared.
    QObject::connect(list, &QAbstractItemModel::rowsInserted, view, [view, list](const QModelIndex&, int first, int last) {
        const QFontMetrics fm = view->fontMetrics();
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const int room = 2 * (margin + fm.horizontalAdvance(QLatin1Char(' ')));
        for (int row = first; row <= last; ++row) {
            const QStringList fields = list->line(row).split(kTab);
            for (int c = 0; c < fields.size(); ++c) {
                const int wanted = fm.horizontalAdvance(fields[c]) + room;
                if (wanted > view->columnWidth(c))
                    view->setColumnWidth(c, wanted);
            }
        }
    });
    QObject::connect(list, &QAbstractItemModel::modelReset, view, [view] {
        for (int c = 0; c < view->model()->columnCount(); ++c)
            view->setColumnWidth(c, kNarrowestColumn);
    });
}
