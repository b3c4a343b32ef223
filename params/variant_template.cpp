// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/variant_template.h"

#include "params/escaped_text.h"
#include "params/ini_lookup.h"
#include "params/ini_syntax.h"
#include "params/ini_update.h"
#include "params/number_text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace modalsynth {
namespace {

// Reads a template in which a key may hold a list "a|b" or a range "A..B step S", and draws
// concrete parameter files from it. ReadVariantTemplate takes the permissions from [Variants],
// removes that section and turns each written value into a TemplateValue; the first bad one ends
// the reading with a reason. DrawVariant then picks one index per value and writes the chosen
// texts into the remaining file text. Numbers are kept as an integer mantissa and a power of ten,
// so range steps add up without rounding. This constant caps how many values one range may have.
constexpr std::uint64_t kMostRangeValues = 1000000;
// Mantissas stay below this, so that a sum of two and a product by a count fit.
constexpr std::int64_t kMantissaBound = 1000000000000000LL;  // 10^15


// A number written with the regional separator or a point, as an exact decimal.
std::optional<DecimalValue> ReadDecimal(std::string_view text, std::string_view separator)
{
    // The regional separator is tried first; a number written with a point is accepted as well.
    std::optional<std::string> canonical = CanonicalDecimal(text, separator);
    if (!canonical)
        canonical = CanonicalDecimal(text, ".");
    if (!canonical)
        return std::nullopt;
    std::string_view rest = *canonical;
    const bool negative = rest.starts_with('-');
    if (negative)
        rest.remove_prefix(1);
    DecimalValue value;
    bool afterPoint = false;
    while (!rest.empty() && rest.front() != 'e') {
        if (rest.front() == '.') {
            // Zeros before the point are dropped, but those after it must lower the exponent: 0.05
            // goes through mantissa 0 at exponent -1 to 5 at exponent -2.
            afterPoint = true;
        } else if (value.mantissa != 0 || rest.front() != '0' || afterPoint) {
            // Tested before each multiplication, so 16 significant digits pass and a 17th is
            // refused, well within 64 bits.
            if (value.mantissa >= kMantissaBound)
                return std::nullopt;
            value.mantissa = value.mantissa * 10 + (rest.front() - '0');
            value.exponent -= afterPoint ? 1 : 0;
        }
        rest.remove_prefix(1);
    }
    if (!rest.empty()) {
        rest.remove_prefix(1);
        // std::from_chars does not accept a leading plus sign.
        if (rest.starts_with('+'))
            rest.remove_prefix(1);
        int exponent = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), exponent);
        if (error != std::errc() || end != rest.data() + rest.size() || exponent < -400 || exponent > 400)
            return std::nullopt;
        value.exponent += exponent;
    }
    // Trailing zeros move into the exponent: 1.50 becomes 15 at -1, and 2.0 becomes 2 at 0. After
    // this a negative exponent means exactly that the number is not whole, which the integer
    // checks rely on.
    while (value.mantissa != 0 && value.mantissa % 10 == 0) {
        value.mantissa /= 10;
        ++value.exponent;
    }
    // Without this, 0.00 would keep exponent -2 and fail as an integer.
    if (value.mantissa == 0)
        value.exponent = 0;
    value.mantissa = negative ? -value.mantissa : value.mantissa;
    return value;
}

// The value at a smaller exponent, or nothing when its mantissa would grow too large.
std::optional<std::int64_t> MantissaAt(DecimalValue value, int exponent)
{
    // The exponent asked for must not be above the value's own, or the mantissa comes back
    // unscaled. For example, 15 at exponent -1 gives 1500 at -3.
    std::int64_t mantissa = value.mantissa;
    for (int e = value.exponent; e > exponent; --e) {
        if (mantissa > kMantissaBound || mantissa < -kMantissaBound)
            return std::nullopt;
        mantissa *= 10;
    }
    return mantissa;
}

// Expects a number above zero: 250 gives 3.
int DigitCount(std::int64_t positive)
{
    int digits = 1;
    while (positive >= 10) {
        positive /= 10;
        ++digits;
    }
    return digits;
}

