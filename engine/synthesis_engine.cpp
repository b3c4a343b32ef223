// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/synthesis_engine.h"

#include "model/coefficients.h"
#include "model/pole_pattern.h"
#include "model/float_ops.h"
#include "params/number_text.h"
#include "params/parameter_reading.h"
#include "params/parameter_table.h"
#include "model/step_response.h"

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

void SynthesisEngine::LoadParameters()
{
    // One read of the file per command: every key, the echo and the command
    // line's warnings come from this one text.
    const ParameterSnapshot snapshot = givenText ? *givenText : ReadParameterSnapshot(parameterFile_);
    if (onParameterText)
        onParameterText(snapshot);
    ReadModelParameters(snapshot, model_);
    if (formOverride)
        model_.form = *formOverride;
    const ModelParameters& model = model_;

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
    PrintLine("Кратность dt=%i dt=%.4f сек tfinite=%.2f сек", {model.factor, model.dt, model.tfinite});
    // A pattern other than the triple pole says so, once, after the echo.
    if (model.form != PoleForm::Binomial) {
        const PatternShape shape = DesignShape(model);
        PrintLine("Распределение полюсов: " + std::string(kPoleFormNames[static_cast<std::size_t>(model.form)]) +
                      " (s³ + c2·ω·s² + c1·ω²·s + ω³, c2 = %.4f, c1 = %.4f); alfa — степень устойчивости",
                  {shape.c2, shape.c1});
    }
}

void SynthesisEngine::ComputeCoefficients(float degree)
{
    ComputeCoefficientsInto(model_, degree, coefficients_);
}

bool SynthesisEngine::SimulateResponse(float degree, ResponseResult& result)
{
    ComputeCoefficients(degree);
    return RunStepResponse(model_, coefficients_, result);
}

bool SynthesisEngine::TakeTypedAlfa(std::string_view typedAlfa, MessageSink& messages)
{
    const TypedAlfa typed = ParseTypedAlfa(typedAlfa, DecimalSeparator());
    if (typed.status == TypedAlfa::Status::Unreadable) {
        messages.ShowMessage(kNeedAlfaMessage);
        return false;
    }
    // A number beyond the float range overflows where it is stored into alfa.
    if (typed.status == TypedAlfa::Status::BeyondFloat)
        throw EOverflow();
    alfa = typed.value;
    return true;
}

bool SynthesisEngine::CoefficientCommand(std::string_view typedAlfa, MessageSink& messages)
{
    LoadParameters();
    if (!TakeTypedAlfa(typedAlfa, messages))
        return false;
    ComputeCoefficients(alfa);
    PrintLine("Для степени устойчивости alfa=%.5f Ke=%.5f b2=%.5f b1=%.5f", {alfa, coefficients_.Ke, coefficients_.b2, coefficients_.b1});
    return true;
}

}  // namespace modalsynth
