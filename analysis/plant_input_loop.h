// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/loop_margins.h"
#include "model/model_state.h"

#include <vector>

namespace modalsynth::analysis {

// The loop broken at the plant input, with both measurement lags:
//   L(s) = Ku Ke (b2 s^2 + b1 s + 1) / (s (a2 s^2 + a1 s + 1) (part s + 1)^2),
// the stored 32-bit values evaluated in double (as the true poles are).
// Coefficients highest power first.
struct LoopTransfer {
    std::vector<double> numerator, denominator;
};
LoopTransfer PlantInputLoop(const ModelParameters& model, const Coefficients& coefficients);

// The margins of that loop.
LoopMargins DesignMargins(const ModelParameters& model, const Coefficients& coefficients);

}  // namespace modalsynth::analysis
