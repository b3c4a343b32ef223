// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design_analysis.h"
#include "analysis/doubling_buckets.h"

#include <array>
#include <cstddef>
#include <vector>

namespace modalsynth::analysis {

// A run's rows kept for drawing in bounded memory, thinned as the charts
// thin: up to kMaxBuckets rows are kept as they are; beyond, consecutive rows
// share a bucket that keeps its rows with the least and the greatest y, z2
// and u (the first of equals). So every peak and dip of each curve stays.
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
    // Slot 2k holds curve k's least row, 2k + 1 its greatest (curves y, z2, u).
    struct Extremes {
        std::array<Kept, 6> slots;

        static Extremes Start(const Kept& kept);
        void Take(const Kept& kept) { Absorb(Start(kept)); }
        void Absorb(const Extremes& right);
    };

    DoublingBuckets<Extremes, kMaxBuckets> buckets_;
    Kept first_{}, last_{};
};

}  // namespace modalsynth::analysis
