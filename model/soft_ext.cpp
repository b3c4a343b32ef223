// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/soft_ext.h"

#include "model/bit_cast.h"

#include <bit>
#include <utility>

namespace modalsynth {
namespace {

using U128 = SoftU128;

constexpr int kBias = 16383;
constexpr std::uint16_t kExponentMask = 0x7FFF;
constexpr std::uint16_t kSignBit = 0x8000;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

// What the x87 makes of an invalid operation: the negative quiet NaN
// "real indefinite".
constexpr SoftExt kIndefinite = SoftExt::FromBits(0xFFFF, 0xC000000000000000u);

enum class Kind { Zero, Finite, Infinity, QuietNaN, SignallingNaN, Unsupported };

// An operand taken apart. A finite one is normalised: significand with bit
// 63 set, value significand * 2^(exponent - 63).
struct Parts {
    Kind kind;
    bool negative;
    int exponent;
    std::uint64_t significand;
};

Parts Unpack(SoftExt x)
{
    const bool negative = (x.SignExponent() & kSignBit) != 0;
    const int field = x.SignExponent() & kExponentMask;
    const std::uint64_t m = x.Significand();
    if (field == 0) {
        if (m == 0)
            return {Kind::Zero, negative, 0, 0};
        // Denormals, and pseudo-denormals (integer bit set), weigh as exponent 1.
        const int shift = std::countl_zero(m);
        return {Kind::Finite, negative, 1 - kBias - shift, m << shift};
    }
    // Without the integer bit, the unnormals, pseudo-infinities and
    // pseudo-NaNs: formats the x87 refuses as operands.
    if ((m & kIntegerBit) == 0)
        return {Kind::Unsupported, negative, 0, 0};
    if (field == kExponentMask) {
        if ((m << 1) == 0)
            return {Kind::Infinity, negative, 0, 0};
        return {(m & kQuietBit) ? Kind::QuietNaN : Kind::SignallingNaN, negative, 0, m};
    }
    return {Kind::Finite, negative, field - kBias, m};
}

bool IsNaN(const Parts& p) { return p.kind == Kind::QuietNaN || p.kind == Kind::SignallingNaN; }

SoftExt Signed(bool negative, std::uint16_t field, std::uint64_t significand)
{
    return SoftExt::FromBits(static_cast<std::uint16_t>(field | (negative ? kSignBit : 0)), significand);
}

SoftExt Zero(bool negative) { return Signed(negative, 0, 0); }
SoftExt Infinity(bool negative) { return Signed(negative, kExponentMask, kIntegerBit); }

SoftExt Invalid(unsigned& flags)
{
    flags |= x87::kInvalid;
    return kIndefinite;
}

SoftExt QuietNaN(SoftExt nan) { return SoftExt::FromBits(nan.SignExponent(), nan.Significand() | kQuietBit); }

// The NaN an operation with a NaN operand gives: a quiet one before a
// signalling one, else the larger significand (on a tie the positive one),
// made quiet. A signalling NaN raises the invalid flag.
SoftExt PropagateNaN(SoftExt a, const Parts& pa, SoftExt b, const Parts& pb, unsigned& flags)
{
    if (pa.kind == Kind::SignallingNaN || pb.kind == Kind::SignallingNaN)
        flags |= x87::kInvalid;
    if (!IsNaN(pb))
        return QuietNaN(a);
    if (!IsNaN(pa))
        return QuietNaN(b);
    if (pa.kind != pb.kind)
        return QuietNaN(pa.kind == Kind::QuietNaN ? a : b);
    if (a.Significand() != b.Significand())
        return QuietNaN(a.Significand() > b.Significand() ? a : b);
    return QuietNaN(pa.negative ? b : a);
}

U128 ShiftRightJam(U128 value, int count)
{
    if (count <= 0)
        return value;
    if (count >= 128)
        return value != 0 ? 1 : 0;
    return (value >> count) | ((value << (128 - count)) != 0 ? 1 : 0);
}

// A binary format's precision and the exponents of its normal numbers.
struct Format {
    int precision;
    int minExponent;
    int maxExponent;
};
constexpr Format kExtended{64, 1 - kBias, kBias};
constexpr Format kDouble{53, -1022, 1023};
constexpr Format kFloat{24, -126, 127};

// A value rounded to a format: significand below 2^precision, its leading
// bit set when normal; a denormal has the smallest normal exponent.
struct Rounded {
    bool overflow;
    int exponent;
    std::uint64_t significand;
};

// Rounds significand * 2^(exponent - 127) (bit 127 set) to nearest-even.
// Like the x87, it judges tininess after rounding, with an unbounded
// exponent, and raises underflow only for a tiny result that is inexact.
template <const Format& format>
Rounded RoundTo(int exponent, U128 significand, unsigned& flags)
{
    constexpr int dropped = 128 - format.precision;
    constexpr U128 half = U128{1} << (dropped - 1);
    constexpr U128 restMask = (U128{1} << dropped) - 1;
    const auto roundsUp = [&](U128 value) {
        const U128 rest = value & restMask;
        return rest > half || (rest == half && ((value >> dropped) & 1) != 0);
    };
    bool tiny = false;
    if (exponent < format.minExponent) {
        // Rounding up to the smallest normal is not tiny.
        const bool allOnes = (significand >> dropped) == (U128{1} << format.precision) - 1;
        tiny = !(exponent == format.minExponent - 1 && allOnes && roundsUp(significand));
        significand = ShiftRightJam(significand, format.minExponent - exponent);
        exponent = format.minExponent;
    }
    U128 kept = significand >> dropped;
    if (roundsUp(significand))
        ++kept;
    if ((significand & restMask) != 0)
        flags |= x87::kInexact | (tiny ? x87::kUnderflow : 0);
    if (kept >> format.precision) {
        kept >>= 1;
        ++exponent;
    }
    if (exponent > format.maxExponent) {
        flags |= x87::kOverflow | x87::kInexact;
        return {true, 0, 0};
    }
    return {false, exponent, static_cast<std::uint64_t>(kept)};
}

// A finite nonzero operand exactly, as Round takes it.
SoftExt Repack(const Parts& p, unsigned& flags)
{
    return SoftExt::Round(p.negative, p.exponent, U128{p.significand} << 64, flags);
}

SoftExt AddParts(Parts x, Parts y, unsigned& flags)
{
    if (x.kind == Kind::Infinity || y.kind == Kind::Infinity) {
        if (x.kind == Kind::Infinity && y.kind == Kind::Infinity && x.negative != y.negative)
            return Invalid(flags);
        return Infinity(x.kind == Kind::Infinity ? x.negative : y.negative);
    }
    if (x.kind == Kind::Zero && y.kind == Kind::Zero)
        return Zero(x.negative && y.negative);
    if (x.kind == Kind::Zero)
        return Repack(y, flags);
    if (y.kind == Kind::Zero)
        return Repack(x, flags);
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand))
        std::swap(x, y);
    // The larger at bit 126, room for the carry above; bits shifted out of
    // the smaller are kept as a sticky bit 0.
    const U128 larger = U128{x.significand} << 63;
    const U128 smaller = ShiftRightJam(U128{y.significand} << 63, x.exponent - y.exponent);
    const U128 sum = x.negative == y.negative ? larger + smaller : larger - smaller;
    if (sum == 0)
        return Zero(false);  // x - x is +0 when rounding to nearest
    const int shift = CountLeadingZeros(sum);
    return SoftExt::Round(x.negative, x.exponent + 1 - shift, sum << shift, flags);
}

}  // namespace

