// SPDX-License-Identifier: GPL-3.0-or-later
// The worker pool of the analyses: every index once, the first fault, and
// the worker count the affinity mask allows.
#include "analysis/parallel_for.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace modalsynth::analysis {
namespace {

TEST(ParallelFor, CallsEveryIndexOnceOnTheWorkersGiven)
{
    for (unsigned workers : {1u, 2u, 5u}) {
        std::vector<std::atomic<int>> calls(1000);
        std::atomic<unsigned> largestWorker{0};
        ParallelFor(calls.size(), workers, [&](std::size_t i, unsigned worker) {
            ++calls[i];
            unsigned seen = largestWorker;
            while (worker > seen && !largestWorker.compare_exchange_weak(seen, worker)) {
            }
        });
        for (const auto& count : calls)
            EXPECT_EQ(count, 1);
        EXPECT_LT(largestWorker, workers);
    }
    ParallelFor(0, 2, [](std::size_t, unsigned) { FAIL() << "no index to call"; });
}

TEST(ParallelFor, RethrowsAFaultAfterEveryThreadStopped)
{
    std::atomic<int> calls{0};
    std::atomic<bool> thrown{false};
    EXPECT_THROW(ParallelFor(100000, 2,
                             [&](std::size_t i, unsigned) {
                                 ++calls;
                                 if (i == 10) {
                                     thrown = true;
                                     throw std::runtime_error("fault");
                                 }
                                 // Slow after the fault, so that a descheduled faulting
                                 // thread cannot let the other one finish every index.
                                 if (thrown)
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                             }),
                 std::runtime_error);
    EXPECT_LT(calls, 100000);  // the indices not handed out yet are skipped
}

TEST(ParallelFor, AvailableCoresIsAtLeastOne)
{
    EXPECT_GE(AvailableCores(), 1u);
}

TEST(ParallelFor, AvailableCoresFollowsTheAffinityMask)
{
    // On a thread of its own, narrowed to one core, then to every core it had.
    std::thread([] {
        cpu_set_t all;
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        EXPECT_EQ(AvailableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        EXPECT_EQ(AvailableCores(), 1u);
    }).join();
}

}  // namespace
}  // namespace modalsynth::analysis
