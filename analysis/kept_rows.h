// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design_analysis.h"

#include <vector>

namespace modalsynth::analysis {

// Keeps every row of a run.
class KeptRows : public TrajectorySink {
public:
    void Row(const TrajectoryRow& row) override { rows.push_back(row); }
    std::vector<TrajectoryRow> rows;
};

}  // namespace modalsynth::analysis
