// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_checks.h"

#include "model/coefficients.h"
#include "params/escaped_text.h"
#include "engine/failure_reason.h"
#include "output/exit_error.h"
#include "params/number_text.h"
#include "params/values_not_from_file.h"
#include "model/pole_pattern.h"
#include "params/shortest_text.h"

#include <exception>
#include <map>
#include <iostream>

namespace modalsynth::cli {


// Guards that commands run around their main work, each ending differently on a bad input. The run
// length check only warns and lets the command go on; the alfa check returns false and leaves the
// exit to its caller; the other two throw. RefuseValuesNotFromFile works from the snapshot of the
// file's text, while StopOnParameterFault needs the parsed model and tries one real coefficient
// calculation on it.
void WarnAboutRunLength(const ModelParameters& model)
{
    if (model.tfinite > 0)
        return;
    std::cerr << "Предупреждение: tfinite=" << ShortestText(model.tfinite)
              << " — время моделирования не больше 0, ни один расчет не делает ни шага, и e=0 ничего не значит\n";
}

bool AcceptDesignAlfa(float alfa, const std::string& typed)
{
    // Written as a test for what is accepted, so a NaN, which compares false with 0, is refused
    // along with 0 and negatives.
    if (alfa > 0)
        return true;
    std::cerr << "alfa должна быть больше 0 (дано " << EscapedText(typed, 60) << ")\n";
    return false;
}

void RefuseValuesNotFromFile(const ParameterSnapshot& snapshot, const std::string& linePrefix)
{
    using Kind = NotFromFile::Kind;
    // Holds the names by kind; a kind gets its entry only when an item of it turns up, so an empty
    // map means nothing to refuse.
    std::map<Kind, std::string> listed;
    for (const NotFromFile& item : ValuesNotFromFile(snapshot, DecimalSeparator())) {
        // An unread value's line is among the warnings already written.
        if (item.kind != Kind::Unread)
            std::cerr << linePrefix << item.line << '\n';
        // Unread values are collected too, though no line is written for them here, so they alone
        // are enough to cause the error.
        std::string& names = listed[item.kind];
        names += (names.empty() ? "" : ", ") + item.what;
    }
    if (listed.empty())
        return;
    // One line for each kind, the values not read last.
    const std::string head = "--strict: в файле «" + EscapedText(snapshot.file.string()) + "» ";
    // The order of kinds in the message comes from this list, not from the map's own order. A kind
    // without items gives no line, and line breaks go only between lines.
    std::string message;
    for (const auto& [kind, words] : {std::pair(Kind::Absent, "нет значений: "), std::pair(Kind::Skipped, "пропущены строки: "),
                                      std::pair(Kind::Unread, "не прочитаны значения: ")})
        if (listed.contains(kind))
            message += (message.empty() ? "" : "\n") + head + words + listed[kind];
    throw ExitError(kExitError, message);
}

void StopOnParameterFault(const ModelParameters& model, float firstAlfa, const std::filesystem::path& file)
{
    // The coefficients are thrown away; only whether the calculation throws matters.
    try {
        Coefficients coefficients;
        ComputeCoefficientsInto(model, firstAlfa, coefficients);
    } catch (...) {
        // The pointer keeps the exception alive while its reason is written, and lets it go on
        // afterwards with its own type.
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
