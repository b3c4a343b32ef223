// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

namespace modalsynth::analysis {

// The Euler check along a sweep: whether the simulation itself (not the
// loop) diverges at the swept alfa values.
struct EulerCheck {
    // The spectral radius of one Euler pass per swept alfa (EulerSpectralRadius
    // with the alfa's coefficients); empty where the coefficients fault or the
    // check does not apply (part, dt or a2 is 0).
    std::vector<std::optional<double>> radii;
    // The first swept alfa whose radius exceeds 1, and the largest radius.
    std::optional<float> divergenceAlfa;
    double largestRadius = 0;
    // The smallest factor at which every swept alfa's radius is at most 1;
    // empty when none is divergent or none up to 2^30 helps.
    std::optional<std::int32_t> factorNeeded;
};

// The check for the swept alfa values of `model`, in the order given.
// Throws RunCancelled when a stop is requested through `cancel`.
EulerCheck CheckEulerAlongSweep(const ModelParameters& model, const std::vector<float>& sweptAlfas,
                                std::stop_token cancel = {});

}  // namespace modalsynth::analysis
