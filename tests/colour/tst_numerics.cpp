// Cubic smoothing through four samples and in-place matrix inversion.
#include "colour/ModuleCurveSmoothing.h"
#include "colour/ModuleInvertMatrix.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// These declarations let the three types serve as QTest data columns in the _data functions.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<long>)
Q_DECLARE_METATYPE(DoubleMatrix)

namespace {
double Cubic(double x, double c0, double c1, double c2, double c3)
{
    return c0 + c1 * x + c2 * x * x + c3 * x * x * x;
}

// The column count is taken from the first row, so every row should be as long as the first.
DoubleMatrix FromRows(std::initializer_list<std::initializer_list<double>> rows)
{
    DoubleMatrix m(long(rows.size()), long(rows.begin()->size()));
    long r = 0;
    for (const auto& row : rows) {
        long c = 0;
        for (double v : row)
            m(r, c++) = v;
        ++r;
    }
    return m;
}

// Entries are uniform in [-1, 1), and diagonalBoost is added on the diagonal. A fixed seed makes
// each matrix the same on every run.
DoubleMatrix RandomMatrix(long n, unsigned seed, double diagonalBoost)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    DoubleMatrix m(n, n);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j)
            m(i, j) = dist(gen) + (i == j ? diagonalBoost : 0.0);
    return m;
}

// Largest |A x B - I|.
double IdentityError(const DoubleMatrix& a, const DoubleMatrix& b)
{
    // Forms each entry of A * B in full and keeps the largest distance from the identity, so one
    // bad entry is enough to raise the result.
    const long n = a.rows();
    double worst = 0.0;
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) {
            double s = 0.0;
            for (long k = 0; k < n; ++k)
                s += a(i, k) * b(k, j);
            worst = std::max(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
        }
    return worst;
}
}  // namespace

class TstNumerics : public QObject {
    Q_OBJECT
private slots:
    void smoothing_data();
    void smoothing();
    void smoothingRefusesNoSteps();
    void smoothingEqualAbscissaeGivesTheMean();

    void inverseOfSmallMatrices_data();
    void inverseOfSmallMatrices();
    void singularMatricesFail_data();
    void singularMatricesFail();
    void pivotChoice_data();
    void pivotChoice();
    void blockedFactorisationMatchesColumnByColumn_data();
    void blockedFactorisationMatchesColumnByColumn();
    void largeInverseReproducesIdentity_data();
    void largeInverseReproducesIdentity();
    void overflowingInverseFails();
    void lowerTriangularInverse();
};

// X holds the four abscissae, coef the cubic sampled at them, N the number of steps from X[1] to
// X[2], and relTol the allowed relative error of every output.
void TstNumerics::smoothing_data()
{
    QTest::addColumn<std::vector<double>>("X");
    QTest::addColumn<std::vector<double>>("coef");  // the curve sampled
    QTest::addColumn<long>("N");
    QTest::addColumn<double>("relTol");
    const std::vector<double> cubic{5.0, -0.01, 1e-3, 1e-6};
    // Shifted so that the cubic is not dwarfed by its constant term near 380 nm.
    QTest::newRow("cubic, 4 nm to 1 nm") << std::vector<double>{380, 384, 388, 392}
                                         << std::vector<double>{-3000.0, 15.0, -0.02, 1e-5} << 4L << 1e-6;
    // Eight steps over the 4 nm from 384 to 388 give output every 0.5 nm.
    QTest::newRow("cubic, 0.5 nm") << std::vector<double>{380, 384, 388, 392} << cubic << 8L << 1e-6;
    QTest::newRow("cubic near 780 nm") << std::vector<double>{772, 776, 780, 784} << cubic << 4L << 1e-4;
    QTest::newRow("straight line") << std::vector<double>{380, 384, 388, 392} << std::vector<double>{1.0, 2.0, 0, 0}
                                   << 4L << 1e-9;
    // With descending abscissae the output still runs from X[1] to X[2], here from 388 down to
    // 384.
    QTest::newRow("abscissae running down") << std::vector<double>{392, 388, 384, 380} << cubic << 4L << 1e-6;
    // The interval from 1 to 3 in five steps gives t = 1, 1.4, 1.8, 2.2, 2.6, 3.
    QTest::newRow("unequal spacing") << std::vector<double>{0, 1, 3, 7} << std::vector<double>{2.0, -1.0, 0.5, 0.25}
                                     << 5L << 1e-12;
}

