// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

namespace modalsynth::analysis {

// A frequency where the phase of L(jw) is -180 degrees (mod 360).
struct PhaseCrossover {
    double frequency;   // rad/s, > 0
    double gainMargin;  // 1 / |L(jw)|: the factor the loop gain may take before L(jw) = -1
                        // (above 1 an allowed increase, below 1 an allowed reduction)
};

// A frequency where |L(jw)| = 1.
struct GainCrossover {
    double frequency;       // rad/s, > 0
    double phaseMarginDeg;  // 180 + the phase of L(jw) in degrees, wrapped into (-180, 180]
};

// The stability margins of a loop transfer function L(s) = N(s) / D(s).
struct LoopMargins {
    std::vector<PhaseCrossover> phaseCrossovers;  // every one, ascending frequency
    std::vector<GainCrossover> gainCrossovers;    // every one, ascending frequency
    std::optional<PhaseCrossover> gainMargin;     // the crossover whose margin is closest to 1 in |log|
    std::optional<GainCrossover> phaseMargin;     // the crossover with the smallest phase margin
    std::optional<double> delayMargin;            // s: min of PM (rad) / w over crossovers with PM > 0
    double sensitivityPeak = 0;                   // Ms = sup over w > 0 of 1 / |1 + L(jw)|
    double sensitivityPeakFrequency = 0;          // rad/s; infinity when Ms is the limit as w grows
                                                  // (1 for a strictly proper L whose |S| stays below 1)
};

// A gain margin factor in dB.
double GainMarginDb(double factor);

// The margins of L = numerator / denominator (real coefficients, highest
// power first; the denominator not identically 0). Crossovers are the real
// positive roots of Im(N(jw) conj D(jw)) = 0 (where Re(N conj D) < 0) and of
// |N(jw)|^2 - |D(jw)|^2 = 0, both as polynomials in w^2, each polished by
// Newton's method; w = 0 is never a crossover. Ms comes from a log grid
// around the loop's characteristic frequencies, refined at its local maxima,
// and from the limit as w grows without bound.
LoopMargins ComputeLoopMargins(const std::vector<double>& numerator, const std::vector<double>& denominator);

}  // namespace modalsynth::analysis
