// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/values_identity.h"

#include "params/parameter_reading.h"
#include "params/parameter_table.h"
#include "params/sha256.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace modalsynth {
namespace {

// Every float is a finite binary fraction, so its decimal expansion ends:
// 112 significant digits hold the longest (the smallest denormal's), and the
// zeros after the last digit are dropped.
std::string ExactDecimal(float value)
{
    char digits[160];
    const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                       std::chars_format::scientific, 112);
    std::string text(digits, written.ptr);
    const std::size_t exponent = text.find('e');
    std::size_t end = exponent;
    while (end > 0 && text[end - 1] == '0')
        --end;
    if (end > 0 && text[end - 1] == '.')
        --end;
    return text.substr(0, end) + text.substr(exponent);
}

// Whether the value is the key's default (a real as its stored 32-bit value).
bool IsDefault(const ParameterSpec& spec, const ModelValue& value)
{
    if (const auto* real = std::get_if<float>(&value))
        return *real == static_cast<float>(spec.defaultValue);
    if (const auto* integer = std::get_if<std::int32_t>(&value))
        return *integer == static_cast<std::int32_t>(spec.defaultValue);
    return static_cast<double>(std::get<PoleForm>(value)) == spec.defaultValue;
}

std::string ValueText(const ParameterSpec& spec, const ModelValue& value)
{
    if (const auto* real = std::get_if<float>(&value))
        return ExactDecimal(*real);
    if (const auto* integer = std::get_if<std::int32_t>(&value))
        return std::to_string(*integer);
    return std::string(spec.choices[static_cast<std::size_t>(std::get<PoleForm>(value))]);
}

}  // namespace

std::string CanonicalValuesText(const ModelParameters& model)
{
    std::string text;
    for (const ParameterSpec& spec : kParameterTable) {
        const ModelValue value = ValueInModel(spec, model);
        // A key that may be absent counts only when it is not its default, so
        // that a key added to the table later leaves the files without it
        // (and their identities) as they were.
        if (std::holds_alternative<std::monostate>(value) || (spec.optional && IsDefault(spec, value)))
            continue;
        text += "[" + std::string(spec.section) + "] " + std::string(spec.key) + "=" + ValueText(spec, value) + "\n";
    }
    return text;
}

std::string ValuesSha256(const ParameterSnapshot& snapshot)
{
    ModelParameters model;
    ReadModelParameters(snapshot, model);
    return Sha256Hex(CanonicalValuesText(model));
}

}  // namespace modalsynth
