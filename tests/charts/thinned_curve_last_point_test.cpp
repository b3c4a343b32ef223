// SPDX-License-Identifier: GPL-3.0-or-later
// The thinned curve ends on the last point added even when that point is
// neither the lowest nor the highest of its bucket.
#include "charts/thinned_curve.h"

#include <gtest/gtest.h>

namespace {

TEST(ThinnedCurve, EndsOnALastPointBetweenTheExtremesOfItsBucket)
{
    // A zigzag between -1 and 1 that ends at 0: every bucket of two points or
    // more holds a 1 and a -1, so the last point is never an extreme.
    constexpr int kCount = 5000;
    ThinnedCurve curve;
    for (int i = 0; i + 1 < kCount; ++i)
        curve.Add({static_cast<double>(i), i % 2 == 0 ? 1.0 : -1.0});
    curve.Add({kCount - 1, 0.0});

    const QList<QPointF> drawn = curve.Points();
    ASSERT_LT(drawn.size(), kCount);  // thinned
    EXPECT_EQ(drawn.front(), QPointF(0, 1));
    EXPECT_EQ(drawn.back(), QPointF(kCount - 1, 0));
    EXPECT_EQ(curve.MaxX(), kCount - 1);
}

}  // namespace
