// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/available_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace modalsynth {

// Counts usable cores from the calling thread's affinity mask, else from the standard library.
unsigned AvailableCores()
{
    if constexpr (!kThreadsAvailable) {
        return 1;
    } else {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
        // hardware_concurrency may return 0 when the count is unknown.
        return std::max(1u, std::thread::hardware_concurrency());
    }
}

}  // namespace modalsynth
