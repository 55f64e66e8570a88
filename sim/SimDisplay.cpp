/*
 * Models a display's colour output from its primaries' chromaticities, per-gun gamma, peak
 * luminances and black level. balanceTo() solves the primaries' luminances so that full white
 * lands on a target white. XYZ() then gives the light for any RGB level, and measuredXYZ() rounds
 * it as the head reports. The couple functions turn colours from a generator's signal, a widget's
 * palette or an answered manual prompt into a SimHead reading through showOn().
 */
#include "sim/SimDisplay.h"

#include "link/modQfloat.h"
#include "sim/SimHead.h"
#include "sim/SimPatGen.h"

#include "link/FormMyMessageBox.h"

#include <QColor>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// X, Y, Z of a chromaticity at a luminance of 1.
std::array<double, 3> UnitXYZ(const SimDisplay::Chromaticity& c) { return {c.x / c.y, 1.0, (1 - c.x - c.y) / c.y}; }

// Determinant of a 3x3 matrix, by expansion along its first row.
double Det(const std::array<std::array<double, 3>, 3>& m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
           + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The head rounds each value to its 3-byte number, and readings travel at half weight.
double AsHeadSends(double v)
{
    const QByteArray bytes = PackQ_float(2.0 * v);
    // A value that does not pack to exactly three bytes reads as 0.
    return bytes.size() == 3 ? UnpackQ_floatMeasurement(bytes) : 0.0;
}
} // namespace

// Defaults: a D65 white of Y 100 and a black of Y 0.2.
SimDisplay::SimDisplay() { balanceTo(kD65, 100, 0.2); }

void SimDisplay::balanceTo(const std::array<double, 3>& whiteXYZ, double whiteY, double blackY)
{
    // Columns: the primaries' XYZ per unit luminance; their luminances make up the white.
    const std::array<double, 3> P[3] = {UnitXYZ(red), UnitXYZ(green), UnitXYZ(blue)};
    // The target white scaled to a luminance of 1.
    const std::array<double, 3> W = {whiteXYZ[0] / whiteXYZ[1], 1.0, whiteXYZ[2] / whiteXYZ[1]};
    std::array<std::array<double, 3>, 3> M{};
    // Transposes, so that each column holds one primary's unit XYZ.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            M[row][col] = P[col][row];
    const double d = Det(M);
    for (int col = 0; col < 3; ++col) {
        auto Mc = M;
        for (int row = 0; row < 3; ++row)
            Mc[row][col] = W[row];
        const double share = Det(Mc) / d;   // Cramer's rule: this primary's part of a white of Y 1
        // Black is split in the same shares, so black has white's chromaticity: a share of 0.2
        // gives Ymax 20 at whiteY 100 and black 0.04 at blackY 0.2.
        Ymax[col] = share * whiteY;
        black[col] = share * blackY;
    }
}

std::array<double, 3> SimDisplay::XYZ(int r, int g, int b) const
{
    const std::array<double, 3> P[3] = {UnitXYZ(red), UnitXYZ(green), UnitXYZ(blue)};
    const int level[3] = {r, g, b};
    std::array<double, 3> out{};
    for (int c = 0; c < 3; ++c) {
        // Levels are clamped to 0 to 255 first. E.g. level 128 at gamma 2.2 gives (128/255)^2.2,
        // about 0.22 of Ymax; black is added at every level.
        const double Y = Ymax[c] * std::pow(std::clamp(level[c], 0, 255) / 255.0, gamma[c]) + black[c];
        for (int k = 0; k < 3; ++k)
            out[k] += Y * P[c][k];
    }
    return out;
}

std::array<double, 3> SimDisplay::measuredXYZ(int r, int g, int b) const
{
    std::array<double, 3> v = XYZ(r, g, b);
    for (double& x : v)
        x = AsHeadSends(x);
    return v;
}

void SimDisplay::showOn(SimHead& head, int r, int g, int b) const
{
    // The head gets the exact values; rounding as the head sends them is measuredXYZ()'s work.
    const std::array<double, 3> v = XYZ(r, g, b);
    head.setXYZ(v[0], v[1], v[2]);
}

QMetaObject::Connection SimDisplay::couple(SimPatGen& generator, SimHead& head, const std::array<int, 3>& now) const
{
    auto show = [&head, this](int r, int g, int b) { showOn(head, r, g, b); };
    // With the head as context, the connection ends when the head is destroyed; the returned
    // handle lets the caller end it sooner.
    const QMetaObject::Connection c = QObject::connect(&generator, &SimPatGen::colourShown, &head, show);
    // A negative first gun means the generator shows nothing yet, so no reading is set.
    if (now[0] >= 0)
        show(now[0], now[1], now[2]);
    return c;
}

namespace {
// Watches the target's colour: the program paints it through the palette.
class TargetWatch : public QObject {
public:
    TargetWatch(QWidget& target, std::function<void(const QColor&)> show) : m_target(&target), m_show(std::move(show))
    {
        target.installEventFilter(this);
        // Shows the current colour at once, before any palette change.
        m_show(target.palette().color(QPalette::Window));
    }
    ~TargetWatch() override
    {
        if (m_target)
            m_target->removeEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Returning false lets the widget still receive the event.
        if (o == m_target && e->type() == QEvent::PaletteChange)
            m_show(m_target->palette().color(QPalette::Window));
        return false;
    }

private:
    QPointer<QWidget> m_target;   // the window may go first
    std::function<void(const QColor&)> m_show;
};

// The user at a manually controlled generator: sets the colour the prompt asks for when
// answering OK.
class ManualGeneratorUser : public MessageSink {
public:
    // Installs itself as the message sink and keeps the previous one to answer prompts.
    explicit ManualGeneratorUser(std::function<void(int, int, int)> show)
        : m_answering(CurrentMessageSink()), m_show(std::move(show))
    {
        SetMessageSink(this);
    }
    ~ManualGeneratorUser() override
    {
        // Restores the previous sink only if no other sink was installed since.
        if (CurrentMessageSink() == this)
            SetMessageSink(m_answering);
    }
    int show(const QString& text, int buttons, const QString& title) override
    {
        const int answer = m_answering ? m_answering->show(text, buttons, title) : DefaultAnswerForButtons(buttons);
        static const QRegularExpression rgb(QStringLiteral("R,G,B = \\( (\\d+), (\\d+), (\\d+) \\)"));
        const QRegularExpressionMatch m = rgb.match(text);
        // Acts only on OK to that title with a matching text: "R,G,B = ( 255, 128, 0 )" shows 255,
        // 128, 0.
        if (answer == vbOK && title == QLatin1String("Manually Controlled Pattern Generator") && m.hasMatch())
            m_show(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return answer;
    }

private:
    MessageSink* m_answering;
    std::function<void(int, int, int)> m_show;
};
} // namespace

std::unique_ptr<QObject> SimDisplay::coupleTarget(QWidget& target, SimHead& head) const
{
    // The watch lasts as long as the returned object; the head and this display must outlive it.
    return std::make_unique<TargetWatch>(
        target, [&head, this](const QColor& c) { showOn(head, c.red(), c.green(), c.blue()); });
}

std::unique_ptr<MessageSink> SimDisplay::coupleManualPrompts(SimHead& head) const
{
    // The prompt coupling lasts as long as the returned sink, which must not outlive the head or
    // this display.
    return std::make_unique<ManualGeneratorUser>([&head, this](int r, int g, int b) { showOn(head, r, g, b); });
}
