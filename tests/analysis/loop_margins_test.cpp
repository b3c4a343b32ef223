// SPDX-License-Identifier: GPL-3.0-or-later
// The margins of a loop against published examples and against the figures
// of the shipped file, and their verdict against the true closed-loop poles.
#include "analysis/closed_loop_poles.h"
#include "model/coefficients.h"
#include "analysis/loop_margins.h"
#include "analysis/margins_along_alfa.h"
#include "analysis/swept_alfas.h"
#include "analysis/plant_input_loop.h"
#include "tests/analysis/shipped_model.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace modalsynth::analysis {
namespace {

// Checks the gain, phase and delay margins and the peak of |S| of a loop against figures reached
// by other routes: tabulated values, dense log grids with bisection on L, and the closed-loop
// poles. Loops travel as numerator and denominator coefficients, highest power first, and the same
// pair goes to ComputeLoopMargins and to the local Evaluate, so both sides see one L. Tests on the
// shipped model first compute its coefficients for one alfa and then form the loop or ask for
// DesignMargins. The tolerance of this helper is a share of |expected|, so an expected 0 would
// demand an exact match.
void ExpectRelative(double actual, double expected, double tolerance)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance);
}

// Horner's scheme, one multiplication and one addition per coefficient, which is why the highest
// power has to come first. {1, 10, 10, 10} at s = j gives 1, then 10 + j, then 9 + 10j, then 9j.
// An empty vector gives 0.
std::complex<double> Evaluate(const std::vector<double>& highestFirst, std::complex<double> s)
{
    std::complex<double> value = 0;
    for (double c : highestFirst)
        value = value * s + c;
    return value;
}

// Ms by brute force: 1 / |1 + L(jw)| on a dense log grid, 20,000 points a decade.
std::pair<double, double> DenseSensitivityPeak(const std::vector<double>& n, const std::vector<double>& d, double from,
                                               double to)
{
    std::pair<double, double> best{0, 0};
    const int steps = static_cast<int>(std::log10(to / from) * 20000);
    for (int i = 0; i <= steps; ++i) {
        // Equal ratios between neighbours, about 1.000115 each. The frequency of the peak is thus
        // known to some 1e-4 of itself, while its height, flat near the top, is far closer;
        // callers allow 1e-3 for the first and 1e-6 for the second.
        const double w = from * std::pow(to / from, static_cast<double>(i) / steps);
        const std::complex<double> s(0, w);
        const double value = 1 / std::abs(1.0 + Evaluate(n, s) / Evaluate(d, s));
        if (value > best.first)
            best = {value, w};
    }
    return best;
}

// Frequencies are in rad/s and the delay margin in seconds. An empty field says that the loop has
// no such margin. Each margin and its crossover frequency are given or left empty together,
// because the test reads the frequency as soon as the margin is present.
struct PublishedCase {
    std::string name;
    std::vector<double> numerator, denominator;
    std::optional<double> gainMargin, phaseCrossoverFrequency;
    std::optional<double> phaseMarginDeg, gainCrossoverFrequency, delayMargin;
    auto NameParts() const { return std::make_tuple(name); }
};

class PublishedExample : public testing::TestWithParam<PublishedCase> {};

