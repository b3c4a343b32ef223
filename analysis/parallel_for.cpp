// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace modalsynth::analysis {

// Spreads the indices over the calling thread and temporary helpers, which all draw from one
// atomic counter. The first exception is kept under a mutex and a flag stops further hand-outs.
void ParallelFor(std::size_t count, unsigned workers, const std::function<void(std::size_t index, unsigned worker)>& work)
{
    // A count of 3 with 8 workers gives 3 threads; 0 workers still gives 1, which keeps the
    // clamp's bounds in order.
    const auto threads = static_cast<unsigned>(std::clamp<std::size_t>(count, 1, std::max(1u, workers)));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr fault;
    std::mutex faultMutex;
    auto run = [&](unsigned worker) {
        try {
            for (std::size_t index = next++; index < count && !failed; index = next++)
                work(index, worker);
        } catch (...) {
            const std::lock_guard lock(faultMutex);
            if (!fault)
                fault = std::current_exception();
            failed = true;
        }
    };
    {
        // The jthread destructors join at the end of this block, so fault can be read after it
        // without the lock.
        std::vector<std::jthread> helpers;
        for (unsigned worker = 1; worker < threads; ++worker)
            helpers.emplace_back(run, worker);
        run(0);
    }
    if (fault)
        std::rethrow_exception(fault);
}

}  // namespace modalsynth::analysis
