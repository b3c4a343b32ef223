// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/exceptions.h"
#include "model/run_ahead.h"
#include "model/sweep_step.h"
#include "engine/synthesis_engine.h"

#include <cmath>
#include <optional>

namespace modalsynth {
namespace {

constexpr float kErrorStart = 1e13f;  // 9999999827968, the float nearest to 1e13

}  // namespace

// Takes the run for alfa from the workers and commits it. A run the user
// stopped while waiting never happened.
RunOutcome::Kind SynthesisEngine::CommitRun(RunAhead& ahead, ResponseResult& result, EventPump& events)
{
    const RunOutcome outcome = ahead.Take(alfa, [&events] {
        events.Waiting();
        return !events.StopRequested();
    });
    if (outcome.kind == RunOutcome::Kind::Stopped)
        return outcome.kind;
    return CommitOutcome(outcome, result);
}

// Replays on this engine what SimulateResponse would have done for alfa:
// the coefficients of alfa, then the run's outcome or its fault.
RunOutcome::Kind SynthesisEngine::CommitOutcome(const RunOutcome& outcome, ResponseResult& result)
{
    ComputeCoefficients(alfa);
    if (outcome.kind == RunOutcome::Kind::Failed)
        std::rethrow_exception(outcome.error);
    result = outcome.result;
    return outcome.kind;
}

// The run at `index` of the schedule: provided when it is (for this very
// alfa, finished, diverged or failed), else simulated here.
RunOutcome::Kind SynthesisEngine::ProvidedOrSimulatedRun(const ProvidedRuns* provided, std::size_t index,
                                                         ResponseResult& result)
{
    if (provided) {
        const auto found = provided->byIndex.find(index);
        if (found != provided->byIndex.end() && found->second.alfa == alfa &&
            found->second.kind != RunOutcome::Kind::Stopped)
            return CommitOutcome(found->second, result);
    }
    return SimulateResponse(alfa, result) ? RunOutcome::Kind::Finished : RunOutcome::Kind::Diverged;
}

void SynthesisEngine::SweepCommand(ChartSink& chart, EventPump& events)
{
    sweepOptimum.reset();
    LoadParameters();
    chart.ClearSeries(kSweepErrorSeries);
    chart.ClearSeries(kSweepControlSeries);
    chart.ClearSeries(kSweepLimitSeries);

    bool limitArmed = true;
    float eMin = kErrorStart;
    std::optional<float> alfaMin;  // unset until a run sets the minimum
    float alfaU = 0;
    float eU = 0;

    PrintLine("Выполняю расчет...");
    // With workers the runs are computed ahead while this thread commits their
    // results in alfa order and keeps passing checkpoints.
    const ModelParameters& model = model_;
    const ProvidedRuns* provided = providedRuns && providedRuns->model == model ? providedRuns.get() : nullptr;
    std::optional<RunAhead> ahead;
    if (sweepWorkers > 0 && !provided)
        ahead.emplace(model, sweepWorkers);
    std::size_t runIndex = 0;
    alfa = model.alfa1;
    while (alfa < model.alfa2) {
        ResponseResult run;
        const RunOutcome::Kind outcome =
            ahead ? CommitRun(*ahead, run, events) : ProvidedOrSimulatedRun(provided, runIndex++, run);
        if (outcome == RunOutcome::Kind::Stopped) {
            PrintLine(kUserStopMessage);
            break;
        }
        if (outcome == RunOutcome::Kind::Diverged)
            break;
        if (run.e < eMin) {
            eMin = run.e;
            alfaMin = alfa;
        }
        if (run.umax > model.u0 && limitArmed) {
            alfaU = alfa;
            eU = run.e;
            limitArmed = false;
            PrintLine("При alfa=%.3f max(u)=%.3f стал больше чем u0=%.3f", {alfa, run.umax, model.u0});
            PrintLine("Также при alfa=%.3f e=%.3f", {alfa, run.e});
        }
        chart.AddPoint(kSweepErrorSeries, alfa, run.e, kColourBlue);
        chart.AddPoint(kSweepControlSeries, alfa, run.umax, kColourGreen);
        chart.AddPoint(kSweepLimitSeries, alfa, model.u0, kColourRed);
        events.Checkpoint();
        if (events.StopRequested()) {
            PrintLine(kUserStopMessage);
            break;
        }
        if (run.umax > kSweepControlStopBound)
            break;
        const float next = NextSweepAlfa(alfa, model.alfastep);
        if (std::isinf(next))
            throw EOverflow();
        if (!(next > alfa)) {
            PrintLine(kNoAdvanceMessage);
            break;
        }
        alfa = next;
    }
    ahead.reset();  // cancels the runs computed past the stop

    if (!alfaMin) {
        PrintLine(kNoOptimumMessage);
        return;
    }
    if (limitArmed)
        alfaU = *alfaMin;
    PrintLine("Минимум e=%.5f достигнут при alfa=%.3f", {eMin, *alfaMin});
    PrintLine("Результаты синтеза:");
    if (*alfaMin > alfaU) {
        PrintLine("alfa**=%.3f < alfa*=%.3f, значит aопт=%.3f", {alfaU, *alfaMin, alfaU});
        alfaMin = alfaU;
        eMin = eU;
    } else {
        PrintLine("alfa**=%.3f > alfa*=%.3f, значит alfaопт=%.3f", {alfaU, *alfaMin, *alfaMin});
    }
    PrintLine("Минимально возможная ошибка e(%.3f)=%.5f", {*alfaMin, eMin});
    ComputeCoefficients(*alfaMin);
    sweepOptimum = Optimum{*alfaMin, eMin};
    PrintLine("Для оптимальной степени устойчивости alfaопт=%.5f Ke=%.5f b2=%.10f b1=%.10f",
              {*alfaMin, coefficients_.Ke, coefficients_.b2, coefficients_.b1});
}

}  // namespace modalsynth
