// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/euler_check.h"
#include "model/model_state.h"
#include "analysis/u0_limit.h"

#include <optional>
#include <string>
#include <stop_token>
#include <vector>

namespace modalsynth::analysis {

// What a sweep's parameters say beyond the sweep's own rule: where umax
// reaches u0 exactly, and where the Euler simulation stops being trustworthy.
struct SweepChecks {
    std::vector<float> sweptAlfas;        // SweptAlfas
    std::optional<U0Crossing> u0Crossing;  // FindU0Crossing or U0CrossingOfPoints
    std::optional<double> u0LimitAlfa;     // U0LimitAlfa, when there is a crossing
    EulerCheck euler;                      // CheckEulerAlongSweep
};

// Both checks for the parameters, running the swept alfa values up to the
// u0 crossing (for callers without a sweep); throws RunCancelled on a stop
// request.
SweepChecks CheckSweep(const ModelParameters& model, std::stop_token cancel = {});

// Both checks after a sweep, from the umax its runs gave (its chart's umax
// series, U0CrossingOfPoints): runs happen only for the bisection between
// the two swept values around the crossing.
SweepChecks CheckSweep(const ModelParameters& model, const std::vector<ChartPoint>& sweptUmax,
                       std::stop_token cancel = {});

// The checks in two Russian lines: where umax reaches u0, and from which
// alfa the Euler simulation (not the loop) diverges, with the factor needed.
std::string U0LimitLine(const SweepChecks& checks);
std::string EulerLine(const SweepChecks& checks, const ModelParameters& model);

}  // namespace modalsynth::analysis
