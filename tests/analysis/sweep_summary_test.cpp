// SPDX-License-Identifier: GPL-3.0-or-later
// What a sweep's points say about the limit u0: the admissible point, the
// optimum's umax, and whether the range ended at the minimum of e; on points
// written out here, with the answer worked out by hand.
#include "analysis/sweep_summary.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace modalsynth {
namespace {

using analysis::SweptPoint;

struct SummaryCase {
    const char* name;
    std::vector<SweptPoint> points;  // u0 = 10
    std::optional<float> optimumAlfa;
    std::optional<double> admissibleAlfa;
    std::optional<double> optimumUmax;
    bool optimumBeyondU0;
    auto NameParts() const { return std::tuple(name); }
};

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, AdmissibleAndOptimum)
{
    const SummaryCase& c = GetParam();
    analysis::SweepSummariser summariser(10);
    for (const SweptPoint& point : c.points)
        summariser.Add(point);
    const analysis::SweepSummary summary = summariser.Summary(c.optimumAlfa);
    EXPECT_EQ(summary.count, c.points.size());
    EXPECT_EQ(summary.admissible ? std::optional(summary.admissible->alfa) : std::nullopt, c.admissibleAlfa);
    EXPECT_EQ(summary.optimum ? std::optional(summary.optimum->umax) : std::nullopt, c.optimumUmax);
    EXPECT_EQ(summary.optimumBeyondU0, c.optimumBeyondU0);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Points, Summary,
    ::testing::Values(
        // umax dips under u0 again after 3: the admissible point stays 2.
        SummaryCase{"dip_after_the_crossing", {{1, 5, 4}, {2, 4, 9}, {3, 3, 11}, {4, 2, 8}}, 3, 2, 11, true},
        // umax equal to u0 is within the limit.
        SummaryCase{"equal_to_u0_is_within", {{1, 5, 4}, {2, 4, 10}, {3, 3, 12}}, 3, 2, 12, true},
        SummaryCase{"first_beyond", {{1, 5, 11}, {2, 4, 12}}, 1, std::nullopt, 11, true},
        // The smallest e at 2, before the crossing: the optimum within u0.
        SummaryCase{"minimum_before_the_crossing", {{1, 5, 4}, {2, 1, 6}, {3, 3, 11}}, 2, 2, 6, false},
        // u0 never exceeded: every point admissible.
        SummaryCase{"never_beyond", {{1, 5, 4}, {2, 4, 6}, {3, 3, 7}}, 3, 3, 7, false},
        // A NaN umax is not within the limit.
        SummaryCase{"nan_umax", {{1, 5, 4}, {2, 4, kNaN}, {3, 3, 5}}, 3, 1, 5, false},
        SummaryCase{"no_optimum", {{1, 5, 4}}, std::nullopt, 1, std::nullopt, false},
        SummaryCase{"no_points", {}, std::nullopt, std::nullopt, std::nullopt, false}),
    test::ReadableCaseName());

// The shipped file's range, 5 to 15 by 0.5: its last swept alfa is 14.5.
ModelParameters Range()
{
    ModelParameters model;
    model.u0 = 10;
    model.alfa1 = 5;
    model.alfa2 = 15;
    model.alfastep = 0.5f;
    return model;
}

TEST(SweepSummary, MinimumAtTheRangeEndOnlyForAWholeRange)
{
    struct Case {
        double lastAlfa;
        double lastE;
        bool expected;
    };
    for (const Case& c : {Case{14.5, 1, true}, Case{14.5, 3, false}, Case{14, 1, false}}) {
        SCOPED_TRACE(c.lastAlfa);
        analysis::SweepSummariser summariser(10);
        summariser.Add({5, 2, 1});
        summariser.Add({c.lastAlfa, c.lastE, 2});
        const float optimum = c.lastE < 2 ? static_cast<float>(c.lastAlfa) : 5.0f;
        EXPECT_EQ(analysis::MinimumAtRangeEnd(Range(), summariser.Summary(optimum)), c.expected);
    }
}

TEST(SweepSummary, FourSignificantDigits)
{
    EXPECT_EQ(analysis::FourSignificantDigitsText(11.69), "11.69");
    EXPECT_EQ(analysis::FourSignificantDigitsText(8.434), "8.434");
    EXPECT_EQ(analysis::FourSignificantDigitsText(12), "12.00");
    EXPECT_EQ(analysis::FourSignificantDigitsText(0.5), "0.5000");
    EXPECT_EQ(analysis::FourSignificantDigitsText(1234), "1234");
    EXPECT_EQ(analysis::FourSignificantDigitsText(12340), "12340");
}

}  // namespace
}  // namespace modalsynth
