#include "synthesis_engine.h"

#include "coefficients.h"
#include "float_ops.h"
#include "ini_lookup.h"
#include "number_text.h"
#include "step_response.h"

namespace modalsynth {
namespace {

constexpr double kDefaultReal = 0.1;
constexpr std::int32_t kDefaultInteger = 10;

}  // namespace

SynthesisEngine::SynthesisEngine(std::filesystem::path parameterFile, LogSink& log)
    : parameterFile_(std::move(parameterFile)), log_(log)
{
}

void SynthesisEngine::PrintLine(std::string_view format, std::initializer_list<LogValue> values)
{
    log_.AppendLine(FormatLine(format, values));
}

float SynthesisEngine::ReadReal(std::string_view section, std::string_view key,
                                std::string_view separator) const
{
    const std::string text = LookupIniValue(parameterFile_, section, key);
    double value = kDefaultReal;
    if (!text.empty()) {
        const RealConversion<double> converted = TextToDouble(text, separator);
        if (converted.status == RealStatus::OutOfRange)
            throw EOverflow();
        if (converted.status == RealStatus::Ok)
            value = converted.value;
    }
    return Store(value);
}

std::int32_t SynthesisEngine::ReadInteger(std::string_view section, std::string_view key) const
{
    return TextToInteger(LookupIniValue(parameterFile_, section, key)).value_or(kDefaultInteger);
}

void SynthesisEngine::LoadParameters()
{
    const std::string separator = DecimalSeparator();
    x1 = ReadReal("Data", "x1", separator);
    f0 = ReadReal("Data", "f0", separator);
    Ku = ReadReal("Data", "Ku", separator);
    Kf = ReadReal("Data", "Kf", separator);
    part = ReadReal("Data", "part", separator);
    u0 = ReadReal("Data", "u0", separator);
    a2 = ReadReal("L1P", "a2", separator);
    a1 = ReadReal("L1P", "a1", separator);
    alfa1 = ReadReal("alfa", "alfa1", separator);
    alfa2 = ReadReal("alfa", "alfa2", separator);
    alfastep = ReadReal("alfa", "alfastep", separator);
    factor = ReadInteger("Model", "factor");
    tfinite = static_cast<float>(ReadInteger("Model", "tfinite"));
    dt = Store(Divide(part, factor));

    PrintLine("Расчет будет выполнен для следующих исходных данных:");
    PrintLine("x1=%.3f f0=%.3f Ku=%.3f Kf=%.3f part=%.3f u0=%.3f a2=%.3f a1=%.3f",
              {x1, f0, Ku, Kf, part, u0, a2, a1});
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

void SynthesisEngine::CoefficientCommand(std::string_view typedAlfa, MessageSink& messages)
{
    LoadParameters();
    const RealConversion<long double> typed = TextToExtended(typedAlfa, DecimalSeparator());
    if (typed.status != RealStatus::Ok) {
        messages.ShowMessage(kNeedAlfaMessage);
        return;
    }
    alfa = Store(typed.value);
    ComputeCoefficients(alfa);
    PrintLine("Для степени устойчивости alfa=%.5f Ke=%.5f b2=%.5f b1=%.5f", {alfa, Ke, b2, b1});
}

}  // namespace modalsynth
