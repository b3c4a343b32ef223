// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/frequency_response.h"

#include "analysis/portable_math.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace modalsynth::analysis {
namespace {

std::complex<double> AtFrequency(const std::vector<double>& highestFirst, double w)
{
    // Horner's scheme at s = jw, from the highest power down; an empty list gives 0.
    std::complex<double> value = 0;
    for (double coefficient : highestFirst)
        value = value * std::complex<double>(0, w) + coefficient;
    return value;
}

double Degrees(double radians) { return radians * 180 / std::numbers::pi; }

}  // namespace

FrequencySpan BodeSpan(const LoopMargins& margins)
{
    std::vector<double> marks;
    for (const PhaseCrossover& crossover : margins.phaseCrossovers)
        marks.push_back(crossover.frequency);
    for (const GainCrossover& crossover : margins.gainCrossovers)
        marks.push_back(crossover.frequency);
    // The peak may lie at infinite frequency, which would make the span infinite.
    if (std::isfinite(margins.sensitivityPeakFrequency) && margins.sensitivityPeakFrequency > 0)
        marks.push_back(margins.sensitivityPeakFrequency);
    if (marks.empty())
        marks.push_back(1);
    // Crossovers at 2 and 30 rad/s, with the peak between them, give a span from 0.02 to 3000.
    const auto [low, high] = std::minmax_element(marks.begin(), marks.end());
    return {*low / 100, *high * 100};
}

std::vector<FrequencyPoint> FrequencyResponse(const LoopTransfer& loop, const LoopMargins& margins, int perDecade)
{
    const FrequencySpan span = BodeSpan(margins);
    const double decades = portable::Log10(span.high / span.low);
    // Both ends are included, so four decades at 60 points each take 241 points. At least two
    // points keep the divisor count - 1 below from being zero.
    const int count = std::max(2, static_cast<int>(std::ceil(decades * perDecade)) + 1);
    std::vector<double> frequencies;
    for (int i = 0; i < count; ++i)
        frequencies.push_back(span.low * portable::Pow(10.0, decades * i / (count - 1)));
    for (const PhaseCrossover& crossover : margins.phaseCrossovers)
        frequencies.push_back(crossover.frequency);
    for (const GainCrossover& crossover : margins.gainCrossovers)
        frequencies.push_back(crossover.frequency);
    // The crossovers were appended out of order, and the unwrapping below compares each point with
    // its neighbour in frequency.
    std::sort(frequencies.begin(), frequencies.end());

    std::vector<FrequencyPoint> points;
    points.reserve(frequencies.size());
    for (double w : frequencies) {
        const std::complex<double> value =
            portable::Divide(AtFrequency(loop.numerator, w), AtFrequency(loop.denominator, w));
        double phase = Degrees(portable::Arg(value));
        // The first angle is moved into (-360, 0], so 90 becomes -270. Later ones take the nearest
        // turn: after -170 an angle of 170 gives round(-340 / 360) = -1 and becomes -190.
        if (points.empty()) {
            if (phase > 0)
                phase -= 360;
        } else {
            // The branch nearest the previous point's phase.
            phase += 360 * std::round((points.back().phaseDeg - phase) / 360);
        }
        points.push_back({w, 20 * portable::Log10(portable::Abs(value)), phase});
    }
    return points;
}

}  // namespace modalsynth::analysis
