// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace modalsynth {

// The cores this process may run on (its affinity mask, which containers and
// taskset narrow), at least 1: the worker count of every parallel part.
unsigned AvailableCores();

}  // namespace modalsynth
