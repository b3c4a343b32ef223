// SPDX-License-Identifier: GPL-3.0-or-later
// The response report as JSON: every key of its metrics, the error integral
// against the fifteen steps written out, and the cause of a failed run.
#include "analysis/design_analysis.h"
#include "tests/model/reference_run.h"
#include "formats/response_json.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace modalsynth {
namespace {

using nlohmann::json;

// Checks the JSON report of a design run against figures computed elsewhere. Model turns a
// reference plant into the tool's parameters, and Report analyses that model for one alfa and
// parses the text it gets back. The tests vary the shipped plant by x1, factor, alfa or pole
// pattern. They compare the metrics with the independent reference run, and the stability answers
// with fixed boundaries.
ModelParameters Model(const reference::Plant& p)
{
    ModelParameters model;
    model.x1 = p.x1;
    model.Ku = p.Ku;
    model.part = p.part;
    model.a2 = p.a2;
    model.a1 = p.a1;
    model.factor = p.factor;
    // The same expression as reference::Step, rounded to float once (0.01 / 10 gives 0.001). Both
    // runs must advance by the same float, since the error integrals are compared for exact
    // equality.
    model.dt = static_cast<float>(static_cast<long double>(p.part) / p.factor);
    model.tfinite = p.tfinite;
    return model;
}

constexpr reference::Plant kShipped{1, 2, 0.01f, 0.01f, 0.2f, 10, 5};

json Report(const reference::Plant& plant, float alfa)
{
    return json::parse(formats::ResponseJson(analysis::AnalyseDesign(Model(plant), alfa)));
}

TEST(ResponseJson, MetricsHaveEveryKeyAndIaeIsEWhenX1IsOne)
{
    const json report = Report(kShipped, 13);
    std::set<std::string> keys;
    for (const auto& [key, value] : report["metrics"].items())
        keys.insert(key);
    // Comparing whole sets makes an added key fail as well as a missing one.
    EXPECT_EQ(keys, (std::set<std::string>{"rise_time", "settling_time_2", "settling_time_5", "overshoot_percent",
                                           "undershoot_percent", "peak", "peak_time", "final_error", "iae", "e", "ise",
                                           "itae", "umax", "umin"}));
    const double e = reference::Simulate(kShipped, 13).e;  // E itself, x1 being 1
    EXPECT_EQ(report["metrics"]["e"].get<double>(), e);
    EXPECT_EQ(report["metrics"]["iae"].get<double>(), e);

    reference::Plant halved = kShipped;
    // The reference uses x1 only to scale the finished integral, so "iae" must stay as it was
    // while "e" follows x1. Halving is exact in binary, which allows the comparison with e / 2 to
    // be exact.
    halved.x1 = 0.5f;
    const json scaled = Report(halved, 13);
    EXPECT_EQ(scaled["metrics"]["iae"].get<double>(), e);
    EXPECT_EQ(scaled["metrics"]["e"].get<double>(), e / 2);
}

struct CauseCase {
    const char* name;
    int factor;
    float alfa;
    json cause;
    auto NameParts() const { return std::tuple(name); }
};

class ResponseJsonCause : public ::testing::TestWithParam<CauseCase> {};

// On the shipped plant, whose loop with the lags is stable below alfa = 38.60.
TEST_P(ResponseJsonCause, SaysWhyTheRunFailed)
{
    reference::Plant plant = kShipped;
    plant.factor = GetParam().factor;
    const json report = Report(plant, GetParam().alfa);
    // The key must be there even for the stable run, where its value is null.
    ASSERT_TRUE(report.contains("failure_cause"));
    EXPECT_EQ(report["failure_cause"], GetParam().cause);
}

// With factor 1 the step is as long as part, 0.01, and the run fails although alfa = 20 is below
// 38.60, so the cause is not the loop. With alfa = 50 the loop itself is unstable.
INSTANTIATE_TEST_SUITE_P(Runs, ResponseJsonCause,
                         ::testing::Values(CauseCase{"factor_too_small", 1, 20, "simulation"},
                                           CauseCase{"alfa_beyond_the_boundary", 10, 50, "loop"},
                                           CauseCase{"stable", 10, 13, nullptr}),
                         test::ReadableCaseName());

struct PatternCase {
    PoleForm form;
    double boundary;  // the shipped plant's, against Routh's criterion in stability_boundary_test
    auto NameParts() const { return std::tuple(kPoleFormKeys[static_cast<std::size_t>(form)]); }
};

class ResponseJsonPattern : public ::testing::TestWithParam<PatternCase> {};

// "stable" and "stability_boundary_alfa" say the same for the chosen pattern:
// stable below the boundary, unstable beyond it.
TEST_P(ResponseJsonPattern, StableAgreesWithTheBoundary)
{
    ModelParameters model = Model(kShipped);
    model.form = GetParam().form;
    model.c2 = 2.2f;
    model.c1 = 2.4f;
    // Each boundary lies between 15 and 45, so every pattern gives both answers: 16.79 is stable
    // at 15 only, 38.60 at all but 45.
    for (const float alfa : {15.0f, 25.0f, 35.0f, 45.0f}) {
        SCOPED_TRACE(alfa);
        const json report = json::parse(formats::ResponseJson(analysis::AnalyseDesign(model, alfa)));
        EXPECT_EQ(report["stability_boundary_alfa"].get<double>(), GetParam().boundary);
        EXPECT_EQ(report["stable"].get<bool>(), alfa < GetParam().boundary);
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, ResponseJsonPattern,
                         ::testing::Values(PatternCase{PoleForm::Binomial, 38.60}, PatternCase{PoleForm::Butterworth, 19.31},
                                           PatternCase{PoleForm::Itae, 16.79}, PatternCase{PoleForm::Bessel, 29.46},
                                           PatternCase{PoleForm::Custom, 26.82}),
                         test::ReadableCaseName());

}  // namespace
}  // namespace modalsynth
