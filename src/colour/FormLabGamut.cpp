/*
 * A modal dialog that fills three rows of L*, a*, b* with the main window's latest reading, or
 * takes typed values, and finds the area of the a*,b* triangle the rows span. The area is half of
 * the base times the height. The base is the cyan–magenta distance, and the height is yellow's
 * distance from the line through cyan and magenta. The result goes in Text_ab_Area. A non-zero
 * triangle is also painted on the main chart and kept there. Clear empties every box and redraws
 * the bare chart, which drops kept drawings. Any overflow along the way becomes one "Cannot
 * Calculate" message.
 */
#include "colour/FormLabGamut.h"

#include "colour/modDrawCIE.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/DesktopMark.h"
#include "platform/ModalWindow.h"

#include <QPainter>
#include <QPen>
#include <QPoint>
#include <cmath>
#include <stdexcept>

namespace {
FormLabGamut* g_instance = nullptr;

const QString kCannotCalculate = QStringLiteral("Cannot Calculate this area.");

// Throws so that a non-finite intermediate reaches the calculation's one catch instead of showing
// up as an infinite or NaN area.
double Finite(double v)
{
    if (!std::isfinite(v))
        throw std::overflow_error("a*b* area overflow");
    return v;
}

// A chart point in whole picture units.
int PictureUnits(double v)
{
    // Rounds in the current rounding mode, ties to even by default, so 2.5 becomes 2. The negated
    // test also rejects NaN.
    v = std::nearbyint(v);
    if (!(std::fabs(v) < 2147483647.0))
        throw std::overflow_error("picture coordinate overflow");
    return int(v);
}
} // namespace

FormLabGamut* FormLabGamut::Instance() { return g_instance; }

void FormLabGamut::ShowModal() { ShowNewModal(g_instance); }

