/*
 * A QTableWidget with no header sections, bounds-checked cell access that throws
 * std::out_of_range, and column widths converted at 15 twips per pixel.
 */
#include "platform/TextGrid.h"
#include "platform/Twips.h"

#include <QHeaderView>
#include <QScrollBar>
#include <stdexcept>

TextGrid::TextGrid(QWidget* parent) : QTableWidget(parent)
{
    // Row 0 and column 0 are cells like the others: no header sections.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Per-item scrolling makes the vertical scroll bar count rows, which SetTopRow relies on when
    // it sets the bar's value to a row number.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // A new grid starts with one row and two columns.
    setRowCount(1);
    setColumnCount(2);
}

void TextGrid::SetRows(int rows)
{
    if (rows < 0)
        throw std::out_of_range("row count");
    setRowCount(rows);
}

void TextGrid::SetCols(int cols)
{
    if (cols < 0)
        throw std::out_of_range("column count");
    setColumnCount(cols);
}

void TextGrid::SetColWidth(int col, int twips)
{
    if (col < 0 || col >= columnCount())
        throw std::out_of_range("column");
    // Integer division truncates: 100 twips gives 6 pixels, which ColWidth reads back as 90.
    // Negative widths become 0.
    setColumnWidth(col, qMax(0, twips) / kTwipsPerPixel);
}

int TextGrid::ColWidth(int col) const
{
    if (col < 0 || col >= columnCount())
        throw std::out_of_range("column");
    return columnWidth(col) * kTwipsPerPixel;
}

int TextGrid::WidthTwips() const { return width() * kTwipsPerPixel; }

void TextGrid::AddItem(const QString& text)
{
    const int r = rowCount();
    insertRow(r);
    // With no columns the row is still added but holds no text.
    if (columnCount() > 0)
        setItem(r, 0, new QTableWidgetItem(text));
}

void TextGrid::CheckCell(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        throw std::out_of_range("cell outside the grid");
}

QString TextGrid::TextMatrix(int row, int col) const
{
    CheckCell(row, col);
    const QTableWidgetItem* it = item(row, col);
    // A cell never written has no item and reads as empty text.
    return it ? it->text() : QString();
}

void TextGrid::SetTextMatrix(int row, int col, const QString& text)
{
    CheckCell(row, col);
    if (QTableWidgetItem* it = item(row, col))
        it->setText(text);
    else
        setItem(row, col, new QTableWidgetItem(text));
}

void TextGrid::SetTopRow(int row)
{
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("top row");
    verticalScrollBar()->setValue(row);
}

void TextGrid::Clear()
{
    // Items stay in place with empty text, so later writes reuse them.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* it = item(r, c))
                it->setText(QString());
}
