// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "params/parameter_table.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// A template of lab variants: a parameter file whose values may be ranges
// ("Ku=1..5 step 0.5"; without a step, one of about a hundred values of the
// range: its width's leading decimal place two places finer), or lists
// ("form=binomial|itae", "Ku=1|2|5"). Numbers read with a point or the
// regional separator. Its section [Variants] says what a drawn set may do
// (yes, 1 or true allows it): the keys below.
namespace modalsynth {

// A sweep whose umax never crosses u0.
inline constexpr std::string_view kAllowNoU0CrossingKey = "allow_no_u0_crossing";
// A sweep that diverges or is cut short: the Euler simulation diverging at a
// swept alfa, or a run that does not complete ending the sweep before alfa2.
inline constexpr std::string_view kAllowDivergenceKey = "allow_divergence";

// A decimal number m·10^e, exact.
struct DecimalValue {
    std::int64_t mantissa = 0;
    int exponent = 0;
};

// The number as text that reads the same under every decimal separator:
// digits with an exponent and no separator ("15e-3", "173e-1", "10").
std::string SeparatorFreeText(DecimalValue value);

// A key's values in the template: a number or a list, written out, or a range.
struct TemplateValue {
    struct Range {
        DecimalValue first, step;
        std::uint64_t count = 1;  // first + i·step for i < count
    };
    const ParameterSpec* spec;
    std::vector<std::string> listed;  // a list's values, or the one number or name
    std::optional<Range> range;
    std::uint64_t Count() const { return range ? range->count : listed.size(); }
    std::string Text(std::uint64_t index) const;
};

struct VariantTemplate {
    std::string text;  // the template's text without its [Variants] section
    std::vector<TemplateValue> values;  // the keys of the parameter table it gives, in table order
    bool allowNoU0Crossing = false;
    bool allowDivergence = false;
};

// The template read from its text; the reason, naming the key, when a value
// is neither a number, a range nor a list, a range is empty or holds more
// than a million values, or a choice names none of the key's choices.
struct TemplateReading {
    std::optional<VariantTemplate> read;
    std::string whyNot;
};
TemplateReading ReadVariantTemplate(const std::string& text, std::string_view separator);

// One drawn parameter file: every key of the template with one of its values
// (each drawn uniformly, in table order, from `random`), its reals written
// separator-free, and [Report] variant set to `variant`.
std::string DrawVariant(const VariantTemplate& from, std::mt19937_64& random, const std::string& variant);

}  // namespace modalsynth
