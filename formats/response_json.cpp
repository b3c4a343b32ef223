// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/response_json.h"

#include "formats/optional_json.h"

#include <nlohmann/json.hpp>

namespace modalsynth::formats {
namespace {

using nlohmann::json;

// Which of the two explains a failed run: "loop" or "simulation"; null for a
// run that completed, and for a failure that neither explains.
json Cause(analysis::FailureCause cause)
{
    // Without a default label, a compiler that checks enum switches can point at a newly added
    // cause. The causes without an explanation break out to the null below.
    switch (cause) {
    case analysis::FailureCause::UnstableLoop:
        return "loop";
    case analysis::FailureCause::UnstableSimulation:
        return "simulation";
    case analysis::FailureCause::None:
    case analysis::FailureCause::Unknown:
        break;
    }
    return nullptr;
}

json Poles(const std::vector<analysis::Pole>& poles)
{
    // Starts as an array, so a report without poles gives [] and not null. Each pole is an object
    // with named parts, unlike the bare pairs of the stored designs.
    json list = json::array();
    for (const analysis::Pole& pole : poles)
        list.push_back({{"re", pole.re}, {"im", pole.im}});
    return list;
}

}  // namespace

// Also serves the saturated run, so a key changed here changes in both places. Five metrics may be
// absent and then become null; the rest are plain numbers.
json MetricsJson(const analysis::StepMetrics& m)
{
    return {{"rise_time", OptionalJson(m.riseTime)},
            {"settling_time_2", OptionalJson(m.settlingTime2)},
            {"settling_time_5", OptionalJson(m.settlingTime5)},
            {"overshoot_percent", m.overshootPercent},
            {"undershoot_percent", m.undershootPercent},
            {"peak", m.peak},
            {"peak_time", m.peakTime},
            {"final_error", m.finalError},
            {"iae", OptionalJson(m.iae)},
            {"e", OptionalJson(m.e)},
            {"ise", m.ise},
            {"itae", m.itae},
            {"umax", m.umax},
            {"umin", m.umin}};
}

// `more` has to be a JSON object, since the merge throws on any other type; the default is an
// empty one, which adds nothing.
std::string ResponseJson(const analysis::DesignReport& report, const json& more)
{
    json object = {
        {"alfa", report.alfa},
        {"Ke", report.coefficients.Ke},
        {"b2", report.coefficients.b2},
        {"b1", report.coefficients.b1},
        {"completed", report.completed},
        {"end", report.end},
        {"passes", report.passes},
        {"metrics", MetricsJson(report.metrics)},
        {"design_poles", Poles(report.designPoles)},
        {"closed_loop_poles", Poles(report.closedLoopPoles)},
        {"true_degree_of_stability", OptionalJson(report.trueDegreeOfStability)},
        {"stable", report.stable},
        {"stability_boundary_alfa", OptionalJson(report.stabilityBoundaryAlfa)},
        {"euler_spectral_radius", OptionalJson(report.eulerSpectralRadius)},
        {"failure_cause", Cause(report.failureCause)},
    };
    // Merged last, so a key of `more` replaces a report key of the same name. The replacement is
    // whole: a `metrics` object in `more` would not be blended with the one above.
    object.update(more);
    // The library keeps object keys sorted, so the text is in alphabetical order, not the order
    // listed above. It writes a number that is not finite as null.
    return object.dump(2) + "\n";
}

}  // namespace modalsynth::formats
