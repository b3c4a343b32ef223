/*
 * Turns a finished sweep into JSON text by joining three sources: the chart's recorded points, the
 * checks' list of swept alfas with their spectral radii, and the optimum held by the engine. The
 * list of swept alfas sets the number of points, and the other series are matched to it by index.
 * Missing values are written as null, so each point has the same keys.
 */
#include "sweep_json.h"

#include "optional_json.h"

namespace modalsynth::cli {
namespace {

using nlohmann::json;

// Series 0 is the error and series 1 the largest control value, as in kSweepErrorSeries and
// kSweepControlSeries. The references are into the chart, which must not change while the list is
// built.
json Points(const ChartRecorder& chart, const analysis::SweepChecks& checks)
{
    const std::vector<ChartPoint>& errors = chart.Series(0);
    const std::vector<ChartPoint>& controls = chart.Series(1);
    const std::vector<std::optional<double>>& radii = checks.euler.radii;
    json list = json::array();
    for (std::size_t i = 0; i < checks.sweptAlfas.size(); ++i) {
        // The chart's points are a prefix of the swept alfas, so an index past its end means a run
        // without a result. With 5 swept alfas and 3 recorded points, i = 0 to 2 are completed and
        // i = 3 and 4 get null for e and umax.
        const bool completed = i < errors.size() && i < controls.size();
        list.push_back({{"alfa", checks.sweptAlfas[i]},
                        {"e", completed ? json(errors[i].y) : json(nullptr)},
                        {"umax", completed ? json(controls[i].y) : json(nullptr)},
                        {"completed", completed},
                        {"euler_spectral_radius", i < radii.size() ? OptionalJson(radii[i]) : json(nullptr)}});
    }
    return list;
}

// The alfa comes from the sweep's optimum but Ke, b2 and b1 from the engine's current controller,
// so the two describe one design only while the controller is still the one the sweep left.
json Optimum(const SynthesisEngine& engine)
{
    if (!engine.sweepOptimum)
        return nullptr;
    const Coefficients& controller = engine.Controller();
    return {{"alfa", engine.sweepOptimum->alfa}, {"Ke", controller.Ke}, {"b2", controller.b2}, {"b1", controller.b1}};
}

}  // namespace

std::string SweepJson(const ChartRecorder& chart, const SynthesisEngine& engine,
                      const analysis::SweepChecks& checks, const json& more)
{
    // nlohmann::json sorts object keys by name, so the order written here does not show in the
    // output.
    json object = {
        {"points", Points(chart, checks)},
        {"optimum", Optimum(engine)},
        {"u0_limit_alfa", OptionalJson(checks.u0LimitAlfa)},
        {"euler_divergence_alfa", OptionalJson(checks.euler.divergenceAlfa)},
    };
    // A key in `more` that is already present replaces the value above. `more` must be a JSON
    // object, since update throws for other types.
    object.update(more);
    // Two-space indentation; dump throws if a string taken from `more` is not valid UTF-8.
    return object.dump(2) + "\n";
}

}  // namespace modalsynth::cli
