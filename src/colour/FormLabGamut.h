#pragma once
// The L*a*b* gamut window: takes the L*, a*, b* of cyan, magenta and yellow readings (or
// typed values) and draws the triangle they span on the main window's a*,b* chart, with
// its area. Shown modally; lives only while shown.
#include "ui_FormLabGamut.h"

#include <QDialog>

class QLineEdit;
class QPainter;
class QPoint;

class FormLabGamut : public QDialog, public Ui::FormLabGamut {
    Q_OBJECT
public:
    explicit FormLabGamut(QWidget* parent = nullptr);  // shown through ShowModal only
    // Opens the window modally and returns when it has closed.
    static void ShowModal();
    // The open window, or nullptr.
    static FormLabGamut* Instance();

    void Form_Load();
    void btnMeasCyan_Click();
    void btnMeasureMagenta_Click();
    void btnMeasureYellow_Click();
    void btnCalculateAndDrawLabArea_Click();
    void btnClear_Click();
    void btnHold_Click();

    // Shows the a*,b* area of the three rows and, when it is not 0, draws their triangle
    // on the main chart and keeps it there. True when the triangle was drawn.
    bool CalculateAndDrawLabGamutArea();

private:
    void MeasureIntoRow(QLineEdit* L, QLineEdit* a, QLineEdit* b);
};

// The triangle C-M-Y at twice the pen's width, in the pen's colour; the width is put back.
void DrawLabGamutTriangle(QPainter& chart, const QPoint& C, const QPoint& M, const QPoint& Y);
