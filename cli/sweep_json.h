#pragma once

#include "chart_recorder.h"
#include "sweep_checks.h"
#include "synthesis_engine.h"

#include <nlohmann/json.hpp>

#include <string>

namespace modalsynth::cli {

// The sweep as one JSON object: `points`, one per swept alfa ({alfa, e, umax,
// completed, euler_spectral_radius}), `optimum` ({alfa, Ke, b2, b1} the engine
// holds after the sweep, or null), `u0_limit_alfa`, `euler_divergence_alfa`
// (null where there is none), then the keys of `more`. The sweep plots the
// swept alfa values in order and stops at the first run that does not
// complete (or after one whose umax exceeds its stop bound): the first points
// are the chart's, completed; every swept alfa after them has e and umax null
// and completed false.
std::string SweepJson(const ChartRecorder& chart, const SynthesisEngine& engine,
                      const analysis::SweepChecks& checks, const nlohmann::json& more);

}  // namespace modalsynth::cli
