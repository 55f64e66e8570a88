/*
 * Checks the 5 by 5 pixels around a point, converted from picture units to pixels by truncation,
 * for an exact colour match. Pixels off the image are skipped, so near an edge fewer are checked.
 */
#include "support/PictureProbe.h"

#include "platform/PictureBox.h"

#include <QColor>
#include <QImage>

bool NearPixel(PictureImage& pic, double x, double y, const QColor& c)
{
    const QImage& img = pic.Image();
    const int px = int(x / PictureImage::kUnitsPerPixel), py = int(y / PictureImage::kUnitsPerPixel);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (img.rect().contains(px + dx, py + dy) && QColor(img.pixel(px + dx, py + dy)) == c)
                return true;
    return false;
}
