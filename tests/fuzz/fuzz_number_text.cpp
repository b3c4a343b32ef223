// SPDX-License-Identifier: GPL-3.0-or-later
// The number conversions of the parameter file and of the typed text, under
// both decimal separators.
#include "params/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace modalsynth;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* separator : {".", ","}) {
        const auto canonical = CanonicalDecimal(text, separator);
        const auto asDouble = TextToDouble(text, separator);
        const auto asExtended = TextToExtended(text, separator);
        // Both conversions agree on what is a number, and a number is finite.
        Check(canonical.has_value() == (asDouble.status != RealStatus::NotNumber));
        Check(canonical.has_value() == (asExtended.status != RealStatus::NotNumber));
        Check(std::isfinite(asDouble.value) && IsFinite(asExtended.value));
        // Extended covers a wider range than double.
        if (asDouble.status == RealStatus::Ok)
            Check(asExtended.status == RealStatus::Ok);
        if (asExtended.status == RealStatus::OutOfRange)
            Check(asDouble.status == RealStatus::OutOfRange);
    }
    if (const auto integer = TextToInteger(text)) {
        // A decimal integer reads back from its own digits.
        const std::string digits = std::to_string(*integer);
        Check(TextToInteger(digits) == integer);
    }
    return 0;
}
