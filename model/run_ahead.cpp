// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/run_ahead.h"

#include "model/sweep_step.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace modalsynth {
namespace {

// How often a waiting Take lets the front end's events run.
constexpr std::chrono::milliseconds kEventInterval(15);

// How many runs each worker may compute ahead of the one taken last: enough
// that short runs do not wait for the committing thread to wake.
constexpr std::size_t kRunsAheadPerWorker = 64;

// How much work a worker claims at once when runs are short, and at most how
// many runs.
constexpr std::chrono::microseconds kBatchTime(500);
constexpr std::size_t kMaxBatch = kRunsAheadPerWorker / 2;

}  // namespace

RunAhead::RunAhead(const ModelParameters& model, unsigned workers)
    : model_(model), window_(kRunsAheadPerWorker * std::size_t{workers}), done_(window_), nextAlfa_(model.alfa1), scheduleOpen_(model.alfa1 < model.alfa2)
{
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i)
        threads_.emplace_back([this](std::stop_token stop) { Work(stop); });
}

RunAhead::~RunAhead()
{
    // Every run in progress is cancelled at once, not one thread after another.
    for (std::jthread& thread : threads_)
        thread.request_stop();
}

// The next degree of stability exactly as the sweep computes it; the schedule
// ends where the sweep's loop would end or fault.
void RunAhead::AdvanceSchedule()
{
    const float next = NextSweepAlfa(nextAlfa_, model_.alfastep);
    if (std::isinf(next) || !(next > nextAlfa_) || !(next < model_.alfa2))
        scheduleOpen_ = false;
    else
        nextAlfa_ = next;
}

// Claims runs in batches of about kBatchTime, so that short runs do not
// contend for the lock with every result; a long run is claimed alone. The
// batches live in fixed arrays: outside ComputeRunOutcome, which makes every failure
// the run's outcome, nothing here allocates or throws, so no exception can
// leave the thread (which would end the process).
void RunAhead::Work(std::stop_token stop)
{
    std::array<float, kMaxBatch> alfas;
    std::array<RunOutcome, kMaxBatch> batch;
    std::size_t batchSize = 1;
    std::unique_lock lock(mutex_);
    while (roomToStart_.wait(lock, stop, [this] { return scheduleOpen_ && nextToStart_ < nextToTake_ + window_; })) {
        const std::size_t first = nextToStart_;
        std::size_t claimed = 0;
        while (claimed < batchSize && scheduleOpen_ && nextToStart_ < nextToTake_ + window_) {
            alfas[claimed++] = nextAlfa_;
            ++nextToStart_;
            AdvanceSchedule();
        }
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < claimed; ++i)
            batch[i] = ComputeRunOutcome(model_, alfas[i], stop);  // a cancelled run ends the loop below
        const std::chrono::nanoseconds perRun = (std::chrono::steady_clock::now() - start) / claimed;
        batchSize = std::clamp<std::size_t>(static_cast<std::size_t>(kBatchTime / std::max(perRun, std::chrono::nanoseconds(1))),
                                            1, kMaxBatch);
        lock.lock();
        // Runs within the window have slots of their own.
        for (std::size_t i = 0; i < claimed; ++i)
            done_[(first + i) % window_] = std::move(batch[i]);
        if (nextToTake_ >= first && nextToTake_ < first + claimed)
            nextDone_.notify_one();
    }
}

RunOutcome RunAhead::Take(float alfa, const std::function<bool()>& keepWaiting)
{
    std::unique_lock lock(mutex_);
    const std::size_t index = nextToTake_;
    if (index >= nextToStart_ && !scheduleOpen_)
        throw std::logic_error("sweep asked for a run beyond its schedule");
    std::optional<RunOutcome>& slot = done_[index % window_];
    auto pumpAt = std::chrono::steady_clock::now() + kEventInterval;
    while (!slot) {
        if (nextDone_.wait_until(lock, pumpAt) == std::cv_status::timeout) {
            lock.unlock();
            if (!keepWaiting())
                return RunOutcome{.kind = RunOutcome::Kind::Stopped, .alfa = alfa, .result = {}, .error = nullptr};
            lock.lock();
            pumpAt = std::chrono::steady_clock::now() + kEventInterval;
        }
    }
    RunOutcome outcome = std::move(*slot);
    slot.reset();
    ++nextToTake_;
    roomToStart_.notify_one();
    if (outcome.alfa != alfa)
        throw std::logic_error("sweep and its schedule disagree on alfa");
    return outcome;
}

}  // namespace modalsynth
