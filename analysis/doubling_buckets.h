// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace modalsynth::analysis {

// Items arriving in order, kept in at most MaxBuckets buckets of consecutive
// items: each item has a bucket of its own while they are few; when the
// buckets run out, neighbours merge in pairs and from then on a bucket holds
// twice as many items (bucket j holds items j·2^k .. (j+1)·2^k − 1). What a
// bucket remembers of its items is the Bucket's business: Bucket::Start(item)
// starts one, Take(item) adds the next item, Absorb(bucket) takes in the bucket
// to its right. Adding costs O(1) amortised; memory stays bounded, so every peak and
// dip a bucket keeps survives a run of any length.
template <class Bucket, std::size_t MaxBuckets>
class DoublingBuckets {
public:
    template <class Item>
    void Add(const Item& item)
    {
        if (count_ % bucketSize_ != 0) {
            buckets_.back().Take(item);
        } else {
            if (buckets_.size() == MaxBuckets)
                MergeNeighbours();
            buckets_.push_back(Bucket::Start(item));
        }
        ++count_;
    }

    // Takes in another sequence over the same positions (item i of both at
    // the same place, e.g. two runs on one time grid), bucket by bucket at the
    // coarser of both bucket sizes.
    void Merge(const DoublingBuckets& other)
    {
        DoublingBuckets coarser = other;
        while (bucketSize_ < coarser.bucketSize_)
            MergeNeighbours();
        while (coarser.bucketSize_ < bucketSize_)
            coarser.MergeNeighbours();
        for (std::size_t i = 0; i < coarser.buckets_.size(); ++i) {
            if (i < buckets_.size())
                buckets_[i].Absorb(coarser.buckets_[i]);
            else
                buckets_.push_back(coarser.buckets_[i]);
        }
        count_ = std::max(count_, coarser.count_);
    }

    const std::vector<Bucket>& Buckets() const { return buckets_; }
    // Items per full bucket: 1 while every item has its own.
    std::size_t BucketSize() const { return bucketSize_; }
    std::size_t Count() const { return count_; }

private:
    // Pairs of neighbours become one bucket; a last one without a partner
    // stays alone in its doubled bucket.
    void MergeNeighbours()
    {
        const std::size_t pairs = (buckets_.size() + 1) / 2;
        for (std::size_t i = 0; i < pairs; ++i) {
            Bucket merged = buckets_[2 * i];
            if (2 * i + 1 < buckets_.size())
                merged.Absorb(buckets_[2 * i + 1]);
            buckets_[i] = merged;
        }
        buckets_.resize(pairs);
        bucketSize_ *= 2;
    }

    std::vector<Bucket> buckets_;
    std::size_t bucketSize_ = 1;
    std::size_t count_ = 0;
};

}  // namespace modalsynth::analysis