// "A..B" or "A..B step S".
std::optional<TemplateValue::Range> ReadRange(std::string_view text, std::string_view separator, bool integer,
                                              std::string& whyNot)
{
    // The caller has already found ".." in the text, so `dots` is a valid position here.
    const std::size_t dots = text.find("..");
    const std::size_t stepAt = text.find(" step ");
    const std::optional<DecimalValue> low = ReadDecimal(text.substr(0, dots), separator);
    const std::optional<DecimalValue> high =
        ReadDecimal(text.substr(dots + 2, stepAt == std::string_view::npos ? std::string_view::npos : stepAt - dots - 2),
                    separator);
    std::optional<DecimalValue> step;
    if (stepAt != std::string_view::npos && !(step = ReadDecimal(text.substr(stepAt + 6), separator))) {
        whyNot = "шаг диапазона не число";
        return std::nullopt;
    }
    if (!low || !high) {
        whyNot = "границы диапазона не числа";
        return std::nullopt;
    }
    // Both bounds are brought to the finer exponent so that their mantissas compare as plain
    // integers: 0.5..2 becomes 5 and 20 at -1.
    const int bounds = std::min(low->exponent, high->exponent);
    const std::optional<std::int64_t> lowAtBounds = MantissaAt(*low, bounds), highAtBounds = MantissaAt(*high, bounds);
    if (!lowAtBounds || !highAtBounds || *highAtBounds < *lowAtBounds) {
        whyNot = !lowAtBounds || !highAtBounds ? "в границах диапазона слишком много знаков"
                                               : "диапазон пуст: начало больше конца";
        return std::nullopt;
    }
    // For 0.5..2 the width is 15 at exponent -1, two digits, so the step exponent is -1 + 2 - 3 =
    // -2: steps of 0.01 and 151 values. Equal bounds have no width and give a single value. For an
    // integer key the exponent is raised to at least 0, so 10..20 goes by 1.
    if (!step) {
        // The width's leading decimal place, two places finer.
        int stepExponent = *highAtBounds > *lowAtBounds ? bounds + DigitCount(*highAtBounds - *lowAtBounds) - 3 : bounds;
        step = DecimalValue{1, integer ? std::max(stepExponent, 0) : stepExponent};
    }
    if (integer && (low->exponent < 0 || high->exponent < 0 || step->exponent < 0)) {
        whyNot = "значения должны быть целыми";
        return std::nullopt;
    }
    // The step may be finer than the bounds, so all three are scaled again to one common exponent.
    const int exponent = std::min(bounds, step->exponent);
    const std::optional<std::int64_t> lowAt = MantissaAt(*low, exponent), highAt = MantissaAt(*high, exponent),
                                      stepAtExponent = MantissaAt(*step, exponent);
    if (!lowAt || !highAt || !stepAtExponent || *stepAtExponent <= 0) {
        whyNot = !stepAtExponent || *stepAtExponent > 0 ? "в диапазоне слишком много знаков"
                                                        : "шаг диапазона должен быть больше 0";
        return std::nullopt;
    }
    // The division rounds down, so the upper bound is included only when the step lands on it:
    // 0..10 step 3 gives 0, 3, 6 and 9, a count of 4.
    const std::uint64_t count = static_cast<std::uint64_t>((*highAt - *lowAt) / *stepAtExponent) + 1;
    if (count > kMostRangeValues) {
        whyNot = "в диапазоне больше миллиона значений";
        return std::nullopt;
    }
    return TemplateValue::Range{{*lowAt, exponent}, {*stepAtExponent, exponent}, count};
}

// The template's value of one key: the reason when it is not one.
std::optional<TemplateValue> ReadTemplateValue(const ParameterSpec& spec, std::string_view text,
                                               std::string_view separator, std::string& whyNot)
{
    TemplateValue value{&spec, {}, std::nullopt};
    const bool integer = spec.kind == ParameterSpec::Kind::Integer;
    if (spec.kind == ParameterSpec::Kind::Choice) {
        std::size_t start = 0;
        // The condition is <= so that the empty item after a final "|" is examined too and not
        // silently dropped. Without a further bar, `bar` is the text's end and the next `start`
        // lies past it, which ends the loop.
        while (start <= text.size()) {
            const std::size_t bar = std::min(text.find('|', start), text.size());
            const std::string name(ini::Trim(text.substr(start, bar - start)));
            if (std::find(spec.choices.begin(), spec.choices.end(), name) == spec.choices.end()) {
                whyNot = "«" + EscapedText(name, 60) + "» — не одно из допустимых значений";
                return std::nullopt;
            }
            value.listed.push_back(name);
            start = bar + 1;
        }
        return value;
    }
    // The range test comes before the split at "|", so a range cannot be one item of a list.
    if (text.find("..") != std::string_view::npos) {
        value.range = ReadRange(text, separator, integer, whyNot);
        return value.range ? std::optional(value) : std::nullopt;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t bar = std::min(text.find('|', start), text.size());
        const std::string_view item = text.substr(start, bar - start);
        const std::optional<DecimalValue> number = ReadDecimal(item, separator);
        if (!number || (integer && number->exponent < 0)) {
            whyNot = "«" + EscapedText(std::string(ini::Trim(item)), 60) + "» — не " + (integer ? "целое " : "") + "число";
            return std::nullopt;
        }
        // Numbers are stored in a form without any decimal separator, so a drawn text does not
        // depend on the regional setting. Repeated items stay in the list as often as they are
        // written.
        value.listed.push_back(SeparatorFreeText(*number));
        start = bar + 1;
    }
    return value;
}

