#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

// Runs jobs on a thread of its own, only ever the latest: a job submitted
// while another runs asks that one to stop (through its stop token) and
// replaces any job still waiting. Plain C++; the job reports its result.
class LatestJobRunner {
public:
    using Job = std::function<void(std::stop_token)>;

    LatestJobRunner();
    ~LatestJobRunner();
    LatestJobRunner(const LatestJobRunner&) = delete;
    LatestJobRunner& operator=(const LatestJobRunner&) = delete;

    void Submit(Job job);
    // Drops the waiting job and asks the running one to stop.
    void Cancel();

private:
    void Work(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<Job> waiting_;
    std::optional<std::stop_source> running_;
    std::jthread thread_;  // last: joined before the rest goes
};
