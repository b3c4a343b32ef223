// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_checks.h"

#include "model/coefficients.h"
#include "params/escaped_text.h"
#include "engine/failure_reason.h"
#include "output/exit_error.h"
#include "params/number_text.h"
#include "params/parameter_warnings.h"
#include "model/pole_pattern.h"
#include "params/shortest_text.h"

#include <exception>
#include <iostream>

namespace modalsynth::cli {


void WarnAboutRunLength(const ModelParameters& model)
{
    if (model.tfinite > 0)
        return;
    std::cerr << "Предупреждение: tfinite=" << ShortestText(model.tfinite)
              << " — время моделирования не больше 0, ни один расчет не делает ни шага, и e=0 ничего не значит\n";
}

bool AcceptDesignAlfa(float alfa, const std::string& typed)
{
    if (alfa > 0)
        return true;
    std::cerr << "alfa должна быть больше 0 (дано " << EscapedText(typed, 60) << ")\n";
    return false;
}

void RefuseUnreadValues(const ParameterSnapshot& snapshot)
{
    std::string keys;
    for (const UnreadValue& unread : FindUnreadValues(snapshot, DecimalSeparator()))
        keys += (keys.empty() ? "" : ", ") + ("[" + std::string(unread.spec->section) + "] " +
                                              std::string(unread.spec->key));
    if (!keys.empty())
        throw ExitError(kExitError, "--strict: в файле «" + EscapedText(snapshot.file.string()) +
                                        "» не прочитаны значения: " + keys);
}

void StopOnParameterFault(const ModelParameters& model, float firstAlfa, const std::filesystem::path& file)
{
    try {
        Coefficients coefficients;
        ComputeCoefficientsInto(model, firstAlfa, coefficients);
    } catch (...) {
        const std::exception_ptr fault = std::current_exception();
        std::cerr << "Ни одна alfa не рассчитана: коэффициенты регулятора при alfa=" << ShortestText(firstAlfa)
                  << " не вычисляются (" << FailureReason(fault) << ") при a2=" << ShortestText(model.a2)
                  << ", a1=" << ShortestText(model.a1) << ", Ku=" << ShortestText(model.Ku)
                  << ", распределение полюсов "
                  << kPoleFormNames[static_cast<std::size_t>(model.form)] << " (файл «" << EscapedText(file.string())
                  << "»)\n";
        std::rethrow_exception(fault);
    }
}

}  // namespace modalsynth::cli
