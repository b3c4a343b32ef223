// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/soft_ext_normal.h"
#include "model/uint128.h"

#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

// The x87 80-bit extended format in software: a 64-bit significand with an
// explicit integer bit and a 15-bit exponent, every operation rounded to
// nearest-even at 64 bits and giving the bits the x87 unit gives (its
// denormals, its NaN rules, its "real indefinite" for invalid operations).
// It stands in for long double where long double is not that format.
namespace modalsynth {

using SoftU128 = UInt128;

// The exception flags an operation raises, in the bit positions of the x87
// status word (the denormal-operand flag is not kept).
namespace x87 {
inline constexpr unsigned kInvalid = 0x01;
inline constexpr unsigned kZeroDivide = 0x04;
inline constexpr unsigned kOverflow = 0x08;
inline constexpr unsigned kUnderflow = 0x10;
inline constexpr unsigned kInexact = 0x20;
}  // namespace x87

class SoftExt {
public:
    // +0.
    constexpr SoftExt() = default;
    // Exact, as the x87 loads them; a signalling NaN arrives quiet.
    SoftExt(std::int32_t value) : SoftExt(FromInt32(value)) {}
    SoftExt(float value) : SoftExt(Quiet(FromFloat, value)) {}
    SoftExt(double value) : SoftExt(Quiet(FromDouble, value)) {}
    // Where long double is this very format, its bits.
    template <std::same_as<long double> T>
        requires(std::numeric_limits<T>::digits == 64)
    SoftExt(T value)
    {
        std::memcpy(&significand_, &value, sizeof significand_);
        std::memcpy(&signExponent_, reinterpret_cast<const char*>(&value) + sizeof significand_, sizeof signExponent_);
    }

    // Rounded to nearest-even; beyond the range an infinity.
    explicit operator float() const { return Quiet(ToFloat, *this); }
    explicit operator double() const { return Quiet(ToDouble, *this); }

    static constexpr SoftExt FromBits(std::uint16_t signExponent, std::uint64_t significand)
    {
        SoftExt value;
        value.signExponent_ = signExponent;
        value.significand_ = significand;
        return value;
    }
    // The sign bit and the 15-bit biased exponent.
    constexpr std::uint16_t SignExponent() const { return signExponent_; }
    constexpr std::uint64_t Significand() const { return significand_; }

    // The operations, each ORing the flags it raises into `flags`. The
    // frequent ones try the inline path for normal numbers first.
    static SoftExt Sum(SoftExt a, SoftExt b, unsigned& flags)
    {
        normal_ext::Fields result;
        return normal_ext::Sum(a.Fields(), b.Fields(), false, result, flags) ? FromFields(result)
                                                                             : SumInGeneral(a, b, flags);
    }
    static SoftExt Difference(SoftExt a, SoftExt b, unsigned& flags)
    {
        normal_ext::Fields result;
        return normal_ext::Sum(a.Fields(), b.Fields(), true, result, flags) ? FromFields(result)
                                                                            : DifferenceInGeneral(a, b, flags);
    }
    static SoftExt Product(SoftExt a, SoftExt b, unsigned& flags)
    {
        normal_ext::Fields result;
        return normal_ext::Product(a.Fields(), b.Fields(), result, flags) ? FromFields(result)
                                                                          : ProductInGeneral(a, b, flags);
    }
    static SoftExt Quotient(SoftExt a, SoftExt b, unsigned& flags)
    {
        normal_ext::Fields result;
        return normal_ext::Quotient(a.Fields(), b.Fields(), result, flags) ? FromFields(result)
                                                                           : QuotientInGeneral(a, b, flags);
    }
    static SoftExt FromFloat(float value, unsigned& flags)
    {
        normal_ext::Fields result;
        return normal_ext::FromFloat(value, result) ? FromFields(result) : FromFloatInGeneral(value, flags);
    }
    static float ToFloat(SoftExt value, unsigned& flags)
    {
        float result;
        return normal_ext::ToFloat(value.Fields(), result, flags) ? result : ToFloatInGeneral(value, flags);
    }
    static SoftExt SquareRoot(SoftExt a, unsigned& flags);
    static SoftExt FromInt32(std::int32_t value);
    static SoftExt FromDouble(double value, unsigned& flags);
    static double ToDouble(SoftExt value, unsigned& flags);
    // A decimal text in the C locale's spelling: an optional "-", digits with
    // at most one "." among them (at least one digit), an optional exponent
    // ("e", an optional sign, digits). Correctly rounded, as strtold reads it.
    static SoftExt FromDecimal(std::string_view text, unsigned& flags);

