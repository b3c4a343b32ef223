// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/failure_reason.h"
#include "ui/request_thread.h"
#include "model/step_response.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

// What a job yields: its value, or why it failed.
template <typename Value>
struct RequestOutcome {
    unsigned generation = 0;
    std::shared_ptr<const Value> value;  // empty when the job failed
    QString failure;                     // the reason, in Russian, when it failed
};

// How far a job has come: `done` of `total` steps, `total` 0 while the job
// has not said. The job writes it from its thread; the window reads it.
struct RequestProgress {
    std::atomic<std::size_t> done = 0;
    std::atomic<std::size_t> total = 0;
};

// Runs jobs off the window's thread where the latest request wins: each
// Submit gets a new generation, asks the running job to stop, and only the
// outcome of the latest generation reaches `deliver`, on the thread of the
// owner that made it (the window's). Cancel() drops the work asked for, so
// that nothing of it is delivered. A job that stops on request (RunCancelled)
// delivers nothing; any other exception becomes a failure outcome carrying
// its reason, so no job can end the program. Nothing here waits for the
// worker but the destructor, which asks the running job to stop first. A job
// may take a RequestProgress to say how far it has come (a fresh one for each
// request; Progress() is the latest request's).
template <typename Value>
class LatestRequest {
public:
    using Job = std::function<Value(std::stop_token)>;
    using CountingJob = std::function<Value(std::stop_token, RequestProgress&)>;
    using Deliver = std::function<void(const RequestOutcome<Value>&)>;

    explicit LatestRequest(Deliver deliver, RequestThread::Priority priority = RequestThread::Priority::Normal)
        : deliver_(std::move(deliver)), thread_(priority)
    {
    }

    // Starts `job` for a new generation, which it returns.
    unsigned Submit(Job job)
    {
        return Submit([job = std::move(job)](std::stop_token stop, RequestProgress&) { return job(stop); });
    }
    unsigned Submit(CountingJob job)
    {
        const unsigned generation = ++pending_;
        progress_ = std::make_shared<RequestProgress>();
        thread_.Submit([this, generation, progress = progress_, job = std::move(job)](std::stop_token stop) {
            RequestOutcome<Value> outcome;
            outcome.generation = generation;
            try {
                outcome.value = std::make_shared<const Value>(job(stop, *progress));
            } catch (const modalsynth::RunCancelled&) {
                return;  // a newer request or a cancellation has come
            } catch (...) {
                outcome.failure = QString::fromStdString(modalsynth::FailureReason(std::current_exception()));
            }
            if (stop.stop_requested())
                return;
            QMetaObject::invokeMethod(&context_, [this, outcome] { Arrive(outcome); }, Qt::QueuedConnection);
        });
        return generation;
    }

    // Drops the request in progress: its job is asked to stop and its outcome,
    // should it still come, is not delivered.
    void Cancel()
    {
        thread_.Cancel();
        delivered_ = ++pending_;
    }

    // Whether a request has not yet delivered its outcome.
    bool Busy() const { return pending_ != delivered_; }
    unsigned Generation() const { return pending_; }
    // How far the latest request's job has come.
    std::shared_ptr<const RequestProgress> Progress() const { return progress_; }

private:
    void Arrive(const RequestOutcome<Value>& outcome)
    {
        if (outcome.generation != pending_)
            return;  // superseded on its way
        delivered_ = outcome.generation;
        deliver_(outcome);
    }

    Deliver deliver_;
    unsigned pending_ = 0;
    unsigned delivered_ = 0;
    std::shared_ptr<RequestProgress> progress_ = std::make_shared<RequestProgress>();
    // The context of the deliveries: those still queued when this goes are dropped.
    QObject context_;
    RequestThread thread_;  // last: its thread ends before the rest goes
};
