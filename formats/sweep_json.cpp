// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/sweep_json.h"

#include "formats/optional_json.h"

namespace modalsynth::formats {
namespace {

using nlohmann::json;

// Turns a finished sweep into indented JSON text. SweepJson gathers the chart's series, the
// engine's optimum and the check results into one object, with helpers for the nested parts.
// Series 0 supplies e and series 1 umax, matched to the swept alfas by index alone, so the chart
// must still hold this same sweep.
json Points(const ChartRecorder& chart, const analysis::SweepChecks& checks)
{
    const std::vector<ChartPoint>& errors = chart.Series(0);
    const std::vector<ChartPoint>& controls = chart.Series(1);
    const std::vector<std::optional<double>>& radii = checks.euler.radii;
    // An explicit array, so that a sweep without alfas gives [] and not null.
    json list = json::array();
    for (std::size_t i = 0; i < checks.sweptAlfas.size(); ++i) {
        // With 5 swept alfas and 3 points in both series, entries 0 to 2 are completed and entries
        // 3 and 4 get null values.
        const bool completed = i < errors.size() && i < controls.size();
        list.push_back({{"alfa", checks.sweptAlfas[i]},
                        {"e", completed ? json(errors[i].y) : json(nullptr)},
                        {"umax", completed ? json(controls[i].y) : json(nullptr)},
                        {"completed", completed},
                        {"euler_spectral_radius", i < radii.size() ? OptionalJson(radii[i]) : json(nullptr)}});
    }
    return list;
}

// Only alfa comes from sweepOptimum; the coefficients are the engine's current ones, so they must
// still be those computed for that alfa.
json Optimum(const SynthesisEngine& engine)
{
    if (!engine.sweepOptimum)
        return nullptr;
    const Coefficients& controller = engine.Controller();
    return {{"alfa", engine.sweepOptimum->alfa}, {"Ke", controller.Ke}, {"b2", controller.b2}, {"b1", controller.b1}};
}

json PointJson(const std::optional<analysis::SweptPoint>& point)
{
    if (!point)
        return nullptr;
    return {{"alfa", point->alfa}, {"e", point->e}, {"umax", point->umax}};
}

json FailedRunJson(const std::optional<analysis::FailedRun>& run)
{
    if (!run)
        return nullptr;
    // An empty fault text is written as null.
    return {{"alfa", run->alfa}, {"cause", analysis::FailureCauseKey(*run)}, {"fault", run->fault.empty() ? json(nullptr) : json(run->fault)}};
}

}  // namespace

std::string SweepJson(const ChartRecorder& chart, const SynthesisEngine& engine,
                      const analysis::SweepChecks& checks, const analysis::SweepSummary& summary,
                      const std::optional<analysis::FailedRun>& failedRun,
                      const std::optional<analysis::CutShort>& cutShort, const json& more)
{
    json object = {
        {"points", Points(chart, checks)},
        {"optimum", Optimum(engine)},
        {"u0_limit_alfa", OptionalJson(checks.u0LimitAlfa)},
        {"euler_divergence_alfa", OptionalJson(checks.euler.divergenceAlfa)},
        {"admissible", PointJson(summary.admissible)},
        {"optimum_umax", summary.optimum ? json(summary.optimum->umax) : json(nullptr)},
        {"optimum_exceeds_u0", summary.optimumBeyondU0},
        {"u0_exceeded", summary.firstBeyond.has_value()},
        {"failed_run", FailedRunJson(failedRun)},
        {"e_minimum_at_range_end", analysis::MinimumAtRangeEnd(engine.Parameters(), summary)},
    };
    // Only a sweep cut short has the key: other sweeps' files stay as they were.
    if (cutShort)
        object["cut_short"] = {{"alfa", cutShort->alfa}, {"reason", cutShort->reason}};
    // update overwrites keys that already exist: a "points" in `more` would replace the list built
    // above.
    object.update(more);
    return object.dump(2) + "\n";
}

}  // namespace modalsynth::formats