TEST_P(PublishedExample, GivesPublishedMargins)
{
    const PublishedCase& c = GetParam();
    const LoopMargins margins = ComputeLoopMargins(c.numerator, c.denominator);
    constexpr double kTolerance = 1e-4;
    ASSERT_EQ(margins.gainMargin.has_value(), c.gainMargin.has_value());
    if (c.gainMargin) {
        ExpectRelative(margins.gainMargin->gainMargin, *c.gainMargin, kTolerance);
        ExpectRelative(margins.gainMargin->frequency, *c.phaseCrossoverFrequency, kTolerance);
    }
    ASSERT_EQ(margins.phaseMargin.has_value(), c.phaseMarginDeg.has_value());
    if (c.phaseMarginDeg) {
        ExpectRelative(margins.phaseMargin->phaseMarginDeg, *c.phaseMarginDeg, kTolerance);
        ExpectRelative(margins.phaseMargin->frequency, *c.gainCrossoverFrequency, kTolerance);
    }
    ASSERT_EQ(margins.delayMargin.has_value(), c.delayMargin.has_value());
    if (c.delayMargin)
        ExpectRelative(*margins.delayMargin, *c.delayMargin, kTolerance);
    const auto [peak, at] = DenseSensitivityPeak(c.numerator, c.denominator, 1e-3, 1e3);
    if (peak > 1.001) {
        ExpectRelative(margins.sensitivityPeak, peak, 1e-6);
        ExpectRelative(margins.sensitivityPeakFrequency, at, 1e-3);
    } else {  // |S| stays below its limit 1 as w grows (L strictly proper)
        // The conditionally stable loop ends here: |1 + L|^2 = 1 + (0.15 w^2 + 0.0025) / w^6 stays
        // above 1, so |S| approaches 1 from below and its upper bound 1 belongs to w = infinity.
        // At w = 1e3 the excess is still 1.5e-13, more than double rounding, so the strict
        // comparison of the grid peak holds.
        EXPECT_EQ(margins.sensitivityPeak, 1);
        EXPECT_TRUE(std::isinf(margins.sensitivityPeakFrequency));
        EXPECT_LT(peak, 1);
    }
}

// At w = sqrt(10) the first denominator is 10 - 10 * 10 = -90, so L = -25 / 90 and the gain margin
// is 3.6. Each lag of the second turns 60 degrees at w = tan(60) = sqrt(3), where |L| = 1/8; its
// |L| equals 1 only at w = 0, which leaves no phase or delay margin. The third has L = -0.5 / w^2
// = -10 at w^2 = 0.05, hence 0.1.
INSTANTIATE_TEST_SUITE_P(
    Loops, PublishedExample,
    testing::Values(
        PublishedCase{"third_order_gain_25", {25}, {1, 10, 10, 10}, 3.6, 3.1623, 29.110, 1.7844, 0.2847},
        PublishedCase{"triple_lag", {1}, {1, 3, 3, 1}, 8.0, std::sqrt(3.0), std::nullopt, std::nullopt, std::nullopt},
        PublishedCase{"conditionally_stable", {1, 0.5, 0.05}, {1, 0, 0, 0}, 0.1, 0.2236, 63.84, 1.0650,
                      63.84 * std::numbers::pi / 180 / 1.0650}),
    test::ReadableCaseName{});

TEST(LoopMargins, ConditionallyStableLoopReportsTheReductionInDecibels)
{
    const LoopMargins margins = ComputeLoopMargins({1, 0.5, 0.05}, {1, 0, 0, 0});
    ASSERT_EQ(margins.phaseCrossovers.size(), 1u);
    EXPECT_NEAR(GainMarginDb(margins.phaseCrossovers[0].gainMargin), -20, 20e-4);
    EXPECT_EQ(margins.gainCrossovers.size(), 1u);
}

// The phase of this loop runs from -90 towards -180 degrees without reaching it, so no phase
// crossover exists, while |L| falls steadily and passes 1 once, near 1.88 rad/s.
TEST(LoopMargins, PoleAtTheOriginDoesNotBoundTheSensitivityGrid)
{
    // L = 4 / (s (s + 1)): the closed loop s^2 + s + 4 is lightly damped, so
    // |S| peaks above 1 at a finite frequency; the pole at s = 0 is no
    // characteristic frequency of the search.
    const std::vector<double> n{4}, d{1, 1, 0};
    const LoopMargins margins = ComputeLoopMargins(n, d);
    const auto [peak, at] = DenseSensitivityPeak(n, d, 1e-3, 1e3);
    ASSERT_GT(peak, 1.1);
    ExpectRelative(margins.sensitivityPeak, peak, 1e-6);
    ExpectRelative(margins.sensitivityPeakFrequency, at, 1e-3);
    EXPECT_TRUE(margins.phaseCrossovers.empty());
    ASSERT_EQ(margins.gainCrossovers.size(), 1u);
}

