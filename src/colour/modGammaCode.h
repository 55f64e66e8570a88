#pragma once
// Gamut coverage. Only the reference triangles exist so far.
#include <array>

// The chosen reference gamut: 0 NTSC, 1 EBU, 2 xvYCC, 3 Rec 709 (16-235), 4 Rec 709 (0-255).
inline long geNTSC_EBU_GamutCompare = 1;
// Its triangle, indexes 1..6: red x, y, green x, y, blue x, y.
inline std::array<double, 7> gdouGamutCompareTriangle{};

// Fills gdouGamutCompareTriangle for the standard; any other value leaves it as it was.
void LoadGamutTriangleFor_geNTSC_EBU_GamutCompare(long standard);
