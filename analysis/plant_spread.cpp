// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/plant_spread.h"

#include "analysis/closed_loop_poles.h"
#include "model/coefficients.h"
#include "model/exceptions.h"

#include <algorithm>
#include <random>

namespace modalsynth::analysis {
namespace {

// Runs one fixed controller against many perturbed plants and reduces the runs to a report.
// AnalyseSpread takes the plants from SpreadPlants, then in parallel simulates each one, finds its
// poles and Euler radius, and classifies it with FailureOf. Each run is written through its own
// index and each worker has its own row buffer and envelope, so this code takes no lock. Once the
// threads are done, the envelopes are merged and the counts and worst figures are taken in run
// order.
const std::string kBadPercentMessage = "Разброс p должен быть не меньше 0 и меньше 100 %";
const std::string kBadSamplesMessage = "Число выборок не может быть отрицательным";

// Works on a copy, so the nominal model stays untouched and every parameter beyond these four
// carries over.
ModelParameters WithPlant(ModelParameters model, const PlantValues& plant)
{
    model.a2 = plant.a2;
    model.a1 = plant.a1;
    model.Ku = plant.Ku;
    model.part = plant.part;  // dt stays the nominal one
    return model;
}

// The rows of one run as its own envelope, for merging once the run is
// known to count.
class RunRows : public TrajectorySink {
public:
    // Empties the borrowed buffer, because a worker reuses it for run after run; the buffer must
    // outlive this sink.
    explicit RunRows(ThinnedEnvelope& rows) : rows_(rows) { rows_.Clear(); }
    void Row(const TrajectoryRow& row) override { rows_.Add(row); }

private:
    ThinnedEnvelope& rows_;
};

// The order of the tests picks the cause: a fault outranks everything, and a loop known to be
// unstable is excused before the Euler radius and the bound are considered.
SimulationFailure FailureOf(const SpreadRun& run)
{
    if (run.run.fault)
        return SimulationFailure::Fault;
    // stable is also false when the poles are unknown, so the optional is tested too; such a run
    // goes on to the next checks.
    if (run.trueDegreeOfStability && !run.stable)
        return SimulationFailure::None;  // the loop itself diverges: that is what the plant does
    if (run.eulerSpectralRadius && *run.eulerSpectralRadius > 1)
        return SimulationFailure::EulerDiverges;
    return run.run.completed ? SimulationFailure::None : SimulationFailure::BoundPassed;
}

void Count(SpreadFailures& failures, SimulationFailure failure)
{
    switch (failure) {
    case SimulationFailure::EulerDiverges:
        ++failures.eulerDiverges;
        break;
    case SimulationFailure::BoundPassed:
        ++failures.boundPassed;
        break;
    case SimulationFailure::Fault:
        ++failures.fault;
        break;
    case SimulationFailure::None:
        break;
    }
}

// Keeps the worst of one figure over the runs in order, those with a failed
// simulation left out unless `everyRun`: `worse(a, b)` says that value a is
// worse than b; a missing value is worse than any.
template <typename Worse>
SpreadWorst Worst(const std::vector<SpreadRun>& runs, std::optional<double> (*figure)(const SpreadRun&), Worse worse,
                  bool everyRun = false)
{
    SpreadWorst worst;
    // Tells "no run taken yet" from "the worst run has no value", since worst.value is empty in
    // both cases.
    bool found = false;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (!everyRun && runs[i].failure != SimulationFailure::None)
            continue;
        const std::optional<double> value = figure(runs[i]);
        // A missing worst value can't be displaced, so the first run without the figure wins. Ties
        // keep the earlier run when worse is strict: with "larger", the values 5, 7, 7 give run 1.
        const bool worseThanSoFar = worst.value && (!value || worse(*value, *worst.value));
        if (!found || worseThanSoFar)
            worst = {value, i, runs[i].plant};
        found = true;
    }
    return worst;
}

}  // namespace

