// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/request_thread.h"

#include "ui/background_priority.h"

// Runs jobs one after another on its own thread, with at most one waiting. mutex_ guards waiting_,
// running_ and ending_, and changed_ wakes Work when a job arrives or the end is asked for. A job
// runs with the lock released, so Submit, Cancel and the destructor can ask it to stop meanwhile;
// it has to honour that request itself.
RequestThread::RequestThread(Priority priority) : thread_(QThread::create([this, priority] { Work(priority); }))
{
    thread_->start();
}

RequestThread::~RequestThread()
{
    {
        std::lock_guard lock(mutex_);
        waiting_.reset();
        ending_ = true;
        if (running_)
            running_->request_stop();
    }
    changed_.notify_one();
    thread_->wait();
}

void RequestThread::Submit(Job job)
{
    {
        std::lock_guard lock(mutex_);
        waiting_ = std::move(job);
        if (running_)
            running_->request_stop();
    }
    changed_.notify_one();
}

void RequestThread::Cancel()
{
    std::lock_guard lock(mutex_);
    waiting_.reset();
    if (running_)
        running_->request_stop();
}

void RequestThread::Work(Priority priority)
{
    if (priority == Priority::Background)
        LowerThreadPriority();
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || waiting_.has_value(); });
        if (ending_)
            return;
        Job job = std::move(*waiting_);
        waiting_.reset();
        std::stop_source source;
        // Shares its stop state with `source`, so request_stop on running_ reaches the job's
        // token.
        running_ = source;
        lock.unlock();
        job(source.get_token());
        lock.lock();
        running_.reset();
    }
}
