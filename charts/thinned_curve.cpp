// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/thinned_curve.h"

#include <algorithm>

// Keeps a curve as buckets of lowest and highest points and turns them back into a list to draw.
// Absorb needs `right` to be the later bucket: its strict comparisons let the earlier of equal
// points stay.
void ThinnedCurve::LowHigh::Absorb(const LowHigh& right)
{
    if (right.low.y() < low.y())
        low = right.low;
    if (right.high.y() > high.y())
        high = right.high;
}

void ThinnedCurve::Clear()
{
    *this = ThinnedCurve();
}

void ThinnedCurve::Add(QPointF point)
{
    // Must come before buckets_.Add, which makes Empty false.
    if (Empty()) {
        first_ = point;
        minY_ = maxY_ = point.y();
    }
    last_ = point;
    minY_ = std::min(minY_, point.y());
    maxY_ = std::max(maxY_, point.y());
    buckets_.Add(point);
}

QList<QPointF> ThinnedCurve::Points() const
{
    QList<QPointF> points;
    const std::vector<LowHigh>& buckets = buckets_.Buckets();
    // One point per bucket, so low and high are the same.
    if (buckets_.BucketSize() == 1) {
        points.reserve(static_cast<qsizetype>(buckets.size()));
        for (const LowHigh& bucket : buckets)
            points.append(bucket.low);
        return points;
    }
    points.reserve(static_cast<qsizetype>(2 * buckets.size() + 2));
    auto take = [&points](QPointF point) {
        // Skips a point already taken, such as a first point that is also its bucket's lowest.
        if (points.isEmpty() || point.x() > points.last().x())
            points.append(point);
    };
    take(first_);
    for (const LowHigh& bucket : buckets) {
        const bool lowFirst = bucket.low.x() <= bucket.high.x();
        take(lowFirst ? bucket.low : bucket.high);
        take(lowFirst ? bucket.high : bucket.low);
    }
    take(last_);
    return points;
}
