// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"
#include "params/parameter_snapshot.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace modalsynth {

// A one-line progress indicator on standard error while a command computes:
// the simulation runs ended of those expected, the time gone and an estimate
// of the time left, rewritten in place (\r) twice a second and erased when
// the object goes. Nothing is shown when standard error is not a terminal.
// Before it starts, a command whose estimate exceeds 10 minutes says so on
// standard error, terminal or not.
class ProgressLine {
public:
    // `expectedRuns` runs of about `passesPerRun` passes each (a run that
    // diverges ends sooner; more runs than expected raise the total).
    ProgressLine(std::uint64_t expectedRuns, double passesPerRun);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    void Show();

    std::uint64_t start_;
    std::uint64_t expected_;
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread thread_;
};

// The parameters of the text, or nothing when reading them faults (the
// command's own read then reports it).
std::optional<ModelParameters> ReadWithoutFault(const ParameterSnapshot& snapshot);

// The passes of one run of the parameters: tfinite / dt, 0 when either is not
// above 0.
double PassesPerRun(float tfinite, float dt);

// Erases a progress line being shown, so that a line of standard output
// starts at the left edge; nothing when none is shown.
void ClearProgressLine();

}  // namespace modalsynth