    // The value sign * significand * 2^(exponent - 127), bit 127 of the
    // significand set, rounded to this format (denormal or infinite as it falls).
    static SoftExt Round(bool negative, int exponent, SoftU128 significand, unsigned& flags);

    enum class Order { Less, Equal, Greater, Unordered };
    // A signalling comparison (the x87's FCOMI, as < and > use) raises the
    // invalid flag on any NaN; a quiet one (FUCOMI, as == uses) on a signalling NaN only.
    static Order Compare(SoftExt a, SoftExt b, bool signalling, unsigned& flags);

    bool IsFinite() const { return (signExponent_ & 0x7FFF) != 0x7FFF; }
    SoftExt Abs() const { return FromBits(signExponent_ & 0x7FFF, significand_); }
    SoftExt WithSignOf(SoftExt sign) const
    {
        return FromBits(static_cast<std::uint16_t>((signExponent_ & 0x7FFF) | (sign.signExponent_ & 0x8000)), significand_);
    }

    friend SoftExt operator+(SoftExt a, SoftExt b) { return Quiet(Sum, a, b); }
    friend SoftExt operator-(SoftExt a, SoftExt b) { return Quiet(Difference, a, b); }
    friend SoftExt operator*(SoftExt a, SoftExt b) { return Quiet(Product, a, b); }
    friend SoftExt operator/(SoftExt a, SoftExt b) { return Quiet(Quotient, a, b); }
    friend SoftExt operator-(SoftExt a) { return FromBits(a.signExponent_ ^ 0x8000, a.significand_); }
    friend bool operator==(SoftExt a, SoftExt b) { return Quiet(Compare, a, b, false) == Order::Equal; }
    friend bool operator<(SoftExt a, SoftExt b) { return Quiet(Compare, a, b, true) == Order::Less; }
    friend bool operator>(SoftExt a, SoftExt b) { return Quiet(Compare, a, b, true) == Order::Greater; }
    friend bool operator<=(SoftExt a, SoftExt b)
    {
        const Order order = Quiet(Compare, a, b, true);
        return order == Order::Less || order == Order::Equal;
    }
    friend bool operator>=(SoftExt a, SoftExt b)
    {
        const Order order = Quiet(Compare, a, b, true);
        return order == Order::Greater || order == Order::Equal;
    }

private:
    normal_ext::Fields Fields() const { return {signExponent_, significand_}; }
    static constexpr SoftExt FromFields(normal_ext::Fields fields)
    {
        return FromBits(fields.signExponent, fields.significand);
    }
    // Every format and every result.
    static SoftExt SumInGeneral(SoftExt a, SoftExt b, unsigned& flags);
    static SoftExt DifferenceInGeneral(SoftExt a, SoftExt b, unsigned& flags);
    static SoftExt ProductInGeneral(SoftExt a, SoftExt b, unsigned& flags);
    static SoftExt QuotientInGeneral(SoftExt a, SoftExt b, unsigned& flags);
    static SoftExt FromFloatInGeneral(float value, unsigned& flags);
    static float ToFloatInGeneral(SoftExt value, unsigned& flags);

    // An operation whose flags nobody reads (the numeric core checks its
    // faults on the values themselves).
    template <typename Result, typename... Parameters, typename... Arguments>
    static Result Quiet(Result (*operation)(Parameters...), Arguments... arguments)
    {
        unsigned ignored = 0;
        return operation(arguments..., ignored);
    }

    std::uint64_t significand_ = 0;
    std::uint16_t signExponent_ = 0;
};

}  // namespace modalsynth
