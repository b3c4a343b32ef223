#pragma once

#include "model_state.h"

#include <optional>
#include <stop_token>
#include <vector>

namespace modalsynth::analysis {

// Where the largest control value umax reaches the limit u0 among the swept
// alfa values: the last one within the limit (umax ≤ u0) and the first one
// beyond it (umax > u0), neighbours in the sweep.
struct U0Crossing {
    float lastWithin;
    float firstBeyond;
};

// The umax of the sweep's simulation for alfa (the same coefficients and
// passes); nothing when the run does not reach tfinite or faults.
std::optional<float> SweepUmax(const ModelParameters& model, float alfa, std::stop_token cancel = {});

// Runs the swept alfa values in order, as the sweep does, up to the first
// whose umax exceeds u0. Nothing when none does, when the first one already
// does (no swept alfa is within the limit), or when a run before the crossing
// does not complete (the sweep ends there).
std::optional<U0Crossing> FindU0Crossing(const ModelParameters& model, const std::vector<float>& sweptAlfas,
                                         std::stop_token cancel = {});

// The alfa at which umax reaches u0, by bisection between the crossing's two
// alfa values on the sweep's own simulation (a run that does not complete
// counts as beyond the limit), to four significant digits.
double U0LimitAlfa(const ModelParameters& model, const U0Crossing& crossing, std::stop_token cancel = {});

}  // namespace modalsynth::analysis
