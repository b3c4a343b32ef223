// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/model_state.h"
#include "model/run_outcome.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace modalsynth {

// Computes the runs of a sweep ahead on worker threads. The degrees of
// stability follow from alfa1, alfastep and alfa2 alone, in the sweep's own
// 32-bit accumulation, so the runs are independent; Take hands them out
// strictly in alfa order. At most a few runs are computed ahead of the one
// taken last; whatever is still running when the object goes is cancelled.
class RunAhead {
public:
    RunAhead(const ModelParameters& model, unsigned workers);
    ~RunAhead();
    RunAhead(const RunAhead&) = delete;
    RunAhead& operator=(const RunAhead&) = delete;

    // The outcome of the next run, which must be the one for `alfa`. While it
    // waits it calls `keepWaiting` every few milliseconds; when that says no,
    // it gives up waiting and says Stopped.
    RunOutcome Take(float alfa, const std::function<bool()>& keepWaiting);

private:
    void Work(std::stop_token stop);
    void AdvanceSchedule();

    const ModelParameters model_;
    const std::size_t window_;
    std::mutex mutex_;
    std::condition_variable_any roomToStart_;  // a worker may start a run
    std::condition_variable nextDone_;         // the run Take waits for is done
    std::vector<std::optional<RunOutcome>> done_;  // by run index modulo window_
    std::size_t nextToStart_ = 0;
    std::size_t nextToTake_ = 0;
    float nextAlfa_;
    bool scheduleOpen_;
    // Last, so the threads are stopped and joined before anything they use
    // goes, also when starting one of them throws.
    std::vector<std::jthread> threads_;
};

}  // namespace modalsynth
