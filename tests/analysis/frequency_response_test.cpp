// SPDX-License-Identifier: GPL-3.0-or-later
// The points of a Bode chart: the grid spans the crossovers, holds them
// exactly, and its magnitude and continuous phase agree with L(jw) evaluated
// here on its own.
#include "analysis/frequency_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace modalsynth::analysis {
namespace {

// L = 25 / (s^3 + 10 s^2 + 10 s + 10): gain margin 3.6 at sqrt(10) rad/s,
// phase margin 29.11 degrees at 1.7844 rad/s.
const LoopTransfer kThirdOrder{{25}, {1, 10, 10, 10}};

// L = 1 / (s (s + 1)^2): an integrator, phase crossover at 1 rad/s where |L| = 1/2.
const LoopTransfer kIntegrator{{1}, {1, 2, 1, 0}};

TEST(FrequencyResponse, HoldsEveryCrossoverExactlyAndSpansTwoDecadesBeyondThem)
{
    const LoopMargins margins = ComputeLoopMargins(kThirdOrder.numerator, kThirdOrder.denominator);
    const std::vector<FrequencyPoint> points = FrequencyResponse(kThirdOrder, margins);
    ASSERT_FALSE(points.empty());
    const double lowest = std::min(margins.phaseCrossovers.front().frequency, margins.gainCrossovers.front().frequency);
    EXPECT_LE(points.front().frequency, lowest / 100 * (1 + 1e-12));
    EXPECT_GE(points.back().frequency, std::sqrt(10.0) * 100 * (1 - 1e-4));
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_LE(points[i - 1].frequency, points[i].frequency);
    auto at = [&points](double w) {
        for (const FrequencyPoint& point : points)
            if (point.frequency == w)
                return point;
        ADD_FAILURE() << "no point at " << w;
        return FrequencyPoint{};
    };
    const FrequencyPoint phaseCrossover = at(margins.phaseCrossovers.front().frequency);
    EXPECT_NEAR(phaseCrossover.phaseDeg, -180, 1e-6);
    EXPECT_NEAR(phaseCrossover.magnitudeDb, -20 * std::log10(3.6), 1e-3);
    EXPECT_NEAR(phaseCrossover.frequency, std::sqrt(10.0), 1e-6);
    const FrequencyPoint gainCrossover = at(margins.gainCrossovers.front().frequency);
    EXPECT_NEAR(gainCrossover.magnitudeDb, 0, 1e-9);
    EXPECT_NEAR(gainCrossover.phaseDeg, -180 + 29.110, 1e-3);
}

TEST(FrequencyResponse, AgreesWithTheLoopEvaluatedDirectlyAndItsPhaseIsContinuous)
{
    const struct {
        LoopTransfer loop;
        double lowPhaseDeg;  // the phase as w goes to 0
    } cases[] = {{kThirdOrder, 0}, {kIntegrator, -90}};
    for (const auto& [loop, lowPhaseDeg] : cases) {
        const LoopMargins margins = ComputeLoopMargins(loop.numerator, loop.denominator);
        const std::vector<FrequencyPoint> points = FrequencyResponse(loop, margins);
        for (const FrequencyPoint& point : points) {
            const std::complex<double> s(0, point.frequency);
            std::complex<double> d = 0;
            for (double c : loop.denominator)
                d = d * s + c;
            const std::complex<double> value = loop.numerator.front() / d;
            EXPECT_NEAR(point.magnitudeDb, 20 * std::log10(std::abs(value)), 1e-9);
            // The same angle up to whole turns.
            const double turns = (point.phaseDeg - std::arg(value) * 180 / std::numbers::pi) / 360;
            EXPECT_NEAR(turns, std::round(turns), 1e-9);
        }
        for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_LT(std::fabs(points[i].phaseDeg - points[i - 1].phaseDeg), 30);
        EXPECT_NEAR(points.front().phaseDeg, lowPhaseDeg, 5);
    }
}

TEST(FrequencyResponse, IntegratorLoopCrossesMinus180AtOneRadianPerSecondWithHalfGain)
{
    const LoopMargins margins = ComputeLoopMargins(kIntegrator.numerator, kIntegrator.denominator);
    const std::vector<FrequencyPoint> points = FrequencyResponse(kIntegrator, margins);
    ASSERT_EQ(margins.phaseCrossovers.size(), 1u);
    for (const FrequencyPoint& point : points)
        if (point.frequency == margins.phaseCrossovers.front().frequency) {
            EXPECT_NEAR(point.frequency, 1, 1e-9);
            EXPECT_NEAR(point.phaseDeg, -180, 1e-6);
            EXPECT_NEAR(point.magnitudeDb, 20 * std::log10(0.5), 1e-9);
        }
    // Beyond the crossover the phase keeps falling towards -270.
    EXPECT_NEAR(points.back().phaseDeg, -270, 2);
}

}  // namespace
}  // namespace modalsynth::analysis
