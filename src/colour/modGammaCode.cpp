/*
 * Supplies the reference gamut triangle of each colour standard and computes how much of that
 * triangle a measured one covers. LoadGamutTriangleFor_geNTSC_EBU_GamutCompare copies one table
 * row into the shared 1-based triangle array. The coverage function rejects non-finite or
 * coincident vertices and takes the overlap area from the triangle-intersection routine. It
 * divides that area by the reference area and also records measured over reference area in
 * gdouTotalGamutRatio as a side effect. The shorter overload uses the main chart's space.
 */
#include "colour/modGammaCode.h"

#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"

#include <cmath>
#include <stdexcept>

void LoadGamutTriangleFor_geNTSC_EBU_GamutCompare(long standard)
{
    // One row per standard in the order of geNTSC_EBU_GamutCompare, each holding red x, y, green
    // x, y, blue x, y.
    static constexpr double kTriangles[5][6] = {
        {0.67, 0.33, 0.21, 0.71, 0.14, 0.08},  // NTSC
        {0.64, 0.33, 0.29, 0.60, 0.15, 0.06},  // EBU
        {0.67, 0.33, 0.21, 0.71, 0.14, 0.08},  // xvYCC uses the NTSC triangle
        {0.64, 0.33, 0.30, 0.60, 0.15, 0.06},  // Rec 709 (16-235)
        {0.64, 0.33, 0.30, 0.60, 0.15, 0.06},  // Rec 709 (0-255)
    };
    // Any other value returns before the copy, so the triangle loaded earlier stays in place.
    if (standard < 0 || standard > 4)
        return;
    for (int i = 0; i < 6; ++i)
        gdouGamutCompareTriangle[i + 1] = kTriangles[standard][i];
}

double WhatPercentRGBin_NTSC_EBU_from_xy_or_uv_values(long standard, const TrianglePairCoords& X,
                                                      const TrianglePairCoords& Y)
{
    // Forwards the current chart mode (0 x, y; 1 u', v') as the space of the given points.
    return WhatPercentRGBin_NTSC_EBU_from_xy_or_uv_values(standard, X, Y, geCurrentCIExy_uv_ab_graph_mode);
}

double WhatPercentRGBin_NTSC_EBU_from_xy_or_uv_values(long standard, const TrianglePairCoords& X,
                                                      const TrianglePairCoords& Y, long space)
{
    double result = 0;
    try {
        // A NaN or infinite vertex throws into the catch below. The function then returns 0 after
        // the message, and gdouTotalGamutRatio keeps the last run's value.
        for (int i = 1; i <= 6; ++i)
            if (!std::isfinite(X[i]) || !std::isfinite(Y[i]))
                throw std::domain_error("vertex is not a number");
        auto same = [&](int i, int j) { return X[i] == X[j] && Y[i] == Y[j]; };
        // The first three pairs test the measured triangle 4-5-6 and the last three the reference
        // 1-2-3. A zero area from three distinct but collinear points is not caught here.
        if (same(4, 5) || same(5, 6) || same(6, 4) || same(1, 2) || same(2, 3) || same(3, 1)) {
            gdouTotalGamutRatio = 0;   // a triangle without area: no total, not the last run's
            return 0;
        }

        const double overlap = MakeOrderedCoordinateListOfPolygonOfIntersectionOfTrianglesCalcArea(X, Y, space);
        // The reference area is needed for the total ratio even when nothing overlaps.
        const double refArea = CalcTriangleArea(X[1], Y[1], X[2], Y[2], X[3], Y[3], space);
        // When nothing overlaps, the division is skipped and result stays 0. A reference triangle
        // without area is therefore an error only if some overlap was found.
        if (overlap != 0) {
            if (refArea == 0)
                throw std::domain_error("reference triangle without area");
            result = overlap / refArea;
        }
        // Reset before recomputing, so a reference area that is not positive leaves the total at
        // 0.
        gdouTotalGamutRatio = 0;
        const double measuredArea = CalcTriangleArea(X[4], Y[4], X[5], Y[5], X[6], Y[6], space);
        if (refArea > 0)
            gdouTotalGamutRatio = measuredArea / refArea;
        // For xvYCC the overlap ratio is replaced: a measured area of 0.0977 gives about 0.0977 /
        // 0.1954 = 0.5.
        if (standard == 2)
            result = measuredArea / kWholeUVDiagramArea;
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in function WhatPercentRGBin_NTSC_EBU_from_xy_or_uv_values"));
    }
    return result;
}
