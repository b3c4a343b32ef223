// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design_analysis.h"

#include <array>
#include <cstddef>
#include <vector>

namespace modalsynth::analysis {

// A run's rows kept for drawing in bounded memory, thinned as the charts
// thin: up to kMaxBuckets rows are kept as they are; beyond, consecutive rows
// share a bucket that keeps its rows with the least and the greatest y, z2
// and u (the first of equals), and when the buckets run out neighbours
// merge, doubling their size. So every peak and dip of each curve stays.
class ThinnedTrajectory : public TrajectorySink {
public:
    static constexpr std::size_t kMaxBuckets = 2048;

    void Row(const TrajectoryRow& row) override;

    // The first row, the rows each bucket keeps and the last row, in the
    // run's order, each once: every row while there are few.
    std::vector<TrajectoryRow> Rows() const;

private:
    struct Kept {
        TrajectoryRow row;
        std::size_t index;  // in the run
    };
    // The least and the greatest row of each curve: y, z2, u.
    using Bucket = std::array<Kept, 6>;
    void MergeNeighbours();

    std::vector<Bucket> buckets_;
    std::size_t bucketSize_ = 1;
    std::size_t count_ = 0;
    Kept first_{}, last_{};
};

}  // namespace modalsynth::analysis
