#include "platform/Shape.h"

#include <QPainter>

Shape::Shape(const QString& name, QWidget* parent) : QWidget(parent) { setObjectName(name); }

QColor Shape::ToQColor(long colour)
{
    if (colour & 0x80000000L)
        return QColor();
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void Shape::setFillColor(long colour)
{
    if (colour == m_fill)
        return;
    m_fill = colour;
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor c = ToQColor(m_fill);
    p.fillRect(rect(), c.isValid() ? c : palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
