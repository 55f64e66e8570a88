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
        // about the first one's size (a band's numbers are alike) goes into one 128-bit integer.
        // One comparison decides: the base is never so high that an infinity or a NaN (exponent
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
    static constexpr std::uint32_t kCarryEvery = 1u << 30;
    // Each near number is below 2^(53 + kNearBits): 2^30 of them stay far below 2^127.
    static constexpr int kNearBits = 40;
    std::array<std::int64_t, kLimbs> m_limbs{};
    __int128 m_near = 0;   // in units of 2^m_base above 2^-1074
    // Highest base: the top normal exponent (position 0x7fd) still within kNearBits of it.
    static constexpr int kHighestBase = 0x7fd - kNearBits;
    static constexpr int kNoBase = 1 << 20;   // no number yet
    int m_base = kNoBase;
    std::uint32_t m_added = 0;
    double m_special = 0;
    bool m_hasSpecial = false;
    // Adds mantissa * 2^(m_base + up) to the near sum, up <= kNearBits.
    void AddNear(std::uint64_t mantissa, unsigned up, bool negative)
    {
        const __int128 v = static_cast<__int128>(mantissa) << up;
        m_near += negative ? -v : v;
        if (++m_added == kCarryEvery)
            Carry();
    }
    // Add of any other number.
    void AddOther(double x);
    // Moves the near sum into the limbs and brings every limb below the top into 0..2^32-1.
    void Carry();
};
