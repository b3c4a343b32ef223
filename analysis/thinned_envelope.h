// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/doubling_buckets.h"
#include "analysis/step_metrics.h"

#include <cstddef>
#include <vector>

namespace modalsynth::analysis {

// The envelope at one row: min and max over the runs that reached it.
struct EnvelopeRow {
    double t, yMin, yMax, uMin, uMax;

    static EnvelopeRow Start(const TrajectoryRow& row) { return {row.t, row.y, row.y, row.u, row.u}; }
    void Take(const TrajectoryRow& row) { Absorb(Start(row)); }
    // The envelope of both, with the t of this one (the earlier row).
    void Absorb(const EnvelopeRow& other);
};

// The envelope of runs on one time grid (row i of every run at the same t),
// in bounded memory, thinned as the charts thin: up to kMaxRows rows are kept
// as they are; beyond, consecutive rows share a bucket with the t of its first
// row and the least and greatest y and u of its rows, so every peak and dip
// stays.
class ThinnedEnvelope {
public:
    static constexpr std::size_t kMaxRows = 8192;

    // The next row of the one run this envelope follows.
    void Add(const TrajectoryRow& row) { rows_.Add(row); }
    // Takes in another envelope of the same grid, row by row.
    void Merge(const ThinnedEnvelope& other) { rows_.Merge(other.rows_); }
    void Clear() { *this = ThinnedEnvelope(); }

    const std::vector<EnvelopeRow>& Rows() const { return rows_.Buckets(); }
    // Rows of the grid per kept row: 1 while every row is kept.
    std::size_t BucketSize() const { return rows_.BucketSize(); }

private:
    DoublingBuckets<EnvelopeRow, kMaxRows> rows_;
};

}  // namespace modalsynth::analysis
