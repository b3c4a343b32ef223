#include "parameter_reading.h"

#include "float_ops.h"
#include "ini_lookup.h"
#include "number_text.h"
#include "parameter_table.h"

#include <string>

namespace modalsynth {
namespace {

float ReadReal(std::string_view text, const ParameterSpec& spec, std::string_view separator)
{
    const std::string value = FindIniValue(text, spec.section, spec.key).text;
    double number = spec.defaultValue;
    if (!value.empty()) {
        const RealConversion<double> converted = TextToDouble(value, separator);
        if (converted.status == RealStatus::OutOfRange)
            throw EOverflow();
        if (converted.status == RealStatus::Ok)
            number = converted.value;
    }
    return Store(number);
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
            model.*spec.real = ReadReal(snapshot.text, spec, separator);
        else if (spec.integer != nullptr)
            model.*spec.integer = ReadInteger(snapshot.text, spec);
        else
            model.*spec.real = static_cast<float>(ReadInteger(snapshot.text, spec));
    }
    model.dt = Store(Divide(model.part, model.factor));
}

void ReadModelParameters(const std::filesystem::path& file, ModelParameters& model)
{
    ReadModelParameters(ReadParameterSnapshot(file), model);
}

}  // namespace modalsynth