SoftExt SoftExt::Round(bool negative, int exponent, SoftU128 significand, unsigned& flags)
{
    const Rounded r = RoundTo<kExtended>(exponent, significand, flags);
    if (r.overflow)
        return Infinity(negative);
    const int field = (r.significand & kIntegerBit) ? r.exponent + kBias : 0;
    return Signed(negative, static_cast<std::uint16_t>(field), r.significand);
}

SoftExt SoftExt::SumInGeneral(SoftExt a, SoftExt b, unsigned& flags)
{
    const Parts pa = Unpack(a), pb = Unpack(b);
    if (pa.kind == Kind::Unsupported || pb.kind == Kind::Unsupported)
        return Invalid(flags);
    if (IsNaN(pa) || IsNaN(pb))
        return PropagateNaN(a, pa, b, pb, flags);
    return AddParts(pa, pb, flags);
}

SoftExt SoftExt::DifferenceInGeneral(SoftExt a, SoftExt b, unsigned& flags)
{
    const Parts pa = Unpack(a), pb = Unpack(b);
    if (pa.kind == Kind::Unsupported || pb.kind == Kind::Unsupported)
        return Invalid(flags);
    if (IsNaN(pa) || IsNaN(pb))
        return PropagateNaN(a, pa, b, pb, flags);
    Parts negated = pb;
    negated.negative = !pb.negative;
    return AddParts(pa, negated, flags);
}

