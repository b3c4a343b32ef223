// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QThread>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

// One worker thread that runs only the latest job: a job submitted while
// another runs asks that one to stop (through its stop token) and replaces
// any job still waiting. The thread is a QThread, so a job may use Qt classes
// that need an event dispatcher (text layout). Its destructor drops the
// waiting job, asks the running one to stop and waits for it: the only wait
// for a worker, made when its owner goes.
class RequestThread {
public:
    using Job = std::function<void(std::stop_token)>;
    enum class Priority { Normal, Background };

    explicit RequestThread(Priority priority = Priority::Normal);
    ~RequestThread();
    RequestThread(const RequestThread&) = delete;
    RequestThread& operator=(const RequestThread&) = delete;

    void Submit(Job job);
    // Drops the waiting job and asks the running one to stop.
    void Cancel();

private:
    void Work(Priority priority);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Job> waiting_;
    std::optional<std::stop_source> running_;
    bool ending_ = false;
    std::unique_ptr<QThread> thread_;
};
