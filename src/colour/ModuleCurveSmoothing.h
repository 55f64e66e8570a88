#pragma once
// Cubic through four samples, evaluated at evenly spaced points across the middle
// interval: refines a 4-nm spectrum to 1 nm or 0.5 nm. Least squares on the normal
// equations of a cubic, which with four distinct abscissae passes through all four.
#include <span>

// Working state of the last fit, shared by every call.
inline double gdouFitSumXPow[7] = {};       // sum of x^k, k = 0..6
inline double gdouFitSumYXPow[4] = {};      // sum of y x^k, k = 0..3
inline double gdouFitMatrix[4][5] = {};     // augmented normal equations
inline double gdouFitCoef[4] = {};          // c0..c3 of c0 + c1 x + c2 x^2 + c3 x^3

// Fills Out[0..N] with the fitted curve from X[1] (Out[0]) to X[2] (Out[N]). False, with
// Out untouched, when N < 1 or Out holds fewer than N + 1 values.
bool SmoothCurveThroughFourPoints(const double X[4], const double Y[4], std::span<double> Out, long N);

void ClearCurveFitSums();
void AddPointToCurveFitSums(double x, double y);
// Solves for the cubic. Samples that do not determine one (a repeated abscissa) fall back
// to the least-squares fit of the highest lower degree that they do determine.
void FitCubicToCurveFitSums();
void BuildCurveFitNormalEquations(long n);
void CopyCurveFitRightHandSide(long n);
// Gaussian elimination with partial pivoting; False on a zero pivot or an overflow.
bool SolveCurveFitNormalEquations(long n);
double EvaluateFittedCubic(double t);
