// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/parameter_text.h"

#include "params/number_text.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>

namespace modalsynth {
namespace {

// Judges and converts value texts by the kind of their key, keeping no state: the caller passes
// the decimal separator each time. UnreadableReason applies the reading rules, and EditorProblem
// puts stricter checks around it, for blank text before and for the float range after. Reals are
// tried under the given separator and then under the other one, which tells a wrong separator from
// a text that is no number; InRegionalFormat repairs just that case.
std::string_view OtherSeparator(std::string_view separator) { return separator == "," ? "." : ","; }

// A number too large for a double still counts as a real here, so that it is not reported as no
// number at all; EditorProblem reports its range.
bool ReadsAsReal(std::string_view text, std::string_view separator)
{
    return TextToDouble(text, separator).status != RealStatus::NotNumber;
}

std::string ChoiceList(const ParameterSpec& spec)
{
    std::string list;
    for (const std::string_view name : spec.choices)
        list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::size_t> ChoiceIndex(const ParameterSpec& spec, std::string_view text)
{
    for (std::size_t i = 0; i < spec.choices.size(); ++i) {
        const std::string_view name = spec.choices[i];
        // The sizes are compared first so that std::equal cannot run past the end of the text.
        // Only the text is lowered, so a name in the table must be in lower case to be found.
        if (name.size() == text.size() &&
            std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) { return a == LowerAscii(b); }))
            return i;
    }
    return std::nullopt;
}

std::string DefaultText(const ParameterSpec& spec, std::string_view separator)
{
    // For a choice the default is an index into its names: 0 gives the first.
    if (spec.kind == ParameterSpec::Kind::Choice)
        return std::string(spec.choices[static_cast<std::size_t>(spec.defaultValue)]);
    if (spec.kind == ParameterSpec::Kind::Text)
        return std::string();
    return RegionalText(spec.defaultValue, separator);
}

std::optional<std::string> UnreadableReason(const ParameterSpec& spec, std::string_view text,
                                            std::string_view separator)
{
    if (text.empty() || spec.kind == ParameterSpec::Kind::Text)
        return std::nullopt;
    if (spec.kind == ParameterSpec::Kind::Choice) {
        if (ChoiceIndex(spec, text))
            return std::nullopt;
        return "неизвестное значение, допустимы: " + ChoiceList(spec);
    }
    const std::string_view other = OtherSeparator(separator);
    if (spec.kind == ParameterSpec::Kind::Integer) {
        const IntegerStatus status = ConvertInteger(text).status;
        if (status == IntegerStatus::Ok)
            return std::nullopt;
        if (status == IntegerStatus::OutOfRange)
            return "целое число вне диапазона от -2147483648 до 2147483647";
        // Both separators are tried, so 12.5 and 12,5 alike are called fractions, whatever the
        // regional setting.
        if (ReadsAsReal(text, separator) || ReadsAsReal(text, other))
            return "целый параметр, а записано дробное число";
        return "не целое число";
    }
    if (ReadsAsReal(text, separator))
        return std::nullopt;
    if (ReadsAsReal(text, other))
        return "десятичный разделитель «" + std::string(other) + "», а по региональным настройкам нужен «" +
               std::string(separator) + "»";
    return "не число";
}

std::optional<std::string> EditorProblem(const ParameterSpec& spec, std::string_view text,
                                         std::string_view separator)
{
    if (spec.kind == ParameterSpec::Kind::Text)
        return text.find_first_of("\r\n") == std::string_view::npos ? std::nullopt
                                                                     : std::optional<std::string>("текст в несколько строк");
    // This has to come before UnreadableReason, which accepts an empty text because a missing
    // value takes the default.
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return "пустое значение";
    if (std::optional<std::string> reason = UnreadableReason(spec, text, separator))
        return reason;
    if (spec.kind == ParameterSpec::Kind::Real) {
        const RealConversion<double> value = TextToDouble(text, separator);
        // The text may fit a double and still not the float that stores it: 1e39 is above FLT_MAX,
        // about 3.4e38. The absolute value covers negative numbers too.
        if (value.status == RealStatus::OutOfRange || std::fabs(value.value) > FLT_MAX)
            return "число вне диапазона 32-битного числа с плавающей точкой";
    }
    return std::nullopt;
}

std::optional<std::string> InRegionalFormat(const ParameterSpec& spec, std::string_view text,
                                            std::string_view separator)
{
    if (spec.kind != ParameterSpec::Kind::Real || ReadsAsReal(text, separator))
        return std::nullopt;
    const std::string_view other = OtherSeparator(separator);
    if (!ReadsAsReal(text, other))
        return std::nullopt;
    std::string rewritten(text);
    // Reading only under the other separator means that the text contains it, so find has a match:
    // under a comma, 0.5 becomes 0,5.
    rewritten.replace(rewritten.find(other), other.size(), separator);
    return rewritten;
}

std::string RegionalText(double value, std::string_view separator)
{
    char buffer[64];
    // This to_chars form writes the shortest text that reads back as the same double, with a point
    // in any locale; 64 characters are ample for it.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (const std::size_t point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, separator);
    return text;
}

}  // namespace modalsynth
