// SPDX-License-Identifier: GPL-3.0-or-later
// The spread of the plant: the nominal run at p = 0, the same numbers for
// the same seed, every run and the envelope against the fifteen steps
// written out, the stable share against an independent Routh test, and the
// runs whose simulation fails while their loop is stable left out.
#include "model/coefficients.h"
#include "analysis/closed_loop_poles.h"
#include "analysis/design_analysis.h"
#include "model/exceptions.h"
#include "analysis/plant_spread.h"
#include "tests/model/reference_run.h"
#include "report/report_text.h"
#include "tests/analysis/shipped_model.h"
#include "tests/support/test_support.h"
#include "analysis/kept_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace modalsynth::analysis {
namespace {

// Routh's array of a real polynomial (highest power first, leading
// coefficient positive): true when every root has Re < 0, i.e. the first
// column has no change of sign and no zero.
bool RouthHurwitzStable(const std::vector<long double>& c)
{
    // The first two rows: even positions above, odd ones below. {1, 10, 10, 10} becomes {1, 10}
    // over {10, 10}; the next rows are {(10 * 10 - 1 * 10) / 10} = {9} and {10}, so the first
    // column 1, 10, 9, 10 is positive and the cubic stable. The polynomial needs at least one
    // coefficient.
    std::vector<long double> upper, lower;
    for (std::size_t i = 0; i < c.size(); ++i)
        (i % 2 == 0 ? upper : lower).push_back(c[i]);
    while (!lower.empty()) {
        // A zero fails as well, and failing here comes before the division by lower.front() below.
        // {1, 0, 1, 1} stops at its second row.
        if (!(upper.front() > 0 && lower.front() > 0))
            return false;
        std::vector<long double> next;
        for (std::size_t j = 0; j + 1 < upper.size(); ++j) {
            const long double below = j + 1 < lower.size() ? lower[j + 1] : 0;
            next.push_back((lower.front() * upper[j + 1] - upper.front() * below) / lower.front());
        }
        // upper has to take the old lower row before lower is overwritten. Each round leaves a
        // shorter pair, so the loop ends.
        upper = std::move(lower);
        lower = std::move(next);
    }
    // From degree 1 on this entry has already passed as lower.front(); the test decides only for a
    // constant.
    return upper.front() > 0;
}

// (a2 s^3 + a1 s^2 + s)(part s + 1)^2 + Ku Ke (b2 s^2 + b1 s + 1), expanded by hand.
std::vector<long double> ClosedLoopPolynomial(const PlantValues& p, const Coefficients& c)
{
    // Cast before the product with Ke, so that it is formed in long double. part has to be above
    // 0: with part = 0 the leading coefficient a2 T^2 vanishes and RouthHurwitzStable answers
    // false.
    const long double a2 = p.a2, a1 = p.a1, T = p.part, k = static_cast<long double>(p.Ku) * c.Ke;
    // The lags expand to T^2 s^2 + 2 T s + 1. The s^2 entry, for instance, collects 2 T from s * 2
    // T s, a1 from a1 s^2 * 1, and k b2 from the controller; the integrator leaves k alone as the
    // constant term.
    return {a2 * T * T, a1 * T * T + 2 * a2 * T, T * T + 2 * a1 * T + a2, 2 * T + a1 + k * c.b2, 1 + k * c.b1, k};
}

TEST(RouthHurwitz, KnowsStableAndUnstableCubics)
{
    EXPECT_TRUE(RouthHurwitzStable({1, 3, 3, 1}));     // (s + 1)^3
    EXPECT_FALSE(RouthHurwitzStable({1, 1, 1, 10}));  // 1 * 1 < 10
    EXPECT_TRUE(RouthHurwitzStable({1, 10, 10, 10}));
    // No s^2 term means the three roots add up to 0, so they cannot all lie left of the axis.
    EXPECT_FALSE(RouthHurwitzStable({1, 0, 1, 1}));
}

// With 0 % the box of plants shrinks to one point, so every run has to repeat AnalyseDesign bit
// for bit, and the envelope has to collapse onto the rows that call kept in nominalRows.
TEST(PlantSpread, ZeroPercentGivesTheNominalRunForEverySample)
{
    const ModelParameters model = test::ShippedModel();
    KeptRows nominalRows;
    const DesignReport nominal = AnalyseDesign(model, 13, &nominalRows);
    SpreadOptions options;
    options.percent = 0;
    options.samples = 10;
    const SpreadReport spread = AnalyseSpread(model, 13, options);
    ASSERT_EQ(spread.runs.size(), 26u);
    for (const SpreadRun& run : spread.runs) {
        EXPECT_EQ(run.plant.a2, model.a2);
        EXPECT_EQ(run.plant.a1, model.a1);
        EXPECT_EQ(run.plant.Ku, model.Ku);
        EXPECT_EQ(run.plant.part, model.part);
        EXPECT_EQ(run.run.metrics.e, nominal.metrics.e);
        EXPECT_EQ(run.run.metrics.umax, nominal.metrics.umax);
        EXPECT_EQ(run.run.metrics.overshootPercent, nominal.metrics.overshootPercent);
        EXPECT_EQ(run.run.metrics.settlingTime5, nominal.metrics.settlingTime5);
        EXPECT_EQ(run.run.passes, nominal.passes);
        EXPECT_EQ(run.trueDegreeOfStability, nominal.trueDegreeOfStability);
        EXPECT_EQ(run.eulerSpectralRadius, nominal.eulerSpectralRadius);
    }
    EXPECT_EQ(spread.stableShare, 1.0);
    ASSERT_EQ(spread.envelope.size(), nominalRows.rows.size());
    for (std::size_t i = 0; i < nominalRows.rows.size(); ++i) {
        EXPECT_EQ(spread.envelope[i].t, nominalRows.rows[i].t);
        EXPECT_EQ(spread.envelope[i].yMin, nominalRows.rows[i].y);
        EXPECT_EQ(spread.envelope[i].yMax, nominalRows.rows[i].y);
        EXPECT_EQ(spread.envelope[i].uMin, nominalRows.rows[i].u);
        EXPECT_EQ(spread.envelope[i].uMax, nominalRows.rows[i].u);
    }
    EXPECT_EQ(spread.e.value, nominal.metrics.e);
    EXPECT_EQ(spread.e.run, 0u);  // ties go to the first run
}

TEST(PlantSpread, CornersAreTheBoxAndSamplesLieInside)
{
    const ModelParameters model = test::ShippedModel();
    SpreadOptions options;
    options.percent = 20;
    const std::vector<PlantValues> plants = SpreadPlants(model, options);
    ASSERT_EQ(plants.size(), 16u + 200u);
    // A set drops repeated corners, so 16 entries prove that all four values vary independently.
    std::set<std::tuple<float, float, float, float>> corners;
    for (std::size_t i = 0; i < 16; ++i) {
        const PlantValues& p = plants[i];
        corners.insert({p.a2, p.a1, p.Ku, p.part});
        // Bit 0 of the index picks the side for a2 and bit 3 the side for part: corner 9, binary
        // 1001, has both at 1.2. The product is formed in double and then rounded once to float,
        // an order that exact equality depends on.
        EXPECT_EQ(p.a2, static_cast<float>(double{model.a2} * ((i & 1) != 0 ? 1.2 : 0.8)));
        EXPECT_EQ(p.part, static_cast<float>(double{model.part} * ((i & 8) != 0 ? 1.2 : 0.8)));
    }
    EXPECT_EQ(corners.size(), 16u);
    for (std::size_t i = 16; i < plants.size(); ++i) {
        // The factor 1e-6 leaves room for the rounding of 0.8f and of the product, a few times
        // 6e-8.
        EXPECT_GE(plants[i].a1, model.a1 * 0.8f * (1 - 1e-6f));
        EXPECT_LE(plants[i].a1, model.a1 * 1.2f * (1 + 1e-6f));
        EXPECT_GE(plants[i].Ku, model.Ku * 0.8f * (1 - 1e-6f));
        EXPECT_LE(plants[i].Ku, model.Ku * 1.2f * (1 + 1e-6f));
    }
}

// One worker and two may finish the runs in different orders, so exact equality shows that neither
// the draws nor the merging of envelope and worst values depends on it.
TEST(PlantSpread, SameSeedGivesTheSameNumbersOnAnyNumberOfWorkers)
{
    const ModelParameters model = test::ShippedModel();
    SpreadOptions one, two;
    one.workers = 1;
    two.workers = 2;
    one.samples = two.samples = 40;
    const SpreadReport a = AnalyseSpread(model, 13, one), b = AnalyseSpread(model, 13, two);
    ASSERT_EQ(a.runs.size(), b.runs.size());
    for (std::size_t i = 0; i < a.runs.size(); ++i) {
        EXPECT_EQ(a.runs[i].plant.a2, b.runs[i].plant.a2);
        EXPECT_EQ(a.runs[i].plant.Ku, b.runs[i].plant.Ku);
        EXPECT_EQ(a.runs[i].run.metrics.e, b.runs[i].run.metrics.e);
        EXPECT_EQ(a.runs[i].trueDegreeOfStability, b.runs[i].trueDegreeOfStability);
    }
    ASSERT_EQ(a.envelope.size(), b.envelope.size());
    for (std::size_t i = 0; i < a.envelope.size(); ++i) {
        EXPECT_EQ(a.envelope[i].yMax, b.envelope[i].yMax);
        EXPECT_EQ(a.envelope[i].uMin, b.envelope[i].uMin);
    }
    EXPECT_EQ(a.overshootPercent.run, b.overshootPercent.run);
    EXPECT_EQ(a.stableShare, b.stableShare);

    SpreadOptions other = one;
    other.seed = one.seed + 1;
    // Index 16 is the first drawn plant; the corners before it do not depend on the seed.
    EXPECT_NE(SpreadPlants(model, other)[16].a2, SpreadPlants(model, one)[16].a2);
}

TEST(PlantSpread, AcrossTheStabilityBoundaryTheUnstableSamplesHaveARightHalfPlanePole)
{
    const ModelParameters model = test::ShippedModel();
    // 10 % below the boundary, while the plant moves by 30 %: some runs cross into instability and
    // others do not, which the checks on stableShare make sure of.
    const auto alfa = static_cast<float>(*StabilityBoundary(model) * 0.9);
    SpreadOptions options;
    options.percent = 30;
    options.samples = 100;
    const SpreadReport spread = AnalyseSpread(model, alfa, options);
    EXPECT_LT(spread.stableShare, 1);
    EXPECT_GT(spread.stableShare, 0);
    std::size_t stable = 0;
    for (const SpreadRun& run : spread.runs) {
        // The controller coefficients are those of the report, the same for each plant; only the
        // plant values change from run to run.
        const bool routhStable = RouthHurwitzStable(ClosedLoopPolynomial(run.plant, spread.coefficients));
        EXPECT_EQ(run.stable, routhStable) << run.plant.a2 << ' ' << run.plant.a1 << ' ' << run.plant.Ku << ' '
                                           << run.plant.part;
        stable += routhStable ? 1 : 0;
    }
    EXPECT_EQ(spread.stableShare, static_cast<double>(stable) / static_cast<double>(spread.runs.size()));
    EXPECT_LT(*spread.trueDegreeOfStability.value, 0);
    // A run that never settles within 5 % (a diverging one) is the worst
    // settling time, and a run without e the worst e: the first of each
    // among the runs whose simulation did not fail.
    auto first = [&](auto missing) {
        // Index of the first match, or runs.size() when there is none; the ASSERT_LT lines below
        // rule that out before runs is indexed.
        return static_cast<std::size_t>(std::find_if(spread.runs.begin(), spread.runs.end(), [&](const SpreadRun& r) {
                                            return r.failure == SimulationFailure::None && missing(r);
                                        }) -
                                        spread.runs.begin());
    };
    const std::size_t unsettled = first([](const SpreadRun& r) { return !r.run.metrics.settlingTime5; });
    const std::size_t withoutE = first([](const SpreadRun& r) { return !r.run.metrics.e; });
    ASSERT_LT(unsettled, spread.runs.size());
    ASSERT_LT(withoutE, spread.runs.size());
    EXPECT_FALSE(spread.settlingTime5.value);
    EXPECT_EQ(spread.settlingTime5.run, unsettled);
    EXPECT_EQ(spread.settlingTime5.plant.Ku, spread.runs[unsettled].plant.Ku);
    EXPECT_FALSE(spread.e.value);
    EXPECT_EQ(spread.e.run, withoutE);
}

// The reference run is computed on its own from the same numbers, and the envelope is rebuilt from
// its rows, so simulation and merging are both checked.
TEST(PlantSpread, EveryPlantRunsWithTheNominalControllerAndStepInsideTheEnvelope)
{
    const ModelParameters model = test::ShippedModel();
    SpreadOptions options;
    options.percent = 20;
    options.samples = 8;
    options.workers = 2;
    const SpreadReport spread = AnalyseSpread(model, 13, options);
    const reference::Plant nominal{model.x1, model.Ku, model.part, model.a2, model.a1, model.factor, model.tfinite};
    // Controller and step come from the nominal plant once, before the loop; designing them again
    // for each varied plant would hide the effect of the spread.
    const reference::Controller controller = reference::Design(nominal, 13);
    const float dt = reference::Step(nominal);
    ASSERT_EQ(spread.runs.size(), 24u);
    std::vector<EnvelopeRow> envelope;
    for (const SpreadRun& run : spread.runs) {
        reference::Plant plant = nominal;
        plant.a2 = run.plant.a2;
        plant.a1 = run.plant.a1;
        plant.Ku = run.plant.Ku;
        plant.part = run.plant.part;
        const reference::Run expected = reference::Simulate(plant, controller, dt);
        ASSERT_TRUE(expected.completed);
        EXPECT_EQ(run.run.metrics.e, expected.e);
        EXPECT_EQ(run.run.metrics.umax, expected.umax);
        // One row more than passes: 500 passes leave 501 rows.
        EXPECT_EQ(run.run.passes + 1, static_cast<std::int64_t>(expected.rows.size()));
        for (std::size_t i = 0; i < expected.rows.size(); ++i) {
            const reference::Row& row = expected.rows[i];
            // The first run creates each row with minimum and maximum equal; later runs widen it.
            // Rows match by index because all runs share dt, and a longer run would append its
            // extra rows.
            if (i == envelope.size()) {
                envelope.push_back({row.t, row.y, row.y, row.u, row.u});
                continue;
            }
            envelope[i].yMin = std::min<double>(envelope[i].yMin, row.y);
            envelope[i].yMax = std::max<double>(envelope[i].yMax, row.y);
            envelope[i].uMin = std::min<double>(envelope[i].uMin, row.u);
            envelope[i].uMax = std::max<double>(envelope[i].uMax, row.u);
        }
    }
    ASSERT_EQ(spread.envelope.size(), envelope.size());
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        ASSERT_EQ(spread.envelope[i].t, envelope[i].t) << "row " << i;
        ASSERT_EQ(spread.envelope[i].yMin, envelope[i].yMin) << "row " << i;
        ASSERT_EQ(spread.envelope[i].yMax, envelope[i].yMax) << "row " << i;
        ASSERT_EQ(spread.envelope[i].uMin, envelope[i].uMin) << "row " << i;
        ASSERT_EQ(spread.envelope[i].uMax, envelope[i].uMax) << "row " << i;
    }
}

