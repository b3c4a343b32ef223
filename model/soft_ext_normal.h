// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/bit_cast.h"
#include "model/uint128.h"

#include <bit>
#include <cstdint>
#include <utility>

// The software extended type's operations where operands and result are
// normal numbers, in 64-bit integer arithmetic, inline. They are all a
// numeric run meets, so they decide its speed; each says false, and leaves
// the flags as they were, where the general code must decide (zeros and
// other formats, a result that underflows or overflows).
namespace modalsynth::normal_ext {

// An extended value's fields: the sign bit and the 15-bit biased exponent,
// and the 64-bit significand with its explicit integer bit.
struct Fields {
    std::uint16_t signExponent;
    std::uint64_t significand;
};

inline constexpr int kBias = 16383;
inline constexpr int kMaxField = 0x7FFE;
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
inline constexpr unsigned kInexactFlag = 0x20;

// The biased exponent of a normal number, 0 for anything else.
inline int NormalField(Fields x)
{
    const int field = x.signExponent & 0x7FFF;
    return field != 0 && field <= kMaxField && (x.significand & kIntegerBit) != 0 ? field : 0;
}

inline bool IsNegative(Fields x) { return (x.signExponent & 0x8000) != 0; }

// Rounds high:low (high's bit 63 set; low's bit 0 may stand for bits below
// it) to 64 bits, nearest-even, at the biased exponent `field`.
inline bool Round(bool negative, int field, std::uint64_t high, std::uint64_t low, Fields& result, unsigned& flags)
{
    if (field < 1)
        return false;
    if ((low > kIntegerBit || (low == kIntegerBit && (high & 1) != 0)) && ++high == 0) {
        high = kIntegerBit;
        ++field;
    }
    if (field > kMaxField)
        return false;
    if (low != 0)
        flags |= kInexactFlag;
    result = {static_cast<std::uint16_t>(field | (negative ? 0x8000 : 0)), high};
    return true;
}

// a + b, or a - b when `subtract`.
inline bool Sum(Fields a, Fields b, bool subtract, Fields& result, unsigned& flags)
{
    int fieldA = NormalField(a), fieldB = NormalField(b);
    if (fieldA == 0 || fieldB == 0)
        return false;
    bool negativeA = IsNegative(a), negativeB = IsNegative(b) != subtract;
    std::uint64_t larger = a.significand, smaller = b.significand;
    if (fieldA < fieldB || (fieldA == fieldB && larger < smaller)) {
        std::swap(fieldA, fieldB);
        std::swap(larger, smaller);
        std::swap(negativeA, negativeB);
    }
    // The smaller aligned to the larger's exponent as high:low; bits shifted
    // out below low (only when the exponents differ by more than 64) are
    // kept as low's bit 0.
    const int distance = fieldA - fieldB;
    std::uint64_t high = 0, low = 0;
    if (distance == 0)
        high = smaller;
    else if (distance < 64) {
        high = smaller >> distance;
        low = smaller << (64 - distance);
    } else if (distance == 64)
        low = smaller;
    else if (distance < 128)
        low = smaller >> (distance - 64) | ((smaller << (128 - distance)) != 0 ? 1 : 0);
    else
        low = 1;
    if (negativeA == negativeB) {
        std::uint64_t sum = larger + high;
        if (sum < larger) {
            // The carry out: one place right. It needs exponents less than 64
            // apart, where low's bit 0 is clear: nothing is dropped.
            low = low >> 1 | sum << 63;
            sum = sum >> 1 | kIntegerBit;
            ++fieldA;
        }
        return Round(negativeA, fieldA, sum, low, result, flags);
    }
    std::uint64_t differenceHigh = larger - high - (low != 0 ? 1 : 0);
    std::uint64_t differenceLow = 0 - low;
    if (differenceHigh == 0 && differenceLow == 0) {
        result = {0, 0};  // x - x is +0 when rounding to nearest
        return true;
    }
    const int shift = CountLeadingZeros(UInt128::FromHalves(differenceHigh, differenceLow));
    const UInt128 normalised = UInt128::FromHalves(differenceHigh, differenceLow) << shift;
    return Round(negativeA, fieldA - shift, normalised.High(), normalised.Low(), result, flags);
}

inline bool Product(Fields a, Fields b, Fields& result, unsigned& flags)
{
    const int fieldA = NormalField(a), fieldB = NormalField(b);
    if (fieldA == 0 || fieldB == 0)
        return false;
    const UInt128 product = UInt128::Product(a.significand, b.significand);
    std::uint64_t high = product.High(), low = product.Low();
    int field = fieldA + fieldB - kBias + 1;
    if ((high & kIntegerBit) == 0) {
        high = high << 1 | low >> 63;
        low <<= 1;
        --field;
    }
    return Round(IsNegative(a) != IsNegative(b), field, high, low, result, flags);
}

inline bool Quotient(Fields a, Fields b, Fields& result, unsigned& flags)
{
    const int fieldA = NormalField(a), fieldB = NormalField(b);
    if (fieldA == 0 || fieldB == 0)
        return false;
    // A 64-bit quotient with its leading bit set; the remainder against the
    // divisor gives the round bit (at least half) and the sticky bit.
    const std::uint64_t divisor = b.significand;
    const bool atLeastOne = a.significand >= divisor;
    std::uint64_t remainder = 0;
    const std::uint64_t quotient =
        UInt128::Divide(UInt128{a.significand} << (atLeastOne ? 63 : 64), divisor, remainder);
    const bool roundBit = remainder >= divisor - remainder;
    const bool sticky = remainder != 0 && remainder != divisor - remainder;
    const std::uint64_t low = (roundBit ? kIntegerBit : 0) | (sticky ? 1 : 0);
    return Round(IsNegative(a) != IsNegative(b), fieldA - fieldB + kBias - (atLeastOne ? 0 : 1), quotient, low,
                 result, flags);
}

// A normal float or a zero, exactly.
inline bool FromFloat(float value, Fields& result)
{
    const auto bits = BitCast<std::uint32_t>(value);
    const auto sign = static_cast<std::uint16_t>(bits >> 31 << 15);
    const std::uint32_t field = bits >> 23 & 0xFF;
    if ((bits << 1) == 0) {
        result = {sign, 0};
        return true;
    }
    if (field == 0 || field == 0xFF)
        return false;
    result = {static_cast<std::uint16_t>(sign | (field - 127 + kBias)),
              kIntegerBit | std::uint64_t{bits & 0x7FFFFF} << 40};
    return true;
}

// A zero, or a normal number whose float is normal.
inline bool ToFloat(Fields x, float& result, unsigned& flags)
{
    const std::uint32_t sign = std::uint32_t{IsNegative(x)} << 31;
    if ((x.signExponent & 0x7FFF) == 0 && x.significand == 0) {
        result = BitCast<float>(sign);
        return true;
    }
    const int field = NormalField(x);
    int exponent = field - kBias + 127;
    if (field == 0 || exponent < 1)
        return false;
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 39;
    const std::uint64_t rest = x.significand & (2 * kHalf - 1);
    std::uint64_t kept = x.significand >> 40;
    if ((rest > kHalf || (rest == kHalf && (kept & 1) != 0)) && ++kept == (std::uint64_t{1} << 24)) {
        kept >>= 1;
        ++exponent;
    }
    if (exponent > 254)
        return false;
    if (rest != 0)
        flags |= kInexactFlag;
    result = BitCast<float>(sign | static_cast<std::uint32_t>(exponent) << 23 | (static_cast<std::uint32_t>(kept) & 0x7FFFFF));
    return true;
}

}  // namespace modalsynth::normal_ext
