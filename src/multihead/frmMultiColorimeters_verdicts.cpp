// Each box's reading judged against its own limits, and the set of boxes judged once every
// box of the layout has a fresh result: Pass/Fail and, in the report mode, the brightness
// uniformity with its OK/NG.
#include "multihead/frmMultiColorimeters.h"

#include "link/FormMyMessageBox.h"
#include "platform/CaughtReason.h"
#include "platform/ForeColor.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {
constexpr long kVerdictGood = 0x00FF00;   // bright green
constexpr long kVerdictBad = 0x0000FF;    // red
constexpr long kVerdictNone = 0x000000;
const char* const kNoVerdict = ". . .";

// Strictly inside the limits: a value on either limit fails.
bool Inside(double v, double low, double high) { return low < v && v < high; }

void ShowVerdict(QLabel* label, const char* text, long colour)
{
    SetForeColor(label, colour);
    label->setText(QLatin1String(text));
}
} // namespace

int frmMultiColorimeters::HowManyBoxesAreThere() const
{
    switch (geMultiColorimeterTestQty) {
    case 0:
        return 1;
    case 1:
    case 2:
    case 3:
    case 4:
        return 5;
    case 5:
    case 6:
        return 9;
    default:
        return 0;
    }
}

bool frmMultiColorimeters::IsThisBoxInThisLayout(int box, int boxCount)
{
    return (boxCount == 1 && box == 5) || (boxCount == 5 && box % 2 == 1 && box >= 1 && box <= 9) ||
           (boxCount == 9 && box >= 1 && box <= 9);
}

bool frmMultiColorimeters::TestBoxColourReading(double x, double y, double Y, int box)
{
    CheckShownBox(box);
    if (!gbooMultiColorimterBU_DataAnd_NG_OK_Visible) {
        for (QLineEdit* t : {textMultiClmtr_x[box], textMultiClmtr_y[box], textMultiClmtr_L[box]})
            SetTextColour(t, Qt::black);
        return false;
    }
    const bool yPass = Inside(Y, gdouPassYMin[box], gdouPassYmax[box]);
    SetTextColour(textMultiClmtr_L[box], yPass ? kBoxPassColour : kBoxFailColour);
    BoxTestState[box] = yPass ? 2 : 1;
    if (gbooMultipleColorimetersShowsYonly)
        return true;
    const double tol = gdou_xy_passTolerance[box];
    const std::pair<QLineEdit*, bool> chroma[] = {
        {textMultiClmtr_x[box], Inside(x, gdou_x_pass[box] - tol, gdou_x_pass[box] + tol)},
        {textMultiClmtr_y[box], Inside(y, gdou_y_pass[box] - tol, gdou_y_pass[box] + tol)}};
    for (const auto& [text, pass] : chroma) {
        SetTextColour(text, pass ? kBoxPassColour : kBoxFailColour);
        if (!pass)
            BoxTestState[box] = 1;
    }
    return true;
}

void frmMultiColorimeters::TestAllValidBoxesForPassFail_MultiColorimeterData()
{
    try {
        TestFor_xyY_and_BUniformity_PassFail();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine TestAllValidBoxesForPassFail_MultiColorimeterData"), vbOKOnly);
    }
}

void frmMultiColorimeters::TestFor_xyY_and_BUniformity_PassFail()
{
    try {
        const int n = HowManyBoxesAreThere();
        int fresh = 0;
        bool anyFail = false;
        for (int k = 1; k <= kStationBoxes; ++k) {
            fresh += BoxTestState[k] != 0;
            anyFail = anyFail || BoxTestState[k] == 1;
        }
        if (fresh != n)
            return;
        if (fresh == 0)
            ShowText("MyBoxes number is in error", vbOKOnly);
        m_setVerdict = anyFail ? QStringLiteral("Fail") : QStringLiteral("Pass");
        ShowVerdict(Label_xyY_PassNoPass, anyFail ? "Fail" : "Pass", anyFail ? kVerdictBad : kVerdictGood);
        // Flicker readings leave no Y of this unit: a uniformity would come from old colour readings.
        if (gbooMultiColorimterBU_DataAnd_NG_OK_Visible && geMultiColorimeterColorChoice == 0) {
            double most = -100, least = 1000000;
            QList<int> order{5};
            if (n == 5 || n == 9)
                order << 1 << 3 << 5 << 7 << 9;
            if (n == 9)
                order << 2 << 4 << 6 << 8;
            for (int k : order) {
                const double Y = gdouMultiClmtr_L[k];
                if (Y > most)
                    most = Y;
                if (Y < least)
                    least = Y;
            }
            gdouBrightnessUniformity = most > 0 ? 100 * least / most : 0;
            booFreshUniformityResult = true;
            if (geMultiColorimeterTestQty != 0)
                ShowUniformityVerdict(gdouBrightnessUniformity >= gdouBrightnessUniformitySpec);
        }
        ClearBoxTestResults();
        RestartEraseTimer();
    } catch (...) {
        ShowText(WithCaughtReason("error in sub TestFor_xyY_and_BUniformity_PassFail"), vbOKOnly);
    }
}

QString frmMultiColorimeters::SetVerdictForFiles() const
{
    return m_setVerdict.isEmpty() ? QLatin1String(kNoVerdict) : m_setVerdict;
}

void frmMultiColorimeters::ShowUniformityVerdict(bool ok)
{
    ShowVerdict(LabelIntensUnifPassNoPass, ok ? "OK" : "NG", ok ? kVerdictGood : kVerdictBad);
}

void frmMultiColorimeters::RestartEraseTimer()
{
    TimerToErase_OK_NG_AfterShowingItFor4Seconds->stop();
    TimerToErase_OK_NG_AfterShowingItFor4Seconds->start();
}

void frmMultiColorimeters::TimerToErase_OK_NG_AfterShowingItFor4Seconds_Timer()
{
    TimerToErase_OK_NG_AfterShowingItFor4Seconds->stop();
    for (QLabel* l : {LabelIntensUnifPassNoPass, Label_xyY_PassNoPass})
        ShowVerdict(l, ".  .  .", kVerdictNone);
}

void frmMultiColorimeters::ResetPassNoPassLabelAndBoxResults()
{
    ClearSetVerdict();
    ClearBoxTestResults();
}

void frmMultiColorimeters::ClearSetVerdict()
{
    ShowVerdict(Label_xyY_PassNoPass, kNoVerdict, kVerdictNone);
    m_setVerdict.clear();
}

void frmMultiColorimeters::ClearBoxTestResults()
{
    for (int k = 1; k <= kStationBoxes; ++k)
        BoxTestState[k] = 0;
}
