#pragma once
// The report table of a gamma or gamut run and the workbook writer that takes it.
#include <QImage>
#include <QString>
#include <QVariant>
#include <QVector>

// Cells (row, column), both 1-based as on the sheet. A cell holds a QString, a double,
// a short (row marker, zero of the normalised block) or a long (data-step count); a cell
// never written is an invalid QVariant (Empty).
class GammaDataArray {
public:
    GammaDataArray() = default;
    GammaDataArray(int rows, int columns) { resize(rows, columns); }
    void resize(int rows, int columns)
    {
        m_rows = rows;
        m_columns = columns;
        m_cells = QVector<QVariant>(rows * columns);
        m_identifier = QVector<bool>(rows * columns);
    }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    bool contains(int row, int column) const
    {
        return row >= 1 && row <= m_rows && column >= 1 && column <= m_columns;
    }
    // Out of range is a fault of the caller, as it was in the table it replaces.
    QVariant& at(int row, int column) { return m_cells[index(row, column)]; }
    const QVariant& at(int row, int column) const { return m_cells.at(index(row, column)); }
    // An identifier (serial number, model, file name) is written as the text it is: "0042"
    // stays "0042", where other texts that read as numbers become numbers.
    void setIdentifier(int row, int column, const QString& text)
    {
        at(row, column) = text;
        m_identifier[index(row, column)] = true;
    }
    bool isIdentifier(int row, int column) const { return m_identifier.at(index(row, column)); }

private:
    int index(int row, int column) const
    {
        Q_ASSERT(contains(row, column));
        return (row - 1) * m_columns + (column - 1);
    }
    int m_rows = 0;
    int m_columns = 0;
    QVector<QVariant> m_cells;
    QVector<bool> m_identifier;
};

// Coverage of the four reference gamuts in percent, set by every report build and read by
// the chromaticity charts' titles.
inline double gdouNTSC_OverlapGamutPercent = 0;
inline double gdouEBU_OverlapGamutPercent = 0;
inline double gdouXvYCC_GamutPercent = 0;
inline double gdouRec709_OverlapGamutPercent = 0;

// Where the report goes, as the save dialog's buttons choose it.
enum SaveToExcelChoice : long {
    kAppendToRecentFile = 0,    // a new sheet in the workbook saved last, saved in place
    kSelectReportTemplate = 1,  // a new sheet in a copy of a picked workbook, saved under a new name
    kSimpleDataFile = 2,        // a new workbook with the one sheet
    kNoSave = 3,
};
// Kept after a save: the next save looks at it before its dialog (a working copy to delete).
inline long geSaveToExcelChoice = kNoSave;
// The custom test number of the save; the settings are used only when it is 0.
inline long glngExcelCustomTestNumber = 0;
// The workbook being written: the remembered one, or the proposed and then chosen name.
inline QString gstrExcelReportFilePath;
// The product serial number typed in the dialog, blanks turned into "_".
inline QString gstrUserProductSerialNumber;

// Writes the table as a report sheet with its charts; the three numbers place the charts.
void StoreToExcel(long& customTestNumber, GammaDataArray& table, short& firstDataRow,
                  short& normalisedColumn, short& singleDataRow);

// base & "001" & ".xlsx" ... base & "999" & ".xlsx": the first that does not exist; empty
// (after a message) when all do.
QString MakeNextNumberedXlsFileName(const QString& base);
// Choice 0: the remembered workbook, or a message and choice 3 when it is gone.
void AppendExcelDataToExistingFile();
// Choice 1: the user picks the starting workbook, which is copied to the working copy;
// choice 3 on Cancel or failure.
QString CopyTemplate_NameItTemporary_CreateFilePath();
// Deletes the file when it exists (telling the saving notice); always true.
bool DeleteTempExcelFile(const QString& path);
QString ReplaceSpacesWithUnderlinesInString(const QString& text);

// The settings key of the workbook saved last for the current test; empty for the others.
QString RecentReportFileKey();
// The path the dialog names when no workbook was saved yet for the current test.
QString DefaultRecentReportPath();
// The working copy of a picked workbook.
QString TempExcelFilePath();
// Appends a carriage return and the text to the gamma window's saving notice.
void AddSavingToExcelLine(const QString& text);

// The chart background pictures: PNGs spanning the charts' axes (x, y 0 to 0.9; u', v'
// 0 to 0.7) in the template folder, drawn when missing.
QString ChartBackgroundPath(long chartType);
QImage MakeChartBackgroundPicture(long chartType, int sizePx);
void ArrangeChartBackgroundPictures();
