#pragma once
// The report workbook as a package: a new one or one read from a file, the report sheet
// added last with the table from A1, and the charts on that sheet's drawing.
#include "gamma/modGammaExcel.h"
#include "platform/OoxmlPackage.h"

#include <QRectF>
#include <QStringList>

// Excel's limit on a sheet name.
inline constexpr int kMaxSheetNameLength = 31;

struct ReportSheetName {
    QString name;       // the sheet's name
    QString serialTag;  // the serial number with the name's suffix
};
// base & serial, made unique against the existing names (compared without case) by "_1",
// "_2", ...; characters a sheet name cannot hold become "_" and the serial is cut so the
// name fits. Empty name when no free one exists.
ReportSheetName UniqueReportSheetName(const QString& base, const QString& serial, const QStringList& existing);
// The sheet name as a formula writes it: quoted when it holds more than letters, digits
// and "_".
QString SheetReference(const QString& sheetName);
// "A", "B", ... "AK" for columns 1, 2, ... 37.
QString ColumnLetters(int column);
// A cell's text as the sheet keeps it: true with the number when the whole text is one.
bool TextAsNumber(const QString& text, double* value);

struct ReportChart {
    QString name;        // "Chart 1", ...
    QRectF points;       // left, top, width, height in points
    QByteArray xml;      // the chart part
    QByteArray picture;  // PNG filling the plot area, or empty
};

class ReportWorkbook {
public:
    // A workbook with no sheet yet.
    static ReportWorkbook New();
    // Reads a workbook; false with a reason when it is no sound one.
    bool read(const QByteArray& bytes, QString* error);
    QStringList sheetNames() const { return m_sheetNames; }
    // The report sheet, last in the workbook, holding the table from A1.
    bool addReportSheet(const QString& name, const GammaDataArray& table, QString* error);
    const GammaDataArray& reportTable() const { return m_table; }
    QString reportSheetName() const { return m_reportName; }
    // A chart on the report sheet; its XML names the picture's relationship "rId1".
    void addChart(const ReportChart& chart) { m_charts.append(chart); }
    int chartCount() const { return int(m_charts.size()); }
    // The whole workbook as file bytes; empty with a reason on failure.
    QByteArray write(QString* error) const;

private:
    bool finishReportSheet(OoxmlPackage& pkg, QString* error) const;
    QByteArray sheetXml(bool withDrawing) const;

    OoxmlPackage m_pkg;
    QString m_workbookPart;
    QStringList m_sheetNames;
    QString m_reportName;
    QString m_sheetPart;
    GammaDataArray m_table;
    QList<ReportChart> m_charts;
};
