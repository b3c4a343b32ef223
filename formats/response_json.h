// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design_analysis.h"

#include <nlohmann/json.hpp>

#include <string>

namespace modalsynth::formats {

// The report of one design as one JSON object (keys alfa, Ke, b2, b1,
// completed, end, passes, metrics, design_poles, closed_loop_poles,
// true_degree_of_stability, stable, stability_boundary_alfa,
// euler_spectral_radius, failure_cause); null where a value does not exist, numbers in
// their shortest exact form; then the keys of `more`.
std::string ResponseJson(const analysis::DesignReport& report, const nlohmann::json& more = nlohmann::json::object());

// The object of the key `metrics`.
nlohmann::json MetricsJson(const analysis::StepMetrics& metrics);

}  // namespace modalsynth::formats
