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
        int position = exponent - 1;   // of the mantissa's lowest bit above 2^-1074
        if (exponent != 0)
            mantissa |= std::uint64_t(1) << 52;
        else
            position = 0;
        // Numbers of about the first one's size go into one 128-bit integer: the usual case,
        // as a band's numbers are alike.
        if (m_base < 0)
            m_base = std::max(0, position - 12);
        const int up = position - m_base;
        if (up >= 0 && up <= kNearBits) {
            const __int128 v = static_cast<__int128>(mantissa) << up;
            m_near += bits >> 63 ? -v : v;
            if (++m_added == kCarryEvery)
                Carry();
            return;
        }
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
    int m_base = -1;
    std::uint32_t m_added = 0;
    double m_special = 0;
    bool m_hasSpecial = false;
    // Moves the near sum into the limbs and brings every limb below the top into 0..2^32-1.
    void Carry();
};
