#pragma once
// In-place inversion of a square matrix by LU factorisation with partial pivoting,
// factorised in panels of 8 columns when larger than 8.
#include <cstddef>
#include <vector>

// A dense matrix of Doubles indexed (row, column) from 0.
class DoubleMatrix {
public:
    DoubleMatrix() = default;
    DoubleMatrix(long rows, long cols) : m_rows(rows), m_cols(cols), m_a(std::size_t(rows) * std::size_t(cols), 0.0) {}
    long rows() const { return m_rows; }
    long cols() const { return m_cols; }
    double& operator()(long r, long c) { return m_a[std::size_t(r) * std::size_t(m_cols) + std::size_t(c)]; }
    double operator()(long r, long c) const { return m_a[std::size_t(r) * std::size_t(m_cols) + std::size_t(c)]; }
    static DoubleMatrix Identity(long n)
    {
        DoubleMatrix m(n, n);
        for (long i = 0; i < n; ++i)
            m(i, i) = 1.0;
        return m;
    }

private:
    long m_rows = 0, m_cols = 0;
    std::vector<double> m_a;
};

inline constexpr long kLUBlockSize = 8;

// True when A now holds its inverse. False when the factor U has an exact zero on its
// diagonal, or when the inverse overflows; A's contents are then invalid.
bool InvertMatrix(DoubleMatrix& A, long N);
void FactorLU_Blocked(DoubleMatrix& A, long M, long N, std::vector<long>& pivots);
void FactorLU_PartialPivot(DoubleMatrix& A, long M, long N, std::vector<long>& pivots);
bool InvertMatrixFromLUFactors(DoubleMatrix& A, const std::vector<long>& pivots, long N);
bool InvertTriangularMatrix(DoubleMatrix& A, long N, bool upper, bool unitDiagonal);
long MinLong(long a, long b);
