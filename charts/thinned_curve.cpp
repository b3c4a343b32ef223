// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/thinned_curve.h"

#include <algorithm>

void ThinnedCurve::Clear()
{
    *this = ThinnedCurve();
}

void ThinnedCurve::Add(QPointF point)
{
    if (count_ == 0) {
        first_ = point;
        minY_ = maxY_ = point.y();
    }
    last_ = point;
    minY_ = std::min(minY_, point.y());
    maxY_ = std::max(maxY_, point.y());
    ++count_;

    if (!buckets_.empty() && inLastBucket_ < bucketSize_) {
        Bucket& bucket = buckets_.back();
        if (point.y() < bucket.low.y())
            bucket.low = point;
        if (point.y() > bucket.high.y())
            bucket.high = point;
        ++inLastBucket_;
        return;
    }
    if (buckets_.size() == kMaxBuckets)
        MergeNeighbours();
    buckets_.push_back({point, point});
    inLastBucket_ = 1;
}

// Called with every bucket full: pairs of neighbours become one bucket.
void ThinnedCurve::MergeNeighbours()
{
    for (std::size_t i = 0; i < buckets_.size() / 2; ++i) {
        const Bucket& left = buckets_[2 * i];
        const Bucket& right = buckets_[2 * i + 1];
        buckets_[i] = {right.low.y() < left.low.y() ? right.low : left.low,
                       right.high.y() > left.high.y() ? right.high : left.high};
    }
    buckets_.resize(buckets_.size() / 2);
    bucketSize_ *= 2;
}

QList<QPointF> ThinnedCurve::Points() const
{
    QList<QPointF> points;
    if (bucketSize_ == 1) {
        points.reserve(static_cast<qsizetype>(buckets_.size()));
        for (const Bucket& bucket : buckets_)
            points.append(bucket.low);
        return points;
    }
    points.reserve(static_cast<qsizetype>(2 * buckets_.size() + 2));
    auto take = [&points](QPointF point) {
        if (points.isEmpty() || point.x() > points.last().x())
            points.append(point);
    };
    take(first_);
    for (const Bucket& bucket : buckets_) {
        const bool lowFirst = bucket.low.x() <= bucket.high.x();
        take(lowFirst ? bucket.low : bucket.high);
        take(lowFirst ? bucket.high : bucket.low);
    }
    take(last_);
    return points;
}
