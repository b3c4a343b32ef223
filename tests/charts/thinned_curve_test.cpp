// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/thinned_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

// Points at x = 0, 1, 2, ... with a wavy y and single-point spikes that only
// survive thinning if every bucket keeps its extremes.
std::vector<QPointF> Wave(std::size_t count)
{
    std::vector<QPointF> points;
    for (std::size_t i = 0; i < count; ++i) {
        double y = std::sin(static_cast<double>(i) * 0.001);
        // Spikes fall at 7918, 15837 and so on. As 7919 is odd, their indices alternate between
        // even and odd, so they point up and down in turn. The sine stays within ±1, so a spike of
        // 5 stands clear of its neighbours.
        if (i % 7919 == 7918)
            y += (i % 2 == 0 ? 5.0 : -5.0);
        // x equals the index, which lets the test find the original of any drawn point.
        points.emplace_back(static_cast<double>(i), y);
    }
    return points;
}

class ThinnedCurveSize : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ThinnedCurveSize, DrawsABoundedCurveWithEveryExtreme)
{
    const std::vector<QPointF> added = Wave(GetParam());
    ThinnedCurve curve;
    for (const QPointF& point : added)
        curve.Add(point);
    const QList<QPointF> drawn = curve.Points();

    EXPECT_EQ(curve.Count(), added.size());
    // Up to this many points the curve must return all of them, in order. The early return also
    // keeps the empty case away from front() and back() below.
    if (added.size() <= ThinnedCurve::kMaxBuckets) {
        EXPECT_EQ(std::vector<QPointF>(drawn.begin(), drawn.end()), added);
        return;
    }
    // Two points for each bucket, its lowest and highest, plus the first and last of the whole
    // curve.
    EXPECT_LE(drawn.size(), 2 * static_cast<qsizetype>(ThinnedCurve::kMaxBuckets) + 2);
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); }));
    EXPECT_EQ(drawn.front(), added.front());
    EXPECT_EQ(drawn.back(), added.back());
    // Every spike is still drawn, and nothing is drawn that was not added.
    for (std::size_t i = 7918; i < added.size(); i += 7919)
        EXPECT_TRUE(drawn.contains(added[i])) << i;
    // The drawn x is used as an index into the input, so a point that was averaged or moved would
    // not match.
    for (const QPointF& point : drawn)
        EXPECT_EQ(added[static_cast<std::size_t>(point.x())], point);
    // The limits must be those of all the points added, whether or not they were drawn.
    const auto [low, high] = std::minmax_element(added.begin(), added.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
    EXPECT_EQ(curve.MinY(), low->y());
    EXPECT_EQ(curve.MaxY(), high->y());
    EXPECT_EQ(curve.MinX(), 0.0);
    EXPECT_EQ(curve.MaxX(), static_cast<double>(added.size() - 1));
}

// The sizes include none, one and counts far above the thinning limit; 1000003 is odd, so buckets
// of an even size cannot divide it evenly. The lambda names each case after its number of points.
INSTANTIATE_TEST_SUITE_P(Points, ThinnedCurveSize, ::testing::Values(0u, 1u, 256u, 257u, 100000u, 1000003u),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return std::to_string(info.param); });

TEST(ThinnedCurve, ClearStartsAfresh)
{
    ThinnedCurve curve;
    for (const QPointF& point : Wave(5000))
        curve.Add(point);
    // Clearing must forget the 5000 earlier points, or they would show up among the two expected
    // below.
    curve.Clear();
    EXPECT_TRUE(curve.Empty());
    curve.Add({1, 2});
    curve.Add({1, 3});  // equal x values are kept while the curve is short
    EXPECT_EQ(curve.Points(), (QList<QPointF>{{1, 2}, {1, 3}}));
}

}  // namespace
