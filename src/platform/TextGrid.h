#pragma once
// A table of text cells addressed by row and column from 0, row 0 and column 0 being
// ordinary cells, with widths in twips. A cell outside the table throws
// std::out_of_range, which the callers trap and report as their own failure.
#include <QString>
#include <QTableWidget>

class TextGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TextGrid(QWidget* parent = nullptr);

    int Rows() const { return rowCount(); }
    // Drops the rows beyond the count or adds empty rows at the end.
    void SetRows(int rows);
    int Cols() const { return columnCount(); }
    void SetCols(int cols);
    // Column width and the control's width, in twips.
    void SetColWidth(int col, int twips);
    int ColWidth(int col) const;
    int WidthTwips() const;
    // Appends a row holding the text in its first cell.
    void AddItem(const QString& text);
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    // Scrolls so that the row is at the top.
    void SetTopRow(int row);
    // Empties every cell; the numbers of rows and columns stay.
    void Clear();

private:
    void CheckCell(int row, int col) const;
};