std::vector<PlantValues> SpreadPlants(const ModelParameters& model, const SpreadOptions& options)
{
    // Written as a negated range so that a NaN percent is refused as well.
    if (!(options.percent >= 0 && options.percent < 100))
        throw Exception(kBadPercentMessage);
    if (options.samples < 0)
        throw Exception(kBadSamplesMessage);
    const double share = options.percent / 100;
    const double nominal[] = {model.a2, model.a1, model.Ku, model.part};
    std::vector<PlantValues> plants;
    // Multiplies in double and rounds once to float. The order a2, a1, Ku, part must match in
    // nominal, the factors and PlantValues.
    auto add = [&plants, &nominal](const double factors[4]) {
        float v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = static_cast<float>(nominal[k] * factors[k]);
        plants.push_back({v[0], v[1], v[2], v[3]});
    };
    for (int corner = 0; corner < 16; ++corner) {
        double factors[4];
        // At 10 %, corner 5 is binary 0101: a2 and Ku take 1.1, a1 and part take 0.9.
        for (int k = 0; k < 4; ++k)
            factors[k] = (corner >> k & 1) != 0 ? 1 + share : 1 - share;
        add(factors);
    }
    std::mt19937_64 generator(options.seed);
    for (int sample = 0; sample < options.samples; ++sample) {
        double factors[4];
        for (double& factor : factors) {
            // The top 53 bits fit a double exactly, giving a value in [0, 1); 0.75 at 10 % makes
            // the factor 1.05. The standard fixes the generator's output but not that of its
            // distributions, so scaling by hand keeps a seed's plants the same across libraries.
            const double uniform = static_cast<double>(generator() >> 11) * 0x1.0p-53;
            factor = 1 + share * (2 * uniform - 1);
        }
        add(factors);
    }
    return plants;
}

SpreadReport AnalyseSpread(const ModelParameters& model, float alfa, const SpreadOptions& options,
                           std::stop_token cancel)
{
    SpreadReport report;
    report.alfa = alfa;
    report.options = options;
    ComputeCoefficientsInto(model, alfa, report.coefficients);
    const std::vector<PlantValues> plants = SpreadPlants(model, options);
    // Sized in full beforehand, because the workers hold references into this vector while they
    // run.
    report.runs.resize(plants.size());
    // ParallelFor uses worker 0 even when given no workers, so the per-worker vectors need at
    // least one element.
    const unsigned workers = std::max(1u, options.workers);
    std::vector<ThinnedEnvelope> envelopes(workers), runRows(workers);
    ParallelFor(plants.size(), workers, [&](std::size_t i, unsigned worker) {
        const ModelParameters plantModel = WithPlant(model, plants[i]);
        SpreadRun& run = report.runs[i];
        run.plant = plants[i];
        RunRows rows(runRows[worker]);
        run.run = RunDesign(plantModel, report.coefficients, &rows, cancel);
        const std::vector<std::complex<double>> poles = TrueClosedLoopPoles(plantModel, report.coefficients);
        if (!poles.empty()) {
            // The rightmost pole decides: real parts -3 and -0.5 give a degree of 0.5 and a stable
            // loop. A pole on the imaginary axis counts as not stable.
            double largest = poles.front().real();
            for (const auto& pole : poles)
                largest = std::max(largest, pole.real());
            run.trueDegreeOfStability = -largest;
            run.stable = largest < 0;
        }
        run.eulerSpectralRadius = EulerSpectralRadius(plantModel, report.coefficients);
        // Must come after the simulation, the poles and the radius, since it reads all three.
        run.failure = FailureOf(run);
        if (run.failure == SimulationFailure::None)
            envelopes[worker].Merge(runRows[worker]);
    });
    ThinnedEnvelope envelope;
    for (const ThinnedEnvelope& ofWorker : envelopes)
        envelope.Merge(ofWorker);
    report.envelope = envelope.Rows();

    const auto stable = std::count_if(report.runs.begin(), report.runs.end(), [](const SpreadRun& r) { return r.stable; });
    // The 16 corners are always present, so the divisor is never 0. A run with unknown poles
    // lowers the share.
    report.stableShare = static_cast<double>(stable) / static_cast<double>(report.runs.size());
    for (const SpreadRun& run : report.runs)
        Count(report.failures, run.failure);
    const auto larger = [](double a, double b) { return a > b; };
    report.overshootPercent = Worst(
        report.runs, [](const SpreadRun& r) -> std::optional<double> { return r.run.metrics.overshootPercent; }, larger);
    report.settlingTime5 = Worst(report.runs, [](const SpreadRun& r) { return r.run.metrics.settlingTime5; }, larger);
    report.umax = Worst(report.runs, [](const SpreadRun& r) -> std::optional<double> { return r.run.metrics.umax; },
                        larger);
    report.e = Worst(report.runs, [](const SpreadRun& r) { return r.run.metrics.e; }, larger);
    // With everyRun set, a plant whose poles are unknown takes part too, and its missing value
    // outranks any number.
    report.trueDegreeOfStability = Worst(report.runs, [](const SpreadRun& r) { return r.trueDegreeOfStability; },
                                         [](double a, double b) { return a < b; }, true);
    return report;
}

}  // namespace modalsynth::analysis
