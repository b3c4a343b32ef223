// SPDX-License-Identifier: GPL-3.0-or-later
// The exact u0 limit and the Euler check along a sweep, against an
// independent computation: the closed loop simulated in double from its
// equations, and the Euler pass's matrix built by applying one pass to the
// unit vectors.
#include "analysis/euler_check.h"
#include "tests/model/reference_run.h"
#include "analysis/sweep_checks.h"
#include "analysis/swept_alfas.h"
#include "tests/support/test_support.h"
#include "analysis/u0_limit.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

namespace modalsynth::analysis {
namespace {

// The student's assignment: a2 = 0.02, a1 = 0.3, Ku = 1.5, part = 0.02,
// u0 = 8, alfa 2..20 step 0.25, factor 10, tfinite 5.
ModelParameters StudentFile()
{
    ModelParameters model;
    model.x1 = 1;
    model.Ku = 1.5f;
    model.part = 0.02f;
    model.u0 = 8;
    model.a2 = 0.02f;
    model.a1 = 0.3f;
    model.alfa1 = 2;
    model.alfa2 = 20;
    model.alfastep = 0.25f;
    model.factor = 10;
    model.tfinite = 5;
    model.dt = model.part / static_cast<float>(model.factor);
    return model;
}

// The run's state: the plant's y, y', y'', the two lags and their
// derivatives, the last two z2 values, and the control u.
using State = std::array<double, 10>;
enum { Y, Y1, Y2, Z1, Z1D, Z2, Z2D, ZP1, ZP2, U };

struct Design {
    double Ke, b2, b1;
};

// Modal coefficients in closed form: all three poles at -alfa.
Design DesignFor(const ModelParameters& m, double alfa)
{
    const double gain = static_cast<double>(m.a2) * alfa * alfa * alfa;  // Ku Ke
    return {gain / m.Ku, 3 / (alfa * alfa) - m.a1 / gain, 3 / alfa - 1 / gain};
}

// One Euler pass of dt with set point r, each variable updated from the
// ones updated before it in the pass.
State Pass(const ModelParameters& m, const Design& d, State s, double r)
{
    const double dt = m.dt, part = m.part;
    s[Y] += s[Y1] * dt;
    s[Y1] += s[Y2] * dt;
    s[Y2] += (m.Ku * s[U] - s[Y1] - m.a1 * s[Y2]) / m.a2 * dt;
    s[Z1] += s[Z1D] * dt;
    s[Z1D] = (s[Y] - s[Z1]) / part;
    s[Z2] += s[Z2D] * dt;
    s[Z2D] = (s[Z1] - s[Z2]) / part;
    const double dz = (s[Z2] - s[ZP1]) / dt;
    const double ddz = (s[Z2] - 2 * s[ZP1] + s[ZP2]) / (dt * dt);
    s[ZP2] = s[ZP1];
    s[ZP1] = s[Z2];
    s[U] = d.Ke * (r - s[Z2] - d.b1 * dz - d.b2 * ddz);
    return s;
}

// The largest u of a unit-step run to tfinite; nothing when the error
// integral exceeds 10 first.
std::optional<double> Umax(const ModelParameters& m, double alfa)
{
    const Design d = DesignFor(m, alfa);
    State s{};
    double umax = 0, E = 0;
    for (double t = 0; t < m.tfinite; t += m.dt) {
        s = Pass(m, d, s, 1);
        umax = std::max(umax, s[U]);
        E += std::fabs(1 - s[Y]) * m.dt;
        if (E > 10)
            return std::nullopt;
    }
    return umax;
}

// The pass is linear without the set point: its matrix, column by column.
double SpectralRadius(const ModelParameters& m, double alfa)
{
    const Design d = DesignFor(m, alfa);
    Eigen::MatrixXd pass(10, 10);
    for (int j = 0; j < 10; ++j) {
        State unit{};
        unit[static_cast<std::size_t>(j)] = 1;
        const State image = Pass(m, d, unit, 0);
        for (int i = 0; i < 10; ++i)
            pass(i, j) = image[static_cast<std::size_t>(i)];
    }
    return Eigen::EigenSolver<Eigen::MatrixXd>(pass, false).eigenvalues().cwiseAbs().maxCoeff();
}

TEST(SweptAlfas, StudentSweepHas72Values)
{
    const std::vector<float> alfas = SweptAlfas(StudentFile());
    ASSERT_EQ(alfas.size(), 72u);
    EXPECT_EQ(alfas.front(), 2.0f);
    EXPECT_EQ(alfas[25], 8.25f);
    EXPECT_EQ(alfas.back(), 19.75f);
}

TEST(SweptAlfas, AMillionValuesAccumulateIn32Bits)
{
    ModelParameters model;
    model.alfa1 = 1;
    model.alfa2 = 2;
    model.alfastep = 1e-6f;
    const std::vector<float> alfas = SweptAlfas(model);
    EXPECT_GT(alfas.size(), 900'000u);
    // The accumulated value differs from alfa1 + i·alfastep, as in the sweep.
    float alfa = 1;
    for (std::size_t i = 0; i < 1000; ++i, alfa = static_cast<float>(static_cast<long double>(alfa) + 1e-6f))
        ASSERT_EQ(alfas[i], alfa) << i;
}

TEST(U0Limit, StudentFileReachesU0NearEightPointFourThree)
{
    const ModelParameters model = StudentFile();
    const std::optional<U0Crossing> crossing = FindU0Crossing(model, SweptAlfas(model));
    ASSERT_TRUE(crossing);
    EXPECT_EQ(crossing->lastWithin, 8.25f);
    EXPECT_EQ(crossing->firstBeyond, 8.5f);
    const double limit = U0LimitAlfa(model, *crossing);

    // Independently: bisection on the double simulation.
    double low = 8.25, high = 8.5;
    ASSERT_LE(*Umax(model, low), model.u0);
    ASSERT_GT(*Umax(model, high), model.u0);
    while (high - low > 1e-6) {
        const double middle = (low + high) / 2;
        (*Umax(model, middle) <= model.u0 ? low : high) = middle;
    }
    EXPECT_NEAR(limit, low, 0.005);
    EXPECT_NEAR(limit, 8.43, 0.005);
    // Four significant digits.
    EXPECT_NEAR(limit * 1000, std::round(limit * 1000), 1e-6);
}

TEST(U0Limit, NoneWhenTheSweepNeverCrossesU0)
{
    ModelParameters model = StudentFile();
    model.alfa2 = 8;  // every swept alfa within u0 = 8
    EXPECT_FALSE(FindU0Crossing(model, SweptAlfas(model)));
    model = StudentFile();
    model.u0 = 1e-3f;  // the first swept alfa is beyond already
    EXPECT_FALSE(FindU0Crossing(model, SweptAlfas(model)));
}

TEST(U0Limit, UmaxEqualToU0IsWithinTheLimit)
{
    // A unit plant: umax is the first pass's u = Ke = alfa^3, so u0 = 512 is
    // met exactly at alfa = 8 and exceeded at 9.
    const reference::Plant unit{1, 1, 0.01f, 1, 1, 10, 2};
    ASSERT_EQ(reference::Simulate(unit, 8).umax, 512.0f);
    ASSERT_EQ(reference::Simulate(unit, 9).umax, 729.0f);
    ModelParameters model;
    model.x1 = unit.x1;
    model.Ku = unit.Ku;
    model.part = unit.part;
    model.a2 = unit.a2;
    model.a1 = unit.a1;
    model.factor = unit.factor;
    model.tfinite = unit.tfinite;
    model.dt = reference::Step(unit);
    model.u0 = 512;
    const std::optional<U0Crossing> crossing = FindU0Crossing(model, {7, 8, 9});
    ASSERT_TRUE(crossing);
    EXPECT_EQ(crossing->lastWithin, 8.0f);
    EXPECT_EQ(crossing->firstBeyond, 9.0f);
}

// The lab variant of the issue: a2 = 0.05, a1 = 0.6, Ku = 4, part = 0.01,
// u0 = 20, alfa 1..30 step 0.5, tfinite 8, the rest as the shipped file.
ModelParameters LabVariant()
{
    ModelParameters model = StudentFile();
    model.Ku = 4;
    model.part = 0.01f;
    model.u0 = 20;
    model.a2 = 0.05f;
    model.a1 = 0.6f;
    model.alfa1 = 1;
    model.alfa2 = 30;
    model.alfastep = 0.5f;
    model.tfinite = 8;
    model.dt = model.part / static_cast<float>(model.factor);
    return model;
}

reference::Plant ReferencePlant(const ModelParameters& m)
{
    return {m.x1, m.Ku, m.part, m.a2, m.a1, m.factor, m.tfinite};
}

// The sweep's umax points as the reference run gives them: every swept alfa
// in order, up to the first run that does not complete.
std::vector<ChartPoint> ReferencePoints(const ModelParameters& model, std::size_t count = SIZE_MAX)
{
    std::vector<ChartPoint> points;
    for (float alfa : SweptAlfas(model)) {
        const reference::Run run = reference::Simulate(ReferencePlant(model), alfa);
        if (!run.completed || points.size() == count)
            break;
        points.push_back({alfa, run.umax, kColourGreen});
    }
    return points;
}

// Whether the reference run of the 32-bit value of alfa keeps umax ≤ u0.
bool WithinU0(const ModelParameters& model, double alfa)
{
    const reference::Run run = reference::Simulate(ReferencePlant(model), static_cast<float>(alfa));
    return run.completed && run.umax <= model.u0;
}

struct LimitCase {
    const char* name;
    ModelParameters model;
    double unit;      // of the fourth significant digit at the limit
    double expected;  // where known beforehand; 0 otherwise
    auto NameParts() const { return std::tuple(name); }
};

class U0LimitRoundedDown : public ::testing::TestWithParam<LimitCase> {};

TEST_P(U0LimitRoundedDown, IsTheLargestFourDigitAlfaWithinU0)
{
    const LimitCase& c = GetParam();
    const std::optional<U0Crossing> crossing = FindU0Crossing(c.model, SweptAlfas(c.model));
    ASSERT_TRUE(crossing);
    const double limit = U0LimitAlfa(c.model, *crossing);
    if (c.expected != 0) {
        EXPECT_DOUBLE_EQ(limit, c.expected);
    }
    // Four significant digits, within the limit, and the next one up beyond it.
    EXPECT_NEAR(limit / c.unit, std::round(limit / c.unit), 1e-6);
    EXPECT_TRUE(WithinU0(c.model, limit)) << limit;
    EXPECT_FALSE(WithinU0(c.model, limit + c.unit)) << limit + c.unit;
    // The same from the sweep's own points.
    EXPECT_EQ(U0CrossingOfPoints(ReferencePoints(c.model), c.model.u0)->firstBeyond, crossing->firstBeyond);
}

ModelParameters ShippedLike()
{
    ModelParameters model = StudentFile();
    model.Ku = 2;
    model.part = 0.01f;
    model.u0 = 10;
    model.a2 = 0.01f;
    model.a1 = 0.2f;
    model.alfa1 = 5;
    model.alfa2 = 15;
    model.alfastep = 0.5f;
    model.dt = model.part / static_cast<float>(model.factor);
    return model;
}

// The lab variant swept finer than the fourth digit: the limit lies below
// the last swept alfa within it.
ModelParameters LabVariantFine()
{
    ModelParameters model = LabVariant();
    model.alfa1 = 11.65f;
    model.alfa2 = 11.75f;
    model.alfastep = 1e-4f;
    return model;
}

INSTANTIATE_TEST_SUITE_P(Variants, U0LimitRoundedDown,
                         ::testing::Values(LimitCase{"lab", LabVariant(), 0.01, 11.69},
                                           LimitCase{"lab_fine_step", LabVariantFine(), 0.01, 11.69},
                                           LimitCase{"student", StudentFile(), 0.001, 0},
                                           LimitCase{"shipped", ShippedLike(), 0.01, 0}),
                         test::ReadableCaseName());

TEST(SweepChecks, TheCrossingComesFromTheSweepsPoints)
{
    const ModelParameters model = LabVariant();
    const std::vector<ChartPoint> points = ReferencePoints(model);
    const SweepChecks fromPoints = CheckSweep(model, points);
    const SweepChecks fromRuns = CheckSweep(model);
    ASSERT_TRUE(fromPoints.u0Crossing);
    EXPECT_EQ(fromPoints.u0Crossing->lastWithin, 11.5f);
    EXPECT_EQ(fromPoints.u0Crossing->firstBeyond, 12.0f);
    EXPECT_EQ(fromPoints.u0LimitAlfa, fromRuns.u0LimitAlfa);
    EXPECT_EQ(fromPoints.euler.radii, fromRuns.euler.radii);
    EXPECT_EQ(U0LimitLine(fromPoints), "umax = u0 при alfa = 11.69; наибольшая допустимая из перебора: 11.5");

    // Points that say otherwise are believed: nothing is run to find the crossing.
    std::vector<ChartPoint> told = points;
    for (ChartPoint& point : told)
        point.y = point.x >= 8 ? 25 : 15;
    const SweepChecks believed = CheckSweep(model, told);
    ASSERT_TRUE(believed.u0Crossing);
    EXPECT_EQ(believed.u0Crossing->lastWithin, 7.5f);
    EXPECT_EQ(believed.u0Crossing->firstBeyond, 8.0f);

    // A sweep stopped before the crossing has none; one beyond u0 from its first point neither.
    EXPECT_FALSE(CheckSweep(model, ReferencePoints(model, 10)).u0Crossing);
    for (ChartPoint& point : told)
        point.y = 25;
    EXPECT_FALSE(CheckSweep(model, told).u0Crossing);
    EXPECT_FALSE(CheckSweep(model, std::vector<ChartPoint>{}).u0Crossing);
}

TEST(SweepChecks, StudentFileLinesNameTheLimitAndTheLastAlfaWithinIt)
{
    // 8.434 and 8.25 as found independently above; 18.5 where the pass's
    // own matrix first has a radius above 1.
    const ModelParameters model = StudentFile();
    const SweepChecks checks = CheckSweep(model);
    EXPECT_EQ(U0LimitLine(checks), "umax = u0 при alfa = 8.434; наибольшая допустимая из перебора: 8.25");
    EXPECT_TRUE(EulerLine(checks, model).starts_with("Моделирование (не контур) расходится с alfa = 18.5: ")) << EulerLine(checks, model);
}

TEST(EulerCheck, StudentFileDivergesFromEighteenPointFive)
{
    const ModelParameters model = StudentFile();
    const std::vector<float> alfas = SweptAlfas(model);
    const EulerCheck check = CheckEulerAlongSweep(model, alfas);
    ASSERT_EQ(check.radii.size(), alfas.size());
    std::optional<float> firstDivergent;
    for (std::size_t i = 0; i < alfas.size(); ++i) {
        const double independent = SpectralRadius(model, alfas[i]);
        ASSERT_TRUE(check.radii[i]);
        EXPECT_NEAR(*check.radii[i], independent, 1e-4) << alfas[i];
        if (!firstDivergent && independent > 1)
            firstDivergent = alfas[i];
    }
    ASSERT_TRUE(firstDivergent);
    EXPECT_EQ(*firstDivergent, 18.5f);
    ASSERT_TRUE(check.divergenceAlfa);
    EXPECT_EQ(*check.divergenceAlfa, 18.5f);
    EXPECT_GT(check.largestRadius, 1);

    // The factor needed: stable everywhere with it, not with one less.
    ASSERT_TRUE(check.factorNeeded);
    auto stableWith = [&](std::int32_t factor) {
        ModelParameters finer = model;
        finer.factor = factor;
        finer.dt = finer.part / static_cast<float>(factor);
        for (float alfa : alfas)
            if (SpectralRadius(finer, alfa) > 1 + 1e-9)
                return false;
        return true;
    };
    EXPECT_GT(*check.factorNeeded, model.factor);
    EXPECT_TRUE(stableWith(*check.factorNeeded));
    EXPECT_FALSE(stableWith(*check.factorNeeded - 1));
}

TEST(EulerCheck, NothingDivergesWithAFineStep)
{
    ModelParameters model = StudentFile();
    model.factor = 40;
    model.dt = model.part / 40;
    const EulerCheck check = CheckEulerAlongSweep(model, SweptAlfas(model));
    EXPECT_FALSE(check.divergenceAlfa);
    EXPECT_FALSE(check.factorNeeded);
    EXPECT_LE(check.largestRadius, 1);
}

}  // namespace
}  // namespace modalsynth::analysis
