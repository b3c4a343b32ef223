// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace modalsynth::analysis {

// A decimal of four significant digits, digits·10^exponent with digits
// from 1000 to 9999: the form of the boundaries and limits the tool finds.
struct FourDigits {
    long digits;
    int exponent;

    // The double nearest to the decimal, read from its digits, so that it
    // prints as "11.69" (2499 × 0.01 in double arithmetic is 24.990000000000002).
    double Value() const;
    // The next smaller one.
    FourDigits Below() const { return digits > 1000 ? FourDigits{digits - 1, exponent} : FourDigits{9999, exponent - 1}; }
};

}  // namespace modalsynth::analysis
