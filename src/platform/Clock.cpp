/*
 * Supplies wall and steady clocks that tests can pin through file-level overrides, and formats
 * moments. Data files get fixed English forms from the C locale; columns and screens get forms
 * derived from the locale's own long formats, with zone letters or the weekday stripped and odd
 * blanks made plain.
 */
#include "platform/Clock.h"

#include "platform/TimeSeam.h"

#include <QLocale>

namespace {
QDateTime g_fixed;
// -1 means running; 0 is a valid fixed reading.
qint64 g_fixedMonotonic = -1;
}

QDateTime CurrentDateTime() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }

void SetFixedClock(const QDateTime& moment) { g_fixed = moment; }

qint64 MonotonicMs() { return g_fixedMonotonic >= 0 ? g_fixedMonotonic : TimeSeam::NowMs(); }

// Every negative value collapses to -1.
void SetFixedMonotonicMs(qint64 ms) { g_fixedMonotonic = ms < 0 ? -1 : ms; }

QString MediumDate(const QDateTime& moment) { return QLocale::c().toString(moment, QStringLiteral("dd-MMM-yy")); }

QString MediumTime(const QDateTime& moment) { return QLocale::c().toString(moment, QStringLiteral("hh:mm AP")); }

namespace {
// Narrow and no-break blanks of newer locale data are not single-byte text.
QString PlainBlanks(QString text)
{
    text.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

// The format without its zone letters ("t" to "tttt"); quoted text is kept as it is.
QString WithoutZone(const QString& format)
{
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        // The quote toggles before the test, so a "t" inside quotes is kept: "h:mm:ss AP t" gives
        // "h:mm:ss AP" after simplified().
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            out += c;
    }
    return out.simplified();
}

// The format without its weekday ("dddd, " or "ddd "); quoted text is kept as it is.
QString WithoutWeekday(const QString& format)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // Counts a run of unquoted "d"; "d" and "dd" are day numbers and are copied one letter per
        // pass.
        qsizetype run = 0;
        while (!quoted && i + run < format.size() && format.at(i + run) == QLatin1Char('d'))
            ++run;
        // "dddd, MMMM d, yyyy" drops "dddd, " with its commas and blanks, leaving "MMMM d, yyyy".
        if (run >= 3) {
            i += run;
            while (i < format.size() && (format.at(i) == QLatin1Char(',') || format.at(i).isSpace()))
                ++i;
            // Steps back one so the loop's increment lands on the first kept character.
            --i;
            continue;
        }
        out += c;
    }
    return out.simplified();
}
} // namespace

QString LocaleDateText(const QDateTime& moment) { return PlainBlanks(QLocale().toString(moment.date(), QLocale::ShortFormat)); }

QString LocaleTimeText(const QDateTime& moment)
{
    const QLocale locale;
    return PlainBlanks(locale.toString(moment.time(), WithoutZone(locale.timeFormat(QLocale::LongFormat))));
}

QString DesktopMomentText(const QDateTime& moment)
{
    const QLocale locale;
    return PlainBlanks(locale.toString(moment.date(), WithoutWeekday(locale.dateFormat(QLocale::LongFormat)))) + " "
        + LocaleTimeText(moment);
}