void TstNumerics::smoothing()
{
    QFETCH(std::vector<double>, X);
    QFETCH(std::vector<double>, coef);
    QFETCH(long, N);
    QFETCH(double, relTol);
    double Y[4];
    // Samples taken from a cubic must be reproduced exactly (within relTol) by the cubic through
    // them, at every output point.
    for (int i = 0; i < 4; ++i)
        Y[i] = Cubic(X[i], coef[0], coef[1], coef[2], coef[3]);
    // out has N + 1 entries, filled first with -1, so that any entry left unwritten fails the
    // comparison.
    std::vector<double> out(N + 1, -1.0);
    QVERIFY(SmoothCurveThroughFourPoints(X.data(), Y, out, N));
    QVERIFY(std::fabs(out[0] - Y[1]) <= relTol * std::fabs(Y[1]));
    QVERIFY(std::fabs(out[N] - Y[2]) <= relTol * std::fabs(Y[2]));
    for (long k = 0; k <= N; ++k) {
        // For the first row, t = 384 + 4k / 4, which gives 384, 385, 386, 387, 388 for k = 0..4.
        const double t = X[1] + (X[2] - X[1]) * k / double(N);
        const double want = Cubic(t, coef[0], coef[1], coef[2], coef[3]);
        QVERIFY2(std::fabs(out[k] - want) <= relTol * std::fabs(want),
                 qPrintable(QString("k %1: %2 vs %3").arg(k).arg(out[k], 0, 'g', 15).arg(want, 0, 'g', 15)));
    }
}

void TstNumerics::smoothingRefusesNoSteps()
{
    const double X[4] = {380, 384, 388, 392};
    const double Y[4] = {1, 2, 3, 4};
    std::vector<double> out(5, -1.0);
    QVERIFY(!SmoothCurveThroughFourPoints(X, Y, out, 0));
    // N steps need N + 1 outputs, so a span of 4 is one too short for N = 4.
    QVERIFY(!SmoothCurveThroughFourPoints(X, Y, std::span<double>(out.data(), 4), 4));  // too short for N = 4
    // Both refusals happen before anything is written: every entry still holds -1.
    QCOMPARE(out, std::vector<double>(5, -1.0));
}

void TstNumerics::smoothingEqualAbscissaeGivesTheMean()
{
    // Four samples at one abscissa determine no cubic: the fit falls back to degree 0.
    const double X[4] = {500, 500, 500, 500};
    const double Y[4] = {1, 2, 3, 6};
    std::vector<double> out(5, -1.0);
    // The mean of 1, 2, 3 and 6 is 3, and all five outputs take it.
    QVERIFY(SmoothCurveThroughFourPoints(X, Y, out, 4));
    for (double v : out)
        QCOMPARE(v, 3.0);
}

void TstNumerics::inverseOfSmallMatrices_data()
{
    QTest::addColumn<DoubleMatrix>("A");
    QTest::addColumn<DoubleMatrix>("inverse");
    QTest::newRow("identity 1") << DoubleMatrix::Identity(1) << DoubleMatrix::Identity(1);
    QTest::newRow("identity 3") << DoubleMatrix::Identity(3) << DoubleMatrix::Identity(3);
    QTest::newRow("identity 12") << DoubleMatrix::Identity(12) << DoubleMatrix::Identity(12);
    QTest::newRow("1x1") << FromRows({{4.0}}) << FromRows({{0.25}});
    // The zero at the top left forces a row exchange. The determinant is -6, so the inverse is
    // [[4, -2], [-3, 0]] / -6.
    QTest::newRow("one row exchange") << FromRows({{0, 2}, {3, 4}}) << FromRows({{-2.0 / 3.0, 1.0 / 3.0}, {0.5, 0}});
    QTest::newRow("3x3") << FromRows({{2, 0, 0}, {0, 0, 4}, {0, 1, 0}}) << FromRows({{0.5, 0, 0}, {0, 0, 1}, {0, 0.25, 0}});
}

// InvertMatrix overwrites A with its inverse. Entries are compared with an absolute tolerance of
// 1e-15.
void TstNumerics::inverseOfSmallMatrices()
{
    QFETCH(DoubleMatrix, A);
    QFETCH(DoubleMatrix, inverse);
    const long n = A.rows();
    QVERIFY(InvertMatrix(A, n));
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j)
            QVERIFY2(std::fabs(A(i, j) - inverse(i, j)) <= 1e-15, qPrintable(QString("%1,%2").arg(i).arg(j)));
}

void TstNumerics::singularMatricesFail_data()
{
    QTest::addColumn<DoubleMatrix>("A");
    QTest::newRow("two equal rows") << FromRows({{1, 2, 3}, {1, 2, 3}, {4, 5, 6}});
    QTest::newRow("zero 1x1") << FromRows({{0.0}});
    QTest::newRow("zero column") << FromRows({{0, 1}, {0, 2}});
    DoubleMatrix big = DoubleMatrix::Identity(10);
    big(9, 9) = 0.0;  // zero pivot in the second panel
    QTest::newRow("10x10, last pivot zero") << big;
}

void TstNumerics::singularMatricesFail()
{
    QFETCH(DoubleMatrix, A);
    QVERIFY(!InvertMatrix(A, A.rows()));
}

