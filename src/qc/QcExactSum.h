#pragma once
// A sum of doubles kept exactly, rounded once when read: the same numbers give the same sum
// in any order and however they are split between parts, so the report's figures do not
// depend on the machine's processor count.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

class QcExactSum {
public:
    void Add(double x)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        // The usual case inline, as the report adds millions of numbers: a normal number of
        // about the first one's size (a band's numbers are alike) adds its mantissa to the
        // near sum of its position, a 64-bit integer. One comparison decides: the base is never so high that an infinity or a NaN (exponent
        // 0x7ff) lands within kNearBits of it, a zero or subnormal (exponent 0) lies below any
        // base, and before the first number the base is far above every exponent.
        const int exponent = int((bits >> 52) & 0x7ff);
        const unsigned up = unsigned(exponent - 1 - m_base);   // position of its lowest bit
        if (up <= unsigned(kNearBits)) {
            AddNear((bits & ((std::uint64_t(1) << 52) - 1)) | std::uint64_t(1) << 52, up, bits >> 63);
            return;
        }
        AddOther(x);
    }
    // Adds another sum's numbers.
    void Add(const QcExactSum& other);
    // The sum rounded to the nearest double.
    double Value() const;

private:
    static constexpr int kLimbs = 70;   // 32 bits each from 2^-1074, with room above 2^1024
    // A mantissa is below 2^53: 2^10 of them stay below 2^63 in a near sum.
    static constexpr std::uint32_t kCarryEvery = 1u << 10;
    static constexpr int kNearBits = 40;
    std::array<std::int64_t, kLimbs> m_limbs{};
    // Mantissas by the position of their lowest bit, up: in units of 2^(m_base + up) above
    // 2^-1074.
    std::array<std::int64_t, kNearBits + 1> m_near{};
    // Highest base: the top normal exponent (position 0x7fd) still within kNearBits of it.
    static constexpr int kHighestBase = 0x7fd - kNearBits;
    static constexpr int kNoBase = 1 << 20;   // no number yet
    int m_base = kNoBase;
    std::uint32_t m_added = 0;
    double m_special = 0;
    bool m_hasSpecial = false;
    // Adds mantissa * 2^(m_base + up) to the near sums, up <= kNearBits.
    void AddNear(std::uint64_t mantissa, unsigned up, bool negative)
    {
        const auto m = std::int64_t(mantissa);
        m_near[up] += negative ? -m : m;
        if (++m_added == kCarryEvery)
            Carry();
    }
    // Add of any other number.
    void AddOther(double x);
    // Moves the near sums into the limbs and brings every limb below the top into 0..2^32-1.
    void Carry();
};
