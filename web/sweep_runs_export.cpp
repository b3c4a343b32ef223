// SPDX-License-Identifier: GPL-3.0-or-later
// A sweep over the page's workers: each computes its share of the sweep's
// runs (modalsynth_sweep_runs), and the worker that runs the sweep command
// takes them all (modalsynth_hand_over_runs), so its outputs are those of
// one worker computing every run. The runs travel as lines of text: first
//   model FIELD...
// the parameters they were computed on, then a line per run
//   index kind alfa e umax [message]
// with the floats as the hexadecimal digits of their bits and the kind F
// (finished), D (diverged), or the fault: O overflow, Z division by zero,
// I invalid operation, E another of the tool's faults with its message.
#include "analysis/swept_alfas.h"
#include "cli/handed_over_runs.h"
#include "model/bit_cast.h"
#include "model/exceptions.h"
#include "model/run_outcome.h"
#include "model/sweep_step.h"
#include "params/parameter_reading.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace {

using namespace modalsynth;

std::string returned;

std::string Hex(float value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(BitCast<std::uint32_t>(value)));
    return text;
}

float FromHex(const std::string& text)
{
    return BitCast<float>(static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)));
}

// The parameters' fields as the model line gives them, after the two integers.
constexpr float ModelParameters::*kRealFields[] = {
    &ModelParameters::x1,    &ModelParameters::f0,    &ModelParameters::Ku,       &ModelParameters::Kf,
    &ModelParameters::part,  &ModelParameters::u0,    &ModelParameters::a2,       &ModelParameters::a1,
    &ModelParameters::alfa1, &ModelParameters::alfa2, &ModelParameters::alfastep, &ModelParameters::tfinite,
    &ModelParameters::dt,    &ModelParameters::c2,    &ModelParameters::c1,
};

std::string ModelLine(const ModelParameters& model)
{
    std::string line = "model " + std::to_string(model.factor) + ' ' + std::to_string(static_cast<int>(model.form));
    for (float ModelParameters::*field : kRealFields)
        line += ' ' + Hex(model.*field);
    return line;
}

std::optional<ModelParameters> ModelFromLine(const std::string& line)
{
    std::istringstream fields(line);
    std::string word;
    ModelParameters model;
    int form = 0;
    if (!(fields >> word >> model.factor >> form) || word != "model")
        return std::nullopt;
    model.form = static_cast<PoleForm>(form);
    for (float ModelParameters::*field : kRealFields) {
        if (!(fields >> word))
            return std::nullopt;
        model.*field = FromHex(word);
    }
    return model;
}

// The fault's kind and message, or nothing for a failure that does not
// travel (the sweep's worker then computes the run itself).
std::optional<std::string> FaultText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EOverflow&) {
        return "O";
    } catch (const EZeroDivide&) {
        return "Z";
    } catch (const EInvalidOp&) {
        return "I";
    } catch (const Exception& fault) {
        const std::string message = fault.what();
        if (typeid(fault) == typeid(Exception) && message.find('\n') == std::string::npos)
            return "E " + message;
    } catch (...) {
    }
    return std::nullopt;
}

std::exception_ptr Fault(char kind, const std::string& message)
{
    switch (kind) {
    case 'O': return std::make_exception_ptr(EOverflow());
    case 'Z': return std::make_exception_ptr(EZeroDivide());
    case 'I': return std::make_exception_ptr(EInvalidOp());
    default: return std::make_exception_ptr(Exception(message));
    }
}

}  // namespace

// The runs number first, first + stride, ... (at most `count`) of the sweep
// on the parameter file at `path`, one line each, then "end" when the
// schedule ends among them or one of them ends the sweep (it diverged,
// failed, or its umax passed the sweep's bound), else "more". Nothing but
// "end" when the file cannot be read: the sweep command reports why.
extern "C" EMSCRIPTEN_KEEPALIVE const char* modalsynth_sweep_runs(const char* path, int first, int stride, int count)
{
    std::ostringstream lines;
    bool ends = true;
    try {
        if (first < 0 || stride < 1 || count < 1)
            throw std::invalid_argument("no run asked for");
        ModelParameters model;
        ReadModelParameters(std::filesystem::path(path), model);
        lines << ModelLine(model) << '\n';
        const auto last = static_cast<std::size_t>(first) + static_cast<std::size_t>(stride) * (count - 1);
        const std::vector<float> alfas = analysis::SweptAlfas(model, last + 1);
        ends = alfas.size() <= last;
        for (std::size_t index = first; index <= last && index < alfas.size(); index += stride) {
            const RunOutcome outcome = ComputeRunOutcome(model, alfas[index], {});
            const bool finished = outcome.kind == RunOutcome::Kind::Finished;
            ends = ends || !finished || outcome.result.umax > kSweepControlStopBound;
            std::string kind = finished ? "F" : outcome.kind == RunOutcome::Kind::Diverged ? "D" : "";
            if (outcome.kind == RunOutcome::Kind::Failed)
                kind = FaultText(outcome.error).value_or("");
            if (kind.empty())
                continue;
            lines << index << ' ' << kind.substr(0, 1) << ' ' << Hex(outcome.alfa) << ' ' << Hex(outcome.result.e) << ' '
                  << Hex(outcome.result.umax) << kind.substr(1) << '\n';
        }
    } catch (const std::exception&) {
        ends = true;
    }
    lines << (ends ? "end" : "more") << '\n';
    returned = lines.str();
    return returned.c_str();
}

// Hands the runs (lines as modalsynth_sweep_runs gives them, from any number
// of its calls on one parameter text) to the next command; nothing when
// their model lines disagree.
extern "C" EMSCRIPTEN_KEEPALIVE void modalsynth_hand_over_runs(const char* text)
{
    auto runs = std::make_shared<ProvidedRuns>();
    std::optional<ModelParameters> model;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("model ")) {
            const std::optional<ModelParameters> computedOn = ModelFromLine(line);
            if (!computedOn || (model && !(*model == *computedOn)))
                return;
            model = computedOn;
            continue;
        }
        std::istringstream fields(line);
        std::size_t index = 0;
        std::string kind, alfa, e, umax;
        if (!(fields >> index >> kind >> alfa >> e >> umax) || kind.size() != 1)
            continue;  // "end", "more"
        std::string message;
        std::getline(fields >> std::ws, message);
        RunOutcome outcome;
        outcome.alfa = FromHex(alfa);
        outcome.result = {FromHex(e), FromHex(umax)};
        outcome.kind = kind == "F"   ? RunOutcome::Kind::Finished
                       : kind == "D" ? RunOutcome::Kind::Diverged
                                     : RunOutcome::Kind::Failed;
        if (outcome.kind == RunOutcome::Kind::Failed)
            outcome.error = Fault(kind[0], message);
        runs->byIndex.emplace(index, std::move(outcome));
    }
    if (!model)
        return;
    runs->model = *model;
    cli::HandOverRuns(std::move(runs));
}
