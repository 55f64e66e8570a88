/*
 * Rewrites figures for the desktop's decimal mark: captions by a regular expression, numbers
 * through a copy of the default locale with grouping turned off. Captions stay untouched where the
 * mark is already ".".
 */
#include "platform/DesktopMark.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

QString WithDesktopMark(const QString& caption)
{
    const QString mark = QLocale().decimalPoint();
    if (mark == QStringLiteral("."))
        return caption;
    // Under a comma locale "0.5 second" becomes "0,5 second" and "(.5" becomes "(,5", while
    // "Rev.2" keeps its point.
    static const QRegularExpression point(QStringLiteral("(?<=^|[\\d\\s(=-])\\.(?=\\d)"));
    QString text = caption;
    return text.replace(point, mark);
}

namespace {
// The desktop's number format without digit grouping.
QLocale Ungrouped()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}
} // namespace

QString GeneralText(double v, int digits) { return Ungrouped().toString(v, 'g', digits); }

QString RegionalUngrouped(double v, int decimals) { return Ungrouped().toString(v, 'f', decimals); }

QString ListSeparator()
{
    // A German desktop gets "1,5;2,5", an English one "1.5,2.5".
    return QLocale().decimalPoint() == QStringLiteral(",") ? QStringLiteral(";") : QStringLiteral(",");
}

void CaptionsInDesktopMark(QWidget* window)
{
    if (QLocale().decimalPoint() == QStringLiteral("."))
        return;
    for (QLabel* l : window->findChildren<QLabel*>())
        l->setText(WithDesktopMark(l->text()));
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        b->setText(WithDesktopMark(b->text()));
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        g->setTitle(WithDesktopMark(g->title()));
}
