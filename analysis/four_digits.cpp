// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/four_digits.h"

#include <cstdio>
#include <cstdlib>

namespace modalsynth::analysis {

double FourDigits::Value() const
{
    // "2499e-2" holds no decimal separator, so no locale changes how it reads.
    char text[32];
    std::snprintf(text, sizeof text, "%lde%d", digits, exponent);
    return std::strtod(text, nullptr);
}

}  // namespace modalsynth::analysis
