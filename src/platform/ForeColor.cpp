#include "platform/ForeColor.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

QColor WindowsColour(long colour)
{
    const QPalette p = QApplication::palette();
    if (colour & 0x80000000L) {
        switch (colour & 0xFF) {
        case 0: return QColor(200, 200, 200);   // scroll bars: a light grey
        case 18: return p.color(QPalette::ButtonText);
        default: return p.color(QPalette::WindowText);
        }
    }
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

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
