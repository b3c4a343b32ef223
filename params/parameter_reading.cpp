// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/parameter_reading.h"

#include "model/float_ops.h"
#include "params/ini_lookup.h"
#include "params/number_text.h"
#include "params/parameter_table.h"
#include "params/parameter_text.h"
#include "model/pole_pattern.h"
#include "params/escaped_text.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace modalsynth {
namespace {

// The real value of the key as a double, before it is stored: the default
// for a missing or unreadable value; nothing when it is beyond the range of
// a double.
std::optional<double> RealValue(std::string_view text, const ParameterSpec& spec, std::string_view separator)
{
    const std::string value = FindIniValue(text, spec.section, spec.key).text;
    if (!value.empty()) {
        const RealConversion<double> converted = TextToDouble(value, separator);
        if (converted.status == RealStatus::OutOfRange)
            return std::nullopt;
        if (converted.status == RealStatus::Ok)
            return converted.value;
    }
    return spec.defaultValue;
}

float ReadReal(std::string_view text, const ParameterSpec& spec, std::string_view separator)
{
    const std::optional<double> number = RealValue(text, spec, separator);
    if (!number)
        throw EOverflow();
    return Store(*number);
}

template <typename T>
T ReadChoice(std::string_view text, const ParameterSpec& spec)
{
    const std::optional<std::size_t> index = ChoiceIndex(spec, FindIniValue(text, spec.section, spec.key).text);
    return static_cast<T>(index.value_or(static_cast<std::size_t>(spec.defaultValue)));
}

// The row of a [Design] key.
const ParameterSpec& DesignSpec(std::string_view key)
{
    for (const ParameterSpec& spec : kParameterTable)
        if (spec.section == "Design" && spec.key == key)
            return spec;
    throw std::logic_error("no [Design] row for the key");
}

// The float a real value is stored as; beyond the float range, infinite.
float AsStored(const std::optional<double>& value)
{
    return value ? static_cast<float>(*value) : std::numeric_limits<float>::infinity();
}

// c2 and c1 count only for the custom pattern: with any other form they keep
// their defaults whatever the file holds, so a value there cannot stop a
// command. The form is read before them (table order).
bool IsRead(const ParameterSpec& spec, PoleForm form)
{
    return !(spec.section == "Design" && spec.kind == ParameterSpec::Kind::Real) || form == PoleForm::Custom;
}

std::int32_t ReadInteger(std::string_view text, const ParameterSpec& spec)
{
    return TextToInteger(FindIniValue(text, spec.section, spec.key).text)
        .value_or(static_cast<std::int32_t>(spec.defaultValue));
}

}  // namespace

void ReadModelParameters(const ParameterSnapshot& snapshot, ModelParameters& model)
{
    const std::string separator = DecimalSeparator();
    for (const ParameterSpec& spec : kParameterTable) {
        if (spec.kind == ParameterSpec::Kind::Real)
            model.*spec.real = IsRead(spec, model.form) ? ReadReal(snapshot.text, spec, separator)
                                                        : static_cast<float>(spec.defaultValue);
        else if (spec.kind == ParameterSpec::Kind::Choice)
            model.*spec.choice = ReadChoice<PoleForm>(snapshot.text, spec);
        else if (spec.kind == ParameterSpec::Kind::Text)
            continue;  // the report's identity, not the model's
        else if (spec.integer != nullptr)
            model.*spec.integer = ReadInteger(snapshot.text, spec);
        else
            model.*spec.real = static_cast<float>(ReadInteger(snapshot.text, spec));
    }
    if (model.form == PoleForm::Custom && UnstableShapeReason(model.c2, model.c1))
        model.form = PoleForm::Binomial;
    model.dt = Store(Divide(model.part, model.factor));
}

std::optional<std::string> CustomShapeProblem(const ParameterSnapshot& snapshot, std::string_view separator)
{
    if (ReadChoice<PoleForm>(snapshot.text, DesignSpec("form")) != PoleForm::Custom)
        return std::nullopt;
    const std::optional<double> c2 = RealValue(snapshot.text, DesignSpec("c2"), separator);
    const std::optional<double> c1 = RealValue(snapshot.text, DesignSpec("c1"), separator);
    // A value beyond the float range stops the read (BeyondFloatProblem says
    // so); the default form is not taken then.
    if (std::isinf(AsStored(c2)) || std::isinf(AsStored(c1)))
        return std::nullopt;
    const std::optional<std::string> reason = UnstableShapeReason(AsStored(c2), AsStored(c1));
    if (!reason)
        return std::nullopt;
    if (!c2 || !c1)
        return *reason;
    return *reason + " (c2 = " + RegionalText(*c2, separator) + ", c1 = " + RegionalText(*c1, separator) + ")";
}

std::optional<std::string> BeyondFloatProblem(const ParameterSnapshot& snapshot, std::string_view separator)
{
    const PoleForm form = ReadChoice<PoleForm>(snapshot.text, DesignSpec("form"));
    for (const ParameterSpec& spec : kParameterTable) {
        if (spec.kind != ParameterSpec::Kind::Real || !IsRead(spec, form))
            continue;
        if (!std::isinf(AsStored(RealValue(snapshot.text, spec, separator))))
            continue;
        std::string line = "Ошибка: [" + std::string(spec.section) + "] " + std::string(spec.key) + "=" +
                           EscapedText(FindIniValue(snapshot.text, spec.section, spec.key).text, 60) +
                           " в файле «" + EscapedText(snapshot.file.string()) +
                           "» вне диапазона 32-битного числа (по модулю до 3.4028235e38)";
        if (spec.section == "Design")
            line += ": пользовательское распределение полюсов (form=custom) не задается";
        return line + "; расчет остановлен";
    }
    return std::nullopt;
}

void ReadModelParameters(const std::filesystem::path& file, ModelParameters& model)
{
    ReadModelParameters(ReadParameterSnapshot(file), model);
}

}  // namespace modalsynth
