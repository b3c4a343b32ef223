// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/trajectory_csv.h"

#include "cli/csv_number.h"

namespace modalsynth::cli {

// The header is written on construction, so a run without rows still leaves a file with column
// names. Only a reference to the output is kept; it must outlive this object.
TrajectoryCsv::TrajectoryCsv(OutputFile& out) : out_(out)
{
    out_.Write("t,y,z2,u\n");
}

// The fields must stay in the order of the header written by the constructor. Each row goes
// straight to the output, and nothing is kept between calls.
void TrajectoryCsv::Row(const analysis::TrajectoryRow& row)
{
    out_.Write(CsvNumber(row.t));
    out_.Write(",");
    out_.Write(CsvNumber(row.y));
    out_.Write(",");
    out_.Write(CsvNumber(row.z2));
    out_.Write(",");
    out_.Write(CsvNumber(row.u));
    out_.Write("\n");
}

}  // namespace modalsynth::cli
