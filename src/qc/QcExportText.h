#pragma once
// Stored values as the export files write them, appended straight to a line buffer:
// numbers as the locale writes them ('g' with 15 significant digits, no group
// separators), texts as stored, a null as nothing. The usual numbers take a short road
// that gives QLocale's own text; any other goes through QLocale.
#include <QByteArray>
#include <QLocale>
#include <QVariant>
#include <string>

class QcExportText {
public:
    explicit QcExportText(const QLocale& locale);

    void AppendNumber(std::string& out, double v) const;
    void AppendNumber(std::string& out, qint64 v) const;
    void AppendValue(std::string& out, const QVariant& v) const;
    // A stored ISO date as the locale writes a short date, with the time of day only when
    // the value holds one; the last one is kept, since rows come in runs of one day.
    void AppendDate(std::string& out, const QVariant& v);

    const QLocale& Locale() const { return m_locale; }

private:
    QLocale m_locale;
    QByteArray m_point;   // the locale's decimal separator and minus sign, in UTF-8
    QByteArray m_minus;
    bool m_shortRoad = false;   // the locale writes the digits 0 to 9 as ASCII
    QString m_lastDate;
    QByteArray m_lastDateText;
};