// Bounds alone would also accept samples bunched at one side of the box, so the lowest, highest
// and mean factor are checked for each of the four values.
TEST(PlantSpread, SamplesFallOnBothSidesOfEveryNominalValue)
{
    const ModelParameters model = test::ShippedModel();
    SpreadOptions options;
    options.percent = 20;
    const std::vector<PlantValues> plants = SpreadPlants(model, options);
    ASSERT_EQ(plants.size(), 16u + 200u);
    const double nominal[] = {model.a2, model.a1, model.Ku, model.part};
    for (std::size_t k = 0; k < 4; ++k) {
        double lowest = 2, highest = 0, sum = 0;  // factors of the nominal value
        for (std::size_t i = 16; i < plants.size(); ++i) {
            const float values[] = {plants[i].a2, plants[i].a1, plants[i].Ku, plants[i].part};
            const double factor = values[k] / nominal[k];
            lowest = std::min(lowest, factor);
            highest = std::max(highest, factor);
            sum += factor;
        }
        // 200 uniform draws over [0.8, 1.2]: none below 0.85 (or none above
        // 1.15) has a chance of 0.875^200 < 1e-11; their mean lies within
        // 0.04 of 1 (five standard deviations).
        EXPECT_GE(lowest, 0.8 * (1 - 1e-6)) << k;
        EXPECT_LT(lowest, 0.85) << k;
        EXPECT_GT(highest, 1.15) << k;
        EXPECT_LE(highest, 1.2 * (1 + 1e-6)) << k;
        EXPECT_NEAR(sum / 200, 1, 0.04) << k;
    }
}

