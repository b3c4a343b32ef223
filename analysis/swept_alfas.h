// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"

#include <cstddef>
#include <vector>

namespace modalsynth::analysis {

// The alfa values the sweep runs through, in order: alfa1, then the sweep's
// 32-bit accumulation of alfastep (NextSweepAlfa), every value below alfa2.
// Ends early where a step no longer advances alfa, as the sweep does, and
// after `limit` values.
std::vector<float> SweptAlfas(const ModelParameters& model, std::size_t limit = 10'000'000);

}  // namespace modalsynth::analysis
