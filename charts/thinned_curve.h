// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointF>

#include <cstddef>
#include <vector>

// A curve whose points arrive in ascending x, kept for drawing in bounded
// memory and time. Up to kMaxBuckets points are kept as they are; beyond, the
// points fall into buckets of consecutive points, each remembering its lowest
// and its highest point, and when the buckets run out neighbours merge,
// doubling their size. Adding a point costs O(1) amortised; the drawn curve
// keeps every extreme, the first and the last point.
class ThinnedCurve {
public:
    static constexpr std::size_t kMaxBuckets = 256;

    void Clear();
    void Add(QPointF point);

    // The points to draw, in ascending x: all of them while they are few.
    QList<QPointF> Points() const;

    bool Empty() const { return count_ == 0; }
    std::size_t Count() const { return count_; }
    // The bounds of every point added; meaningless while Empty.
    double MinX() const { return first_.x(); }
    double MaxX() const { return last_.x(); }
    double MinY() const { return minY_; }
    double MaxY() const { return maxY_; }

private:
    struct Bucket {
        QPointF low;   // lowest point, the first of equals
        QPointF high;  // highest point, the first of equals
    };
    void MergeNeighbours();

    std::vector<Bucket> buckets_;
    std::size_t bucketSize_ = 1;   // points per full bucket
    std::size_t inLastBucket_ = 0;
    std::size_t count_ = 0;
    QPointF first_, last_;
    double minY_ = 0, maxY_ = 0;
};