// pivots lists, for each column in turn, the zero-based row chosen as its pivot; an entry equal to
// its own index means no exchange.
void TstNumerics::pivotChoice_data()
{
    QTest::addColumn<DoubleMatrix>("A");
    QTest::addColumn<std::vector<long>>("pivots");
    QTest::newRow("identity: no exchanges") << DoubleMatrix::Identity(4) << std::vector<long>{0, 1, 2, 3};
    // Column 0 takes row 1 because 3 is larger than 0. After that only row 1 is left for column 1.
    QTest::newRow("0 2 / 3 4") << FromRows({{0, 2}, {3, 4}}) << std::vector<long>{1, 1};
    QTest::newRow("equal magnitudes: topmost") << FromRows({{1, 5}, {-1, 2}}) << std::vector<long>{0, 1};
    // Column 0 ties between 2 and -2 and takes row 1. Elimination leaves row 2 as [0, 0, 1], so
    // column 1 takes row 1 (1 against 0) and column 2 takes row 2.
    QTest::newRow("equal magnitudes below the diagonal")
        << FromRows({{0, 1, 0}, {2, 0, 0}, {-2, 0, 1}}) << std::vector<long>{1, 1, 2};
}

void TstNumerics::pivotChoice()
{
    QFETCH(DoubleMatrix, A);
    QFETCH(std::vector<long>, pivots);
    std::vector<long> got;
    FactorLU_Blocked(A, A.rows(), A.cols(), got);
    QCOMPARE(got, pivots);
}

void TstNumerics::blockedFactorisationMatchesColumnByColumn_data()
{
    QTest::addColumn<long>("n");
    // The sizes sit around the panel width of 8: exactly one panel, one panel plus a row, two
    // panels, and more.
    for (long n : {8L, 9L, 16L, 17L, 30L})
        QTest::newRow(qPrintable(QString("size %1").arg(n))) << n;
}

void TstNumerics::blockedFactorisationMatchesColumnByColumn()
{
    // Panels of 8 columns must give the factors and pivots of the plain factorisation.
    QFETCH(long, n);
    // The seed is n, so each size gets its own repeatable matrix. A zero diagonal boost makes row
    // exchanges likely.
    const DoubleMatrix a = RandomMatrix(n, unsigned(n), 0.0);
    DoubleMatrix blocked = a, plain = a;
    std::vector<long> pb, pp;
    FactorLU_Blocked(blocked, n, n, pb);
    FactorLU_PartialPivot(plain, n, n, pp);
    QCOMPARE(pb, pp);
    if (n > 9)  // exchanges inside a later panel (a last panel of one row cannot exchange)
        QVERIFY(std::any_of(pb.begin() + 8, pb.end(), [i = 8L](long p) mutable { return p != i++; }));
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j)
            QVERIFY(std::fabs(blocked(i, j) - plain(i, j)) <= 1e-12 * (1.0 + std::fabs(plain(i, j))));
}

void TstNumerics::largeInverseReproducesIdentity_data()
{
    QTest::addColumn<long>("n");
    QTest::addColumn<double>("diagonal");
    QTest::newRow("401, well conditioned") << 401L << 30.0;
    QTest::newRow("60, needs pivoting") << 60L << 0.0;
}

void TstNumerics::largeInverseReproducesIdentity()
{
    QFETCH(long, n);
    QFETCH(double, diagonal);
    // Both rows use seed 401. Row 60 adds nothing to the diagonal, so the factorisation has to
    // exchange rows.
    const DoubleMatrix a = RandomMatrix(n, 401u, diagonal);
    DoubleMatrix inv = a;
    QVERIFY(InvertMatrix(inv, n));
    // The inverse must work on both sides: A * inv and inv * A are both checked.
    QVERIFY2(IdentityError(a, inv) < 1e-10, qPrintable(QString::number(IdentityError(a, inv))));
    QVERIFY(IdentityError(inv, a) < 1e-10);
}

void TstNumerics::overflowingInverseFails()
{
    // No zero pivot, but the reciprocal of a denormal pivot overflows.
    DoubleMatrix a = FromRows({{1e-310, 0}, {0, 1}});
    QVERIFY(!InvertMatrix(a, 2));
}

void TstNumerics::lowerTriangularInverse()
{
    // The diagonal entries 2, 4 and 5 are nonzero, so the matrix is invertible. a keeps the
    // original, since l is overwritten.
    DoubleMatrix l = FromRows({{2, 0, 0}, {1, 4, 0}, {3, -1, 5}});
    const DoubleMatrix a = l;
    QVERIFY(InvertTriangularMatrix(l, 3, false, false));
    QVERIFY(IdentityError(a, l) < 1e-15);
}

QTEST_MAIN(TstNumerics)
#include "tst_numerics.moc"