TEST(PlantSpread, WorstValuesAreTheExtremesOverTheRuns)
{
    const ModelParameters model = test::ShippedModel();
    const SpreadReport spread = AnalyseSpread(model, 13, SpreadOptions{});
    double overshoot = 0, umax = 0, degree = 1e300;
    for (const SpreadRun& run : spread.runs) {
        overshoot = std::max(overshoot, run.run.metrics.overshootPercent);
        umax = std::max(umax, run.run.metrics.umax);
        degree = std::min(degree, *run.trueDegreeOfStability);
    }
    // The worst values are optionals; an empty one is unequal to any number, so this also checks
    // presence.
    EXPECT_EQ(spread.overshootPercent.value, overshoot);
    EXPECT_EQ(spread.umax.value, umax);
    EXPECT_EQ(spread.trueDegreeOfStability.value, degree);
    // The run index and the plant recorded with the worst value must point at the same run.
    const SpreadRun& worst = spread.runs[spread.overshootPercent.run];
    EXPECT_EQ(worst.plant.a2, spread.overshootPercent.plant.a2);
    EXPECT_EQ(worst.run.metrics.overshootPercent, overshoot);
}

TEST(PlantSpread, PercentOutsideTheRangeIsRefused)
{
    const ModelParameters model = test::ShippedModel();
    // -1 lies below the range and 100 at its excluded end: 100 would scale the lower corners by 1
    // - 1 = 0. NaN compares false with every bound, so a plain test for too small or too large
    // lets it pass.
    for (double percent : {-1.0, 100.0, std::nan("")}) {
        SpreadOptions options;
        options.percent = percent;
        EXPECT_THROW(AnalyseSpread(model, 13, options), Exception) << percent;
    }
}

