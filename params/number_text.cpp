// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/number_text.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <utility>

namespace modalsynth {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimSpaces(std::string_view text)
{
    // Only spaces go, not tabs: a tab around a number makes it unreadable here, although the INI
    // lookup drops both.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The C locale, for strtod/strtold that must read "." whatever LC_NUMERIC says.
locale_t CLocale()
{
    // Created at the first call and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// The unnamed pointer only selects the overload for the wanted type. No end pointer is asked for,
// because the text has already passed CanonicalDecimal and is a number from end to end.
double ParseC(const std::string& text, double*) { return strtod_l(text.c_str(), nullptr, CLocale()); }
#ifdef MODALSYNTH_SOFT_EXT
Ext ParseC(const std::string& text, Ext*)
{
    unsigned ignored = 0;
    return SoftExt::FromDecimal(text, ignored);
}
#else
Ext ParseC(const std::string& text, Ext*) { return strtold_l(text.c_str(), nullptr, CLocale()); }
#endif

template <typename T>
RealConversion<T> TextToReal(std::string_view text, std::string_view separator)
{
    // The form is settled here, so a failure after this point can only be one of range.
    const std::optional<std::string> canonical = CanonicalDecimal(text, separator);
    if (!canonical)
        return {RealStatus::NotNumber, 0};
    const T value = ParseC(*canonical, static_cast<T*>(nullptr));
    // Decimal text gives no NaN: not finite is beyond the range. A double
    // widens to Ext exactly.
    if (!IsFinite(value))
        return {RealStatus::OutOfRange, 0};
    return {RealStatus::Ok, value};
}

int HexDigitValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

IntegerConversion HexPattern(std::string_view digits)
{
    // A "$" with nothing after it ends here.
    if (digits.empty())
        return {IntegerStatus::NotInteger, 0};
    std::uint32_t pattern = 0;
    // The characters are checked before the length, so a long text with a wrong character is
    // NotInteger rather than OutOfRange. Bits shifted out of the unsigned pattern don't matter, as
    // more than eight digits are refused below.
    for (char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return {IntegerStatus::NotInteger, 0};
        pattern = pattern << 4 | static_cast<std::uint32_t>(digit);
    }
    // The digits are counted, not the value: "$000000001" is OutOfRange although it would fit.
    if (digits.size() > 8)
        return {IntegerStatus::OutOfRange, 0};
    // The pattern is taken as two's complement, so "$FFFFFFFF" gives -1.
    return {IntegerStatus::Ok, static_cast<std::int32_t>(pattern)};
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {
std::string hostSeparator = ".";
}  // namespace

void SetHostDecimalSeparator(std::string separator)
{
    hostSeparator = std::move(separator);
}

std::string DecimalSeparator()
{
    return hostSeparator;
}
#else
namespace {
// Shared by the whole process; while it is empty the regional settings count.
std::optional<std::string> overriddenSeparator;
}  // namespace

void OverrideDecimalSeparator(std::optional<std::string> separator)
{
    overriddenSeparator = std::move(separator);
}

std::string DecimalSeparator()
{
    if (overriddenSeparator)
        return *overriddenSeparator;
    // The C library owns this text and may overwrite it at a later call, so the separator is
    // copied out.
    const char* point = std::localeconv()->decimal_point;
    if (point == nullptr || *point == '\0')
        return ".";
    // The first character of a UTF-8 text: its lead byte and continuation bytes.
    std::string separator(1, point[0]);
    // The terminating zero is no continuation byte, so the loop stops there at the latest.
    for (const char* p = point + 1; (static_cast<unsigned char>(*p) & 0xC0) == 0x80; ++p)
        separator += *p;
    return separator;
}
#endif

std::optional<std::string> CanonicalDecimal(std::string_view text, std::string_view separator)
{
    text = TrimSpaces(text);
    std::string out;
    // A "+" is dropped and a "-" is kept. With "," as separator, " -,5E+3 " comes out as "-.5e+3".
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        if (text.front() == '-')
            out += '-';
        text.remove_prefix(1);
    }

    bool anyDigit = false;
    bool anySeparator = false;
    std::string mantissa;
    while (!text.empty()) {
        if (IsDigit(text.front())) {
            mantissa += text.front();
            anyDigit = true;
            text.remove_prefix(1);
        } else if (!anySeparator && !separator.empty() && text.starts_with(separator)) {
            mantissa += '.';
            anySeparator = true;
            text.remove_prefix(separator.size());
        } else {
            break;
        }
    }
    // Refuses an empty text, a lone sign and an exponent without a mantissa, such as "e5".
    if (!anyDigit && !anySeparator)
        return std::nullopt;
    if (!anyDigit)
        out += '0';  // a lone separator reads as 0
    out += mantissa;

    if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
        text.remove_prefix(1);
        out += 'e';
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            out += text.front();
            text.remove_prefix(1);
        }
        // An exponent mark needs digits: "2e" is refused, where strtod would read the 2 and stop.
        if (text.empty() || !IsDigit(text.front()))
            return std::nullopt;
        while (!text.empty() && IsDigit(text.front())) {
            out += text.front();
            text.remove_prefix(1);
        }
    }
    if (!text.empty())
        return std::nullopt;
    return out;
}

RealConversion<double> TextToDouble(std::string_view text, std::string_view separator)
{
    return TextToReal<double>(text, separator);
}

RealConversion<Ext> TextToExtended(std::string_view text, std::string_view separator)
{
    return TextToReal<Ext>(text, separator);
}

std::optional<std::int32_t> TextToInteger(std::string_view text)
{
    // Both failures become nothing; callers that must tell them apart use ConvertInteger.
    const IntegerConversion converted = ConvertInteger(text);
    if (converted.status != IntegerStatus::Ok)
        return std::nullopt;
    return converted.value;
}

IntegerConversion ConvertInteger(std::string_view text)
{
    // Only leading spaces are skipped. One after the number is left over and gives NotInteger.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (text.starts_with('$'))
        return HexPattern(text.substr(1));
    // A bare "0x" goes on to the decimal branch, where the "x" is left over. The prefixes are
    // tested before the sign, so "-$F" is not an integer.
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X")))
        return HexPattern(text.substr(2));

    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Without this test an empty text would leave from_chars at its end with an error, and be
    // reported as OutOfRange.
    if (text.empty() || !IsDigit(text.front()))
        return {IntegerStatus::NotInteger, 0};
    std::uint64_t magnitude = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Out of range, from_chars still reads every digit.
    if (parsed.ptr != text.data() + text.size())
        return {IntegerStatus::NotInteger, 0};
    // The negative side reaches one further: 2147483648 is accepted after a "-" and refused
    // without it.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (parsed.ec != std::errc() || magnitude > limit)
        return {IntegerStatus::OutOfRange, 0};
    // Negated in 64 bits, as 2147483648 does not fit a positive 32-bit integer.
    return {IntegerStatus::Ok, static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                                                  : static_cast<std::int64_t>(magnitude))};
}

TypedAlfa ParseTypedAlfa(std::string_view text, std::string_view separator)
{
    // Read as extended first, so that "1e39" is known to be a number and is reported as
    // BeyondFloat, not as Unreadable. A tiny value such as "1e-60" rounds to 0 and is Ok.
    const RealConversion<Ext> typed = TextToExtended(text, separator);
    if (typed.status != RealStatus::Ok)
        return {TypedAlfa::Status::Unreadable, 0};
    // Rounded as a store rounds: only what rounds to an infinity is beyond.
    const float value = static_cast<float>(typed.value);
    if (std::isinf(value))
        return {TypedAlfa::Status::BeyondFloat, 0};
    return {TypedAlfa::Status::Ok, value};
}

}  // namespace modalsynth
