// SPDX-License-Identifier: GPL-3.0-or-later
// The clipped loop against the linear one: equal bit for bit until the
// actuator first clips, and everywhere when it never does.
#include "analysis/clipped_response.h"
#include "analysis/design_analysis.h"
#include "tests/analysis/shipped_model.h"
#include "analysis/kept_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace modalsynth::analysis {
namespace {

void ExpectSameRow(const TrajectoryRow& a, const TrajectoryRow& b, std::size_t index)
{
    EXPECT_EQ(a.t, b.t) << "row " << index;
    EXPECT_EQ(a.y, b.y) << "row " << index;
    EXPECT_EQ(a.z2, b.z2) << "row " << index;
    EXPECT_EQ(a.u, b.u) << "row " << index;
}

TEST(ClippedResponse, ShippedFileAtAlfa13IsTheLinearRunUntilUFirstExceedsU0)
{
    const ModelParameters model = test::ShippedModel();
    KeptRows linear, clipped;
    AnalyseDesign(model, 13, &linear);
    const ClippedReport report = AnalyseClippedDesign(model, 13, &clipped);
    ASSERT_EQ(report.limit, 10.0f);
    std::size_t first = 0;
    while (first < linear.rows.size() && std::fabs(linear.rows[first].u) <= model.u0)
        ++first;
    ASSERT_LT(first, linear.rows.size()) << "the linear run never exceeds u0";
    ASSERT_EQ(report.firstClipTime, linear.rows[first].t);
    // The row where u first exceeds u0 is still the linear one: the plant
    // takes that u in the next pass.
    for (std::size_t i = 0; i <= first; ++i)
        ExpectSameRow(clipped.rows[i], linear.rows[i], i);
    // The clip reaches y through y2 and y1: three passes later.
    ASSERT_EQ(clipped.rows.size(), linear.rows.size());
    EXPECT_EQ(clipped.rows[first + 2].y, linear.rows[first + 2].y);
    EXPECT_NE(clipped.rows[first + 3].y, linear.rows[first + 3].y);
    EXPECT_NE(report.run.metrics.e, std::nullopt);
}

TEST(ClippedResponse, HugeLimitGivesTheLinearRunBitForBit)
{
    ModelParameters model = test::ShippedModel();
    model.u0 = 1e30f;
    KeptRows linear, clipped;
    const DesignReport plain = AnalyseDesign(model, 13, &linear);
    const ClippedReport report = AnalyseClippedDesign(model, 13, &clipped);
    ASSERT_EQ(clipped.rows.size(), linear.rows.size());
    for (std::size_t i = 0; i < linear.rows.size(); ++i)
        ExpectSameRow(clipped.rows[i], linear.rows[i], i);
    EXPECT_EQ(report.run.metrics.e, plain.metrics.e);
    EXPECT_EQ(report.run.metrics.umax, plain.metrics.umax);
    EXPECT_EQ(report.run.passes, plain.passes);
    EXPECT_EQ(report.firstClipTime, std::nullopt);
    EXPECT_TRUE(report.settled);
    EXPECT_EQ(SettlingNote(report), kSettledNote);
}

TEST(ClippedResponse, ClippedPlantRisesSlowerAtTheStart)
{
    // The controller asks for more than u0 from the first pass on; fed less,
    // the plant's y stays below the linear run's in the first rows.
    const ModelParameters model = test::ShippedModel();
    KeptRows linear, clipped;
    AnalyseDesign(model, 13, &linear);
    AnalyseClippedDesign(model, 13, &clipped);
    for (std::size_t i = 4; i < 20; ++i)
        EXPECT_LT(clipped.rows[i].y, linear.rows[i].y) << "row " << i;
}

TEST(ClippedResponse, TinyLimitDoesNotSettleAndDoesNotOscillate)
{
    ModelParameters model = test::ShippedModel();
    model.u0 = 0.01f;  // y can rise by at most about Ku u0 t = 0.1 within tfinite
    const ClippedReport report = AnalyseClippedDesign(model, 13);
    EXPECT_TRUE(report.run.completed);
    EXPECT_FALSE(report.settled);
    EXPECT_FALSE(report.oscillates);
    EXPECT_EQ(SettlingNote(report), kNotSettledNote);
    EXPECT_LT(report.run.metrics.peak, 0.11);
}

TEST(ClippedResponse, UnstableLinearLoopBecomesALimitCycle)
{
    // Beyond the stability boundary the linear run diverges; clipped, the
    // loop swings around the set point until tfinite.
    ModelParameters model = test::ShippedModel();
    model.tfinite = 20;
    const auto alfa = static_cast<float>(*StabilityBoundary(model) * 1.5);
    EXPECT_FALSE(AnalyseDesign(model, alfa).completed);
    const ClippedReport report = AnalyseClippedDesign(model, alfa);
    EXPECT_TRUE(report.run.completed);
    EXPECT_FALSE(report.settled);
    EXPECT_TRUE(report.oscillates);
    EXPECT_EQ(SettlingNote(report), kOscillationNote);
}

TEST(ClippedResponse, SmallLimitCycleOfUIsAnOscillationThoughYStaysInTheBand)
{
    // Beyond the stability boundary with u0 = 0.3 the clipped loop settles
    // into a small limit cycle: y stays within 1.5 % of 1 while u goes from
    // one limit to the other. Counted here from the rows themselves.
    ModelParameters model = test::ShippedModel();
    model.tfinite = 20;
    model.u0 = 0.3f;
    const auto alfa = static_cast<float>(*StabilityBoundary(model) * 1.5);
    KeptRows rows;
    const ClippedReport report = AnalyseClippedDesign(model, alfa, &rows);
    int uSwings = 0, lastSide = 0;
    for (const TrajectoryRow& row : rows.rows) {
        if (row.t <= model.tfinite / 2)
            continue;
        EXPECT_LT(std::fabs(row.y - 1), 0.05) << "t " << row.t;
        const int side = row.u > model.u0 ? 1 : row.u < -model.u0 ? -1 : 0;
        if (side != 0 && lastSide != 0 && side != lastSide)
            ++uSwings;
        if (side != 0)
            lastSide = side;
    }
    EXPECT_GE(uSwings, 2);
    EXPECT_TRUE(report.run.completed);
    EXPECT_TRUE(report.run.metrics.settlingTime5);  // y itself settles within 5 %
    EXPECT_TRUE(report.oscillates);
    EXPECT_FALSE(report.settled);
    EXPECT_EQ(SettlingNote(report), kOscillationNote);
}

TEST(ClippedResponse, NegativeU0LimitsByItsMagnitude)
{
    ModelParameters model = test::ShippedModel();
    KeptRows positive, negative;
    const ClippedReport plus = AnalyseClippedDesign(model, 13, &positive);
    model.u0 = -model.u0;
    const ClippedReport minus = AnalyseClippedDesign(model, 13, &negative);
    EXPECT_EQ(minus.limit, 10.0f);
    ASSERT_EQ(negative.rows.size(), positive.rows.size());
    for (std::size_t i = 0; i < positive.rows.size(); ++i)
        ExpectSameRow(negative.rows[i], positive.rows[i], i);
    EXPECT_EQ(minus.firstClipTime, plus.firstClipTime);
    EXPECT_EQ(minus.settled, plus.settled);
}

TEST(ClippedResponse, NegatedPlantGainGivesTheMirroredRun)
{
    // With -Ku the controller's gain Ke changes sign and b2, b1 stay: u is
    // negated exactly, the plant receives the same Ku u, and y is the same.
    // The clip and its first time must not depend on the sign of u.
    ModelParameters model = test::ShippedModel();
    KeptRows plain, mirrored;
    const ClippedReport a = AnalyseClippedDesign(model, 13, &plain);
    model.Ku = -model.Ku;
    const ClippedReport b = AnalyseClippedDesign(model, 13, &mirrored);
    EXPECT_EQ(b.coefficients.Ke, -a.coefficients.Ke);
    EXPECT_EQ(b.coefficients.b2, a.coefficients.b2);
    ASSERT_EQ(mirrored.rows.size(), plain.rows.size());
    for (std::size_t i = 0; i < plain.rows.size(); ++i) {
        ASSERT_EQ(mirrored.rows[i].y, plain.rows[i].y) << "row " << i;
        ASSERT_EQ(mirrored.rows[i].u, -plain.rows[i].u) << "row " << i;
    }
    ASSERT_TRUE(a.firstClipTime);
    EXPECT_EQ(b.firstClipTime, a.firstClipTime);
    EXPECT_EQ(b.settled, a.settled);
    EXPECT_EQ(b.oscillates, a.oscillates);
}

TEST(ClippedErrorAlongAlfa, MatchesTheClippedRunOfEachAlfa)
{
    const ModelParameters model = test::ShippedModel();
    const std::vector<float> alfas{5, 9, 13, 14.5f};
    const std::vector<ClippedError> errors = ClippedErrorAlongAlfa(model, alfas, 2);
    ASSERT_EQ(errors.size(), alfas.size());
    for (std::size_t i = 0; i < alfas.size(); ++i) {
        EXPECT_EQ(errors[i].alfa, alfas[i]);
        const ClippedReport report = AnalyseClippedDesign(model, alfas[i]);
        ASSERT_TRUE(report.run.metrics.e);
        EXPECT_EQ(errors[i].e, static_cast<float>(*report.run.metrics.e));
    }
}

}  // namespace
}  // namespace modalsynth::analysis
