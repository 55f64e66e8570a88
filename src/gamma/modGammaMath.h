#pragma once
// The sums behind a gamma run's results: the 3 x 3 inverse that turns R%, G%, B% back
// into luminance shares, the log-log least-squares gamma of each measured series, and the
// share of a reference gamut that the measured primaries cover.
#include "colour/modDrawCIE.h"

#include <array>

// Elements 1..9 row by row; 0 unused.
using Matrix3x3 = std::array<double, 10>;

// The inverse of the matrix last inverted; nine times 999999 when it had none.
inline Matrix3x3 gEE{};
// Points used in the last series fitted.
inline int intGammaFitPoints = 0;

// Inverts the matrix into gEE.
void InvertThisMatrixInto_gEE(const Matrix3x3& a);
// Fits every series the test type measured into gYGamma and the R%, G%, B% gammas;
// a series without a usable point or a non-finite sum says so and gets no result.
void CalculateGammaFromIntensityData(long testType);
// The fraction (0..1) of the standard's reference triangle the measured primaries 4..6
// cover, in the run's space (u', v' for 1, else x, y); 0 when a primary is unusable.
double CalcGamutOverlapPercent(long standard, TrianglePairCoords& X, TrianglePairCoords& Y, long space);
