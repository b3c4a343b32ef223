// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design_run.h"
#include "analysis/parallel_for.h"
#include "analysis/thinned_envelope.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

namespace modalsynth::analysis {

inline constexpr double kDefaultSpreadPercent = 10;
inline constexpr int kDefaultSpreadSamples = 200;
inline constexpr std::uint64_t kDefaultSpreadSeed = 17;

// The four plant values that the spread varies.
struct PlantValues {
    float a2, a1, Ku, part;
};

struct SpreadOptions {
    double percent = kDefaultSpreadPercent;  // 0 <= percent < 100
    int samples = kDefaultSpreadSamples;     // drawn samples beside the 16 corners, >= 0
    std::uint64_t seed = kDefaultSpreadSeed;
    unsigned workers = AvailableCores();
};

// The plants of a spread: first the 16 corners of the box (corner k takes
// +p % for a2, a1, Ku, part where bit 0, 1, 2, 3 of k is set, -p % where it
// is not), then `samples` plants drawn from std::mt19937_64 seeded with
// `seed`: each value is nominal * (1 + p/100 (2U - 1)) rounded to float, with
// U = (draw >> 11) / 2^53, drawn in the order a2, a1, Ku, part.
std::vector<PlantValues> SpreadPlants(const ModelParameters& model, const SpreadOptions& options);

// Why the simulation of a plant tells nothing about its loop: the loop is
// stable (or its poles are unknown), yet the run's Euler step has a spectral
// radius above 1, or the run's E passed its bound all the same, or the run
// ended by a fault. Such a run is left out of the envelope and of the worst
// values; a loop that is itself unstable is the plant's own behaviour and
// stays in.
enum class SimulationFailure { None, EulerDiverges, BoundPassed, Fault };

// One plant of the spread run with the nominal controller and the nominal dt.
struct SpreadRun {
    PlantValues plant;
    RunRecord run;
    std::optional<double> trueDegreeOfStability;  // -max Re of the true poles
    bool stable = false;                           // every true pole has Re < 0
    std::optional<double> eulerSpectralRadius;
    SimulationFailure failure = SimulationFailure::None;
};

// How many runs of the spread were left out, by cause.
struct SpreadFailures {
    std::size_t eulerDiverges = 0, boundPassed = 0, fault = 0;
    std::size_t Total() const { return eulerDiverges + boundPassed + fault; }
};

// The worst value of one figure and the run that gave it (the first such, in
// run order). A run without the figure (never settled within 5 %, no e) is
// the worst; its value is then empty. The figures of the simulation are
// taken over the runs without a SimulationFailure; with none left, the value
// is empty and the run 0.
struct SpreadWorst {
    std::optional<double> value;
    std::size_t run = 0;
    PlantValues plant{};
};

struct SpreadReport {
    float alfa = 0;
    Coefficients coefficients;   // the nominal controller
    SpreadOptions options;
    std::vector<SpreadRun> runs;  // the 16 corners, then the samples
    double stableShare = 0;       // share of runs whose true poles all have Re < 0
    SpreadFailures failures;      // the runs left out of the envelope and the worst values
    // Over the runs without a SimulationFailure, thinned beyond
    // ThinnedEnvelope::kMaxRows rows (every peak and dip kept).
    std::vector<EnvelopeRow> envelope;
    SpreadWorst overshootPercent;        // largest
    SpreadWorst settlingTime5;           // largest
    SpreadWorst umax;                    // largest
    SpreadWorst e;                       // largest
    SpreadWorst trueDegreeOfStability;   // smallest, over every run (it comes from the poles)
};

// Runs every plant of the spread with the controller of alfa for the nominal
// plant, on options.workers threads. The percent outside [0, 100) or a
// negative sample count is an Exception; so is a fault of the coefficients.
// A stop requested through `cancel` throws RunCancelled.
SpreadReport AnalyseSpread(const ModelParameters& model, float alfa, const SpreadOptions& options,
                           std::stop_token cancel = {});

}  // namespace modalsynth::analysis
