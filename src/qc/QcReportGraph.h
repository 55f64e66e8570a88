#pragma once
// One graph band of a QC report page: a sideways histogram at the left, the run chart at
// the right, the spec and tolerance lines with their values and the column of texts, on a
// picture, an image or the printer alike.
#include "qc/QcReport.h"

class PictureSurface;

// Where a band lies on a target of width W and height H (its own units).
struct QcBandGeometry {
    double W = 0, H = 0;
    double F = 0;           // font size on entry, points
    double y0 = 0, h = 0, yb = 0;
    double L = 0, x0 = 0, P = 0;
    double A = 0, yc = 0;
    double p = 0, S = 0;    // bin pitch; bins per tolerance unit
    int B = 11;
    double D = 0.001;
    // W, H and F of the target; slot 1..bands; B bins spanning -D..D.
    static QcBandGeometry Of(double W, double H, double F, bool printer, int slot, int bands, int B, double D);
    // Height of a deviation in tolerance units.
    double HeightOf(double d) const { return yc - d * S * p; }
    double RunLeft() const { return x0 + P / 5 + P / 20; }
    double RunWidth() const { return 0.75 * P; }
};

// Font size on entry to the bands: 12 x W / 13000 points.
double QcBandEntryFont(double W);

// The band's column of texts: axis label, mean, sigma, Cpk and the extra text.
QStringList QcBandTexts(const QcReportPage& page, int slot);
// The values written at the spec line and at the lines of spec plus and minus tolerance
// (no minus line on the radial band).
QStringList QcBandLineValues(const QcReportPage& page, int slot);

// Draws the band in the slot from the page's numbers (its second pass done).
void DrawQCBand(PictureSurface& t, bool printer, const QcReportPage& page, int slot);