// The text without the lines of its [Variants] section.
std::string WithoutVariantsSection(const std::string& text)
{
    bool inside = false;
    std::size_t start = ini::ContentStart(text);
    std::string kept(text.substr(0, start));
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The line keeps its line end, so what remains is copied byte for byte.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + start, end - start);
        const ini::Line kind = ini::Classify(line.substr(0, line.find_first_of("\r\n")));
        // Only a closed header switches sections; an unclosed one inside [Variants] is removed
        // with the rest. Every section of that name is dropped, not just the first.
        if (kind.kind == ini::Line::Kind::Header && kind.closedHeader)
            inside = ini::SameName(kind.name, "Variants");
        if (!inside)
            kept += line;
        start = end;
    }
    return kept;
}

// A missing key gives an empty text and so counts as not allowed; the three words are matched
// exactly, in lower case.
bool Allowed(const std::string& text, std::string_view key)
{
    const std::string value(ini::Trim(FindIniValue(text, "Variants", key).text));
    return value == "yes" || value == "1" || value == "true";
}

// A uniform index below `count`, the same for a seed on every platform.
std::uint64_t UniformIndex(std::mt19937_64& random, std::uint64_t count)
{
    // The limit is a multiple of `count`; draws at or above it are repeated, since a bare
    // remainder would favour small indexes. With count 10 the limit is the largest 64-bit value
    // less 5. `count` must not be 0.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % count;
    std::uint64_t drawn = random();
    while (drawn >= limit)
        drawn = random();
    return drawn % count;
}

}  // namespace

// Range values arrive with trailing zeros, so they are reduced first. 25 at exponent 1 gives
// "250", 15 at -1 gives "15e-1" and 3 at 7 gives "3e7": fractions use the exponent form, so no
// point is ever written.
std::string SeparatorFreeText(DecimalValue value)
{
    while (value.mantissa != 0 && value.mantissa % 10 == 0) {
        value.mantissa /= 10;
        ++value.exponent;
    }
    std::string text = std::to_string(value.mantissa);
    if (value.mantissa == 0 || value.exponent == 0)
        return text;
    if (value.exponent > 0 && value.exponent <= 6)
        return text + std::string(static_cast<std::size_t>(value.exponent), '0');
    return text + "e" + std::to_string(value.exponent);
}

// The first value and the step share one exponent, so this is integer arithmetic. In 0.5..2 with
// step 0.01, index 100 gives 50 + 100 = 150 at -2, written "15e-1".
std::string TemplateValue::Text(std::uint64_t index) const
{
    if (!range)
        return listed[index];
    return SeparatorFreeText({range->first.mantissa + static_cast<std::int64_t>(index) * range->step.mantissa,
                              range->first.exponent});
}

TemplateReading ReadVariantTemplate(const std::string& text, std::string_view separator)
{
    VariantTemplate read;
    // The permissions must be read from the original text, because `read.text` no longer has the
    // [Variants] section.
    read.allowNoU0Crossing = Allowed(text, kAllowNoU0CrossingKey);
    read.allowDivergence = Allowed(text, kAllowDivergenceKey);
    read.text = WithoutVariantsSection(text);
    for (const ParameterSpec& spec : kParameterTable) {
        if (spec.kind == ParameterSpec::Kind::Text)
            continue;
        const IniValue found = FindIniValue(read.text, spec.section, spec.key);
        const std::string_view written = ini::Trim(found.text);
        // An absent or empty key gets no TemplateValue, so DrawVariant leaves it as the template
        // has it.
        if (written.empty())
            continue;
        std::string whyNot;
        std::optional<TemplateValue> value = ReadTemplateValue(spec, written, separator, whyNot);
        if (!value)
            return {std::nullopt, "[" + std::string(spec.section) + "] " + std::string(spec.key) + "=" +
                                      EscapedText(std::string(written), 60) + ": " + whyNot};
        read.values.push_back(std::move(*value));
    }
    return {std::move(read), {}};
}

std::string DrawVariant(const VariantTemplate& from, std::mt19937_64& random, const std::string& variant)
{
    std::vector<IniChange> changes;
    // Values are drawn in table order from one generator, and even a single-valued key uses up a
    // draw, so adding or removing a key changes what later keys get for the same seed.
    for (const TemplateValue& value : from.values)
        changes.push_back({value.spec->section, value.spec->key, value.Text(UniformIndex(random, value.Count()))});
    changes.push_back({"Report", "variant", variant});
    return UpdateIniText(from.text, changes);
}

}  // namespace modalsynth