// A spread whose simulation fails for some plants: the number left out by
// cause, and (independently) every plant's own run and Routh test.
struct FailedRunsCase {
    const char* name;
    float a2, a1, Ku;  // the plant; part, x1 and the rest are the shipped file's
    float tfinite;
    // Steps per part: dt = part / factor, so factor 10 makes the step a tenth of part and factor 1
    // the whole of it.
    int factor;
    float alfa;
    double percent;
    int samples;
    std::size_t eulerDiverges;  // runs whose loop is stable by Routh but whose Euler run diverges
    std::size_t firstFailed;    // the first of them (runs.size() when there is none)
    auto NameParts() const { return std::tuple(name); }
};

class SpreadFailedRuns : public ::testing::TestWithParam<FailedRunsCase> {};

// The largest |1 - y| over the last tenth of a run: a run that follows a
// stable loop has settled there; a diverging Euler run has grown.
double LateError(const reference::Run& run)
{
    double largest = 0;
    // 501 rows start at 501 - 50 = 451. Below 10 rows the share is 0, no row is visited and the
    // result is 0.
    for (std::size_t i = run.rows.size() - run.rows.size() / 10; i < run.rows.size(); ++i)
        largest = std::max<double>(largest, std::fabs(1 - double{run.rows[i].y}));
    return largest;
}

