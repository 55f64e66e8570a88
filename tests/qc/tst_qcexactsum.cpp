// The report's exact sum: the sum of the numbers rounded once, whatever their order and
// however they are split, with infinities and NaNs as a plain sum gives them. Expected
// values are worked by hand or in 113-bit arithmetic here, where such a sum is exact.
#include "qc/QcExactSum.h"

#include <QtTest>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {
using Numbers = std::vector<double>;

double SumOf(const Numbers& numbers)
{
    QcExactSum s;
    for (double x : numbers)
        s.Add(x);
    return s.Value();
}

// The numbers split at every k-th one and the parts joined, last part first.
double SumInParts(const Numbers& numbers, size_t k)
{
    std::vector<QcExactSum> parts((numbers.size() + k - 1) / k);
    for (size_t i = 0; i < numbers.size(); ++i)
        parts[i / k].Add(numbers[i]);
    QcExactSum whole;
    for (auto at = parts.rbegin(); at != parts.rend(); ++at)
        whole.Add(*at);
    return whole.Value();
}

// Exact for numbers whose bits all lie within 113 bits of each other, the sum included.
double Quad(const Numbers& numbers)
{
    __float128 s = 0;
    for (double x : numbers)
        s += x;
    return double(s);
}

bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b)); }
} // namespace

Q_DECLARE_METATYPE(Numbers)

class TestQcExactSum : public QObject {
    Q_OBJECT
private slots:
    void sums_data()
    {
        QTest::addColumn<Numbers>("numbers");
        QTest::addColumn<double>("expected");
        const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
        const double tiny = std::numeric_limits<double>::denorm_min();
        QTest::newRow("nothing") << Numbers{} << 0.0;
        QTest::newRow("a large pair cancels") << Numbers{1e16, 1.0, -1e16} << 1.0;
        QTest::newRow("ten tenths") << Numbers(10, 0.1) << Quad(Numbers(10, 0.1));
        QTest::newRow("far apart") << Numbers{1e300, 1e-300, -1e300} << 1e-300;
        QTest::newRow("subnormals") << Numbers{tiny, tiny, tiny} << 3 * tiny;
        QTest::newRow("a subnormal first, then a normal") << Numbers{tiny, 1.0, -1.0} << tiny;
        QTest::newRow("small first, then far larger") << Numbers{1e-10, 1e10, 1e10, 1e10} << Quad({1e-10, 1e10, 1e10, 1e10});
        QTest::newRow("large first, then far smaller") << Numbers{1e10, 1e-10, 1e-10, -1e10} << 2e-10;
        QTest::newRow("the largest twice overflows") << Numbers{DBL_MAX, DBL_MAX} << inf;
        QTest::newRow("no overflow on the way") << Numbers{DBL_MAX, DBL_MAX, -DBL_MAX} << DBL_MAX;
        QTest::newRow("minus zero and zero") << Numbers{-0.0, 0.0} << 0.0;
        QTest::newRow("infinity") << Numbers{1.0, inf, 2.0} << inf;
        QTest::newRow("minus infinity") << Numbers{-inf, 1e300} << -inf;
        QTest::newRow("both infinities") << Numbers{inf, 1.0, -inf} << nan;
        QTest::newRow("a NaN") << Numbers{1.0, nan} << nan;
        QTest::newRow("negative total") << Numbers{0.25, -1.5, 0.125} << -1.125;
        // Ties at the last bit round to even.
        QTest::newRow("a tie rounds to even") << Numbers{1.0, std::ldexp(1.0, -53)} << 1.0;
        QTest::newRow("a tie above rounds up") << Numbers{1.0, std::ldexp(1.0, -53), std::ldexp(1.0, -80)}
                                                << 1.0 + std::ldexp(1.0, -52);
        // Many numbers of a band, both signs, about one size as a report's are.
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> around(-3.0, 5.0);
        Numbers band;
        for (int i = 0; i < 200000; ++i)
            band.push_back(around(random) * (i % 3 == 0 ? 1e-4 : 1.0));
        QTest::newRow("a band of numbers") << band << Quad(band);
    }
    void sums()
    {
        QFETCH(Numbers, numbers);
        QFETCH(double, expected);
        QVERIFY2(Same(SumOf(numbers), expected), qPrintable(QString::number(SumOf(numbers), 'g', 17)));
        // The same in any split, joined in any order.
        for (size_t k : {size_t(1), size_t(2), size_t(3), size_t(1000)})
            if (!numbers.empty())
                QVERIFY2(Same(SumInParts(numbers, k), expected), qPrintable(QString("split every %1").arg(k)));
        Numbers reversed(numbers.rbegin(), numbers.rend());
        QVERIFY(Same(SumOf(reversed), expected));
    }
};

QTEST_GUILESS_MAIN(TestQcExactSum)
#include "tst_qcexactsum.moc"
