// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/available_cores.h"
#include "engine/engine_interfaces.h"
#include "params/log_format.h"
#include "model/model_state.h"
#include "params/parameter_snapshot.h"
#include "params/parameter_table.h"
#include "model/provided_runs.h"
#include "model/run_ahead.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace modalsynth {

inline const std::string kNeedAlfaMessage = "Надо указать степень устойчивости";
inline const std::string kNoOptimumMessage =
    "Оптимальная степень устойчивости не найдена: нет ни одного успешного расчета";
inline const std::string kNoAdvanceMessage =
    "Шаг alfastep не увеличивает alfa: перебор остановлен";
inline const std::string kUserStopMessage = "Перебор остановлен пользователем";

// The synthesis engine: the model parameters, the coefficients and the current
// degree of stability, and the two commands of the tool. One object serves one
// front end; its state starts at 0 and persists between commands. Only its
// commands change the parameters and the coefficients.
class SynthesisEngine {
public:
    SynthesisEngine(std::filesystem::path parameterFile, LogSink& log);

    // The parameters of the last load.
    const ModelParameters& Parameters() const { return model_; }
    // The coefficients of the last computation.
    const Coefficients& Controller() const { return coefficients_; }

    // The current degree of stability: the typed one or the sweep's running one.
    float alfa = 0;

    // The optimum the last sweep chose, with its error; empty before a sweep,
    // and after one that found none or stopped on a fault.
    struct Optimum {
        float alfa;
        float e;
    };
    std::optional<Optimum> sweepOptimum;

    // Worker threads that compute a sweep's runs ahead, one per core this
    // process may run on by default; 0 computes every run on the calling thread
    // (always so where threads cannot be started).
    unsigned sweepWorkers = kThreadsAvailable ? AvailableCores() : 0;

    // Runs of the next sweeps computed elsewhere (the browser page's other
    // workers): a sweep on the parameters they were computed on takes each
    // run they hold instead of computing it, and computes the others.
    std::shared_ptr<const ProvidedRuns> providedRuns;

    // The pole pattern the commands use instead of the file's (its c2 and c1
    // stay, for the custom form); empty: the file's.
    std::optional<PoleForm> formOverride;

    // The text the commands take instead of reading the file, so that several
    // engines of one command share its one read; empty: each load reads the file.
    std::shared_ptr<const ParameterSnapshot> givenText;

    // Reads the parameter file anew, once, and echoes the parameters into the log.
    void LoadParameters();
    // Given the text LoadParameters has read, before it takes the values
    // (the command line warns from it about values it does not read).
    std::function<void(const ParameterSnapshot&)> onParameterText;
    // The parameter file the commands read from now on.
    void SetParameterFile(std::filesystem::path file) { parameterFile_ = std::move(file); }
    const std::filesystem::path& ParameterFile() const { return parameterFile_; }

    // Sets Ke, b2 and b1 for the degree of stability.
    void ComputeCoefficients(float degree);

    // One step-response run for the degree of stability; computes the
    // coefficients first, so they hold its values afterwards.
    bool SimulateResponse(float degree, ResponseResult& result);

    // Takes the typed degree of stability into alfa; for a text that is not a
    // number, shows the message instead and says false (alfa unchanged).
    bool TakeTypedAlfa(std::string_view typedAlfa, MessageSink& messages);

    // The coefficient command: the coefficients for the typed degree of
    // stability. Says whether it printed them (not when it showed the message).
    bool CoefficientCommand(std::string_view typedAlfa, MessageSink& messages);

    // The sweep over alfa1..alfa2, plotted on the chart, and the choice of the
    // optimal degree of stability. Passes a checkpoint of `events` after each
    // alfa and while it waits for one; a stop requested meanwhile ends the
    // loop as its other stops do.
    void SweepCommand(ChartSink& chart, EventPump& events);

private:
    RunOutcome::Kind CommitRun(RunAhead& ahead, ResponseResult& result, EventPump& events);
    RunOutcome::Kind ProvidedOrSimulatedRun(const ProvidedRuns* provided, std::size_t index, ResponseResult& result);
    RunOutcome::Kind CommitOutcome(const RunOutcome& outcome, ResponseResult& result);
    void PrintLine(std::string_view format, std::initializer_list<LogValue> values = {});

    ModelParameters model_;
    Coefficients coefficients_;
    std::filesystem::path parameterFile_;
    LogSink& log_;
};

}  // namespace modalsynth
