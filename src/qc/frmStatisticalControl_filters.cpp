// The statistics window's seven filter lists, filled from the rows of Table1, and the
// filtered query built from their texts.
#include "qc/frmStatisticalControl.h"

#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "mainwindow/afrmMain.h"
#include "qc/QcGridModel.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <optional>

namespace {
const QString kAllModels = QStringLiteral("All Models");
const QString kAllOprs = QStringLiteral("All Oprs");
const QString kAllShifts = QStringLiteral("All Shifts");
const QString kAllSerials = QStringLiteral("All Q_SNs");
const QString kAllDays = QStringLiteral("All Days");
const QString kAllOrders = QStringLiteral("All Work Orders");

// The text of a list, empty when it is the entry for all values.
QString Chosen(const QComboBox* list, const QString& all)
{
    const QString t = list->currentText();
    return t == all ? QString() : t;
}

// A day as typed or picked: the ISO date kept with a list entry of that text, else the
// text read as the locale's short date (or ISO); empty for no day, nothing when the text is
// no date.
std::optional<QString> ChosenDay(const QComboBox* list, const QString& all)
{
    const QString t = list->currentText();
    if (t.trimmed().isEmpty() || t == all)
        return QString();
    const int i = list->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0 && !list->itemData(i).toString().isEmpty())
        return list->itemData(i).toString();
    const QLocale locale;
    const QString text = t.trimmed(), shortFormat = locale.dateFormat(QLocale::ShortFormat);
    QDate d;
    if (!shortFormat.contains("yyyy"))
        d = locale.toDate(text, QString(shortFormat).replace("yy", "yyyy"));
    if (!d.isValid()) {
        d = locale.toDate(text, shortFormat);
        // A two-digit year means this century or the last, as the system's dates did.
        if (d.isValid() && !shortFormat.contains("yyyy") && d.year() < 1930)
            d = d.addYears(100);
    }
    if (!d.isValid())
        d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d.toString(Qt::ISODate);
}
} // namespace

void frmStatisticalControl::LoadQCFilterLists()
{
    QComboBox* const lists[] = {lstMatrixCal, ComboOprName, comboShiftName, comboQ_SN,
                                cmbDayBegin,  cmbDayEnd,    cmbWorkOrderNo};
    for (QComboBox* c : lists)
        c->clear();
    m_lastGoodDayBegin.clear();
    m_lastGoodDayEnd.clear();
    SetRecordSource({}, {});
    if (m_count == 0) {
        ShowText("Empty DataBase", vbOKOnly);
        MSFlexGrid2->show();
        return;
    }
    const struct {
        QComboBox* list;
        const char* column;
        const QString& all;
    } texts[] = {{lstMatrixCal, "Model", kAllModels},
                 {ComboOprName, "Opr", kAllOprs},
                 {comboShiftName, "Shift", kAllShifts},
                 {comboQ_SN, "Q_SN", kAllSerials},
                 {cmbWorkOrderNo, "Work_Order", kAllOrders}};
    QStringList columns;
    for (const auto& t : texts)
        columns << QLatin1String(t.column);
    columns << "Date";
    const QList<QStringList> values = m_data2.FirstAppearances(columns);
    for (int i = 0; i < 5; ++i) {
        texts[i].list->addItem(texts[i].all);
        for (const QString& v : values[i])
            if (v != texts[i].all)
                texts[i].list->addItem(v);
    }
    // Days as the locale writes them, each kept with its ISO date for the query.
    cmbDayBegin->addItem(kAllDays);
    QSet<QString> shown{kAllDays};
    for (const QString& iso : values[5]) {
        const QString day = QcShortDate(iso);
        if (shown.contains(day))
            continue;
        shown.insert(day);
        const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
        const QVariant kept = d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
        cmbDayBegin->addItem(day, kept);
        cmbDayEnd->addItem(day, kept);
    }
    // Nothing is chosen until the user picks.
    for (QComboBox* c : lists)
        c->setCurrentIndex(-1);
    MSFlexGrid2->show();
}

void frmStatisticalControl::ApplyQCFilters()
{
    try {
        QcFilter f;
        f.model = Chosen(lstMatrixCal, kAllModels);
        if (f.model == QLatin1String(" "))
            f.model.clear();
        f.opr = Chosen(ComboOprName, kAllOprs);
        f.shift = Chosen(comboShiftName, kAllShifts);
        f.serial = Chosen(comboQ_SN, kAllSerials);
        f.workOrder = Chosen(cmbWorkOrderNo, kAllOrders);
        // A typed day that is no date is said and the box shows its last good day again; the
        // rows stay as they were rather than all rows counted without a word.
        const struct {
            QComboBox* box;
            const QString& all;
            const char* name;
            QString& lastGood;
            QString& iso;
        } days[] = {{cmbDayBegin, kAllDays, "Day", m_lastGoodDayBegin, f.fromIso},
                    {cmbDayEnd, QString(), "To Date", m_lastGoodDayEnd, f.toIso}};
        for (const auto& d : days) {
            const std::optional<QString> iso = ChosenDay(d.box, d.all);
            if (!iso) {
                const QString typed = d.box->currentText();
                d.box->setEditText(d.lastGood);
                ShowText(RefusedDateMessage(d.name, typed), vbOKOnly);
                return;
            }
            d.iso = *iso;
        }
        for (const auto& d : days)
            d.lastGood = d.box->currentText();
        QVariantList binds;
        const QString where = f.Where(&binds);
        SetRecordSource(where, binds);
    } catch (...) {
        afrmMain::PrintDataBaseError(13, "Search");
    }
}

void frmStatisticalControl::cmbDayBegin_Click()
{
    if (cmbDayBegin->currentText() == kAllDays)
        cmbDayEnd->setEditText(QString());
    ApplyQCFilters();
}
