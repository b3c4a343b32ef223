// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/euler_check.h"
#include "analysis/sweep_summary.h"
#include "model/model_state.h"

#include <optional>
#include <string>

namespace modalsynth::analysis {

// A sweep (not stopped by the user) that ended before its range's end: on a
// run that did not complete (FailedRun), or on the umax stop bound after a
// completed run.
struct CutShort {
    float alfa = 0;          // the failed run's alfa, or the last run's (umax above the bound)
    const char* reason = ""; // "umax_bound", or FailureCauseKey's: loop, simulation, fault, unknown
    std::string line;        // the one Russian line that says so
};

// How the sweep was cut short, if it was. The line names the alfa and the
// reason, and, when the Euler check along the sweep finds a first divergent
// alfa up to there at which the loop itself is stable, that alfa and the
// factor needed.
std::optional<CutShort> SweepCutShort(const ModelParameters& model, const SweepSummary& summary,
                                      const std::optional<FailedRun>& failedRun, const EulerCheck& euler);

}  // namespace modalsynth::analysis
