#pragma once
// A saved workbook as a spreadsheet reader sees it (read_workbook.py beside this file).
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

inline QJsonObject ReadBack(const QString& path)
{
    QProcess p;
    // The system's interpreter, where the reader's package is installed.
    const QString python = QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    p.start(python, {QFINDTESTDATA("read_workbook.py"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QStringList SheetsOf(const QJsonObject& book)
{
    QStringList names;
    for (const QJsonValue& v : book["sheets"].toArray())
        names << v.toString();
    return names;
}

// ["s" or "n", value] of a cell.
inline QJsonArray CellOf(const QJsonObject& book, const QString& sheet, const QString& ref)
{
    return book["cells"].toObject()[sheet].toObject()[ref].toArray();
}