FormLabGamut::FormLabGamut(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    connect(btnMeasCyan, &QPushButton::clicked, this, [this] { btnMeasCyan_Click(); });
    connect(btnMeasureMagenta, &QPushButton::clicked, this, [this] { btnMeasureMagenta_Click(); });
    connect(btnMeasureYellow, &QPushButton::clicked, this, [this] { btnMeasureYellow_Click(); });
    connect(btnCalculateAndDrawLabArea, &QPushButton::clicked, this, [this] { btnCalculateAndDrawLabArea_Click(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClear_Click(); });
    connect(btnHold, &QPushButton::clicked, this, [this] { btnHold_Click(); });
}

void FormLabGamut::Form_Load() { setWindowIcon(MainForm().windowIcon()); }

void FormLabGamut::MeasureIntoRow(QLineEdit* L, QLineEdit* a, QLineEdit* b)
{
    // The last completed reading: a request made here only reaches the main window.
    const double l = gdouL_star, as = gdou_a_star, bs = gdou_b_star;
    // With continuous measurement on, no request is made and the row takes the current values.
    if (!gbooContinuousMeasure)
        MainForm().RunMeasure();
    // Each box gets two decimals.
    L->setText(RegionalUngrouped(l, 2));
    a->setText(RegionalUngrouped(as, 2));
    b->setText(RegionalUngrouped(bs, 2));
    // The reading's dot stays on the chart when later readings clear its drawing.
    Keep_picCIE_Drawing();
}

void FormLabGamut::btnMeasCyan_Click() { MeasureIntoRow(TextCyan_L, TextCyan_a, TextCyan_b); }
void FormLabGamut::btnMeasureMagenta_Click() { MeasureIntoRow(TextMagenta_L, TextMagenta_a, TextMagenta_b); }
void FormLabGamut::btnMeasureYellow_Click() { MeasureIntoRow(TextYellow_L, TextYellow_a, TextYellow_b); }

void FormLabGamut::btnCalculateAndDrawLabArea_Click() { CalculateAndDrawLabGamutArea(); }

void FormLabGamut::btnClear_Click()
{
    // The area box is cleared along with the nine value boxes.
    for (QLineEdit* t : {TextCyan_L, TextCyan_a, TextCyan_b, TextMagenta_L, TextMagenta_a, TextMagenta_b, TextYellow_L,
                         TextYellow_a, TextYellow_b, Text_ab_Area})
        t->clear();
    // A fresh chart drops the kept dots and triangles.
    Draw_picCIE_Background(0);
}

// Stops the main window's measuring.
void FormLabGamut::btnHold_Click() { MainForm().TurnOffMeasurementProcess(); }

bool FormLabGamut::CalculateAndDrawLabGamutArea()
{
    try {
        // An empty box is 0; a box whose text is no number is said by name and nothing is
        // calculated from it.
        const std::pair<QLineEdit*, const char*> boxes[] = {{TextCyan_a, "cyan a*"},    {TextCyan_b, "cyan b*"},
                                                            {TextMagenta_a, "magenta a*"}, {TextMagenta_b, "magenta b*"},
                                                            {TextYellow_a, "yellow a*"}, {TextYellow_b, "yellow b*"}};
        double v[6] = {};
        for (int i = 0; i < 6; ++i) {
            const QString text = boxes[i].first->text();
            // Only the emptiness test uses the trimmed text; TypedNumber is given the text as
            // typed.
            const std::optional<double> n = text.trimmed().isEmpty() ? 0.0 : TypedNumber(text);
            if (!n) {
                ShowText(RefusedNumberMessage(boxes[i].second, text));
                return false;
            }
            v[i] = *n;
        }
        const double aC = v[0], bC = v[1], aM = v[2], bM = v[3], aY = v[4], bY = v[5];

        const double base = Finite(std::sqrt((bC - bM) * (bC - bM) + (aC - aM) * (aC - aM)));
        // The line through cyan and magenta: A a + B b + K = 0.
        const double A = bM - bC, B = aC - aM;
        const double K = Finite((aM - aC) * bM - (bM - bC) * aM);
        // norm equals base, so it is 0 only when cyan and magenta coincide. Continuing the example
        // with Y(4,-3): h = |16 + 9| / 5 = 5, and the area is 12.5.
        const double norm = Finite(std::sqrt(B * B + A * A));
        if (norm == 0) {
            ShowText(kCannotCalculate);
            return false;
        }
        const double h = Finite(std::fabs(A * aY + B * bY + K) / norm);
        const double area = Finite(base * h / 2);
        // The fraction is dropped, so 12.5 shows as 12.
        Text_ab_Area->setText("a*b* GamutArea = " + QString::number(std::trunc(area), 'f', 0));
        // A zero area shows its text but draws nothing.
        if (area == 0)
            return false;

        const QPoint C(PictureUnits(Convert_x_to_PicX(aC)), PictureUnits(Convert_y_to_PicY(bC)));
        const QPoint M(PictureUnits(Convert_x_to_PicX(aM)), PictureUnits(Convert_y_to_PicY(bM)));
        const QPoint Y(PictureUnits(Convert_x_to_PicX(aY)), PictureUnits(Convert_y_to_PicY(bY)));
        // Keep_picCIE_Drawing must follow the painting so the triangle survives later redraws.
        Paint_picCIE([&](QPainter& chart) { DrawLabGamutTriangle(chart, C, M, Y); });
        Keep_picCIE_Drawing();
        return true;
    } catch (const std::exception&) {
        ShowText(kCannotCalculate);
        return false;
    }
}

void DrawLabGamutTriangle(QPainter& chart, const QPoint& C, const QPoint& M, const QPoint& Y)
{
    QPen pen = chart.pen();
    const int width = pen.width();
    // A width of 0 counts as 1, which gives 2.
    pen.setWidth(2 * std::max(width, 1));
    chart.setPen(pen);
    chart.drawLine(C, M);
    chart.drawLine(M, Y);
    chart.drawLine(Y, C);
    pen.setWidth(width);
    chart.setPen(pen);
}
