#pragma once

#include "exceptions.h"

#include <cmath>

// Every stored quantity is a 32-bit float; every expression is evaluated in
// extended precision (long double, the x87 80-bit format on x86-64) and rounded
// to float when stored. Faults that the x87 unit would trap on are checked here.
namespace modalsynth {

using Ext = long double;

// Rounds an extended value to the nearest float; a value beyond the float range
// is an overflow. Values too small for float become denormals or 0 silently.
inline float Store(Ext value)
{
    const float stored = static_cast<float>(value);
    if (std::isinf(stored)) [[unlikely]]
        throw EOverflow();
    return stored;
}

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
