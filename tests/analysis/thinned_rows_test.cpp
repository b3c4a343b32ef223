// SPDX-License-Identifier: GPL-3.0-or-later
// The thinning that bounds the memory of long runs: the envelope of runs of
// different lengths against a brute-force one kept row by row and cut into
// the same aligned buckets, and a thinned trajectory that keeps every row
// while they are few and, beyond, each curve's extremes of every bucket.
#include "analysis/thinned_envelope.h"
#include "analysis/thinned_trajectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace modalsynth::analysis {
namespace {

// A wiggly curve: row i of run k.
TrajectoryRow Wiggle(std::size_t i, int k)
{
    const double t = 0.001 * static_cast<double>(i + 1);
    return {t, std::sin(0.37 * static_cast<double>(i) + k) + 0.001 * k, std::cos(0.11 * static_cast<double>(i)),
            std::sin(0.05 * static_cast<double>(i) * (k + 1)) * (k + 2)};
}

struct EnvelopeCase {
    std::vector<std::size_t> lengths;  // rows of each run
};

class ThinnedEnvelopeRuns : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(ThinnedEnvelopeRuns, EqualsTheBucketsOfTheFullEnvelope)
{
    const std::vector<std::size_t>& lengths = GetParam().lengths;
    // Every row of every run, as before any thinning.
    std::vector<EnvelopeRow> full;
    for (int k = 0; k < static_cast<int>(lengths.size()); ++k)
        for (std::size_t i = 0; i < lengths[static_cast<std::size_t>(k)]; ++i) {
            const TrajectoryRow row = Wiggle(i, k);
            if (i == full.size()) {
                full.push_back({row.t, row.y, row.y, row.u, row.u});
                continue;
            }
            full[i] = {full[i].t, std::min(full[i].yMin, row.y), std::max(full[i].yMax, row.y),
                       std::min(full[i].uMin, row.u), std::max(full[i].uMax, row.u)};
        }
    // The thinned one: each run on its own, merged into one (in two halves, as workers do).
    ThinnedEnvelope first, second;
    for (int k = 0; k < static_cast<int>(lengths.size()); ++k) {
        ThinnedEnvelope run;
        for (std::size_t i = 0; i < lengths[static_cast<std::size_t>(k)]; ++i)
            run.Add(Wiggle(i, k));
        (k % 2 == 0 ? first : second).Merge(run);
    }
    ThinnedEnvelope envelope;
    envelope.Merge(first);
    envelope.Merge(second);

    // The smallest power of two that brings the rows within the bound.
    std::size_t bucket = 1;
    while ((full.size() + bucket - 1) / bucket > ThinnedEnvelope::kMaxRows)
        bucket *= 2;
    EXPECT_EQ(envelope.BucketSize(), bucket);
    const std::vector<EnvelopeRow>& rows = envelope.Rows();
    ASSERT_EQ(rows.size(), (full.size() + bucket - 1) / bucket);
    ASSERT_LE(rows.size(), ThinnedEnvelope::kMaxRows);
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const std::size_t begin = j * bucket, end = std::min(full.size(), begin + bucket);
        EnvelopeRow expected = full[begin];
        for (std::size_t i = begin; i < end; ++i) {
            expected.yMin = std::min(expected.yMin, full[i].yMin);
            expected.yMax = std::max(expected.yMax, full[i].yMax);
            expected.uMin = std::min(expected.uMin, full[i].uMin);
            expected.uMax = std::max(expected.uMax, full[i].uMax);
        }
        ASSERT_EQ(rows[j].t, expected.t) << "row " << j;
        ASSERT_EQ(rows[j].yMin, expected.yMin) << "row " << j;
        ASSERT_EQ(rows[j].yMax, expected.yMax) << "row " << j;
        ASSERT_EQ(rows[j].uMin, expected.uMin) << "row " << j;
        ASSERT_EQ(rows[j].uMax, expected.uMax) << "row " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, ThinnedEnvelopeRuns,
                         ::testing::Values(EnvelopeCase{{5000, 5000, 3000}},          // every row kept
                                           EnvelopeCase{{8192}},                       // exactly the bound
                                           EnvelopeCase{{8193, 100}},                  // one past it
                                           EnvelopeCase{{20000, 70001, 33333, 1}},     // runs that end early
                                           EnvelopeCase{{1, 300000}}));

TEST(ThinnedTrajectory, KeepsEveryRowWhileTheyAreFew)
{
    ThinnedTrajectory thinned;
    std::vector<TrajectoryRow> rows;
    for (std::size_t i = 0; i < ThinnedTrajectory::kMaxBuckets; ++i) {
        rows.push_back(Wiggle(i, 0));
        thinned.Row(rows.back());
    }
    const std::vector<TrajectoryRow> kept = thinned.Rows();
    ASSERT_EQ(kept.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(kept[i].t, rows[i].t);
}

TEST(ThinnedTrajectory, KeepsEachCurvesPeaksAndDipsInBoundedRows)
{
    constexpr std::size_t kRows = 1'000'003;
    ThinnedTrajectory thinned;
    std::vector<TrajectoryRow> rows;
    rows.reserve(kRows);
    for (std::size_t i = 0; i < kRows; ++i) {
        rows.push_back(Wiggle(i, 3));
        thinned.Row(rows.back());
    }
    const std::vector<TrajectoryRow> kept = thinned.Rows();
    EXPECT_LE(kept.size(), 6 * ThinnedTrajectory::kMaxBuckets + 2);
    EXPECT_EQ(kept.front().t, rows.front().t);
    EXPECT_EQ(kept.back().t, rows.back().t);
    for (std::size_t i = 1; i < kept.size(); ++i)
        ASSERT_LT(kept[i - 1].t, kept[i].t);
    // Within every stretch of 1024 rows (a bucket's size here is 512), each
    // curve's least and greatest row is kept.
    for (std::size_t begin = 0; begin + 1024 <= kRows; begin += 1024) {
        for (double TrajectoryRow::*curve : {&TrajectoryRow::y, &TrajectoryRow::z2, &TrajectoryRow::u}) {
            const auto [low, high] = std::minmax_element(rows.begin() + static_cast<std::ptrdiff_t>(begin),
                                                         rows.begin() + static_cast<std::ptrdiff_t>(begin + 1024),
                                                         [&](const auto& a, const auto& b) { return a.*curve < b.*curve; });
            for (const auto& extreme : {*low, *high}) {
                const bool found = std::any_of(kept.begin(), kept.end(), [&](const TrajectoryRow& row) {
                    return row.*curve == extreme.*curve;
                });
                ASSERT_TRUE(found) << "rows from " << begin;
            }
        }
    }
}

}  // namespace
}  // namespace modalsynth::analysis
