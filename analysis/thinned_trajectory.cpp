// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/thinned_trajectory.h"

#include <algorithm>

namespace modalsynth::analysis {
namespace {

double Curve(const TrajectoryRow& row, std::size_t curve)
{
    return curve == 0 ? row.y : curve == 1 ? row.z2 : row.u;
}

}  // namespace

void ThinnedTrajectory::Row(const TrajectoryRow& row)
{
    const Kept kept{row, count_};
    if (count_ == 0)
        first_ = kept;
    last_ = kept;
    if (count_ % bucketSize_ != 0) {
        // Slot 2k holds curve k's least row, 2k + 1 its greatest; the earlier stays on a tie.
        Bucket& bucket = buckets_.back();
        for (std::size_t curve = 0; curve < 3; ++curve) {
            if (Curve(row, curve) < Curve(bucket[2 * curve].row, curve))
                bucket[2 * curve] = kept;
            if (Curve(row, curve) > Curve(bucket[2 * curve + 1].row, curve))
                bucket[2 * curve + 1] = kept;
        }
    } else {
        if (buckets_.size() == kMaxBuckets)
            MergeNeighbours();
        Bucket bucket;
        bucket.fill(kept);
        buckets_.push_back(bucket);
    }
    ++count_;
}

// Called with every bucket full: pairs of neighbours become one.
void ThinnedTrajectory::MergeNeighbours()
{
    for (std::size_t i = 0; i < buckets_.size() / 2; ++i) {
        const Bucket& left = buckets_[2 * i];
        const Bucket& right = buckets_[2 * i + 1];
        Bucket merged = left;
        for (std::size_t curve = 0; curve < 3; ++curve) {
            if (Curve(right[2 * curve].row, curve) < Curve(left[2 * curve].row, curve))
                merged[2 * curve] = right[2 * curve];
            if (Curve(right[2 * curve + 1].row, curve) > Curve(left[2 * curve + 1].row, curve))
                merged[2 * curve + 1] = right[2 * curve + 1];
        }
        buckets_[i] = merged;
    }
    buckets_.resize(buckets_.size() / 2);
    bucketSize_ *= 2;
}

std::vector<TrajectoryRow> ThinnedTrajectory::Rows() const
{
    std::vector<Kept> kept;
    if (count_ > 0)
        kept.push_back(first_);
    for (const Bucket& bucket : buckets_) {
        Bucket ordered = bucket;
        std::sort(ordered.begin(), ordered.end(), [](const Kept& a, const Kept& b) { return a.index < b.index; });
        for (const Kept& row : ordered)
            if (row.index > kept.back().index)
                kept.push_back(row);
    }
    if (count_ > 0 && last_.index > kept.back().index)
        kept.push_back(last_);
    std::vector<TrajectoryRow> rows;
    rows.reserve(kept.size());
    for (const Kept& row : kept)
        rows.push_back(row.row);
    return rows;
}

}  // namespace modalsynth::analysis
