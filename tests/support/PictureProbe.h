#pragma once
// Looking at a picture's current image at a point given in picture units.
class PictureImage;
class QColor;

// Some pixel within two of the picture point has the colour.
bool NearPixel(PictureImage& pic, double x, double y, const QColor& c);
