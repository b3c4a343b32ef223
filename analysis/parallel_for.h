#pragma once

#include <cstddef>
#include <functional>

namespace modalsynth::analysis {

// The cores this process may run on (its affinity mask), at least 1.
unsigned AvailableCores();

// Calls work(index, worker) once for every index in [0, count), on up to
// `workers` threads (the calling thread is one of them; worker < workers).
// Indices are handed out in order as threads become free. The first
// exception thrown by any call is rethrown here once every thread has
// stopped; the indices not yet handed out are then skipped.
void ParallelFor(std::size_t count, unsigned workers, const std::function<void(std::size_t index, unsigned worker)>& work);

}  // namespace modalsynth::analysis
