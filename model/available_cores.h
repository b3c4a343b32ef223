// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace modalsynth {

// Whether this build may start threads: WebAssembly without shared memory
// (a page opened from disk) runs on its one thread alone.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

// The cores this process may run on (its affinity mask, which containers and
// taskset narrow), at least 1: the worker count of every parallel part.
// Without threads, 1.
unsigned AvailableCores();

}  // namespace modalsynth