// Each plant is simulated by the reference and judged by Routh; the two together say whether the
// run has to count as failed, and only the others feed the rebuilt envelope and worst values.
TEST_P(SpreadFailedRuns, AreCountedAndLeftOutOfTheEnvelopeAndTheWorstValues)
{
    const FailedRunsCase& c = GetParam();
    ModelParameters model = test::ShippedModel();
    model.a2 = c.a2;
    model.a1 = c.a1;
    model.Ku = c.Ku;
    model.tfinite = c.tfinite;
    model.factor = c.factor;
    // dt is a stored value, so it has to follow the new factor by hand.
    model.dt = model.part / static_cast<float>(c.factor);
    SpreadOptions options;
    options.percent = c.percent;
    options.samples = c.samples;
    const SpreadReport spread = AnalyseSpread(model, c.alfa, options);

    const reference::Plant nominal{model.x1, model.Ku, model.part, model.a2, model.a1, model.factor, model.tfinite};
    const reference::Controller controller = reference::Design(nominal, c.alfa);
    const float dt = reference::Step(nominal);
    std::size_t diverging = 0, routhStable = 0, firstFailed = spread.runs.size();
    std::vector<EnvelopeRow> envelope;
    double overshoot = -1, umax = -1;
    for (const SpreadRun& run : spread.runs) {
        reference::Plant plant = nominal;
        plant.a2 = run.plant.a2;
        plant.a1 = run.plant.a1;
        plant.Ku = run.plant.Ku;
        plant.part = run.plant.part;
        const reference::Run expected = reference::Simulate(plant, controller, dt);
        const bool stable = RouthHurwitzStable(ClosedLoopPolynomial(run.plant, spread.coefficients));
        routhStable += stable ? 1 : 0;
        // A stable loop's run either fails to reach tfinite or ends far from 1.
        const bool runDiverges = stable && (!expected.completed || LateError(expected) > 0.5);
        // An unstable loop is expected to diverge and does not count as a failure; its rows stay
        // in the envelope.
        EXPECT_EQ(run.failure != SimulationFailure::None, runDiverges)
            << run.plant.a2 << ' ' << run.plant.a1 << ' ' << run.plant.Ku << ' ' << run.plant.part;
        if (runDiverges) {
            firstFailed = std::min(firstFailed, static_cast<std::size_t>(&run - spread.runs.data()));
            ++diverging;
            // Leaves before the envelope and the maxima, so a failed run touches neither.
            continue;
        }
        double peak = 0;
        for (std::size_t i = 0; i < expected.rows.size(); ++i) {
            const reference::Row& row = expected.rows[i];
            peak = std::max<double>(peak, row.y);
            if (i == envelope.size()) {
                envelope.push_back({row.t, row.y, row.y, row.u, row.u});
                continue;
            }
            envelope[i].yMin = std::min<double>(envelope[i].yMin, row.y);
            envelope[i].yMax = std::max<double>(envelope[i].yMax, row.y);
            envelope[i].uMin = std::min<double>(envelope[i].uMin, row.u);
            envelope[i].uMax = std::max<double>(envelope[i].uMax, row.u);
        }
        // The output aims at 1: a peak of 1.25 gives 25 %, a peak below 1 gives 0.
        overshoot = std::max(overshoot, std::max(0.0, peak - 1) * 100);
        umax = std::max<double>(umax, expected.umax);
    }
    EXPECT_EQ(diverging, c.eulerDiverges);
    EXPECT_EQ(firstFailed, c.firstFailed);
    EXPECT_EQ(spread.failures.eulerDiverges, c.eulerDiverges);
    EXPECT_EQ(spread.failures.boundPassed + spread.failures.fault, 0u);
    EXPECT_EQ(spread.failures.Total(), c.eulerDiverges);
    EXPECT_EQ(spread.stableShare, static_cast<double>(routhStable) / static_cast<double>(spread.runs.size()));

    ASSERT_EQ(spread.envelope.size(), envelope.size());
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        ASSERT_EQ(spread.envelope[i].yMax, envelope[i].yMax) << "row " << i;
        ASSERT_EQ(spread.envelope[i].uMin, envelope[i].uMin) << "row " << i;
    }
    std::vector<std::string> failedLines;
    for (const std::string& line : SpreadLines(spread))
        if (line.find("Моделирование не удалось") != std::string::npos)
            failedLines.push_back(line);
    if (c.eulerDiverges == 0) {
        EXPECT_TRUE(failedLines.empty());
    } else {
        ASSERT_EQ(failedLines.size(), 1u);
        // The line names the total and then the count by cause; both are the same number because
        // the Euler step is the sole cause here, 1 of 216 for the lab variant.
        EXPECT_EQ(failedLines[0], "  Моделирование не удалось в " + std::to_string(c.eulerDiverges) + " из " +
                                      std::to_string(spread.runs.size()) +
                                      " расчетов (шаг Эйлера расходится при устойчивом контуре: " +
                                      std::to_string(c.eulerDiverges) +
                                      "); в огибающую и наибольшие значения они не вошли");
    }
    // The degree of stability comes from the poles: every run counts.
    double degree = HUGE_VAL;
    for (const SpreadRun& run : spread.runs)
        degree = std::min(degree, *run.trueDegreeOfStability);
    EXPECT_EQ(spread.trueDegreeOfStability.value, degree);
    const std::vector<std::string> lines = SpreadLines(spread);
    const auto umaxLines = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("  Наибольшее umax");
    });
    // When no run is left there is no largest umax to print, so the line drops out.
    EXPECT_EQ(umaxLines, diverging == spread.runs.size() ? 0 : 1);
    if (diverging == spread.runs.size()) {
        EXPECT_FALSE(spread.overshootPercent.value);
        EXPECT_FALSE(spread.umax.value);
        // Without a kept run overshoot and umax still hold -1, and there is no worst run to look
        // up.
        return;
    }
    EXPECT_EQ(spread.overshootPercent.value, overshoot);
    EXPECT_EQ(spread.umax.value, umax);
    EXPECT_EQ(spread.runs[spread.umax.run].failure, SimulationFailure::None);
}

