#pragma once
// The report table of a gamma or gamut run and the workbook writer that takes it.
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

private:
    int index(int row, int column) const
    {
        Q_ASSERT(contains(row, column));
        return (row - 1) * m_columns + (column - 1);
    }
    int m_rows = 0;
    int m_columns = 0;
    QVector<QVariant> m_cells;
};

// Writes the table as a report sheet with its charts; the three numbers place the charts.
void StoreToExcel(long& customTestNumber, GammaDataArray& table, short& firstDataRow,
                  short& normalisedColumn, short& singleDataRow);
