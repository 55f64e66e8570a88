#pragma once
// The rows the number tables of the windows run over: three desktops, values from below a
// thousand to above a hundred thousand, and the typed texts a box reads or refuses.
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

// Columns "locale", "typed" and valueColumn: each desktop with each typed text and the number
// it reads as there, or `refused` where the reader must refuse it.
inline void AddTypedTextRows(const char* valueColumn, double refused)
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>(valueColumn);
    for (const char* l : {"en_US", "de_DE", "fr_FR"}) {
        const bool comma = QString(l) != "en_US";
        QTest::addRow("%s 1,500", l) << QString(l) << "1,500" << (comma ? 1.5 : refused);
        QTest::addRow("%s 1.500,5", l) << QString(l) << "1.500,5" << refused;
        QTest::addRow("%s 2,5", l) << QString(l) << "2,5" << (comma ? 2.5 : refused);
        QTest::addRow("%s 1.234E-03", l) << QString(l) << "1.234E-03" << 0.001234;
        QTest::addRow("%s 12.5", l) << QString(l) << "12.5" << 12.5;
        QTest::addRow("%s abc", l) << QString(l) << "abc" << refused;
        // Digits grouped as some desktop groups them: never read as the digits before the mark.
        QTest::addRow("%s 1 500", l) << QString(l) << "1 500" << refused;
        QTest::addRow("%s 1 nbsp 500", l) << QString(l) << QString("1\u00a0500") << refused;
        QTest::addRow("%s 1 nnbsp 500", l) << QString(l) << QString("1\u202f500") << refused;
        QTest::addRow("%s 1'500", l) << QString(l) << "1'500" << refused;
    }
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
// the program's reader.
inline QString RefusedTypedText(const QString& typed, const QString& box)
{
    return "\"" + typed + "\" in " + box + " is not a number (type it without group separators). "
           + box.at(0).toUpper() + box.mid(1) + " keeps its last value.";
}
