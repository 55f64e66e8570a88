#pragma once
// The CIE 1931 2-degree colour-matching functions at every nanometre, for the factory
// monochromator scans. x-bar is split at 504 nm, near its minimum, into its long-wave
// and short-wave lobes.
#include <array>

// Indexed [column][row], row = wavelength in nm (0..1000; only 380..730 hold data).
// Column 1 x-bar from 504 nm up (0 below), 2 x-bar below 504 nm (0 from 504 up),
// 3 y-bar, 4 z-bar, 5 the whole x-bar. Row 0 and column 0 are never used.
inline std::array<std::array<double, 1001>, 6> gdouCIE_XYZ_1nm{};
// The scan window's choice: blank the rows 398, 502, 606 and 710 nm as markers.
inline bool gbooMark400_500nmZero = false;

// Rebuilds the whole table, checks its totals and, when so set, blanks the marker rows.
void LoadCIE_XYZ_1nmTable_ForMonochromator();
// Checks one row's sum, stores it anyway. A wavelength beyond 0..1000 nm throws
// std::out_of_range.
void StoreCIE_XYZ_1nmRow_SplitX(long nm, double xbar, double ybar, double zbar, double sum);
