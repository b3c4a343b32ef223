// SPDX-License-Identifier: GPL-3.0-or-later
// std::to_chars and std::from_chars of floating-point values for the
// WebAssembly build: the libc++ of Debian's emscripten (3.1.6) has them for
// integers only. Forced into every file of that build only. Built on the C
// library's exact printf and strtod (its C locale alone: "." always):
//   to_chars(v)              the shortest text that reads back as v, fixed
//                            or scientific, whichever is shorter (fixed on a tie);
//   to_chars(v, fmt, digits) printf's %.*f, %.*e or %.*g;
//   from_chars(text, v)      a decimal in the general format, no sign "+",
//                            no blanks, no hexadecimal.
#pragma once

#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {
namespace float_charconv_compat {

inline to_chars_result Put(char* first, char* last, const std::string& text)
{
    if (text.size() > static_cast<std::size_t>(last - first))
        return {last, errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), errc{}};
}

template <typename T>
T Read(const char* text)
{
    if constexpr (is_same_v<T, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

template <typename T>
std::string Shortest(T value)
{
    if (value != value)
        return std::signbit(value) ? "-nan" : "nan";
    if (value == T(1) / T(0))
        return "inf";
    if (value == -T(1) / T(0))
        return "-inf";
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";
    // The fewest significant digits, each count rounded correctly, that read back as the value.
    char scientific[64];
    constexpr int kMaxDigits = is_same_v<T, float> ? 9 : 17;
    for (int digits = 1; digits <= kMaxDigits; ++digits) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
        if (Read<T>(scientific) == value)
            break;
    }
    const std::string text = scientific;
    const bool negative = text.front() == '-';
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.')
            digits += text[i];
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string fixed;
    if (exponent >= 0) {
        const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits)
            fixed = digits + std::string(integerDigits - digits.size(), '0');
        else
            fixed = digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
    } else {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    if (negative)
        fixed.insert(0, 1, '-');
    return fixed.size() <= text.size() ? fixed : text;
}

template <typename T>
to_chars_result WithPrecision(char* first, char* last, T value, chars_format format, int precision)
{
    const char* pattern = format == chars_format::fixed ? "%.*f" : format == chars_format::scientific ? "%.*e" : "%.*g";
    const int size = std::snprintf(nullptr, 0, pattern, precision, static_cast<double>(value));
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, precision, static_cast<double>(value));
    text.pop_back();
    return Put(first, last, text);
}

// The length of the general format's subject sequence at the start of [first, last).
inline std::size_t SubjectLength(const char* first, const char* last)
{
    const char* p = first;
    auto digit = [&](const char* at) { return at < last && *at >= '0' && *at <= '9'; };
    if (p < last && *p == '-')
        ++p;
    const char* mantissa = p;
    while (digit(p))
        ++p;
    std::size_t digits = static_cast<std::size_t>(p - mantissa);
    if (p < last && *p == '.') {
        const char* fraction = ++p;
        while (digit(p))
            ++p;
        digits += static_cast<std::size_t>(p - fraction);
    }
    if (digits == 0)
        return 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* exponent = p + 1;
        if (exponent < last && (*exponent == '+' || *exponent == '-'))
            ++exponent;
        if (digit(exponent)) {
            p = exponent;
            while (digit(p))
                ++p;
        }
    }
    return static_cast<std::size_t>(p - first);
}

template <typename T>
from_chars_result Parse(const char* first, const char* last, T& value)
{
    const std::size_t length = SubjectLength(first, last);
    if (length == 0)
        return {first, errc::invalid_argument};
    const std::string subject(first, length);
    errno = 0;
    const T parsed = Read<T>(subject.c_str());
    if (errno == ERANGE && (parsed == T(1) / T(0) || parsed == -T(1) / T(0)))
        return {first + length, errc::result_out_of_range};
    value = parsed;
    return {first + length, errc{}};
}

}  // namespace float_charconv_compat

inline to_chars_result to_chars(char* first, char* last, double value)
{
    return float_charconv_compat::Put(first, last, float_charconv_compat::Shortest(value));
}
inline to_chars_result to_chars(char* first, char* last, float value)
{
    return float_charconv_compat::Put(first, last, float_charconv_compat::Shortest(value));
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision)
{
    return float_charconv_compat::WithPrecision(first, last, value, format, precision);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision)
{
    return float_charconv_compat::WithPrecision(first, last, value, format, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value)
{
    return float_charconv_compat::Parse(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value)
{
    return float_charconv_compat::Parse(first, last, value);
}

}  // namespace std