// firstFailed is the run count when nothing fails: 16 corners + 200 samples = 216. Index 12 is
// binary 1100, so a2 and a1 are at their low side and Ku and part at the high one. With factor 1
// the step is as long as part, and all 16 + 10 = 26 runs fail although their loops are stable,
// starting at index 0.
INSTANTIATE_TEST_SUITE_P(
    Spreads, SpreadFailedRuns,
    // The lab variant's corner 12 (a2, a1 -20 %, Ku, part +20 %): a stable
    // loop whose Euler run overshoots 2962 % with umax 53787.
    ::testing::Values(FailedRunsCase{"lab_variant_at_22_5_within_20_percent", 0.05f, 0.6f, 4, 8, 10, 22.5f, 20, 200, 1, 12},
                      FailedRunsCase{"shipped_at_22_5_within_20_percent", 0.01f, 0.2f, 2, 5, 10, 22.5f, 20, 200, 0, 216},
                      FailedRunsCase{"every_run_at_factor_1", 0.01f, 0.2f, 2, 5, 1, 20, 5, 10, 26, 0},
                      FailedRunsCase{"none_at_13_within_20_percent", 0.01f, 0.2f, 2, 5, 10, 13, 20, 200, 0, 216}),
    test::ReadableCaseName());

}  // namespace
}  // namespace modalsynth::analysis
