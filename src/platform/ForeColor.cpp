/*
 * Keeps a control's text colour as a Windows colour value: the value is stored as a property for
 * reading back, and its screen colour is set as both Text and WindowText.
 */
#include "platform/ForeColor.h"

#include "platform/Shape.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace {
// The screen colour of a Windows colour value.
QColor WindowsColour(long colour)
{
    // Without the high bit the value is plain RGB; with it, the low byte picks a system colour, so
    // 0x80000012 gives index 18, button text.
    if (!(colour & 0x80000000L))
        return Shape::ToQColor(colour);
    switch (colour & 0xFF) {
    case 0: return QColor(200, 200, 200);   // scroll bars: a light grey
    case 18: return QApplication::palette().color(QPalette::ButtonText);
    default: return QApplication::palette().color(QPalette::WindowText);
    }
}
} // namespace

void SetForeColor(QWidget* control, long colour)
{
    control->setProperty("ForeColor", qlonglong(colour));
    QPalette p = control->palette();
    const QColor c = WindowsColour(colour);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::WindowText, c);
    control->setPalette(p);
}

long ForeColor(const QWidget* control)
{
    const QVariant v = control->property("ForeColor");
    return v.isValid() ? long(v.toLongLong()) : kSysWindowText;
}
