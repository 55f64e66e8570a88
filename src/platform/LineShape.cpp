/*
 * Draws a line between two points given in twips. SetEnds converts the ends to pixels and sizes
 * the widget to their bounding box, and paintEvent draws relative to the widget's own position.
 */
#include "platform/LineShape.h"

#include "platform/Shape.h"
#include "platform/Twips.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

LineShape::LineShape(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineShape::SetEnds(double x1, double y1, double x2, double y2)
{
    // Checked before anything is stored, so a refused call keeps the old ends.
    for (double v : {x1, y1, x2, y2})
        if (!std::isfinite(v))
            throw std::range_error("line end");
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    // The widget covers the line's pixels, one pixel wide at least.
    auto px = [](double twips) { return int(std::lround(twips / kTwipsPerPixel)); };
    const int l = px(std::min(x1, x2)), t = px(std::min(y1, y2));
    const int r = px(std::max(x1, x2)), b = px(std::max(y1, y2));
    // The +1 keeps a flat line visible: a horizontal line has t equal to b, so its height is 1
    // pixel.
    setGeometry(l, t, r - l + 1, b - t + 1);
    update();
}

void LineShape::setBorderColor(long colour)
{
    m_colour = colour;
    update();
}

void LineShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor c = Shape::ToQColor(m_colour);
    // When the converted colour is invalid, the palette's window text is used instead.
    p.setPen(c.isValid() ? c : palette().color(QPalette::WindowText));
    const QPoint o = pos();
    auto at = [&](double x, double y) {
        return QPoint(int(std::lround(x / kTwipsPerPixel)) - o.x(), int(std::lround(y / kTwipsPerPixel)) - o.y());
    };
    p.drawLine(at(m_x1, m_y1), at(m_x2, m_y2));
}
