// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exceptions.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// Every stored quantity is a 32-bit float; every expression is evaluated in
// extended precision (long double, the x87 80-bit format on x86-64) and rounded
// to float when stored. Faults that the x87 unit would trap on are checked here.
namespace modalsynth {

using Ext = long double;
static_assert(std::numeric_limits<Ext>::digits == 64,
              "the exact results need x87 80-bit extended precision for long double (x86 or x86-64)");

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
        marks_ |= (std::bit_cast<std::uint32_t>(stored) & 0x7F800000u) + 0x00800000u;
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
