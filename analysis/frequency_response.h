// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/loop_margins.h"
#include "analysis/plant_input_loop.h"

#include <vector>

namespace modalsynth::analysis {

// L(jw) at one frequency, as a Bode chart draws it.
struct FrequencyPoint {
    double frequency;    // rad/s, > 0
    double magnitudeDb;  // 20 log10 |L(jw)|
    double phaseDeg;     // the angle of L(jw), continuous along the curve
};

// The frequencies a Bode chart of the loop spans: two decades below and
// above its crossovers and its sensitivity peak (1 rad/s when it has none).
struct FrequencySpan {
    double low, high;
};
FrequencySpan BodeSpan(const LoopMargins& margins);

// L(jw) on a log grid of `perDecade` points a decade over the span, with
// every crossover of `margins` inserted exactly, ascending. The phase starts
// in (-360, 0] at the lowest frequency and is unwrapped from there (no step
// between neighbours larger than 180 degrees), so a phase crossover lies at
// -180 - k 360 degrees on the curve.
std::vector<FrequencyPoint> FrequencyResponse(const LoopTransfer& loop, const LoopMargins& margins, int perDecade = 60);

}  // namespace modalsynth::analysis
