#pragma once
// The report's charts: normalised luminance against video level (gamma test), and the
// primaries' triangle on CIE 1931 x, y and on u', v' over the chart background pictures.
#include <QString>

class ReportWorkbook;

// Adds the charts to the report sheet of the workbook, telling each stage on the saving
// notice; the three numbers are the table's first data row, normalised column and single
// data row. A failure is reported and ends the stage; the charts made so far stay.
void MacroMakeGammaGraphA(ReportWorkbook& workbook, const QString& serialTag, short firstDataRow,
                          short normalisedColumn, short singleDataRow);

// Points rounded as the chart stage rounds them: to the nearest whole number, halves to even.
long RoundHalfEven(double value);
