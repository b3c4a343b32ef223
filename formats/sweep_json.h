// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/chart_recorder.h"
#include "analysis/sweep_checks.h"
#include "analysis/sweep_cut_short.h"
#include "analysis/sweep_summary.h"
#include "engine/synthesis_engine.h"

#include <nlohmann/json.hpp>

#include <string>

namespace modalsynth::formats {

// The sweep as one JSON object: `points`, one per swept alfa ({alfa, e, umax,
// completed, euler_spectral_radius}), `optimum` ({alfa, Ke, b2, b1} the engine
// holds after the sweep, or null), `u0_limit_alfa`, `euler_divergence_alfa`
// (null where there is none); what the points say about the limit u0:
// `admissible` ({alfa, e, umax} of the admissible point, or null),
// `optimum_umax` (or null), `optimum_exceeds_u0`, `u0_exceeded` (some point's
// umax > u0), `failed_run` ({alfa, cause: "loop", "simulation", "fault" or
// "unknown", fault: the message or null} of the run that ended the sweep
// before alfa2, or null), `e_minimum_at_range_end`, and for a sweep cut
// short (SweepCutShort) `cut_short` ({alfa, reason: "umax_bound", "loop",
// "simulation", "fault" or "unknown"}); then the keys of `more`. The sweep plots the
// swept alfa values in order and stops at the first run that does not
// complete (or after one whose umax exceeds its stop bound): the first points
// are the chart's, completed; every swept alfa after them has e and umax null
// and completed false.
std::string SweepJson(const ChartRecorder& chart, const SynthesisEngine& engine,
                      const analysis::SweepChecks& checks, const analysis::SweepSummary& summary,
                      const std::optional<analysis::FailedRun>& failedRun,
                      const std::optional<analysis::CutShort>& cutShort, const nlohmann::json& more);

}  // namespace modalsynth::formats
