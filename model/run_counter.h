// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>

namespace modalsynth {

// The simulation runs this process has ended (reached tfinite, diverged,
// failed or were cancelled), for a progress indicator: one relaxed add per
// run, whatever thread runs it.
inline std::atomic<std::uint64_t> endedRuns{0};

// Counts the run it lives in when it goes, on every way out.
class EndedRunCount {
public:
    EndedRunCount() = default;
    ~EndedRunCount() { endedRuns.fetch_add(1, std::memory_order_relaxed); }
    EndedRunCount(const EndedRunCount&) = delete;
    EndedRunCount& operator=(const EndedRunCount&) = delete;
};

}  // namespace modalsynth