// Every listed phase crossover is put back into L, where it has to lie on the negative real axis
// with a factor of 1 / |L|; the selection is then repeated by hand on the two factors.
TEST(LoopMargins, EveryCrossoverIsListedAndTheClosestGainMarginIsSelected)
{
    // A lower and an upper gain limit, one phase crossover each:
    // L = 0.5 (s^2 + 0.5 s + 0.05) / (s^3 (0.1 s + 1)^2).
    const std::vector<double> n{0.5, 0.25, 0.025}, d{0.01, 0.2, 1, 0, 0, 0};
    const LoopMargins margins = ComputeLoopMargins(n, d);
    ASSERT_EQ(margins.phaseCrossovers.size(), 2u);
    for (const PhaseCrossover& crossover : margins.phaseCrossovers) {
        const std::complex<double> s(0, crossover.frequency);
        const std::complex<double> loop = Evaluate(n, s) / Evaluate(d, s);
        EXPECT_NEAR(loop.imag() / std::abs(loop), 0, 1e-9);
        // A zero imaginary part alone would also admit the positive real axis.
        EXPECT_LT(loop.real(), 0);
        ExpectRelative(crossover.gainMargin, 1 / std::abs(loop), 1e-12);
    }
    EXPECT_LT(margins.phaseCrossovers[0].gainMargin, 1);
    EXPECT_GT(margins.phaseCrossovers[1].gainMargin, 1);
    // Distance is measured in |log|, so a factor and its inverse count as equally far from 1. This
    // loop has a quarter of the gain of upper_limit_closer below, hence factors near 0.22 and 36
    // with logarithms of about -1.5 and 3.6: the lower limit is the closer one here.
    const PhaseCrossover& closer =
        std::fabs(std::log(margins.phaseCrossovers[0].gainMargin)) < std::fabs(std::log(margins.phaseCrossovers[1].gainMargin))
            ? margins.phaseCrossovers[0]
            : margins.phaseCrossovers[1];
    EXPECT_EQ(margins.gainMargin->frequency, closer.frequency);
}

// Every crossover found independently: sign changes on a dense log grid of
// w, each refined by bisection on L itself.
struct AxisCrossings {
    // Angular frequencies in rising order, because the scan runs upwards; the tests rely on it
    // when they compare by index. phase holds the w where L is real and negative, gain those where
    // |L| = 1.
    std::vector<double> phase, gain;
};
AxisCrossings BruteForceCrossings(const std::vector<double>& n, const std::vector<double>& d)
{
    auto loop = [&](double w) { return Evaluate(n, {0, w}) / Evaluate(d, {0, w}); };
    auto bisect = [](auto f, double a, double b) {
        // The signs at a and b must differ. The end that shares its sign with the middle moves
        // there, so the change stays enclosed; 200 halvings exhaust the 53 bits of a double from
        // any grid step.
        for (int i = 0; i < 200; ++i) {
            const double m = (a + b) / 2;
            ((f(a) < 0) == (f(m) < 0) ? a : b) = m;
        }
        return (a + b) / 2;
    };
    auto imaginary = [&](double w) { return loop(w).imag(); };
    auto magnitude = [&](double w) { return std::abs(loop(w)) - 1; };
    AxisCrossings crossings;
    // Seven decades from 1e-3 to 1e4 rad/s. Two crossings within one step of ratio 1.00046 would
    // cancel and go unseen, as would a touch without crossing, so the loops tested need well
    // separated crossovers.
    const int steps = 7 * 5000;
    for (int i = 0; i < steps; ++i) {
        const double a = 1e-3 * std::pow(10.0, 7.0 * i / steps), b = 1e-3 * std::pow(10.0, 7.0 * (i + 1) / steps);
        // Zero counts as not negative, so a crossing that hits exactly 0 on a grid point, shared
        // by two intervals, gives one change and not two.
        if ((imaginary(a) < 0) != (imaginary(b) < 0)) {
            // The imaginary part also changes sign on the positive real axis; only a negative real
            // part makes it a phase crossover.
            const double w = bisect(imaginary, a, b);
            if (loop(w).real() < 0)
                crossings.phase.push_back(w);
        }
        if ((magnitude(a) < 0) != (magnitude(b) < 0))
            crossings.gain.push_back(bisect(magnitude, a, b));
    }
    return crossings;
}

