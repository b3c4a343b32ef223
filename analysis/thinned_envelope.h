// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/step_metrics.h"

#include <cstddef>
#include <vector>

namespace modalsynth::analysis {

// The envelope at one row: min and max over the runs that reached it.
struct EnvelopeRow {
    double t, yMin, yMax, uMin, uMax;
};

// The envelope of runs on one time grid (row i of every run at the same t),
// in bounded memory, thinned as the charts thin: up to kMaxRows rows are kept
// as they are; beyond, consecutive rows share a bucket of 2^k rows (bucket j
// holds rows j 2^k .. (j+1) 2^k - 1) with the t of its first row and the
// least and greatest y and u of its rows, so every peak and dip stays. When
// the buckets run out, neighbours merge, doubling their size.
class ThinnedEnvelope {
public:
    static constexpr std::size_t kMaxRows = 8192;

    // The next row of the one run this envelope follows.
    void Add(const TrajectoryRow& row);
    // Takes in another envelope of the same grid, row by row.
    void Merge(const ThinnedEnvelope& other);
    void Clear() { *this = ThinnedEnvelope(); }

    const std::vector<EnvelopeRow>& Rows() const { return rows_; }
    // Rows of the grid per kept row: 1 while every row is kept.
    std::size_t BucketSize() const { return bucketSize_; }

private:
    void Coarsen();

    std::vector<EnvelopeRow> rows_;
    std::size_t bucketSize_ = 1;
    std::size_t count_ = 0;  // rows of the grid covered
};

}  // namespace modalsynth::analysis
