// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/closed_loop_poles.h"
#include "model/model_state.h"
#include "analysis/step_metrics.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace modalsynth::analysis {

// Receives a run's trajectory row by row, so that a run of any length needs
// no memory for it.
class TrajectorySink {
public:
    virtual ~TrajectorySink() = default;
    virtual void Row(const TrajectoryRow& row) = 0;
};

inline const std::string kEndTfinite = "tfinite";
inline const std::string kEndDiverged = "diverged";

// Which of the two explains a failed run: the loop itself, or the Euler
// simulation of a stable loop.
enum class FailureCause { None, UnstableLoop, UnstableSimulation, Unknown };

// What one alfa's design does, with the parameters of the file.
struct DesignReport {
    float alfa = 0;
    Coefficients coefficients;
    bool completed = false;       // the run reached tfinite
    std::string end;              // kEndTfinite, kEndDiverged, or the fault's message
    std::exception_ptr fault;     // the fault that ended the run, if one did
    std::int64_t passes = 0;
    StepMetrics metrics;
    std::vector<Pole> designPoles;      // the pattern's three (binomial: -alfa three times)
    std::vector<Pole> closedLoopPoles;  // with the two lags
    std::optional<double> trueDegreeOfStability;  // -max Re of the true poles
    bool stable = false;
    std::optional<double> stabilityBoundaryAlfa;
    std::optional<double> eulerSpectralRadius;
    FailureCause failureCause = FailureCause::None;
};

// Runs the step response for alfa exactly as the sweep does (the same passes,
// the same e and umax), reporting every row to `trajectory` when given, and
// analyses the design. A fault of the coefficients is thrown, as the
// coefficient command has it; a fault during the run is reported. A stop
// requested through `cancel` throws RunCancelled.
DesignReport AnalyseDesign(const ModelParameters& model, float alfa, TrajectorySink* trajectory = nullptr,
                           std::stop_token cancel = {});

}  // namespace modalsynth::analysis
