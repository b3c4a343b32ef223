// SPDX-License-Identifier: GPL-3.0-or-later
// The stability boundary of the loop with its two lags, against Routh's
// criterion, for every pole pattern, and its four significant digits in the
// report.
#include "analysis/closed_loop_poles.h"
#include "analysis/design_analysis.h"
#include "report/report_text.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace modalsynth {
namespace {

// Whether every root of the polynomial (highest power first, leading
// coefficient > 0) lies left of the imaginary axis: the first column of
// Routh's array is positive.
bool AllRootsLeft(const std::vector<long double>& p)
{
    std::vector<long double> upper, lower;
    for (std::size_t i = 0; i < p.size(); ++i)
        (i % 2 == 0 ? upper : lower).push_back(p[i]);
    for (std::size_t row = 0; row + 1 < p.size(); ++row) {
        if (upper[0] <= 0 || lower[0] <= 0)
            return false;
        std::vector<long double> next;
        for (std::size_t i = 0; i + 1 < upper.size(); ++i)
            next.push_back(upper[i + 1] - upper[0] / lower[0] * (i + 1 < lower.size() ? lower[i + 1] : 0));
        upper = std::move(lower);
        lower = std::move(next);
    }
    return true;
}

// The smallest alfa at which (a2 s^3 + a1 s^2 + s)(part s + 1)^2 +
// Ku Ke (b2 s^2 + b1 s + 1) has a root with Re >= 0, the modal coefficients
// in exact form: Ku Ke = a2 alfa^3, Ku Ke b2 = 3 a2 alfa - a1, Ku Ke b1 = 3 a2 alfa^2 - 1.
long double RouthBoundary(long double a2, long double a1, long double part)
{
    auto stable = [&](long double alfa) {
        const long double p2 = part * part, p1 = 2 * part;
        return AllRootsLeft({a2 * p2, a2 * p1 + a1 * p2, a2 + a1 * p1 + p2, a1 + p1 + 3 * a2 * alfa - a1,
                             1 + 3 * a2 * alfa * alfa - 1, a2 * alfa * alfa * alfa});
    };
    long double low = 1e-3L, high = low;
    while (stable(high))
        high *= 1.01L;
    low = high / 1.01L;
    for (int i = 0; i < 100; ++i) {
        const long double middle = (low + high) / 2;
        (stable(middle) ? low : high) = middle;
    }
    return high;
}

ModelParameters ShippedPlant(float part)
{
    ModelParameters model;
    model.x1 = 1;
    model.Ku = 2;
    model.part = part;
    model.a2 = 0.01f;
    model.a1 = 0.2f;
    model.factor = 10;
    model.dt = part / 10;
    model.tfinite = 0.01f;
    return model;
}

struct BoundaryCase {
    float part;
    double boundary;
    const char* text;
    auto NameParts() const { return std::tuple(std::to_string(part), text); }
};

class StabilityBoundary : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(StabilityBoundary, FourSignificantDigitsOnTheShippedPlant)
{
    const BoundaryCase& c = GetParam();
    const double unit = std::pow(10.0, std::floor(std::log10(c.boundary)) - 3);
    EXPECT_NEAR(RouthBoundary(0.01f, 0.2f, c.part), c.boundary, unit / 2);

    const ModelParameters model = ShippedPlant(c.part);
    const std::optional<double> boundary = analysis::StabilityBoundary(model);
    ASSERT_TRUE(boundary.has_value());
    EXPECT_NEAR(*boundary, c.boundary, 1e-9 * c.boundary);

