// The flicker graph's grid: horizontal lines with percent or dB labels, vertical lines
// with frequency or time labels, the maximum-flicker limit line and, for the raw
// signal, its saturation line and level labels.
#include "flicker/modFFT_run_graph.h"

#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/CaughtReason.h"
#include "platform/PictureBox.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kTopCount = 65520;   // the highest raw count the head reports

constexpr double kLabelGap = 30;   // between a scale label and the graph's edge

// The time label of grid line i in the signal view and how far left of the line it
// starts (at size factor 1); false when the window length has none.
bool SignalTimeLabel(int i, int n, QString& text, double& shift)
{
    const double t = i / 100.0 * n / 256;
    switch (n) {
    case 512:
    case 256: text = Regional(t, 1); shift = 150; return true;
    case 128: text = WithoutLeadingZero(Regional(t, 2)); shift = 150; return true;
    case 64: text = WithoutLeadingZero(Regional(t, 3)); shift = 190; return true;
    case 32: text = WithoutLeadingZero(Regional(t, 4)); shift = 220; return true;
    default: return false;
    }
}

} // namespace

double FlickerScaleLabelWidth(const QFont& font)
{
    PictureImage probe;
    probe.SetFont(font);
    probe.SetFontSize(FlickerGraphFontSize());
    double widest = 0;
    // The luminance beside the signal's mean level too, up to thousands.
    for (const QString& text : {QString("500%"), QString("100%"), QString("-80"), QString("nits"), Regional(8888.88, 2)})
        widest = std::max(widest, probe.TextWidth(text));
    return widest;
}

double FlickerPercentFullScale() { return gdouFFT_PercentFullScale != 0 ? gdouFFT_PercentFullScale : 1; }

QString BlankSigned(double v)
{
    // The desktop's mark, as the other figures of the window: a scale of 2.5% has 1.5% lines.
    const QString text = EditableText(v);
    return v < 0 ? text : ' ' + text;
}

double FlickerLimitLineY()
{
    const double top = glngFFT_GraphTop, h = glngFFT_GraphHeight;
    const double a = gintFlickerAmplitudeFactor;
    double limit = gdouMaxFlickerValue;
    if (geFFT_DisplayMode == 1) {
        // A percent limit of 0 or less has no dB value; it is taken as the least there is.
        if (gbooMaxFlickerPercentMode)
            limit = 20 * std::log10(std::max(limit, 0.0001) / 100 / a);
        return top + h / 6 - h * limit / 6 / 20;
    }
    if (!gbooMaxFlickerPercentMode)
        limit = 100 * a * std::pow(10.0, limit / 20);
    return top + 5 * h / 6 - (limit / 10 * h * 5) / (FlickerPercentFullScale() * 3 / 5);
}

FlickerGraphTexts DrawFFT_or_Signal_GraphGrid(PictureSurface& g)
{
    FlickerGraphTexts labels;
    // A label keeps the width it was placed with; the font stays the same through the grid.
    const double textHeight = g.TextHeight();
    auto label = [&g, &labels, textHeight](double x, double y, const QString& text, double width) {
        PrintOnPicture(g, x, y, text);
        labels.append({text, x, y, g.ForeColor, g.FontBold(), width, textHeight});
    };
    // A label in the margin left of the graph ends before the graph's edge; its leading
    // blanks may fall off the picture.
    auto marginLabel = [&g, &label](double x, double y, const QString& text) {
        const double width = g.TextWidth(text);
        qsizetype blanks = 0;
        while (blanks < text.size() && text[blanks] == ' ')
            ++blanks;
        const double blanksWidth = blanks == 0 ? 0 : width - g.TextWidth(text.mid(blanks));
        x = std::min(x, glngFFT_GraphLeft - kLabelGap - width);
        label(std::max(x, -blanksWidth), y, text, width);
    };
    // A label below the graph stays inside the picture.
    auto bottomLabel = [&g, &label](double x, double y, const QString& text) {
        const double width = g.TextWidth(text);
        label(std::min(x, g.ScaleWidth() - width), y, text, width);
    };
    try {
        const double left = glngFFT_GraphLeft, top = glngFFT_GraphTop, right = glngFFT_GraphRight,
                     h = glngFFT_GraphHeight;
        const double k = FlickerGraphTextScale();   // text offsets grow with the font
        const long view = geFFT_DisplayMode;
        const int n = FlickerWindowSize();
        const double p = FlickerPercentFullScale();

        double s = gdouFFT_GraphYScale;
        if (view == 2) {
            s = 0.8 * h / 60000;
            gdouFFT_GraphYScale = s;
            const double y = top + h - s * kTopCount - 100;
            g.Line(left, y, right, y, kFlickerRed);
        }
        if (view == 1)
            marginLabel(left - 300 * k, top + 2 * h / 120, "dB");

        if (gbooShowFlickerOKNoPass && geFFT_GraphOverlay != 1 && view != 2) {
            const double y = FlickerLimitLineY();
            const int width = g.DrawWidth;
            g.DrawWidth = 4 * width;
            for (int i = 0; i <= 18; ++i)   // a wide left margin must not push it past the edge
                g.Line(left + right * i / 20.0, y, std::min(left + right * (i / 20.0 + 1.0 / 40), right), y);
            g.DrawWidth = width;
        }

        for (int j = 0; j <= 4; ++j) {
            const double y = top + h * (j + 1) / 6;
            g.Line(left, y, right, y);
            if (view == 1)
                marginLabel(left - 300 * k, y - 80 * k, QString::number(-20 * j));
            else if (view == 0 && !gbooFFTcalModeRunning)
                marginLabel(left - 300 * k, y - 80 * k, BlankSigned((4 - j) * p / 5) + "%");
            else if (view == 0)
                marginLabel(left - 450 * k, y - 80 * k, BlankSigned(100 - 25 * j) + "%");
        }

        if (view == 2) {
            marginLabel(left - 200 * k, top + h - 80 * k, "0");
            marginLabel(left - 200 * k, top - 80 * k, "nits");
            // A luminance too long for the margin loses its decimals rather than reach the axis.
            QString level = Regional(gsin_cor_L, 2);
            if (g.TextWidth(level) > left - kLabelGap)
                level = Regional(gsin_cor_L, 0);
            marginLabel(left - 300 * k, top + h - gdouFlickerAverageCount * s * 1.06 - 90 * k, level);
        }

        const int span = gintFFT_GraphSpanUnits > 0 ? gintFFT_GraphSpanUnits : 100;
        for (int i = 10; i <= span; i += 10) {
            const double x = std::rint(left + i * (right - left) / span);
            g.Line(x, top, x, top + h);
            const double y = top + h + 50 * k;
            if (i == 100) {
                bottomLabel(x - 150 * gsinSizeFactor, y, gvarFFT_NoPeakList ? "S" : "Hz");
            } else if (!gvarFFT_NoPeakList) {
                bottomLabel(x - 150 * gsinSizeFactor, y, BlankSigned(i));
            } else {
                QString text;
                double shift = 0;
                if (SignalTimeLabel(i, n, text, shift))
                    bottomLabel(x - shift * k, y, text);
            }
        }
    } catch (...) {
        ShowText(WithCaughtReason("error in sub DrawFFT_or_Signal_GraphGrid"), vbOKOnly);
    }
    return labels;
}
