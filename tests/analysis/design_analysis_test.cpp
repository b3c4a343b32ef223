// SPDX-License-Identifier: GPL-3.0-or-later
// What the design analysis says about a run, checked against a stability
// test of its own: the Routh array of the true closed loop's polynomial.
#include "analysis/closed_loop_poles.h"
#include "model/coefficients.h"
#include "analysis/design_analysis.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <complex>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace modalsynth::analysis {
namespace {

// The shipped example's plant and lags.
ModelParameters Shipped(std::int32_t factor = 10)
{
    ModelParameters model;
    model.x1 = 1;
    model.f0 = 0.5f;
    model.Ku = 2;
    model.Kf = 1;
    model.part = 0.01f;
    model.u0 = 10;
    model.a2 = 0.01f;
    model.a1 = 0.2f;
    model.alfa1 = 5;
    model.alfa2 = 15;
    model.alfastep = 0.5f;
    model.factor = factor;
    model.dt = model.part / static_cast<float>(factor);
    model.tfinite = 5;
    return model;
}

// The true loop's polynomial with the modal coefficients of alfa in exact
// form, expanded by hand, highest power first:
//   (a2 s^3 + a1 s^2 + s)(p s + 1)^2 + a2 (s + alfa)^3 - (a2 s^3 + a1 s^2 + s).
std::array<double, 6> LoopPolynomial(const ModelParameters& model, double alfa)
{
    const double a2 = model.a2, a1 = model.a1, p = model.part;
    return {a2 * p * p, 2 * a2 * p + a1 * p * p, a2 + 2 * a1 * p + p * p, 2 * p + 3 * a2 * alfa,
            3 * a2 * alfa * alfa, a2 * alfa * alfa * alfa};
}

// Routh's criterion: every root has Re < 0 exactly when the first column of
// the Routh array is positive (the leading coefficient being positive).
bool HurwitzStable(const std::array<double, 6>& c)
{
    std::vector<double> upper{c[0], c[2], c[4]}, lower{c[1], c[3], c[5]};
    if (upper[0] <= 0)
        return false;
    for (int row = 0; row < 5; ++row) {
        if (lower[0] <= 0)
            return false;
        std::vector<double> next(upper.size(), 0.0);
        for (std::size_t j = 0; j + 1 < upper.size(); ++j)
            next[j] = upper[j + 1] - upper[0] * (j + 1 < lower.size() ? lower[j + 1] : 0.0) / lower[0];
        upper = lower;
        lower = next;
    }
    return true;
}

double LargestRealPart(const ModelParameters& model, float alfa)
{
    Coefficients coefficients;
    ComputeCoefficientsInto(model, alfa, coefficients);
    const std::vector<std::complex<double>> poles = TrueClosedLoopPoles(model, coefficients);
    double largest = poles.front().real();
    for (const auto& pole : poles)
        largest = std::max(largest, pole.real());
    return largest;
}

TEST(StabilityBoundary, IsBracketedByThePoles)
{
    for (const ModelParameters& model : {Shipped(), [] {
             ModelParameters slower = Shipped();
             slower.part = 0.05f;
             slower.a1 = 1;
             return slower;
         }()}) {
        const std::optional<double> boundary = StabilityBoundary(model);
        ASSERT_TRUE(boundary.has_value());
        const float below = static_cast<float>(*boundary * (1 - 1e-3));
        const float above = static_cast<float>(*boundary * (1 + 1e-3));
        EXPECT_TRUE(HurwitzStable(LoopPolynomial(model, below))) << *boundary;
        EXPECT_FALSE(HurwitzStable(LoopPolynomial(model, above))) << *boundary;
        EXPECT_LT(LargestRealPart(model, below), 0) << *boundary;
        EXPECT_GE(LargestRealPart(model, above), 0) << *boundary;
        // Asked again, the same answer.
        EXPECT_EQ(StabilityBoundary(model), boundary);
    }
}

TEST(StabilityBoundary, ShippedExampleNear38point6)
{
    EXPECT_NEAR(*StabilityBoundary(Shipped()), 38.6, 0.05);
}

struct FailedRunCase {
    const char* name;
    std::int32_t factor;
    float alfa;
    bool completed;
    FailureCause cause;

    std::tuple<std::string> NameParts() const { return {name}; }
};

class FailedRun : public ::testing::TestWithParam<FailedRunCase> {};

TEST_P(FailedRun, IsExplainedByTheSimulationOrTheLoop)
{
    const FailedRunCase& run = GetParam();
    const ModelParameters model = Shipped(run.factor);
    const DesignReport report = AnalyseDesign(model, run.alfa);
    EXPECT_EQ(report.completed, run.completed);
    EXPECT_EQ(report.failureCause, run.cause);
    const bool loopStable = HurwitzStable(LoopPolynomial(model, run.alfa));
    EXPECT_EQ(report.stable, loopStable);
    ASSERT_TRUE(report.eulerSpectralRadius.has_value());
    switch (run.cause) {
    case FailureCause::UnstableSimulation:  // a stable loop, simulated with too long a step
        EXPECT_TRUE(loopStable);
        EXPECT_GT(*report.eulerSpectralRadius, 1);
        break;
    case FailureCause::UnstableLoop:  // a true pole with Re >= 0
        EXPECT_FALSE(loopStable);
        EXPECT_GE(LargestRealPart(model, run.alfa), 0);
        EXPECT_GT(run.alfa, *report.stabilityBoundaryAlfa);
        break;
    default:
        EXPECT_TRUE(loopStable);
        EXPECT_LT(*report.eulerSpectralRadius, 1);
        EXPECT_LT(LargestRealPart(model, run.alfa), 0);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRun,
    ::testing::Values(FailedRunCase{"factor_too_small", 1, 30, false, FailureCause::UnstableSimulation},
                      FailedRunCase{"same_alfa_finer_step", 10, 30, true, FailureCause::None},
                      FailedRunCase{"alfa_beyond_the_boundary", 10, 50, false, FailureCause::UnstableLoop},
                      FailedRunCase{"stable", 10, 13, true, FailureCause::None}),
    test::ReadableCaseName());

TEST(PolynomialRoots, WidelySpreadCoefficientsKeepTheirRoots)
{
    // (s + 1e-4)(s + 1)(s + 1e4)(s + 1e8): coefficients over 16 orders of magnitude.
    const std::vector<double> roots{-1e8, -1e4, -1, -1e-4};
    std::vector<double> polynomial{1};
    for (double root : roots) {
        std::vector<double> product(polynomial.size() + 1, 0.0);
        for (std::size_t i = 0; i < polynomial.size(); ++i) {
            product[i] += polynomial[i];
            product[i + 1] -= polynomial[i] * root;
        }
        polynomial = product;
    }
    const std::vector<std::complex<double>> found = PolynomialRoots(polynomial);
    ASSERT_EQ(found.size(), roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i) {
        EXPECT_NEAR(found[i].real(), roots[i], std::abs(roots[i]) * 1e-6) << i;
        EXPECT_NEAR(found[i].imag(), 0, std::abs(roots[i]) * 1e-6) << i;
    }
}

TEST(PolynomialRoots, CoefficientBeyondTheRangeIsAnError)
{
    EXPECT_THROW(PolynomialRoots({1, std::numeric_limits<double>::infinity(), 1}), std::runtime_error);
    EXPECT_THROW(PolynomialRoots({1, std::numeric_limits<double>::quiet_NaN(), 1}), std::runtime_error);
}

}  // namespace
}  // namespace modalsynth::analysis
