#include "colour/modGammaCode.h"

void LoadGamutTriangleFor_geNTSC_EBU_GamutCompare(long standard)
{
    static constexpr double kTriangles[5][6] = {
        {0.67, 0.33, 0.21, 0.71, 0.14, 0.08},  // NTSC
        {0.64, 0.33, 0.29, 0.60, 0.15, 0.06},  // EBU
        {0.67, 0.33, 0.21, 0.71, 0.14, 0.08},  // xvYCC uses the NTSC triangle
        {0.64, 0.33, 0.30, 0.60, 0.15, 0.06},  // Rec 709 (16-235)
        {0.64, 0.33, 0.30, 0.60, 0.15, 0.06},  // Rec 709 (0-255)
    };
    if (standard < 0 || standard > 4)
        return;
    for (int i = 0; i < 6; ++i)
        gdouGamutCompareTriangle[i + 1] = kTriangles[standard][i];
}
