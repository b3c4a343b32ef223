// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"

#include <stop_token>
#include <string>

namespace modalsynth {

// Raised when the integration step no longer advances the simulated time
// (a non-positive dt, or t so large that t + dt rounds back to t).
inline const std::string kStalledTimeMessage = "Шаг интегрирования dt не продвигает время: расчет прерван";

// The error integral above which a run is abandoned.
inline constexpr float kDivergenceBound = 10.0f;

// Thrown when a run is cancelled from outside; not a failure of the run.
struct RunCancelled {};

// Simulates the closed loop's response to a unit step from rest with the given
// coefficients: plant, two first-order measurement lags, Euler steps of dt until
// tfinite. Fills `result` and returns true when the run reaches tfinite; returns
// false, leaving `result` untouched, as soon as the error integral exceeds 10.
// When a stop is requested through `cancel`, the run stops soon with RunCancelled.
bool RunStepResponse(const ModelParameters& model, const Coefficients& coefficients,
                     ResponseResult& result, std::stop_token cancel = {});

}  // namespace modalsynth
