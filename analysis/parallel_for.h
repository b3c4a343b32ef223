// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/available_cores.h"

#include <cstddef>
#include <functional>

namespace modalsynth::analysis {

// Calls work(index, worker) once for every index in [0, count), on up to
// `workers` threads (the calling thread is one of them; worker < workers).
// Indices are handed out in order as threads become free. The first
// exception thrown by any call is rethrown here once every thread has
// stopped; the indices not yet handed out are then skipped.
void ParallelFor(std::size_t count, unsigned workers, const std::function<void(std::size_t index, unsigned worker)>& work);

}  // namespace modalsynth::analysis
