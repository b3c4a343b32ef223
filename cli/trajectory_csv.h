// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/design_analysis.h"
#include "output/output_file.h"

namespace modalsynth::cli {

// Streams a run's trajectory to a CSV file as "t,y,z2,u" rows, each number
// with 9 significant digits, so a run of any length needs no memory for it.
class TrajectoryCsv : public analysis::TrajectorySink {
public:
    explicit TrajectoryCsv(OutputFile& out);
    void Row(const analysis::TrajectoryRow& row) override;

private:
    OutputFile& out_;
};

}  // namespace modalsynth::cli