SoftExt SoftExt::ProductInGeneral(SoftExt a, SoftExt b, unsigned& flags)
{
    const Parts pa = Unpack(a), pb = Unpack(b);
    if (pa.kind == Kind::Unsupported || pb.kind == Kind::Unsupported)
        return Invalid(flags);
    if (IsNaN(pa) || IsNaN(pb))
        return PropagateNaN(a, pa, b, pb, flags);
    const bool negative = pa.negative != pb.negative;
    if (pa.kind == Kind::Infinity || pb.kind == Kind::Infinity) {
        if (pa.kind == Kind::Zero || pb.kind == Kind::Zero)
            return Invalid(flags);
        return Infinity(negative);
    }
    if (pa.kind == Kind::Zero || pb.kind == Kind::Zero)
        return Zero(negative);
    const U128 product = U128::Product(pa.significand, pb.significand);
    const int shift = CountLeadingZeros(product);
    return Round(negative, pa.exponent + pb.exponent + 1 - shift, product << shift, flags);
}

SoftExt SoftExt::QuotientInGeneral(SoftExt a, SoftExt b, unsigned& flags)
{
    const Parts pa = Unpack(a), pb = Unpack(b);
    if (pa.kind == Kind::Unsupported || pb.kind == Kind::Unsupported)
        return Invalid(flags);
    if (IsNaN(pa) || IsNaN(pb))
        return PropagateNaN(a, pa, b, pb, flags);
    const bool negative = pa.negative != pb.negative;
    if (pa.kind == Kind::Infinity) {
        if (pb.kind == Kind::Infinity)
            return Invalid(flags);
        return Infinity(negative);
    }
    if (pb.kind == Kind::Infinity)
        return Zero(negative);
    if (pb.kind == Kind::Zero) {
        if (pa.kind == Kind::Zero)
            return Invalid(flags);
        flags |= x87::kZeroDivide;
        return Infinity(negative);
    }
    if (pa.kind == Kind::Zero)
        return Zero(negative);
    // A 64-bit quotient with its leading bit set; the remainder against the
    // divisor gives the round bit (at least half) and the sticky bit.
    const std::uint64_t divisor = pb.significand;
    const bool atLeastOne = pa.significand >= divisor;
    const U128 numerator = U128{pa.significand} << (atLeastOne ? 63 : 64);
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = U128::Divide(numerator, divisor, remainder);
    const bool roundBit = remainder >= divisor - remainder;
    const bool sticky = remainder != 0 && remainder != divisor - remainder;
    const U128 significand = (U128{quotient} << 64) | (roundBit ? U128{1} << 63 : 0) | (sticky ? 1 : 0);
    return Round(negative, pa.exponent - pb.exponent - (atLeastOne ? 0 : 1), significand, flags);
}

SoftExt SoftExt::SquareRoot(SoftExt a, unsigned& flags)
{
    const Parts p = Unpack(a);
    if (p.kind == Kind::Unsupported)
        return Invalid(flags);
    if (IsNaN(p))
        return PropagateNaN(a, p, a, p, flags);
    if (p.kind == Kind::Zero)
        return a;
    if (p.negative)
        return Invalid(flags);
    if (p.kind == Kind::Infinity)
        return a;
    // radicand * 2^scale with an even scale; its integer root has 64 bits.
    const bool oddExponent = (p.exponent & 1) != 0;
    U128 radicand = U128{p.significand} << (oddExponent ? 64 : 63);
    const int scale = p.exponent - (oddExponent ? 127 : 126);
    U128 root = 0, remainder = 0;
    for (int i = 0; i < 64; ++i) {
        remainder = (remainder << 2) | (radicand >> 126);
        radicand <<= 2;
        root <<= 1;
        const U128 trial = (root << 1) | 1;
        if (remainder >= trial) {
            remainder -= trial;
            root |= 1;
        }
    }
    // The root is never exactly halfway: at least half when the remainder
    // exceeds the root.
    const U128 rest = remainder > root ? (U128{1} << 63) | 1 : (remainder != 0 ? 1 : 0);
    return Round(false, 63 + scale / 2, (root << 64) | rest, flags);
}

SoftExt SoftExt::FromInt32(std::int32_t value)
{
    if (value == 0)
        return Zero(false);
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const int shift = std::countl_zero(magnitude);
    return Signed(value < 0, static_cast<std::uint16_t>(63 - shift + kBias), magnitude << shift);
}

