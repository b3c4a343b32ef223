// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"

#include <exception>
#include <stop_token>

namespace modalsynth {

// The outcome of one simulation run of a sweep, computed apart from the
// sweep that commits it (on a worker thread, or in another worker of the page).
struct RunOutcome {
    enum class Kind { Finished, Diverged, Failed, Stopped };
    Kind kind = Kind::Failed;
    float alfa = 0;
    ResponseResult result{};
    std::exception_ptr error;  // for Failed
};

// The coefficients of alfa and the step response with them. Every failure
// of the run, an exhausted memory and a cancel included, is its outcome.
RunOutcome ComputeRunOutcome(const ModelParameters& model, float alfa, std::stop_token stop) noexcept;

}  // namespace modalsynth
