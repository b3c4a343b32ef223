// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's runs bit for bit against the fifteen steps written out in
// reference_run.h: coefficients, e, umax, umin and every row of the trajectory.
#include "engine/chart_recorder.h"
#include "analysis/design_analysis.h"
#include "tests/model/reference_run.h"
#include "engine/synthesis_engine.h"
#include "tests/support/test_support.h"
#include "analysis/kept_rows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>

namespace modalsynth {
namespace {

std::uint32_t Bits(double value)
{
    EXPECT_EQ(static_cast<double>(static_cast<float>(value)), value) << "not a 32-bit value";
    return std::bit_cast<std::uint32_t>(static_cast<float>(value));
}

// The parameter file holding the plant, every float written with nine digits
// so that it reads back exactly (tfinite is an integer key).
std::string ParameterFile(const reference::Plant& p, const std::string& alfaSection = "")
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "[Data]\nx1=%.9g\nKu=%.9g\npart=%.9g\nu0=10\n[L1P]\na2=%.9g\na1=%.9g\n[alfa]\n%s\n"
                  "[Model]\nfactor=%d\ntfinite=%.9g\n",
                  p.x1, p.Ku, p.part, p.a2, p.a1, alfaSection.c_str(), p.factor, p.tfinite);
    return text;
}

struct ExactCase {
    const char* name;
    reference::Plant plant;
    float alfa;
    auto NameParts() const { return std::tuple(name); }
};

constexpr reference::Plant kShipped{1, 2, 0.01f, 0.01f, 0.2f, 10, 5};

class ExactRun : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactRun, MatchesTheFifteenStepsBitForBit)
{
    const ExactCase& c = GetParam();
    const reference::Run expected = reference::Simulate(c.plant, c.alfa);
    test::TempDir dir;
    test::CapturedLog log;
    SynthesisEngine engine(dir.Write("modalsynth.txt", ParameterFile(c.plant)), log);
    engine.LoadParameters();

    ResponseResult result{-7, -9};
    ASSERT_EQ(engine.SimulateResponse(c.alfa, result), expected.completed);
    EXPECT_EQ(Bits(engine.Controller().Ke), Bits(expected.Ke));
    EXPECT_EQ(Bits(engine.Controller().b2), Bits(expected.b2));
    EXPECT_EQ(Bits(engine.Controller().b1), Bits(expected.b1));
    if (expected.completed) {
        EXPECT_EQ(Bits(result.e), Bits(expected.e));
        EXPECT_EQ(Bits(result.umax), Bits(expected.umax));
    }

    analysis::KeptRows trajectory;
    const analysis::DesignReport report = analysis::AnalyseDesign(engine.Parameters(), c.alfa, &trajectory);
    EXPECT_EQ(report.completed, expected.completed);
    ASSERT_EQ(trajectory.rows.size(), expected.rows.size());
    EXPECT_EQ(report.passes + 1, static_cast<std::int64_t>(expected.rows.size()));
    for (std::size_t i = 0; i < expected.rows.size(); ++i) {
        const analysis::TrajectoryRow& got = trajectory.rows[i];
        const reference::Row& want = expected.rows[i];
        ASSERT_EQ(Bits(got.t), Bits(want.t)) << "row " << i;
        ASSERT_EQ(Bits(got.y), Bits(want.y)) << "row " << i;
        ASSERT_EQ(Bits(got.z2), Bits(want.z2)) << "row " << i;
        ASSERT_EQ(Bits(got.u), Bits(want.u)) << "row " << i;
    }
    EXPECT_EQ(Bits(report.metrics.umin), Bits(expected.umin));
    if (expected.completed) {
        EXPECT_EQ(Bits(*report.metrics.e), Bits(expected.e));
        EXPECT_EQ(Bits(report.metrics.umax), Bits(expected.umax));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plants, ExactRun,
    ::testing::Values(ExactCase{"shipped_optimum", kShipped, 13},
                      ExactCase{"shipped_overshoot", {1, 2, 0.01f, 0.01f, 0.2f, 10, 1}, 30},
                      ExactCase{"shipped_unstable_loop_diverges", kShipped, 50},
                      ExactCase{"short_lags", {1, 2, 1e-3f, 0.01f, 0.2f, 10, 1}, 100},
                      ExactCase{"unit_plant_x1_half_factor_7", {0.5f, 1, 0.02f, 1, 1, 7, 1}, 2.5f},
                      ExactCase{"negative_alfa", {1, 1, 0.01f, 1, 1, 10, 1}, -1},
                      // dt = 10: one pass makes E exactly 10, which does not exceed the bound.
                      ExactCase{"error_integral_exactly_10", {1, 1, 100, 1, 1, 10, 10}, 2}),
    test::ReadableCaseName());

// The figures of the shipped optimum, to five digits: the reference itself is
// what the tool's exact results have always been.
TEST(ExactRun, ReferenceGivesTheShippedOptimum)
{
    const reference::Run run = reference::Simulate(kShipped, 13);
    ASSERT_TRUE(run.completed);
    EXPECT_NEAR(run.e, 0.21077, 5e-6);
    EXPECT_NEAR(run.umin, -0.58891, 5e-6);
    EXPECT_EQ(run.umax, 10.985f);
}

// The sweep's points, computed ahead on worker threads, are the same runs.
TEST(ExactSweep, PointsMatchTheFifteenStepsBitForBit)
{
    test::TempDir dir;
    test::CapturedLog log;
    SynthesisEngine engine(dir.Write("modalsynth.txt", ParameterFile(kShipped, "alfa1=5\nalfa2=15\nalfastep=0.5")), log);
    engine.sweepWorkers = 2;
    ChartRecorder chart;
    test::CountingPump events;
    engine.SweepCommand(chart, events);
    ASSERT_EQ(chart.Series(0).size(), 20u);
    float alfa = 5;
    for (std::size_t i = 0; i < chart.Series(0).size(); ++i) {
        const reference::Run run = reference::Simulate(kShipped, alfa);
        EXPECT_EQ(chart.Series(0)[i].x, alfa);
        EXPECT_EQ(Bits(chart.Series(0)[i].y), Bits(run.e)) << alfa;
        EXPECT_EQ(Bits(chart.Series(1)[i].y), Bits(run.umax)) << alfa;
        alfa = static_cast<float>(static_cast<long double>(alfa) + 0.5f);
    }
}

}  // namespace
}  // namespace modalsynth