    const std::vector<std::string> lines = analysis::ReportLines(analysis::AnalyseDesign(model, 1));
    const std::string line =
        "Граница устойчивости: при alfa от " + std::string(c.text) + " контур с измерительными звеньями неустойчив";
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

INSTANTIATE_TEST_SUITE_P(Parts, StabilityBoundary,
                         ::testing::Values(BoundaryCase{1e-3f, 292.7, "292.7"}, BoundaryCase{0.01f, 38.60, "38.60"},
                                           BoundaryCase{0.05f, 15.67, "15.67"}),
                         test::ReadableCaseName());

// The roots of s^3 + c2 s^2 + c1 s + 1 by the Durand-Kerner iteration.
std::array<std::complex<long double>, 3> CubicRoots(long double c2, long double c1)
{
    using C = std::complex<long double>;
    std::array<C, 3> z{C(0.4L, 0.9L), C(0.4L, 0.9L) * C(0.4L, 0.9L), C(0.4L, 0.9L) * C(0.4L, 0.9L) * C(0.4L, 0.9L)};
    for (int iteration = 0; iteration < 500; ++iteration)
        for (std::size_t i = 0; i < 3; ++i) {
            C denominator = 1;
            for (std::size_t j = 0; j < 3; ++j)
                if (j != i)
                    denominator *= z[i] - z[j];
            z[i] -= (((z[i] + c2) * z[i] + c1) * z[i] + 1.0L) / denominator;
        }
    return z;
}

// The smallest alfa at which the loop with the lags, designed for the
// pattern (c2, c1) with w = alfa / sigma, has a root with Re >= 0:
// Ku Ke = a2 w^3, Ku Ke b2 = c2 a2 w - a1, Ku Ke b1 = c1 a2 w^2 - 1.
long double PatternRouthBoundary(long double a2, long double a1, long double part, long double c2, long double c1)
{
    long double sigma = 1e30L;
    for (const auto& root : CubicRoots(c2, c1))
        sigma = std::min(sigma, -root.real());
    auto stable = [&](long double alfa) {
        const long double w = alfa / sigma, p2 = part * part, p1 = 2 * part;
        // (a2 s^3 + a1 s^2 + s)(p2 s^2 + p1 s + 1) + Ku Ke (b2 s^2 + b1 s + 1)
        return AllRootsLeft({a2 * p2, a2 * p1 + a1 * p2, a2 + a1 * p1 + p2, a1 + p1 + c2 * a2 * w - a1,
                             1 + c1 * a2 * w * w - 1, a2 * w * w * w});
    };
    long double high = 1e-3L;
    while (stable(high))
        high *= 1.01L;
    long double low = high / 1.01L;
    for (int i = 0; i < 100; ++i) {
        const long double middle = (low + high) / 2;
        (stable(middle) ? low : high) = middle;
    }
    return high;
}

struct PatternCase {
    const char* plant;
    float a2, a1, part;
    PoleForm form;
    float c2, c1;      // the file's, for the custom form
    double shape2, shape1;  // the pattern's shape as its textbook gives it
    const char* text;  // the report's figure, where known
    auto NameParts() const { return std::tuple(plant, kPoleFormKeys[static_cast<std::size_t>(form)]); }
};

class PatternBoundary : public ::testing::TestWithParam<PatternCase> {};

ModelParameters PatternPlant(const PatternCase& c)
{
    ModelParameters model = ShippedPlant(c.part);
    model.a2 = c.a2;
    model.a1 = c.a1;
    model.form = c.form;
    model.c2 = c.c2;
    model.c1 = c.c1;
    return model;
}

TEST_P(PatternBoundary, FollowsThePatternsCharacteristicPolynomial)
{
    const PatternCase& c = GetParam();
    const double independent = static_cast<double>(PatternRouthBoundary(c.a2, c.a1, c.part, c.shape2, c.shape1));
    const double unit = std::pow(10.0, std::floor(std::log10(independent)) - 3);
    const std::optional<double> boundary = analysis::StabilityBoundary(PatternPlant(c));
    ASSERT_TRUE(boundary.has_value());
    EXPECT_NEAR(*boundary, independent, unit / 2 + 1e-9 * independent);
    if (*c.text == 0)
        return;
    EXPECT_NEAR(*boundary, std::stod(c.text), 1e-9 * independent);
    const std::vector<std::string> lines = analysis::ReportLines(analysis::AnalyseDesign(PatternPlant(c), 1));
    const std::string line =
        "Граница устойчивости: при alfa от " + std::string(c.text) + " контур с измерительными звеньями неустойчив";
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

// The Bessel shape from the cube root in extended precision, rounded once.
const long double kCubeRoot15 = std::cbrt(15.0L);
const double kBessel2 = static_cast<double>(6 / kCubeRoot15),
             kBessel1 = static_cast<double>(15 / (kCubeRoot15 * kCubeRoot15));

// The shipped plant's figures as the issue computed them; the lab variant's
// against the independent search alone.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternBoundary,
    ::testing::Values(PatternCase{"shipped", 0.01f, 0.2f, 0.01f, PoleForm::Binomial, 0, 0, 3, 3, "38.60"},
                      PatternCase{"shipped", 0.01f, 0.2f, 0.01f, PoleForm::Butterworth, 0, 0, 2, 2, "19.31"},
                      PatternCase{"shipped", 0.01f, 0.2f, 0.01f, PoleForm::Itae, 0, 0, 1.75, 2.15, "16.79"},
                      PatternCase{"shipped", 0.01f, 0.2f, 0.01f, PoleForm::Bessel, 0, 0, kBessel2, kBessel1, "29.46"},
                      PatternCase{"shipped", 0.01f, 0.2f, 0.01f, PoleForm::Custom, 2.2f, 2.4f, 2.2f, 2.4f, "26.82"},
                      PatternCase{"lab", 0.05f, 0.6f, 0.01f, PoleForm::Binomial, 0, 0, 3, 3, ""},
                      PatternCase{"lab", 0.05f, 0.6f, 0.01f, PoleForm::Butterworth, 0, 0, 2, 2, ""},
                      PatternCase{"lab", 0.05f, 0.6f, 0.01f, PoleForm::Itae, 0, 0, 1.75, 2.15, ""},
                      PatternCase{"lab", 0.05f, 0.6f, 0.01f, PoleForm::Bessel, 0, 0, kBessel2, kBessel1, ""},
                      PatternCase{"lab", 0.05f, 0.6f, 0.01f, PoleForm::Custom, 2.2f, 2.4f, 2.2f, 2.4f, ""}),
    test::ReadableCaseName());

TEST(StabilityBoundary, AKeptBoundaryIsNeverAnotherPatterns)
{
    // Each order on a plant of its own, so that neither finds the other's
    // boundaries kept; then a custom shape, and the binomial one whose c2 and
    // c1 (not read for a standard form) differ.
    const auto expectOrder = [](float a2, std::vector<PatternCase> order) {
        for (PatternCase c : order) {
            c.a2 = a2;
            SCOPED_TRACE(kPoleFormKeys[static_cast<std::size_t>(c.form)]);
            const double independent = static_cast<double>(PatternRouthBoundary(c.a2, c.a1, c.part, c.shape2, c.shape1));
            const double unit = std::pow(10.0, std::floor(std::log10(independent)) - 3);
            EXPECT_NEAR(analysis::StabilityBoundary(PatternPlant(c)).value(), independent, unit / 2 + 1e-9 * independent);
        }
    };
    const PatternCase binomial{"", 0, 0.2f, 0.01f, PoleForm::Binomial, 0, 0, 3, 3, ""};
    const PatternCase butterworth{"", 0, 0.2f, 0.01f, PoleForm::Butterworth, 0, 0, 2, 2, ""};
    const PatternCase custom{"", 0, 0.2f, 0.01f, PoleForm::Custom, 2.2f, 2.4f, 2.2f, 2.4f, ""};
    const PatternCase otherCustom{"", 0, 0.2f, 0.01f, PoleForm::Custom, 4, 4, 4, 4, ""};
    const PatternCase binomialWithValues{"", 0, 0.2f, 0.01f, PoleForm::Binomial, 4, 4, 3, 3, ""};
    expectOrder(0.011f, {binomial, butterworth, custom, otherCustom, binomialWithValues});
    expectOrder(0.012f, {otherCustom, custom, butterworth, binomialWithValues, binomial});
}

TEST(StabilityBoundary, NoneWithoutLags)
{
    // Without the lags the modal coefficients place every pole at -alfa.
    const ModelParameters model = ShippedPlant(0);
    EXPECT_EQ(analysis::StabilityBoundary(model), std::nullopt);
    const std::vector<std::string> lines = analysis::ReportLines(analysis::AnalyseDesign(model, 1));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Граница устойчивости: до alfa = 1000000 контур устойчив"),
              lines.end());
}

}  // namespace
}  // namespace modalsynth
