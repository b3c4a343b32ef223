// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/loop_margins.h"
#include "model/model_state.h"
#include "analysis/parallel_for.h"

#include <optional>
#include <stop_token>
#include <vector>

namespace modalsynth::analysis {

// `count` values alfa1 + (alfa2 - alfa1) i / count, i = 0 .. count - 1: the
// grid over [alfa1, alfa2) used when no sweep ran. Empty when alfa2 <= alfa1.
std::vector<float> AlfaGrid(const ModelParameters& model, int count = 400);

// The margins of the plant-input loop for one alfa; empty when the
// coefficients of alfa cannot be computed.
struct AlfaMargins {
    float alfa;
    std::optional<LoopMargins> margins;
};

// The margins for every alfa, in their order, computed on `workers` threads.
// A stop requested through `cancel` throws RunCancelled.
std::vector<AlfaMargins> MarginsAlongAlfa(const ModelParameters& model, const std::vector<float>& alfas,
                                          unsigned workers = AvailableCores(), std::stop_token cancel = {});

}  // namespace modalsynth::analysis
