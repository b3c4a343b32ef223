// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/log_format.h"

#include <charconv>
#include <stdexcept>

namespace modalsynth {
namespace {

bool IsUtf8Continuation(char c)
{
    // Continuation bytes have the form 10xxxxxx; other bytes start a character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Cuts a UTF-8 text after its first maxCharacters characters.
void CutToCharacters(std::string& text, std::size_t maxCharacters)
{
    // The cut falls on the lead byte of the first character too many, so no character is split.
    // With a limit of 2, "aéb" is cut at byte 3 and leaves "aé".
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsUtf8Continuation(text[i]))
            continue;
        if (characters == maxCharacters) {
            text.resize(i);
            return;
        }
        ++characters;
    }
}

void AppendFixed(std::string& out, double value, int decimals)
{
    // Enough for the integer digits of any double plus 20 decimals.
    char buffer[400];
    // The largest double has 309 integer digits; with a sign, the point and 20 decimals that makes
    // 331 characters, so the error code needs no check as long as the caller keeps decimals at 20
    // or below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

void AppendInteger(std::string& out, std::int32_t value)
{
    // The longest value, -2147483648, takes 11 characters.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

[[noreturn]] void BadFormat(std::string_view format)
{
    throw std::logic_error("log format does not match its values: " + std::string(format));
}

}  // namespace

std::string FormatLine(std::string_view format, std::span<const LogValue> values)
{
    std::string out;
    auto next = values.begin();
    // Values are used up in the order of their conversions; running out of them is a format error.
    auto takeValue = [&]() -> const LogValue& {
        if (next == values.end())
            BadFormat(format);
        return *next++;
    };

    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        const std::string_view conversion = format.substr(i + 1);
        if (conversion.starts_with('i')) {
            const LogValue& value = takeValue();
            if (!value.IsInteger())
                BadFormat(format);
            AppendInteger(out, value.Integer());
            // i stands on the "%", so this moves it to the "i" and the loop's own step goes past
            // it.
            i += 1;
        } else if (conversion.starts_with('.')) {
            int decimals = 0;
            const auto parsed = std::from_chars(conversion.data() + 1, conversion.data() + conversion.size(), decimals);
            // The end test must come before the dereference, since a format such as "%.3" leaves
            // parsed.ptr just past the text. "%.f" fails earlier, having no digits.
            if (parsed.ec != std::errc() || decimals > 20 || parsed.ptr == conversion.data() + conversion.size()
                || *parsed.ptr != 'f')
                BadFormat(format);
            const LogValue& value = takeValue();
            if (value.IsInteger())
                BadFormat(format);
            AppendFixed(out, value.Real(), decimals);
            // For "%.3f" parsed.ptr is 2 bytes into ".3f", so i advances by 3 and lands on the
            // "f".
            i += static_cast<std::size_t>(parsed.ptr - conversion.data()) + 1;
        } else {
            // This also takes "%%" and a "%" at the end of the format: there is no way to write a
            // literal percent sign.
            BadFormat(format);
        }
    }
    // Values left over are as much an error as missing ones.
    if (next != values.end())
        BadFormat(format);

    // Cutting comes last, so conversions beyond the limit are still checked against their values.
    CutToCharacters(out, kMaxLineCharacters);
    return out;
}

std::string FormatLine(std::string_view format, std::initializer_list<LogValue> values)
{
    // The list's array lives until the caller's full expression ends, which covers this call.
    return FormatLine(format, std::span<const LogValue>(values.begin(), values.size()));
}

}  // namespace modalsynth
