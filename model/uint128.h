// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

namespace modalsynth {

// An unsigned 128-bit integer in two 64-bit halves, for the software
// extended type. WebAssembly has no 128-bit instructions: there every shift,
// product and quotient of unsigned __int128 is a call that passes its result
// through memory, many times slower than these inline operations on halves.
class UInt128 {
public:
    constexpr UInt128() = default;
    constexpr UInt128(std::uint64_t low) : low_(low) {}

    static constexpr UInt128 FromHalves(std::uint64_t high, std::uint64_t low)
    {
        UInt128 value;
        value.high_ = high;
        value.low_ = low;
        return value;
    }
    constexpr std::uint64_t High() const { return high_; }
    constexpr std::uint64_t Low() const { return low_; }
    explicit constexpr operator std::uint64_t() const { return low_; }
    explicit constexpr operator bool() const { return (high_ | low_) != 0; }

    // The full product of two 64-bit numbers, from four 32-bit products.
    static constexpr UInt128 Product(std::uint64_t a, std::uint64_t b)
    {
        constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;
        const std::uint64_t aLow = a & kLow32, aHigh = a >> 32;
        const std::uint64_t bLow = b & kLow32, bHigh = b >> 32;
        const std::uint64_t lowLow = aLow * bLow;
        const std::uint64_t highLow = aHigh * bLow;
        const std::uint64_t lowHigh = aLow * bHigh;
        const std::uint64_t middle = (lowLow >> 32) + (highLow & kLow32) + (lowHigh & kLow32);
        return FromHalves(aHigh * bHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
                          (middle << 32) | (lowLow & kLow32));
    }

    // numerator / divisor and its remainder, for a quotient below 2^64
    // (numerator.High() < divisor): two steps of long division by the
    // divisor's 32-bit halves, each with at most two corrections.
    static constexpr std::uint64_t Divide(UInt128 numerator, std::uint64_t divisor, std::uint64_t& remainder)
    {
        constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
        const int shift = std::countl_zero(divisor);
        const std::uint64_t v = divisor << shift;
        const std::uint64_t top = shift == 0 ? numerator.high_ : numerator.high_ << shift | numerator.low_ >> (64 - shift);
        const std::uint64_t rest = numerator.low_ << shift;
        const std::uint64_t vHigh = v >> 32, vLow = v & (kBase - 1);
        const std::uint64_t restHigh = rest >> 32, restLow = rest & (kBase - 1);
        // partial < v, so the estimate q is at most 2^32 + 1 and q * vLow
        // stays below 2^64: the product test alone finds an estimate too large.
        const auto digit = [&](std::uint64_t partial, std::uint64_t next) {
            std::uint64_t q = partial / vHigh;
            std::uint64_t r = partial - q * vHigh;
            while (q * vLow > (r << 32 | next)) {
                --q;
                r += vHigh;
                if (r >= kBase)
                    break;
            }
            return q;
        };
        const std::uint64_t q1 = digit(top, restHigh);
        const std::uint64_t middle = (top << 32 | restHigh) - q1 * v;
        const std::uint64_t q0 = digit(middle, restLow);
        remainder = ((middle << 32 | restLow) - q0 * v) >> shift;
        return q1 << 32 | q0;
    }

    // Shifts by 0 to 127 places.
    friend constexpr UInt128 operator<<(UInt128 value, int count)
    {
        if (count == 0)
            return value;
        if (count >= 64)
            return FromHalves(value.low_ << (count - 64), 0);
        return FromHalves(value.high_ << count | value.low_ >> (64 - count), value.low_ << count);
    }
    friend constexpr UInt128 operator>>(UInt128 value, int count)
    {
        if (count == 0)
            return value;
        if (count >= 64)
            return FromHalves(0, value.high_ >> (count - 64));
        return FromHalves(value.high_ >> count, value.low_ >> count | value.high_ << (64 - count));
    }
    friend constexpr UInt128 operator+(UInt128 a, UInt128 b)
    {
        const std::uint64_t low = a.low_ + b.low_;
        return FromHalves(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
    }
    friend constexpr UInt128 operator-(UInt128 a, UInt128 b)
    {
        return FromHalves(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
    }
    friend constexpr UInt128 operator|(UInt128 a, UInt128 b) { return FromHalves(a.high_ | b.high_, a.low_ | b.low_); }
    friend constexpr UInt128 operator&(UInt128 a, UInt128 b) { return FromHalves(a.high_ & b.high_, a.low_ & b.low_); }
    friend constexpr bool operator==(UInt128 a, UInt128 b) = default;
    friend constexpr std::strong_ordering operator<=>(UInt128 a, UInt128 b)
    {
        return a.high_ != b.high_ ? a.high_ <=> b.high_ : a.low_ <=> b.low_;
    }

    constexpr UInt128& operator<<=(int count) { return *this = *this << count; }
    constexpr UInt128& operator>>=(int count) { return *this = *this >> count; }
    constexpr UInt128& operator|=(UInt128 other) { return *this = *this | other; }
    constexpr UInt128& operator-=(UInt128 other) { return *this = *this - other; }
    constexpr UInt128& operator++() { return *this = *this + 1; }

private:
    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

constexpr int CountLeadingZeros(UInt128 value)
{
    return value.High() != 0 ? std::countl_zero(value.High()) : 64 + std::countl_zero(value.Low());
}

}  // namespace modalsynth
