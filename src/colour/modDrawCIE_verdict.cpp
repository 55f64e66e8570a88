// The verdict of the chart plots: a reading passes only strictly inside the tolerance
// box or circle and strictly within the luminance tolerance; the dot shows the
// chromaticity alone.
#include "colour/modDrawCIE.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"

#include <cmath>

long PassFailColorOfReading()
{
    constexpr long kGreen = 0x8000, kRed = 0xFF;
    const WhiteSpecRecord& W = gdouCurrentlyUsedWhiteSpec;
    const double t = W[4];
    bool inside = false;
    if (geToleranceMode == 0) {
        const double ex = (gsin_cor_x - gsin_x_spec) / t;
        const double ey = (gsin_cor_y - gsin_y_spec) / t;
        inside = std::fabs(ex) < 1 && std::fabs(ey) < 1;
    } else if (geToleranceMode == 1) {
        inside = std::hypot(gsin_v_spec - gsin_cor_v, gsin_u_spec - gsin_cor_u) < t;
    } else {
        return 0;   // no tolerance shape: no verdict
    }
    afrmMain& f = MainForm();
    if (!inside) {
        gboo_xy_Pass = false;
        f.MarkNoPass();
        return kRed;
    }
    gboo_xy_Pass = true;
    const double eY = (gsin_cor_L - W[2]) / (W[5] / 100 * W[2]);
    if (std::fabs(eY) < 1)
        f.MarkPass();
    else
        f.MarkNoPass();
    return kGreen;
}
