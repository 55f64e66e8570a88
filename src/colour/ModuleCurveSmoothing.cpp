/*
 * Fits a cubic through four samples by least squares on normal equations held in shared globals,
 * then samples it between the second and third abscissae. Clearing, adding points, fitting and
 * evaluating must run in that order. Each call overwrites the previous fit, so two fits cannot be
 * interleaved. The fit tries degree 3 first and drops a degree each time the solve fails.
 */
#include "colour/ModuleCurveSmoothing.h"

#include <cmath>
#include <utility>

bool SmoothCurveThroughFourPoints(const double X[4], const double Y[4], std::span<double> Out, long N)
{
    if (N < 1 || Out.size() < static_cast<std::size_t>(N) + 1)
        return false;
    ClearCurveFitSums();
    for (int i = 0; i < 4; ++i)
        AddPointToCurveFitSums(X[i], Y[i]);
    FitCubicToCurveFitSums();
    for (long k = 0; k <= N; ++k) {
        // With X = {0, 1, 2, 3} and N = 4, t runs through 1, 1.25, 1.5, 1.75 and 2.
        const double t = X[1] + (X[2] - X[1]) * (static_cast<double>(k) / static_cast<double>(N));
        Out[k] = EvaluateFittedCubic(t);
    }
    return true;
}

void ClearCurveFitSums()
{
    for (double& v : gdouFitSumXPow)
        v = 0.0;
    for (double& v : gdouFitSumYXPow)
        v = 0.0;
    for (auto& row : gdouFitMatrix)
        for (double& v : row)
            v = 0.0;
    for (double& v : gdouFitCoef)
        v = 0.0;
}

void AddPointToCurveFitSums(double x, double y)
{
    gdouFitSumXPow[0] += 1.0;
    gdouFitSumYXPow[0] += y;
    double p = 1.0;
    for (int k = 1; k <= 3; ++k) {
        p = p * x;
        gdouFitSumXPow[k] += p;
        gdouFitSumYXPow[k] += p * y;
    }
    // Powers up to x^6 are needed because a matrix entry is the sum of x^(i+j), with i and j up to
    // 3.
    for (int k = 4; k <= 6; ++k) {
        p = p * x;
        gdouFitSumXPow[k] += p;
    }
}

void FitCubicToCurveFitSums()
{
    for (long n = 3; n >= 0; --n) {
        // Zeroing before each try leaves the higher coefficients at 0 when a lower degree
        // succeeds.
        for (double& c : gdouFitCoef)
            c = 0.0;
        BuildCurveFitNormalEquations(n);
        if (SolveCurveFitNormalEquations(n))
            return;
    }
    for (double& c : gdouFitCoef)  // no samples at all
        c = 0.0;
}

void BuildCurveFitNormalEquations(long n)
{
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= n; ++j)
            gdouFitMatrix[i][j] = gdouFitSumXPow[i + j];
    CopyCurveFitRightHandSide(n);
}

void CopyCurveFitRightHandSide(long n)
{
    for (long i = 0; i <= n; ++i)
        gdouFitMatrix[i][n + 1] = gdouFitSumYXPow[i];
}

bool SolveCurveFitNormalEquations(long n)
{
    auto& a = gdouFitMatrix;
    for (long k = 0; k <= n; ++k) {
        long p = k;
        for (long i = k + 1; i <= n; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[p][k]))
                p = i;
        if (p > k)
            for (long j = k; j <= n + 1; ++j)
                std::swap(a[k][j], a[p][j]);
        // After pivoting, a zero here means the whole column below is zero, so this degree is not
        // determined.
        if (a[k][k] == 0.0)
            return false;
        for (long i = k + 1; i <= n; ++i) {
            const double f = a[i][k] / a[k][k];
            a[i][k] = 0.0;
            for (long j = k + 1; j <= n + 1; ++j)
                a[i][j] -= f * a[k][j];
        }
    }
    double c[4] = {};
    for (long i = n; i >= 0; --i) {
        double sum = 0.0;
        for (long j = i + 1; j <= n; ++j)
            sum += a[i][j] * c[j];
        // a[i][i] was checked as non-zero during elimination. Only overflow can make c[i]
        // non-finite.
        c[i] = (a[i][n + 1] - sum) / a[i][i];
        if (!std::isfinite(c[i]))
            return false;
    }
    for (long i = 0; i <= n; ++i)
        gdouFitCoef[i] = c[i];
    return true;
}

double EvaluateFittedCubic(double t)
{
    double sum = 0.0;
    // pow(0, 0) is 1, so at t = 0 the sum is c0.
    for (int k = 0; k <= 3; ++k)
        sum += gdouFitCoef[k] * std::pow(t, k);
    return sum;
}
