#pragma once

#include "design_analysis.h"

#include <fstream>
#include <string>

namespace modalsynth::cli {

// Streams a run's trajectory to a CSV file as "t,y,z2,u" rows, each number
// with 9 significant digits, so a run of any length needs no memory for it.
class TrajectoryCsv : public analysis::TrajectorySink {
public:
    explicit TrajectoryCsv(std::string path);
    void Row(const analysis::TrajectoryRow& row) override;
    // Closes the file; a file not written whole is an Exception naming it.
    void Finish();

private:
    std::string path_;
    std::ofstream out_;
};

}  // namespace modalsynth::cli
