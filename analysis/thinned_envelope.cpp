// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/thinned_envelope.h"

#include <algorithm>

namespace modalsynth::analysis {
namespace {

// The envelope of two rows of a bucket, or of two runs at one row: the t of the first.
void Widen(EnvelopeRow& into, const EnvelopeRow& from)
{
    into.yMin = std::min(into.yMin, from.yMin);
    into.yMax = std::max(into.yMax, from.yMax);
    into.uMin = std::min(into.uMin, from.uMin);
    into.uMax = std::max(into.uMax, from.uMax);
}

}  // namespace

void ThinnedEnvelope::Add(const TrajectoryRow& row)
{
    const EnvelopeRow single{row.t, row.y, row.y, row.u, row.u};
    if (count_ % bucketSize_ != 0) {
        Widen(rows_.back(), single);
    } else {
        if (rows_.size() == kMaxRows)
            Coarsen();
        rows_.push_back(single);
    }
    ++count_;
}

// Pairs of neighbouring buckets become one; a last one without a partner
// stays alone in its doubled bucket.
void ThinnedEnvelope::Coarsen()
{
    const std::size_t pairs = (rows_.size() + 1) / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        EnvelopeRow merged = rows_[2 * i];
        if (2 * i + 1 < rows_.size())
            Widen(merged, rows_[2 * i + 1]);
        rows_[i] = merged;
    }
    rows_.resize(pairs);
    bucketSize_ *= 2;
}

void ThinnedEnvelope::Merge(const ThinnedEnvelope& other)
{
    ThinnedEnvelope coarser = other;
    while (bucketSize_ < coarser.bucketSize_)
        Coarsen();
    while (coarser.bucketSize_ < bucketSize_)
        coarser.Coarsen();
    for (std::size_t i = 0; i < coarser.rows_.size(); ++i) {
        if (i < rows_.size())
            Widen(rows_[i], coarser.rows_[i]);
        else
            rows_.push_back(coarser.rows_[i]);
    }
    count_ = std::max(count_, coarser.count_);
}

}  // namespace modalsynth::analysis
