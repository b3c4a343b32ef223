// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/analyses_json.h"

#include "formats/optional_json.h"
#include "formats/response_json.h"

namespace modalsynth::formats {

using nlohmann::json;

// Writes the single margins beside the full crossover lists. All ten keys are present for every
// loop; a margin that does not exist becomes null under its key instead of dropping out.
json MarginsJson(const analysis::LoopMargins& margins)
{
    // Made as arrays from the start, so a loop without crossovers gives [], where a default json
    // value would give null.
    json phaseCrossovers = json::array(), gainCrossovers = json::array();
    for (const analysis::PhaseCrossover& c : margins.phaseCrossovers)
        phaseCrossovers.push_back({{"frequency", c.frequency}, {"gain_margin", c.gainMargin}});
    for (const analysis::GainCrossover& c : margins.gainCrossovers)
        gainCrossovers.push_back({{"frequency", c.frequency}, {"phase_margin_deg", c.phaseMarginDeg}});
    // Each of these holds a margin together with its frequency, so a missing one nulls all its
    // keys at once: three for the gain margin, two for the phase margin.
    const auto& gm = margins.gainMargin;
    const auto& pm = margins.phaseMargin;
    // Both arms of a choice are wrapped in json because the conditional operator needs one common
    // type. The margin is read, and turned into decibels, only on the arm where it exists.
    return {{"gain_margin", gm ? json(gm->gainMargin) : json(nullptr)},
            {"gain_margin_db", gm ? json(analysis::GainMarginDb(gm->gainMargin)) : json(nullptr)},
            {"phase_crossover_frequency", gm ? json(gm->frequency) : json(nullptr)},
            {"phase_margin_deg", pm ? json(pm->phaseMarginDeg) : json(nullptr)},
            {"gain_crossover_frequency", pm ? json(pm->frequency) : json(nullptr)},
            {"delay_margin", OptionalJson(margins.delayMargin)},
            {"sensitivity_peak", margins.sensitivityPeak},
            {"sensitivity_peak_frequency", margins.sensitivityPeakFrequency},
            {"phase_crossovers", phaseCrossovers},
            {"gain_crossovers", gainCrossovers}};
}

// The clipped run's metrics go through MetricsJson, so they carry the same keys as those of the
// design's own response and can be compared key by key.
json SaturatedJson(const analysis::ClippedReport& report)
{
    return {{"limit", report.limit},
            {"completed", report.run.completed},
            {"end", report.run.end},
            {"passes", report.run.passes},
            {"metrics", MetricsJson(report.run.metrics)},
            {"first_clip_time", OptionalJson(report.firstClipTime)},
            {"settled", report.settled},
            {"oscillates", report.oscillates}};
}

json SpreadJson(const analysis::SpreadReport& report)
{
    // The return type is spelled out because a braced list gives the lambda nothing to deduce. The
    // plant is written even when the value is null.
    auto worst = [](const analysis::SpreadWorst& w) -> json {
        return {{"value", OptionalJson(w.value)}, {"a2", w.plant.a2}, {"a1", w.plant.a1}, {"Ku", w.plant.Ku},
                {"part", w.plant.part}};
    };
    return {{"percent", report.options.percent},
            {"samples", report.options.samples},
            {"seed", report.options.seed},
            {"stable_share", report.stableShare},
            {"failed_runs",
             {{"total", report.failures.Total()},
              {"euler_diverges", report.failures.eulerDiverges},
              {"bound_passed", report.failures.boundPassed},
              {"fault", report.failures.fault}}},
            {"worst",
             {{"overshoot_percent", worst(report.overshootPercent)},
              {"settling_time_5", worst(report.settlingTime5)},
              {"umax", worst(report.umax)},
              {"e", worst(report.e)},
              {"true_degree_of_stability", worst(report.trueDegreeOfStability)}}}};
}

}  // namespace modalsynth::formats
