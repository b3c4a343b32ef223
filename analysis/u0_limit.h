// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/chart_recorder.h"
#include "model/model_state.h"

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

// The same crossing from the points a sweep computed (x alfa, y umax, in the
// sweep's order, as its chart's umax series holds them): the first point
// whose umax exceeds u0 and the one before it. Nothing when none does, when
// the first one already does, or when the sweep ended (stopped, or a run did
// not complete) before one did.
std::optional<U0Crossing> U0CrossingOfPoints(const std::vector<ChartPoint>& sweptUmax, float u0);

// The u0 limit: the largest alfa of four significant digits whose run (the
// sweep's own simulation) keeps umax ≤ u0. Bisection between the crossing's
// two alfa values (a run that does not complete counts as beyond the limit)
// brackets where umax reaches u0; its lower end rounded down to four
// significant digits is then run, and stepped down by one unit of the fourth
// digit while its run breaks the limit (it may go below the crossing's last
// alfa within the limit when the sweep's step is finer than that digit).
// Should a thousand such values all break it, the crossing's last alfa
// within the limit is the answer.
// Throws RunCancelled on a stop request.
double U0LimitAlfa(const ModelParameters& model, const U0Crossing& crossing, std::stop_token cancel = {});

}  // namespace modalsynth::analysis
