// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/chart_recorder.h"

#include <utility>
#include <vector>

namespace modalsynth {

// A chart that passes everything on to another chart and keeps the points
// of one of its series, e.g. the sweep's umax for the checks after it.
class KeptSeries : public ChartSink {
public:
    KeptSeries(ChartSink& next, int index) : next_(next), index_(index) {}

    void ClearSeries(int index) override
    {
        if (index == index_)
            points_.clear();
        next_.ClearSeries(index);
    }
    void AddPoint(int index, double x, double y, std::uint32_t colour) override
    {
        if (index == index_)
            points_.push_back({x, y, colour});
        next_.AddPoint(index, x, y, colour);
    }

    // The points kept since the series was last emptied; none are kept after.
    std::vector<ChartPoint> Take() { return std::exchange(points_, {}); }

private:
    ChartSink& next_;
    int index_;
    std::vector<ChartPoint> points_;
};

}  // namespace modalsynth
