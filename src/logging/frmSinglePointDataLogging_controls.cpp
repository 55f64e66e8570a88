// The data logging window's serial number, range and display controls.
#include "logging/frmSinglePointDataLogging.h"

#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"

namespace {
// An SN longer than this is refused by btnIncrementSN_Click; one exactly this long is still
// incremented.
constexpr int kMaxSN_Length = 90;
} // namespace

// Any exception here is shown as a message rather than passed on to the caller.
void frmSinglePointDataLogging::SetFocusOnAndSelectSN_Text()
{
    try {
        // A hidden window asks for no focus.
        if (isVisible() && isEnabled())
            TextSN_ForLog->setFocus();
        // The text is selected even in a hidden window, so the next typing replaces the whole SN.
        TextSN_ForLog->setSelection(0, int(TextSN_ForLog->text().size()));
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine SetFocusOnAndSelectSN_Text"), vbOKOnly);
    }
}

// Only the first run of digits is raised by one; the text before and after it is kept. For
// example, "AB0099-x" gives "AB100-x", losing the leading zeros, and "A12B34" gives "A13B34".
QString frmSinglePointDataLogging::IncrementedSN(const QString& t)
{
    const qsizetype first = [&] {
        for (qsizetype i = 0; i < t.size(); ++i)
            if (t[i] >= '0' && t[i] <= '9')
                return i;
        return qsizetype(-1);
    }();
    // Text without any digit gets " 1" added, so "ABC" becomes "ABC 1".
    if (first < 0)
        return t + " 1";
    qsizetype end = first;
    while (end < t.size() && t[end] >= '0' && t[end] <= '9')
        ++end;
    // The digit run is read as a double and raised by one.
    const double n = Safe_CDbl(t.mid(first, end - first)) + 1;
    // Beyond exact whole numbers a double is written in its standard form.
    const QString number = n < 1e15 ? QString::number(n, 'f', 0) : QString::number(n, 'g', 15);
    return t.left(first) + number + t.mid(end);
}

void frmSinglePointDataLogging::btnIncrementSN_Click()
{
    const QString t = TextSN_ForLog->text();
    if (t.size() > kMaxSN_Length) {
        ShowText(QStringLiteral("The SN is too long (%1 characters maximum allowed)").arg(kMaxSN_Length), vbOKOnly);
        return;
    }
    // An empty box gets " 1", the same as text with no digits.
    TextSN_ForLog->setText(t.isEmpty() ? QStringLiteral(" 1") : IncrementedSN(t));
    SetFocusOnAndSelectSN_Text();
}

void frmSinglePointDataLogging::SendRangeCommandAndResetPeakSaturation(const QByteArray& cmd)
{
    // The peak saturation count starts again from 0 before the new range is asked for.
    gintPeakRangeSaturation = 0;
    RequestRangeChangeCmd(cmd);
}

void frmSinglePointDataLogging::btnYesShowPass_Click()
{
    gbooShowPassNoPassInLogging = true;
    TextPassNoPass->show();
}

void frmSinglePointDataLogging::btnNoDoNotShowPass_Click()
{
    gbooShowPassNoPassInLogging = false;
    TextPassNoPass->hide();
}

void frmSinglePointDataLogging::btnSelectNewWhitePoint_Click()
{
    // The white point is chosen in the main window, so focus moves to its unlock button there.
    afrmMain& main = MainForm();
    main.AllowLearnWhiteSpecToHappen();
    main.ActivateTempWhiteSpecFeature();
    main.btnUnlockWhiteForEdit->setFocus();
}

void frmSinglePointDataLogging::btnShowY_only_Click()
{
    geShow_xyY_xy_or_Y_only = 0;
    SetUpColorLoggingView();
}

void frmSinglePointDataLogging::btnShow_xy_and_Y_Click()
{
    geShow_xyY_xy_or_Y_only = 1;
    SetUpColorLoggingView();
}

void frmSinglePointDataLogging::btnShow_xy_only_Click()
{
    geShow_xyY_xy_or_Y_only = 2;
    SetUpColorLoggingView();
}

void frmSinglePointDataLogging::SetUpColorLoggingView()
{
    // 0 shows Y only, 1 shows xy and Y, 2 shows xy only.
    gbooShowY = geShow_xyY_xy_or_Y_only != 2;
    gbooShow_xy = geShow_xyY_xy_or_Y_only != 0;
    // A change of columns restarts the min, max and average, so the figures never mix the columns.
    ResetMinMaxAveAndSampleCount();
    for (QWidget* w : {static_cast<QWidget*>(Label_x), static_cast<QWidget*>(Label_y),
                       static_cast<QWidget*>(Text_x), static_cast<QWidget*>(Text_y)})
        w->setVisible(gbooShow_xy);
    Label_L->setVisible(gbooShowY);
    Text_L->setVisible(gbooShowY);
}
