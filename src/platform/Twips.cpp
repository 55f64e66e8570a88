/*
 * Converts widget geometry between pixels and twips. Each value set is remembered in a dynamic
 * property, so a read returns it exactly while the pixels still match. Also reads and sets font
 * sizes.
 */
#include "platform/Twips.h"

#include <QFont>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <stdexcept>

namespace {

const char* PropName(TwipsProp p)
{
    switch (p) {
    case TwipsProp::Top: return "_twipsTop";
    case TwipsProp::Left: return "_twipsLeft";
    case TwipsProp::Width: return "_twipsWidth";
    case TwipsProp::Height: return "_twipsHeight";
    }
    return "";
}

int Pixels(const QWidget* w, TwipsProp p)
{
    const QRect r = w->isWindow() ? w->frameGeometry() : w->geometry();
    switch (p) {
    case TwipsProp::Top: return r.y();
    case TwipsProp::Left: return r.x();
    case TwipsProp::Width: return r.width();
    case TwipsProp::Height: return r.height();
    }
    return 0;
}

// Rounds to the nearest pixel: 100 twips is 6.67 pixels, so 7.
int ToPixels(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

} // namespace

float TwipsOf(const QWidget* w, TwipsProp p)
{
    const QVariant kept = w->property(PropName(p));
    // A control set to 100 twips is 7 pixels and reads back 100, not 105. Once it is moved or
    // resized to other pixels, the converted value is returned instead.
    if (kept.isValid() && ToPixels(kept.toDouble()) == Pixels(w, p))
        return kept.toFloat();
    return float(Pixels(w, p) * kTwipsPerPixel);
}

void SetTwips(QWidget* w, TwipsProp p, double twips)
{
    const bool size = p == TwipsProp::Width || p == TwipsProp::Height;
    if (!std::isfinite(twips) || std::fabs(twips) / kTwipsPerPixel > QWIDGETSIZE_MAX || (size && twips < 0))
        throw std::range_error("geometry out of range");
    const int px = ToPixels(twips);
    const QRect frame = w->isWindow() ? w->frameGeometry() : w->geometry();
    // For a child widget the frame and inner rectangles are the same, so the margins below are 0.
    const QRect inner = w->geometry();
    // Outer size to client size for a window: the frame's margins are kept.
    const int dw = frame.width() - inner.width(), dh = frame.height() - inner.height();
    switch (p) {
    case TwipsProp::Top: w->move(frame.x(), px); break;
    case TwipsProp::Left: w->move(px, frame.y()); break;
    case TwipsProp::Width:
        // The check uses the client size; a client size below 0 is clamped to 0 instead.
        if (px - dw > w->maximumWidth())
            throw std::range_error("width above the maximum");
        w->resize(std::max(0, px - dw), inner.height());
        break;
    case TwipsProp::Height:
        if (px - dh > w->maximumHeight())
            throw std::range_error("height above the maximum");
        w->resize(inner.width(), std::max(0, px - dh));
        break;
    }
    // Stored after the geometry change, for TwipsOf to compare against.
    w->setProperty(PropName(p), float(twips));
}

double FontSizeOf(const QWidget* w)
{
    const QFont f = w->font();
    if (f.pointSizeF() > 0)
        return f.pointSizeF();
    // pointSizeF is not positive when the font was sized in pixels: 16 pixels give 12 points.
    return f.pixelSize() * 72.0 / 96.0;
}

void SetFontSize(QWidget* w, int points)
{
    if (points < 1)
        throw std::range_error("font size below 1");
    QFont f = w->font();
    f.setPointSize(points);
    w->setFont(f);
}
