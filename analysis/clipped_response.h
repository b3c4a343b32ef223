// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design_analysis.h"
#include "analysis/design_run.h"
#include "analysis/parallel_for.h"

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace modalsynth::analysis {

// The note for a clipped run that does not settle because it oscillates.
inline const std::string kOscillationNote = "автоколебания?";
inline const std::string kSettledNote = "установился";
inline const std::string kNotSettledNote = "не установился";

// The limit of the actuator: |u0|.
float ActuatorLimit(const ModelParameters& model);

// One alfa's design with the plant fed u clipped to +-|u0|.
struct ClippedReport {
    float alfa = 0;
    float limit = 0;
    Coefficients coefficients;
    RunRecord run;                         // metrics of y and of the controller's own u
    std::optional<double> firstClipTime;   // t of the first row whose |u| exceeds the limit
    bool oscillates = false;  // in the run's second half y went from one side of the 5 % band
                              // to the other twice or more, or u from one limit to the other
    bool settled = false;     // completed, y ends inside the 5 % band, and no oscillation
};

// Runs the clipped loop for alfa (the sweep's passes, the plant fed
// clip(u, -|u0|, +|u0|)), reporting every row to `trajectory` when given;
// the rows carry the controller's own u. A fault of the coefficients is
// thrown; a fault during the run is recorded.
ClippedReport AnalyseClippedDesign(const ModelParameters& model, float alfa, TrajectorySink* trajectory = nullptr,
                                   std::stop_token cancel = {});

// kSettledNote, kOscillationNote or kNotSettledNote.
const std::string& SettlingNote(const ClippedReport& report);

// e of the clipped loop for alfa; empty when the run diverged or faulted.
struct ClippedError {
    float alfa;
    std::optional<float> e;
};

// e of the clipped loop for every alfa, in their order, on `workers` threads.
std::vector<ClippedError> ClippedErrorAlongAlfa(const ModelParameters& model, const std::vector<float>& alfas,
                                                unsigned workers = AvailableCores());

}  // namespace modalsynth::analysis
