// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"
#include "model/run_outcome.h"

#include <cstddef>
#include <map>

namespace modalsynth {

// Runs of a sweep computed elsewhere, by their place in the sweep's schedule
// (0 for alfa1): the browser page computes a sweep's runs in several workers,
// each with a module of its own, and hands them to the one that runs the
// sweep. They count only for the parameters they were computed on.
struct ProvidedRuns {
    ModelParameters model;
    std::map<std::size_t, RunOutcome> byIndex;
};

}  // namespace modalsynth
