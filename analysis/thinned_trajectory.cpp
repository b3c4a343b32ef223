// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/thinned_trajectory.h"

#include <algorithm>

namespace modalsynth::analysis {
namespace {

// Thins a run to the rows that shape its curves: Row numbers each incoming row and feeds it to the
// buckets, whose extremes combine through Absorb. Rows then flattens the buckets back into run
// order, using the index to drop repeats. The first and last rows are held apart, since a bucket
// keeps only its extremes.
double Curve(const TrajectoryRow& row, std::size_t curve)
{
    return curve == 0 ? row.y : curve == 1 ? row.z2 : row.u;
}

}  // namespace

ThinnedTrajectory::Extremes ThinnedTrajectory::Extremes::Start(const Kept& kept)
{
    Extremes extremes;
    extremes.slots.fill(kept);
    return extremes;
}

// The later rows win only when strictly beyond: the earlier stays on a tie.
void ThinnedTrajectory::Extremes::Absorb(const Extremes& right)
{
    for (std::size_t curve = 0; curve < 3; ++curve) {
        Kept& least = slots[2 * curve];
        Kept& greatest = slots[2 * curve + 1];
        if (Curve(right.slots[2 * curve].row, curve) < Curve(least.row, curve))
            least = right.slots[2 * curve];
        if (Curve(right.slots[2 * curve + 1].row, curve) > Curve(greatest.row, curve))
            greatest = right.slots[2 * curve + 1];
    }
}

void ThinnedTrajectory::Row(const TrajectoryRow& row)
{
    // The count is read before Add, so the first row gets index 0.
    const Kept kept{row, buckets_.Count()};
    if (kept.index == 0)
        first_ = kept;
    last_ = kept;
    buckets_.Add(kept);
}

std::vector<TrajectoryRow> ThinnedTrajectory::Rows() const
{
    std::vector<Kept> kept;
    // This seed also makes kept.back() valid in the loop below.
    if (buckets_.Count() > 0)
        kept.push_back(first_);
    for (const Extremes& bucket : buckets_.Buckets()) {
        std::array<Kept, 6> ordered = bucket.slots;
        // One row may fill several of the six slots; sorting by index puts its copies side by
        // side, and the strict comparison below lets only one through.
        std::sort(ordered.begin(), ordered.end(), [](const Kept& a, const Kept& b) { return a.index < b.index; });
        for (const Kept& row : ordered)
            if (row.index > kept.back().index)
                kept.push_back(row);
    }
    if (buckets_.Count() > 0 && last_.index > kept.back().index)
        kept.push_back(last_);
    std::vector<TrajectoryRow> rows;
    rows.reserve(kept.size());
    for (const Kept& row : kept)
        rows.push_back(row.row);
    return rows;
}

}  // namespace modalsynth::analysis
