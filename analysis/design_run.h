// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design_analysis.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <stop_token>
#include <string>

namespace modalsynth::analysis {

// How one step-response run of a design went, row by row into the metrics.
struct RunRecord {
    bool completed = false;    // the run reached tfinite
    std::string end;           // kEndTfinite, kEndDiverged, or the fault's message
    std::exception_ptr fault;  // the fault that ended the run, if one did
    std::int64_t passes = 0;
    StepMetrics metrics;       // of y and of the controller's own u; e and iae when completed
};

// Runs the sweep's passes for the coefficients, reporting every row to
// `trajectory` when given. With `clipLimit` the plant is fed u clipped to
// [-clipLimit, +clipLimit]; without it the run is the sweep's own, bit for
// bit. A fault during the run is recorded; a stop requested through `cancel`
// throws RunCancelled.
RunRecord RunDesign(const ModelParameters& model, const Coefficients& coefficients, TrajectorySink* trajectory,
                    std::stop_token cancel, std::optional<float> clipLimit = std::nullopt);

}  // namespace modalsynth::analysis
