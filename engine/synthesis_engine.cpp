#include "synthesis_engine.h"

#include "coefficients.h"
#include "float_ops.h"
#include "ini_lookup.h"
#include "number_text.h"
#include "parameter_table.h"
#include "step_response.h"

#include <vector>

namespace modalsynth {
SynthesisEngine::SynthesisEngine(std::filesystem::path parameterFile, LogSink& log)
    : parameterFile_(std::move(parameterFile)), log_(log)
{
}

void SynthesisEngine::PrintLine(std::string_view format, std::initializer_list<LogValue> values)
{
    log_.AppendLine(FormatLine(format, values));
}

float SynthesisEngine::ReadReal(const ParameterSpec& spec, std::string_view separator) const
{
    const std::string text = LookupIniValue(parameterFile_, spec.section, spec.key);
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

std::int32_t SynthesisEngine::ReadInteger(const ParameterSpec& spec) const
{
    return TextToInteger(LookupIniValue(parameterFile_, spec.section, spec.key))
        .value_or(static_cast<std::int32_t>(spec.defaultValue));
}

void SynthesisEngine::LoadParameters()
{
    const std::string separator = DecimalSeparator();
    ModelParameters& model = *this;
    for (const ParameterSpec& spec : kParameterTable) {
        if (spec.kind == ParameterSpec::Kind::Real)
            model.*spec.real = ReadReal(spec, separator);
        else if (spec.integer != nullptr)
            model.*spec.integer = ReadInteger(spec);
        else
            model.*spec.real = static_cast<float>(ReadInteger(spec));
    }
    dt = Store(Divide(part, factor));

    // The plant data: "x1=%.3f f0=%.3f ... a1=%.3f" over the echoed keys.
    std::string plantFormat;
    std::vector<LogValue> plantValues;
    for (const ParameterSpec& spec : kParameterTable) {
        if (!spec.echoed)
            continue;
        plantFormat += (plantFormat.empty() ? "" : " ") + std::string(spec.key) + "=%.3f";
        plantValues.emplace_back(static_cast<double>(model.*spec.real));
    }
    PrintLine("Расчет будет выполнен для следующих исходных данных:");
    log_.AppendLine(FormatLine(plantFormat, plantValues));
    PrintLine("Параметры интегрирования:");
    PrintLine("Кратность dt=%i dt=%.4f сек tfinite=%.2f сек", {factor, dt, tfinite});
}

void SynthesisEngine::ComputeCoefficients(float degree)
{
    ComputeCoefficientsInto(*this, degree, *this);
}

bool SynthesisEngine::SimulateResponse(float degree, ResponseResult& result)
{
    ComputeCoefficients(degree);
    return RunStepResponse(*this, *this, result);
}

bool SynthesisEngine::TakeTypedAlfa(std::string_view typedAlfa, MessageSink& messages)
{
    const RealConversion<long double> typed = TextToExtended(typedAlfa, DecimalSeparator());
    if (typed.status != RealStatus::Ok) {
        messages.ShowMessage(kNeedAlfaMessage);
        return false;
    }
    alfa = Store(typed.value);
    return true;
}

void SynthesisEngine::CoefficientCommand(std::string_view typedAlfa, MessageSink& messages)
{
    LoadParameters();
    if (!TakeTypedAlfa(typedAlfa, messages))
        return;
    ComputeCoefficients(alfa);
    PrintLine("Для степени устойчивости alfa=%.5f Ke=%.5f b2=%.5f b1=%.5f", {alfa, Ke, b2, b1});
}

}  // namespace modalsynth
