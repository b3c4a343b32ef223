// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/engine_interfaces.h"

#include <array>
#include <vector>

namespace modalsynth {

struct ChartPoint {
    double x;
    double y;
    std::uint32_t colour;

    bool operator==(const ChartPoint&) const = default;
};

// A chart that only keeps its points: for the command line and for tests.
class ChartRecorder : public ChartSink {
public:
    static constexpr int kSeriesCount = 4;

    void ClearSeries(int index) override { series_.at(static_cast<std::size_t>(index)).clear(); }
    void AddPoint(int index, double x, double y, std::uint32_t colour) override
    {
        series_.at(static_cast<std::size_t>(index)).push_back({x, y, colour});
    }

    const std::vector<ChartPoint>& Series(int index) const { return series_.at(static_cast<std::size_t>(index)); }

private:
    std::array<std::vector<ChartPoint>, kSeriesCount> series_;
};

}  // namespace modalsynth
