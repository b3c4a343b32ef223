// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/float_ops.h"

namespace modalsynth {

// The sweep ends after a run whose umax exceeds this bound.
inline constexpr float kSweepControlStopBound = 1000.0f;

// The sweep's next degree of stability: alfa + alfastep in extended precision,
// rounded to 32 bits. Alfa thus accumulates from alfa1 and is never recomputed
// as alfa1 plus a multiple of the step. Beyond the float range the result is
// infinite; the sweep raises the overflow there.
inline float NextSweepAlfa(float alfa, float alfastep)
{
    return static_cast<float>(Ext{alfa} + alfastep);
}

}  // namespace modalsynth
