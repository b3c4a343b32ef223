// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/bit_cast.h"
#include "model/exceptions.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#ifdef MODALSYNTH_SOFT_EXT
#include "model/soft_ext.h"
#endif

// Every stored quantity is a 32-bit float; every expression is evaluated in
// extended precision (the x87 80-bit format) and rounded to float when
// stored. Faults that the x87 unit would trap on are checked here, on the
// values, never through the unit's exception flags.
namespace modalsynth {

#ifdef MODALSYNTH_SOFT_EXT
// The format in software, with the same bits (where long double is not the
// x87 format, or when the build asks for it).
using Ext = SoftExt;
inline Ext Abs(Ext value) { return value.Abs(); }
inline Ext CopySign(Ext magnitude, Ext sign) { return magnitude.WithSignOf(sign); }
inline Ext Sqrt(Ext value)
{
    unsigned ignored = 0;
    return SoftExt::SquareRoot(value, ignored);
}
inline bool IsFinite(Ext value) { return value.IsFinite(); }
#else
using Ext = long double;
static_assert(std::numeric_limits<Ext>::digits == 64,
              "long double is not the x87 80-bit format here: configure with -DMODALSYNTH_SOFT_EXT=ON");
inline Ext Abs(Ext value) { return std::fabs(value); }
inline Ext CopySign(Ext magnitude, Ext sign) { return std::copysign(magnitude, sign); }
inline Ext Sqrt(Ext value) { return std::sqrt(value); }
inline bool IsFinite(Ext value) { return std::isfinite(value); }
#endif

// Rounds an extended value to the nearest float; a value beyond the float range
// is an overflow. Values too small for float become denormals or 0 silently.
inline float Store(Ext value)
{
    const float stored = static_cast<float>(value);
    if (std::isinf(stored)) [[unlikely]]
        throw EOverflow();
    return stored;
}

// Stores for a hot loop: rounds like Store, but only notes a result beyond the
// float range, to be raised by Check once a group of stores is done. Until
// then the group must not branch on a stored value. This keeps the overflow
// test off the floating-point ports: integer operations on the stored bits.
class DeferredOverflow {
public:
    float Store(Ext value)
    {
        const float stored = static_cast<float>(value);
        // The exponent field plus one carries into bit 31 only when it is all
        // ones: an infinity (or a NaN made from one).
        marks_ |= (BitCast<std::uint32_t>(stored) & 0x7F800000u) + 0x00800000u;
        return stored;
    }
    void Check() const
    {
        if (marks_ & 0x80000000u) [[unlikely]]
            throw EOverflow();
    }

private:
    std::uint32_t marks_ = 0;
};

// Extended-precision division: x/0 is a division by zero, 0/0 an invalid operation.
inline Ext Divide(Ext numerator, Ext denominator)
{
    if (denominator == 0) [[unlikely]] {
        if (numerator == 0)
            throw EInvalidOp();
        throw EZeroDivide();
    }
    return numerator / denominator;
}

}  // namespace modalsynth
