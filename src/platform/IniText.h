#pragma once
// Reads the settings file's text line by line as the settings store writes it (sections
// in brackets, percent-encoded keys, values escaped and quoted as needed), so that one
// damaged line costs that line only, and the damage can be told.
#include <QByteArray>
#include <QList>
#include <QString>

struct IniEntry {
    QString section;
    QString key;
    QString value;
};

struct IniReading {
    QList<IniEntry> entries;   // in file order
    QList<int> damagedLines;   // numbered from 1
};

IniReading ReadIniText(const QByteArray& text);
