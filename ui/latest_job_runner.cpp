/*
 * Hands jobs to one worker thread through a single waiting slot guarded by `mutex_`. Submit and
 * Cancel change the slot and stop the running job through its stop source. Work empties the slot,
 * then runs the job unlocked, so neither caller waits for it.
 */
#include "latest_job_runner.h"

LatestJobRunner::LatestJobRunner() : thread_([this](std::stop_token stop) { Work(stop); }) {}

LatestJobRunner::~LatestJobRunner()
{
    Cancel();
    thread_.request_stop();
}

void LatestJobRunner::Submit(Job job)
{
    std::lock_guard lock(mutex_);
    waiting_ = std::move(job);
    if (running_)
        running_->request_stop();
    changed_.notify_one();
}

void LatestJobRunner::Cancel()
{
    std::lock_guard lock(mutex_);
    waiting_.reset();
    if (running_)
        running_->request_stop();
}

void LatestJobRunner::Work(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    while (changed_.wait(lock, stop, [this] { return waiting_.has_value(); })) {
        Job job = std::move(*waiting_);
        waiting_.reset();
        // Each job gets a fresh stop source, since a stop once requested cannot be taken back.
        std::stop_source source;
        running_ = source;
        lock.unlock();
        // A job stops at its own stop or at the runner's end.
        std::stop_callback onEnd(stop, [&source] { source.request_stop(); });
        job(source.get_token());
        lock.lock();
        running_.reset();
    }
}