namespace {

// A float or double loaded exactly: `bits` of a format with `fractionBits`
// below an exponent field of `exponentBits`.
template <int fractionBits, int exponentBits, typename Bits>
SoftExt Widen(Bits bits, unsigned& flags)
{
    constexpr int bias = (1 << (exponentBits - 1)) - 1;
    constexpr Bits fractionMask = (Bits{1} << fractionBits) - 1;
    constexpr int fieldMax = (1 << exponentBits) - 1;
    const bool negative = (bits >> (fractionBits + exponentBits)) != 0;
    const int field = static_cast<int>((bits >> fractionBits) & fieldMax);
    const std::uint64_t fraction = static_cast<std::uint64_t>(bits & fractionMask) << (63 - fractionBits);
    if (field == fieldMax) {
        if (fraction == 0)
            return Infinity(negative);
        if ((fraction & kQuietBit) == 0)
            flags |= x87::kInvalid;
        return Signed(negative, kExponentMask, kIntegerBit | kQuietBit | fraction);
    }
    if (field == 0) {
        if (fraction == 0)
            return Zero(negative);
        const int shift = std::countl_zero(fraction);
        return Signed(negative, static_cast<std::uint16_t>(1 - bias - shift + kBias), fraction << shift);
    }
    return Signed(negative, static_cast<std::uint16_t>(field - bias + kBias), kIntegerBit | fraction);
}

// An extended value stored as a float or double: rounded, a NaN keeps the
// top of its payload and becomes quiet.
template <int fractionBits, int exponentBits, typename Bits, const Format& format>
Bits Narrow(SoftExt value, unsigned& flags)
{
    constexpr int bias = (1 << (exponentBits - 1)) - 1;
    constexpr Bits fieldMax = (Bits{1} << exponentBits) - 1;
    constexpr Bits fractionMask = (Bits{1} << fractionBits) - 1;
    constexpr Bits quiet = Bits{1} << (fractionBits - 1);
    const Parts p = Unpack(value);
    const Bits sign = Bits{p.negative} << (fractionBits + exponentBits);
    switch (p.kind) {
    case Kind::Zero: return sign;
    case Kind::Infinity: return sign | fieldMax << fractionBits;
    case Kind::Unsupported:
        flags |= x87::kInvalid;
        return Bits{1} << (fractionBits + exponentBits) | fieldMax << fractionBits | quiet;
    case Kind::SignallingNaN: flags |= x87::kInvalid; [[fallthrough]];
    case Kind::QuietNaN:
        return sign | fieldMax << fractionBits | quiet | static_cast<Bits>(p.significand >> (63 - fractionBits) & fractionMask);
    case Kind::Finite: break;
    }
    const Rounded r = RoundTo<format>(p.exponent, U128{p.significand} << 64, flags);
    if (r.overflow)
        return sign | fieldMax << fractionBits;
    const Bits field = (r.significand >> fractionBits) ? static_cast<Bits>(r.exponent + bias) : 0;
    return sign | field << fractionBits | (static_cast<Bits>(r.significand) & fractionMask);
}

}  // namespace

SoftExt SoftExt::FromFloatInGeneral(float value, unsigned& flags)
{
    return Widen<23, 8>(BitCast<std::uint32_t>(value), flags);
}

SoftExt SoftExt::FromDouble(double value, unsigned& flags)
{
    return Widen<52, 11>(BitCast<std::uint64_t>(value), flags);
}

float SoftExt::ToFloatInGeneral(SoftExt value, unsigned& flags)
{
    return BitCast<float>(Narrow<23, 8, std::uint32_t, kFloat>(value, flags));
}

double SoftExt::ToDouble(SoftExt value, unsigned& flags)
{
    return BitCast<double>(Narrow<52, 11, std::uint64_t, kDouble>(value, flags));
}

SoftExt::Order SoftExt::Compare(SoftExt a, SoftExt b, bool signalling, unsigned& flags)
{
    const Parts pa = Unpack(a), pb = Unpack(b);
    if (pa.kind == Kind::Unsupported || pb.kind == Kind::Unsupported) {
        flags |= x87::kInvalid;
        return Order::Unordered;
    }
    if (IsNaN(pa) || IsNaN(pb)) {
        if (signalling || pa.kind == Kind::SignallingNaN || pb.kind == Kind::SignallingNaN)
            flags |= x87::kInvalid;
        return Order::Unordered;
    }
    // Magnitudes ordered by (class, exponent, significand), then the signs.
    const auto magnitude = [](const Parts& p) {
        const int rank = p.kind == Kind::Zero ? 0 : p.kind == Kind::Finite ? 1 : 2;
        return std::make_pair(rank, std::make_pair(p.exponent, p.significand));
    };
    if (pa.kind == Kind::Zero && pb.kind == Kind::Zero)
        return Order::Equal;
    const auto ma = magnitude(pa), mb = magnitude(pb);
    if (pa.negative != pb.negative)
        return pa.negative ? Order::Less : Order::Greater;
    if (ma == mb)
        return Order::Equal;
    return (ma < mb) != pa.negative ? Order::Less : Order::Greater;
}

}  // namespace modalsynth
