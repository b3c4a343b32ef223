// The stability boundary of the loop with its two lags, against Routh's
// criterion, and its four significant digits in the report.
#include "closed_loop_poles.h"
#include "design_analysis.h"
#include "report_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
