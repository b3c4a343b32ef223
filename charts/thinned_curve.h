// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/doubling_buckets.h"

#include <QList>
#include <QPointF>

#include <cstddef>

// A curve whose points arrive in ascending x, kept for drawing in bounded
// memory and time. Up to kMaxBuckets points are kept as they are; beyond, the
// points fall into buckets of consecutive points, each remembering its lowest
// and its highest point (the first of equals). Adding a point costs O(1)
// amortised; the drawn curve keeps every extreme, the first and the last point.
class ThinnedCurve {
public:
    static constexpr std::size_t kMaxBuckets = 256;

    void Clear();
    void Add(QPointF point);

    // The points to draw, in ascending x: all of them while they are few.
    QList<QPointF> Points() const;

    bool Empty() const { return Count() == 0; }
    std::size_t Count() const { return buckets_.Count(); }
    // The bounds of every point added; meaningless while Empty.
    double MinX() const { return first_.x(); }
    double MaxX() const { return last_.x(); }
    double MinY() const { return minY_; }
    double MaxY() const { return maxY_; }

private:
    struct LowHigh {
        QPointF low;
        QPointF high;

        static LowHigh Start(QPointF point) { return {point, point}; }
        void Take(QPointF point) { Absorb(Start(point)); }
        void Absorb(const LowHigh& right);
    };

    modalsynth::analysis::DoublingBuckets<LowHigh, kMaxBuckets> buckets_;
    QPointF first_, last_;
    double minY_ = 0, maxY_ = 0;
};