// The selection rule applied to every crossover found by brute force: the
// gain margin closest to 1 in |log|, the smallest phase margin (wrapped into
// (-180, 180]), and the delay margin the least PM (rad) / w over the
// crossovers with a positive phase margin.
struct SelectionCase {
    std::string name;
    std::vector<double> numerator, denominator;
    std::size_t phaseCrossovers, gainCrossovers;
    auto NameParts() const { return std::make_tuple(name); }
};

class SelectedMargins : public testing::TestWithParam<SelectionCase> {};

TEST_P(SelectedMargins, FollowTheRuleOverEveryCrossover)
{
    const SelectionCase& c = GetParam();
    const LoopMargins margins = ComputeLoopMargins(c.numerator, c.denominator);
    const AxisCrossings expected = BruteForceCrossings(c.numerator, c.denominator);
    ASSERT_EQ(expected.phase.size(), c.phaseCrossovers);
    ASSERT_EQ(expected.gain.size(), c.gainCrossovers);
    ASSERT_EQ(margins.phaseCrossovers.size(), expected.phase.size());
    ASSERT_EQ(margins.gainCrossovers.size(), expected.gain.size());
    auto loop = [&](double w) { return Evaluate(c.numerator, {0, w}) / Evaluate(c.denominator, {0, w}); };

    double gainMargin = 0, phaseCrossover = 0;
    for (double w : expected.phase) {
        const double factor = 1 / std::abs(loop(w));
        if (gainMargin == 0 || std::fabs(std::log(factor)) < std::fabs(std::log(gainMargin))) {
            gainMargin = factor;
            phaseCrossover = w;
        }
    }
    double phaseMargin = 1000, gainCrossover = 0;
    std::optional<double> delayMargin;
    for (double w : expected.gain) {
        // arg lies in [-180, 180] degrees, so the sum lies in [0, 360] and one subtraction wraps
        // it: -120 gives 60, while 170 gives 350 and then -10.
        double degrees = 180 + std::arg(loop(w)) * 180 / std::numbers::pi;
        if (degrees > 180)
            degrees -= 360;
        if (degrees < phaseMargin) {
            phaseMargin = degrees;
            gainCrossover = w;
        }
        // A delay T turns the phase at w by -w T, so the margin is used up at T = PM / w: 60
        // degrees at 2 rad/s allow 1.0472 / 2 = 0.5236 s. A negative margin would give a negative
        // time.
        if (degrees > 0)
            delayMargin = std::min(delayMargin.value_or(1e300), degrees * std::numbers::pi / 180 / w);
    }

    ASSERT_TRUE(margins.gainMargin);
    ExpectRelative(margins.gainMargin->gainMargin, gainMargin, 1e-6);
    ExpectRelative(margins.gainMargin->frequency, phaseCrossover, 1e-9);
    ASSERT_TRUE(margins.phaseMargin);
    EXPECT_NEAR(margins.phaseMargin->phaseMarginDeg, phaseMargin, 1e-6);
    ExpectRelative(margins.phaseMargin->frequency, gainCrossover, 1e-9);
    for (std::size_t i = 0; i < expected.gain.size(); ++i) {
        EXPECT_GT(margins.gainCrossovers[i].phaseMarginDeg, -180);
        EXPECT_LE(margins.gainCrossovers[i].phaseMarginDeg, 180);
    }
    ASSERT_TRUE(delayMargin);
    ASSERT_TRUE(margins.delayMargin);
    ExpectRelative(*margins.delayMargin, *delayMargin, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, SelectedMargins,
    testing::Values(
        // 0.5 / (s (s^2 / 4 + 0.05 s + 1)): a resonance lifts |L| above 1 again
        // around w = 2; of its three gain crossovers two have a positive phase
        // margin and the third a negative one.
        SelectionCase{"resonance", {0.5}, {0.25, 0.05, 1, 0}, 1, 3},
        // 2 (s^2 + 0.5 s + 0.05) / (s^3 (0.1 s + 1)^2): gain margins 0.056 and
        // 9.0; the upper one is the closer to 1.
        SelectionCase{"upper_limit_closer", {2, 1, 0.1}, {0.01, 0.2, 1, 0, 0, 0}, 2, 1}),
    test::ReadableCaseName{});

struct ShippedDesignCase {
    double alfa;
    bool withoutLags;
    auto NameParts() const { return std::make_tuple(std::to_string(alfa), withoutLags ? "no_lags" : "lags"); }
};

class ShippedDesign : public testing::TestWithParam<ShippedDesignCase> {};

TEST_P(ShippedDesign, CrossoversMatchABruteForceSearchOnTheAxis)
{
    ModelParameters model = test::ShippedModel();
    if (GetParam().withoutLags)
        model.part = 0;
    Coefficients coefficients;
    ComputeCoefficientsInto(model, static_cast<float>(GetParam().alfa), coefficients);
    const LoopTransfer loop = PlantInputLoop(model, coefficients);
    const LoopMargins margins = ComputeLoopMargins(loop.numerator, loop.denominator);
    const AxisCrossings expected = BruteForceCrossings(loop.numerator, loop.denominator);
    ASSERT_EQ(margins.phaseCrossovers.size(), expected.phase.size());
    for (std::size_t i = 0; i < expected.phase.size(); ++i)
        ExpectRelative(margins.phaseCrossovers[i].frequency, expected.phase[i], 1e-9);
    ASSERT_EQ(margins.gainCrossovers.size(), expected.gain.size());
    for (std::size_t i = 0; i < expected.gain.size(); ++i)
        ExpectRelative(margins.gainCrossovers[i].frequency, expected.gain[i], 1e-9);
    // The loop is strictly proper: |S| tends to 1 as w grows.
    const double peak = std::max(1.0, DenseSensitivityPeak(loop.numerator, loop.denominator, 1e-2, 1e4).first);
    ExpectRelative(margins.sensitivityPeak, peak, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Alfa, ShippedDesign,
                         testing::Values(ShippedDesignCase{2, false}, ShippedDesignCase{5, false},
                                         ShippedDesignCase{13, false}, ShippedDesignCase{30, false},
                                         ShippedDesignCase{45, false}, ShippedDesignCase{13, true},
                                         ShippedDesignCase{0.5, true}),
                         test::ReadableCaseName{});

TEST(PlantInputLoop, ShippedFileAtAlfa13GivesTheQuotedMargins)
{
    const ModelParameters model = test::ShippedModel();
    Coefficients coefficients;
    ComputeCoefficientsInto(model, 13, coefficients);
    const LoopMargins margins = DesignMargins(model, coefficients);
    constexpr double kTolerance = 1e-3;
    ASSERT_TRUE(margins.gainMargin);
    ExpectRelative(margins.gainMargin->gainMargin, 10.22, kTolerance);
    ExpectRelative(GainMarginDb(margins.gainMargin->gainMargin), 20.19, kTolerance);
    ExpectRelative(margins.gainMargin->frequency, 98.58, kTolerance);
    ASSERT_TRUE(margins.phaseMargin);
    ExpectRelative(margins.phaseMargin->phaseMarginDeg, 65.17, kTolerance);
    ExpectRelative(margins.phaseMargin->frequency, 18.91, kTolerance);
    ASSERT_TRUE(margins.delayMargin);
    ExpectRelative(*margins.delayMargin, 0.0601, kTolerance);
    ExpectRelative(margins.sensitivityPeak, 1.313, kTolerance);
    ExpectRelative(margins.sensitivityPeakFrequency, 42.16, kTolerance);
}

TEST(PlantInputLoop, IsTheLoopWhoseClosedPolynomialGivesTheTruePoles)
{
    const ModelParameters model = test::ShippedModel();
    Coefficients coefficients;
    ComputeCoefficientsInto(model, 13, coefficients);
    const LoopTransfer loop = PlantInputLoop(model, coefficients);
    for (const std::complex<double>& pole : TrueClosedLoopPoles(model, coefficients)) {
        // 1 + n / d = 0 at a closed-loop pole, so n and d cancel there. The remainder is held
        // against |n| + |d| because the size of both depends on the size of the pole.
        const std::complex<double> n = Evaluate(loop.numerator, pole), d = Evaluate(loop.denominator, pole);
        EXPECT_LT(std::abs(n + d), 1e-9 * (std::abs(n) + std::abs(d)));
    }
}

// The shipped plant with alfa as a share of its stability boundary.
struct VerdictCase {
    double shareOfBoundary;
    auto NameParts() const { return std::make_tuple(std::to_string(shareOfBoundary)); }
};

class MarginsVerdict : public testing::TestWithParam<VerdictCase> {};

TEST_P(MarginsVerdict, AgreesWithTheTruePoles)
{
    const ModelParameters model = test::ShippedModel();
    const std::optional<double> boundary = StabilityBoundary(model);
    ASSERT_TRUE(boundary);
    const auto alfa = static_cast<float>(*boundary * GetParam().shareOfBoundary);
    Coefficients coefficients;
    ComputeCoefficientsInto(model, alfa, coefficients);
    bool stable = true;
    for (const std::complex<double>& pole : TrueClosedLoopPoles(model, coefficients))
        stable = stable && pole.real() < 0;
    EXPECT_EQ(stable, GetParam().shareOfBoundary < 1);
    const LoopMargins margins = DesignMargins(model, coefficients);
    // Valid for this plant, not for every loop: conditionally_stable above has a gain margin of
    // 0.1 and yet a stable closed polynomial s^3 + s^2 + 0.5 s + 0.05. An absent margin counts as
    // unstable here.
    const bool marginsSayStable = margins.phaseMargin && margins.phaseMargin->phaseMarginDeg > 0 &&
                                  margins.gainMargin && margins.gainMargin->gainMargin > 1;
    EXPECT_EQ(marginsSayStable, stable) << "alfa " << alfa;
    if (stable) {
        EXPECT_TRUE(margins.delayMargin);
        for (const PhaseCrossover& crossover : margins.phaseCrossovers)
            EXPECT_GT(crossover.gainMargin, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedPlant, MarginsVerdict,
                         testing::Values(VerdictCase{0.2}, VerdictCase{0.5}, VerdictCase{0.9}, VerdictCase{0.99},
                                         VerdictCase{1.01}, VerdictCase{1.1}, VerdictCase{1.5}, VerdictCase{3}),
                         test::ReadableCaseName{});

TEST(MarginsAlongAlfa, VisitsTheSweepsAlfaValuesAndMatchesOneDesignEach)
{
    const ModelParameters model = test::ShippedModel();
    const std::vector<float> alfas = SweptAlfas(model);
    ASSERT_EQ(alfas.size(), 20u);  // 5, 5.5, ..., 14.5
    EXPECT_EQ(alfas.front(), 5.0f);
    EXPECT_EQ(alfas.back(), 14.5f);
    const std::vector<AlfaMargins> along = MarginsAlongAlfa(model, alfas, 2);
    ASSERT_EQ(along.size(), alfas.size());
    for (std::size_t i = 0; i < alfas.size(); ++i) {
        Coefficients coefficients;
        ComputeCoefficientsInto(model, alfas[i], coefficients);
        const LoopMargins one = DesignMargins(model, coefficients);
        EXPECT_EQ(along[i].alfa, alfas[i]);
        ASSERT_TRUE(along[i].margins);
        // Exact equality: a point of the series has to give the very numbers of a single design,
        // whatever else is in the series.
        EXPECT_EQ(along[i].margins->phaseMargin->phaseMarginDeg, one.phaseMargin->phaseMarginDeg);
        EXPECT_EQ(along[i].margins->sensitivityPeak, one.sensitivityPeak);
    }
}

TEST(MarginsAlongAlfa, GridCoversTheHalfOpenRangeAndAFaultLeavesAGap)
{
    ModelParameters model = test::ShippedModel();
    const std::vector<float> grid = AlfaGrid(model);
    ASSERT_EQ(grid.size(), 400u);
    EXPECT_EQ(grid.front(), 5.0f);
    EXPECT_EQ(grid[200], 10.0f);
    EXPECT_LT(grid.back(), 15.0f);
    model.Ku = 0;  // the coefficients divide by Ku
    const std::vector<AlfaMargins> along = MarginsAlongAlfa(model, {13});
    // The failed alfa keeps its place with empty margins, so results still line up with the input.
    ASSERT_EQ(along.size(), 1u);
    EXPECT_FALSE(along[0].margins);
}

}  // namespace
}  // namespace modalsynth::analysis
