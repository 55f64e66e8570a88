/*
 * Inverts the leading N×N block of a DoubleMatrix in place. First it factors the block into L and
 * U with row pivots: L's unit-diagonal multipliers go below the diagonal, U goes on and above it,
 * and the row swaps go in pivots. Matrices wider than kLUBlockSize are factored in panels, each by
 * the unblocked routine. After each panel its row swaps are applied to the other columns and the
 * trailing columns are updated. U is then inverted in place. Multiplying by inv(L) gives the
 * inverse of the pivoted matrix, and reversing the row swaps as column swaps gives inv(A).
 */
#include "colour/ModuleInvertMatrix.h"

#include <cmath>
#include <utility>

long MinLong(long a, long b) { return a < b ? a : b; }

bool InvertMatrix(DoubleMatrix& A, long N)
{
    // A rejected size returns before A is touched.
    if (N < 1 || A.rows() < N || A.cols() < N)
        return false;
    std::vector<long> pivots;
    // The factorisation reports no singularity itself. A zero on U's diagonal is caught when U is
    // inverted.
    FactorLU_Blocked(A, N, N, pivots);
    if (!InvertMatrixFromLUFactors(A, pivots, N))
        return false;
    // A tiny pivot's reciprocal, or growth, can overflow without any zero on the diagonal.
    for (long i = 0; i < N; ++i)
        for (long j = 0; j < N; ++j)
            if (!std::isfinite(A(i, j)))
                return false;
    return true;
}

void FactorLU_PartialPivot(DoubleMatrix& A, long M, long N, std::vector<long>& pivots)
{
    // In each column the row with the largest magnitude on or below the diagonal is swapped up
    // across all N columns. The rows beneath are scaled by the pivot's reciprocal to become L's
    // multipliers. An all-zero column keeps p = j and is left unscaled.
    const long mn = MinLong(M, N);
    pivots.assign(std::size_t(mn), 0);
    for (long j = 0; j < mn; ++j) {
        long p = j;
        for (long i = j + 1; i < M; ++i)
            if (std::fabs(A(i, j)) > std::fabs(A(p, j)))
                p = i;
        pivots[std::size_t(j)] = p;
        if (A(p, j) != 0.0) {
            if (p != j)
                for (long k = 0; k < N; ++k)
                    std::swap(A(j, k), A(p, k));
            const double r = 1.0 / A(j, j);
            for (long i = j + 1; i < M; ++i)
                A(i, j) = r * A(i, j);
        }
        // The last column has no rows or no columns left to update, whichever bound is smaller, so
        // skipping it changes nothing.
        if (j < mn - 1) {
            for (long i = j + 1; i < M; ++i) {
                const double t = A(i, j);
                for (long k = j + 1; k < N; ++k)
                    A(i, k) = A(i, k) - t * A(j, k);
            }
        }
    }
}

void FactorLU_Blocked(DoubleMatrix& A, long M, long N, std::vector<long>& pivots)
{
    const long mn = MinLong(M, N);
    pivots.assign(std::size_t(mn), 0);
    if (mn <= kLUBlockSize) {
        FactorLU_PartialPivot(A, M, N, pivots);
        return;
    }
    // Scratch space for one panel: the rows from j down and up to kLUBlockSize columns, copied
    // out, factored, and copied back.
    DoubleMatrix panel(M, kLUBlockSize);
    std::vector<long> panelPivots;
    long j = 0;
    // last is the current block's final column. For N = 20 the blocks are 0..7, 8..15 and 16..19,
    // the last with w = 4.
    long last = MinLong(mn, kLUBlockSize) - 1;
    while (j < mn) {
        const long w = last - j + 1;
        for (long r = 0; r < M - j; ++r)
            for (long c = 0; c < w; ++c)
                panel(r, c) = A(j + r, j + c);
        FactorLU_PartialPivot(panel, M - j, w, panelPivots);
        for (long r = 0; r < M - j; ++r)
            for (long c = 0; c < w; ++c)
                A(j + r, j + c) = panel(r, c);

        for (long k = 0; k < w; ++k) {
            const long pk = panelPivots[std::size_t(k)];
            // The panel's pivots count from row j, so j is added to make them whole-matrix rows.
            pivots[std::size_t(j + k)] = j + pk;
            if (pk != k) {
                // The panel swapped only its own columns. The same swaps, in the same order, go to
                // the earlier L columns and the not yet updated columns on the right.
                for (long c = 0; c < j; ++c)
                    std::swap(A(j + k, c), A(j + pk, c));
                for (long c = last + 1; c < N; ++c)
                    std::swap(A(j + k, c), A(j + pk, c));
            }
        }

        if (last < N - 1) {
            // Rows inside the block become U's rows in the trailing columns by forward
            // substitution with the block's unit lower triangle. Ascending i uses rows that are
            // already finished.
            for (long i = j + 1; i <= last; ++i)
                for (long c = j; c < i; ++c) {
                    const double t = A(i, c);
                    for (long k = last + 1; k < N; ++k)
                        A(i, k) = A(i, k) - t * A(c, k);
                }
            // Rows below the block lose L(i, c) times U's row c for each block column, leaving the
            // trailing part ready for the next panel.
            for (long i = last + 1; i < M; ++i)
                for (long c = j; c <= last; ++c) {
                    const double t = A(i, c);
                    for (long k = last + 1; k < N; ++k)
                        A(i, k) = A(i, k) - t * A(c, k);
                }
        }
        j = last + 1;
        last = MinLong(mn, j + kLUBlockSize) - 1;
    }
}

