/*
 * Computes the runs of a sweep on worker threads before the sweep asks for them, and hands them
 * back in schedule order. Each worker claims the next index and alfa under the mutex, computes
 * without it, and stores the outcome in done_ under its index; Take waits for the index that is
 * due and removes it. One condition variable, changed_, announces finished runs, freed room in the
 * window and shutdown. Take has to be called with the same alfas in the same order as
 * AdvanceSchedule produces them.
 */
#include "run_ahead.h"

#include "coefficients.h"
#include "step_response.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace modalsynth {
namespace {

// How often a waiting Take lets the front end's events run.
constexpr std::chrono::milliseconds kEventInterval(15);

}  // namespace

// The window bounds how many runs may be started but not yet taken: 4 workers give 8. An empty
// range, with alfa1 not below alfa2, starts with the schedule closed. The threads are started last
// in the body, after the initializer list has set the state they read.
RunAhead::RunAhead(const ModelParameters& model, unsigned workers)
    : model_(model), window_(2 * std::size_t{workers}), nextAlfa_(model.alfa1), scheduleOpen_(model.alfa1 < model.alfa2)
{
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i)
        threads_.emplace_back([this] { Work(); });
}

RunAhead::~RunAhead()
{
    {
        // Setting the flag under the mutex keeps a worker from checking it, missing the
        // notification and then sleeping forever, which would hang the join below.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The running step responses were given a pointer to this flag, so they can see the request
    // while they compute without the mutex.
    cancel_ = true;
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

// The next degree of stability exactly as the sweep computes it; the schedule
// ends where the sweep's loop would end or fault.
void RunAhead::AdvanceSchedule()
{
    // The sum is formed in long double and then rounded to float, so each alfa carries the same
    // rounding as in the sweep; Take compares them exactly.
    const long double sum = static_cast<long double>(nextAlfa_) + model_.alfastep;
    const float next = static_cast<float>(sum);
    // The upper bound is exclusive: from 1 to 2 by 0.5 the schedule is 1 and 1.5. The middle test
    // catches a step too small to change the float: 16777216 + 1 rounds back to 16777216, and the
    // schedule would otherwise never end.
    if (std::isinf(next) || !(next > nextAlfa_) || !(next < model_.alfa2))
        scheduleOpen_ = false;
    else
        nextAlfa_ = next;
}

// Runs without the mutex and reads only the model and the cancel flag. Exceptions are stored in
// the outcome, because one leaving a thread's function would terminate the program; the caller of
// Take receives it with the run it belongs to.
RunOutcome RunAhead::Compute(float alfa) const
{
    RunOutcome outcome;
    outcome.alfa = alfa;
    try {
        Coefficients coefficients;
        ComputeCoefficientsInto(model_, alfa, coefficients);
        const bool finished = RunStepResponse(model_, coefficients, outcome.result, &cancel_);
        outcome.kind = finished ? RunOutcome::Kind::Finished : RunOutcome::Kind::Diverged;
    } catch (...) {
        outcome.kind = RunOutcome::Kind::Failed;
        outcome.error = std::current_exception();
    }
    return outcome;
}

void RunAhead::Work()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // With a window of 8 and nothing taken yet, runs 0 to 7 may start and run 8 waits for the
        // first Take. The wait needs no predicate, since the loop tests both conditions again
        // after each wakeup, spurious ones included.
        if (!scheduleOpen_ || nextToStart_ >= nextToTake_ + window_) {
            changed_.wait(lock);
            continue;
        }
        // Index and alfa are claimed in one locked stretch, so index n belongs to the n-th alfa
        // whichever worker gets it.
        const std::size_t index = nextToStart_++;
        const float alfa = nextAlfa_;
        AdvanceSchedule();
        lock.unlock();
        RunOutcome outcome = Compute(alfa);
        lock.lock();
        // Runs may finish out of order; the index as key lets Take find the one that is due.
        done_.emplace(index, std::move(outcome));
        changed_.notify_all();
    }
}

RunOutcome RunAhead::Take(float alfa, EventPump& events)
{
    std::unique_lock lock(mutex_);
    const std::size_t index = nextToTake_;
    // With the schedule closed and this index never started, no worker would ever deliver it, and
    // the wait below would not end.
    if (index >= nextToStart_ && !scheduleOpen_)
        throw std::logic_error("sweep asked for a run beyond its schedule");
    while (done_.find(index) == done_.end()) {
        if (changed_.wait_for(lock, kEventInterval) == std::cv_status::timeout) {
            // The mutex is released while events are handled, so that workers can go on claiming
            // runs and storing results.
            lock.unlock();
            events.ProcessPendingEvents();
            lock.lock();
        }
    }
    auto found = done_.find(index);
    RunOutcome outcome = std::move(found->second);
    done_.erase(found);
    // Moving on by one opens a place in the window, and the notification wakes workers waiting for
    // it.
    ++nextToTake_;
    changed_.notify_all();
    // An exact comparison on purpose: both sides are expected to compute the same floats, and any
    // difference would pair a result with the wrong alfa.
    if (outcome.alfa != alfa)
        throw std::logic_error("sweep and its schedule disagree on alfa");
    return outcome;
}

}  // namespace modalsynth
