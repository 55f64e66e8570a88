#pragma once
// The rows the number tables of the windows run over: the desktops, values from below a
// thousand to above a hundred thousand, and the typed texts a box reads or refuses.
#include <QList>
#include <QLocale>
#include <QString>
#include <QtTest>

// Columns "locale" and valueColumn: each desktop with each value.
inline void AddLocaleAndValueRows(const char* valueColumn)
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>(valueColumn);
    for (const char* l : {"en_US", "de_DE", "fr_FR"})
        for (double v : {850.25, 1234.5, 9999.99, 123456.7})
            QTest::addRow("%s %g", l, v) << QString(l) << v;
}

// A typed text on a desktop, the number it reads as there (its plain "." form for lines
// that hold it), or refused.
struct TypedTextCase {
    QString name, locale, typed;
    bool refused = true;
    double value = 0;
    QString plain;
};

// The desktops a typed text is tried on: the plain C one among them.
inline QList<TypedTextCase> TypedTextCases()
{
    QList<TypedTextCase> cases;
    for (const char* l : {"C", "en_US", "de_DE", "fr_FR"}) {
        const QString locale(l);
        const bool comma = QLocale(locale).decimalPoint() == ",";
        const auto read = [&](const char* name, const QString& typed, double v, const char* plain) {
            cases.append({locale + " " + name, locale, typed, false, v, plain});
        };
        const auto refused = [&](const char* name, const QString& typed) { cases.append({locale + " " + name, locale, typed}); };
        if (comma)
            read("1,500", "1,500", 1.5, "1.5");
        else
            refused("1,500", "1,500");
        refused("1.500,5", "1.500,5");
        if (comma)
            read("2,5", "2,5", 2.5, "2.5");
        else
            refused("2,5", "2,5");
        if (comma)
            read("12,5", "12,5", 12.5, "12.5");
        else
            refused("12,5", "12,5");
        // Where "." groups digits (de_DE), a point with three digits after it may be that group
        // mark ("1.500" is 1500 there, "1.234E-03" is 1.234): refused, never read as 1.5. After
        // a lone 0 it cannot group.
        if (locale == "de_DE") {
            refused("1.500", "1.500");
            refused("2.000", "2.000");
            refused("1.234E-03", "1.234E-03");
        } else {
            read("1.500", "1.500", 1.5, "1.5");
            read("2.000", "2.000", 2, "2");
            read("1.234E-03", "1.234E-03", 0.001234, "0.001234");
        }
        read("0.500", "0.500", 0.5, "0.5");
        read("0.25", "0.25", 0.25, "0.25");
        read("12.5", "12.5", 12.5, "12.5");
        refused("abc", "abc");
        // Digits grouped as some desktop groups them: never read as the digits before the mark.
        refused("1 500", "1 500");
        refused("1 nbsp 500", QString("1\u00a0500"));
        refused("1 nnbsp 500", QString("1\u202f500"));
        refused("1'500", "1'500");
    }
    return cases;
}

// Column "locale": the desktops a file must read back the same on, "C" among them.
inline void AddDesktopRows()
{
    QTest::addColumn<QString>("locale");
    for (const char* l : {"C", "en_US", "de_DE", "fr_FR"})
        QTest::newRow(l) << QString(l);
}

// Columns "locale", "typed" and valueColumn: each desktop with each typed text and the number
// it reads as there, or `refused` where the reader must refuse it.
inline void AddTypedTextRows(const char* valueColumn, double refused)
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>(valueColumn);
    for (const TypedTextCase& c : TypedTextCases())
        QTest::newRow(qPrintable(c.name)) << c.locale << c.typed << (c.refused ? refused : c.value);
}

// Columns "writer" and "reader": a file written on one desktop is read on another, each
// comma desktop against the point one both ways.
inline void AddWriterReaderRows()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("reader");
    QTest::newRow("de_DE to en_US") << "de_DE" << "en_US";
    QTest::newRow("de_DE to fr_FR") << "de_DE" << "fr_FR";
    QTest::newRow("en_US to de_DE") << "en_US" << "de_DE";
    QTest::newRow("fr_FR to de_DE") << "fr_FR" << "de_DE";
}

// The words a box says when it refuses a typed text, written out here rather than taken from
// the program's reader. An exponent with a point is refused only where "." groups digits and
// "," is the decimal mark (de_DE): there is nothing to take out, the comma is what fits.
inline QString RefusedTypedText(const QString& typed, const QString& box)
{
    const bool exponentWithPoint = typed.contains('E') && typed.contains('.');
    return "\"" + typed + "\" in " + box + " is not a number ("
           + (exponentWithPoint ? "type it with \",\" as its decimal mark" : "type it without group separators")
           + "). " + box.at(0).toUpper() + box.mid(1) + " keeps its last value.";
}
