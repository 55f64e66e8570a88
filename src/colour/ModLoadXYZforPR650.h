#pragma once
// The CIE 1931 2-degree colour-matching functions on the spectroradiometer's 4-nm grid,
// each column scaled to sum 1, for the reference-instrument path.
#include <array>

// Indexed [column][row]: row r is 380 + 4 (r - 1) nm (rows 1..101, 380..780 nm); columns
// 1..3 x-bar, y-bar, z-bar. Row 0 and column 0 are never used; rows past 728 nm are 0.
inline std::array<std::array<float, 102>, 4> gsinCIE_XYZ_4nm{};
// Column totals accumulated while loading, before the scaling; indexes 1..3.
inline std::array<float, 4> gsinCIE_XYZ_4nmSum{};

// Rebuilds the whole table from the built-in data and scales each column to sum 1.
void LoadCIE_XYZ_4nmTable_ForPR650();
// Checks one row's sum (in single precision), stores it anyway and adds it to the totals.
// A wavelength off the grid's 380..780 nm throws std::out_of_range.
void StoreCIE_XYZ_4nmRow(short nm, float xbar, float ybar, float zbar, float sum);
