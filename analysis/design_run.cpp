// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/design_run.h"

#include "model/step_response_passes.h"

namespace modalsynth::analysis {
namespace {

// Hands each completed pass to the metrics and the sink as a row.
class RowObserver {
public:
    // Keeps references to both arguments, so they must outlive the observer. A null sink drops the
    // rows, while the metrics still receive them.
    RowObserver(MetricsAccumulator& metrics, TrajectorySink* sink) : metrics_(metrics), sink_(sink) {}

    // The row at t = 0 comes before any pass and is not counted, so a run of n passes yields n + 1
    // rows.
    void Start() { Report({0, 0, 0, 0}); }
    void Pass(float t, float y, float z2, float u, float E)
    {
        Report({t, y, z2, u});
        lastE = E;
        ++passes;
    }

    std::int64_t passes = 0;
    float lastE = 0;

private:
    void Report(const TrajectoryRow& row)
    {
        metrics_.Add(row);
        if (sink_ != nullptr)
            sink_->Row(row);
    }
    MetricsAccumulator& metrics_;
    TrajectorySink* sink_;
};

}  // namespace

RunRecord RunDesign(const ModelParameters& model, const Coefficients& coefficients, TrajectorySink* trajectory,
                    std::stop_token cancel, std::optional<float> clipLimit)
{
    RunRecord run;
    MetricsAccumulator metrics(model.dt);
    RowObserver rows(metrics, trajectory);
    rows.Start();
    try {
        ResponseResult result{};
        run.completed = clipLimit ? RunStepResponsePasses(model, coefficients, result, cancel, rows,
                                                          ClippingActuator{*clipLimit})
                                  : RunStepResponsePasses(model, coefficients, result, cancel, rows);
        run.end = run.completed ? kEndTfinite : kEndDiverged;
        run.metrics = metrics.Metrics();
        // Before this branch the metrics rest on the reported rows alone. A diverged run stops
        // there, because e and the last E count only for a run that reached the end.
        if (run.completed) {
            run.metrics.iae = rows.lastE;
            run.metrics.e = result.e;
        }
    } catch (const RunCancelled&) {
        // Must stand before the general handler, or a cancellation could be recorded as a fault
        // instead of reaching the caller.
        throw;
    } catch (const std::exception& fault) {
        // When the passes themselves throw, run.completed keeps its initial false, and the metrics
        // cover the rows reported up to the fault.
        run.end = fault.what();
        run.fault = std::current_exception();
        run.metrics = metrics.Metrics();
    }
    run.passes = rows.passes;
    return run;
}

}  // namespace modalsynth::analysis
