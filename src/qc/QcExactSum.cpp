/*
 * Keeps a sum of doubles exactly, as an integer count of 2^-1074 spread over signed 32-bit limbs,
 * so the order of adding never changes the result. Numbers whose lowest bit lies within kNearBits
 * above a base taken from the first number go into per-position near sums. Any other number is
 * split straight into three limbs. Carry folds the near sums into the limbs and normalises them;
 * Add and Value run it on copies before combining or reading limbs, and Value rounds the total to
 * a double once, ties to even.
 */
#include "qc/QcExactSum.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {
using Wide = unsigned __int128;
} // namespace

void QcExactSum::AddOther(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Exponent 0x7ff marks an infinity or NaN, and 0 marks a zero or subnormal.
    const int exponent = int((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    if (exponent == 0x7ff) {
        // Not a number or infinite: the sum is that too, as a plain sum would be.
        m_special = m_hasSpecial ? m_special + x : x;
        m_hasSpecial = true;
        return;
    }
    if (mantissa == 0 && exponent == 0)
        return;
    // A normal number with exponent e is (2^52 + mantissa) * 2^(e-1075), so its lowest bit sits
    // e-1 places above 2^-1074; a subnormal's mantissa already counts in 2^-1074, so its position
    // is 0.
    int position = exponent - 1;   // of the mantissa's lowest bit above 2^-1074
    if (exponent != 0)
        mantissa |= std::uint64_t(1) << 52;
    else
        position = 0;
    if (m_base == kNoBase)
        m_base = std::clamp(position - 12, 0, kHighestBase);
    const int up = position - m_base;
    if (up >= 0 && up <= kNearBits) {
        AddNear(mantissa, unsigned(up), bits >> 63);
        return;
    }
    // A 53-bit mantissa shifted by under 32 fits in 84 bits: two 32-bit pieces and one of up to 20
    // bits. The highest position 0x7fd gives limb 63, so limb at+2 stays inside the 70 limbs.
    const unsigned __int128 shifted = static_cast<unsigned __int128>(mantissa) << (position & 31);
    const size_t at = size_t(position >> 5);
    const auto a = std::int64_t(std::uint32_t(shifted)), b = std::int64_t(std::uint32_t(shifted >> 32)),
               c = std::int64_t(std::uint64_t(shifted >> 64));
    if (bits >> 63) {
        m_limbs[at] -= a;
        m_limbs[at + 1] -= b;
        m_limbs[at + 2] -= c;
    } else {
        m_limbs[at] += a;
        m_limbs[at + 1] += b;
        m_limbs[at + 2] += c;
    }
    // Each limb takes less than 2^32 per number: carried long before it could overflow.
    if (++m_added == kCarryEvery)
        Carry();
}

void QcExactSum::Carry()
{
    // Each near sum is below 2^63 at its position, up to 2^40 above the base: together below 2^110.
    __int128 near = 0;
    for (size_t up = 0; up < m_near.size(); ++up) {
        // Weights each near sum by 2^up, relative to the base.
        near += static_cast<__int128>(m_near[up]) * (static_cast<__int128>(1) << up);
        m_near[up] = 0;
    }
    if (near != 0) {
        const bool negative = near < 0;
        // The magnitude is split as unsigned and its sign is applied per limb.
        Wide magnitude = negative ? Wide(0) - Wide(near) : Wide(near);
        const size_t at = size_t(m_base >> 5);
        const int shift = m_base & 31;
        for (size_t k = 0; magnitude != 0; ++k, magnitude >>= 32) {
            // The base's offset within a limb can push a 32-bit chunk across two limbs.
            const std::uint64_t chunk = std::uint64_t(std::uint32_t(magnitude)) << shift;
            const auto low = std::int64_t(std::uint32_t(chunk)), high = std::int64_t(chunk >> 32);
            m_limbs[at + k] += negative ? -low : low;
            m_limbs[at + k + 1] += negative ? -high : high;
        }
    }
    // The top limb takes the last carry and keeps the sign of the whole sum.
    for (int i = 0; i + 1 < kLimbs; ++i) {
        // An arithmetic shift rounds down; for example, a limb of -5 gives carry -1 and keeps 2^32
        // - 5.
        const std::int64_t carry = m_limbs[size_t(i)] >> 32;   // rounds down: the limb keeps 0..2^32-1
        m_limbs[size_t(i)] -= carry * (std::int64_t(1) << 32);
        m_limbs[size_t(i) + 1] += carry;
    }
    m_added = 0;
}

void QcExactSum::Add(const QcExactSum& other)
{
    Carry();
    // Works on a copy because other is const; after both Carry calls every limb below the top is
    // under 2^32, so adding limb by limb stays in range.
    QcExactSum o = other;
    o.Carry();
    for (size_t i = 0; i < m_limbs.size(); ++i)
        m_limbs[i] += o.m_limbs[i];
    if (o.m_hasSpecial) {
        m_special = m_hasSpecial ? m_special + o.m_special : o.m_special;
        m_hasSpecial = true;
    }
}

double QcExactSum::Value() const
{
    if (m_hasSpecial)
        return m_special;
    QcExactSum s = *this;
    s.Carry();
    // Negates every limb and carries again, so the rounding below works on a magnitude.
    const bool negative = s.m_limbs.back() < 0;
    if (negative) {
        for (std::int64_t& limb : s.m_limbs)
            limb = -limb;
        s.Carry();
    }
    int top = kLimbs - 1;
    while (top >= 0 && s.m_limbs[size_t(top)] == 0)
        --top;
    if (top < 0)
        return 0;
    const auto limb = [&s](int i) { return i >= 0 ? Wide(std::uint64_t(s.m_limbs[size_t(i)])) : Wide(0); };
    // The top limb is nonzero, so these three limbs hold at least 65 significant bits, enough for
    // 53 bits plus a rounding bit.
    Wide v = limb(top) << 64 | limb(top - 1) << 32 | limb(top - 2);
    for (int i = top - 3; i >= 0; --i)
        if (s.m_limbs[size_t(i)] != 0) {
            // Any nonzero lower limb is a sticky bit that breaks a false tie.
            v |= 1;   // below the rounding bit whenever there are lower limbs
            break;
        }
    // Rounded to 53 bits, ties to even.
    const auto high = std::uint64_t(v >> 64);
    const int bits = high ? 128 - std::countl_zero(high) : 64 - std::countl_zero(std::uint64_t(v));
    const int shift = std::max(0, bits - 53);
    auto mantissa = std::uint64_t(v >> shift);
    if (shift > 0) {
        const Wide rest = v & ((Wide(1) << shift) - 1);
        const Wide half = Wide(1) << (shift - 1);
        if (rest > half || (rest == half && (mantissa & 1)))
            ++mantissa;
    }
    // v's lowest bit is worth 2^(32*(top-2) - 1074). With top below 2 the missing limbs read as 0,
    // so for top = 0 the scale is 2^-64 * 2^-1074 against v = limb0 * 2^64.
    const double magnitude = std::ldexp(double(mantissa), shift + 32 * (top - 2) - 1074);
    return negative ? -magnitude : magnitude;
}