bool InvertTriangularMatrix(DoubleMatrix& A, long N, bool upper, bool unitDiagonal)
{
    std::vector<double> x(std::size_t(N), 0.0);
    if (upper) {
        for (long j = 0; j < N; ++j) {
            // f is -1/U(j,j). Column j above the diagonal becomes the already inverted upper-left
            // block times U's original column, scaled by f. Columns therefore go left to right.
            double f = -1.0;
            if (!unitDiagonal) {
                if (A(j, j) == 0.0)
                    return false;
                A(j, j) = 1.0 / A(j, j);
                f = -A(j, j);
            }
            if (j > 0) {
                for (long k = 0; k < j; ++k)
                    x[std::size_t(k)] = A(k, j);
                for (long i = 0; i < j; ++i) {
                    double s = 0.0;
                    for (long k = i + 1; k < j; ++k)
                        s += A(i, k) * x[std::size_t(k)];
                    A(i, j) = (unitDiagonal ? x[std::size_t(i)] : A(i, i) * x[std::size_t(i)]) + s;
                }
                for (long k = 0; k < j; ++k)
                    A(k, j) = f * A(k, j);
            }
        }
        return true;
    }
    // Lower triangle, mirrored: from the last column back.
    for (long j = N - 1; j >= 0; --j) {
        double f = -1.0;
        if (!unitDiagonal) {
            // A zero diagonal returns false with A already partly overwritten.
            if (A(j, j) == 0.0)
                return false;
            A(j, j) = 1.0 / A(j, j);
            f = -A(j, j);
        }
        if (j < N - 1) {
            for (long k = j + 1; k < N; ++k)
                x[std::size_t(k)] = A(k, j);
            for (long i = N - 1; i > j; --i) {
                double s = 0.0;
                for (long k = j + 1; k < i; ++k)
                    s += A(i, k) * x[std::size_t(k)];
                A(i, j) = (unitDiagonal ? x[std::size_t(i)] : A(i, i) * x[std::size_t(i)]) + s;
            }
            for (long k = j + 1; k < N; ++k)
                A(k, j) = f * A(k, j);
        }
    }
    return true;
}

bool InvertMatrixFromLUFactors(DoubleMatrix& A, const std::vector<long>& pivots, long N)
{
    if (!InvertTriangularMatrix(A, N, true, false))
        return false;
    // Solves X L = inv(U) right to left. L's column j is copied out and zeroed, then column j
    // loses the finished columns k > j weighted by L(k, j).
    std::vector<double> x(std::size_t(N), 0.0);
    for (long j = N - 1; j >= 0; --j) {
        for (long i = j + 1; i < N; ++i) {
            x[std::size_t(i)] = A(i, j);
            A(i, j) = 0.0;
        }
        if (j < N - 1) {
            for (long i = 0; i < N; ++i) {
                double s = 0.0;
                for (long k = j + 1; k < N; ++k)
                    s += A(i, k) * x[std::size_t(k)];
                A(i, j) = A(i, j) - s;
            }
        }
    }
    // Undoing the factorisation's row swaps in reverse order, as column swaps, turns the inverse
    // of the pivoted matrix into inv(A). For a square matrix the last pivot always names its own
    // row, so the loop starts at N - 2.
    for (long j = N - 2; j >= 0; --j) {
        const long p = pivots[std::size_t(j)];
        if (p != j)
            for (long i = 0; i < N; ++i)
                std::swap(A(i, j), A(i, p));
    }
    return true;
}
