#pragma once
// Gamut coverage: the reference triangles of the colour standards and the share of a
// reference triangle that a measured one covers.
#include "colour/modDrawCIE.h"

#include <array>

// The chosen reference gamut: 0 NTSC, 1 EBU, 2 xvYCC, 3 Rec 709 (16-235), 4 Rec 709 (0-255).
inline long geNTSC_EBU_GamutCompare = 1;
// Its triangle, indexes 1..6: red x, y, green x, y, blue x, y.
inline std::array<double, 7> gdouGamutCompareTriangle{};
// Measured triangle area / reference triangle area of the last valid coverage computation.
inline double gdouTotalGamutRatio = 0;
// Area of the whole u', v' diagram, the xvYCC reference.
inline constexpr double kWholeUVDiagramArea = 0.195435310315009;

// Fills gdouGamutCompareTriangle for the standard; any other value leaves it as it was.
void LoadGamutTriangleFor_geNTSC_EBU_GamutCompare(long standard);
// The fraction (1.0 full) of reference triangle 1-2-3 that measured triangle 4-5-6 covers;
// for xvYCC the measured area over the whole u', v' diagram. The points are in the given
// space (0 x, y; 1 u', v'; areas are taken in u', v'). Sets gdouTotalGamutRatio unless
// two vertices of a triangle coincide (then 0).
double WhatPercentRGBin_NTSC_EBU_from_xy_or_uv_values(long standard, const TrianglePairCoords& X,
                                                      const TrianglePairCoords& Y, long space);
// The same for points in the space of the main window's chart.
double WhatPercentRGBin_NTSC_EBU_from_xy_or_uv_values(long standard, const TrianglePairCoords& X,
                                                      const TrianglePairCoords& Y);
