/*
 * Draws a plain rectangle or a centred circle from stored colour codes. Each setter stores its
 * value and repaints only when the value differs. paintEvent turns the codes into colours through
 * ToQColor and uses palette roles for codes with the top bit set.
 */
#include "platform/Shape.h"

#include <QPainter>

Shape::Shape(QWidget* parent) : QWidget(parent)
{
    // Shapes are drawings: clicks go to whatever lies below them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

Shape::Shape(const QString& name, QWidget* parent) : Shape(parent) { setObjectName(name); }

QColor Shape::ToQColor(long colour)
{
    // Any code with the top bit set gives an invalid colour, which paintEvent replaces with a
    // palette role.
    if (colour & 0x80000000L)
        return QColor();
    // Red is the low byte: 0x0000FF gives pure red, 0xFF0000 pure blue.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void Shape::setFillColor(long colour)
{
    if (colour == m_fill)
        return;
    m_fill = colour;
    update();
    emit fillColorChanged(colour);
}

void Shape::setFillStyle(int style)
{
    if (style == m_fillStyle)
        return;
    m_fillStyle = style;
    update();
}

void Shape::setShapeKind(int kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    update();
}

void Shape::setBorderColor(long colour)
{
    if (colour == m_border)
        return;
    m_border = colour;
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_kind == 3) {
        // A 100 by 60 control gives d = 59 and a circle at (20, 0).
        const int d = qMin(width(), height()) - 1;
        const QRect circle((width() - d) / 2, (height() - d) / 2, d, d);
        const QColor c = ToQColor(m_fill);
        const QColor b = ToQColor(m_border);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(b.isValid() ? b : palette().color(QPalette::WindowText));
        if (m_fillStyle != 1)
            p.setBrush(c.isValid() ? c : palette().color(QPalette::Button));
        p.drawEllipse(circle);
        return;
    }
    if (m_fillStyle != 1) {
        const QColor c = ToQColor(m_fill);
        p.fillRect(rect(), c.isValid() ? c : palette().color(QPalette::Window));
    }
    const QColor b = ToQColor(m_border);
    p.setPen(b.isValid() ? b : palette().color(QPalette::WindowText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
