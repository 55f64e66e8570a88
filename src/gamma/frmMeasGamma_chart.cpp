#include "gamma/frmMeasGamma.h"

#include "colour/modDrawCIE.h"
#include "platform/Shape.h"

#include <QLineF>
#include <QPainter>
#include <QPen>

void DrawLineOn_picCIE2(QPainter& surface, double x1, double y1, double x2, double y2, long colour)
{
    const double X1 = Convert_x_to_PicX(x1), Y1 = Convert_y_to_PicY(y1);
    const double X2 = Convert_x_to_PicX(x2), Y2 = Convert_y_to_PicY(y2);
    if (X1 > 100000 || Y1 > 100000 || X2 > 100000 || Y2 > 100000)
        return;
    QPen pen = surface.pen();
    pen.setColor(Shape::ToQColor(colour));
    surface.setPen(pen);
    surface.drawLine(QLineF(X1, Y1, X2, Y2));
}
