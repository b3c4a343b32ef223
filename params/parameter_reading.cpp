#include "parameter_reading.h"

#include "float_ops.h"
#include "ini_lookup.h"
#include "number_text.h"
#include "parameter_table.h"

#include <string>

namespace modalsynth {
namespace {

float ReadReal(const std::filesystem::path& file, const ParameterSpec& spec, std::string_view separator)
{
    const std::string text = LookupIniValue(file, spec.section, spec.key);
    double value = spec.defaultValue;
    if (!text.empty()) {
        const RealConversion<double> converted = TextToDouble(text, separator);
        if (converted.status == RealStatus::OutOfRange)
            throw EOverflow();
        if (converted.status == RealStatus::Ok)
            value = converted.value;
    }
    return Store(value);
}

std::int32_t ReadInteger(const std::filesystem::path& file, const ParameterSpec& spec)
{
    return TextToInteger(LookupIniValue(file, spec.section, spec.key))
        .value_or(static_cast<std::int32_t>(spec.defaultValue));
}

}  // namespace

void ReadModelParameters(const std::filesystem::path& file, ModelParameters& model)
{
    const std::string separator = DecimalSeparator();
    for (const ParameterSpec& spec : kParameterTable) {
        if (spec.kind == ParameterSpec::Kind::Real)
            model.*spec.real = ReadReal(file, spec, separator);
        else if (spec.integer != nullptr)
            model.*spec.integer = ReadInteger(file, spec);
        else
            model.*spec.real = static_cast<float>(ReadInteger(file, spec));
    }
    model.dt = Store(Divide(model.part, model.factor));
}

}  // namespace modalsynth
