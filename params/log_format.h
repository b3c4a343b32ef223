// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace modalsynth {

// One value for a log format: a 32-bit integer for "%i", a double for "%.Nf".
// Floats widen to double on the way, so a line shows the exact 32-bit value.
class LogValue {
public:
    LogValue(std::int32_t value) : isInteger_(true), integer_(value) {}
    LogValue(double value) : isInteger_(false), real_(value) {}

    bool IsInteger() const { return isInteger_; }
    std::int32_t Integer() const { return integer_; }
    double Real() const { return real_; }

private:
    bool isInteger_;
    std::int32_t integer_ = 0;
    double real_ = 0;
};

// The longest log line, in characters of its UTF-8 text.
inline constexpr std::size_t kMaxLineCharacters = 255;

// Formats a printf-style format with the conversions "%i" and "%.Nf" (N from 0
// to 20). The decimal point is always ".", whatever the locale; the last decimal
// is rounded from the exact binary value, an exact tie to the even digit.
// The result is cut to kMaxLineCharacters characters.
std::string FormatLine(std::string_view format, std::span<const LogValue> values);
std::string FormatLine(std::string_view format, std::initializer_list<LogValue> values);

}  // namespace modalsynth
